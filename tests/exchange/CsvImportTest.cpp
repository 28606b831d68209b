#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumTemplate.h"
#include "album/Property.h"
#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "exchange/mdl_Zelkor.h"
#include "platform/DiskSync.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include <functional>

#include <gtest/gtest.h>

using namespace mdl_Zelkor;

namespace exchange_CsvImportTest {

const QString kStandard = QStringLiteral("国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版");
const QString kItems = QStringLiteral("フォルダ,ファイル,写真タイトル,工種,メディア番号,撮影箇所");

class CsvImport : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString src;
    QString album;
    QString control;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        Glob().TempFolder = state.dir() + "/tmp";
        QDir().mkpath(Glob().TempFolder);
        src = state.dir() + "/src";
        for (const char* name : {"a.JPG", "b.jpg", "c.jpeg"})
            writeJpeg(src + "/" + name);
        album = state.dir() + "/out/site.qma";
        QDir().mkpath(state.dir() + "/out");
        control = state.dir() + "/ctl.csv";
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
    }
    void TearDown() override
    {
        setDriveFreeSpaceProbe({});
        platform::setSyncHook({});
        State() = ImportState{};
    }

    static void writeJpeg(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path, "JPEG"));
    }
    // The three rows of the photos: the second names fewer fields than there are items.
    QStringList dataRows() const
    {
        return {src + ",a.JPG,タイトル1,工種1,7,現場A", src + ",b.jpg,タイトル2", src + ",c.jpeg,タイトル3,工種3,9,現場C"};
    }
    QStringList goodLines(const QString& mode = "preview", const QString& printItems = "写真タイトル") const
    {
        return QStringList{album, mode, "2", kItems, printItems} + dataRows();
    }
    void writeControl(const QStringList& lines, const QString& lineEnd = "\r\n")
    {
        testsupport::writeCp932(control, lines.join(lineEnd) + lineEnd);
    }
    // The check and the conversion as the start-up and the open command run them.
    bool convert()
    {
        Album fresh;
        fresh.setTemplateFolder(testsupport::builtProgramFolder() + "/Template/");
        return ConvDataZelkorCSVto5(fresh, State().CSVImportAlbumPath,
                                    AlbumDatabasePath(State().CSVImportAlbumPath, false));
    }
};

