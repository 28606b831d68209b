#pragma once
// A fuzz target: one reader of a file that can come from elsewhere (a received album, a PHOTO.XML, a mail listing,
// a master, a CSV, the settings store, a print-job list, a picture, the marker a copy left in a folder), fed any
// bytes. A target runs the reader the way the program runs it and returns; a crash, a sanitizer report, a hang
// (libFuzzer's -timeout) or a large allocation (-rss_limit_mb) is a finding, and so is a target's abort when two
// readers of the same bytes disagree or when what the reader did broke a promise it keeps (a user's file lost).
//
// Each target is registered under its name. The libFuzzer programs (fuzz_<name>, built with -DPICTORUM_BUILD_FUZZ=ON
// under clang) run one target; the test command replays every file of fuzz/corpus/<name>/ through its target with
// whatever compiler built the tests.
#include <QByteArray>
#include <QString>

#include <vector>

namespace fuzz {

using TargetFunction = void (*)(const QByteArray& bytes);

struct Target {
    const char* name;
    TargetFunction run;
};

// Registers a target (at static initialisation, through PICTORUM_FUZZ_TARGET).
bool registerTarget(const char* name, TargetFunction run);
// The registered targets, in no particular order.
const std::vector<Target>& targets();
// The target of `name`; nullptr when none is registered.
const Target* findTarget(const QString& name);

// What every target needs once per process: a private home for the user's folders, the installation's data beside
// the program (PICTORUM_FUZZ_PROGRAM_DIR), a Qt application on the offscreen platform, the default answer to every
// question and 256 MB of memory for a picture's decode. Idempotent.
void setUp(int* argc = nullptr, char*** argv = nullptr);
// The installation's folder (the built program's folder, with the data beside it).
QString programFolder();
// A private folder that lives as long as the process; the targets make their files below it.
QString scratchFolder();
// Writes `bytes` as the file `name` (a relative path, folders made) in a fresh folder below the scratch folder, the
// folder of the previous call removed first; returns the file's path.
QString writeInput(const QByteArray& bytes, const QString& name);
// The input a seed of large shapes stands for, so that a seed of a few hundred bytes reaches the shapes of many
// thousand elements the readers' bounds are about, and the fuzzer mutates their counts as any other byte: an input
// whose first line is "#repeat" is what follows that line, each "[[N*text]]" in it (N of at most seven digits, the
// text without "]]") made the text N times over, "@@" in it the number of the copy (0, 1, ...), at most kMostExpanded
// bytes in all; any other input is taken as it is.
QByteArray expanded(const QByteArray& bytes);
inline constexpr qsizetype kMostExpanded = 8 * 1024 * 1024;
// Stops the process with `what` on the standard error: a target's finding.
[[noreturn]] void finding(const char* target, const QString& what);
// A differential target's finding: the readers disagree on `what`.
[[noreturn]] void disagree(const char* target, const QString& what);

} // namespace fuzz

#define PICTORUM_FUZZ_TARGET(name)                                                                                \
    static void fuzzTarget_##name(const QByteArray& bytes);                                                       \
    [[maybe_unused]] static const bool fuzzRegistered_##name = ::fuzz::registerTarget(#name, &fuzzTarget_##name); \
    static void fuzzTarget_##name(const QByteArray& bytes)
