#include "common/AlbumFiles.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace common_FileFunctionsTest {

class FileFunctionsTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString dir() const { return state.dir(); }
    QString path(const QString& name) const { return state.dir() + QLatin1Char('/') + name; }
};

// A small JPEG with the Exif shooting time `exif` ("YYYY:MM:DD HH:MM:SS"; none when empty).
void writeJpeg(const QString& file, const std::string& exif)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(file, "JPEG"));
    if (exif.empty())
        return;
    auto img = Exiv2::ImageFactory::open(std::string(QFile::encodeName(file).constData()));
    ASSERT_TRUE(img.get());
    img->readMetadata();
    img->exifData()["Exif.Photo.DateTimeOriginal"] = exif;
    img->writeMetadata();
}

void setModified(const QString& file, const QDateTime& time)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace common_FileFunctionsTest
using namespace common_FileFunctionsTest;

TEST_F(FileFunctionsTest, ExistsTestsAreFalseForEmptyTextAndTheOtherKind)
{
    testsupport::writeFile(path("Album/Photo/P0000001.JPG"), "x");
    const QString file = path("Album/Photo/P0000001.JPG");
    const QString folder = path("Album/Photo");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("   "));
    EXPECT_FALSE(FileExists(path("Album/none.jpg")));
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(""));
    // A path stored on Windows: "\" separators and another case.
    QString stored = dir() + QStringLiteral("\\album\\PHOTO\\p0000001.jpg");
    EXPECT_TRUE(FileExists(stored));
    EXPECT_EQ(NativePath(stored), file);
    EXPECT_TRUE(FolderExists(dir() + QStringLiteral("\\ALBUM\\photo\\")));
}

// Within a cache, a folder is listed once: a name it holds in another case is found from the listing, a name made
// afterwards is found when written as made, and a miss stays a miss; without a cache every miss looks again.
TEST_F(FileFunctionsTest, ACacheListsEachFolderOnceAndStillFindsExactNames)
{
    testsupport::writeFile(path("Album/Photo/P0000001.JPG"), "x");
    const QString photos = path("Album/Photo/");
    {
        const NativePathCache cache;
        const NativePathCache nested; // the outer cache counts
        EXPECT_EQ(NativePath(photos + "p0000001.jpg"), photos + "P0000001.JPG");
        EXPECT_EQ(NativePath(photos + "p0000009.jpg"), photos + "p0000009.jpg");
        testsupport::writeFile(photos + "P0000002.JPG", "y");
        EXPECT_EQ(NativePath(photos + "P0000002.JPG"), photos + "P0000002.JPG"); // the exact name needs no listing
        EXPECT_EQ(NativePath(photos + "p0000002.jpg"), photos + "p0000002.jpg"); // the listing is from before it
        EXPECT_EQ(NativePath(path("ALBUM/photo/p0000001.jpg")), photos + "P0000001.JPG");
    }
    EXPECT_EQ(NativePath(photos + "p0000002.jpg"), photos + "P0000002.JPG");
}

// The flush of many files in one pass: true for the files and none, false when one of them cannot be opened.
TEST_F(FileFunctionsTest, FlushFilesTakesManyFilesAtOnceAndNamesNoneThatIsMissing)
{
    QStringList files;
    for (int i = 0; i < 300; ++i) {
        files << path(QStringLiteral("batch/%1.JPG").arg(i));
        testsupport::writeFile(files.last(), QByteArray(100, 'a' + i % 26));
    }
    EXPECT_TRUE(FlushFiles(files));
    EXPECT_TRUE(FlushFiles({}));
    EXPECT_FALSE(FlushFiles({files.first(), path("batch/none.JPG")}));
}

