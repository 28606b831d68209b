// No write of the program goes through a symbolic link: every way the program writes a file of its own (replaced
// whole, grown line by line, a profile entry, a settings value, a user list) meets a file name that is a link to a
// file elsewhere, and that file keeps its bytes, its time and its mode; the link stays a link, and the write says why.
#include "platform/Profile.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include "HostileFiles.h"
#include "TestSupport.h"
#include "WithoutFileOverrides.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <utility>

using namespace platform;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `use` on the settings store whose file is `path`.
bool withStoreOf(const QString& path, const std::function<bool(SettingsStore&)>& use)
{
    SettingsStore::setBaseFolder(QFileInfo(path).absolutePath());
    SettingsStore store(QFileInfo(path).completeBaseName());
    const bool done = use(store);
    SettingsStore::setBaseFolder(QString());
    return done;
}

} // namespace

TEST(SaveFileTest, NoWriterWritesThroughALink)
{
    struct Case {
        const char* name;
        // Writes `path`; whether the writer said it wrote.
        std::function<bool(const QString& path)> write;
    };
    const Case cases[] = {
        {"writeFileAtomic", [](const QString& path) { return writeFileAtomic(path, "new"); }},
        {"writeTextCp932", [](const QString& path) { return writeTextCp932(path, QStringLiteral("新しい行")); }},
        {"WriteProfileString",
         [](const QString& path) {
             return WriteProfileString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"), path);
         }},
        {"SaveFile",
         [](const QString& path) {
             SaveFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write("new") == 3 && f.commit();
         }},
        {"openAppending",
         [](const QString& path) {
             QFile f(path);
             return openAppending(f) && f.write("new") == 3;
         }},
        {"openAppending truncated",
         [](const QString& path) {
             QFile f(path);
             return openAppending(f, true) && f.write("new") == 3;
         }},
        {"SettingsStore::write",
         [](const QString& path) {
             return withStoreOf(path, [](SettingsStore& store) {
                 return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"));
             });
         }},
        {"SettingsStore::remove",
         [](const QString& path) {
             return withStoreOf(path, [](SettingsStore& store) { return store.remove(QStringLiteral("s"), QStringLiteral("a")); });
         }},
        {"openForWriting",
         [](const QString& path) {
             const int fd = openForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
             const bool written = fd >= 0 && ::write(fd, "new", 3) == 3;
             if (fd >= 0)
                 ::close(fd);
             return written;
         }},
        {"newFileBeside and placeFile",
         [](const QString& path) {
             const QString made = newFileBeside(path);
             QFile f(made);
             const bool filled = !made.isEmpty() && f.open(QIODevice::WriteOnly) && f.write("new") == 3;
             f.close();
             const bool placed = filled && placeFile(made, path);
             EXPECT_FALSE(QFileInfo::exists(made)); // placed or removed
             return placed;
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere/held.ini"));
        const QString link = dir.filePath(QStringLiteral("user/own.ini"));
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QDir().mkpath(dir.filePath(QStringLiteral("user")));
        const QByteArray held("[s]\r\na=1\r\n");
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(held);
            f.flush();
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(QFile::link(target, link));
        const QFileInfo before(target);
        const QDateTime modified = before.lastModified();
        const auto mode = before.permissions();

        EXPECT_FALSE(c.write(link)) << c.name;
        const QFileInfo after(target);
        EXPECT_EQ(readAll(target), held) << c.name;
        EXPECT_EQ(after.lastModified(), modified) << c.name;
        EXPECT_EQ(after.permissions(), mode) << c.name;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.name;
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("held.ini")})
            << c.name;

        // A link that leads nowhere is not followed either: nothing appears where it leads.
        ASSERT_TRUE(QFile::remove(target));
        EXPECT_FALSE(c.write(link)) << c.name << " (dangling)";
        EXPECT_FALSE(QFileInfo::exists(target)) << c.name << " (dangling)";

        // Without the link each writer writes.
        ASSERT_TRUE(QFile::remove(link));
        EXPECT_TRUE(c.write(link) || c.name == std::string("SettingsStore::remove")) << c.name << " (own file)";
    }
}

// Every way of writing says why it refused a link, in the one text that names the file.
TEST(SaveFileTest, TheRefusalSaysWhy)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("own.ini"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("other.ini")), link));
    const std::pair<const char*, std::function<QString()>> ways[] = {
        {"writeFileAtomic",
         [&] {
             QString error;
             EXPECT_FALSE(writeFileAtomic(link, "x", &error));
             return error;
         }},
        {"openAppending",
         [&] {
             QFile appended(link);
             QString error;
             EXPECT_FALSE(openAppending(appended, false, &error));
             return error;
         }},
        {"SaveFile",
         [&] {
             SaveFile f(link);
             EXPECT_FALSE(f.open(QIODevice::WriteOnly));
             EXPECT_EQ(f.failure(), ELOOP);
             return f.failureMessage();
         }},
        {"openForWriting",
         [&] {
             int error = 0;
             EXPECT_LT(openForWriting(link, O_WRONLY | O_CREAT | O_EXCL, &error), 0);
             return writeFailureText(link, error);
         }},
        {"placeFile",
         [&] {
             int error = 0;
             EXPECT_FALSE(placeFile(newFileBeside(link), link, &error));
             return writeFailureMessage(link, error);
         }},
        {"SettingsStore::write",
         [&] {
             QString error;
             EXPECT_FALSE(withStoreOf(link, [&](SettingsStore& store) {
                 return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &error);
             }));
             return error;
         }},
    };
    for (const auto& [name, refuse] : ways)
        EXPECT_EQ(refuse(), linkRefusalText(link)) << name;
    // Nothing was left beside the link.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("own.ini")});
}

// The one account of other failures: no room, and what the system says.
TEST(SaveFileTest, OtherFailuresAreToldByTheirNumber)
{
    const QString path = QStringLiteral("/some/where/a.csv");
    for (const int full : {ENOSPC, EDQUOT})
        EXPECT_EQ(writeFailureText(path, full), kMediumFullText);
    EXPECT_EQ(writeFailureText(path, EACCES),
              QStringLiteral("ファイルを保存できません。(") + QString::fromLocal8Bit(std::strerror(EACCES)) + ')');
    EXPECT_EQ(writeFailureText(path, 0, QStringLiteral("Qt says")),
              QStringLiteral("ファイルを保存できません。(Qt says)"));
    EXPECT_EQ(writeFailureMessage(path, ENOSPC), path + QStringLiteral(" : ") + kMediumFullText);

    // A folder that takes no new file: the system's reason, and nothing is made.
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    testsupport::WithoutFileOverrides asUser;
    int error = 0;
    EXPECT_TRUE(newFileBeside(locked + QStringLiteral("/a.csv"), &error).isEmpty());
    EXPECT_EQ(error, EACCES);
    SaveFile f(locked + QStringLiteral("/a.csv"));
    EXPECT_FALSE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.failureText(), writeFailureText(f.fileName(), EACCES));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// ---- A medium that fills part-way -------------------------------------------------------------------------------

struct RefusedWriteCase {
    const char* name;
    // Writes 200 KB into the open file as a library does that does not tell (all) its failed writes.
    std::function<void(QIODevice& file)> write;
};

