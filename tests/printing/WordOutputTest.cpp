// The Word output of the album print, read back with libzip and libxml2: one section per page with each page's
// anchors in its own, the page setup, drawings beside a photo, the attribute text boxes, the package's parts, a stop
// in the progress window, a picture that cannot be read and a target that cannot be written; and the routines of
// mdl_ConvWord.
#include "../album/AlbumFileFixture.h"
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"
#include "DocxPackage.h"
#include "PrintFakes.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumTemplate.h"
#include "album/ReportStyle.h"
#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "common/PictureFileCheck.h"
#include "common/Rounding.h"
#include "common/ShownImage.h"
#include "platform/SaveFile.h"
#include "printing/AlbumWordExport.h"
#include "printing/PrintData.h"
#include "printing/WordDocument.h"
#include "printing/mdl_ConvWord.h"

#include "EnvVar.h"
#include "FullMedium.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QSet>

#include <cerrno>

#include <gtest/gtest.h>

namespace printing_WordOutputTest {

using printfakes::FakeReader;
using printfakes::RecordingProgress;
using namespace mdl_ConvWord;

constexpr double kMargin = 1418; // twips, 2.5 cm

// The EMU of a length in centimetres, as the output places it.
qint64 emu(double centimetres)
{
    return qint64(std::nearbyint(double(CmToPoint(float(centimetres))) * 12700));
}

struct PaperCase {
    qint32 printer;
    qint32 word;
    QPageSize::PageSizeId paper;
};

class WordPaperSizeTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(WordPaperSizeTest, MapsThePrinterCodeAndNamesThePaper)
{
    const PaperCase& c = GetParam();
    EXPECT_EQ(WordPaperSize(c.printer), c.word);
    EXPECT_EQ(WordPaperPageSize(WordPaperSize(c.printer)).id(), c.paper);
}

INSTANTIATE_TEST_SUITE_P(Codes, WordPaperSizeTest,
                         ::testing::Values(PaperCase{8, 6, QPageSize::A3}, PaperCase{10, 8, QPageSize::A4},
                                           PaperCase{11, 9, QPageSize::A5}, PaperCase{12, 10, QPageSize::JisB4},
                                           PaperCase{13, 11, QPageSize::JisB5}, PaperCase{9, 7, QPageSize::A4},
                                           PaperCase{70, 7, QPageSize::A4}));

TEST(ConvWord, CentimetresToPoints)
{
    EXPECT_FLOAT_EQ(CmToPoint(1), 28.35f);
    EXPECT_FLOAT_EQ(CmToPoint(1.5f), 42.53f); // 42.525 rounded to two decimals
    EXPECT_FLOAT_EQ(CmToPoint(0), 0.0f);
}

TEST(ConvWord, AttributeTextGoesOnUnderItsCaption)
{
    const QString value = QStringLiteral("一行目\r\n二行目");
    // Names: caption, ":", two blanks; the second line after 2 × 2 + 3 blanks.
    EXPECT_EQ(AlbumWordExport::AttributeText({{QStringLiteral("工種"), value}, {QStringLiteral("種別"), QStringLiteral("x")}}, true),
              QStringLiteral("工種:  一行目\r       二行目\r種別:  x\r"));
    // Without names the value goes in as it is.
    EXPECT_EQ(AlbumWordExport::AttributeText({{QStringLiteral("工種"), value}}, false),
              QStringLiteral("  一行目\r\n二行目\r"));
}

class WordOutputTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString photoFolder;
    QString draftFolder;
    QString templateFolder;
    QString templatePath;
    QString target;
    std::shared_ptr<ReportStyle> style = std::make_shared<ReportStyle>(QString());
    PrintData data;
    FakeReader reader;

    void SetUp() override
    {
        const QString files = state.dir() + QStringLiteral("/Album.Files/");
        photoFolder = files + QStringLiteral("Photo/");
        draftFolder = files + QStringLiteral("Draft/");
        templateFolder = state.dir() + QStringLiteral("/Template/");
        templatePath = templateFolder + albumfile::kTemplateName;
        albumfile::writeTemplate(templatePath, albumfile::fixtureAlbumItems(), albumfile::fixturePhotoItems());
        target = state.dir() + QStringLiteral("/出力.docx");
        style->FormatName = LayoutFormat::ThreePhotos;
        style->PhotoCountVertical = 3;
        style->PhotoCountHorizontal = 1;
        style->DraftEnabled = false;
        style->PhotoPropertyListEnabled = false;
        // The page as the print dialog sets it from the printer: A4 with the preview's margins.
        style->PageTwipsWidth = 11906;
        style->PageTwipsHeight = 16838;
        style->MarginTwipsTop = style->MarginTwipsLeft = style->MarginTwipsBottom = style->MarginTwipsRight =
            float(kMargin);
    }

    AlbumWordSources sources(qint32 paper = 9, bool landscape = false)
    {
        AlbumWordSources s;
        s.album.printData = &data;
        s.album.style = style;
        s.album.photoFolder = photoFolder;
        s.album.draftFolder = draftFolder;
        s.album.templateFolder = templateFolder;
        s.album.templateName = albumfile::kTemplateName;
        s.album.reader = &reader;
        s.album.formatListText = QStringLiteral("3枚フォーマット");
        s.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
        s.printerPaperCode = paper;
        s.landscape = landscape;
        return s;
    }

