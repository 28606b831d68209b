// The album's files handle: the files folder opened once without following a link, every name opened beneath it
// (by the kernel's resolution and by the walk an older kernel gets), links inside followed, links out refused
// wherever on the way they stand, and a folder exchanged for a link after the open leading nowhere outside.
#include "common/AlbumFiles.h"

#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "platform/BeneathOpen.h"
#include "platform/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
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

INSTANTIATE_TEST_SUITE_P(Resolutions, AlbumFilesTest,
                         ::testing::Values(BeneathResolution::Kernel, BeneathResolution::WalkOnly),
                         [](const auto& info) {
                             return std::string(info.param == BeneathResolution::Kernel ? "Kernel" : "Walk");
                         });

} // namespace common_AlbumFilesTest
