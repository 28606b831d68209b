// The imports into the folder tree through its commands: image files into the selected folder, a disk folder with
// its tree (made here on disk), Import_FolderNew, and the photos of an electronic blackboard sorted by the XMP data
// the set-up writes into them with Exiv2. In memory with the fake store; the files on disk.
#include "../photolist/InsideDamage.h"
#include "FullMedium.h"
#include "TreeDropFixture.h"

#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeDrop.h"
#include "mainwindow/TreeImports.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QSignalSpy>

namespace mainwindow_TreeImportTest {

class TreeImportTest : public TreeDropTest {
protected:
    // A small camera JPEG at `path` (its folders made).
    static void jpeg(const QString& path) { fixtures::writeImage(path, fixtures::twoColourImage(32, 24), "JPEG"); }

    // The titles of the photos in a folder (a new photo's title is its file name), in the album's order.
    QStringList titlesIn(const QString& folderKey) const
    {
        QStringList titles;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == folderKey)
                titles << value(p, "写真タイトル");
        }
        return titles;
    }

    bool hasFolder(const QString& key) const { return root.SearchFolder(key) != nullptr; }
    int folderRows() const { return int(store.rows.folders.size()); }

    // "写真の取込み" > "ファイルから" on the folder `key` with the files `names` of `folder` chosen.
    void importFiles(const QString& key, const QString& folder, const QStringList& names)
    {
        QStringList chosen;
        for (const QString& n : names)
            chosen << folder + QLatin1Char('/') + n;
        click(key);
        seam.answerOpen(chosen);
        pane->doCommand("EditPhotoInportFile");
    }

    // "選択フォルダごと取込み" on the folder `key` with the disk folder `folder` chosen and the question answered
    // Yes; the messages after the question.
    QStringList importFolder(const QString& key, const QString& folder)
    {
        click(key);
        seam.clear();
        seam.answerFolder(folder);
        seam.answer(MsgResult::Yes);
        pane->doCommand("EditFolderInportFile");
        QStringList texts = seam.texts();
        const QString question = QStringLiteral("［") + folder + QStringLiteral("/］\rから下位のフォルダを取込みます。\rよろしいですか？");
        EXPECT_EQ(texts.value(0), question);
        if (!texts.isEmpty())
            texts.removeFirst();
        return texts;
    }

};

// ---------------------------------------------------------------------------------------------------------------
// Files into the selected folder

TEST_F(TreeImportTest, OneFileIsImportedAsOneOfSeveral)
{
    const QList<QStringList> runs = {{"IMG_2.JPG"}, {"IMG_9.jpg", "IMG_10.jpg", "IMG_1.jpg"}};
    for (const QStringList& names : runs) {
        SCOPED_TRACE(names.join(',').toStdString());
        const QString folder = outside + QString::number(names.size());
        for (const QString& n : names)
            jpeg(folder + "/" + n);
        intake.setReadPath(outside);
        QSignalSpy changed(&photos, &PhotoList::FolderKeyChanged);
        const int before = int(keysIn("AB").size());
        seam.clear();
        importFiles("AB", folder, names);

        // The dialog: title, the last import folder, the JPEG filter of a public-works album.
        ASSERT_EQ(seam.fileDialogs().size(), 1);
        EXPECT_EQ(seam.fileDialogs().first().title, QStringLiteral("写真の取込み"));
        EXPECT_EQ(QDir(seam.fileDialogs().first().initialFolder), QDir(outside));
        EXPECT_TRUE(seam.fileDialogs().first().filter.contains("*.jpg"));
        EXPECT_TRUE(seam.fileDialogs().first().multiple);

        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        QStringList titles;
        for (const QString& n : sorted)
            titles << n.section('.', 0, 0);
        EXPECT_EQ(titlesIn("AB").mid(before), titles);
        for (const QString& key : keysIn("AB").mid(before))
            EXPECT_EQ(store.rows.placement.value(photos.Item(key)->PhotoFileName()).first, 4);
        // The panes are told once, at the end; the folder is remembered with its separator.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.first().first().toString(), "AB");
        EXPECT_EQ(intake.ReadPath(), folder + "/");
        EXPECT_FALSE(pane->PhotoBusy());
        EXPECT_TRUE(photos.EnableEvent());
        EXPECT_TRUE(seam.texts().isEmpty());
    }
}