// The flushes by name - of files (FlushFiles, which flushes their folders too) and of a file system (FlushFileSystem)
// - meeting what is not theirs at a name: a FIFO with nobody at its other end, a link to a file or folder elsewhere.
// Each fails at once, never waiting and never through the link. Of an album held open, they go beneath its files
// handle: a link that stays inside the files folder is followed, and the files folder exchanged for a FIFO since the
// open does not count (the folder the album holds is flushed).
TEST_F(FileFunctionsTest, FlushesNeitherWaitNorFollowALink)
{
    const QString elsewhere = path("elsewhere");
    testsupport::writeFile(elsewhere + QStringLiteral("/P0000009.JPG"), "the user's");
    const QString plain = path("plain");
    testsupport::writeFile(plain + QStringLiteral("/P0000001.JPG"), "photo");
    const QString fifo = plain + QStringLiteral("/P0000002.JPG");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/P0000009.JPG"), plain + QStringLiteral("/P0000003.JPG")));
    const QString folderFifo = path("folder-fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folderFifo).constData(), 0600), 0);
    const QString linkedFolder = path("linked");
    ASSERT_TRUE(QFile::link(elsewhere, linkedFolder));

    // An album's files folder held open, its "Photo" a link to a folder inside it, then the files folder exchanged
    // for a FIFO.
    const QString files = path("現場/現場.Files");
    testsupport::writeFile(files + QStringLiteral("/Photo.real/P0000001.JPG"), "album photo");
    ASSERT_TRUE(QFile::link(QStringLiteral("Photo.real"), files + QStringLiteral("/Photo")));
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    ASSERT_TRUE(QDir().rename(files, files + QStringLiteral(".real")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(files).constData(), 0600), 0);

    struct Row {
        const char* name;
        QString fifo; // the FIFO the row meets, if any
        std::function<bool()> flush;
        bool done;
    };
    const Row rows[] = {
        {"files", QString(), [&] { return FlushFiles({plain + QStringLiteral("/P0000001.JPG")}); }, true},
        {"a file that is a FIFO", fifo, [&] { return FlushFiles({fifo}); }, false},
        {"a file that is a link", QString(),
         [&] { return FlushFiles({plain + QStringLiteral("/P0000003.JPG")}); }, false},
        {"a file in a folder that is a link", QString(),
         [&] { return FlushFiles({linkedFolder + QStringLiteral("/P0000009.JPG")}); }, false},
        {"a file system", QString(), [&] { return FlushFileSystem(plain); }, true},
        {"a file system at a FIFO", folderFifo, [&] { return FlushFileSystem(folderFifo); }, false},
        {"a file system at a link", QString(), [&] { return FlushFileSystem(linkedFolder); }, false},
        {"a file system at a link followed by /", QString(),
         [&] { return FlushFileSystem(linkedFolder + QLatin1Char('/')); }, false},
        {"an album's files through a link inside, its folder a FIFO", files,
         [&] { return FlushFiles({files + QStringLiteral("/Photo/P0000001.JPG")}); }, true},
        {"an album's folder, the files folder a FIFO", files,
         [&] { return FlushFileSystem(files + QStringLiteral("/Photo/")); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool done = !row.done;
        testsupport::expectReturnsPromptly(row.fifo.isEmpty() ? folderFifo : row.fifo, [&] { done = row.flush(); });
        EXPECT_EQ(done, row.done);
    }
    QFile::remove(files);
    QDir().rename(files + QStringLiteral(".real"), files);
}

// The flushes meeting a FIFO or a device at a file's or a folder's name - by name, and beneath an album's files handle -
// look at it without opening it and fail: nothing a device does at its open happens, no FIFO's other end is woken.
// (A device is made where the test may make one.)
TEST_F(FileFunctionsTest, FlushesOpenNothingButAFileOrAFolder)
{
    const QString files = path("現場/現場.Files");
    ASSERT_TRUE(QDir().mkpath(files + QStringLiteral("/Photo")));
    const std::shared_ptr<const AlbumFiles> held = AlbumFiles::hold(files);
    ASSERT_TRUE(held);
    struct Kind {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Kind kinds[] = {
        {"FIFO", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"device",
         [](const QString& at) { return ::mknod(QFile::encodeName(at).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
    };
    struct Row {
        const char* name;
        QString at;
        std::function<bool(const QString&)> flush;
    };
    const Row rows[] = {
        {"files by name", path("plain/P0000001.JPG"), [](const QString& at) { return FlushFiles({at}); }},
        {"an album's files", files + QStringLiteral("/Photo/P0000001.JPG"),
         [](const QString& at) { return FlushFiles({at}); }},
        {"a file system by name", path("plain/folder"), [](const QString& at) { return FlushFileSystem(at); }},
        {"an album's folder", files + QStringLiteral("/Photo/folder"),
         [](const QString& at) { return FlushFileSystem(at); }},
        {"a written file", path("plain/made.pdf"), [](const QString& at) { return platform::syncFile(at); }},
    };
    ASSERT_TRUE(QDir().mkpath(path("plain")));
    for (const Kind& kind : kinds) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(kind.name) + " at " + row.name);
            QFile::remove(row.at);
            if (!kind.make(row.at)) {
                EXPECT_STRNE(kind.name, "FIFO");
                continue; // no device may be made here
            }
            bool done = true;
            const int opens = testsupport::opensWhile(row.at, [&] {
                testsupport::expectReturnsPromptly(row.at, [&] { done = row.flush(row.at); });
            });
            EXPECT_FALSE(done);
            if (opens < 0)
                continue; // the system cannot tell looks from opens here
            EXPECT_EQ(opens, 0);
            QFile::remove(row.at);
        }
    }
}

// Starting a file's writing to the disk changes nothing of it and needs nothing of a file that is not open.
// A folder removed with an entry kept for last (the marker of a copy's folder): while anything else in it cannot go,
// that entry stays, so that the folder left still says what it is; once the rest can go, it goes too. (An entry
// that cannot go is made by the file system's immutable flag; where the file system takes none, the test is skipped.)
TEST_F(FileFunctionsTest, AFolderKeepsTheEntryGivenForLastWhileAnythingElseStays)
{
    const QString folder = path("copy.part-k3x9a1");
    testsupport::writeFile(folder + QStringLiteral("/.copy-in-progress"), "2 copy k3x9a1 copy\n");
    testsupport::writeFile(folder + QStringLiteral("/Photo/P0000001.JPG"), "photo");
    testsupport::writeFile(folder + QStringLiteral("/stuck"), "cannot go");
    const QByteArray stuck = QFile::encodeName(folder + QStringLiteral("/stuck"));
    const auto setImmutable = [&stuck](bool on) {
        const int fd = ::open(stuck.constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
            && (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return done;
    };
    if (!setImmutable(true))
        GTEST_SKIP() << "no immutable flag on this file system";
    EXPECT_FALSE(DeleteFolderIfExists(folder, QStringLiteral(".copy-in-progress")));
    EXPECT_TRUE(setImmutable(false));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.copy-in-progress")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Photo")));
    EXPECT_TRUE(DeleteFolderIfExists(folder, QStringLiteral(".copy-in-progress")));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FileFunctionsTest, StartWritingOutLeavesTheFileAsWritten)
{
    const QByteArray data(3 * 1024 * 1024, 'q');
    QFile file(path("started/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(path("started")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
    ASSERT_TRUE(file.flush());
    StartWritingOut(file);
    file.close();
    StartWritingOut(file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    EXPECT_TRUE(FlushFiles({file.fileName()}));
}

// A folder copy left to the system (flushed by its caller) copies the same tree; neither way follows a folder link.
TEST_F(FileFunctionsTest, ShellCopyHereLeftToTheSystemCopiesTheTreeAndNoFolderLink)
{
    testsupport::writeFile(path("from/a.JPG"), "a");
    testsupport::writeFile(path("from/sub/b.JPG"), "b");
    QFile::link(path("from/sub"), path("from/loop"));
    for (const CopyDurability durability : {CopyDurability::Durable, CopyDurability::Cached}) {
        const QString to = path(durability == CopyDurability::Durable ? "durable" : "cached");
        ASSERT_TRUE(ShellCopyHere(path("from"), to, durability));
        EXPECT_EQ(testsupport::readFile(to + "/a.JPG"), "a");
        EXPECT_EQ(testsupport::readFile(to + "/sub/b.JPG"), "b");
        EXPECT_FALSE(QFileInfo::exists(to + "/loop"));
    }
}

TEST_F(FileFunctionsTest, ImageTypesCompareWholeExtensions)
{
    const struct {
        const char* ext;
        bool photo, draft, image, imageOrVector;
    } cases[] = {
        {"jpg", true, true, true, true},
        {"JPG", true, true, true, true},
        {"jpeg", true, true, false, false},
        {"tif", false, true, true, true},
        {"TIFF", false, true, false, false},
        {"png", false, false, true, true},
        {"cal", false, false, true, true},
        {"cur", false, false, true, true},
        {"dxf", false, false, false, true},
        {"cgm", false, false, false, true},
        {"", false, false, false, false},
        {"jp", false, false, false, false},
        {"pg", false, false, false, false},
        {".jpg", false, false, false, false},
        {"jpg;", false, false, false, false},
        {"cmp,jpg", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPhotoExt(c.ext), c.photo) << c.ext;
        EXPECT_EQ(IsDraftExt(c.ext), c.draft) << c.ext;
        EXPECT_EQ(IsImageExt(c.ext), c.image) << c.ext;
        EXPECT_EQ(IsImageOrVectorExt(c.ext), c.imageOrVector) << c.ext;
    }
    const QString filter = GetAllImageFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("すべてのイメージファイル|.cmp;*.jpg;*.cal;*.png;"))) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QStringLiteral(";*.ico;*.cur|")));
}

TEST_F(FileFunctionsTest, ListFolderFilesListsImagesFoldersAndEmptyFolders)
{
    testsupport::writeFile(path("A/x.jpg"), "x");
    testsupport::writeFile(path("A/y.txt"), "y");
    ASSERT_TRUE(QDir().mkpath(path("A/B")));
    EXPECT_EQ(ListFolderFiles(path("A"), GetAllImageFilter()), QStringList({"", "A\\x.jpg", "A\\", "A\\B\\"}));

    // Files before sub-folders, names in order whatever their case; extensions compared whole.
    testsupport::writeFile(path("A/C/Z.JPG"), "z");
    testsupport::writeFile(path("A/C/a.Png"), "a");
    testsupport::writeFile(path("A/C/D/jp"), "no extension");
    testsupport::writeFile(path("A/C/D/w.pg"), "not an image");
    testsupport::writeFile(path("A/Early.jpeg"), "e");
    EXPECT_EQ(ListFolderFiles(path("A") + "/", GetAllImageFilter()),
              QStringList({"", "A\\", "A\\x.jpg", "A\\", "A\\B\\", "A\\C\\a.Png", "A\\C\\Z.JPG", "A\\C\\D\\",
                           "A\\C\\D\\"}));
    EXPECT_EQ(ListFolderFiles(path("A/C"), "jpg;jpeg"), QStringList({"", "C\\", "C\\Z.JPG", "C\\D\\", "C\\D\\"}));
    EXPECT_EQ(ListFolderFiles(path("missing"), "jpg"), QStringList({""}));
}

TEST_F(FileFunctionsTest, UpMasterRowMovesOrRemovesTheEntry)
{
    const struct {
        const char* name;
        QByteArray before;
        bool mode;
        QByteArray after;
    } cases[] = {
        {"to the top", "a\r\nb\r\nc\r\n", true, "b\r\na\r\nc\r\n"},
        {"removed", "a\r\nb\r\nc\r\n", false, "a\r\nc\r\n"},
        {"every copy removed", "b\r\na\r\nb\r\n", false, "a\r\n"},
        {"empty file, added", "", true, "b\r\n"},
        {"empty file, removed", "", false, ""},
        {"last line without line end", "a\r\nb", true, "b\r\na\r\n"},
    };
    for (const auto& c : cases) {
        const QString file = path("M/MasterRow.ini");
        testsupport::writeFile(file, c.before);
        EXPECT_TRUE(UpMasterRow(path("M"), "b", c.mode)) << c.name;
        EXPECT_EQ(testsupport::readFile(file), c.after) << c.name;
    }

    // Japanese lines survive in CP932; the folder may be a stored path with "\".
    testsupport::writeCp932(path("M/MasterRow.ini"), QStringLiteral("工種\r\n種別\r\n"));
    EXPECT_TRUE(UpMasterRow(dir() + QStringLiteral("\\M\\"), QStringLiteral("種別"), true));
    EXPECT_EQ(platform::readTextCp932(path("M/MasterRow.ini")), QStringLiteral("種別\r\n工種\r\n"));

    // No row file: nothing is written.
    ASSERT_TRUE(QDir().mkpath(path("N")));
    EXPECT_TRUE(UpMasterRow(path("N"), "b", true));
    EXPECT_FALSE(QFileInfo::exists(path("N/MasterRow.ini")));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A row file that is a link to a file elsewhere is not written through: one box naming the file and why.
TEST_F(FileFunctionsTest, UpMasterRowRefusesALinkNamingItAndWhy)
{
    const QString elsewhere = path("elsewhere.txt");
    testsupport::writeFile(elsewhere, "a\r\nb\r\n");
    ASSERT_TRUE(QDir().mkpath(path("L")));
    ASSERT_TRUE(QFile::link(elsewhere, path("L/MasterRow.ini")));
    EXPECT_FALSE(UpMasterRow(path("L"), "b", true));
    EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray("a\r\nb\r\n"));
    EXPECT_TRUE(QFileInfo(path("L/MasterRow.ini")).isSymLink());
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.messages().first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("ファイルに書き込めません。 75 (UpMasterRow)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(platform::linkRefusalText(path("L/MasterRow.ini")))) << text.toStdString();
}

TEST_F(FileFunctionsTest, CompareShotDateComparesExifAndFileTimes)
{
    const QDateTime shot(QDate(2020, 4, 30), QTime(9, 6, 16));
    const struct {
        const char* name;
        int offset;
        int result;
    } cases[] = {{"8 s later", 8, 1}, {"8 s earlier", -8, 1}, {"10 s", 10, 1}, {"11 s", 11, 2}, {"20 s", 20, 2},
                 {"20 s earlier", -20, 2}, {"a day", 86400, 2}};
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("photo%1.JPG").arg(c.offset));
        writeJpeg(file, "2020:04:30 09:06:16");
        setModified(file, shot.addSecs(c.offset));
        QString shotText, fileText;
        EXPECT_EQ(CompareShotDate(file, shotText, fileText), c.result) << c.name;
        EXPECT_EQ(shotText, "2020/04/30 9:06:16") << c.name;
        EXPECT_EQ(fileText, GeneralDateText(shot.addSecs(c.offset))) << c.name;
    }

    QString shotText, fileText;
    // A PNG is never compared.
    QImage png(10, 10, QImage::Format_ARGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(path("photo.png"), "PNG"));
    setModified(path("photo.png"), shot);
    EXPECT_EQ(CompareShotDate(path("photo.png"), shotText, fileText), 3);
    EXPECT_EQ(shotText, "");
    EXPECT_EQ(fileText, "2020/04/30 9:06:16");
    // A JPEG without Exif date, a damaged file and a missing one.
    writeJpeg(path("plain.jpg"), "");
    EXPECT_EQ(CompareShotDate(path("plain.jpg"), shotText, fileText), 3);
    testsupport::writeFile(path("broken.jpg"), "not a jpeg");
    EXPECT_EQ(CompareShotDate(path("broken.jpg"), shotText, fileText), 3);
    EXPECT_EQ(CompareShotDate(path("none.jpg"), shotText, fileText), 3);
}

TEST_F(FileFunctionsTest, ReadImageFileInfoReadsTheHeader)
{
    writeJpeg(path("a.jpg"), "");
    const ImageFileInfo jpeg = ReadImageFileInfo(path("a.jpg"));
    EXPECT_TRUE(jpeg.ok);
    EXPECT_EQ(jpeg.width, 40);
    EXPECT_EQ(jpeg.height, 30);
    EXPECT_EQ(jpeg.bitsPerPixel, 24); // colour, no alpha
    EXPECT_EQ(jpeg.format, ImageFormat::Jpeg);
    EXPECT_EQ(jpeg.sizeOnDisk, QFileInfo(path("a.jpg")).size());
    EXPECT_EQ(jpeg.sizeInMemory, 120 * 30);

    QImage alpha(8, 4, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    ASSERT_TRUE(alpha.save(path("b.png"), "PNG"));
    const ImageFileInfo png = ReadImageFileInfo(path("b.png"));
    EXPECT_TRUE(png.ok);
    EXPECT_EQ(png.bitsPerPixel, 32);
    EXPECT_EQ(png.format, ImageFormat::Png);

    testsupport::writeFile(path("c.jpg"), "text");
    EXPECT_FALSE(ReadImageFileInfo(path("c.jpg")).ok);
    const ImageFileInfo missing = ReadImageFileInfo(path("none.jpg"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.width, 0);
}

// Bulk output is not forced to the disk file by file, but is put in place whole all the same.
TEST_F(FileFunctionsTest, CachedCopiesAndReplacementsAreWholeToo)
{
    testsupport::writeFile(path("src/a.jpg"), "new content");
    const QDateTime old(QDate(2019, 1, 2), QTime(3, 4, 5));
    setModified(path("src/a.jpg"), old);
    testsupport::writeFile(path("out/b.jpg"), "old");
    EXPECT_TRUE(CopyFileSilent(nullptr, path("src/a.jpg"), path("out/b.jpg"), CopyDurability::Cached));
    EXPECT_EQ(testsupport::readFile(path("out/b.jpg")), "new content");
    EXPECT_EQ(QFileInfo(path("out/b.jpg")).lastModified(), old);
    const QDateTime withMilliseconds(QDate(2019, 1, 2), QTime(3, 4, 5, 678));
    setModified(path("src/a.jpg"), withMilliseconds);
    EXPECT_TRUE(CopyFileSilent(nullptr, path("src/a.jpg"), path("out/e.jpg"), CopyDurability::Cached));
    EXPECT_EQ(QFileInfo(path("out/e.jpg")).lastModified(), withMilliseconds);
    QFile::remove(path("out/e.jpg"));
    EXPECT_FALSE(CopyFileSilent(nullptr, path("src/none.jpg"), path("out/b.jpg"), CopyDurability::Cached));

    const auto halfThenFail = [](QFile& newFile) { return newFile.write("half") == 4 && false; };
    EXPECT_FALSE(ReplaceFileWith(path("out/b.jpg"), halfThenFail));
    EXPECT_EQ(testsupport::readFile(path("out/b.jpg")), "new content");
    EXPECT_FALSE(ReplaceFileWith(path("out/d.jpg"), halfThenFail)); // a new target is not left half-written either
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"b.jpg"}));

    EXPECT_TRUE(ReplaceFileWith(path("out/new/c.txt"), [](QFile& newFile) { return newFile.write("c") == 1; }));
    EXPECT_EQ(testsupport::readFile(path("out/new/c.txt")), "c");
    EXPECT_EQ(QDir(path("out/new")).entryList(QDir::Files | QDir::Hidden), QStringList({"c.txt"}));
}