TEST_F(CsvImport, ControlFileChecks)
{
    const QString missingPhoto = src + "/d.jpg";
    testsupport::writeFile(src + "/noext", "x");
    testsupport::writeFile(src + "/e.jpegxx", "x");
    struct Case {
        const char* what;
        QStringList lines;
        QString message; // "" when accepted
    };
    QStringList tooMany = goodLines();
    tooMany[5] += ",余分";
    const Case cases[] = {
        {"five lines", goodLines().mid(0, 5), kBadFormatText},
        {"only empty data lines", goodLines().mid(0, 5) + QStringList{"", ""}, kBadFormatText},
        {"missing album folder", QStringList{state.dir() + "/nowhere/x.qma"} + goodLines().mid(1), kNoAlbumFolderText},
        {"bad mode", QStringList{album, "SHOW"} + goodLines().mid(2), kBadModeText},
        {"code 12", QStringList{album, "READ", "12"} + goodLines().mid(3), kBadStandardText},
        {"empty item line", QStringList{album, "READ", "2", ""} + goodLines().mid(4), kBadItemNamesText},
        {"unknown print item", QStringList{album, "READ", "2", kItems, "写真タイトル,工期"} + dataRows(), kBadPrintItemsText},
        {"missing photo", goodLines() + QStringList{src + ",d.jpg,x"}, MissingPhotoText(missingPhoto)},
        {"one field too many", tooMany, kBadFieldCountText},
        {"a single field", goodLines() + QStringList{src}, kBadFieldCountText},
        {"no extension", goodLines() + QStringList{src + ",noext"}, BadExtensionText(src + "/noext")},
        {"long extension", goodLines() + QStringList{src + ",e.jpegxx"}, BadExtensionText(src + "/e.jpegxx")},
        {"accepted", goodLines(), ""},
        {"empty print line", goodLines("READ", ""), ""},
        {"as many fields as items", goodLines("PRINT") + QStringList{src + ",a.JPG,t,k,1,p"}, ""},
    };
    for (const Case& c : cases) {
        seam.clear();
        writeControl(c.lines);
        EXPECT_EQ(CheckCSVImportFile(control), c.message.isEmpty()) << c.what;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(seam.texts().isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(seam.texts().size(), 1) << c.what;
        EXPECT_EQ(seam.texts().first(), c.message) << c.what;
        EXPECT_EQ(seam.messages().first().style, MB::OKOnly | MB::Exclamation) << c.what;
    }

    seam.clear();
    EXPECT_FALSE(CheckCSVImportFile(state.dir() + "/none.csv"));
    EXPECT_EQ(seam.texts(), QStringList{kNoControlFileText});
}

// A value longer than any item holds, in the last row, refuses the file before the album it names is asked about.
TEST_F(CsvImport, ALongValueIsRefusedBeforeTheAlbumIsAskedAbout)
{
    testsupport::writeFile(album, "an album");
    writeControl(goodLines() + QStringList{src + ",a.JPG," + QString(kLongestValue + 1, QChar(0x5199))});
    EXPECT_FALSE(CheckCSVImportFile(control));
    EXPECT_EQ(seam.texts(), QStringList{ValueTooLongText()});
    EXPECT_EQ(testsupport::readFile(album), QByteArray("an album"));
}

// A control file in UTF-8 (with or without its byte-order mark) is refused with the import's text before anything
// is named after it; the same lines in Shift_JIS pass.
TEST_F(CsvImport, AControlFileNotInShiftJisIsRefused)
{
    const QString newAlbum = state.dir() + "/out/新.qma";
    const QString lines = (QStringList{newAlbum, "READ", "2", kItems, "写真タイトル"} + dataRows()).join("\r\n") + "\r\n";
    // Its only Japanese the album's name 新, whose UTF-8 bytes read as Shift_JIS without a fault ("譁ｰ").
    const QString asciiItems = "F,N,T";
    const QString fewLines = QStringList{newAlbum, "READ", "2", asciiItems, "T", src + ",a.JPG,t1"}.join("\r\n") + "\r\n";
    ASSERT_FALSE(platform::fromCp932(fewLines.toUtf8()).contains(QChar::ReplacementCharacter));
    // An album named in Hangul: its UTF-8 bytes read as Shift_JIS characters (NEC-selected ones among them) whose
    // Shift_JIS bytes are not the file's.
    QString hangulLines = fewLines;
    hangulLines.replace("新", "한한");
    ASSERT_FALSE(platform::fromCp932(hangulLines.toUtf8()).contains(QChar::ReplacementCharacter));
    const struct {
        const char* what;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"UTF-8", lines.toUtf8(), false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines.toUtf8(), false},
        {"UTF-8 that also reads as Shift_JIS", fewLines.toUtf8(), false},
        {"UTF-8 that reads as Shift_JIS written otherwise", hangulLines.toUtf8(), false},
        {"Shift_JIS", platform::toCp932(lines), true},
        {"Shift_JIS, Japanese only in the album's name", platform::toCp932(fewLines), true},
    };
    for (const auto& c : cases) {
        seam.clear();
        testsupport::writeFile(control, c.bytes);
        EXPECT_EQ(CheckCSVImportFile(control), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(State().CSVImportAlbumPath, newAlbum) << c.what;
            EXPECT_TRUE(seam.texts().isEmpty()) << c.what;
        } else {
            EXPECT_EQ(seam.texts(), QStringList{kBadEncodingText}) << c.what;
            EXPECT_TRUE(State().CSVImportAlbumPath.isEmpty()) << c.what;
        }
    }
}

// What an accepted file leaves in the module state: the mode upper-cased, the lines split at commas, a lone LF
// ending a line as CR LF does.
TEST_F(CsvImport, AcceptedFileFillsTheState)
{
    testsupport::writeCp932(control, goodLines().join("\n") + "\r\n");
    ASSERT_TRUE(CheckCSVImportFile(control));
    const ImportState& s = State();
    EXPECT_EQ(s.CSVImportFilePath, control);
    EXPECT_EQ(s.CSVImportAlbumPath, album);
    EXPECT_EQ(s.CSVImportMode, "PREVIEW");
    EXPECT_EQ(s.CSVImportTemplateName, kStandard);
    EXPECT_EQ(s.CSVImportItemNames.toList(), kItems.split(','));
    EXPECT_EQ(s.CSVImportPrintItems.toList(), QStringList{"写真タイトル"});
    ASSERT_EQ(s.CSVImportRows.size(), 3);
    EXPECT_EQ(s.CSVImportRows.value(1).split(','), (QStringList{src, "b.jpg", "タイトル2"}));
}

