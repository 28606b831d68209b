// The attribute CSV import into a sorting box: the refusals before anything is taken, the lines taken or skipped
// (missing files, names outside their folder, the album kind's type test), drawings as new instances right after
// the ones before them, a failed row write that leaves nothing of its photo, and the stop. In memory with the fake
// store; the CSV, the "_JPG" folder and its "DRA" are written in the set-up.
#include "TreeDropFixture.h"

#include "album/Property.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "common/ProgressState.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/TreeImports.h"
#include "photolist/PhotoArrivals.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QSignalSpy>

namespace mainwindow_AttributeCsvImportTest {

using AttributeCsvImport::ImportErrorText;

const QString kPartial = QStringLiteral("一部取り込めなかったファイルがあります");
const QString kDone = QStringLiteral("正常に入力しました");
const QString kNoneTaken = QStringLiteral("写真ファイルの取り込みに失敗しました");

// The album's photo items: 22 plain items (the third the photo's file name), then the six drawing items of
// instance 001 - the layout the import reads.
class AttributeCsvImportTest : public TreeDropTest {
protected:
    QString csv;       // the CSV chosen
    QString jpgFolder; // beside it, "<name>_JPG/"
    QStringList captions;

    void SetUp() override
    {
        TreeDropTest::SetUp();
        csv = state.dir() + QStringLiteral("/in/box.csv");
        jpgFolder = state.dir() + QStringLiteral("/in/box_JPG/");
        ASSERT_TRUE(QDir().mkpath(jpgFolder));
        photos.setPhotoPropertyList(template28());
        for (const PropertyPtr& p : photos.PhotoPropertyList()->items())
            captions << p->Caption();
    }

    // `fileAt`: the position of the photo's file name among the plain items.
    static PropertyListPtr template28(int fileAt = 3)
    {
        auto list = std::make_shared<PropertyList>();
        for (int i = 1; i <= 22; ++i) {
            PropertyPtr p = list->Add();
            p->setKey(i == fileAt ? kPhotoFileNameKey : QStringLiteral("K%1").arg(i));
            p->setCaption(i == fileAt ? QStringLiteral("写真ファイル名") : QStringLiteral("項目%1").arg(i));
        }
        for (const QString& stem : AttributeCsv::DrawingGroupStems()) {
            PropertyPtr p = list->Add();
            p->setKey(stem + QStringLiteral("001"));
            p->setCaption(stem == QStringLiteral("記録形式") ? QStringLiteral("図の形式") : stem);
        }
        return list;
    }

    // A photo line: column 3 the file, the other plain columns `tag` and the column number, then the groups.
    static QStringList line(const QString& file, const QString& tag, const QList<QStringList>& groups = {})
    {
        QStringList fields;
        for (int m = 1; m <= 22; ++m)
            fields << (m == 3 ? file : tag + QString::number(m));
        fields << (groups.isEmpty() ? QStringList(6, QString()) : groups.first());
        for (qsizetype g = 1; g < groups.size(); ++g)
            fields << groups[g];
        return fields;
    }
    // A drawing group naming `file`.
    static QStringList group(const QString& file, const QString& title)
    {
        return {QStringLiteral("図面"), file, title + QStringLiteral(".jpg"), title, QStringLiteral("image/jpeg"),
                QStringLiteral("予備")};
    }

    void writeCsv(const QList<QStringList>& lines, const QStringList& header = {})
    {
        QStringList text{JoinCsvLine(header.isEmpty() ? captions : header)};
        for (const QStringList& l : lines)
            text << JoinCsvLine(l);
        ASSERT_TRUE(platform::writeTextCp932(csv, platform::joinCrLf(text)));
    }
    void jpegBeside(const QString& name)
    {
        fixtures::writeImage(jpgFolder + name, fixtures::twoColourImage(32, 24), "JPEG");
    }
    void drawingBeside(const QString& name)
    {
        fixtures::writeImage(jpgFolder + QStringLiteral("DRA/") + name, fixtures::twoColourImage(16, 16), "JPEG");
    }

