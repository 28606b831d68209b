// The removals and the time reads of an album's files beneath its files handle: a stored path (Windows separators,
// another letter case) removes the album's own file, a link at the name loses the link and never what it leads to, a
// folder on the way that leads out of the files folder (or a files folder that is itself a link) refuses; the shot
// date comparison takes the file's time from the very file it opened beneath the handle, nothing of a link out.
#include "common/AlbumFiles.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"

#include "../photolist/ImageFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace common_AlbumFileRemovalTest {

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the album holds its files handle while the removal runs (an open album) or not (a file of an album no
// session holds).
class AlbumFileRemoval : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    QString files;   // the album's files folder
    QString outside; // the user's own folder beside it
    std::shared_ptr<const AlbumFiles> held;

    void SetUp() override
    {
        files = dir.path() + QStringLiteral("/現場.Files");
        outside = dir.path() + QStringLiteral("/私物");
        for (const char* name : {"Photo/P0000001.JPG", "Draft/D0000001.JPG", "Board/P0000001.BMP"})
            put(files + QLatin1Char('/') + QLatin1String(name), "ALBUM");
        for (const char* name : {"D0000001.JPG", "P0000001.BMP", "mine.JPG"})
            put(outside + QLatin1Char('/') + QLatin1String(name), "USER-OWN");
        if (GetParam())
            held = AlbumFiles::hold(files);
    }
};