TEST_F(TreeImportTest, OtherTypesInAPublicWorksAlbumGetTheJpegMessageAndTheRestIsImported)
{
    for (const char* n : {"a.jpg", "c.jpeg", "e.JPG"})
        jpeg(outside + n);
    fixtures::writeImage(outside + "b.png", fixtures::twoColourImage(16, 16), "PNG");
    fixtures::writeImage(outside + "d.tif", fixtures::twoColourImage(16, 16), "TIFF");
    importFiles("A", outside.chopped(1), {"e.JPG", "b.png", "a.jpg", "d.tif", "c.jpeg"});
    const QString jpegOnly = QStringLiteral("管理基準で定められているファイル形式は「JPEG」形式の為、取り込めませんでした。\r\n\r\n･");
    EXPECT_EQ(seam.texts(), (QStringList{jpegOnly + "b.png", jpegOnly + "d.tif"}));
    EXPECT_EQ(titlesIn("A"), (QStringList{"a", "c", "e"}));
}

TEST_F(TreeImportTest, APathOver255BytesStopsTheImportAtThatFile)
{
    // Names that make the full path exactly 255 and 256 bytes in the system's code page.
    const QString folder = outside + "long";
    const int room = 255 - int(platform::toCp932(folder + "/").size()) - 4; // ".jpg"
    ASSERT_GT(room, 10);
    const QString fits = QString(room, QLatin1Char('a')) + ".jpg";
    const QString over = QString(room, QLatin1Char('a')) + "b.jpg";
    for (const QString& n : {QStringLiteral("0.jpg"), fits, over, QStringLiteral("z.jpg")})
        jpeg(folder + "/" + n);
    ASSERT_EQ(platform::toCp932(folder + "/" + fits).size(), 255);

    intake.setReadPath(outside);
    QSignalSpy changed(&photos, &PhotoList::FolderKeyChanged);
    importFiles("A", folder, {"z.jpg", over, fits, "0.jpg"});
    EXPECT_EQ(titlesIn("A"), (QStringList{"0", fits.chopped(4)}));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, FolderTreeDrop::TooLongText(folder + "/" + over));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));
    EXPECT_EQ(intake.ReadPath(), outside);
    // The photos taken in before are shown.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(pane->PhotoBusy());
}

