// The registry of fuzz targets and the process set-up they share.
#include "FuzzTarget.h"

#include "common/pictures/PictureChecks.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {
namespace {

// A function-local static, so targets registered at static initialisation from other translation
// units find the vector constructed whatever the order of initialisation.
std::vector<Target>& registry()
{
    static std::vector<Target> all;
    return all;
}

// Keeps the temporary home alive for the whole process; its being set is also what marks set-up as
// done.
std::unique_ptr<QTemporaryDir>& home()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

// Fallback arguments for QApplication when set-up is called without any; QApplication needs its
// argc and argv to stay valid while it lives, which these globals do.
int g_argc = 1;
char g_name[] = "pictorum-fuzz";
char* g_argv[] = {g_name, nullptr};
// Number of the latest input folder writeInput made under the scratch folder.
int g_input = 0;

} // namespace

bool registerTarget(const char* name, TargetFunction run)
{
    registry().push_back({name, run});
    return true;
}

const std::vector<Target>& targets()
{
    return registry();
}

const Target* findTarget(const QString& name)
{
    for (const Target& target : registry()) {
        if (name == QLatin1String(target.name))
            return &target;
    }
    return nullptr;
}

void setUp(int* argc, char*** argv)
{
    // The guard that makes repeated calls, such as scratchFolder's, return without redoing the
    // set-up.
    if (home())
        return;
    home() = std::make_unique<QTemporaryDir>();
    const QByteArray root = home()->path().toUtf8();
    qputenv("PICTORUM_TEST_USER_ROOT", root);
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("TMPDIR", root);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about the bytes it was given are no finding.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // A process that already has a Qt application keeps it.
    if (!QCoreApplication::instance())
        new QApplication(argc ? *argc : g_argc, argv ? *argv : g_argv);
    platform::setProgramFolder(programFolder());
    // The machine gives a decode 256 MB, well within the fuzzer's limit of the process (-rss_limit_mb=2048): a
    // picture needing more is the reader's refusal, and a buffer allocated past it without asking is a finding.
    pictures::setMemoryWithinReach([] { return qint64(256) * 1024 * 1024; });
}

QString programFolder()
{
    return QStringLiteral(PICTORUM_FUZZ_PROGRAM_DIR);
}

QString scratchFolder()
{
    setUp();
    return home()->path() + QStringLiteral("/scratch");
}

QString writeInput(const QByteArray& bytes, const QString& name)
{
    const QString base = scratchFolder();
    // Removes the previous call's folder before numbering the next: after two calls, the third
    // removes in2 and writes into in3.
    QDir(base + QStringLiteral("/in%1").arg(g_input)).removeRecursively();
    ++g_input;
    const QString path = base + QStringLiteral("/in%1/").arg(g_input) + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write the input %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray expanded(const QByteArray& bytes)
{
    static const QByteArray head = "#repeat\n";
    if (!bytes.startsWith(head))
        return bytes;
    QByteArray out;
    qsizetype at = head.size();
    // The loop stops once the output passes kMostExpanded, and the final left() trims the
    // overshoot, so even a huge count stays bounded.
    while (at < bytes.size() && out.size() <= kMostExpanded) {
        const qsizetype open = bytes.indexOf("[[", at);
        const qsizetype star = open < 0 ? -1 : bytes.indexOf('*', open + 2);
        const qsizetype close = star < 0 ? -1 : bytes.indexOf("]]", star + 1);
        bool counted = false;
        const QByteArray digits = star < 0 ? QByteArray() : bytes.mid(open + 2, star - open - 2);
        // Counts longer than seven digits are refused before toInt. With "#repeat\nA[[3*x@@]]B",
        // digits is "3", n is 3 and the output is "Ax0x1x2B".
        const int n = digits.size() <= 7 && !digits.isEmpty() ? digits.toInt(&counted) : 0;
        // A malformed group is copied literally up to and including its "[[", and the scan resumes
        // after it. For "[[ab*x]]", "ab" does not count, so "[[" and then "ab*x]]" pass through
        // unchanged. A negative count such as "-5" is handled the same way.
        if (open < 0 || close < 0 || !counted || n < 0) {
            out += bytes.mid(at, open < 0 ? -1 : open + 2 - at);
            at = open < 0 ? bytes.size() : open + 2;
            continue;
        }
        out += bytes.mid(at, open - at);
        const QByteArray text = bytes.mid(star + 1, close - star - 1);
        const bool numbered = text.contains("@@");
        for (int i = 0; i < n && out.size() <= kMostExpanded; ++i)
            out += numbered ? QByteArray(text).replace("@@", QByteArray::number(i)) : text;
        at = close + 2;
    }
    return out.left(kMostExpanded);
}

// Aborting makes libFuzzer keep the input as a crash, with the message just before it on standard
// error.
void finding(const char* target, const QString& what)
{
    std::fprintf(stderr, "fuzz target %s: %s\n", target, qPrintable(what));
    std::abort();
}

void disagree(const char* target, const QString& what)
{
    finding(target, QStringLiteral("the readers disagree: ") + what);
}

} // namespace fuzz