// Twenty thousand print items are each looked up among the items (in one pass, not item by item); one that is not
// among them is still refused.
TEST_F(CsvImport, ManyPrintItemsAreChecked)
{
    QStringList items = kItems.split(',');
    for (int i = 0; i < 20000; ++i)
        items << QStringLiteral("項目%1").arg(i);
    QStringList lines{album, "preview", "2", items.join(','), items.mid(2).join(',')};
    lines += dataRows();
    writeControl(lines);
    ASSERT_TRUE(CheckCSVImportFile(control)) << seam.texts().join('|').toStdString();
    EXPECT_EQ(State().CSVImportPrintItems.size(), 20004);
    EXPECT_EQ(State().CSVImportPrintItems.value(State().CSVImportPrintItems.size() - 1), QStringLiteral("項目19999"));
    lines[4] += QStringLiteral(",ない項目");
    writeControl(lines);
    EXPECT_FALSE(CheckCSVImportFile(control));
    EXPECT_EQ(seam.texts().last(), kBadPrintItemsText);
}

TEST_F(CsvImport, EmptyFirstLineAndExistingAlbums)
{
    // Blank: "Work.qma" in the temporary folder.
    writeControl(QStringList{"  "} + goodLines().mid(1));
    ASSERT_TRUE(CheckCSVImportFile(control));
    EXPECT_EQ(State().CSVImportAlbumPath, Glob().TempFolder + "/Work.qma");

    // An existing album is replaced only after Yes; No ends without a message.
    ASSERT_TRUE(convert());
    const QString work = Glob().TempFolder + "/Work.qma";
    ASSERT_TRUE(QFileInfo(work).isFile());
    struct Case {
        MsgResult answer;
        bool accepted;
    };
    for (const Case& c : {Case{MsgResult::No, false}, Case{MsgResult::Yes, true}}) {
        seam.clear();
        seam.answer(c.answer);
        writeControl(QStringList{""} + goodLines().mid(1));
        EXPECT_EQ(CheckCSVImportFile(control), c.accepted);
        ASSERT_EQ(seam.texts(), QStringList{OverwriteQuestion(work)});
        EXPECT_EQ(seam.messages().first().style & MB::ButtonMask, MB::YesNo);
    }

    // The files folder alone (its album file gone) is asked about too.
    QFile::remove(work);
    seam.clear();
    seam.answer(MsgResult::No);
    EXPECT_FALSE(CheckCSVImportFile(control));
    EXPECT_EQ(seam.texts(), QStringList{OverwriteQuestion(work)});
}

// A folder of the files folder's name that holds no database of that album is never deleted: the check and the
// conversion both refuse it.
TEST_F(CsvImport, AForeignFilesFolderIsRefused)
{
    const QString folder = state.dir() + "/out/site.Files";
    testsupport::writeFile(folder + "/keep.txt", "mine");
    writeControl(goodLines());
    EXPECT_FALSE(CheckCSVImportFile(control));
    EXPECT_EQ(seam.texts(), QStringList{ForeignFilesFolderText(folder)});

    QDir(folder).removeRecursively();
    seam.clear();
    ASSERT_TRUE(CheckCSVImportFile(control));
    testsupport::writeFile(folder + "/keep.txt", "mine"); // appeared after the check
    EXPECT_FALSE(convert());
    EXPECT_EQ(seam.texts(), QStringList{ForeignFilesFolderText(folder)});
    EXPECT_TRUE(QFileInfo(folder + "/keep.txt").isFile());
    EXPECT_TRUE(QFileInfo(control).isFile());
}