TEST_P(AlbumFileRemoval, RemovesTheAlbumsOwnFileAndNothingALinkLeadsTo)
{
    enum class Before { Nothing, LinkOut, LinkInside, DraftFolderOut, FilesFolderLink, Fifo, Folder, Missing };
    const struct {
        const char* name;
        Before before;
        QString stored; // the stored path, below the files folder
        bool removed;
        int error;
        const char* gone; // what no longer stands, below the files folder ("" none)
    } cases[] = {
        {"as stored", Before::Nothing, QStringLiteral("Draft/D0000001.JPG"), true, 0, "Draft/D0000001.JPG"},
        {"Windows separators and another case", Before::Nothing, QStringLiteral("draft\\d0000001.jpg"), true, 0,
         "Draft/D0000001.JPG"},
        {"blackboard of another case", Before::Nothing, QStringLiteral("Board\\p0000001.bmp"), true, 0,
         "Board/P0000001.BMP"},
        {"a link out at the name goes itself", Before::LinkOut, QStringLiteral("Draft/D0000001.JPG"), true, 0,
         "Draft/D0000001.JPG"},
        {"a link inside at the name goes itself", Before::LinkInside, QStringLiteral("Draft/D0000001.JPG"), true, 0,
         "Draft/D0000001.JPG"},
        {"a drawing folder that leads out", Before::DraftFolderOut, QStringLiteral("Draft/D0000001.JPG"), false, ELOOP,
         ""},
        {"a FIFO at the name goes", Before::Fifo, QStringLiteral("Draft/D0000001.JPG"), true, 0, "Draft/D0000001.JPG"},
        {"a folder at the name stays", Before::Folder, QStringLiteral("Draft/D0000001.JPG"), false, EISDIR, ""},
        {"nothing there", Before::Missing, QStringLiteral("Draft/D0000009.JPG"), true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString drawing = files + QStringLiteral("/Draft/D0000001.JPG");
        put(drawing, "ALBUM");
        switch (c.before) {
        case Before::LinkOut:
            QFile::remove(drawing);
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/D0000001.JPG"), drawing));
            break;
        case Before::LinkInside:
            QFile::remove(drawing);
            ASSERT_TRUE(QFile::link(QStringLiteral("../Photo/P0000001.JPG"), drawing));
            break;
        case Before::DraftFolderOut:
            ASSERT_TRUE(QDir(files + QStringLiteral("/Draft")).removeRecursively());
            ASSERT_TRUE(QFile::link(outside, files + QStringLiteral("/Draft")));
            break;
        case Before::Fifo:
            QFile::remove(drawing);
            ASSERT_EQ(::mkfifo(QFile::encodeName(drawing).constData(), 0600), 0);
            break;
        case Before::Folder:
            QFile::remove(drawing);
            ASSERT_TRUE(QDir().mkpath(drawing));
            break;
        default: break;
        }
        QElapsedTimer timer;
        timer.start();
        int error = -1;
        const QString stored = QDir::toNativeSeparators(files) + QLatin1Char('/') + c.stored;
        EXPECT_EQ(RemoveAlbumFile(stored, &error), c.removed);
        EXPECT_EQ(error, c.error);
        EXPECT_LT(timer.elapsed(), 2000);
        if (*c.gone)
            EXPECT_FALSE(QFileInfo(files + QLatin1Char('/') + QLatin1String(c.gone)).exists()
                         || QFileInfo(files + QLatin1Char('/') + QLatin1String(c.gone)).isSymLink());
        // The user's files are all there as they were, whatever stood in the album.
        for (const char* name : {"D0000001.JPG", "P0000001.BMP", "mine.JPG"})
            EXPECT_EQ(bytesOf(outside + QLatin1Char('/') + QLatin1String(name)), "USER-OWN") << name;
        EXPECT_EQ(bytesOf(files + QStringLiteral("/Photo/P0000001.JPG")), "ALBUM");
        // Back to a drawing folder of the album.
        if (QFileInfo(files + QStringLiteral("/Draft")).isSymLink())
            QFile::remove(files + QStringLiteral("/Draft"));
        QDir(drawing).removeRecursively();
        QFile::remove(drawing);
        QDir().mkpath(files + QStringLiteral("/Draft"));
    }
}

// A files folder that is itself a link (to the user's own album of the same name) is no album's: nothing below it
// is removed.
TEST_P(AlbumFileRemoval, NothingIsRemovedThroughAFilesFolderThatIsALink)
{
    held.reset();
    const QString received = dir.path() + QStringLiteral("/受領/現場.Files");
    QDir().mkpath(dir.path() + QStringLiteral("/受領"));
    ASSERT_TRUE(QFile::link(files, received));
    int error = 0;
    EXPECT_FALSE(RemoveAlbumFile(received + QStringLiteral("/Draft/D0000001.JPG"), &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(bytesOf(files + QStringLiteral("/Draft/D0000001.JPG")), "ALBUM");
}

// The time a photo is compared by is its own file's, opened beneath the handle: a photo that is a link out of the
// album gives neither time (the user's file's time was taken before), one that is a link inside gives its target's,
// a FIFO ends at once.
TEST_P(AlbumFileRemoval, TheShotDateComparisonReadsTheTimeOfTheFileItOpened)
{
    const QDateTime shot(QDate(2020, 4, 30), QTime(9, 6, 16));
    const QString inside = files + QStringLiteral("/Photo/P0000002.JPG");
    fixtures::write(inside, fixtures::encode(fixtures::twoColourImage(16, 16), "JPEG"));
    fixtures::setExif(inside, "Exif.Photo.DateTimeOriginal", "2020:04:30 09:06:16");
    fixtures::setModified(inside, shot.addSecs(5));
    const QString mine = outside + QStringLiteral("/mine.JPG");
    fixtures::write(mine, fixtures::encode(fixtures::twoColourImage(16, 16), "JPEG"));
    fixtures::setExif(mine, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
    fixtures::setModified(mine, QDateTime(QDate(1999, 9, 9), QTime(9, 9, 9)));
    const QString photo = files + QStringLiteral("/Photo/P0000001.JPG");
    const struct {
        const char* name;
        std::function<void()> make;
        int result;
        QString shotText;
        QString fileText;
    } cases[] = {
        {"a link out", [&] { QFile::link(mine, photo); }, 3, QString(), QString()},
        {"a link inside", [&] { QFile::link(QStringLiteral("P0000002.JPG"), photo); }, 1,
         QStringLiteral("2020/04/30 9:06:16"), GeneralDateText(shot.addSecs(5))},
        {"a FIFO", [&] { ::mkfifo(QFile::encodeName(photo).constData(), 0600); }, 3, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(photo);
        c.make();
        QString shotText, fileText;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(CompareShotDate(photo, shotText, fileText, ImageFileOf::Album), c.result);
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(shotText, c.shotText);
        EXPECT_EQ(fileText, c.fileText);
    }
}

INSTANTIATE_TEST_SUITE_P(HeldOrNot, AlbumFileRemoval, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Held") : std::string("NotHeld");
                         });

} // namespace common_AlbumFileRemovalTest
