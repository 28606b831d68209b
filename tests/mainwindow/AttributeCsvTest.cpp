// The attribute CSV of a sorting box: the export table with its drawing groups, the import layout's header test and
// line reading.
#include "mainwindow/AttributeCsv.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/PhotoList.h"
#include "album/PartialCopies.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "platform/DiskSync.h"
#include "platform/TextCodec.h"

#include "FullMedium.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace mainwindow_AttributeCsvTest {

using namespace AttributeCsv;

// A photo laid out like the album's template: 13 items, the six drawing items of instance 001, 5 items.
// `drawings` fills that many drawing instances (the second and further added right after their siblings).
class AttributeCsvTest : public ::testing::Test {
protected:
    PhotoList photos;

    PhotoPtr photo(const QString& tag, int drawings, PhotoList* into = nullptr)
    {
        auto list = std::make_shared<PropertyList>();
        const auto add = [&](const QString& key, const QString& caption, const QString& value) {
            PropertyPtr p = list->Add();
            p->setKey(key);
            p->setCaption(caption);
            p->setValue(value);
        };
        for (int i = 1; i <= 13; ++i) {
            const QString key = i == 3 ? kPhotoFileNameKey : QStringLiteral("B%1").arg(i);
            add(key, QStringLiteral("前%1").arg(i), tag + QStringLiteral("b%1").arg(i));
        }
        for (const QString& stem : DrawingGroupStems())
            add(stem + "001", stem, drawings >= 1 ? tag + stem + "1" : QString());
        for (int i = 1; i <= 5; ++i)
            add(QStringLiteral("A%1").arg(i), QStringLiteral("後%1").arg(i), tag + QStringLiteral("a%1").arg(i));
        for (int n = 2; n <= drawings; ++n) {
            for (const QString& stem : DrawingGroupStems())
                EXPECT_TRUE(AddMultiProperty(*list, stem, n, tag + stem + QString::number(n)));
        }
        PhotoPtr p = (into ? *into : photos).Add();
        p->setPropertyList(list);
        return p;
    }

    // One photo "c.JPG" (bytes "photo") in the box "箱" of an album in `album` (a folder path ending in "/").
    void onePhotoAlbum(const QString& album, PhotoList& list)
    {
        ASSERT_TRUE(QDir().mkpath(album));
        list.setDraftFolder(album);
        PhotoPtr p = photo("c", 0, &list);
        p->setPhotoFolder(album);
        p->setPhotoFileName("c.JPG");
        p->setFolderKey("箱");
        testsupport::writeFile(album + "c.JPG", "photo");
    }

    // The box "箱" of `list` exported with its photos to `csv`, the folder's files answered to go; whether it was done,
    // the texts of the boxes shown added to `told`.
    static bool exportBox(PhotoList& list, const QString& csv, QStringList* told = nullptr)
    {
        ScriptedMessageSeam seam;
        setMessageSeam(&seam);
        seam.answer(MsgResult::Ok);
        seam.answerSave(csv);
        seam.answer(MsgResult::Yes);
        const bool done = ExportBox("箱", list, true);
        setMessageSeam(nullptr);
        if (told)
            *told += seam.texts();
        return done;
    }
};

TEST_F(AttributeCsvTest, ExportWithoutDrawingsHasTwentyFourColumns)
{
    const ExportTable t = BuildExportTable({photo("x", 0), photo("y", 0)});
    EXPECT_EQ(t.groups, 1);
    ASSERT_EQ(t.header.size(), 24);
    EXPECT_EQ(t.header[13], "記録形式");
    EXPECT_EQ(t.header[19], "後1");
    ASSERT_EQ(t.rows.size(), 2);
    for (const QStringList& row : t.rows)
        EXPECT_EQ(row.size(), 24);
    EXPECT_EQ(t.rows[1][4], "yb5");
    EXPECT_EQ(t.drawingFiles, (QList<QStringList>{{}, {}}));
}