// Sizes are summed in 64 bits: two sparse photos of 1.5 GiB pass when the space allows and are refused above it.
TEST_F(CsvImport, FreeSpaceAgainstTheSumOfThePhotos)
{
    for (const char* name : {"big1.jpg", "big2.jpg"}) {
        QFile f(src + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 29));
    }
    writeControl(QStringList{album, "READ", "2", kItems, ""} + QStringList{src + ",big1.jpg", src + ",big2.jpg"});
    const qint64 sum = qint64(3) << 30;
    struct Case {
        qint64 free;
        bool accepted;
    };
    for (const Case& c : {Case{sum, true}, Case{sum - 1, false}, Case{qint64(1) << 31, false}}) {
        seam.clear();
        setDriveFreeSpaceProbe([&c](const QString&) { return c.free; });
        EXPECT_EQ(CheckCSVImportFile(control), c.accepted) << c.free;
        EXPECT_EQ(seam.texts(), c.accepted ? QStringList() : QStringList{kNoRoomText}) << c.free;
    }
}

TEST_F(CsvImport, FolderRowsFollowTheStandardKind)
{
    struct Case {
        QString kind;
        QList<QStringList> rows; // FolderNo, FolderMei, FolderType, ParentNo, POrder
    };
    const QStringList unsorted = {"1", "未整理箱", "Temp", "-1", "1"};
    const Case cases[] = {
        {"", {unsorted}},
        {"koji_photo", {{"0", "工事管理情報", "INDEX_C", "-1", "0"}, unsorted}},
        {"sekkei_photo", {{"0", "業務管理情報", "INDEX_D", "-1", "0"}, unsorted}},
    };
    for (const Case& c : cases) {
        writeControl(goodLines());
        if (QFileInfo::exists(album))
            seam.answer(MsgResult::Yes);
        ASSERT_TRUE(CheckCSVImportFile(control));
        Glob().KensaKind = c.kind;
        ASSERT_TRUE(convert()) << c.kind.toStdString();
        DbHandle db;
        ASSERT_TRUE(ConnectDB(AlbumDatabasePath(album, false), db, album));
        QList<QStringList> rows;
        SqlStatement st = db->prepare("SELECT FolderNo, FolderMei, FolderType, ParentNo, POrder FROM FOLDERT ORDER BY rowid");
        while (st.next())
            rows << QStringList{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4)};
        EXPECT_EQ(rows, c.rows) << c.kind.toStdString();
    }
}

TEST_F(CsvImport, PhotoRowsAndFiles)
{
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(convert()) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(control));

    const QString files = state.dir() + "/out/site.Files";
    for (const char* sub : {"Photo", "Stamp", "Draft"})
        EXPECT_TRUE(QFileInfo(files + "/" + sub).isDir()) << sub;
    EXPECT_FALSE(QFileInfo::exists(files + "/Board"));
    EXPECT_FALSE(QFileInfo::exists(files + "/BackUp"));
    // The album's rule for its photo files: the extension in capitals, whatever the source's case.
    const QStringList names = {"P0000001.JPG", "P0000002.JPG", "P0000003.JPEG"};
    const QStringList sources = {"a.JPG", "b.jpg", "c.jpeg"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(testsupport::readFile(files + "/Photo/" + names[i]), testsupport::readFile(src + "/" + sources[i]));

    DbHandle db;
    ASSERT_TRUE(ConnectDB(files + "/site.db", db, album));
    // The template's photo attributes by column: 5 写真ファイル名, 6 写真ファイル日本語名, 7 メディア番号,
    // 8 写真-大分類, 10 工種, 13 写真タイトル; the six drawing items after 14 take no column, so 撮影箇所 is 15.
    SqlStatement st = db->prepare("SELECT PhotoNo, FolderNo, PListNo, PrintFlg, NohinFlg, DigestFlg, PhotoFileName, "
                                  "PCol5, PCol6, PCol7, PCol8, PCol10, PCol13, PCol15, PCol2 FROM PHOTOT ORDER BY rowid");
    QList<QStringList> rows;
    while (st.next()) {
        QStringList r;
        for (int c = 0; c < 15; ++c)
            r << st.text(c);
        rows << r;
    }
    const QList<QStringList> expected = {
        {"1", "1", "2", "-1", "-1", "0", "P0000001.JPG", "P0000001.JPG", "a.JPG", "1", "工事", "工種1", "タイトル1", "現場A", "する"},
        {"2", "1", "3", "-1", "-1", "0", "P0000002.JPG", "P0000002.JPG", "b.jpg", "1", "工事", "", "タイトル2", "", "する"},
        {"3", "1", "4", "-1", "-1", "0", "P0000003.JPEG", "P0000003.JPEG", "c.jpeg", "1", "工事", "工種3", "タイトル3", "現場C", "する"},
    };
    EXPECT_EQ(rows, expected);
}