// Writers of the program's outputs that do not look at what each write placed, meeting a medium that takes only
// 64 KB (here a file-size limit: the write that crosses it places part of its bytes, the next one is refused):
// a stream that never asks its status (the PDF writer), a writer that looks for -1 only (the JPEG writer), one
// write of everything, small writes that run on past the failure. Each time the commit fails and tells the
// medium's reason, no file is left beside, and the file of that name keeps its bytes.
TEST(SaveFileTest, AWriteTheMediumRefusesPartWayFailsTheFile)
{
    const QByteArray bytes = QByteArray(200 * 1024, 'x');
    const RefusedWriteCase cases[] = {
        {"a stream that never asks its status",
         [&](QIODevice& file) {
             QDataStream stream(&file);
             for (qsizetype at = 0; at < bytes.size(); at += 5000)
                 stream.writeRawData(bytes.constData() + at, int(std::min<qsizetype>(5000, bytes.size() - at)));
         }},
        {"a writer that looks for -1 only",
         [&](QIODevice& file) {
             for (qsizetype at = 0; at < bytes.size(); at += 4096)
                 if (file.write(bytes.constData() + at, std::min<qsizetype>(4096, bytes.size() - at)) == -1)
                     break;
         }},
        {"one write of everything", [&](QIODevice& file) { file.write(bytes); }},
        {"a write that crosses the limit last",
         [&](QIODevice& file) {
             file.write(bytes.constData(), 60 * 1024);
             file.write(bytes.constData(), 8 * 1024);
         }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("出力.pdf"));
    testsupport::writeFile(path, "old");
    for (const RefusedWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        bool committed = true;
        testsupport::withFileSizeLimit(64 * 1024, [&] {
            c.write(file);
            committed = file.commit();
        });
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.failure(), EFBIG);
        EXPECT_EQ(file.failureMessage(), writeFailureMessage(path, EFBIG));
        EXPECT_EQ(readAll(path), QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("出力.pdf")});
    }
}

// A file a library wrote by its name and left short of its end: the medium is asked again for room at its end, and
// its refusal is the reason told (a medium with room says an I/O error).
TEST(SaveFileTest, AFileLeftShortIsToldByTheMediumsRefusal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.pdf"));
    testsupport::writeFile(path, QByteArray(60 * 1024, 'x'));
    int failure = 0;
    testsupport::withFileSizeLimit(64 * 1024, [&] { failure = shortFileFailure(path); });
    EXPECT_EQ(failure, EFBIG);
    EXPECT_EQ(shortFileFailure(path), EIO);
    int synced = -1;
    EXPECT_TRUE(syncFile(path, &synced));
    EXPECT_EQ(synced, 0);
}

// The file a library wrote by its name, looked at again for its flush (syncFile) or for the room at its end
// (shortFileFailure), exchanged meanwhile for a FIFO with nobody at its other end, a folder or a link: refused at once
// with what stands there, never waited on nor followed.
TEST(SaveFileTest, TheLooksAtALibrarysFileNeitherWaitNorFollow)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.pdf"));
    testsupport::writeFile(elsewhere, QByteArray(1024, 'u'));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    struct Row {
        QString path;
        int error;
    };
    for (const Row& row : {Row{fifo, ENXIO}, Row{folder, EISDIR}, Row{link, ELOOP}}) {
        SCOPED_TRACE(row.path.toStdString());
        int synced = 0;
        int left = 0;
        testsupport::expectReturnsPromptly(fifo, [&] {
            EXPECT_FALSE(syncFile(row.path, &synced));
            left = shortFileFailure(row.path);
        });
        EXPECT_EQ(synced, row.error);
        EXPECT_EQ(left, row.error);
    }
    EXPECT_EQ(readAll(elsewhere), QByteArray(1024, 'u'));
}

// A file written whole waits under the program's mark beside its place (".pictorum-<name>.<tag>"), never under a name
// a user might give: whatever a kill leaves there is told from the user's files by its name. Once complete it takes
// the file's place with the file's mode; a name too long to be marked in full is marked with the name cut short.
TEST(SaveFileTest, TheNewFileWaitsUnderTheProgramsMark)
{
    QTemporaryDir dir;
    const auto others = [&](const QString& name) {
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(name);
        return names;
    };
    const QString longName = QString(80, QChar(0x3042)) + QStringLiteral(".qma"); // 244 bytes
    for (const QString& name : {QStringLiteral("現場.qma"), longName}) {
        SCOPED_TRACE(name.size());
        const QString target = dir.filePath(name);
        testsupport::writeFile(target, "old");
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        const QString made = newFileBeside(target);
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(isMarkedTemporaryOf(QFileInfo(made).fileName(), name));
        discardFileBeside(made);

        SaveFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.failureText().toStdString();
        EXPECT_EQ(f.fileName(), target);
        ASSERT_EQ(f.write("new"), 3);
        ASSERT_TRUE(f.flush());
        for (const QString& other : others(name)) // the new file, and its mark
            EXPECT_TRUE(isMarkedTemporaryOf(other, name) || isMarkedTemporaryOf(other.chopped(4), name))
                << other.toStdString();
        ASSERT_TRUE(f.commit()) << f.failureText().toStdString();
        EXPECT_EQ(others(name), QStringList());
        EXPECT_EQ(readAll(target), "new");
        EXPECT_EQ(
            QFileInfo(target).permissions()
                & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
}

// The mark is told by the whole name: the prefix, the file's name, a tag of its one width, and at most what a writer
// adds to it. RemoveMarkedTemporaries takes exactly such regular files of the file named, never a link or a folder.
TEST(SaveFileTest, MarkedTemporariesAreToldFromTheirLookAlikes)
{
    const struct {
        const char* name;
        bool marked;
    } rows[] = {
        {".pictorum-現場.qma.k3x9a1b2c3d4e", true},
        {".pictorum-現場.qma.k3x9a1b2c3d4e.Ab12Cd", true},
        {".pictorum-現場.qma.k3x9a1b2c3d4e.lock", true},
        {".pictorum-現場.qma.k3x9a1b2c3d4e-journal", true},
        {".pictorum-現場.qma.0000000000000", true},
        {".pictorum-現場.qma.", false},
        {".pictorum-現場.qma.K3X9A1B2C3D4E", false},
        // Tags of another width: what no writer makes.
        {".pictorum-現場.qma.k3x9a1", false},
        {".pictorum-現場.qma.0", false},
        {".pictorum-現場.qma.k3x9a1b2c3d4", false},
        {".pictorum-現場.qma.k3x9a1b2c3d4e5", false},
        {".pictorum-現場.qmaX.k3x9a1b2c3d4e", false},
        {".pictorum-現場.qm.k3x9a1b2c3d4e", false},
        {".pictorum-別.qma.k3x9a1b2c3d4e", false},
        {"現場.qma.k3x9a1b2c3d4e", false},
        {".現場.qma.k3x9a1b2c3d4e", false},
        {"pictorum-現場.qma.k3x9a1b2c3d4e", false},
        {"現場.qma.backup", false},
        {"現場.qma.csv", false},
        {".pictorum-現場.qma_k3x9a1b2c3d4e", false},
        // The temporaries of other files whose names begin with this one's: another album "現場.qma.2.qma" (and what
        // its writer adds), a settings file "現場.qma.ini", a CSV file "現場.qma.csv" (its tag read as if it were what
        // a writer adds, in both widths).
        {".pictorum-現場.qma.2.qma.k3x9a1b2c3d4e", false},
        {".pictorum-現場.qma.2.qma.k3x9a1b2c3d4e.Ab12Cd", false},
        {".pictorum-現場.qma.ini.k3x9a1b2c3d4e-journal", false},
        {".pictorum-現場.qma.csv.k3x9a1", false},
        {".pictorum-現場.qma.csv.k3x9a1b2c3d4e", false},
        {".pictorum-現場.qma.csv.k3x9a1b2c3d4e.Ab12Cd", false},
        // The shape an earlier export's picture rewrite left beside its disks.
        {".D0000001.TIF.part", false},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(isMarkedTemporaryOf(name, QStringLiteral("現場.qma")), row.marked) << row.name;
        testsupport::writeLeftover(dir.filePath(name), row.name);
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("現場.qma.k3x9a1b2c3d4e")),
                            dir.filePath(QStringLiteral(".pictorum-現場.qma.1nk1nk1nk1nk1"))));
    testsupport::writeFile(dir.filePath(QStringLiteral(".pictorum-現場.qma.d1rd1rd1rd1rd/x")), "a folder's");

    EXPECT_EQ(RemoveMarkedTemporaries(dir.path(), QStringLiteral("現場.qma")), 5);
    for (const auto& row : rows)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromUtf8(row.name))), !row.marked) << row.name;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".pictorum-現場.qma.1nk1nk1nk1nk1"))).isSymLink());
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral(".pictorum-現場.qma.d1rd1rd1rd1rd/x"))), "a folder's");
}