    TreeImportContext context(bool general = false)
    {
        TreeImportContext c;
        c.root = &root;
        c.photos = &photos;
        c.model = pane->model();
        c.intake = &intake;
        c.generalAlbum = general;
        return c;
    }
    AttributeCsvImport::Outcome import(const QString& target = QStringLiteral("A"), bool general = false)
    {
        ProgressState progress;
        seam.clear();
        return AttributeCsvImport::ImportCsv(context(general), csv, target, progress);
    }

    QStringList keysOf(const PhotoPtr& p) const
    {
        QStringList keys;
        for (const PropertyPtr& item : p->propertyList()->items())
            keys << item->key();
        return keys;
    }
    // The photos in the box, by the value of their first column.
    QStringList tagsIn(const QString& folderKey) const
    {
        QStringList tags;
        for (const PhotoPtr& p : photos) {
            if (p->FolderKey() == folderKey)
                tags << value(p, "K1");
        }
        return tags;
    }
};

// Nothing is taken, and the one message says why.
TEST_F(AttributeCsvImportTest, RefusedBeforeAnythingIsTaken)
{
    QStringList oneDiffers = captions;
    oneDiffers[7] = QStringLiteral("別の項目");
    const QString format = ImportErrorText(QStringLiteral("CSVﾃﾞｰﾀの形式が不正です"));
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString target;
        QString message;
    } cases[] = {
        {"one caption differs",
         [&] {
             jpegBeside("a.jpg");
             writeCsv({line("a.jpg", "a")}, oneDiffers);
         },
         "A", format},
        {"a template of 27 photo items",
         [&] {
             jpegBeside("a.jpg");
             photos.PhotoPropertyList()->Remove(QStringLiteral("K22"));
             writeCsv({line("a.jpg", "a")});
         },
         "A", format},
        {"a template of 29 photo items",
         [&] {
             jpegBeside("a.jpg");
             photos.PhotoPropertyList()->Add()->setKey(QStringLiteral("K29"));
             writeCsv({line("a.jpg", "a")}, captions + QStringList{QString()});
         },
         "A", format},
        {"no photo folder",
         [&] {
             writeCsv({line("a.jpg", "a")});
             QDir(jpgFolder).removeRecursively();
         },
         "A", ImportErrorText(QStringLiteral("写真ファイルが存在しません"))},
        {"no photo the album takes",
         [&] {
             writeCsv({line("a.png", "a")});
             fixtures::writeImage(jpgFolder + "a.png", fixtures::twoColourImage(8, 8), "PNG");
         },
         "A", ImportErrorText(QStringLiteral("写真ファイルが存在しません"))},
        {"an empty file",
         [&] {
             jpegBeside("a.jpg");
             ASSERT_TRUE(platform::writeTextCp932(csv, QString()));
         },
         "A", ImportErrorText(QStringLiteral("CSVにﾃﾞｰﾀがありません"))},
        {"a file over the CSV's limit",
         [&] {
             jpegBeside("a.jpg");
             QFile f(csv);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(AttributeCsvImport::kMaxCsvBytes + 1)); // sparse
         },
         "A", ImportErrorText(csv + QStringLiteral(" を読み込めません。(ファイルが大きすぎます。)"))},
        {"a value longer than an item holds",
         [&] {
             jpegBeside("a.jpg");
             writeCsv({line("a.jpg", QString(kLongestValue, QLatin1Char('x')))});
         },
         "A", ImportErrorText(csv + QStringLiteral(" を読み込めません。(値が長すぎます。)"))},
        {"a value longer than an item holds in the last line",
         [&] {
             jpegBeside("a.jpg");
             jpegBeside("b.jpg");
             writeCsv({line("a.jpg", "a"), line("b.jpg", QString(kLongestValue, QLatin1Char('x')))});
         },
         "A", ImportErrorText(csv + QStringLiteral(" を読み込めません。(値が長すぎます。)"))},
        {"a header alone",
         [&] {
             jpegBeside("a.jpg");
             writeCsv({});
         },
         "A", ImportErrorText(QStringLiteral("CSVに写真ﾃﾞｰﾀがありません"))},
        {"a management box",
         [&] {
             jpegBeside("a.jpg");
             writeCsv({line("a.jpg", "a")});
         },
         "工事管理情報", FolderImportRefusedText()},
        {"the unsorted box",
         [&] {
             jpegBeside("a.jpg");
             writeCsv({line("a.jpg", "a")});
         },
         "未整理箱", "作成する対象フォルダが指定されていません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        photos.setPhotoPropertyList(template28());
        ASSERT_TRUE(QDir().mkpath(jpgFolder));
        c.arrange();
        const AttributeCsvImport::Outcome outcome = import(c.target);
        EXPECT_TRUE(outcome.refused);
        EXPECT_EQ(seam.texts(), QStringList{c.message});
        EXPECT_EQ(photos.count(), 0);
        EXPECT_TRUE(store.rows.photos.isEmpty());
        EXPECT_TRUE(filesIn("Photo").isEmpty());
        QDir(jpgFolder).removeRecursively();
    }
}

