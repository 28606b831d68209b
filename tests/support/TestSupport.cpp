#include "TestSupport.h"

#include "platform/SaveFile.h"

#include "common/AppState.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/OutsidePrograms.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <iconv.h>
#include <malloc.h>
#include <memory>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

QString userRoot()
{
    return qEnvironmentVariable("PICTORUM_TEST_USER_ROOT");
}

void writeStandIn(const QString& name, const QByteArray& script)
{
    // The owner-only permissions include execute, so the "#!/bin/sh" script can be started like
    // the real program.
    const QString path = platform::outsideProgramPath(name);
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void writeMailSenderStandIn(const QString& record, bool sends)
{
    const QByteArray r = record.toUtf8();
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > '" + r + "/args.txt'\n"
                        "echo \"$TEMP\" > '" + r + "/folder.txt'\n"
                        "cp \"$TEMP/PostwickData.dat\" '" + r + "/data.dat'\n";
    if (sends)
        script += "rm \"$TEMP/PostwickData.dat\"\n";
    writeStandIn(platform::kMailSender, script);
}

// iconv does the decoding, so an invalid or cut-off sequence yields nullopt rather than
// replacement characters; the output buffer of 4 bytes per input byte plus 16 is enough, because
// each decoded character takes at most 4 UTF-8 bytes.
std::optional<QString> strictlyDecoded(const QByteArray& bytes, const char* charset)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == iconv_t(-1))
        return std::nullopt;
    QByteArray in = bytes;
    QByteArray out(bytes.size() * 4 + 16, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // Either failure drops the whole result; there is never a partly decoded string.
    if (rc == size_t(-1) || inLeft != 0)
        return std::nullopt;
    return QString::fromUtf8(out.constData(), out.size() - qsizetype(outLeft));
}

QString pdfInfoField(const QString& path, const QString& field)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // Waits up to 20 s; a timeout, a failed start or a nonzero exit all give an empty string, the
    // same as a missing field.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    const QString label = field + QLatin1Char(':');
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(label))
            return line.mid(label.size()).trimmed();
    }
    return {};
}

int pdfPageCount(const QString& path)
{
    bool ok = false;
    const int pages = pdfInfoField(path, QStringLiteral("Pages")).toInt(&ok);
    // -1 when pdfinfo fails or the field is not a number, so a real count of 0 stays
    // distinguishable.
    return ok ? pages : -1;
}

QString builtProgramFolder()
{
    // Fixed when the tests are compiled, through a compile definition.
    return QStringLiteral(PICTORUM_TEST_PROGRAM_DIR);
}

QString sourceFolder()
{
    return QStringLiteral(PICTORUM_TEST_SOURCE_DIR);
}

