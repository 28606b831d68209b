// The album's files handle: the files folder opened once without following a link, every name opened beneath it
// (by the kernel's resolution and by the walk an older kernel gets), links inside followed, links out refused
// wherever on the way they stand, and a folder exchanged for a link after the open leading nowhere outside.
#include "common/AlbumFiles.h"

#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "platform/BeneathOpen.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "FullMedium.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>
#include <sys/file.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common_AlbumFilesTest {

using platform::BeneathResolution;

QByteArray readAll(int fd)
{
    QByteArray out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, qsizetype(n));
    ::close(fd);
    return out;
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class AlbumFilesTest : public ::testing::TestWithParam<BeneathResolution> {
protected:
    QTemporaryDir dir;
    QString files;   // the album's files folder
    QString outside; // the user's own folder beside it
    QStringList resolved;

    void SetUp() override
    {
        platform::setBeneathResolution(GetParam());
        files = dir.path() + QStringLiteral("/現場.Files");
        outside = dir.path() + QStringLiteral("/私物");
        put(files + QStringLiteral("/Photo/P0000001.JPG"), "INSIDE-PHOTO");
        put(files + QStringLiteral("/Draft/D0000001.JPG"), "INSIDE-DRAWING");
        put(outside + QStringLiteral("/P0000001.JPG"), "USER-OWN");
        put(outside + QStringLiteral("/D0000001.JPG"), "USER-OWN");
        setAlbumFilesRecorder([this](const QString& folder, const QString& name, int error) {
            resolved << folder + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(error);
        });
    }
    void TearDown() override
    {
        setAlbumFilesRecorder({});
        platform::setBeneathResolution(BeneathResolution::Kernel);
    }
    QString at(const QString& name) const { return files + QLatin1Char('/') + name; }
    void link(const QString& target, const QString& name) const
    {
        const QString path = at(name);
        QFile::remove(path);
        QDir(path).removeRecursively();
        ASSERT_TRUE(QFile::link(target, path));
    }
    // What the handle reads at `name`, or "E<error>" when it refuses it.
    QByteArray read(const AlbumFiles& handle, const QString& name) const
    {
        int error = 0;
        const int fd = handle.openRegularFile(name, nullptr, &error);
        return fd >= 0 ? readAll(fd) : QByteArray("E") + QByteArray::number(error);
    }
};

struct LinkCase {
    const char* name;
    const char* linkAt;   // the name inside the files folder made a link
    const char* target;   // its target ("<files>" and "<outside>" replaced)
    const char* read;     // the name read
    const char* expected; // what is read, or "E40" (ELOOP) for a refusal
};