// A name of the program's shape proves nothing: the sweep takes a file under it only when it is proven the program's
// own - by the mark the program wrote beside it as it made it, naming it. A user's file named like a killed run's
// leftover stays, whole or empty; what the program's writers leave when killed (the file made beside its place and
// filled by its name) goes, and its mark with it; a file once in its place (a SaveFile's, one made beside it) carries
// no mark.
TEST(SaveFileTest, TheSweepTakesOnlyWhatIsProvenTheProgramsOwn)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("dk.xlsx"));
    const QString user = dir.filePath(QStringLiteral(".pictorum-dk.xlsx.0000000000abc"));
    const QString userEmpty = dir.filePath(QStringLiteral(".pictorum-dk.xlsx.0000000000abd"));
    testsupport::writeFile(user, "the user's notes");
    testsupport::writeFile(userEmpty, QByteArray());
    // A writer by name killed once it had filled the file made beside the place.
    const QString byName = newFileBeside(xlsx);
    ASSERT_FALSE(byName.isEmpty());
    testsupport::writeFile(byName, "half a workbook");
    // A file once in its place carries no mark.
    for (const QString& path : {xlsx, dir.filePath(QStringLiteral("dk2.xlsx"))}) {
        SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("a workbook"), 10);
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(provenOwnTemporary(path)) << path.toStdString();
    }
    const QString placed = newFileBeside(dir.filePath(QStringLiteral("dk3.xlsx")));
    testsupport::writeFile(placed, "a third workbook");
    ASSERT_TRUE(placeFile(placed, dir.filePath(QStringLiteral("dk3.xlsx"))));
    EXPECT_FALSE(provenOwnTemporary(dir.filePath(QStringLiteral("dk3.xlsx"))));

    EXPECT_EQ(RemoveMarkedTemporaries(dir.path(), QStringLiteral("dk.xlsx")), 1);
    EXPECT_FALSE(QFileInfo::exists(byName));
    EXPECT_FALSE(QFileInfo::exists(byName + QStringLiteral(".own")));
    EXPECT_TRUE(QFileInfo::exists(userEmpty)); // empty, but no proof of the program's
    EXPECT_EQ(readAll(user), "the user's notes");
    EXPECT_EQ(readAll(xlsx), "a workbook");
}

// What proves a temporary the program's own is written inside what the program makes, which every file system keeps
// (FAT and exFAT too), never an extended attribute: on a medium of the system's kind and on one taking the FAT family's
// ways (no unnamed file to link in), a writer's temporary carries no extended attribute and its mark beside it holds
// the program's first line and the temporary's name; the sweep takes a killed writer's temporary with its mark, and
// never a file of that shape whose mark is missing, empty, or holds another text, nor such a mark itself.
TEST(SaveFileTest, TemporariesAreKnownByWhatTheProgramWritesOnEveryMedium)
{
    for (const bool fatFamily : {false, true}) {
        SCOPED_TRACE(fatFamily ? "a medium of the FAT family's ways" : "a medium of the system's kind");
        setUnnamedFilesRefused(fatFamily);
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("一覧.csv"));
        // A live writer's temporary and its mark.
        const QString live = newFileBeside(csv);
        ASSERT_FALSE(live.isEmpty());
        testsupport::writeFile(live, "half a list");
        const QString liveMark = QFileInfo(live).absolutePath() + QLatin1Char('/') + ownMarkName(QFileInfo(live).fileName());
        EXPECT_EQ(liveMark, live + QStringLiteral(".own"));
        EXPECT_TRUE(readAll(liveMark).startsWith("Pictorum: "));
        EXPECT_TRUE(readAll(liveMark).contains(QFile::encodeName(QFileInfo(live).fileName())));
        EXPECT_EQ(::listxattr(QFile::encodeName(live).constData(), nullptr, 0), 0);
        EXPECT_TRUE(provenOwnTemporary(live));
        discardFileBeside(live);
        EXPECT_FALSE(QFileInfo::exists(liveMark));
        // What a killed one leaves: its temporary and its mark.
        const QString killed = markedNameBeside(csv);
        testsupport::writeLeftover(killed, "half a list");
        const QString mark = killed + QStringLiteral(".own");
        EXPECT_TRUE(provenOwnTemporary(killed));

        // Look-alikes: a temporary of that shape without a mark, with an empty mark, with a mark of another text.
        const struct {
            const char* tag;
            const char* mark; // nullptr: none
        } alikes[] = {{"usr0tag0name0", nullptr}, {"usr1tag1name1", ""}, {"usr2tag2name2", "the user's note\n"}};
        for (const auto& a : alikes) {
            const QString path = dir.filePath(QStringLiteral(".pictorum-一覧.csv.") + QLatin1String(a.tag));
            testsupport::writeFile(path, "the user's");
            if (a.mark)
                testsupport::writeFile(path + QStringLiteral(".own"), a.mark);
            EXPECT_FALSE(provenOwnTemporary(path)) << a.tag;
        }
        // A mark alone, of the program's text, whose temporary was never made: the program's too.
        const QString lone = markedNameBeside(csv);
        ASSERT_TRUE(markOwnTemporary(lone));

        QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        EXPECT_EQ(SweepDeadTemporaries(dir.path(), QStringLiteral("一覧.csv")), 1);
        QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        before.removeAll(QFileInfo(killed).fileName());
        before.removeAll(QFileInfo(mark).fileName());
        before.removeAll(QFileInfo(lone).fileName() + QStringLiteral(".own"));
        EXPECT_EQ(after, before);
        for (const auto& a : alikes)
            EXPECT_EQ(readAll(dir.filePath(QStringLiteral(".pictorum-一覧.csv.") + QLatin1String(a.tag))), "the user's");

        // A file written whole and placed leaves nothing of its own beside it, its mark gone with it.
        SaveFile list(csv);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        ASSERT_EQ(list.write("a list"), 6);
        ASSERT_TRUE(list.commit());
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_FALSE(name.endsWith(QStringLiteral(".own")) && !name.contains(QStringLiteral("usr"))) << name.toStdString();
    }
    setUnnamedFilesRefused(false);
}