TEST_F(AttributeCsvTest, EveryRowGetsTheGroupsOfThePhotoWithTheMostDrawings)
{
    const ExportTable t = BuildExportTable({photo("x", 1), photo("y", 2)});
    EXPECT_EQ(t.groups, 2);
    ASSERT_EQ(t.header.size(), 30);
    // The second group's captions are those of the second instances.
    EXPECT_EQ(t.header.mid(19, 6),
              (QStringList{"記録形式2", "参考図ファイル名2", "参考図ファイル日本語名2", "参考図タイトル2",
                           "参考図-MIME2", "付加情報予備2"}));
    EXPECT_EQ(t.header.mid(25), (QStringList{"後1", "後2", "後3", "後4", "後5"}));

    const QStringList& one = t.rows[0];
    ASSERT_EQ(one.size(), 30);
    EXPECT_EQ(one[14], "x参考図ファイル名1");
    EXPECT_EQ(one.mid(19, 6), QStringList(6, QString()));
    EXPECT_EQ(one[25], "xa1");
    const QStringList& two = t.rows[1];
    ASSERT_EQ(two.size(), 30);
    EXPECT_EQ(two.mid(19, 2), (QStringList{"y記録形式2", "y参考図ファイル名2"}));
    EXPECT_EQ(two[29], "ya5");
    EXPECT_EQ(t.drawingFiles,
              (QList<QStringList>{{"x参考図ファイル名1"}, {"y参考図ファイル名1", "y参考図ファイル名2"}}));
}

// The export with files: only the box and its sub-boxes; the photos under their copy names, the drawings in
// "DRA"; a "_JPG" folder holding files is emptied only when the user agrees; a failure removes only what it wrote.
TEST_F(AttributeCsvTest, ExportWithFilesWritesTheBoxAndCleansUpAfterAFailure)
{
    QTemporaryDir dir;
    const QString album = dir.filePath("album") + "/";
    ASSERT_TRUE(QDir().mkpath(album + "Draft"));
    photos.setDraftFolder(album + "Draft/");
    const auto place = [&](const QString& tag, int drawings, const QString& folderKey, bool withFile) {
        PhotoPtr p = photo(tag, drawings);
        p->setPhotoFolder(album);
        p->setPhotoFileName(tag + ".JPG");
        p->setFolderKey(folderKey);
        if (withFile) {
            QFile f(album + tag + ".JPG");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(tag.toUtf8());
        }
        return p;
    };
    place("x", 1, "A", true)->propertyList()->Item("B5")->setValue("xcopy.jpg");
    place("y", 0, "A\\B", true);
    place("z", 0, "AB", true); // a sibling that merely begins with the same name
    {
        QFile d(album + "Draft/x参考図ファイル名1");
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    }
    const QString csv = dir.filePath("out.csv");
    const QString jpg = dir.filePath("out_JPG");
    ASSERT_TRUE(QDir().mkpath(jpg));
    {
        QFile user(jpg + "/mine.txt");
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    }

    ScriptedMessageSeam seam;
    setMessageSeam(&seam);
    seam.answerSave(csv);
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::No);
    EXPECT_FALSE(ExportBox("A", photos, true));
    EXPECT_TRUE(QFile::exists(jpg + "/mine.txt"));
    EXPECT_FALSE(QFile::exists(csv));

    seam.answerSave(csv);
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(ExportBox("A", photos, true));
    EXPECT_EQ(seam.messages().last().text, "正常に出力しました");
    // The user's own file stays. Column 5 names a copy where it holds a file name of the
    // photo ("xcopy.jpg"); "yb5" is none: the photo's own.
    EXPECT_EQ(QDir(jpg).entryList(QDir::Files), (QStringList{"mine.txt", "xcopy.jpg", "y.JPG"}));
    EXPECT_EQ(QDir(jpg + "/DRA").entryList(QDir::Files), QStringList{"x参考図ファイル名1"});
    const QList<QStringList> records = ParseCsv(platform::readTextCp932(csv));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1][0], "xb1");
    EXPECT_EQ(records[2][0], "yb1");

    // A photo whose file is missing: nothing of this export stays, no folder is left behind.
    place("v", 0, "C", true); // copied first, removed again
    place("w", 0, "C", false);
    const QString csv2 = dir.filePath("second.csv");
    seam.answerSave(csv2);
    EXPECT_FALSE(ExportBox("C", photos, true));
    EXPECT_TRUE(seam.messages().last().text.startsWith("CSVﾃﾞｰﾀExportエラー（"));
    EXPECT_TRUE(seam.messages().last().text.endsWith("）")) << seam.messages().last().text.toStdString();
    EXPECT_FALSE(QFile::exists(csv2));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("second_JPG")));

    // A photo whose file is a link to one of the user's files outside the album: refused naming it and why, and
    // nothing of what it leads to is copied.
    QTemporaryDir elsewhere;
    const QString own = elsewhere.filePath("own.jpg");
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("USER-OWN");
    }
    place("u", 0, "D", false);
    ASSERT_TRUE(QFile::link(own, album + "u.JPG"));
    const QString csv3 = dir.filePath("third.csv");
    seam.answerSave(csv3);
    EXPECT_FALSE(ExportBox("D", photos, true));
    EXPECT_TRUE(seam.messages().last().text.contains(QDir::toNativeSeparators(album + "u.JPG")));
    EXPECT_TRUE(seam.messages().last().text.contains(kLeadsOutOfAlbumText)) << seam.messages().last().text.toStdString();
    EXPECT_FALSE(QFile::exists(csv3));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("third_JPG")));
    setMessageSeam(nullptr);
}