TEST_P(AlbumFilesTest, LinksInsideAreFollowedAndLinksOutRefusedWhereverTheyStand)
{
    const LinkCase cases[] = {
        {"RelativeFileLinkInside", "Photo/P0000002.JPG", "../Draft/D0000001.JPG", "Photo/P0000002.JPG",
         "INSIDE-DRAWING"},
        {"AbsoluteFileLinkInside", "Photo/P0000002.JPG", "<files>/Draft/D0000001.JPG", "Photo/P0000002.JPG",
         "INSIDE-DRAWING"},
        {"AbsoluteFileLinkOut", "Photo/P0000002.JPG", "<outside>/P0000001.JPG", "Photo/P0000002.JPG", "E40"},
        {"RelativeFileLinkOut", "Photo/P0000002.JPG", "../../私物/P0000001.JPG", "Photo/P0000002.JPG", "E40"},
        {"FolderLinkInside", "Stamp", "Photo", "Stamp/P0000001.JPG", "INSIDE-PHOTO"},
        {"AbsoluteFolderLinkInside", "Stamp", "<files>/Photo", "Stamp/P0000001.JPG", "INSIDE-PHOTO"},
        {"FolderLinkOut", "Photo", "<outside>", "Photo/P0000001.JPG", "E40"},
        {"RelativeFolderLinkOut", "Draft", "../私物", "Draft/D0000001.JPG", "E40"},
        {"DotDotAboveTheFolder", "", "", "../私物/P0000001.JPG", "E40"},
        {"LinkToTheFolderItself", "Board", ".", "Board/Photo/P0000001.JPG", "INSIDE-PHOTO"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        put(at(QStringLiteral("Photo/P0000001.JPG")), "INSIDE-PHOTO");
        put(at(QStringLiteral("Draft/D0000001.JPG")), "INSIDE-DRAWING");
        QString target = QString::fromUtf8(c.target);
        target.replace(QStringLiteral("<files>"), files).replace(QStringLiteral("<outside>"), outside);
        QString moved;
        if (*c.linkAt) {
            const QString name = QString::fromUtf8(c.linkAt);
            if (QFileInfo(at(name)).isDir() && !QFileInfo(at(name)).isSymLink()) {
                moved = at(name) + QStringLiteral(".kept");
                ASSERT_TRUE(QDir().rename(at(name), moved));
            }
            link(target, name);
        }
        const auto restore = qScopeGuard([&] {
            if (*c.linkAt) {
                QFile::remove(at(QString::fromUtf8(c.linkAt)));
                if (!moved.isEmpty())
                    QDir().rename(moved, at(QString::fromUtf8(c.linkAt)));
            }
        });
        const std::shared_ptr<const AlbumFiles> handle = AlbumFiles::open(files);
        ASSERT_TRUE(handle);
        EXPECT_EQ(read(*handle, QString::fromUtf8(c.read)), QByteArray(c.expected));
        // The picture opener of every reader gives the same answer for a file of a sub-folder, naming a link out as
        // one.
        if (QString::fromUtf8(c.read).count(QLatin1Char('/')) != 1 || QByteArray(c.read).startsWith(".."))
            continue;
        PictureFile picture(at(QString::fromUtf8(c.read)));
        if (QByteArray(c.expected) == "E40")
            EXPECT_EQ(picture.reason(), kLeadsOutOfAlbumText);
        else
            EXPECT_TRUE(picture.isOpen()) << picture.reason().toStdString();
    }
}

TEST_P(AlbumFilesTest, AFilesFolderThatIsALinkIsNeverOpened)
{
    const QString linked = dir.path() + QStringLiteral("/受領.Files");
    ASSERT_TRUE(QFile::link(files, linked));
    int error = 0;
    EXPECT_FALSE(AlbumFiles::open(linked, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(AlbumFiles::hold(linked, &error));
    EXPECT_TRUE(AlbumFilesRefusalText(linked, ELOOP).contains(linked));
    // Nor is a picture below it read, held or not.
    PictureFile picture(linked + QStringLiteral("/Photo/P0000001.JPG"));
    EXPECT_FALSE(picture.isOpen());
    EXPECT_EQ(picture.reason(), kLeadsOutOfAlbumText);
}

// The album's folders exchanged after the open - `Photo` for a link to the user's folder, the files folder itself
// renamed away and another put in its place - lead nowhere outside: the held handle opens beneath the folder it
// opened, and a reader handed a stored path finds that handle.
TEST_P(AlbumFilesTest, FoldersExchangedAfterTheOpenLeadNowhereOutside)
{
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    EXPECT_EQ(AlbumFiles::heldFor(at(QStringLiteral("Photo/P0000001.JPG"))), held);
    EXPECT_EQ(AlbumFiles::of(QDir::toNativeSeparators(at(QStringLiteral("Photo/P0000001.JPG")))), held);

    // `Photo` exchanged for a link to the user's folder, between the open and the read.
    ASSERT_TRUE(QDir().rename(at(QStringLiteral("Photo")), at(QStringLiteral("Photo.old"))));
    link(outside, QStringLiteral("Photo"));
    resolved.clear();
    PictureFile swapped(at(QStringLiteral("Photo/P0000001.JPG")));
    EXPECT_FALSE(swapped.isOpen());
    EXPECT_EQ(swapped.reason(), kLeadsOutOfAlbumText);
    EXPECT_EQ(resolved, QStringList{files + QStringLiteral("|Photo/P0000001.JPG|") + QString::number(ELOOP)});
    QFile shown;
    QString why;
    EXPECT_FALSE(OpenImageFile(at(QStringLiteral("Photo/P0000001.JPG")), shown, &why, ImageFileOf::Album));
    EXPECT_EQ(why, kLeadsOutOfAlbumText);
    QFile::remove(at(QStringLiteral("Photo")));
    ASSERT_TRUE(QDir().rename(at(QStringLiteral("Photo.old")), at(QStringLiteral("Photo"))));

    // The files folder renamed away and the user's folder linked in its place: the album's own file is still read,
    // nothing of the user's.
    const QString away = dir.path() + QStringLiteral("/移動.Files");
    ASSERT_TRUE(QDir().rename(files, away));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/私物"), files));
    put(outside + QStringLiteral("/Photo/P0000001.JPG"), "USER-OWN");
    EXPECT_EQ(read(*held, QStringLiteral("Photo/P0000001.JPG")), QByteArray("INSIDE-PHOTO"));
    PictureFile pinned(at(QStringLiteral("Photo/P0000001.JPG")));
    ASSERT_TRUE(pinned.isOpen());
    EXPECT_EQ(readAll(pinned.take()), QByteArray("INSIDE-PHOTO"));
}

// A photo deleted from an album held open (its file removed at the save) is removed beneath the held handle: with
// `Photo` exchanged for a link to the user's folder since the open nothing of the user's goes, and with the files
// folder itself renamed away and the user's folder linked in its place the album's own file goes, not the user's.
TEST_P(AlbumFilesTest, ARemovalAfterAnExchangeRemovesNothingOutside)
{
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    const QString photo = at(QStringLiteral("Photo/P0000001.JPG"));

    ASSERT_TRUE(QDir().rename(at(QStringLiteral("Photo")), at(QStringLiteral("Photo.old"))));
    link(outside, QStringLiteral("Photo"));
    DeleteFileForce(photo);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/P0000001.JPG")));
    int error = 0;
    EXPECT_FALSE(held->remove(QStringLiteral("Photo/P0000001.JPG"), &error));
    EXPECT_EQ(error, ELOOP);
    QFile::remove(at(QStringLiteral("Photo")));
    ASSERT_TRUE(QDir().rename(at(QStringLiteral("Photo.old")), at(QStringLiteral("Photo"))));

    const QString away = dir.path() + QStringLiteral("/移動.Files");
    ASSERT_TRUE(QDir().rename(files, away));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/私物"), files));
    put(outside + QStringLiteral("/Photo/P0000001.JPG"), "USER-OWN");
    DeleteFileForce(photo);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/Photo/P0000001.JPG")));
    EXPECT_FALSE(QFileInfo::exists(away + QStringLiteral("/Photo/P0000001.JPG")));
    // A link inside the album is removed itself, never what it leads to.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/P0000001.JPG"), away + QStringLiteral("/Photo/P0000009.JPG")));
    EXPECT_TRUE(held->remove(QStringLiteral("Photo/P0000009.JPG")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/P0000001.JPG")));
    EXPECT_FALSE(held->remove(QStringLiteral("Photo"), &error));
    EXPECT_EQ(error, EISDIR);
}

TEST_P(AlbumFilesTest, NamesOfTheFolderAndWhatStandsThere)
{
    const std::shared_ptr<const AlbumFiles> handle = AlbumFiles::open(files + QStringLiteral("/"));
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->folder(), files);
    EXPECT_EQ(handle->nameOf(files + QStringLiteral("\\Photo\\P0000001.JPG")), QStringLiteral("Photo/P0000001.JPG"));
    EXPECT_EQ(handle->nameOf(files), QString());
    EXPECT_FALSE(handle->nameOf(files + QStringLiteral("2/Photo/P0000001.JPG")));
    EXPECT_FALSE(handle->nameOf(outside + QStringLiteral("/P0000001.JPG")));
    EXPECT_TRUE(handle->isFolder(QStringLiteral("Photo")));
    EXPECT_FALSE(handle->isFolder(QStringLiteral("Photo/P0000001.JPG")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("Photo/P0000003.JPG"))).constData(), 0600), 0);
    platform::OutsideFileRefusal refusal{};
    unsigned mode = 0;
    int error = 0;
    EXPECT_LT(handle->openRegularFile(QStringLiteral("Photo/P0000003.JPG"), &refusal, &error, nullptr, &mode), 0);
    EXPECT_EQ(refusal, platform::OutsideFileRefusal::NotRegular);
    EXPECT_EQ(KindOfMode(mode), QStringLiteral("FIFO"));
    EXPECT_LT(handle->openRegularFile(QStringLiteral("Photo/none.JPG"), &refusal, &error), 0);
    EXPECT_EQ(refusal, platform::OutsideFileRefusal::Missing);
}

// ---- Writing beneath the handle ---------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    const char* linkAt;  // the name made a link ("" none)
    const char* target;  // its target ("<outside>" replaced)
    const char* written; // the name written
    int error;           // 0: written, at `landsAt`; else the error number of the refusal
    const char* landsAt; // where the new bytes are then found (a name inside the files folder)
};

// A file written whole beneath a handle held since before the change: a link out of the files folder, wherever on the
// way it stands, and a file that is itself a link are refused (ELOOP), nothing of the user's written or left beside
// it; a folder linked inside the files folder is written in.
TEST_P(AlbumFilesTest, WritesGoBeneathTheHandleAndNeverThroughALinkOut)
{
    const WriteCase cases[] = {
        {"a file of the album", "", "", "Photo/P0000001.JPG", 0, "Photo/P0000001.JPG"},
        {"a new file in a new folder", "", "", "Board/New/B0000001.JPG", 0, "Board/New/B0000001.JPG"},
        {"a file that links out", "Photo/P0000001.JPG", "<outside>/P0000001.JPG", "Photo/P0000001.JPG", ELOOP, ""},
        {"a file that links inside", "Photo/P0000001.JPG", "../Draft/D0000001.JPG", "Photo/P0000001.JPG", ELOOP, ""},
        {"a folder exchanged for a link out", "Photo", "<outside>", "Photo/P0000001.JPG", ELOOP, ""},
        {"a folder linked inside", "Photo", "Draft", "Photo/D0000001.JPG", 0, "Draft/D0000001.JPG"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(files).removeRecursively();
        put(at(QStringLiteral("Photo/P0000001.JPG")), "INSIDE-PHOTO");
        put(at(QStringLiteral("Draft/D0000001.JPG")), "INSIDE-DRAWING");
        ASSERT_TRUE(QFile::setPermissions(at(QStringLiteral("Draft/D0000001.JPG")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
        ASSERT_TRUE(held);
        if (*c.linkAt)
            link(QString::fromUtf8(c.target).replace(QStringLiteral("<outside>"), outside), QString::fromUtf8(c.linkAt));
        FileWriteFailure failure;
        const bool written = held->writeWhole(
            QString::fromUtf8(c.written), [](QFile& f) { return f.write("NEW-BYTES") == 9; }, &failure,
            CopyDurability::Durable, true);
        EXPECT_EQ(written, c.error == 0);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("D0000001.JPG"), QStringLiteral("P0000001.JPG")}));
        EXPECT_EQ(readAll(::open(QFile::encodeName(outside + QStringLiteral("/P0000001.JPG")).constData(), O_RDONLY)),
                  "USER-OWN");
        if (c.error == 0) {
            const QFileInfo landed(at(QString::fromUtf8(c.landsAt)));
            EXPECT_FALSE(landed.isSymLink());
            EXPECT_EQ(readAll(::open(QFile::encodeName(landed.filePath()).constData(), O_RDONLY)), "NEW-BYTES");
            // The file replaced keeps its mode; no marked file is left beside it.
            struct stat st {};
            if (QByteArray(c.landsAt) == "Draft/D0000001.JPG") {
                ASSERT_EQ(::stat(QFile::encodeName(landed.filePath()).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 0777, 0640u);
            }
            EXPECT_EQ(landed.dir().entryList({QStringLiteral(".pictorum-*")}, QDir::Files | QDir::Hidden),
                      QStringList());
        } else {
            EXPECT_EQ(readAll(::open(QFile::encodeName(at(QStringLiteral("Draft/D0000001.JPG"))).constData(), O_RDONLY)),
                      "INSIDE-DRAWING");
        }
    }
}

// A write that fails (the writer gives up, or the medium refuses its bytes) leaves the file as it was and nothing
// beside it, and says why by the error number the callers name the file with; the intake's temporary is made new
// under its pattern, and a rename onto a link replaces nothing and takes the new file away.
TEST_P(AlbumFilesTest, AFailedWriteLeavesTheFileAsItWas)
{
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    const QString name = QStringLiteral("Photo/P0000001.JPG");
    const auto unchanged = [&] {
        EXPECT_EQ(readAll(::open(QFile::encodeName(at(name)).constData(), O_RDONLY)), "INSIDE-PHOTO");
        EXPECT_EQ(QDir(at(QStringLiteral("Photo"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("P0000001.JPG")});
    };
    FileWriteFailure failure;
    EXPECT_FALSE(held->writeWhole(name, [](QFile&) { return false; }, &failure, CopyDurability::Cached));
    unchanged();
    EXPECT_THROW(held->writeWhole(
                     name, [](QFile&) -> bool { throw std::runtime_error("encoder"); }, &failure,
                     CopyDurability::Cached),
                 std::runtime_error);
    unchanged();
    for (const testsupport::MediumKind kind : {testsupport::MediumKind::FileSizeLimit}) {
        testsupport::FullMedium medium(kind, dir.path(), 4096);
        medium.run([&] {
            EXPECT_FALSE(held->writeWhole(
                name, [](QFile& f) { return f.write(QByteArray(64 * 1024, 'x')) > 0 && f.flush(); }, &failure,
                CopyDurability::Durable));
        });
        EXPECT_EQ(failure.error, medium.error());
        EXPECT_EQ(FileWriteError(at(name), failure.error).description(), medium.refusal(at(name)));
        unchanged();
    }

    QString made;
    int error = 0;
    const int fd = held->createTemporary(QStringLiteral("Photo"), QStringLiteral(".intake-XXXXXX.tmp"), &made, &error);
    ASSERT_GE(fd, 0) << error;
    ::close(fd);
    EXPECT_TRUE(made.startsWith(QStringLiteral("Photo/.intake-")) && made.endsWith(QStringLiteral(".tmp")))
        << made.toStdString();
    EXPECT_LT(held->createNew(made, &error), 0);
    EXPECT_EQ(error, EEXIST);
    link(outside + QStringLiteral("/P0000001.JPG"), QStringLiteral("Photo/P0000009.JPG"));
    EXPECT_LT(held->createNew(QStringLiteral("Photo/P0000009.JPG"), &error), 0);
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(held->place(made, QStringLiteral("Photo/P0000009.JPG"), CopyDurability::Durable, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(QFileInfo::exists(at(made)));
    EXPECT_EQ(readAll(::open(QFile::encodeName(outside + QStringLiteral("/P0000001.JPG")).constData(), O_RDONLY)),
              "USER-OWN");
}

INSTANTIATE_TEST_SUITE_P(Resolutions, AlbumFilesTest,
                         ::testing::Values(BeneathResolution::Kernel, BeneathResolution::WalkOnly),
                         [](const auto& info) {
                             return std::string(info.param == BeneathResolution::Kernel ? "Kernel" : "Walk");
                         });

} // namespace common_AlbumFilesTest

namespace album_files_folder_lock {

// A folder another program keeps locked for good holds no writer of the album's files: the writer waits a few seconds
// for what could be a sweep, then writes.
TEST(AlbumFilesWriting, AFolderLockedForGoodByAnotherProgramHoldsNoWriter)
{
    QTemporaryDir dir;
    const QString files = dir.path() + QStringLiteral("/現場.Files");
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/Photo")));
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    const int other =
        ::open(QFile::encodeName(files + QStringLiteral("/Photo")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::promise<bool> written;
    std::future<bool> done = written.get_future();
    std::thread writer([&] {
        FileWriteFailure failure;
        written.set_value(held->writeWhole(
            QStringLiteral("Photo/P0000001.JPG"), [](QFile& f) { return f.write("NEW") == 3; }, &failure,
            CopyDurability::Cached));
    });
    const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(other); // lets a writer still waiting go, so that the thread ends either way
    writer.join();
    EXPECT_TRUE(ended) << "still waiting after 10 s";
    EXPECT_TRUE(done.get());
    QFile landed(files + QStringLiteral("/Photo/P0000001.JPG"));
    ASSERT_TRUE(landed.open(QIODevice::ReadOnly));
    EXPECT_EQ(landed.readAll(), "NEW");
}

} // namespace album_files_folder_lock