    void picture(const QString& path, int width = 400, int height = 300, const char* format = "JPEG")
    {
        fixtures::writeImage(path, fixtures::twoColourImage(width, height), format);
    }

    // `pages` pages of `perPage` photos with files: P0000001.JPG ...
    void photoPages(int pages, int perPage)
    {
        int n = 0;
        for (int p = 1; p <= pages; ++p) {
            PrintPageRecord page;
            page.PageNumber = p;
            for (int k = 0; k < perPage; ++k) {
                const QString file = QStringLiteral("P%1.JPG").arg(++n, 7, 10, QLatin1Char('0'));
                picture(photoFolder + file);
                page.FileNames << file;
                page.NohinFlags << true;
                data.PrintPhotoList.push_back({file});
            }
            data.PrintPageList.push_back(page);
        }
    }

    // The chosen attributes of the layout by key (value 1).
    void choose(const QStringList& keys)
    {
        auto list = std::make_shared<PropertyList>();
        for (const QString& k : keys) {
            PropertyPtr p = list->Add();
            p->setKey(k);
            p->setValue(QStringLiteral("1"));
        }
        style->setPhotoPropertyList(list);
    }

    // What `word` tells of the pictures it leaves out, each "file : reason", gathered into `left`.
    QStringList left;
    void gatherLeftOut(AlbumWordExport& word)
    {
        word.unshown = [this](const QString& file, const QString& reason) {
            left << file + QStringLiteral(" : ") + reason;
        };
    }

    // The attribute column of a template key.
    QString column(const QString& key)
    {
        AlbumTemplate t;
        EXPECT_TRUE(t.OpenTemplate(templatePath));
        return GetPropertyColumnKey(*t.PhotoPropertyList(), key);
    }
};

// Five pages give five sections, each a next-page section of the paper and margins, each page's pictures in its own.
TEST_F(WordOutputTest, FivePagesFiveSections)
{
    photoPages(5, 2);
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.messages().isEmpty());
    const docx::Package package(target);
    ASSERT_TRUE(package.ok());
    const XmlDocument doc = package.document();
    ASSERT_FALSE(doc.isNull());
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//w:sectPr")).size(), 5);
    const QList<XmlNode> pages = docx::pageParagraphs(doc);
    ASSERT_EQ(pages.size(), 5);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(docx::pictureNames(pages[p]),
                  (QStringList{QStringLiteral("P%1.JPG").arg(2 * p + 1, 7, 10, QLatin1Char('0')),
                               QStringLiteral("P%1.JPG").arg(2 * p + 2, 7, 10, QLatin1Char('0'))}))
            << p;
        // The sections but the last end in their page's paragraph; the last stands at the body's end.
        EXPECT_EQ(pages[p].selectNodes(QStringLiteral("w:pPr/w:sectPr")).size(), p < 4 ? 1 : 0) << p;
    }
    for (const XmlNode& section : doc.selectNodes(QStringLiteral("//w:sectPr"))) {
        EXPECT_EQ(section.selectSingleNode(QStringLiteral("w:type")).attribute(QStringLiteral("w:val")), QStringLiteral("nextPage"));
        const XmlNode size = section.selectSingleNode(QStringLiteral("w:pgSz"));
        EXPECT_EQ(size.attribute(QStringLiteral("w:w")), QStringLiteral("11906"));
        EXPECT_EQ(size.attribute(QStringLiteral("w:h")), QStringLiteral("16838"));
        const XmlNode margins = section.selectSingleNode(QStringLiteral("w:pgMar"));
        EXPECT_EQ(margins.attribute(QStringLiteral("w:top")), QStringLiteral("1418")); // 2.5 cm = 70.9 pt
        EXPECT_EQ(margins.attribute(QStringLiteral("w:left")), QStringLiteral("1418"));
        EXPECT_EQ(margins.attribute(QStringLiteral("w:header")), QStringLiteral("851")); // 1.5 cm = 42.53 pt
        EXPECT_EQ(margins.attribute(QStringLiteral("w:footer")), QStringLiteral("992")); // 1.75 cm = 49.61 pt
        EXPECT_EQ(margins.attribute(QStringLiteral("w:gutter")), QStringLiteral("0"));
    }
    // The second cell of a page lies one cell and gap lower, relative to the page.
    const QList<XmlNode> offsets = pages[0].selectNodes(QStringLiteral(".//wp:positionV/wp:posOffset"));
    ASSERT_EQ(offsets.size(), 2);
    EXPECT_EQ(offsets[0].text().toLongLong(), emu(RoundHalfEven(kMargin / 567, 2)));
    EXPECT_EQ(offsets[1].text().toLongLong(),
              emu(RoundHalfEven((kMargin + style->CellTwipsHeight() + style->SeparatorTwips) / 567, 2)));
    EXPECT_EQ(pages[0].selectSingleNode(QStringLiteral(".//wp:positionV")).attribute(QStringLiteral("relativeFrom")),
              QStringLiteral("page"));
}

// B4 in landscape: the JIS size with its sides swapped.
TEST_F(WordOutputTest, LandscapeB4)
{
    photoPages(1, 1);
    AlbumWordExport word(sources(12, true));
    ASSERT_TRUE(word.MakeWordDocument(target));
    const XmlNode size = docx::Package(target).document().selectSingleNode(QStringLiteral("//w:sectPr/w:pgSz"));
    EXPECT_EQ(size.attribute(QStringLiteral("w:w")), QStringLiteral("20636"));
    EXPECT_EQ(size.attribute(QStringLiteral("w:h")), QStringLiteral("14570"));
    EXPECT_EQ(size.attribute(QStringLiteral("w:orient")), QStringLiteral("landscape"));
}