// Each line's photo is taken into the box with its values, or the line is skipped and the import says so at the
// end. Names that leave the "_JPG" folder are refused and reported.
TEST_F(AttributeCsvImportTest, EachLineIsTakenOrSkipped)
{
    ASSERT_TRUE(QDir().mkpath(state.dir() + "/in/other"));
    fixtures::writeImage(state.dir() + "/in/other/out.jpg", fixtures::twoColourImage(8, 8), "JPEG");
    const QString outsideLink = jpgFolder + "link.jpg";
    const QString refusedReport =
        QStringLiteral("次の名前はフォルダ内のファイル名ではないため、取り込みませんでした。\r\n");
    const QString jpegOnly =
        QStringLiteral("管理基準で定められているファイル形式は「JPEG」形式の為、取り込めませんでした。\r\n\r\n･");
    const struct {
        const char* what;
        QStringList files;   // column 3 of each line
        QStringList present; // the files beside the CSV
        bool general;
        QStringList taken; // the tags of the lines taken ("a" the first line, "b" the second ...) and the column
        QStringList messages;
    } cases[] = {
        {"all there", {"a.jpg", "b.JPG"}, {"a.jpg", "b.JPG"}, false, {"a1", "b1"}, {kDone}},
        {"a missing file", {"a.jpg", "gone.jpg", "c.jpg"}, {"a.jpg", "c.jpg"}, false, {"a1", "c1"}, {kPartial}},
        {"an empty name", {"a.jpg", ""}, {"a.jpg"}, false, {"a1"}, {kPartial}},
        {"names outside the folder",
         {"../other/out.jpg", "a.jpg", "DRA/../a.jpg", "/etc/passwd"},
         {"a.jpg"},
         false,
         {"b1"},
         {refusedReport + "../other/out.jpg\r\nDRA/../a.jpg\r\n/etc/passwd", kPartial}},
        {"a link leading outside",
         {"link.jpg", "a.jpg"},
         {"a.jpg"},
         false,
         {"b1"},
         {refusedReport + "link.jpg", kPartial}},
        {"a PNG in a public-works album",
         {"a.jpg", "p.png"},
         {"a.jpg", "p.png"},
         false,
         {"a1"},
         {jpegOnly + "p.png", kPartial}},
        {"a PNG in a general album", {"a.jpg", "p.png"}, {"a.jpg", "p.png"}, true, {"a1", "b1"}, {kDone}},
        {"no line taken", {"gone.jpg"}, {"a.jpg"}, false, {}, {kNoneTaken}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PhotoPtr& p : QList<PhotoPtr>(photos.items()))
            photos.Remove(p);
        ASSERT_TRUE(QDir().mkpath(jpgFolder));
        for (const QString& f : c.present) {
            if (f.endsWith(".png"))
                fixtures::writeImage(jpgFolder + f, fixtures::twoColourImage(8, 8), "PNG");
            else
                jpegBeside(f);
        }
        ASSERT_TRUE(QFile::link(state.dir() + "/in/other/out.jpg", outsideLink));
        QList<QStringList> lines;
        const char tags[] = "abcd";
        for (qsizetype i = 0; i < c.files.size(); ++i)
            lines << line(c.files[i], QString(QLatin1Char(tags[i])));
        writeCsv(lines);
        IntakeBinding binding = intake.binding();
        binding.generalAlbum = c.general;
        intake.setBinding(binding);
        QSignalSpy changed(&photos, &PhotoList::FolderKeyChanged);
        const AttributeCsvImport::Outcome outcome = import(QStringLiteral("A"), c.general);

        const QStringList& expected = c.taken;
        EXPECT_EQ(tagsIn("A"), expected);
        EXPECT_EQ(outcome.taken, expected.size());
        EXPECT_EQ(seam.texts(), c.messages);
        EXPECT_TRUE(photos.EnableEvent());
        EXPECT_EQ(changed.count(), expected.isEmpty() ? 0 : 1);
        // Whole or absent: a row in folder 2 and a file for every photo taken, nothing for the others.
        EXPECT_EQ(store.rows.photos.size(), expected.size());
        EXPECT_EQ(filesIn("Photo").size(), expected.size());
        for (const PhotoPtr& p : photos) {
            EXPECT_EQ(store.rows.placement.value(p->PhotoFileName()).first, 2);
            EXPECT_TRUE(QFile::exists(p->PhotoFullPath()));
        }
        QDir(jpgFolder).removeRecursively();
    }
}