// The hold a replacement takes beside its place is the program's own form of lock: made holding its first line only
// this program writes (also where no unnamed file can be linked in), held, and let go of with its name; another
// holder waits or is refused as busy; a file of the user's at its name - a note, an empty file, one whose first line is
// a number, a lock of QLockFile's form - is never taken for one left by a killed holder, and the refusal names it; one
// the program left, held by nobody, is taken over.
TEST(SaveFileTest, AHoldIsKnownByWhatTheProgramWritesInIt)
{
    for (const bool fatFamily : {false, true}) {
        SCOPED_TRACE(fatFamily ? "a medium of the FAT family's ways" : "a medium of the system's kind");
        setUnnamedFilesRefused(fatFamily);
        QTemporaryDir dir;
        const QString hold = dir.filePath(QStringLiteral(".新.Files.lock"));
        {
            LockFile own(hold, LockFile::Form::Own);
            ASSERT_TRUE(own.tryLock(0));
            EXPECT_TRUE(readAll(hold).startsWith("Pictorum: "));
            EXPECT_TRUE(readAll(hold).contains("\n" + QByteArray::number(qint64(::getpid())) + "\n"));
            EXPECT_TRUE(LockFile::isOwnLock(hold));
            EXPECT_TRUE(LockFile::heldNow(hold));
            LockFile second(hold, LockFile::Form::Own);
            EXPECT_FALSE(second.tryLock(0));
            EXPECT_EQ(second.failure(), LockFile::Failure::Busy);
        }
        EXPECT_FALSE(QFileInfo::exists(hold));
        EXPECT_FALSE(LockFile::heldNow(hold));

        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        for (const QByteArray& users : {QByteArray("my notes\n"), QByteArray(), QByteArray("12345\n"),
                                        "999999999\nsome-program\n" + host + '\n'}) {
            SCOPED_TRACE(users.toStdString());
            testsupport::writeFile(hold, users);
            LockFile lock(hold, LockFile::Form::Own);
            EXPECT_FALSE(lock.tryLock(0));
            EXPECT_EQ(lock.failure(), LockFile::Failure::NotALock);
            EXPECT_TRUE(lock.failureText().contains(QStringLiteral(".新.Files.lock")));
            EXPECT_FALSE(LockFile::heldNow(hold));
            EXPECT_EQ(readAll(hold), users);
        }
        testsupport::writeFile(hold, "Pictorum: a name held while it is written\n999999999\npictorum\n" + host + '\n');
        LockFile taken(hold, LockFile::Form::Own);
        EXPECT_TRUE(taken.tryLock(0));
        EXPECT_TRUE(readAll(hold).contains("\n" + QByteArray::number(qint64(::getpid())) + "\n"));
    }
    setUnnamedFilesRefused(false);
}

// Every tag a writer makes has the one width, whatever the random number behind it: the temporary of "現場.qma.csv"
// is never one of "現場.qma", however its tag reads.
TEST(SaveFileTest, EveryTagHasOneWidth)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("現場.qma.csv"));
    for (int i = 0; i < 200; ++i) {
        const QString tag = randomTag();
        ASSERT_TRUE(isTag(tag)) << tag.toStdString();
        const QString made = markedNameBeside(csv);
        ASSERT_TRUE(isMarkedTemporaryOf(QFileInfo(made).fileName(), QStringLiteral("現場.qma.csv")));
        ASSERT_FALSE(isMarkedTemporaryOf(QFileInfo(made).fileName(), QStringLiteral("現場.qma")));
        ASSERT_FALSE(
            isMarkedTemporaryOf(QFileInfo(made).fileName() + QStringLiteral(".Ab12Cd"), QStringLiteral("現場.qma")));
    }
}

// A writer holds the folder of its temporary from before it is made until it is placed or discarded (newFileBeside,
// SaveFile): the sweep of a writer without a holder takes nothing while any writer there is live - not the live
// writer's temporary, not a dead one - and every dead temporary of its file once none is.
TEST(SaveFileTest, TheSweepOfDeadTemporariesLeavesALiveWritersAlone)
{
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("写真帳.docx"));
    const QString dead = markedNameBeside(docx);
    const QString deadZip = markedNameBeside(docx) + QStringLiteral(".Ab12Cd");
    testsupport::writeLeftover(dead, "killed");
    testsupport::writeLeftover(deadZip, "killed");
    const QString user = dir.filePath(QStringLiteral("写真帳.docx.backup"));
    testsupport::writeFile(user, "the user's");

    const auto left = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); };
    // A live writer of the same file, by its name (a library writing the file made beside it)...
    const QString live = newFileBeside(docx);
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(SweepDeadTemporaries(dir.path(), QStringLiteral("写真帳.docx")), 0);
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(dead));
    discardFileBeside(live);
    // ... and one of another file, through SaveFile.
    {
        SaveFile other(dir.filePath(QStringLiteral("一覧.csv")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        EXPECT_EQ(SweepDeadTemporaries(dir.path(), QStringLiteral("写真帳.docx")), 0);
        ASSERT_EQ(other.write("a"), 1);
        ASSERT_TRUE(other.commit());
    }
    EXPECT_EQ(left().size(), 6); // the two dead ones with their marks, the user's, the other file
    // Each writer let the folder go when it ended; a file placed lets it go as well.
    const QString placed = newFileBeside(docx);
    ASSERT_TRUE(placeFile(placed, docx));
    EXPECT_EQ(SweepDeadTemporaries(dir.path(), QStringLiteral("写真帳.docx")), 2);
    EXPECT_EQ(
        left(),
        (QStringList{QStringLiteral("一覧.csv"), QStringLiteral("写真帳.docx"), QStringLiteral("写真帳.docx.backup")}));
    EXPECT_EQ(readAll(user), "the user's");
}

// A folder another program holds locked for good (its lock on the folder itself, as a sweep of dead temporaries
// takes for a moment) holds no writer for good: the writer (every one holds the folder the same way) writes its file
// within seconds, whole.
TEST(SaveFileTest, AFolderLockedForGoodByAnotherProgramHoldsNoWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("一覧.csv"));
    testsupport::writeFile(path, "old");
    const int other = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::promise<bool> written;
    std::future<bool> done = written.get_future();
    std::thread writer([&] {
        SaveFile f(path);
        written.set_value(f.open(QIODevice::WriteOnly) && f.write("new") == 3 && f.commit());
    });
    const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(other); // lets a writer still waiting go, so that the thread ends either way
    writer.join();
    EXPECT_TRUE(ended) << "still waiting after 10 s";
    EXPECT_TRUE(done.get());
    EXPECT_EQ(readAll(path), "new");
}

// Two files whose names are too long to be marked in full and differ only past the cut: neither is taken for the
// other's, so that the holder of one never removes a temporary the other's writer is still writing.
TEST(SaveFileTest, NamesCutShortKeepTheirOwnMarks)
{
    QTemporaryDir dir;
    const QString stem = QString(80, QChar(0x3042)); // 240 bytes
    const QString first = stem + QStringLiteral("1.qma");
    const QString second = stem + QStringLiteral("2.qma");
    const QString made = newFileBeside(dir.filePath(second));
    ASSERT_FALSE(made.isEmpty());
    const QString name = QFileInfo(made).fileName();
    EXPECT_TRUE(isMarkedTemporaryOf(name, second));
    EXPECT_FALSE(isMarkedTemporaryOf(name, first));
    EXPECT_LE(QFile::encodeName(name + QStringLiteral(".Ab12Cd")).size(), 255);
    EXPECT_EQ(RemoveMarkedTemporaries(dir.path(), first), 0);
    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(RemoveMarkedTemporaries(dir.path(), second), 1);
}