// A file written whole never stands under its name before it is complete, also where no file was there yet: a
// program killed while writing leaves nothing under the name (a thumbnail of 0 bytes once did).
TEST(FileWrittenWhole, TakesItsNameOnlyWhenComplete)
{
    testsupport::CleanState state;
    const auto path = [&](const QString& name) { return state.dir() + QLatin1Char('/') + name; };
    QDir().mkpath(path("out"));
    testsupport::writeFile(path("out/old.bmp"), "old");
    for (const char* name : {"new.bmp", "old.bmp"}) {
        SCOPED_TRACE(name);
        const QString target = path(QStringLiteral("out/") + QLatin1String(name));
        const QByteArray before = QFileInfo::exists(target) ? testsupport::readFile(target) : QByteArray();
        QStringList seenWhileWriting;
        EXPECT_TRUE(WriteFileWhole(target, [&](QFile& newFile) {
            seenWhileWriting = QDir(path("out")).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(QFileInfo::exists(target) ? testsupport::readFile(target) : QByteArray(), before);
            return newFile.write("whole") == 5;
        }));
        EXPECT_EQ(testsupport::readFile(target), "whole");
        // While it was written it stood beside its place under the program's mark, a name of its own, with the mark
        // written beside it that proves it the program's.
        seenWhileWriting.removeAll(QStringLiteral("old.bmp"));
        seenWhileWriting.removeAll(QStringLiteral("new.bmp"));
        ASSERT_EQ(seenWhileWriting.size(), 2);
        seenWhileWriting.sort();
        EXPECT_TRUE(platform::isMarkedTemporaryOf(seenWhileWriting.first(), QLatin1String(name)))
            << seenWhileWriting.first().toStdString();
        EXPECT_EQ(seenWhileWriting.last(), platform::ownMarkName(seenWhileWriting.first()));
    }
    EXPECT_FALSE(WriteFileWhole(path("out/failed.bmp"), [](QFile& newFile) { return newFile.write("x") == 1 && false; }));
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList({"new.bmp", "old.bmp"}));
    ASSERT_TRUE(QFile::link(path("out/old.bmp"), path("out/link.bmp")));
    EXPECT_FALSE(WriteFileWhole(path("out/link.bmp"), [](QFile& newFile) { return newFile.write("x") == 1; }));
    EXPECT_EQ(testsupport::readFile(path("out/old.bmp")), "whole");
}