// The name of each photo's copy: column 5 where it holds a file name of that photo (a bare, safe name with the
// photo's extension), else the photo's own file name; never two copies onto one name (case ignored).
TEST_F(AttributeCsvTest, EachPhotoIsCopiedUnderANameOfItsOwn)
{
    const struct {
        const char* what;
        QStringList column5; // of photos "p", "q" (files p.JPG, q.JPG)
        QStringList copies;  // the "_JPG" folder's files, by name
    } cases[] = {
        {"empty", {"", ""}, {"p.JPG", "q.JPG"}},
        {"file names with the photo's extension", {"現場1.jpg", "現場2.JPG"}, {"現場1.jpg", "現場2.JPG"}},
        {"another extension, none, only one", {"p.png", "serial-7"}, {"p.JPG", "q.JPG"}},
        {"a path, a name with unsafe characters", {"../p.jpg", "a*b.jpg"}, {"p.JPG", "q.JPG"}},
        {"nothing before the extension, blanks around", {".jpg", " q2.jpg"}, {"p.JPG", "q.JPG"}},
        {"one name twice: the second photo's own", {"same.jpg", "SAME.jpg"}, {"q.JPG", "same.jpg"}},
        {"another photo's own name, then that photo's own", {"q.JPG", ""}, {"q.JPG", "q_2.JPG"}},
        // A name no medium holds (262 bytes, the most is 255) would fail the whole export on the photo's copy.
        {"a name too long for a file name",
         {QString(86, QChar(0x73FE)) + ".jpg", QString(252, 'a') + ".jpg"},
         {"p.JPG", "q.JPG"}},
        // A device's name, whatever its extension, opens that device where the folder is read, never a file.
        {"a device's name", {"CON.jpg", "com1.JPG"}, {"p.JPG", "q.JPG"}},
        {"a device's name, a blank before its extension", {"nul .jpg", "Lpt9.jpg"}, {"p.JPG", "q.JPG"}},
        {"a longer name holding a device's", {"CONSOLE.jpg", "aux1.jpg"}, {"CONSOLE.jpg", "aux1.jpg"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString box = QStringLiteral("A%1").arg(++n); // the photos of the earlier cases stay in theirs
        QTemporaryDir dir;
        const QString album = dir.filePath("album") + "/";
        ASSERT_TRUE(QDir().mkpath(album));
        photos.setDraftFolder(album);
        for (int i = 0; i < 2; ++i) {
            const QString tag = i == 0 ? "p" : "q";
            PhotoPtr p = photo(tag, 0);
            p->setPhotoFolder(album);
            p->setPhotoFileName(tag + ".JPG");
            p->setFolderKey(box);
            p->propertyList()->Item("B5")->setValue(c.column5[i]);
            QFile f(album + tag + ".JPG");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(tag.toUtf8());
        }
        ScriptedMessageSeam seam;
        setMessageSeam(&seam);
        seam.answerSave(dir.filePath("out.csv"));
        EXPECT_TRUE(ExportBox(box, photos, true));
        setMessageSeam(nullptr);
        EXPECT_EQ(seam.texts(), (QStringList{box + " フォルダの書き出しを行います。", "正常に出力しました"}));
        QStringList copies = QDir(dir.filePath("out_JPG")).entryList(QDir::Files);
        copies.sort();
        EXPECT_EQ(copies, c.copies);
    }
}

// The extensions a file dialog's pattern list names ("*.jpg;*.jpeg"), in lower case.
QStringList extensionsOf(const QString& patterns)
{
    QStringList extensions;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        extensions << pattern.section(QLatin1Char('.'), 1).toLower();
    return extensions;
}

// Every kind of photo an album takes, by the extension its intake keeps for it (the types the intake offers for a
// standard album and for a general one), with a drawing of each kind a drawing may be, exported with its photos into
// a folder holding the user's own files - look-alikes of the export's copies among them: the first export (the
// folder's files asked about), the same export again answered No (nothing changes) and Yes, then another album's box
// into the same CSV. After each "正常に出力しました" the folder holds exactly the files the CSV's rows name (column 3,
// the photo's own name, column 5 being empty; column 15 in "DRA"), the user's own files and the list of what the
// export wrote, and nothing stands beside it. A user's file at a name the new export writes is replaced by it (the
// user agreed to the folder's files going); every other one stays as it was.
TEST_F(AttributeCsvTest, TheFolderHoldsWhatItsCsvNamesAndTheUsersOwn)
{
    QStringList photoExtensions =
        extensionsOf(PictureFilterItems(false).value(1)) + extensionsOf(PictureFilterItems(true).value(1));
    photoExtensions.removeDuplicates();
    const QStringList drawingExtensions = extensionsOf(DrawingFilterItems().value(1));
    ASSERT_TRUE(photoExtensions.contains("jpeg"));
    ASSERT_FALSE(drawingExtensions.isEmpty());
    for (qsizetype n = 0; n < photoExtensions.size(); ++n) {
        const QString ext = photoExtensions[n].toUpper(); // the intake names an album's copy so
        const QString drawingExt = drawingExtensions[n % drawingExtensions.size()].toUpper();
        SCOPED_TRACE((ext + " / " + drawingExt).toStdString());
        QTemporaryDir dir;
        // Two albums, each a box "箱" of photos, its last photo with a drawing.
        const auto album = [&](PhotoList& list, const QString& name, const QStringList& files, const QString& drawing) {
            const QString folder = dir.filePath(name) + "/";
            ASSERT_TRUE(QDir().mkpath(folder + "Draft"));
            list.setDraftFolder(folder + "Draft/");
            for (const QString& file : files) {
                const bool withDrawing = file == files.last();
                PhotoPtr p = photo(name + file, withDrawing ? 1 : 0, &list);
                p->setPhotoFolder(folder);
                p->setPhotoFileName(file);
                p->setFolderKey("箱");
                p->propertyList()->Item("B5")->setValue(QString()); // each copy under the photo's own name
                testsupport::writeFile(folder + file, (name + "/" + file).toUtf8());
                if (withDrawing) {
                    p->propertyList()->Item(DrawingGroupStems().value(1) + "001")->setValue(drawing);
                    testsupport::writeFile(folder + "Draft/" + drawing, (name + "/" + drawing).toUtf8());
                }
            }
        };
        PhotoList first;
        PhotoList other;
        ASSERT_NO_FATAL_FAILURE(
            album(first, "a", {"P0000001.JPG", "P0000002." + ext}, "D0000001." + drawingExt));
        ASSERT_NO_FATAL_FAILURE(album(other, "b", {"P0000003." + ext}, "D0000002." + drawingExt));
        const QString csv = dir.filePath("out.csv");
        const QString folder = dir.filePath("out_JPG");
        QMap<QString, QByteArray> usersOwn = {{"メモ.txt", "the user's note"},
                                              {".hidden", "a hidden file"},
                                              {"sub/x.txt", "in a folder of the user's"},
                                              {"P0000009." + ext, "the user's look-alike"},
                                              {"P0000003." + ext, "the user's, where the other album's goes"},
                                              {"DRA/D0000009." + drawingExt, "the user's look-alike drawing"},
                                              {"DRA/メモ.txt", "the user's note on the drawings"}};
        for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
            testsupport::writeFile(folder + "/" + it.key(), it.value());

        const QString question =
            QDir::toNativeSeparators(folder) + " にはファイルがあります。\r中のファイルを削除して書き出しますか？";
        const auto exportBox = [&](PhotoList& list, MsgResult answer) {
            ScriptedMessageSeam seam;
            setMessageSeam(&seam);
            seam.answer(MsgResult::Ok);
            seam.answerSave(csv);
            seam.answer(answer);
            ExportBox("箱", list, true);
            setMessageSeam(nullptr);
            return seam.texts();
        };
        // The folder holds the files the CSV names, with the bytes of the album's `source` folder, and the user's
        // own; the folder and the CSV alone stand beside the albums.
        const auto holdsWhatItsCsvNames = [&](const QString& source) {
            const QList<QStringList> records = ParseCsv(platform::readTextCp932(csv));
            ASSERT_GE(records.size(), 2);
            QMap<QString, QByteArray> expected = usersOwn;
            for (const QStringList& row : records.mid(1)) {
                expected.insert(row.value(2), testsupport::readFile(dir.filePath(source) + "/" + row.value(2)));
                if (!row.value(14).isEmpty())
                    expected.insert("DRA/" + row.value(14),
                                    testsupport::readFile(dir.filePath(source) + "/Draft/" + row.value(14)));
            }
            QMap<QString, QByteArray> found = testsupport::treeOf(folder);
            found.removeIf([](const auto& entry) { return entry.value() == "<folder>"; });
            ASSERT_TRUE(found.contains(kExportedFilesName));
            found.remove(kExportedFilesName);
            EXPECT_EQ(found, expected);
            QStringList beside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            beside.sort();
            EXPECT_EQ(beside, (QStringList{"a", "b", "out.csv", "out_JPG"}));
        };
        const QStringList done{"箱 フォルダの書き出しを行います。", question, "正常に出力しました"};

        EXPECT_EQ(exportBox(first, MsgResult::Yes), done);
        ASSERT_NO_FATAL_FAILURE(holdsWhatItsCsvNames("a"));

        const QMap<QString, QByteArray> before = testsupport::treeOf(dir.path());
        EXPECT_EQ(exportBox(first, MsgResult::No), (QStringList{"箱 フォルダの書き出しを行います。", question}));
        EXPECT_EQ(testsupport::treeOf(dir.path()), before);

        EXPECT_EQ(exportBox(first, MsgResult::Yes), done);
        ASSERT_NO_FATAL_FAILURE(holdsWhatItsCsvNames("a"));

        // The other album's box: the first album's copies go, its own stand, the user's file at its name replaced.
        usersOwn.remove("P0000003." + ext);
        EXPECT_EQ(exportBox(other, MsgResult::Yes), done);
        ASSERT_NO_FATAL_FAILURE(holdsWhatItsCsvNames("b"));
        EXPECT_FALSE(QFileInfo::exists(folder + "/P0000002." + ext));
        EXPECT_FALSE(QFileInfo::exists(folder + "/DRA/D0000001." + drawingExt));
    }
}

// Whether the folder `path` takes no new name and loses none (true: made so; false: let be again). False when the
// system does not let this user do so.
bool setUnchangeable(const QString& path, bool unchangeable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = unchangeable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// An export that fails once its new folder stands (the CSV file cannot go beside it: a folder of the user's stands at
// its name; or the disk refuses the folder's sync and the old folder can take no name beside it): nothing of the old
// "_JPG" folder is lost - the user's files in it stay, on every way the old folder gives its place up (exchanged in
// one step, or set aside where folders cannot be exchanged) - and the next export stands whole with them.
TEST_F(AttributeCsvTest, AnExportFailingOnceItsFolderStandsKeepsTheUsersFiles)
{
    enum class Failing { CsvNameIsAFolder, SyncRefusedAndNoNameBeside };
    const struct {
        const char* name;
        bool exchange;
        Failing failing;
    } rows[] = {
        {"exchanged, a folder at the CSV's name", true, Failing::CsvNameIsAFolder},
        {"set aside, a folder at the CSV's name", false, Failing::CsvNameIsAFolder},
        {"exchanged, the sync refused and no name beside", true, Failing::SyncRefusedAndNoNameBeside},
        {"set aside, the sync refused and no name beside", false, Failing::SyncRefusedAndNoNameBeside},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        PhotoList list;
        ASSERT_NO_FATAL_FAILURE(onePhotoAlbum(dir.filePath("album") + "/", list));
        const QString csv = dir.filePath("out.csv");
        const QString folder = dir.filePath("out_JPG");
        const auto exportBox = [&] { return AttributeCsvTest::exportBox(list, csv); };
        ASSERT_TRUE(exportBox());
        testsupport::writeFile(folder + "/メモ.txt", "the user's note");
        if (row.failing == Failing::CsvNameIsAFolder) {
            // The user replaces the CSV by a folder of their own.
            ASSERT_TRUE(QFile::remove(csv));
            testsupport::writeFile(csv + "/中.txt", "in the user's folder");
        } else {
            if (!setUnchangeable(dir.path(), false))
                continue; // this user cannot make a folder unchangeable
            platform::setSyncHook([&](const QString& path) {
                if (path != folder)
                    return 0;
                setUnchangeable(dir.path(), true);
                return EIO;
            });
        }
        setFolderExchangeRefused(!row.exchange);
        const bool done = exportBox();
        setFolderExchangeRefused(false);
        platform::setSyncHook({});
        setUnchangeable(dir.path(), false);
        EXPECT_FALSE(done);
        if (row.failing == Failing::CsvNameIsAFolder)
            EXPECT_EQ(testsupport::readFile(csv + "/中.txt"), "in the user's folder");
        // The note stands in the folder or in one kept beside it.
        const auto foldersWithTheNote = [&] {
            QStringList notes;
            for (const QString& name : QDir(dir.path()).entryList({"out_JPG*"}, QDir::Dirs | QDir::Hidden))
                if (testsupport::readFile(dir.filePath(name) + "/メモ.txt") == "the user's note")
                    notes << name;
            return notes;
        };
        EXPECT_EQ(foldersWithTheNote().size(), 1) << foldersWithTheNote().join(' ').toStdString();
        // Another replacement in that folder meanwhile (what every one undoes there first) takes nothing of it.
        RemoveDeadPartialCopies(dir.path());
        // The user's folder taken away, the next export stands whole with the note in its folder.
        if (row.failing == Failing::CsvNameIsAFolder)
            ASSERT_TRUE(QDir(csv).removeRecursively());
        EXPECT_TRUE(exportBox());
        EXPECT_EQ(foldersWithTheNote().size(), 1) << foldersWithTheNote().join(' ').toStdString();
        EXPECT_EQ(testsupport::readFile(folder + "/c.JPG"), "photo");
        EXPECT_TRUE(QFileInfo(csv).isFile());
        if (row.failing == Failing::CsvNameIsAFolder) {
            EXPECT_EQ(testsupport::readFile(folder + "/メモ.txt"), "the user's note");
            EXPECT_EQ(QDir(dir.path()).entryList({"out*"}, QDir::AllEntries | QDir::Hidden),
                      (QStringList{"out.csv", "out_JPG"}));
        }
    }
}

// Files of the user's at the names of the marker the program writes into a folder it replaces (and of its draft): the
// export into that folder, its folder exchanged or set aside, writes none of them over and takes neither for its own.
// Each stands, with its bytes, in the export's folder or in one kept beside it and named, after the export, after
// another replacement's undo in that folder and after the export again.
TEST_F(AttributeCsvTest, TheUsersFilesAtTheMarkersNamesAreNeverTakenForTheProgramsOwn)
{
    const QMap<QString, QByteArray> usersOwn = {{kPartialCopyMarkerName, "the user's, at the marker's name"},
                                                {kPartialCopyMarkerName + ".new", "the user's, at its draft's name"}};
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanged" : "set aside");
        QTemporaryDir dir;
        PhotoList list;
        ASSERT_NO_FATAL_FAILURE(onePhotoAlbum(dir.filePath("album") + "/", list));
        const QString csv = dir.filePath("out.csv");
        const QString folder = dir.filePath("out_JPG");
        QStringList told;
        const auto exportBox = [&] { return AttributeCsvTest::exportBox(list, csv, &told); };
        ASSERT_TRUE(exportBox());
        for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
            testsupport::writeFile(folder + "/" + it.key(), it.value());
        // Each of the user's files once, in the export's folder or one beside it that a box named.
        const auto eachStandsOnce = [&](const char* when) {
            SCOPED_TRACE(when);
            for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it) {
                QStringList holding;
                for (const QString& name : QDir(dir.path()).entryList({"*out_JPG*"}, QDir::Dirs | QDir::Hidden))
                    if (testsupport::readFile(dir.filePath(name) + "/" + it.key()) == it.value())
                        holding << name;
                ASSERT_EQ(holding.size(), 1) << it.key().toStdString() << ": " << holding.join(' ').toStdString();
                if (holding.first() != "out_JPG")
                    EXPECT_TRUE(told.join('\n').contains(holding.first())) << told.join('\n').toStdString();
            }
        };
        setFolderExchangeRefused(!exchange);
        exportBox();
        eachStandsOnce("after the export");
        RemoveDeadPartialCopies(dir.path());
        eachStandsOnce("after another replacement's undo");
        exportBox();
        setFolderExchangeRefused(false);
        eachStandsOnce("after the export again");
        EXPECT_EQ(testsupport::readFile(folder + "/c.JPG"), "photo");
    }
}

// A photo's copy onto a medium that fills part-way (no room for its 64 KB): the export names the copy where it
// would have been with the medium's reason, in one box, and leaves neither the CSV nor the "_JPG" folder.
TEST_F(AttributeCsvTest, ACopyOntoAFullMediumNamesTheCopyAndTheReason)
{
    for (const testsupport::MediumKind kind : testsupport::kEveryMediumKind) {
        SCOPED_TRACE(testsupport::nameOf(kind));
        QTemporaryDir dir;
        testsupport::FullMedium medium(kind, dir.path(), 16 * 1024);
        if (!medium.refused().empty())
            continue; // no small file system for this user
        const QString album = dir.filePath("album") + "/";
        ASSERT_TRUE(QDir().mkpath(album));
        photos.setDraftFolder(album);
        const QString box = QStringLiteral("F%1").arg(int(kind));
        PhotoPtr p = photo("f", 0);
        p->setPhotoFolder(album);
        p->setPhotoFileName("f.JPG");
        p->setFolderKey(box);
        testsupport::writeFile(album + "f.JPG", QByteArray(64 * 1024, 'f'));
        ScriptedMessageSeam seam;
        setMessageSeam(&seam);
        const QString csv = medium.folder() + "/属性.csv";
        seam.answerSave(csv);
        bool exported = true;
        medium.run([&] { exported = ExportBox(box, photos, true); });
        setMessageSeam(nullptr);
        EXPECT_FALSE(exported);
        EXPECT_EQ(seam.texts(),
                  (QStringList{box + " フォルダの書き出しを行います。",
                               ExportErrorText(medium.refusal(medium.folder() + "/属性_JPG/f.JPG"))}));
        EXPECT_EQ(medium.files(), QStringList());
    }
}

TEST(AttributeCsvImport, HeaderMustBeTheTwentyEightCaptions)
{
    QStringList captions;
    for (int i = 1; i <= 28; ++i)
        captions << QStringLiteral("項目%1").arg(i);
    QStringList oneDiffers = captions;
    oneDiffers[7] = "別";
    QStringList withGroups = captions;
    withGroups << "記録形式2" << "参考図ファイル名2";

    const struct {
        const char* what;
        QStringList header;
        QStringList items;
        bool ok;
    } cases[] = {
        {"same captions", captions, captions, true},
        {"further groups", withGroups, captions, true},
        {"one caption differs", oneDiffers, captions, false},
        {"short header", captions.mid(0, 27), captions, false},
        {"template of 27 items", captions.mid(0, 27), captions.mid(0, 27), false},
        {"template of 30 items", withGroups, withGroups, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsImportHeader(c.header, c.items), c.ok) << c.what;
}

TEST(AttributeCsvImport, LinesGiveTheFileAndTheDrawingGroups)
{
    QStringList fields;
    for (int i = 1; i <= 34; ++i)
        fields << QStringLiteral("c%1").arg(i);
    const ImportLine line = ReadImportLine(fields);
    EXPECT_EQ(line.values.size(), 28);
    EXPECT_EQ(line.photoFile, "c3");
    ASSERT_EQ(line.groupCount(), 2);
    EXPECT_EQ(line.group(0), (QStringList{"c23", "c24", "c25", "c26", "c27", "c28"}));
    EXPECT_EQ(line.group(1), (QStringList{"c29", "c30", "c31", "c32", "c33", "c34"}));

    // A short line is padded: one empty group.
    const ImportLine shortLine = ReadImportLine({"a", "b", "P.JPG"});
    EXPECT_EQ(shortLine.values.size(), 28);
    EXPECT_EQ(shortLine.photoFile, "P.JPG");
    ASSERT_EQ(shortLine.groupCount(), 1);
    EXPECT_EQ(shortLine.group(0), QStringList(6, QString()));
}

} // namespace mainwindow_AttributeCsvTest
using namespace mainwindow_AttributeCsvTest;