// The store is changed in a new file that takes its place: a value read right after its change is the new one, even
// when the file keeps its size, and nothing is left beside the store.
// The store is read through the gate by the program's own reader, not by QSettings by its name: every value a change
// writes reads back as QSettings reads it (blanks at its ends, quotes, commas, escapes, control characters, "@" at its
// start, any script, keys with "/" and blanks), and so does a file written by hand (comments, a value ended by ";", a
// section twice, a line without "=", a list).
TEST(SettingsStoreTest, ValuesReadAsQSettingsReadsThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv.ini"));
    const QStringList values = {QString(),
                                QStringLiteral(" lead"),
                                QStringLiteral("trail "),
                                QStringLiteral("  "),
                                QStringLiteral("a,b"),
                                QStringLiteral("a;b"),
                                QStringLiteral("a=b"),
                                QStringLiteral("\"quoted\""),
                                QStringLiteral("back\\slash"),
                                QStringLiteral("line\nbreak\r\nand\rreturn"),
                                QStringLiteral("tab\tx\x01y\x7f"),
                                QString(QChar(0)) + QStringLiteral("12"),
                                QStringLiteral("@at"),
                                QStringLiteral("@@two"),
                                QStringLiteral("@Invalid()"),
                                QStringLiteral("ﾌﾟﾛｸﾞﾗﾑ 自動ｱｯﾌﾟﾃﾞｰﾄ"),
                                QStringLiteral("𠮷 and 😀"),
                                QStringLiteral("%41 [x] #y"),
                                QStringLiteral("C:\\Users\\写真\\")};
    const QList<std::pair<QString, QString>> keys = {{QStringLiteral("system"), QStringLiteral("FontName")},
                                                     {QStringLiteral("system"), QStringLiteral("自動ｱｯﾌﾟﾃﾞｰﾄ")},
                                                     {QStringLiteral("Form Size"), QStringLiteral("a/b c")},
                                                     {QStringLiteral("セクション"), QStringLiteral("%key=1;x")}};
    ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            const auto& [section, key] = keys.at(i % keys.size());
            if (!store.write(section, key + QString::number(i), values.at(i)))
                return false;
        }
        return true;
    }));
    const auto sameAsQSettings = [&](const QList<std::pair<QString, QString>>& asked) {
        QSettings reference(file, QSettings::IniFormat);
        withStoreOf(file, [&](SettingsStore& store) {
            for (const auto& [section, key] : asked) {
                SCOPED_TRACE((section + QLatin1Char('/') + key).toStdString());
                bool ok = false;
                EXPECT_EQ(store.read(section, key, QStringLiteral("<none>"), &ok),
                          reference.value(section + QLatin1Char('/') + key, QStringLiteral("<none>")).toString());
                EXPECT_EQ(store.contains(section, key), reference.contains(section + QLatin1Char('/') + key));
                EXPECT_EQ(ok, reference.status() == QSettings::NoError);
            }
            return true;
        });
    };
    QList<std::pair<QString, QString>> written;
    for (qsizetype i = 0; i < values.size(); ++i)
        written.append({keys.at(i % keys.size()).first, keys.at(i % keys.size()).second + QString::number(i)});
    written.append({QStringLiteral("system"), QStringLiteral("missing")});
    sameAsQSettings(written);

    testsupport::writeFile(file,
                           "\xEF\xBB\xBF; a comment\r\n"
                           "[system]\r\n"
                           "  plain  =  value  \r\n"
                           "ended=value ; a comment after it\r\n"
                           "quoted=\"a ; b\" , \"c\"\r\n"
                           "escaped=x\\ty\\x41\\101\\\r\nz\r\n"
                           "list=a, b\r\n"
                           "no equals sign here\r\n"
                           "[%General]\r\n"
                           "g=1\r\n"
                           "[system]\r\n"
                           "plain=again\r\n"
                           "[%U65E5]\r\n"
                           "%U65E5=sun\r\n");
    sameAsQSettings({{QStringLiteral("system"), QStringLiteral("plain")},
                     {QStringLiteral("system"), QStringLiteral("ended")},
                     {QStringLiteral("system"), QStringLiteral("quoted")},
                     {QStringLiteral("system"), QStringLiteral("escaped")},
                     {QStringLiteral("system"), QStringLiteral("list")},
                     {QStringLiteral("General"), QStringLiteral("g")},
                     {QStringLiteral("日"), QStringLiteral("日")}});

    // A U+FEFF inside a value, right after an escape or a quote, is a character of the value as QSettings reads it;
    // only one that begins the value's text (after its blanks) is dropped, as QSettings drops it.
    testsupport::writeFile(file,
                           "[system]\r\n"
                           "escaped=\\\"x\\\"\xEF\xBB\xBFy\r\n"
                           "quoted=\"x\"\xEF\xBB\xBFy\r\n"
                           "tab=a\\t\xEF\xBB\xBFz\r\n"
                           "first=\xEF\xBB\xBF\r\n"
                           "blank= \xEF\xBB\xBFq\r\n");
    sameAsQSettings({{QStringLiteral("system"), QStringLiteral("escaped")},
                     {QStringLiteral("system"), QStringLiteral("quoted")},
                     {QStringLiteral("system"), QStringLiteral("tab")},
                     {QStringLiteral("system"), QStringLiteral("first")},
                     {QStringLiteral("system"), QStringLiteral("blank")}});
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("escaped")),
                  QStringLiteral("\"x\"") + QChar(0xFEFF) + QStringLiteral("y"));
        return true;
    });

    // Values beginning with "@" written by hand or by another tool: a form QSettings does not know is text as it
    // stands; its own forms are taken as it takes them. A character cut by a comma in quotes reads as it does.
    testsupport::writeFile(file,
                           "[system]\r\n"
                           "unknown=@Str\\0ing(abc)\r\n"
                           "near=@Strin(abc)\r\n"
                           "text=@String(abc)\r\n"
                           "bytes=@ByteArray(abc)\r\n"
                           "twice=@@String(abc)\r\n"
                           "rect=@Rect(1 2 3 4)\r\n"
                           "shortRect=@Rect(1 2)\r\n"
                           "size=@Size(1 2)\r\n"
                           "point=@Point(1)\r\n"
                           "open=@String(abc\r\n"
                           "cut=\"a\xEF,\xBB\xBF\" \"b\"\r\n");
    sameAsQSettings({{QStringLiteral("system"), QStringLiteral("unknown")},
                     {QStringLiteral("system"), QStringLiteral("near")},
                     {QStringLiteral("system"), QStringLiteral("text")},
                     {QStringLiteral("system"), QStringLiteral("bytes")},
                     {QStringLiteral("system"), QStringLiteral("twice")},
                     {QStringLiteral("system"), QStringLiteral("shortRect")},
                     {QStringLiteral("system"), QStringLiteral("point")},
                     {QStringLiteral("system"), QStringLiteral("open")},
                     {QStringLiteral("system"), QStringLiteral("cut")}});
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("near")), QStringLiteral("@Strin(abc)"));
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("rect"), QStringLiteral("<none>")), QString());
        return true;
    });
    // The last value of a file ended by a backslash that escapes nothing keeps the blanks before it.
    testsupport::writeFile(file, "[system]\r\nend=a \\");
    sameAsQSettings({{QStringLiteral("system"), QStringLiteral("end")}});
}