// A copy tells which side failed: a source that cannot be opened or read gives its error number as a read (the
// error of the write is then 0), a target that cannot be written gives the write's. The source that opens and then
// fails its read with EIO (as a disk's checksum error does) is the process's own memory at address 0.
struct CopySideCase {
    const char* name;
    CopyDurability durability;
    const char* source; // "mem": /proc/self/mem
    bool linkAtTarget;  // a link stands at the target's name
    int readError;
    int writeError;
};

void PrintTo(const CopySideCase& c, std::ostream* os)
{
    *os << c.name;
}

class CopySide : public FileFunctionsTest, public ::testing::WithParamInterface<CopySideCase> {};

TEST_P(CopySide, IsToldByItsErrorNumber)
{
    const CopySideCase& c = GetParam();
    testsupport::writeFile(path("src/a.jpg"), "content");
    const QString source = QString::fromUtf8(c.source) == QLatin1String("mem") ? QStringLiteral("/proc/self/mem")
                                                                              : path(QString::fromUtf8(c.source));
    const QString target = path("out/b.jpg");
    QDir().mkpath(path("out"));
    if (c.linkAtTarget)
        ASSERT_TRUE(QFile::link(path("elsewhere.jpg"), target));
    int error = -1;
    int readError = -1;
    EXPECT_FALSE(CopyFileSilent(nullptr, source, target, c.durability, &error, &readError));
    EXPECT_EQ(readError, c.readError);
    EXPECT_EQ(error, c.writeError);
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              c.linkAtTarget ? QStringList{QStringLiteral("b.jpg")} : QStringList());
    EXPECT_FALSE(QFileInfo::exists(path("elsewhere.jpg")));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CopySide,
    ::testing::Values(CopySideCase{"CachedReadFails", CopyDurability::Cached, "mem", false, EIO, 0},
                      CopySideCase{"DurableReadFails", CopyDurability::Durable, "mem", false, EIO, 0},
                      CopySideCase{"CachedSourceMissing", CopyDurability::Cached, "src/none.jpg", false, ENOENT, 0},
                      CopySideCase{"DurableSourceMissing", CopyDurability::Durable, "src/none.jpg", false, ENOENT, 0},
                      CopySideCase{"CachedLinkAtTarget", CopyDurability::Cached, "src/a.jpg", true, 0, ELOOP},
                      CopySideCase{"DurableLinkAtTarget", CopyDurability::Durable, "src/a.jpg", true, 0, ELOOP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileFunctionsTest, CopiesReplaceTheTargetWhole)
{
    testsupport::writeFile(path("src/a.jpg"), "new content");
    const QDateTime old(QDate(2019, 1, 2), QTime(3, 4, 5));
    setModified(path("src/a.jpg"), old);
    EXPECT_TRUE(CopyFileSilent(nullptr, path("src/a.jpg"), path("dst/sub/a.jpg")));
    EXPECT_EQ(testsupport::readFile(path("dst/sub/a.jpg")), "new content");
    EXPECT_EQ(QFileInfo(path("dst/sub/a.jpg")).lastModified(), old);

    testsupport::writeFile(path("dst/b.jpg"), "old");
    EXPECT_TRUE(CopyFileSilent(nullptr, path("src/a.jpg"), path("dst/b.jpg")));
    EXPECT_EQ(testsupport::readFile(path("dst/b.jpg")), "new content");

    // A failed copy leaves the target as it was and no temporary file behind.
    EXPECT_FALSE(CopyFileSilent(nullptr, path("src/none.jpg"), path("dst/b.jpg")));
    EXPECT_FALSE(CopyFileSilent(nullptr, path("src"), path("dst/b.jpg")));
    EXPECT_EQ(testsupport::readFile(path("dst/b.jpg")), "new content");
    EXPECT_EQ(QDir(path("dst")).entryList(QDir::Files | QDir::Hidden), QStringList({"b.jpg"}));

    testsupport::writeFile(path("tree/Photo/P1.JPG"), "1");
    testsupport::writeFile(path("tree/Photo/Sub/P2.JPG"), "2");
    testsupport::writeFile(path("copy/Photo/P1.JPG"), "old");
    EXPECT_TRUE(ShellCopyHere(path("tree/Photo"), path("copy/Photo")));
    EXPECT_EQ(testsupport::readFile(path("copy/Photo/P1.JPG")), "1");
    EXPECT_EQ(testsupport::readFile(path("copy/Photo/Sub/P2.JPG")), "2");
    EXPECT_TRUE(ShellCopyHere(path("tree/Photo"), path("fresh/Photo")));
    EXPECT_TRUE(QFileInfo::exists(path("fresh/Photo/Sub/P2.JPG")));
    EXPECT_FALSE(ShellCopyHere(path("tree/none"), path("fresh/x")));

    testsupport::writeFile(path("ro.txt"), "x");
    QFile::setPermissions(path("ro.txt"), QFileDevice::ReadOwner);
    DeleteFileForce(path("ro.txt"));
    EXPECT_FALSE(QFileInfo::exists(path("ro.txt")));
    DeleteFileForce(path("ro.txt")); // nothing to delete: no error
}

TEST_F(FileFunctionsTest, FileTimesSizesAndSecondLine)
{
    testsupport::writeFile(path("f.txt"), QByteArray(3000, 'x'));
    const QDateTime t(QDate(2021, 5, 6), QTime(7, 8, 9, 500));
    EXPECT_TRUE(SetFileWriteTime(path("f.txt"), t));
    EXPECT_EQ(QFileInfo(path("f.txt")).lastModified(), QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(SetFileAccessTime(path("f.txt"), t.addDays(1)));
    EXPECT_EQ(QFileInfo(path("f.txt")).lastModified(), QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9)));
    EXPECT_FALSE(SetFileWriteTime(path("none.txt"), t));
    EXPECT_FALSE(QFileInfo::exists(path("none.txt")));

    EXPECT_EQ(GetFileSizeByUnit(path("f.txt"), 1), 3000);
    EXPECT_EQ(GetFileSizeByUnit(path("f.txt"), 2), 3);
    EXPECT_EQ(GetFileSizeByUnit(path("f.txt"), 3), 0);
    EXPECT_EQ(GetFileSizeByUnit(path("f.txt"), 4), 0);
    EXPECT_EQ(GetFileSizeByUnit(path("none.txt"), 1), 0);

    testsupport::writeCp932(path("s.txt"), QStringLiteral("一行目\r\n二行目 版\r\n"));
    EXPECT_EQ(FindInSecondLine(path("s.txt"), QStringLiteral("版")), 2);
    EXPECT_EQ(FindInSecondLine(path("s.txt"), QStringLiteral("一行目")), 1);
    EXPECT_EQ(FindInSecondLine(path("none.txt"), QStringLiteral("版")), 1);
}