// A photo with five drawings gets its first three beside it, in the bottom quarter of its box.
TEST_F(WordOutputTest, FirstThreeOfFiveDrawingsBesideThePhoto)
{
    style->DraftEnabled = true;
    style->DraftLarge = false;
    photoPages(1, 1);
    for (int i = 1; i <= 5; ++i) {
        const QString name = QStringLiteral("D%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
        picture(draftFolder + name, 300, 300);
        reader.drafts[1] << name;
    }
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const XmlNode page = docx::pageParagraphs(docx::Package(target).document()).value(0);
    EXPECT_EQ(docx::pictureNames(page), (QStringList{QStringLiteral("P0000001.JPG"), QStringLiteral("D0000001.JPG"),
                                                       QStringLiteral("D0000002.JPG"), QStringLiteral("D0000003.JPG")}));
    const double w = style->PhotoTwipsWidth(false, QStringLiteral("3枚フォーマット")) / 567 * 0.95;
    const double h = style->PhotoTwipsHeight(false, false, QStringLiteral("3枚フォーマット")) / 567 * 0.95;
    const double left = RoundHalfEven(kMargin / 567, 2);
    const double wd = (w * 2 / 3 - w / 20) / 3;
    const QList<XmlNode> lefts = page.selectNodes(QStringLiteral(".//wp:positionH/wp:posOffset"));
    const QList<XmlNode> tops = page.selectNodes(QStringLiteral(".//wp:positionV/wp:posOffset"));
    ASSERT_EQ(lefts.size(), 4);
    EXPECT_EQ(lefts[1].text().toLongLong(), emu(left + w + w / 40));
    EXPECT_EQ(lefts[2].text().toLongLong(), emu(left + w + w / 40 + wd + wd / 40));
    EXPECT_EQ(tops[1].text().toLongLong(), emu(left + h - h / 4)); // the margins are equal: top = left
}

// A drawing name read from the album that leads out of the drawing folder is not followed, whatever lies there.
TEST_F(WordOutputTest, ADrawingNameLeadingOutOfItsFolderIsNotFollowed)
{
    style->DraftEnabled = true;
    style->DraftLarge = false;
    photoPages(1, 1);
    picture(draftFolder + QStringLiteral("D0000001.JPG"), 300, 300);
    picture(draftFolder + QStringLiteral("../D0000002.JPG"), 300, 300);
    reader.drafts[1] = {QStringLiteral("D0000001.JPG"), QStringLiteral("../D0000002.JPG")};
    AlbumWordExport word(sources());
    word.MakeWordDocument(target);
    const XmlNode page = docx::pageParagraphs(docx::Package(target).document()).value(0);
    EXPECT_FALSE(docx::pictureNames(page).contains(QStringLiteral("D0000002.JPG")));
}

// With names, a two-line value under a two-character caption goes on after 7 blanks; the text box has the photo
// font under its stored name, no border, and its top is measured from the top margin.
TEST_F(WordOutputTest, AttributeTextBox)
{
    style->PhotoPropertyListEnabled = true;
    style->PhotoPropertyNameEnabled = true;
    style->PhotoFontSize = 11;
    style->PhotoFontBold = true;
    choose({QStringLiteral("工種"), QStringLiteral("写真タイトル")});
    photoPages(1, 2);
    reader.rows[1] = {{column(QStringLiteral("工種")), QStringLiteral("土工\r\n掘削")},
                      {column(QStringLiteral("写真タイトル")), QStringLiteral("着手前")}};
    reader.rows[2] = {};
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const XmlNode page = docx::pageParagraphs(docx::Package(target).document()).value(0);
    const QList<QStringList> boxes = docx::textBoxes(page);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], (QStringList{QStringLiteral("工種:  土工"), QStringLiteral("       掘削"),
                                     QStringLiteral("写真タイトル:  着手前")}));
    EXPECT_EQ(boxes[1], (QStringList{QStringLiteral("工種:  "), QStringLiteral("写真タイトル:  ")}));
    const XmlNode font = page.selectSingleNode(QStringLiteral(".//w:txbxContent//w:rFonts"));
    EXPECT_EQ(font.attribute(QStringLiteral("w:eastAsia")), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(page.selectSingleNode(QStringLiteral(".//w:txbxContent//w:sz")).attribute(QStringLiteral("w:val")),
              QStringLiteral("22"));
    EXPECT_FALSE(page.selectSingleNode(QStringLiteral(".//w:txbxContent//w:b")).isNull());
    EXPECT_FALSE(page.selectSingleNode(QStringLiteral(".//wps:spPr/a:ln/a:noFill")).isNull());
    // The second cell's text box: cell top less the top margin.
    const QList<XmlNode> vertical = page.selectNodes(QStringLiteral(".//wps:wsp/ancestor::wp:anchor/wp:positionV"));
    ASSERT_EQ(vertical.size(), 2);
    EXPECT_EQ(vertical[1].attribute(QStringLiteral("relativeFrom")), QStringLiteral("margin"));
    EXPECT_EQ(vertical[1].firstChildElement().text().toLongLong(),
              emu(RoundHalfEven((kMargin + style->CellTwipsHeight() + style->SeparatorTwips) / 567 - kMargin / 567, 2)));
}