// The settings file byte for byte: declaration, a CR LF between adjacent tags and at the end, the root's attributes
// in order, the album attributes with "新しいアルバム", empty lists, the layout in its order with exactly the print
// items marked "1".
TEST_F(CsvImport, AlbumFileBytes)
{
    writeControl(goodLines("READ", "写真タイトル,工種"));
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(convert());

    AlbumTemplate t;
    ASSERT_TRUE(t.OpenTemplate(testsupport::builtProgramFolder() + "/Template/" + kStandard));
    const QString nl = "\r\n";
    QString expected = "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>" + nl + "<OrvaneAlbum Version=\""
        + GetAppVersionText() + "\" Key=\"\" TemplateName=\"" + kStandard + "\" KENSAMODE=\"\" AlbumMode=\"\">" + nl
        + "<AlbumPropertyList>" + nl;
    for (const PropertyPtr& p : *t.AlbumPropertyList())
        expected += "<Property Key=\"" + p->key() + "\" Value=\"" + (p->key() == "アルバム名" ? "新しいアルバム" : "")
            + "\"/>" + nl;
    expected += "</AlbumPropertyList>" + nl + "<FolderList/>" + nl + "<PhotoList/>" + nl + "<DraftList/>" + nl;
    expected += "<ReportStyle FormatName=\"3Photos\" PhotoCountHorizontal=\"1\" PhotoCountVertical=\"3\" "
                "SeparatorTwips=\"283.5\" MarginTwipsTop=\"1417.5\" MarginTwipsLeft=\"1417.5\" "
                "MarginTwipsBottom=\"1417.5\" MarginTwipsRight=\"1417.5\" PageNumberEnabled=\"True\" "
                "PageNumberStart=\"1\" DraftEnabled=\"True\" DraftLarge=\"False\" BoardEnabled=\"False\" "
                "PhotoPropertyListEnabled=\"True\" PhotoPropertyNameEnabled=\"True\" PreviewQuality=\"1\" "
                "PhotoFontName=\"ＭＳ ゴシック\" PhotoFontSize=\"10\" PhotoFontBold=\"False\" PhotoFontItalic=\"False\" "
                "PageNFontName=\"ＭＳ ゴシック\" PageNFontSize=\"10\" PageNFontBold=\"False\" PageNFontItalic=\"False\" "
                "PageNPrefixStr=\"\" StartPage=\"1\" EndPage=\"999\" PageNPosition=\"中央下\" PageNPosition1=\"0\" "
                "NextPageFolder=\"False\" NextPageNumberFolder=\"False\" PrintQuality=\"False\" "
                "PrintOnePageSpool=\"False\" PrintJobPage=\"1\">" + nl + "<PhotoPropertyList>" + nl;
    int marked = 0;
    for (const PropertyPtr& p : *t.PhotoPropertyList()) {
        if (!p->Visible() || p->Caption() == "印刷" || p->Caption() == "電子納品" || p->Caption() == "写真ファイル名")
            continue;
        const bool print = p->Caption() == "写真タイトル" || p->Caption() == "工種";
        marked += print;
        expected += "<Property Key=\"" + p->key() + "\" Caption=\"" + p->Caption() + "\" Value=\"" + (print ? "1" : "0")
            + "\"/>" + nl;
    }
    ASSERT_EQ(marked, 2);
    const QString margins = "MarginTwipsTop=\"1417.5\" MarginTwipsLeft=\"1417.5\" MarginTwipsBottom=\"1417.5\" "
                            "MarginTwipsRight=\"1417.5\"";
    expected += "</PhotoPropertyList>" + nl + "<ReportStyleAlbumInfo " + margins + "/>" + nl + "<ReportStylePhotoInfo "
        + margins + ">" + nl + "<PhotoPropertyList/>" + nl + "</ReportStylePhotoInfo>" + nl + "</ReportStyle>" + nl
        + "</OrvaneAlbum>" + nl;
    EXPECT_EQ(testsupport::readFile(album), platform::toCp932(expected));
}