// The values of a line, by column: the third is the file beside the CSV; the photo's file name stays its own
// wherever the template has it (a name of the CSV there would make the row writes find another photo's row); a
// value holding a comma, a quote or a line break keeps its column.
TEST_F(AttributeCsvImportTest, ValuesAreTakenByColumn)
{
    store.placePhoto("P0000009.JPG", 9, 4, 1); // a photo of the album in "AB"
    for (const int fileAt : {3, 1}) {
        SCOPED_TRACE(fileAt);
        for (const PhotoPtr& p : QList<PhotoPtr>(photos.items()))
            photos.Remove(p);
        photos.setPhotoPropertyList(template28(fileAt));
        QStringList header;
        for (const PropertyPtr& p : photos.PhotoPropertyList()->items())
            header << p->Caption();
        jpegBeside("IMG 1.jpg");
        QStringList l = line("IMG 1.jpg", "v");
        l[0] = QStringLiteral("P0000009.JPG");
        l[4] = QStringLiteral("幅 1,200 \"実測\"");
        l[21] = QStringLiteral("二行\r\n目");
        writeCsv({l}, header);
        import();
        EXPECT_EQ(seam.texts(), QStringList{kDone});
        ASSERT_EQ(photos.count(), 1);
        const PhotoPtr p = photos.IndexItem(1);
        EXPECT_EQ(p->PhotoFileName(), p->key() + ".JPG");
        EXPECT_TRUE(QFile::exists(p->PhotoFullPath()));
        EXPECT_EQ(value(p, "K1"), fileAt == 1 ? "<none>" : "P0000009.JPG");
        EXPECT_EQ(value(p, "K3"), fileAt == 3 ? "<none>" : "");
        EXPECT_EQ(value(p, "K5"), QStringLiteral("幅 1,200 \"実測\""));
        EXPECT_EQ(value(p, "K22"), QStringLiteral("二行\r\n目"));
        EXPECT_EQ(p->FolderKey(), "A");
        EXPECT_EQ(store.rows.placement.value(p->PhotoFileName()).first, 2);
        EXPECT_EQ(store.rows.placement.value("P0000009.JPG"), qMakePair(4, 1));
    }
}

// The folders beside the CSV are its own: a "_JPG" folder, or its "DRA", that is a symbolic link to a folder elsewhere
// is refused as a linked file is - its photos (or drawings) are named and not taken, nothing of that folder is read
// into the album.
TEST_F(AttributeCsvImportTest, LinkedFoldersBesideTheCsvAreRefusedAsTheirFilesAre)
{
    const QString elsewhere = state.dir() + "/elsewhere/";
    fixtures::writeImage(elsewhere + "a.jpg", fixtures::twoColourImage(32, 24), "JPEG");
    fixtures::writeImage(elsewhere + "x.jpg", fixtures::twoColourImage(16, 16), "JPEG");
    const QString refusedReport =
        QStringLiteral("次の名前はフォルダ内のファイル名ではないため、取り込みませんでした。\r\n");

    QDir(jpgFolder).removeRecursively();
    ASSERT_TRUE(QFile::link(QDir::cleanPath(elsewhere), QDir::cleanPath(jpgFolder)));
    writeCsv({line("a.jpg", "a")});
    import();
    EXPECT_EQ(seam.texts(), (QStringList{refusedReport + "a.jpg", kNoneTaken}));
    EXPECT_EQ(photos.count(), 0);
    EXPECT_TRUE(filesIn("Photo").isEmpty());

    ASSERT_TRUE(QFile::remove(QDir::cleanPath(jpgFolder)));
    ASSERT_TRUE(QDir().mkpath(jpgFolder));
    jpegBeside("a.jpg");
    ASSERT_TRUE(QFile::link(QDir::cleanPath(elsewhere), jpgFolder + "DRA"));
    writeCsv({line("a.jpg", "a", {group("x.jpg", "平面図")})});
    import();
    EXPECT_EQ(seam.texts(), (QStringList{refusedReport + "x.jpg", kPartial}));
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(photos.draftList()->count(), 0);
    EXPECT_TRUE(filesIn("Draft").isEmpty());
}