// Section names written by hand or by another tool are read as QSettings reads them, once it has read the whole file
// (as it does before it writes it back): a line that begins with a form feed or a vertical tab is no section;
// sections whose names read the same (an escape, bytes that are no UTF-8 and read as U+FFFD, control characters and
// NUL as they stand) are one, the last value of a key kept; a value named twice by a section and a key holding "/"
// is the one of the longer section's name wherever it stands; a name written with "/" twice or at an end is found
// by no name; a byte-order mark begins the first line, as its blanks do. Every key QSettings finds, and each name
// asked, reads the same from the store; the store is well-formed where QSettings finds it so, but for the file's
// byte-order mark before blanks alone, which QSettings finds badly formed only once it reads the whole file.
TEST(SettingsStoreTest, SectionsReadAsQSettingsReadsThem)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // Names asked besides those QSettings finds, and what the first of them reads (or "<none>").
        QList<std::pair<QString, QString>> asked;
        QString first;
        bool wellFormed;
    };
    const QString none = QStringLiteral("<none>");
    const Case cases[] = {
        {"FoundByFuzzing",
         QByteArray::fromBase64("77u/W00BRXNjPXM9c2FnZV0HAGVoxP///wAACng9QPXy9bOZmos9OzIwDQtLZWjE/////////xb18vWzmZq0"
                                "/wAAAAAAAAAAADaLPTsyMA0LWyFlaHR5AUVzY7NjmgFFc2M9cz1zYWdlXQcAAAAKeD1AJFN0MGg="),
         {{QStringLiteral("M\x01"
                          "Esc=s=sage"),
           QStringLiteral("x")}},
         QStringLiteral("@$St0h"),
         true},
        {"FormFeedOrVerticalTabBeforeASection",
         "[a]\nx=1\n;c\n\v[b]\nx=2\n\f[c]\ny=3\n \t[d]\nz=4\n",
         {{QStringLiteral("a"), QStringLiteral("x")},
          {QStringLiteral("b"), QStringLiteral("x")},
          {QStringLiteral("c"), QStringLiteral("y")}},
         QStringLiteral("2"),
         false},
        {"NamesReadTheSame",
         "x=0\n[a]\nx=1\n[%61]\nx=2\n[general]\nx=5\n[a]\nx=3\n[%U0061]\nx=4\n[a]\ny=1\n",
         {{QStringLiteral("a"), QStringLiteral("x")}, {QString(), QStringLiteral("x")}},
         QStringLiteral("4"),
         true},
        {"BytesThatAreNoUtf8",
         "[\xB3]\nx=1\n[\xEF\xBF\xBD]\nx=2\n[\xC4]\nx=3\n[\xC3\x84]\ny=1\n[%C4]\ny=2\n[%UFFFD]\nz=1\n[\xFF]\nz=2\n",
         {{QString(QChar(0xFFFD)), QStringLiteral("x")},
          {QStringLiteral("Ä"), QStringLiteral("y")},
          {QString(QChar(0xFFFD)), QStringLiteral("z")}},
         QStringLiteral("3"),
         true},
        {"ControlCharactersAndNul",
         QByteArrayLiteral("[a\x01z]\nx=1\n[a\0b]\nx=2\n[ \t\va\x7f\f ]\nx=3\n[\x01]\nx=4\n[%01]\nx=5\n[a%00b]\nx=6\n"),
         {{QStringLiteral("a\x01z"), QStringLiteral("x")},
          {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("x")},
          {QStringLiteral("a\x7f"), QStringLiteral("x")},
          {QStringLiteral("\x01"), QStringLiteral("x")}},
         QStringLiteral("1"),
         true},
        {"NamedTwiceBySectionAndKey",
         "[a/b]\nx=2\ny=2\n[a]\nb/x=1\nb\\y=1\nz=1\n[General]\na/z=0\n[a\\c]\nx=3\n[a]\nc/x=4\n",
         {{QStringLiteral("a/b"), QStringLiteral("x")},
          {QStringLiteral("a"), QStringLiteral("b/y")},
          {QStringLiteral("a"), QStringLiteral("z")},
          {QStringLiteral("a"), QStringLiteral("c/x")}},
         QStringLiteral("2"),
         true},
        {"NamesFoundByNoName",
         "[a]\n/x=1\nx/=2\ny//z=3\n[b/]\nx=4\n",
         {{QStringLiteral("a"), QStringLiteral("/x")},
          {QStringLiteral("a"), QStringLiteral("x")},
          {QStringLiteral("a"), QStringLiteral("y/z")},
          {QStringLiteral("b"), QStringLiteral("x")},
          {QStringLiteral("b/"), QStringLiteral("x")}},
         none,
         true},
        {"ByteOrderMarkBeginsTheFirstLine",
         "\xEF\xBB\xBF \tx=1\n\xEF\xBB\xBFy=2\n[a]\n\xEF\xBB\xBF z=3\n",
         {{QString(), QStringLiteral(" \tx")},
          {QString(), QStringLiteral("x")},
          {QString(), QStringLiteral("y")},
          {QStringLiteral("a"), QStringLiteral(" z")}},
         QStringLiteral("1"),
         true},
        {"ByteOrderMarkAloneInASection",
         "[a]\nx=1\n\xEF\xBB\xBF\n",
         {{QStringLiteral("a"), QStringLiteral("x")}},
         QStringLiteral("1"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orv.ini"));
        testsupport::writeFile(file, c.bytes);
        QSettings reference(file, QSettings::IniFormat);
        QList<std::pair<QString, QString>> asked = c.asked;
        for (const QString& name : reference.allKeys()) {
            const qsizetype slash = name.indexOf(QLatin1Char('/'));
            asked.append(slash < 0 ? std::pair(QString(), name) : std::pair(name.left(slash), name.mid(slash + 1)));
        }
        withStoreOf(file, [&](SettingsStore& store) {
            for (const auto& [section, key] : asked) {
                const QString name = section.isEmpty() ? key : section + QLatin1Char('/') + key;
                SCOPED_TRACE(name.toStdString());
                bool ok = false;
                EXPECT_EQ(store.read(section, key, none, &ok), reference.value(name, none).toString());
                EXPECT_EQ(store.contains(section, key), reference.contains(name));
                EXPECT_EQ(ok, c.wellFormed);
                if (!c.bytes.startsWith("\xEF\xBB\xBF"))
                    EXPECT_EQ(ok, reference.status() == QSettings::NoError);
            }
            EXPECT_EQ(store.read(c.asked.front().first, c.asked.front().second, none), c.first);
            return true;
        });
    }
}

// A value of no section is one of the file's general part, as QSettings reads and writes it: what is written so reads
// back, and a section written "[]" by hand is not where it is looked for.
TEST(SettingsStoreTest, AValueOfNoSectionIsOfTheGeneralPart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv.ini"));
    testsupport::writeFile(file, "g=general\r\n[]\r\ng=empty\r\n");
    QSettings reference(file, QSettings::IniFormat);
    ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        EXPECT_EQ(store.read(QString(), QStringLiteral("g")), reference.value(QStringLiteral("g")).toString());
        EXPECT_EQ(store.read(QString(), QStringLiteral("g")), QStringLiteral("general"));
        return store.write(QString(), QStringLiteral("k"), QStringLiteral("v"));
    }));
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_EQ(store.read(QString(), QStringLiteral("k")), QStringLiteral("v"));
        EXPECT_TRUE(store.contains(QString(), QStringLiteral("k")));
        return true;
    });
}

// What is no regular file at the store's name (a link to a device, a FIFO nobody writes into, a folder, a file past the
// store's limit) is refused by every read at once: the default is given, the read is told as failed with the store
// named and why, the value is not there, and a change leaves it as it is.
TEST(SettingsStoreTest, AStoreThatIsNoRegularFileIsRefusedAtOnce)
{
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orv.ini"));
        testsupport::makeHostileFile(file, kind, 4 * 1024 * 1024);
        testsupport::expectReturnsPromptly(file, [&] {
            withStoreOf(file, [&](SettingsStore& store) {
                bool ok = true;
                QString why;
                EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("d"), &ok, &why),
                          QStringLiteral("d"));
                EXPECT_FALSE(ok);
                EXPECT_EQ(why, platform::unreadableUserFileText(file, testsupport::hostileFileReason(kind)));
                EXPECT_FALSE(store.contains(QStringLiteral("system"), QStringLiteral("k")));
                if (kind != testsupport::HostileFile::Oversized)
                    EXPECT_FALSE(store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v")));
                return true;
            });
        });
    }
}