// The settings file the conversion makes is placed only when the open's own reader takes it. Every list and name it
// writes comes through readers bound as the open's reader is (the template's lists, the standards' names); the
// standard's file name, written as the root's KENSAMODE, is given here longer than the XML parser takes a value
// (10,000,000 bytes): the file made would be refused by the open. The conversion fails naming the album and why,
// places no album and keeps the control file; the same conversion with the name as it was places the album.
TEST_F(CsvImport, ASettingsFileTheOpenWouldRefuseIsNeverPlaced)
{
    const QString kept = Glob().KensaModeFile;
    const auto restore = qScopeGuard([&] { Glob().KensaModeFile = kept; });
    writeControl(goodLines("READ"));
    ASSERT_TRUE(CheckCSVImportFile(control));
    Glob().KensaModeFile = QString(10'000'001, QLatin1Char('k')) + QStringLiteral(".xml");
    seam.clear();
    EXPECT_FALSE(convert());
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(album + QStringLiteral("\r\n") + SettingsNotPlacedText(QString())))
        << seam.texts()[0].left(300).toStdString();
    EXPECT_FALSE(QFileInfo::exists(album));
    EXPECT_FALSE(QFileInfo::exists(AlbumFilesFolder(album, false)));
    EXPECT_TRUE(QFileInfo(control).isFile());

    Glob().KensaModeFile = kept;
    writeControl(goodLines("READ"));
    ASSERT_TRUE(CheckCSVImportFile(control));
    seam.clear();
    EXPECT_TRUE(convert()) << seam.texts().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(album).isFile());
}

// A conversion that fails (no template of the standard) or that the user stops keeps the control file for the next
// run and writes no album file; the stop says nothing.
TEST_F(CsvImport, AFailedOrStoppedConversionKeepsTheControlFile)
{
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    Album fresh;
    fresh.setTemplateFolder(state.dir() + "/NoTemplates/");
    EXPECT_FALSE(ConvDataZelkorCSVto5(fresh, album, AlbumDatabasePath(album, false)));
    EXPECT_FALSE(seam.texts().isEmpty());
    EXPECT_TRUE(QFileInfo(control).isFile());
    EXPECT_FALSE(QFileInfo::exists(album));

    seam.clear();
    fresh.setTemplateFolder(testsupport::builtProgramFolder() + "/Template/");
    ProgressState progress;
    progress.requestStop();
    EXPECT_FALSE(ConvDataZelkorCSVto5(fresh, album, AlbumDatabasePath(album, false), &progress));
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_TRUE(QFileInfo(control).isFile());
    EXPECT_FALSE(QFileInfo::exists(album));
}

// The album appears whole or not at all: a run that fails part-way (a photo that went away after the check) leaves
// nothing in the album's folder, and the half-built folder a killed run left (a partial copy whose process is gone)
// goes with the next run, while a folder the program did not make stays.
TEST_F(CsvImport, AnAlbumAppearsWholeOrNotAtAll)
{
    const QString out = QFileInfo(album).absolutePath();
    const QString files = AlbumFilesFolderOf(album);
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(QFile::rename(src + "/c.jpeg", src + "/c.away"));
    EXPECT_FALSE(convert());
    EXPECT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(control).isFile());

    ASSERT_TRUE(QFile::rename(src + "/c.away", src + "/c.jpeg"));
    // A killed run's folder, marked as this program marks it (a marker without text proves nothing).
    const QString killed = files + ".part-k3x9a1b2c3d4e";
    testsupport::writeFile(killed + "/Photo/P0000001.JPG", "half");
    testsupport::writeFile(killed + "/" + kPartialCopyMarkerName, "2 copy k3x9a1b2c3d4e site.Files\n");
    testsupport::writeFile(files + ".part-mine/keep.txt", "not ours");
    seam.clear();
    ASSERT_TRUE(convert());
    EXPECT_TRUE(seam.texts().isEmpty());
    QStringList found = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, (QStringList{"site.Files", "site.Files.part-mine", "site.qma"}));
    EXPECT_EQ(QDir(files + "/Photo").entryList(QDir::Files),
              (QStringList{"P0000001.JPG", "P0000002.JPG", "P0000003.JPEG"}));
    EXPECT_FALSE(QFileInfo::exists(files + "/" + kPartialCopyMarkerName));
    EXPECT_TRUE(QFileInfo(AlbumDatabasePath(album, false)).isFile());
}