// Drawings: each named file becomes a new drawing of the album and the photo's next instance, made right after the
// instance before it, captioned after the album's "001" item; one that cannot be taken leaves its first instance
// naming nothing (its MIME type stays) and the import partial.
TEST_F(AttributeCsvImportTest, DrawingsBecomeInstancesRightAfterTheOnesBefore)
{
    const struct {
        const char* what;
        QList<QStringList> groups;
        QStringList present;    // files in "DRA"
        QStringList extensions; // of the drawings taken, in instance order
        QStringList titles;     // 参考図タイトル 001, 002 ... afterwards
        QStringList messages;
    } cases[] = {
        {"two drawings",
         {group("x.jpg", "平面図"), group("y.png", "断面図")},
         {"x.jpg", "y.png"},
         {"JPG", "PNG"},
         {"平面図", "断面図"},
         {kDone}},
        {"the first group empty",
         {QStringList(6, QString()), group("y.jpg", "断面図")},
         {"y.jpg"},
         {"JPG"},
         {"断面図"},
         {kDone}},
        {"the first drawing missing",
         {group("gone.jpg", "平面図"), group("y.jpg", "断面図")},
         {"y.jpg"},
         {"JPG"},
         {"断面図"},
         {kPartial}},
        {"the only drawing missing", {group("gone.jpg", "平面図")}, {"other.jpg"}, {}, {""}, {kPartial}},
        {"a drawing outside its folder",
         {group("../box_JPG/a.jpg", "平面図")},
         {"other.jpg"},
         {},
         {""},
         {"次の名前はフォルダ内のファイル名ではないため、取り込みませんでした。\r\n../box_JPG/a.jpg", kPartial}},
        {"a drawing that is no image", {group("x.txt", "平面図")}, {"x.txt"}, {}, {""}, {kPartial}},
        {"a drawing without its 記録形式",
         {{"", "x.jpg", "x.jpg", "平面図", "image/jpeg", ""}},
         {"x.jpg"},
         {},
         {""},
         {kPartial}},
        {"no drawing folder",
         {group("x.jpg", "平面図")},
         {},
         {},
         {""},
         {ImportErrorText("参考図ファイルが存在しません"), kPartial}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PhotoPtr& p : QList<PhotoPtr>(photos.items()))
            photos.Remove(p);
        for (const DraftPtr& d : QList<DraftPtr>(photos.draftList()->items()))
            photos.draftList()->Remove(d->key());
        store.rows.draftRows.clear();
        ASSERT_TRUE(QDir().mkpath(jpgFolder));
        jpegBeside("a.jpg");
        for (const QString& f : c.present)
            drawingBeside(f);
        writeCsv({line("a.jpg", "a", c.groups)});
        import();
        EXPECT_EQ(seam.texts(), c.messages);
        ASSERT_EQ(photos.count(), 1);
        const PhotoPtr p = photos.IndexItem(1);

        // The instances of one item stand together: 001, then 002 right after it.
        const int drawings = int(c.extensions.size());
        QStringList keys;
        for (int i = 1; i <= 22; ++i)
            keys << (i == 3 ? kPhotoFileNameKey : QStringLiteral("K%1").arg(i));
        for (const QString& stem : AttributeCsv::DrawingGroupStems()) {
            for (int n = 1; n <= std::max(drawings, 1); ++n)
                keys << stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        }
        EXPECT_EQ(keysOf(p), keys);

        // One drawing of the album, its file and its row per drawing taken, named by its key.
        const QList<DraftPtr> made = photos.draftList()->items();
        ASSERT_EQ(made.size(), drawings);
        QStringList names;
        for (int n = 1; n <= drawings; ++n) {
            names << made[n - 1]->DraftFileName();
            EXPECT_EQ(names.last(), made[n - 1]->key() + "." + c.extensions[n - 1]);
        }
        for (int n = 1; n <= int(c.titles.size()); ++n) {
            const QString suffix = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            EXPECT_EQ(value(p, "参考図ファイル名" + suffix), names.value(n - 1));
            EXPECT_EQ(value(p, "参考図タイトル" + suffix), c.titles[n - 1]);
            // The MIME type stays also where the drawing was not taken.
            EXPECT_EQ(value(p, "参考図-MIME" + suffix), "image/jpeg");
        }
        if (drawings >= 2) {
            EXPECT_EQ(p->propertyList()->Item("記録形式002")->Caption(), "図の形式2");
            EXPECT_EQ(p->propertyList()->Item("参考図タイトル002")->Caption(), "参考図タイトル2");
        }
        QStringList rows;
        for (const DraftRow& r : store.rows.draftRows)
            rows << r.DraftFileName;
        EXPECT_EQ(rows, names);
        EXPECT_EQ(filesIn("Draft"), names);
        QDir(jpgFolder).removeRecursively();
    }
}