// A drawing's cell reads "参考図".
TEST_F(WordOutputTest, DrawingTextBoxReadsReference)
{
    style->PhotoPropertyListEnabled = true;
    choose({QStringLiteral("工種")});
    picture(draftFolder + QStringLiteral("D0000001.JPG"));
    PrintPageRecord page;
    page.PageNumber = 1;
    page.FileNames << QStringLiteral("D0000001.JPG");
    page.NohinFlags << false;
    data.PrintPageList.push_back(page);
    data.PrintPhotoList.push_back({QStringLiteral("D0000001.JPG")});
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const XmlNode paragraph = docx::pageParagraphs(docx::Package(target).document()).value(0);
    EXPECT_EQ(docx::textBoxes(paragraph), (QList<QStringList>{{QStringLiteral("参考図")}}));
}

// Every embedded picture has its relationship, its media part and a content type; a file used twice is one part.
TEST_F(WordOutputTest, EveryPictureHasRelationshipMediaAndContentType)
{
    style->DraftEnabled = true;
    photoPages(2, 2);
    picture(draftFolder + QStringLiteral("D0000001.png"), 120, 80, "PNG");
    reader.drafts[1] << QStringLiteral("D0000001.png");
    reader.drafts[3] << QStringLiteral("D0000001.png");
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const docx::Package package(target);
    const XmlDocument relationships = package.xml(QStringLiteral("word/_rels/document.xml.rels"));
    const XmlDocument types = package.xml(QStringLiteral("[Content_Types].xml"));
    ASSERT_FALSE(relationships.isNull());
    ASSERT_FALSE(types.isNull());
    EXPECT_FALSE(package.xml(QStringLiteral("_rels/.rels")).isNull());
    const QList<XmlNode> blips = package.document().selectNodes(QStringLiteral("//a:blip"));
    ASSERT_EQ(blips.size(), 6);
    QSet<QString> targets;
    for (const XmlNode& blip : blips) {
        const QString id = blip.attribute(QStringLiteral("r:embed"));
        const XmlNode rel = relationships.selectSingleNode(QStringLiteral("//*[@Id=$id]"), {{QStringLiteral("id"), id}});
        ASSERT_FALSE(rel.isNull()) << qPrintable(id);
        const QString part = QStringLiteral("word/") + rel.attribute(QStringLiteral("Target"));
        EXPECT_TRUE(package.has(part)) << qPrintable(part);
        const QString extension = part.section(QLatin1Char('.'), -1);
        EXPECT_FALSE(types.selectSingleNode(QStringLiteral("//*[@Extension=$e]"), {{QStringLiteral("e"), extension}}).isNull())
            << qPrintable(extension);
        targets.insert(part);
    }
    EXPECT_EQ(targets.size(), 5); // four photos and the one drawing
    // Every media part is a JPEG that Qt decodes.
    for (const QString& part : targets) {
        EXPECT_TRUE(part.endsWith(QLatin1String(".jpeg"))) << qPrintable(part);
        EXPECT_FALSE(QImage::fromData(package.part(part), "JPEG").isNull()) << qPrintable(part);
    }
    EXPECT_FALSE(types.selectSingleNode(QStringLiteral("//*[@PartName='/word/document.xml']")).isNull());
}

// A stop confirmed when page 3 of 10 is due saves 10 sections with the first two filled.
TEST_F(WordOutputTest, StopBeforePageThreeKeepsTwoPages)
{
    photoPages(10, 1);
    RecordingProgress progress;
    AlbumWordExport word(sources());
    word.progress = &progress;
    int cells = 0;
    word.yield = [&] {
        if (++cells == 2)
            progress.state.requestStop();
    };
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(word.Stopped());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("中止してもよろしいですか？")});
    EXPECT_EQ(progress.ended, 1);
    const XmlDocument doc = docx::Package(target).document();
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//w:sectPr")).size(), 10);
    const QList<XmlNode> pages = docx::pageParagraphs(doc);
    ASSERT_EQ(pages.size(), 10);
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(docx::pictureNames(pages[p]).size(), p < 2 ? 1 : 0) << p;
}

// "No" to the stop question goes on to the end.
TEST_F(WordOutputTest, StopAnsweredNoGoesOn)
{
    photoPages(3, 1);
    RecordingProgress progress;
    AlbumWordExport word(sources());
    word.progress = &progress;
    word.yield = [&] { progress.state.requestStop(); };
    seam.answer(MsgResult::No);
    seam.answer(MsgResult::No);
    ASSERT_TRUE(word.MakeWordDocument(target));
    EXPECT_FALSE(word.Stopped());
    EXPECT_EQ(docx::pageParagraphs(docx::Package(target).document()).size(), 3);
    EXPECT_EQ(progress.state.operation(), QStringLiteral("Word文書 作成完了"));
}

// A picture that cannot be read leaves its place empty, as in the PDF: the document holds every page and every other
// picture, nothing is said, and the picture is told with why for the dialog to name.
TEST_F(WordOutputTest, AnUnreadablePictureLeavesItsPlaceEmpty)
{
    photoPages(4, 1);
    const QString third = photoFolder + QStringLiteral("P0000003.JPG");
    fixtures::write(third, QByteArrayLiteral("not a picture"));
    RecordingProgress progress;
    AlbumWordExport word(sources());
    word.progress = &progress;
    gatherLeftOut(word);
    EXPECT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(left, QStringList{third + QStringLiteral(" : 写真ファイルが壊れています。")});
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(progress.state.operation(), QStringLiteral("Word文書 作成完了"));
    const XmlDocument doc = docx::Package(target).document();
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//w:sectPr")).size(), 4);
    const QList<XmlNode> pages = docx::pageParagraphs(doc);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(docx::pictureNames(pages[1]), QStringList{QStringLiteral("P0000002.JPG")});
    EXPECT_TRUE(docx::pictureNames(pages[2]).isEmpty());
    EXPECT_EQ(docx::pictureNames(pages[3]), QStringList{QStringLiteral("P0000004.JPG")});
}