void writeLeftover(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // If the name counts as one of the program's own temporary names, it is marked before it is
    // written; a failed mark only flags the test, and the file is still written.
    if (!platform::ownMarkName(QFileInfo(path).fileName()).isEmpty())
        EXPECT_TRUE(platform::markOwnTemporary(path)) << path.toStdString();
    writeFile(path, bytes);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT here leaves only this function; the calling test goes on but is marked failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void writeCp932(const QString& path, const QString& text)
{
    writeFile(path, platform::toCp932(text));
}

// Produces a CRLF HTML page with one paragraph per photo. The IMG source is the value of the last
// "写真ファイル名" key, or empty if there is none, and every pair follows on lines of its own, key first.
QString albumListing(const QList<ListingPhoto>& photos)
{
    QString page = QStringLiteral("<HTML>\r\n<TITLE>Orvane</TITLE>\r\n");
    for (const ListingPhoto& photo : photos) {
        QString image;
        for (const auto& [key, value] : photo) {
            if (key == QStringLiteral("写真ファイル名"))
                image = value;
        }
        page += QStringLiteral("<P>\r\n<IMG SRC=\"%1\">\r\n").arg(image);
        for (const auto& [key, value] : photo)
            page += key + QStringLiteral("\r\n") + value + QStringLiteral("\r\n");
        page += QStringLiteral("</P>\r\n");
    }
    return page + QStringLiteral("</HTML>\r\n");
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty file both give an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QMap<QString, QByteArray> treeOf(const QString& folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Keys are relative to `folder`. Links are tested before folders, so a link to a folder is
        // recorded as "-> target" and not as "<folder>"; hidden and system entries are included.
        found.insert(QDir(folder).relativeFilePath(path),
                     info.isSymLink()   ? "-> " + info.symLinkTarget().toUtf8()
                         : info.isDir() ? QByteArray("<folder>")
                                        : readFile(path));
    }
    return found;
}

QProcessEnvironment childEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops GoogleTest sharding variables, so a child run with a filter is not also limited to one
    // shard, which could leave the chosen test out.
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

namespace {
const char* const kScreenChild = "PICTORUM_TEST_SCREEN_CHILD";
}

// Returns an empty string only when the child exits with 0 and prints "[  PASSED  ] 1 test", so a
// filter matching no test counts as a failure. Otherwise it returns the merged output, "timeout"
// after 240 s, or "no screen configuration".
QString runOnScreen(const QSize& size, const QString& testName)
{
    QTemporaryDir config;
    QFile json(config.filePath(QStringLiteral("screen.json")));
    if (!json.open(QIODevice::WriteOnly))
        return QStringLiteral("no screen configuration");
    // One screen of the requested size at 96 DPI with device pixel ratio 1.
    json.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    json.close();
    QProcess child;
    QProcessEnvironment env = childEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + json.fileName());
    // Marks the child so onScreenChild can tell it apart from the parent run.
    env.insert(QString::fromLatin1(kScreenChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    if (!child.waitForFinished(240000))
        return QStringLiteral("timeout");
    const QString output = QString::fromUtf8(child.readAll());
    if (child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        return QString();
    return output;
}

bool onScreenChild()
{
    return qEnvironmentVariableIsSet(kScreenChild);
}

QString runInOtherProcess(const QString& testFilter, const QList<QPair<QString, QString>>& environment,
                          const QString& resultFile)
{
    QProcess p;
    QProcessEnvironment env = childEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testFilter});
    if (!p.waitForFinished(60000))
        return QStringLiteral("timeout");
    // The outcome is what the child wrote to resultFile; a missing file gives an empty string.
    return QString::fromUtf8(readFile(resultFile));
}

QString runChildProcess(const QString& testFilter, const QList<QPair<QString, QString>>& environment)
{
    QProcess p;
    QProcessEnvironment env = childEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testFilter});
    // On timeout the child is killed and reaped before "timeout" is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("timeout");
    }
    if (p.exitStatus() == QProcess::CrashExit)
        return p.exitCode() == SIGKILL ? QStringLiteral("killed") : QStringLiteral("crashed %1").arg(p.exitCode());
    return QStringLiteral("exit %1").arg(p.exitCode());
}

void killAtFaultPoint(const QString& point, int nth)
{
    // Shared by the hook's copies so the count survives between calls; it only rises when the name
    // matches, because of the short-circuit &&, so with nth 2 the second pass through `point`
    // raises SIGKILL.
    auto reached = std::make_shared<int>(0);
    setFaultPointHook([point, nth, reached](const char* name) {
        if (QLatin1String(name) == point && ++*reached == nth)
            std::raise(SIGKILL);
    });
}

void withFileSizeLimit(qint64 bytes, const std::function<void()>& run)
{
    // The limit and the signal's handler come back however `run` ends.
    struct Limit {
        rlimit previous{};
        void (*handler)(int) = nullptr;
        explicit Limit(qint64 bytes)
        {
            getrlimit(RLIMIT_FSIZE, &previous);
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the process.
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            // Only the soft limit changes; the hard limit stays as it was.
            limit.rlim_cur = rlim_t(bytes);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, handler);
        }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;
    } limit(bytes);
    run();
}