TEST_F(FileFunctionsTest, OpenDialogAnswersFolderAndNamesTabSeparated)
{
    const QChar nul(0);
    EXPECT_EQ(MakeFilterString({"参考図"}), QStringLiteral("参考図") + nul + "*.*" + nul + nul);
    EXPECT_EQ(MakeFilterString({}), "");
    const QString filter =
        MakeFilterString({QStringLiteral("jpgファイル(*.jpg)"), "*.jpg", QStringLiteral("すべてのファイル(*.*)"), "*.*"});

    seam.answerOpen({"/data/site/a.jpg", "/data/site/b.JPG"});
    int index = 0;
    EXPECT_EQ(ShowOpenDialog(dir(), QStringLiteral("写真の取込み"), filter, 1, &index), "/data/site\ta.jpg\tb.JPG");
    EXPECT_EQ(index, 1);
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    const FileDialogRequest& r = seam.fileDialogs().first();
    EXPECT_EQ(r.title, QStringLiteral("写真の取込み"));
    EXPECT_EQ(r.initialFolder, dir());
    EXPECT_TRUE(r.multiple);
    EXPECT_EQ(r.filter, QStringLiteral("jpgファイル (*.jpg *.JPG);;すべてのファイル (*)"));

    seam.answerOpen({"/data/site/a.jpg"});
    EXPECT_EQ(ShowOpenDialog("", "t", QStringLiteral("参考図(JPEG,TIFF)|*.jpg;*.tif|"), 0), "/data/site\ta.jpg");
    EXPECT_FALSE(seam.fileDialogs().last().multiple);
    EXPECT_EQ(seam.fileDialogs().last().filter, QStringLiteral("参考図(JPEG,TIFF) (*.jpg *.JPG *.tif *.TIF)"));

    EXPECT_EQ(ShowOpenDialog("", "t", "", 1), ""); // cancelled
    EXPECT_EQ(seam.fileDialogs().last().filter, QStringLiteral("すべてのファイル (*)"));
}

TEST_F(FileFunctionsTest, CheckAlbumFolder)
{
    EXPECT_EQ(CheckAlbumFolder(path("album.qma")), AlbumFolderCheck::Writable);
    EXPECT_EQ(CheckAlbumFolder(dir() + QStringLiteral("\\album.qma")), AlbumFolderCheck::Writable);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(CheckAlbumFolder(path("missing/album.qma")), AlbumFolderCheck::Error);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, "CheckAlbumFolder");
    EXPECT_EQ(GetMyDocumentsPath(), platform::documentsFolder());
}