// A damaged drawing is told as a drawing, in the PDF's words, whether in a cell of its own or printed small beside
// its photo; a missing one is told as not found (which nobody names), and its place stays empty too.
TEST_F(WordOutputTest, ADamagedDrawingIsToldAsADrawing)
{
    style->DraftEnabled = true;
    style->DraftLarge = false;
    style->PhotoPropertyListEnabled = true;
    choose({QStringLiteral("工種")});
    photoPages(1, 2);
    const QString beside = draftFolder + QStringLiteral("D0000001.JPG");
    fixtures::write(beside, QByteArrayLiteral("not a drawing"));
    picture(draftFolder + QStringLiteral("D0000002.JPG"), 300, 300);
    reader.drafts[1] = {QStringLiteral("D0000001.JPG"), QStringLiteral("D0000002.JPG"), QStringLiteral("D0000009.JPG")};
    const QString own = draftFolder + QStringLiteral("D0000003.JPG");
    fixtures::write(own, QByteArrayLiteral("not a drawing either"));
    PrintPageRecord page;
    page.PageNumber = 2;
    page.FileNames << QStringLiteral("D0000003.JPG");
    page.NohinFlags << false;
    data.PrintPageList.push_back(page);
    data.PrintPhotoList.push_back({QStringLiteral("D0000003.JPG")});
    AlbumWordExport word(sources());
    gatherLeftOut(word);
    EXPECT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(left, (QStringList{beside + QStringLiteral(" : ") + kDamagedDrawingText,
                                 draftFolder + QStringLiteral("D0000009.JPG : ") + kSourceNotFoundText,
                                 own + QStringLiteral(" : ") + kDamagedDrawingText}));
    const QList<XmlNode> pages = docx::pageParagraphs(docx::Package(target).document());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(docx::pictureNames(pages[0]), (QStringList{QStringLiteral("P0000001.JPG"), QStringLiteral("D0000002.JPG"),
                                                           QStringLiteral("P0000002.JPG")}));
    EXPECT_TRUE(docx::pictureNames(pages[1]).isEmpty());
    // The drawing's cell keeps its text box.
    EXPECT_EQ(docx::textBoxes(pages[1]), (QList<QStringList>{{QStringLiteral("参考図")}}));
}