// Whatever stands at the name of the store's lock file (orv16.ini.lock, and orv16/Form.ini.lock of a sub-store) is
// looked at without waiting: a FIFO nobody writes into, a link (to a device or to a file) or a folder is named and the
// change refused at once, the store and what stands there left as they are; an empty lock, left by a program killed
// between making it and writing its name, is taken over at once.
TEST(SettingsStoreTest, AnythingButALockAtTheLocksNameIsRefusedAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(const QString& lock, const QString& dir)> make;
        bool written;
        std::function<QString(const QString& lock)> why;
    };
    const auto notRegular = [](const QString& lock) {
        return writeFailureMessage(lock, 0, QStringLiteral("通常のファイルではありません。"));
    };
    const auto link = [](const QString& lock) { return linkRefusalText(lock); };
    const Case cases[] = {
        {"Fifo",
         [](const QString& lock, const QString&) {
             testsupport::makeHostileFile(lock, testsupport::HostileFile::Fifo, 0);
         },
         false, notRegular},
        {"LinkToDevZero",
         [](const QString& lock, const QString&) {
             testsupport::makeHostileFile(lock, testsupport::HostileFile::DevZero, 0);
         },
         false, link},
        {"LinkToAFile",
         [](const QString& lock, const QString& dir) {
             testsupport::writeFile(dir + QStringLiteral("/other"), "4242\nprogram\nhost\n");
             ASSERT_TRUE(QFile::link(dir + QStringLiteral("/other"), lock));
         },
         false, link},
        {"Folder",
         [](const QString& lock, const QString&) {
             testsupport::makeHostileFile(lock, testsupport::HostileFile::Folder, 0);
         },
         false, notRegular},
        {"Empty", [](const QString& lock, const QString&) { testsupport::writeFile(lock, QByteArray()); }, true,
         [](const QString&) { return QString(); }},
    };
    for (const char* application : {"orv16", "orv16\\Form"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(application) + " " + c.name);
            QTemporaryDir dir;
            SettingsStore::setBaseFolder(dir.path());
            SettingsStore store{QString::fromLatin1(application)};
            ASSERT_TRUE(store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("old")));
            const QString lock = store.fileName() + QStringLiteral(".lock");
            c.make(lock, dir.path());
            const QByteArray before = readAll(store.fileName());
            QElapsedTimer timer;
            timer.start();
            testsupport::expectReturnsPromptly(lock, [&] {
                QString why;
                EXPECT_EQ(store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("new"), &why),
                          c.written);
                EXPECT_EQ(why, c.why(lock));
                EXPECT_EQ(store.write({{QStringLiteral("system"), QStringLiteral("a"), QStringLiteral("1")},
                                       {QStringLiteral("system"), QStringLiteral("b"), QStringLiteral("2")}},
                                      &why),
                          c.written);
            });
            EXPECT_LT(timer.elapsed(), 2000);
            EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k")),
                      c.written ? QStringLiteral("new") : QStringLiteral("old"));
            if (c.written) {
                EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("b")), QStringLiteral("2"));
                EXPECT_FALSE(QFileInfo::exists(lock)) << "the lock is let go of";
            } else {
                EXPECT_EQ(readAll(store.fileName()), before);
                EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
            }
            SettingsStore::setBaseFolder(QString());
        }
    }
}

// A store an editor saved with a byte-order mark reads as before and stays writable: a change keeps every value, and
// the store is written as QSettings writes it.
TEST(SettingsStoreTest, AStoreWithAByteOrderMarkStaysWritable)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    testsupport::writeFile(file, "\xEF\xBB\xBF[system]\r\nFontName=ＭＳ 明朝\r\nk=old\r\n");
    QString why;
    ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k")), QStringLiteral("old"));
        return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("new"), &why);
    })) << why.toStdString();
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k")), QStringLiteral("new"));
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("FontName")), QStringLiteral("ＭＳ 明朝"));
        return true;
    });
    QSettings reference(file, QSettings::IniFormat);
    EXPECT_EQ(reference.value(QStringLiteral("system/FontName")).toString(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(reference.status(), QSettings::NoError);
}

// Values written together are one change: the store is replaced once, under one lock, whatever their number; a
// change that cannot be made leaves every one of them unwritten.
TEST(SettingsStoreTest, ValuesWrittenTogetherAreOneChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    ASSERT_TRUE(withStoreOf(file, [](SettingsStore& store) {
        return store.write(QStringLiteral("system"), QStringLiteral("keep"), QStringLiteral("1"));
    }));
    QList<SettingsValue> values;
    for (int i = 0; i < 15; ++i)
        values.append({QStringLiteral("system"), QStringLiteral("v") + QString::number(i), QString::number(i * i)});
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_TO | IN_CREATE), 0);
    ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) { return store.write(values); }));
    int placed = 0;
    int locks = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const QByteArray name = event->len > 0 ? QByteArray(event->name) : QByteArray();
            if ((event->mask & IN_MOVED_TO) && name == "orv16.ini")
                ++placed;
            if ((event->mask & IN_CREATE) && name == "orv16.ini.lock")
                ++locks;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(locks, 1);
    withStoreOf(file, [&](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("keep")), QStringLiteral("1"));
        for (const SettingsValue& v : values)
            EXPECT_EQ(store.read(v.section, v.key), v.value) << v.key.toStdString();
        return true;
    });

    // Refused as a whole: none of them is written.
    testsupport::makeHostileFile(file + QStringLiteral(".lock"), testsupport::HostileFile::Fifo, 0);
    for (SettingsValue& v : values)
        v.value = QStringLiteral("x");
    EXPECT_FALSE(withStoreOf(file, [&](SettingsStore& store) { return store.write(values); }));
    withStoreOf(file, [&](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("v3")), QStringLiteral("9"));
        return true;
    });
}

TEST(SettingsStoreTest, EachChangeIsReadBackAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv.ini"));
    for (int i = 0; i < 20; ++i) {
        const QString value = QString::number(i % 2);
        ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
            return store.write(QStringLiteral("system"), QStringLiteral("k"), value);
        }));
        withStoreOf(file, [&](SettingsStore& store) {
            EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k")), value) << i;
            return true;
        });
    }
    EXPECT_TRUE(withStoreOf(
        file, [](SettingsStore& store) { return store.remove(QStringLiteral("system"), QStringLiteral("k")); }));
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_FALSE(store.contains(QStringLiteral("system"), QStringLiteral("k")));
        return true;
    });
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("orv.ini")});
}

namespace {

// The store file and what a child process of the tests below does with it.
const char* const kStoreChildFile = "PICTORUM_TEST_STORE_FILE";
const char* const kStoreChildKeys = "PICTORUM_TEST_STORE_KEYS";
const char* const kStoreChildReady = "PICTORUM_TEST_STORE_READY";
constexpr int kKeysPerProgram = 200;

QProcess* startStoreChild(const QString& test, const QList<QPair<QString, QString>>& environment, QObject* parent)
{
    auto* child = new QProcess(parent);
    QProcessEnvironment env = testsupport::childEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SettingsStoreChild.") + test});
    return child;
}

} // namespace

// The other side of the test below: one program writing its keys, one write each, as the launcher and the program
// write their settings.
TEST(SettingsStoreChild, WritesItsKeys)
{
    const QString file = qEnvironmentVariable(kStoreChildFile);
    if (file.isEmpty())
        GTEST_SKIP() << "run by the settings store's test of two programs only";
    const QString prefix = qEnvironmentVariable(kStoreChildKeys);
    for (int i = 0; i < kKeysPerProgram; ++i) {
        QString why;
        ASSERT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
            return store.write(QStringLiteral("system"), prefix + QString::number(i), QString::number(i), &why);
        })) << why.toStdString();
    }
}

// Holds the store's lock until it is killed, as a program killed in the middle of a change leaves it.
TEST(SettingsStoreChild, HoldsTheLockUntilKilled)
{
    const QString file = qEnvironmentVariable(kStoreChildFile);
    if (file.isEmpty())
        GTEST_SKIP() << "run by the settings store's test of a killed program only";
    QLockFile lock(file + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.tryLock(30000));
    testsupport::writeFile(qEnvironmentVariable(kStoreChildReady), "held");
    QThread::sleep(60);
}