namespace {

// Sets or clears the immutable flag of `folder`; whether it could.
bool setImmutable(const QString& folder, bool on)
{
    // Changing this flag needs privilege; any failed open or ioctl makes the function return
    // false.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Whether a file can be made in `folder` now.
bool canMakeFileIn(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.writable-probe"));
    // O_EXCL forces a new entry to be created, and the probe is unlinked right after.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString& folder) : m_folder(folder)
{
    // The flag is kept only if creating a file then really fails; otherwise the next step tries
    // removing the write permission bits.
    if (setImmutable(folder, true) && !canMakeFileIn(folder)) {
        m_immutable = true;
        return;
    }
    setImmutable(folder, false);
    const QFileDevice::Permissions before = QFile::permissions(folder);
    if (QFile::setPermissions(folder, before & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                 | QFileDevice::WriteGroup | QFileDevice::WriteOther))) {
        m_permissions = true;
        // A process that ignores permission bits can still create files, so this case falls
        // through to release and a refusal.
        if (!canMakeFileIn(folder))
            return;
    }
    release();
    // m_refused holds the reason when neither way stops file creation.
    m_refused = "no way to keep this user from writing into " + folder.toStdString();
}

UnwritableFolder::~UnwritableFolder()
{
    release();
}

void UnwritableFolder::release()
{
    if (m_immutable)
        setImmutable(m_folder, false);
    if (m_permissions)
        QFile::setPermissions(m_folder, QFile::permissions(m_folder) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    // Clearing both flags makes a second release, such as the one in the destructor, do nothing.
    m_immutable = false;
    m_permissions = false;
}

namespace {

// A figure of this process from /proc/self/status, in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 peakBytesOf(const std::function<void()>& run)
{
    ::malloc_trim(0);
    const qint64 before = statusKiB("VmRSS");
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets VmHWM to the current resident size, so the later VmHWM is
    // the peak during `run`.
    const bool reset = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
    refs.close();
    run();
    const qint64 peak = statusKiB("VmHWM");
    if (!reset || before < 0 || peak < 0)
        return -1;
    // For example, before = 100000 KiB and peak = 150000 KiB give 51200000 bytes; the result is
    // never negative, and -1 means the reset or a reading failed.
    return qMax<qint64>(0, peak - before) * 1024;
}

CleanState::CleanState()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    ResetAppState();
    // Settings and the default user folder live inside the temporary folder, so no test touches
    // the user's real ones.
    platform::SettingsStore::setBaseFolder(m_dir->path() + QStringLiteral("/settings"));
    platform::SettingsStore::setDefaultUserFolder(m_dir->path() + QStringLiteral("/default-user"));
}

CleanState::~CleanState()
{
    ResetAppState();
    platform::SettingsStore::setBaseFolder(QString());
    platform::SettingsStore::setDefaultUserFolder(QString());
    // Clears the program folder too, though the constructor never sets it, since fixtures such as
    // StartMenuFixture set it.
    platform::setProgramFolder(QString());
}

bool waitForFile(const QString& path, int msecs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms and returns true as soon as the path exists, false once `msecs` has
    // passed.
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > msecs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

void typeText(QWidget* w, const QString& text)
{
    QInputMethodEvent commit;
    // The text reaches the widget as a committed input method string, not as key presses.
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

void failFirstSyncWhere(std::function<bool(const QString& path)> fails, QString* failed)
{
    platform::setSyncHook([fails = std::move(fails), failed](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Only the first matching sync fails, with EIO, and *failed records the path as given. The
        // predicate sees the canonical path when it can be resolved. *failed must start empty and
        // outlive the hook.
        if (failed->isEmpty() && fails(canonical.isEmpty() ? path : canonical)) {
            *failed = path;
            return EIO;
        }
        return 0;
    });
}

QList<char32_t> xmlCharacters(bool lineBreaks)
{
    QList<char32_t> all;
    // Every BMP character XML allows: tab, LF and CR only when lineBreaks is set, and 0x20 through
    // 0xFFFD without surrogates.
    for (char32_t c = 0x9; c <= 0xFFFD; ++c) {
        const bool lineBreak = c == 0xA || c == 0xD;
        if ((c < 0x20 && c != 0x9 && !lineBreak) || (lineBreak && !lineBreaks) || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        all << c;
    }
    // Above the BMP it adds only samples: 48 characters from 0x10041 to 0x3F041, then 0xFFFD in
    // each of planes 1 to 16.
    for (char32_t c = 0x10000; c < 0x40000; c += 0x1000)
        all << c + 0x41;
    for (char32_t plane = 1; plane <= 16; ++plane)
        all << plane * 0x10000 + 0xFFFD;
    return all;
}

QByteArray receivedWithParts(QString text, const QString& parts)
{
    // The declaration is switched to UTF-8 to match the bytes returned.
    text.replace(QStringLiteral("encoding=\"Shift_JIS\""), QStringLiteral("encoding=\"UTF-8\""), Qt::CaseInsensitive);
    for (const QString& name : {QStringLiteral("Index"), QStringLiteral("PrintLabelData")}) {
        const qsizetype from = text.indexOf(QLatin1Char('<') + name);
        if (from < 0)
            continue;
        const qsizetype close = text.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), from);
        // For a closing tag, "</" + name + ">" is name.size() + 3 characters long; with "Index"
        // that ends 8 characters after `close`.
        const qsizetype to = close >= 0 ? close + name.size() + 3 : text.indexOf(QStringLiteral("/>"), from) + 2;
        text.remove(from, to - from);
    }
    // `parts` goes right before the last closing root tag.
    text.insert(text.lastIndexOf(QStringLiteral("</OrvaneAlbum>")), parts);
    return text.toUtf8();
}

} // namespace testsupport