// A row write that fails ends the import: that photo and the drawings made for it are gone, the photos before it
// stay, and the panes hear of the box once.
TEST_F(AttributeCsvImportTest, AFailedRowWriteLeavesNothingOfItsPhoto)
{
    jpegBeside("a.jpg");
    jpegBeside("b.jpg");
    jpegBeside("c.jpg");
    drawingBeside("x.jpg");
    drawingBeside("y.jpg");
    writeCsv({line("a.jpg", "a", {group("x.jpg", "平面図")}), line("b.jpg", "b", {group("y.jpg", "断面図")}),
              line("c.jpg", "c")});
    // The photo row writes: 1 and 2 the first photo's, 3 and 4 the second's; its drawing row comes next and fails.
    store.onPhotoWrite = [this](int n) {
        if (n == 4)
            store.failIn = QStringLiteral("InsertDraftRow");
    };
    QSignalSpy changed(&photos, &PhotoList::FolderKeyChanged);
    const AttributeCsvImport::Outcome outcome = import();
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(tagsIn("A"), QStringList{"a1"});
    EXPECT_EQ(photos.count(), 1);
    ASSERT_EQ(photos.draftList()->count(), 1);
    EXPECT_EQ(filesIn("Draft"), QStringList{photos.draftList()->items().first()->DraftFileName()});
    EXPECT_EQ(filesIn("Photo"), QStringList{photos.IndexItem(1)->PhotoFileName()});
    EXPECT_EQ(store.rows.photos.size(), 1);
    ASSERT_EQ(store.rows.draftRows.size(), 1);
    EXPECT_EQ(seam.texts().last(), ImportErrorText(PhotoRowFailureText(1)));
    EXPECT_TRUE(photos.EnableEvent());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), "A");
}

// Through the tree pane with its progress window: a stop asked for and confirmed after the first photo keeps that
// photo and says no more; a box that is not there yet is made.
TEST_F(AttributeCsvImportTest, TheStopKeepsWhatCameInAndAMissingBoxIsMade)
{
    jpegBeside("a.jpg");
    jpegBeside("b.jpg");
    writeCsv({line("a.jpg", "a"), line("b.jpg", "b")});
    store.onPhotoWrite = [](int n) {
        if (n == 2)
            pressStop();
    };
    seam.clear();
    seam.answer(MsgResult::Yes);
    pane->ImportAttributeCsv(csv, QStringLiteral("A\\新しい箱"));
    ASSERT_TRUE(root.SearchFolder("A\\新しい箱"));
    EXPECT_EQ(tagsIn("A\\新しい箱"), QStringList{"a1"});
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("中止してもよろしいですか？")});
    EXPECT_FALSE(Glob().PhotoBusy);
    EXPECT_TRUE(photos.EnableEvent());
}

} // namespace mainwindow_AttributeCsvImportTest
using namespace mainwindow_AttributeCsvImportTest;