TEST_F(TreeImportTest, TheStopQuestion)
{
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"})
        jpeg(outside + "stop/" + n);
    struct Case {
        MsgResult answer;
        QStringList kept;
    };
    const Case cases[] = {{MsgResult::Yes, {"1", "2"}}, {MsgResult::No, {"1", "2", "3", "4"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        const QString target = c.answer == MsgResult::Yes ? "A" : "AB";
        // The stop button is pressed while the second photo is taken in.
        const int writesBefore = int(store.rowLog.size());
        store.onPhotoWrite = [writesBefore, this](int) {
            if (store.rowLog.size() == writesBefore + 2)
                pressStop();
        };
        seam.clear();
        seam.answer(c.answer);
        importFiles(target, outside + "stop", {"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
        store.onPhotoWrite = nullptr;
        EXPECT_EQ(titlesIn(target), c.kept);
        ASSERT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages().first().text, QStringLiteral("中止してもよろしいですか？"));
        // Stopped or not, the folder is remembered.
        EXPECT_EQ(intake.ReadPath(), outside + "stop/");
    }
}

TEST_F(TreeImportTest, AFailedRowWriteEndsTheImportAndLeavesTheTreeFree)
{
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"})
        jpeg(outside + "fail/" + n);
    intake.setReadPath(outside);
    store.failPhotoWriteAt = 4; // the second photo's move into its folder
    importFiles("A", outside + "fail", {"1.jpg", "2.jpg", "3.jpg"});
    EXPECT_EQ(titlesIn("A"), QStringList{"1"});
    EXPECT_EQ(photos.count(), 1); // the second photo was taken out again
    EXPECT_EQ(seam.texts(), QStringList{PhotoRowFailureText(1)});
    EXPECT_EQ(intake.ReadPath(), outside);
    EXPECT_FALSE(pane->PhotoBusy());
    EXPECT_TRUE(photos.EnableEvent());

    // A cancelled dialog changes nothing.
    store.failPhotoWriteAt = 0;
    seam.clear();
    click("A");
    pane->doCommand("EditPhotoInportFile");
    EXPECT_EQ(photos.count(), 1);
    EXPECT_TRUE(seam.texts().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// A disk folder with its tree

TEST_F(TreeImportTest, ANameTakenBelowTheFolderGetsTheNextNumber)
{
    folder("2019", FolderType::User, 5, root.SearchFolder("A").get(), 2);
    pane->setFolderList(&root);
    jpeg(outside + "2019/a.jpg");
    EXPECT_EQ(importFolder("A", outside + "2019"), QStringList{ImportCompletedText()});
    EXPECT_EQ(titlesIn("A\\2019(1)"), QStringList{"a"});
    EXPECT_EQ(pane->CurrentFolder(), "A\\2019(1)");
    importFolder("A", outside + "2019");
    EXPECT_EQ(titlesIn("A\\2019(2)"), QStringList{"a"});
    EXPECT_TRUE(titlesIn("A\\2019").isEmpty());
}

TEST_F(TreeImportTest, ANumericFolderAtTheTopIsNamedWithAnAtAndOnlyOnce)
{
    jpeg(outside + "2019/a.jpg");
    jpeg(outside + "2019/5/b.jpg");
    importFolder("未整理箱", outside + "2019");
    EXPECT_EQ(titlesIn("@2019"), QStringList{"a"});
    EXPECT_EQ(titlesIn("@2019\\5"), QStringList{"b"}); // only the top level gets the "@"
    ASSERT_NE(node("@2019"), nullptr);
    EXPECT_EQ(node("@2019")->parent(), nullptr);

    const int rows = folderRows();
    EXPECT_EQ(importFolder("未整理箱", outside + "2019"), QStringList{SameRootFolderText()});
    EXPECT_EQ(folderRows(), rows);
    EXPECT_EQ(photos.count(), 2);
}

TEST_F(TreeImportTest, EveryFolderBecomesAFolderInNameOrderFilesFirst)
{
    jpeg(outside + "Top/b.jpg");
    jpeg(outside + "Top/a.jpg");
    jpeg(outside + "Top/sub/c.jpg");
    ASSERT_TRUE(QDir().mkpath(outside + "Top/empty"));
    testsupport::writeFile(outside + "Top/docs/readme.txt", "text");
    testsupport::writeFile(outside + "Top/notes.txt", "text");
    // The files it did not take are named at the end.
    EXPECT_EQ(importFolder("AB", outside + "Top"),
              QStringList{ImportCompletedText()
                          + LeftOutFilesText({outside + "Top/notes.txt", outside + "Top/docs/readme.txt"}, false)});
    for (const char* key : {"AB\\Top", "AB\\Top\\empty", "AB\\Top\\docs", "AB\\Top\\sub"})
        EXPECT_TRUE(hasFolder(QString::fromUtf8(key))) << key;
    EXPECT_EQ(titlesIn("AB\\Top"), (QStringList{"a", "b"}));
    EXPECT_EQ(titlesIn("AB\\Top\\sub"), QStringList{"c"});
    // The photos came in the listing's order.
    QStringList all;
    for (const PhotoPtr& p : photos)
        all << value(p, "写真タイトル");
    EXPECT_EQ(all, (QStringList{"a", "b", "c"}));
    // The rows of the new folders hang under their parents' rows.
    const qint32 top = root.SearchFolder("AB\\Top")->FolNumber();
    EXPECT_EQ(store.rows.folders.value(top).ParentNo, 4);
    EXPECT_EQ(store.rows.folders.value(root.SearchFolder("AB\\Top\\sub")->FolNumber()).ParentNo, top);
}

// A folder import takes every file the album takes as a file chosen on its own is taken - a camera's ".jpeg" and
// ".JPEG" too - and names every file of the folder it left out, with why, in the box that ends it.
TEST_F(TreeImportTest, AFolderImportTakesEveryFileTheAlbumTakesAndNamesTheOthers)
{
    jpeg(outside + "Top/a.jpg");
    jpeg(outside + "Top/b.jpeg");
    jpeg(outside + "Top/sub/c.JPEG");
    fixtures::writeImage(outside + "Top/d.png", fixtures::twoColourImage(16, 16), "PNG");
    testsupport::writeFile(outside + "Top/sub/e.txt", "text");
    const QStringList said = importFolder("AB", outside + "Top");
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_EQ(said[0],
              ImportCompletedText() + LeftOutFilesText({outside + "Top/d.png", outside + "Top/sub/e.txt"}, false));
    EXPECT_TRUE(said[0].contains("Top/d.png") && said[0].contains("Top/sub/e.txt")) << said[0].toStdString();
    EXPECT_EQ(titlesIn("AB\\Top"), (QStringList{"a", "b"}));
    EXPECT_EQ(titlesIn("AB\\Top\\sub"), QStringList{"c"});
    EXPECT_EQ(photos.count(), 3);
}

// A tree deeper than 22 levels, and a name that repeats on a path, put every photo into the folder of its own
// folder (the parent of a new folder is found by its path, not by its name among the folders above).
TEST_F(TreeImportTest, DeepTreesAndRepeatedNamesLandInTheRightFolders)
{
    QString deep = outside + "Top";
    QString deepKey = "Top";
    for (int level = 1; level <= 25; ++level) {
        deep += QStringLiteral("/L%1").arg(level);
        deepKey += QStringLiteral("\\L%1").arg(level);
    }
    jpeg(deep + "/x.jpg");
    jpeg(outside + "Top/A/Top/y.jpg");
    jpeg(outside + "Top/B/z.jpg");
    EXPECT_EQ(importFolder("未整理箱", outside + "Top"), QStringList{ImportCompletedText()});
    EXPECT_EQ(titlesIn(deepKey), QStringList{"x"});
    EXPECT_EQ(titlesIn("Top\\A\\Top"), QStringList{"y"});
    EXPECT_EQ(titlesIn("Top\\B"), QStringList{"z"});
    EXPECT_FALSE(hasFolder("Top\\A\\Top\\B"));
    // The folder made last is selected and current.
    EXPECT_EQ(pane->CurrentFolder(), deepKey);
    EXPECT_EQ(pane->CurrentTreeNode(), node(deepKey));
}

TEST_F(TreeImportTest, AManagementBoxRefusesTheImportsAndNothingIsImported)
{
    jpeg(outside + "Top/a.jpg");
    const int rows = folderRows();
    pane->changeCurrentFolder("工事管理情報");
    ASSERT_EQ(pane->CurrentFolder(), "工事管理情報");
    seam.answerFolder(outside + "Top");
    pane->doCommand("EditFolderInportFile");
    seam.answerOpen({outside + "Top/a.jpg"});
    pane->doCommand("EditPhotoInportFile");
    EXPECT_EQ(seam.texts(), (QStringList{FolderImportRefusedText(), FolderImportRefusedText()}));
    EXPECT_TRUE(seam.fileDialogs().isEmpty());
    EXPECT_EQ(folderRows(), rows);
    EXPECT_EQ(photos.count(), 0);
}

TEST_F(TreeImportTest, AStoppedFolderImportKeepsWhatCameInAndSaysNoMore)
{
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"})
        jpeg(outside + QStringLiteral("Top/%1").arg(QLatin1String(n)));
    store.onPhotoWrite = [this](int) {
        if (store.rowLog.size() == 2)
            pressStop();
    };
    seam.answer(MsgResult::Yes); // the question before the import
    seam.answer(MsgResult::Yes); // the stop question
    seam.answerFolder(outside + "Top");
    click("A");
    pane->doCommand("EditFolderInportFile");
    store.onPhotoWrite = nullptr;
    EXPECT_EQ(titlesIn("A\\Top"), (QStringList{"1", "2"}));
    EXPECT_EQ(seam.texts().last(), QStringLiteral("中止してもよろしいですか？"));
    EXPECT_FALSE(seam.texts().contains(ImportCompletedText()));
    EXPECT_FALSE(pane->PhotoBusy());
}

// A camera's JPEG with a page of its scan zeroed, and an arithmetic-coded one with a byte of its scan changed: whole
// by their structure, damaged for their decoder. "選択フォルダごと取込み" names each and takes in the sound photo.
TEST_F(TreeImportTest, AFolderImportNamesEveryJpegItsDecoderFindsDamaged)
{
    fixtures::write(outside + "Top/1.jpg", fixtures::cameraJpeg());
    fixtures::write(outside + "Top/2.jpg", fixtures::insideDamaged(fixtures::Inside::PageZeroed));
    fixtures::write(outside + "Top/3.jpg", fixtures::insideDamaged(fixtures::Inside::ArithmeticFlipped));
    fixtures::write(outside + "Top/4.jpg", fixtures::cameraJpeg(true));
    const QStringList texts = importFolder("A", outside + "Top");
    EXPECT_EQ(texts,
              (QStringList{"2.jpg は壊れているため取り込めません", "3.jpg は壊れているため取り込めません",
                           ImportEndText({outside + "Top/2.jpg", outside + "Top/3.jpg"})}));
    EXPECT_EQ(titlesIn("A\\Top"), (QStringList{"1", "4"}));
}

// A folder import onto a medium that fills (no file may grow beyond 64 KB): the photo whose copy finds no room is
// named by its own file with the medium's reason, the others are taken in, and the end does not say that all went
// well: it names the file it could not take.
TEST_F(TreeImportTest, AFolderImportOntoAFullMediumNamesThePhotoAndDoesNotEndAsIfAllWentWell)
{
    fixtures::write(outside + "Top/1.jpg", fixtures::encode(fixtures::twoColourImage(64, 48), "JPEG"));
    const QByteArray big = fixtures::noisyJpeg(false, QSize(640, 480));
    ASSERT_GT(big.size(), 64 * 1024);
    fixtures::write(outside + "Top/2.jpg", big);
    const testsupport::FullMedium medium(testsupport::MediumKind::FileSizeLimit, state.dir(), 64 * 1024);
    QStringList texts;
    medium.run([&] { texts = importFolder("A", outside + "Top"); });
    const QString folder = QDir::cleanPath(NativePath(photos.PhotoFolder()));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("2.jpg をアルバムにコピーできませんでした\r\n") + medium.refusal(folder),
                                  ImportEndText({outside + "Top/2.jpg"})}));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("取り込みを終了しました。")));
    EXPECT_FALSE(texts.last().contains(ImportCompletedText()));
    EXPECT_EQ(titlesIn("A\\Top"), (QStringList{"1"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Import_FolderNew

TEST_F(TreeImportTest, ImportFolderNewMakesWhatIsMissingOnce)
{
    EXPECT_TRUE(pane->Import_FolderNew("A\\B\\C"));
    const int rows = folderRows();
    EXPECT_TRUE(hasFolder("A\\B\\C"));
    EXPECT_EQ(store.rows.folders.value(root.SearchFolder("A\\B\\C")->FolNumber()).ParentNo, 3);
    click("AB");
    EXPECT_TRUE(pane->Import_FolderNew("A\\B\\C"));
    EXPECT_EQ(folderRows(), rows);
    EXPECT_EQ(pane->CurrentFolder(), "A\\B\\C");
    EXPECT_EQ(pane->CurrentTreeNode(), node("A\\B\\C"));

    struct Case {
        const char* path;
        const char* made; // the deepest folder afterwards; "" when the path was refused
    };
    const Case cases[] = {
        {"2019\\05\\07", "@2019\\@05\\07"}, // the first two levels numeric with "@"
        {"新\\規\\", "新\\規"},              // one trailing "\"
        {"X\\\\Y", ""},                      // an empty level
        {"X:Y\\Z", ""},                      // a name the tree does not accept
        {"未整理箱\\Z", ""},                  // below a box that is no user folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const bool made = pane->Import_FolderNew(QString::fromUtf8(c.path));
        EXPECT_EQ(made, *c.made != 0);
        if (*c.made)
            EXPECT_TRUE(hasFolder(QString::fromUtf8(c.made)));
    }
    EXPECT_FALSE(hasFolder("X"));
    EXPECT_FALSE(hasFolder("未整理箱\\Z"));
}

// ---------------------------------------------------------------------------------------------------------------
// Blackboard data

// The photo-information XMP packet with the four classification fields (an empty text leaves the field out).
QString boardPacket(const QString& ns, const QString& classification, const QString& type, const QString& middle,
                    const QString& small)
{
    QString fields;
    const std::pair<const char*, QString> values[] = {{"PhotoClassification", classification},
                                                      {"ConstructionType", type},
                                                      {"MiddleClassification", middle},
                                                      {"SmallClassification", small}};
    for (const auto& [name, v] : values) {
        if (!v.isEmpty())
            fields += QStringLiteral("<photo:%1>%2</photo:%1>").arg(QLatin1String(name), v);
    }
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" xmlns:photo=\"%1\"><photo:Title>題</photo:Title>%2"
                          "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
        .arg(ns, fields);
}

TEST_F(TreeImportTest, BlackboardPhotosAreSortedByTheirData)
{
    const QString v3 = kPhotoInfoNamespace;
    struct Case {
        const char* file;
        QString packet; // empty: no XMP at all
        const char* folder;
    };
    const Case cases[] = {
        {"1.jpg", boardPacket(v3, "施工状況", "舗装工", "", "路盤工"), "施工状況\\舗装工"}, // 細別 without 種別
        {"2.jpg", boardPacket(v3, "", "土工", "", ""), "その他\\土工"},
        {"3.jpg", boardPacket(v3, "施工状況", "舗装工", "表層工", "As"), "施工状況\\舗装工\\表層工\\As"},
        {"4.jpg", QString(), "自動整理不可フォルダ"},
        {"5.jpg", boardPacket("http://dcpadv.org/schema/2.0/photoinfo", "施工状況", "舗装工", "", ""),
         "自動整理不可フォルダ"},
        {"6.jpg", QStringLiteral("<x:xmpmeta><rdf:RDF><unclosed></x:xmpmeta>"), "自動整理不可フォルダ"},
        {"7.jpg", boardPacket(v3, "施工状況", "舗装工", "", ""), "施工状況\\舗装工"}, // the same data again
        {"8.jpg", boardPacket(v3, "施工状況", "舗\\装/工", "", ""), "自動整理不可フォルダ"},
        {"9.jpg", boardPacket(v3, "施工状況", "", "", ""), "施工状況"},
    };
    QStringList files;
    for (const Case& c : cases) {
        const QString path = outside + "board/" + QLatin1String(c.file);
        jpeg(path);
        if (!c.packet.isEmpty())
            fixtures::setXmpPacket(path, c.packet);
        files << path;
    }
    Glob().BoardPhotoInfo.Title = "left over";
    pane->setXmpImportFiles(files);
    pane->doCommand("JpegXMP_InportFile");

    // The photos came in the order of the files, each into the folder of its data.
    QStringList expected;
    for (const Case& c : cases)
        expected << QString::fromUtf8(c.folder);
    QStringList folders;
    for (const PhotoPtr& p : photos)
        folders << p->FolderKey();
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(photos.count(), 9);
    // Each folder was made once and reused.
    int made = 0;
    for (const QString& line : std::as_const(store.log))
        made += line.startsWith("InsertFolderData") ? 1 : 0;
    EXPECT_EQ(made, 7); // 施工状況, 舗装工, その他, 土工, 表層工, As, 自動整理不可フォルダ
    EXPECT_EQ(seam.texts(), QStringList{ImportCompletedText()});
    // The data of the last file is no default for the photos taken in later.
    EXPECT_TRUE(Glob().BoardPhotoInfo.Title.isEmpty());
    EXPECT_FALSE(pane->PhotoBusy());
}

} // namespace mainwindow_TreeImportTest
using namespace mainwindow_TreeImportTest;