// An album the disk does not take - its files folder in its place, the folder holding it - is not said to be made: the import fails naming the album's folder, what could not be
// written and why, and keeps the control file for the next run.
TEST_F(CsvImport, AnAlbumTheDiskDidNotTakeIsToldNamingWhatFailed)
{
    const QString out = QFileInfo(album).absolutePath();
    const QString canonicalOut = QFileInfo(out).canonicalFilePath();
    const struct {
        const char* name;
        std::function<bool(const QString& path)> fails;
    } rows[] = {
        {"the files folder in its place", [&](const QString& p) { return p == canonicalOut + QStringLiteral("/site.Files"); }},
        {"the folder holding it", [&](const QString& p) { return p == canonicalOut; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        writeControl(goodLines());
        ASSERT_TRUE(CheckCSVImportFile(control));
        QString failed;
        testsupport::failFirstSyncWhere(row.fails, &failed);
        seam.clear();
        EXPECT_FALSE(convert());
        platform::setSyncHook({});
        ASSERT_FALSE(failed.isEmpty());
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('|').toStdString();
        const QString& said = seam.texts().constFirst();
        EXPECT_TRUE(said.startsWith(QStringLiteral("アルバムフォルダ"))) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("の書き込みを完了できませんでした。\r\n")
                                  + platform::syncFailureText({failed, EIO})))
            << said.toStdString();
        EXPECT_TRUE(QFileInfo(control).isFile());
    }
}

// An album replaced by the import goes only once the new one stands, handing its generation backups on to it; nothing
// of it is left beside the new one.
TEST_F(CsvImport, AnAlbumReplacedHandsItsGenerationsOnToTheNewOne)
{
    const QString out = QFileInfo(album).absolutePath();
    const QString files = AlbumFilesFolderOf(album);
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(convert());
    testsupport::writeFile(files + "/BackUp/20240101_000000/site.b00", "a generation");
    testsupport::writeFile(files + "/Photo/P0000009.JPG", "a photo of the old album only");

    writeControl(QStringList{album, "READ", "2", kItems, ""} + QStringList{src + ",b.jpg,置き換え"});
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(convert()) << seam.texts().join('|').toStdString();
    QStringList found = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, (QStringList{"site.Files", "site.qma"}));
    EXPECT_EQ(QDir(files + "/Photo").entryList(QDir::Files), QStringList{"P0000001.JPG"});
    EXPECT_EQ(testsupport::readFile(files + "/Photo/P0000001.JPG"), testsupport::readFile(src + "/b.jpg"));
    EXPECT_EQ(testsupport::readFile(files + "/BackUp/20240101_000000/site.b00"), QByteArray("a generation"));
}

const char* kKilledRunAlbum = "PICTORUM_TEST_CSV_KILLED_ALBUM";

// The child of the test below: converts the control file into the album it is given and is killed once the album's
// files folder has taken its place, before the album file went beside it.
TEST_F(CsvImport, RunKilledAsItsFolderTookItsPlace)
{
    if (qEnvironmentVariableIsEmpty(kKilledRunAlbum))
        GTEST_SKIP() << "run by the killed-run test only";
    album = qEnvironmentVariable(kKilledRunAlbum);
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    testsupport::killAtFaultPoint(QStringLiteral("copy.placed"));
    convert();
    ADD_FAILURE() << "not killed";
}

// A run killed between putting the album's files folder in place and the album file leaves no album but a marked
// folder; the next run into that folder, for another album, takes it away.
TEST_F(CsvImport, TheFolderOfAKilledRunGoesWithTheNextRun)
{
    const QString out = QFileInfo(album).absolutePath();
    ASSERT_EQ(testsupport::runChildProcess(QStringLiteral("CsvImport.RunKilledAsItsFolderTookItsPlace"),
                                           {{QString::fromLatin1(kKilledRunAlbum), album}}),
              QStringLiteral("killed"));
    // The marked folder, and the lock that held the album's name for the run (nobody holds it now).
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              (QStringList{".site.Files.lock", "site.Files"}));

    album = out + "/other.qma";
    writeControl(goodLines());
    ASSERT_TRUE(CheckCSVImportFile(control));
    ASSERT_TRUE(convert());
    QStringList found = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found, (QStringList{"other.Files", "other.qma"}));
}

} // namespace exchange_CsvImportTest
using namespace exchange_CsvImportTest;