// Three pages of three photos whose fifth (the second of page 2) cannot be read: its size cannot be read (no
// picture at all), only its pixels (a PNG cut short), it is a JPEG cut short or it may not be read. Its place stays
// empty and it is told with its reason; the rest of its cell (its text box) and every other cell and page are there.
struct UnreadableCase {
    const char* name;
    QByteArray (*bytes)();
    int readError; // the error the read seam gives
    const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class WordUnreadableTest : public WordOutputTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(WordUnreadableTest, ItsPlaceStaysEmptyAndTheRestIsThere)
{
    const UnreadableCase& c = GetParam();
    style->PhotoPropertyListEnabled = true;
    choose({QStringLiteral("写真タイトル")});
    photoPages(3, 3);
    for (qint32 n = 1; n <= 9; ++n)
        reader.rows[n] = {{column(QStringLiteral("写真タイトル")), QStringLiteral("写真%1").arg(n)}};
    const QString fifth = photoFolder + QStringLiteral("P0000005.JPG");
    fixtures::write(fifth, c.bytes());
    struct Guard {
        ~Guard() { setReadFault({}); }
    } guard;
    setReadFault([&](const QString& path) { return path == fifth ? c.readError : 0; });
    RecordingProgress progress;
    AlbumWordExport word(sources());
    word.progress = &progress;
    gatherLeftOut(word);
    EXPECT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(left, QStringList{fifth + QStringLiteral(" : ") + QString::fromUtf8(c.reason)});
    EXPECT_EQ(progress.ended, 1);
    const XmlDocument doc = docx::Package(target).document();
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//w:sectPr")).size(), 3);
    const QList<XmlNode> pages = docx::pageParagraphs(doc);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(docx::pictureNames(pages[0]).size(), 3);
    EXPECT_EQ(docx::pictureNames(pages[1]), (QStringList{QStringLiteral("P0000004.JPG"), QStringLiteral("P0000006.JPG")}));
    EXPECT_EQ(docx::textBoxes(pages[1]),
              (QList<QStringList>{{QStringLiteral("写真タイトル:  写真4")}, {QStringLiteral("写真タイトル:  写真5")},
                                  {QStringLiteral("写真タイトル:  写真6")}}));
    EXPECT_EQ(docx::pictureNames(pages[2]).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WordUnreadableTest,
    ::testing::Values(UnreadableCase{"no picture", [] { return QByteArrayLiteral("not a picture"); }, 0,
                                     "写真ファイルが壊れています。"},
                      UnreadableCase{"PNG cut short",
                                     [] {
                                         // A PNG whose header (and so its size) reads, its pixels cut off.
                                         const QByteArray png =
                                             fixtures::encode(fixtures::twoColourImage(400, 300), "PNG");
                                         return png.left(png.size() / 2);
                                     },
                                     0, "写真ファイルが壊れています。"},
                      UnreadableCase{"JPEG cut short", &fixtures::cutShortJpeg, 0, "写真ファイルが壊れています。"},
                      UnreadableCase{"no permission", [] { return fixtures::noisyJpeg(); }, EACCES,
                                     "ファイルを読み込む権限がありません。"},
                      // The disk of the album failing its read (a checksum error): a read, not a save, failed.
                      UnreadableCase{"IO error", [] { return fixtures::noisyJpeg(); }, EIO,
                                     "ファイルを読み込めません。(Input/output error)"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) {
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

// A photo that cannot be read, and the document cannot be saved: its folder is gone, or a link stands at its name.
// The photo is told for its place left empty; the failure says the document could not be saved and why (naming the
// file); nothing is left at the name, and the link and what it leads to stay.
struct UnsavedCase {
    const char* name;
    bool link; // a link at the name, else the name in a missing folder
};

void PrintTo(const UnsavedCase& c, std::ostream* os)
{
    *os << c.name;
}

class WordUnsavedTest : public WordOutputTest, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(WordUnsavedTest, SaysThatNoDocumentExists)
{
    const UnsavedCase& c = GetParam();
    photoPages(3, 1);
    const QString second = photoFolder + QStringLiteral("P0000002.JPG");
    struct Guard {
        ~Guard() { setReadFault({}); }
    } guard;
    setReadFault([&](const QString& path) { return path == second ? EIO : 0; });
    const QString elsewhere = state.dir() + QStringLiteral("/他の文書.docx");
    QString path = state.dir() + QStringLiteral("/無い/出力.docx");
    if (c.link) {
        path = target;
        fixtures::write(elsewhere, QByteArrayLiteral("someone's document"));
        ASSERT_TRUE(QFile::link(elsewhere, path));
    }
    AlbumWordExport word(sources());
    gatherLeftOut(word);
    EXPECT_FALSE(word.MakeWordDocument(path));
    EXPECT_EQ(left, QStringList{second + QStringLiteral(" : ") + ReadFailureReason(EIO)});
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.messages()[0].text;
    EXPECT_TRUE(text.startsWith(kWordFailedText)) << qPrintable(text);
    EXPECT_TRUE(text.contains(path)) << qPrintable(text); // the save's reason names the file
    EXPECT_FALSE(text.contains(QStringLiteral("保存した文書には"))) << qPrintable(text);
    EXPECT_EQ(seam.messages()[0].title, kWordFailedTitle);
    if (c.link) {
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_EQ(testsupport::readFile(elsewhere), QByteArrayLiteral("someone's document"));
    } else {
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, WordUnsavedTest,
                         ::testing::Values(UnsavedCase{"MissingFolder", false}, UnsavedCase{"LinkAtItsName", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class WordUnusableTest : public WordOutputTest, public ::testing::WithParamInterface<fixtures::AtName> {};

// What stands at the fifth photo's name in place of its file (a FIFO nobody writes into, a device, a folder, a link
// out of the album, a picture of each type cut short): its place stays empty and it is told with its reason; the
// document holds all three pages.
TEST_P(WordUnusableTest, ItsPlaceStaysEmptyNamingItsReason)
{
    photoPages(3, 3);
    const QString fifth = photoFolder + QStringLiteral("P0000005.JPG");
    ASSERT_TRUE(fixtures::putAtName(fifth, GetParam()));
    AlbumWordExport word(sources());
    gatherLeftOut(word);
    EXPECT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(left, QStringList{fifth + QStringLiteral(" : ") + fixtures::reasonAtName(GetParam())});
    const QList<XmlNode> pages = docx::pageParagraphs(docx::Package(target).document());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(docx::pictureNames(pages[1]), (QStringList{QStringLiteral("P0000004.JPG"), QStringLiteral("P0000006.JPG")}));
}

INSTANTIATE_TEST_SUITE_P(Names, WordUnusableTest, ::testing::ValuesIn(fixtures::kEveryAtName),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

class WordInsideTest : public WordOutputTest, public ::testing::WithParamInterface<fixtures::Inside> {};

// A large fifth photo damaged where its ends do not show it (a read that fails halfway, a marker that belongs nowhere
// or a second start of image in its scan, a scan that ends early, which only its decode meets as its picture is
// made): its place stays empty and it is told with its reason; the document holds all three pages.
TEST_P(WordInsideTest, ItsPlaceStaysEmptyNamingItsReason)
{
    photoPages(3, 3);
    const QString fifth = photoFolder + QStringLiteral("P0000005.JPG");
    const fixtures::InsideDamage damage(fifth, GetParam());
    AlbumWordExport word(sources());
    gatherLeftOut(word);
    EXPECT_TRUE(word.MakeWordDocument(target));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
    EXPECT_EQ(left, QStringList{fifth + QStringLiteral(" : ") + fixtures::reasonOf(GetParam())});
    const QList<XmlNode> pages = docx::pageParagraphs(docx::Package(target).document());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(docx::pictureNames(pages[1]), (QStringList{QStringLiteral("P0000004.JPG"), QStringLiteral("P0000006.JPG")}));
}

INSTANTIATE_TEST_SUITE_P(Damage, WordInsideTest, ::testing::ValuesIn(fixtures::kEveryInsideDecoded),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

// A target that cannot be written is reported: none is left in a missing folder, and a directory in its place stays.
TEST_F(WordOutputTest, UnwritableTargetIsReported)
{
    photoPages(1, 1);
    const QString missing = state.dir() + QStringLiteral("/無い/出力.docx");
    EXPECT_FALSE(AlbumWordExport(sources()).MakeWordDocument(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    const QString directory = state.dir() + QStringLiteral("/既存.docx");
    ASSERT_TRUE(QDir().mkpath(directory + QStringLiteral("/中身")));
    EXPECT_FALSE(AlbumWordExport(sources()).MakeWordDocument(directory));
    EXPECT_TRUE(QFileInfo(directory + QStringLiteral("/中身")).isDir());
    ASSERT_EQ(seam.messages().size(), 2);
    for (const MessageRequest& m : seam.messages())
        EXPECT_TRUE(m.text.startsWith(kWordFailedText)) << qPrintable(m.text);
    // Nothing half-written is left beside them.
    EXPECT_TRUE(QDir(state.dir()).entryList({QStringLiteral("既存.docx.*")}, QDir::Files).isEmpty());
}

class WordFullMediumTest : public ::testing::TestWithParam<testsupport::MediumKind> {
protected:
    testsupport::CleanState state;
};

// A document of three pictures of noise saved onto a medium that fills part-way (64 KB left): the save fails with
// libzip's failure told in the program's words, naming the file with the medium's reason; nothing of the new file is
// left, and the file of that name keeps its bytes.
TEST_P(WordFullMediumTest, TheSaveIsToldNamingTheFileAndLeavesNothing)
{
    testsupport::FullMedium medium(GetParam(), state.dir(), 64 * 1024);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    WordDocument document;
    WordDocument::SectionSetup setup;
    setup.paper = QSizeF(595, 842);
    setup.margins = QMarginsF(50, 50, 50, 50);
    document.setSectionSetup(setup);
    document.setSectionCount(3);
    for (int s = 0; s < 3; ++s) {
        document.goToSection(s);
        document.addPicture(QStringLiteral("P%1.JPG").arg(s),
                            fixtures::noisyJpeg(false, QSize(400, 300), 95, unsigned(s)), QRectF(50, 50, 300, 225));
    }
    const QString path = medium.folder() + QStringLiteral("/写真帳.docx");
    medium.putOld(path, "old");
    bool saved = true;
    medium.run([&] { saved = document.save(path); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(document.errorString(), medium.refusal(path));
    EXPECT_EQ(medium.files(), QStringList{QStringLiteral("写真帳.docx")});
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
}

// The same document with the temporary folder full (TMPDIR on that medium, the document's own folder elsewhere):
// the pictures the document holds until its save find no room there. The save fails saying so - a temporary folder
// without room named as such, any other refusal naming the work file with its reason - and leaves nothing.
TEST_P(WordFullMediumTest, AFullTemporaryFolderIsToldAsSuch)
{
    testsupport::FullMedium medium(GetParam(), state.dir(), 64 * 1024);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    const QString path = state.dir() + QStringLiteral("/写真帳.docx");
    QString said;
    bool saved = true;
    {
        const testsupport::EnvVar tmpdir("TMPDIR", QFile::encodeName(medium.folder()));
        QDir().mkpath(medium.folder());
        medium.run([&] {
            WordDocument document;
            WordDocument::SectionSetup setup;
            setup.paper = QSizeF(595, 842);
            setup.margins = QMarginsF(50, 50, 50, 50);
            document.setSectionSetup(setup);
            document.setSectionCount(3);
            for (int s = 0; s < 3; ++s) {
                document.goToSection(s);
                document.addPicture(QStringLiteral("P%1.JPG").arg(s),
                                    fixtures::noisyJpeg(false, QSize(400, 300), 95, unsigned(s)),
                                    QRectF(50, 50, 300, 225));
            }
            saved = document.save(path);
            said = document.errorString();
        });
    }
    EXPECT_FALSE(saved);
    if (GetParam() == testsupport::MediumKind::SmallFileSystem) {
        EXPECT_EQ(said, medium.folder() + QStringLiteral(" : 一時フォルダの空き容量が足りません。"));
    } else {
        // A file-size limit: the work file that crossed it, with the system's reason.
        EXPECT_TRUE(said.startsWith(QDir::toNativeSeparators(medium.folder()) + QLatin1Char('/'))) << qPrintable(said);
        EXPECT_TRUE(said.endsWith(QStringLiteral(" : ") + platform::writeFailureText(QString(), EFBIG)))
            << qPrintable(said);
    }
    EXPECT_FALSE(said.contains(QStringLiteral("Unknown error")));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(medium.files(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Media, WordFullMediumTest, ::testing::ValuesIn(testsupport::kEveryMediumKind),
                         [](const auto& info) { return testsupport::nameOf(info.param); });

// A camera-sized photo is held at 300 ppi of its box, not as its whole file: the picture's pixels are the box's
// size at 300 ppi (never more), and a small picture keeps its own size.
TEST_F(WordOutputTest, PicturesAreHeldAtThreeHundredPpiOfTheirBox)
{
    photoPages(1, 2);
    picture(photoFolder + QStringLiteral("P0000001.JPG"), 4000, 3000);
    picture(photoFolder + QStringLiteral("P0000002.JPG"), 120, 90);
    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const docx::Package package(target);
    const XmlNode page = docx::pageParagraphs(package.document()).value(0);
    const QList<QImage> images = docx::pictures(package, page);
    ASSERT_EQ(images.size(), 2);
    const QList<XmlNode> extents = page.selectNodes(QStringLiteral(".//wp:extent"));
    ASSERT_EQ(extents.size(), 2);
    const double widthInches = extents[0].attribute(QStringLiteral("cx")).toDouble() / 914400;
    ASSERT_GT(widthInches, 1);
    EXPECT_NEAR(images[0].width(), widthInches * 300, 2);
    EXPECT_LT(images[0].width(), 4000);
    EXPECT_EQ(images[1].size(), QSize(120, 90));
    // The camera photo's part is a fraction of its file.
    EXPECT_LT(package.part(QStringLiteral("word/media/image1.jpeg")).size(),
              QFileInfo(photoFolder + QStringLiteral("P0000001.JPG")).size() / 4);
}

// A photo whose four quadrants differ, stored 96 × 48 with the Exif orientation of the case.
class WordOrientationTest : public WordOutputTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr QRgb colours[4] = {qRgb(230, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 230), qRgb(230, 230, 30)};

    static int distance(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    static QImage quadrants()
    {
        QImage image(96, 48, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, colours[(y < 24 ? 0 : 2) + (x < 48 ? 0 : 1)]);
        }
        return image;
    }

    // The colour at the centre of each quadrant of a picture brought to 32 × 32, in reading order.
    static QList<QRgb> quadrantColours(const QImage& image)
    {
        const QImage small = image.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return {small.pixel(8, 8), small.pixel(24, 8), small.pixel(8, 24), small.pixel(24, 24)};
    }
};

// Each of the eight orientations comes out upright as the PDF's picture of the same cell: the same proportions, the
// same colour in each quadrant, and a box of the upright picture's shape.
TEST_P(WordOrientationTest, PhotoIsUprightAsInThePdf)
{
    const int orientation = GetParam();
    const QString file = QStringLiteral("P0000001.JPG");
    fixtures::write(photoFolder + file, fixtures::encode(quadrants(), "JPEG", 95));
    fixtures::setOrientation(photoFolder + file, uint16_t(orientation));
    PrintPageRecord record;
    record.PageNumber = 1;
    record.FileNames << file;
    record.NohinFlags << true;
    data.PrintPageList.push_back(record);
    data.PrintPhotoList.push_back({file});

    AlbumWordExport word(sources());
    ASSERT_TRUE(word.MakeWordDocument(target));
    const docx::Package package(target);
    const XmlNode page = docx::pageParagraphs(package.document()).value(0);
    const QList<QImage> images = docx::pictures(package, page);
    ASSERT_EQ(images.size(), 1);
    const QImage& inWord = images[0];
    ASSERT_FALSE(inWord.isNull());

    // The PDF's picture of the cell: the page rendered off-screen and its picture decoded as the PDF decodes it.
    AlbumPageRenderer renderer;
    renderer.yield = {};
    renderer.sources = sources().album;
    renderer.offscreen.document.paperSize = QSizeF(11906, 16838);
    renderer.offscreen.document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    renderer.RenderToPreview = false;
    renderer.SetPreview(0, 1, 1, 1);
    ASSERT_EQ(renderer.offscreen.document.pageCount(), 1);
    const PicturePageOp* cell = nullptr;
    for (const PageOp& op : renderer.offscreen.document.pages[0].ops) {
        if (const auto* p = std::get_if<PicturePageOp>(&op); p && !cell)
            cell = p;
    }
    ASSERT_NE(cell, nullptr);
    const QImage inPdf = PagePainter::DecodePicture(*cell, kPrintPictureDpi, kPrintPictureDpi);
    ASSERT_FALSE(inPdf.isNull());

    const bool turned = orientation >= 5;
    EXPECT_EQ(inWord.width() > inWord.height(), !turned) << orientation;
    EXPECT_NEAR(double(inWord.width()) / inWord.height(), double(inPdf.width()) / inPdf.height(), 0.05) << orientation;
    // The stored quadrants (top left, top right, bottom left, bottom right) as each orientation shows them.
    const int shown[9][4] = {{}, {0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
                             {0, 2, 1, 3}, {2, 0, 3, 1}, {3, 1, 2, 0}, {1, 3, 0, 2}};
    const QList<QRgb> word4 = quadrantColours(inWord);
    const QList<QRgb> pdf4 = quadrantColours(inPdf);
    for (int q = 0; q < 4; ++q) {
        EXPECT_LT(distance(word4[q], pdf4[q]), 60) << "orientation " << orientation << " quadrant " << q;
        EXPECT_LT(distance(word4[q], colours[shown[orientation][q]]), 90) << "orientation " << orientation << " quadrant " << q;
    }
    // The box is the upright picture's shape, as the PDF's box is.
    const XmlNode extent = page.selectSingleNode(QStringLiteral(".//wp:extent"));
    const double boxRatio = extent.attribute(QStringLiteral("cx")).toDouble() / extent.attribute(QStringLiteral("cy")).toDouble();
    EXPECT_NEAR(boxRatio, cell->box.width() / cell->box.height(), 0.02) << orientation;
}

INSTANTIATE_TEST_SUITE_P(ExifOrientations, WordOrientationTest, ::testing::Range(1, 9));

} // namespace printing_WordOutputTest
using namespace printing_WordOutputTest;