// Writes the store again and again until it is killed, as a program killed in the middle of a change.
TEST(SettingsStoreChild, WritesUntilKilled)
{
    const QString file = qEnvironmentVariable(kStoreChildFile);
    if (file.isEmpty())
        GTEST_SKIP() << "run by the settings store's test of a killed writer only";
    for (int i = 0;; ++i) {
        withStoreOf(file, [&](SettingsStore& store) {
            return store.write(QStringLiteral("system"), QStringLiteral("k") + QString::number(i % 50),
                               QString(200, QLatin1Char('v')));
        });
        if (i == 0)
            testsupport::writeFile(qEnvironmentVariable(kStoreChildReady), "writing");
    }
}

// What a writer killed in the middle of a change leaves beside the store - its copy under the marked name
// ".pictorum-<store>.<tag>", and what QSettings adds to it while it writes (its lock file, its own new file) - goes
// with the next change, which holds the store's lock: every writer makes its copy only while it holds it. Files of
// any other name stay: the user's, another store's, and the unmarked copies earlier versions left.
TEST(SettingsStoreTest, WhatAKilledWriterLeftGoesWithTheNextChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    const QStringList stays = {QStringLiteral(".orv16.ini.k3x9a1"),          QStringLiteral("orv16.ini.backup"),
                               QStringLiteral("orv16.ini.a1B2c3"),           QStringLiteral(".pictorum-orv16.ini"),
                               QStringLiteral(".pictorum-orv17.ini.k3x9a1"), QStringLiteral(".pictorum-orv16.iniX.k3")};
    for (const QString& name : stays)
        testsupport::writeFile(dir.filePath(name), "the user's " + name.toUtf8());
    const auto others = [&] {
        QStringList names =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("orv16.ini"));
        for (const QString& name : stays)
            names.removeAll(name);
        return names;
    };

    // Left as a killed writer leaves them: the copy, and the files QSettings writes it through.
    const QString copy = newFileBeside(file);
    ASSERT_FALSE(copy.isEmpty());
    testsupport::writeFile(copy + QStringLiteral(".lock"), "4242\nhost\n");
    testsupport::writeFile(copy + QStringLiteral(".Xy12Zw"), "[system]\n");
    EXPECT_EQ(others().size(), 4); // with the copy's mark
    QString why;
    EXPECT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &why);
    })) << why.toStdString();
    EXPECT_EQ(others(), QStringList());

    // And as real kills leave them, at whatever moment they come.
    const QString ready = dir.filePath(QStringLiteral("ready"));
    QObject owner;
    for (int round = 0; round < 4; ++round) {
        QFile::remove(ready);
        QProcess* writer = startStoreChild(
            QStringLiteral("WritesUntilKilled"),
            {{QString::fromLatin1(kStoreChildFile), file}, {QString::fromLatin1(kStoreChildReady), ready}}, &owner);
        ASSERT_TRUE(testsupport::waitForFile(ready)) << QString::fromUtf8(writer->readAll()).toStdString();
        QThread::msleep(9 * round);
        ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
        ASSERT_TRUE(writer->waitForFinished(30000));
        // A writer killed while it wrote its name into the store's lock file leaves the lock empty, which QLockFile
        // takes over only once it is 30 s old: the lock's own rule, not the copies' matter, so the test dates it back.
        QFile lock(file + QStringLiteral(".lock"));
        if (lock.exists() && lock.size() == 0 && lock.open(QIODevice::ReadWrite))
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        lock.close();
        EXPECT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
            return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &why);
        })) << why.toStdString();
        QStringList left = others();
        left.removeAll(QStringLiteral("ready"));
        EXPECT_EQ(left, QStringList()) << round;
    }
    for (const QString& name : stays)
        EXPECT_EQ(testsupport::readFile(dir.filePath(name)), "the user's " + name.toUtf8()) << name.toStdString();
}

// Two programs writing the store at the same time keep every value of both: the one's change is never made in a copy
// that lacks the other's.
TEST(SettingsStoreTest, TwoProgramsWritingAtOnceKeepEveryValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    QObject owner;
    QList<QProcess*> children;
    for (const QString prefix : {QStringLiteral("launcher"), QStringLiteral("program")})
        children << startStoreChild(QStringLiteral("WritesItsKeys"),
                                    {{QString::fromLatin1(kStoreChildFile), file},
                                     {QString::fromLatin1(kStoreChildKeys), prefix}},
                                    &owner);
    for (QProcess* child : children) {
        ASSERT_TRUE(child->waitForFinished(120000));
        const QString output = QString::fromUtf8(child->readAll());
        ASSERT_EQ(child->exitCode(), 0) << output.toStdString();
        ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
    QStringList lost;
    withStoreOf(file, [&](SettingsStore& store) {
        for (const QString prefix : {QStringLiteral("launcher"), QStringLiteral("program")})
            for (int i = 0; i < kKeysPerProgram; ++i)
                if (store.read(QStringLiteral("system"), prefix + QString::number(i)) != QString::number(i))
                    lost << prefix + QString::number(i);
        return true;
    });
    EXPECT_EQ(lost, QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("orv16.ini")});
}

// What stands at the store's lock name is looked at before the lock is taken: a FIFO, a device or a folder there is
// refused at once, naming the lock (opening it to read its holder would wait for good), and an empty lock - left by a
// program killed between making it and writing itself into it - is taken over at once.
TEST(SettingsStoreTest, ALockNameThatIsNoRegularFileIsRefusedAtOnceAndAnEmptyLockTakenOver)
{
    for (const testsupport::HostileFile kind :
         {testsupport::HostileFile::DevZero, testsupport::HostileFile::Fifo, testsupport::HostileFile::Folder}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orv16.ini"));
        const QString lock = file + QStringLiteral(".lock");
        testsupport::makeHostileFile(lock, kind, 0);
        testsupport::expectReturnsPromptly(lock, [&] {
            QString why;
            EXPECT_FALSE(withStoreOf(file, [&](SettingsStore& store) {
                return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &why);
            }));
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(lock))) << why.toStdString();
        });
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    const QString lock = file + QStringLiteral(".lock");
    {
        QFile empty(lock);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }
    QElapsedTimer clock;
    clock.start();
    QString why;
    EXPECT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &why);
    })) << why.toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// A program killed while it held the store's lock does not stop the next change: the lock names a process that no
// longer runs and is taken over at once.
TEST(SettingsStoreTest, TheLockOfAKilledProgramIsTakenOver)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("orv16.ini"));
    const QString ready = dir.filePath(QStringLiteral("ready"));
    QObject owner;
    QProcess* holder = startStoreChild(QStringLiteral("HoldsTheLockUntilKilled"),
                                       {{QString::fromLatin1(kStoreChildFile), file},
                                        {QString::fromLatin1(kStoreChildReady), ready}},
                                       &owner);
    ASSERT_TRUE(testsupport::waitForFile(ready)) << QString::fromUtf8(holder->readAll()).toStdString();
    ::kill(static_cast<pid_t>(holder->processId()), SIGKILL);
    ASSERT_TRUE(holder->waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".lock")));

    QString why;
    EXPECT_TRUE(withStoreOf(file, [&](SettingsStore& store) {
        return store.write(QStringLiteral("system"), QStringLiteral("k"), QStringLiteral("v"), &why);
    })) << why.toStdString();
    withStoreOf(file, [](SettingsStore& store) {
        EXPECT_EQ(store.read(QStringLiteral("system"), QStringLiteral("k")), QStringLiteral("v"));
        return true;
    });
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
}
