// The album page renderer's geometry and texts, asserted on the page model it records: cell origins and insets,
// pictures fitted by their own size, drawings and blackboard images beside a photo, the attribute block with its
// prefixes, wrapping and limits, delivery file names, page numbers, headers and footers, the blackboard list and
// progress mode.
#include "../album/AlbumFileFixture.h"
#include "../photolist/ImageFixtures.h"
#include "PageOps.h"
#include "PrintFakes.h"

#include "album/ReportStyle.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/PageDataReader.h"
#include "printing/PrintData.h"

#include "TestSupport.h"

#include <QDir>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace printing_PageRendererTest {

using printfakes::FakeReader;
using printfakes::RecordingProgress;

constexpr double kPaperWidth = 11906;
constexpr double kPaperHeight = 16838;
constexpr double kMargin = 1418;

class PageRendererTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString photoFolder;
    QString draftFolder;
    QString boardFolder;
    std::shared_ptr<ReportStyle> style = std::make_shared<ReportStyle>(QString());
    PrintData data;
    FakeReader reader;
    AlbumPageRenderer renderer;
    double textHeight = 0;

    void SetUp() override
    {
        const QString files = state.dir() + QStringLiteral("/Album.Files/");
        photoFolder = files + QStringLiteral("Photo/");
        draftFolder = files + QStringLiteral("Draft/");
        boardFolder = files + QStringLiteral("Board/");
        const QString templateFolder = state.dir() + QStringLiteral("/Template/");
        albumfile::writeTemplate(templateFolder + albumfile::kTemplateName, albumfile::fixtureAlbumItems(),
                                 albumfile::fixturePhotoItems());

        style->PhotoFontName = QStringLiteral("ＭＳ ゴシック");
        style->PhotoFontSize = 10;
        style->MarginTwipsTop = style->MarginTwipsLeft = style->MarginTwipsBottom = style->MarginTwipsRight = float(kMargin);
        style->DraftEnabled = false;
        style->PhotoPropertyListEnabled = true;
        style->PhotoPropertyNameEnabled = true;
        style->PageNumberEnabled = true;

        renderer.yield = {};
        AlbumPageSources& s = renderer.sources;
        s.printData = &data;
        s.style = style;
        s.photoFolder = photoFolder;
        s.draftFolder = draftFolder;
        s.templateFolder = templateFolder;
        s.templateName = albumfile::kTemplateName;
        s.reader = &reader;
        s.formatListText = QStringLiteral("3枚フォーマット");
        for (PageTarget* t : {&renderer.preview, &renderer.offscreen}) {
            t->document.paperSize = QSizeF(kPaperWidth, kPaperHeight);
            t->document.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
        }
        textHeight = QFontMetricsF(PageFont{QStringLiteral("ＭＳ ゴシック"), 10}.font()).height();
    }

    // A photo file of `width` × `height` in the photo folder (or another folder).
    void photo(const QString& fileName, int width = 400, int height = 300, const QString& folder = QString(),
               const char* format = "JPEG")
    {
        fixtures::writeImage((folder.isEmpty() ? photoFolder : folder) + fileName, fixtures::twoColourImage(width, height),
                             format);
    }

    // The layout's chosen attributes: key and caption, value 1.
    void choose(const QStringList& keys)
    {
        auto list = std::make_shared<PropertyList>();
        for (const QString& k : keys) {
            PropertyPtr p = list->Add();
            p->setKey(k);
            p->setCaption(k);
            p->setValue(QStringLiteral("1"));
        }
        style->setPhotoPropertyList(list);
    }

    // A page of the page list: numbered `number`, cells with their delivery flags.
    void page(qint32 number, const QStringList& files, const QList<bool>& delivery = {})
    {
        PrintPageRecord p;
        p.PageNumber = number;
        p.FileNames = files;
        for (qsizetype i = 0; i < files.size(); ++i)
            p.NohinFlags << delivery.value(i, true);
        data.PrintPageList.push_back(p);
        for (const QString& f : files)
            data.PrintPhotoList.push_back({f});
    }

    void layout(const QString& format, qint16 rows, qint16 columns)
    {
        style->FormatName = format;
        style->PhotoCountVertical = rows;
        style->PhotoCountHorizontal = columns;
    }

    const Page& rendered(int index = 0) const { return renderer.preview.document.pages.at(size_t(index)); }

    double cellWidth() const
    {
        return (kPaperWidth - 2 * kMargin - (style->PhotoCountHorizontal - 1) * style->SeparatorTwips)
            / style->PhotoCountHorizontal;
    }
    double cellHeight() const
    {
        return (kPaperHeight - 2 * kMargin - (style->PhotoCountVertical - 1) * style->SeparatorTwips)
            / style->PhotoCountVertical;
    }
};

// Three rows of one column with attributes: the photo box is 3/5 of the cell, inset 100 twips; the text starts 200
// twips right of the box and 100 below the cell top; the second cell lies one cell and one gap lower.
TEST_F(PageRendererTest, ThreePhotosWithAttributes)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    choose({QStringLiteral("写真タイトル")});
    photo(QStringLiteral("P0000001.JPG"));
    photo(QStringLiteral("P0000002.JPG"));
    reader.rows[1] = {{QStringLiteral("PCol10"), QStringLiteral("床掘り")}};
    page(1, {QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    ASSERT_EQ(renderer.preview.document.pageCount(), 1);
    const std::vector<PicturePageOp> pics = pictures(rendered());
    ASSERT_EQ(pics.size(), 2u);
    const double box = cellWidth() * 3 / 5 - 100;
    EXPECT_DOUBLE_EQ(pics[0].box.left(), kMargin + 100);
    EXPECT_DOUBLE_EQ(pics[0].box.top(), kMargin + 100);
    EXPECT_NEAR(pics[0].box.width(), box, 0.01);               // a 4:3 photo fills the box's width
    EXPECT_NEAR(pics[0].box.height(), box * 3 / 4, 0.01);
    EXPECT_EQ(pics[0].tag, QStringLiteral("P0000001.JPG,1"));
    EXPECT_EQ(pics[1].tag, QStringLiteral("P0000002.JPG,0"));
    EXPECT_NEAR(pics[1].box.top(), kMargin + cellHeight() + style->SeparatorTwips + 100, 0.01);

    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_EQ(t.size(), 2u);
    const double left = kMargin + 100 + box + 200;
    EXPECT_EQ(t[0].text, QStringLiteral("写真タイトル"));
    EXPECT_NEAR(t[0].at.x(), left, 0.01);
    EXPECT_NEAR(t[0].at.y(), kMargin + 100, 0.01);
    EXPECT_EQ(t[1].text, QStringLiteral(":床掘り"));
    EXPECT_GT(t[1].at.x(), left);
    EXPECT_EQ(t[0].font.name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(renderer.PageTotal, 1);
    EXPECT_EQ(renderer.CurrentPage, 1);
}

// Four drawings beside a photo: the first three in a row in the bottom quarter of the photo's box, each keeping
// its own shape; the text stops above them, and the run says once that text did not fit.
TEST_F(PageRendererTest, DrawingsBesideThePhoto)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    style->DraftEnabled = true;
    style->DraftLarge = false;
    choose({QStringLiteral("写真タイトル"), QStringLiteral("工種"), QStringLiteral("種別"), QStringLiteral("細別"),
            QStringLiteral("写真区分")});
    photo(QStringLiteral("P0000001.JPG"), 400, 300);
    QStringList drafts;
    for (int i = 1; i <= 4; ++i) {
        drafts << QStringLiteral("D%1.JPG").arg(i);
        photo(drafts.last(), 100, 400, draftFolder);
    }
    reader.drafts[1] = drafts;
    const QString longText = QString(60, QChar(0x6587)); // many lines of text
    reader.rows[1] = {{QStringLiteral("PCol10"), longText}, {QStringLiteral("PCol7"), longText},
                      {QStringLiteral("PCol8"), longText}, {QStringLiteral("PCol9"), longText},
                      {QStringLiteral("PCol6"), longText}};
    page(1, {QStringLiteral("P0000001.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    const std::vector<PicturePageOp> pics = pictures(rendered());
    ASSERT_EQ(pics.size(), 4u); // the photo and three drawings
    const double w = cellWidth() * 3 / 5 - 100;
    const double h = cellHeight() - 100;
    const double yPicture = kMargin + 100;
    const double yDrawings = yPicture + h - h / 4;
    double previousRight = kMargin + 100 + w;
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_NEAR(pics[i].box.top(), yDrawings, 0.01) << i;
        EXPECT_GT(pics[i].box.left(), previousRight - 0.01) << i; // left to right
        EXPECT_LE(pics[i].box.bottom(), yPicture + h + 0.01) << i;
        EXPECT_NEAR(pics[i].box.width() / pics[i].box.height(), 0.25, 1e-9) << i; // a 100 × 400 drawing stays 1:4
        EXPECT_EQ(pics[i].tag, QStringLiteral("P0000001.JPG,1"));
        previousRight = pics[i].box.right();
    }
    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_FALSE(t.empty());
    for (const TextPageOp& op : t)
        EXPECT_LE(op.at.y() + textHeight, yDrawings + 0.01) << op.text.toStdString();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("領域内に収まりきらない文字があります。")});
}

// A value of three lines with names: ":" before the first line, a blank before the others, each line one text
// height and 30 twips lower; underline and item frame as the layout asks.
// Names read from the album that lead out of the photo or drawing folder are not followed, whatever lies there:
// their places stay empty.
TEST_F(PageRendererTest, NamesLeadingOutOfTheirFolderAreNotFollowed)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    style->DraftEnabled = true;
    style->DraftLarge = false;
    photo(QStringLiteral("P0000001.JPG"));
    QDir().mkpath(photoFolder + QStringLiteral("P"));
    QDir().mkpath(draftFolder);
    const QString files = state.dir() + QStringLiteral("/Album.Files/");
    photo(QStringLiteral("D0000001.JPG"), 100, 400, files);
    photo(QStringLiteral("P0000009.JPG"), 400, 300, files);
    reader.drafts[1] = {QStringLiteral("../D0000001.JPG")};
    page(1, {QStringLiteral("P0000001.JPG"), QStringLiteral("P/../../P0000009.JPG")});
    renderer.SetPreview(0, 1, 1, 1);
    const std::vector<PicturePageOp> pics = pictures(rendered());
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].file, NativePath(photoFolder + QStringLiteral("P0000001.JPG")));
}

TEST_F(PageRendererTest, MultiLineValueWithNames)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    style->PhotoPropertyLine = true;
    choose({QStringLiteral("写真タイトル")});
    photo(QStringLiteral("P0000001.JPG"));
    reader.rows[1] = {{QStringLiteral("PCol10"), QStringLiteral("一行目\r\n二行目\r\n三行目")}};
    page(1, {QStringLiteral("P0000001.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_EQ(t.size(), 4u);
    const double top = kMargin + 100;
    EXPECT_EQ(t[1].text, QStringLiteral(":一行目"));
    EXPECT_EQ(t[2].text, QStringLiteral(" 二行目"));
    EXPECT_EQ(t[3].text, QStringLiteral(" 三行目"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(t[size_t(i)].at.y(), top + (i - 1) * (textHeight + 30), 0.01) << i;
    EXPECT_DOUBLE_EQ(t[2].at.x(), t[1].at.x());
    // The underline of the first line lies 30 twips lower than those of the others.
    const std::vector<LinePageOp> lines = opsOf<LinePageOp>(rendered());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0].from.y(), top + textHeight + 30, 0.01);
    EXPECT_NEAR(lines[1].from.y(), top + (textHeight + 30) + textHeight, 0.01);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A column too narrow for one character drops the rest of each attribute; the run ends with one message.
TEST_F(PageRendererTest, NarrowColumnDropsTheAttribute)
{
    layout(LayoutFormat::Free, 1, 8);
    style->PhotoPropertyNameEnabled = false;
    choose({QStringLiteral("写真タイトル"), QStringLiteral("工種")});
    photo(QStringLiteral("P0000001.JPG"));
    photo(QStringLiteral("P0000002.JPG"));
    for (qint32 n : {1, 2})
        reader.rows[n] = {{QStringLiteral("PCol10"), QStringLiteral("表題")}, {QStringLiteral("PCol7"), QStringLiteral("工種")}};
    page(1, {QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    EXPECT_TRUE(texts(rendered()).empty());
    EXPECT_TRUE(renderer.TextOverflow);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("領域内に収まりきらない文字があります。")});
}

// A value wider than the column wraps onto further lines within the column.
TEST_F(PageRendererTest, WideValueWraps)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    style->PhotoPropertyNameEnabled = false;
    choose({QStringLiteral("写真タイトル")});
    photo(QStringLiteral("P0000001.JPG"));
    reader.rows[1] = {{QStringLiteral("PCol10"), QString(20, QChar(0x6587))}};
    page(1, {QStringLiteral("P0000001.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_GE(t.size(), 2u);
    const double limit = cellWidth() * 3 / 5 * 2 / 3 - 300;
    const QFontMetricsF metrics(PageFont{QStringLiteral("ＭＳ ゴシック"), 10}.font());
    QString joined;
    for (const TextPageOp& op : t) {
        EXPECT_LT(metrics.horizontalAdvance(op.text.trimmed()), limit) << op.text.toStdString();
        joined += op.text.trimmed();
    }
    EXPECT_EQ(joined, QString(20, QChar(0x6587)));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Page numbers run from StartPage: pages before it carry white numbers; header and footer texts by the position.
TEST_F(PageRendererTest, PageNumbersHeadersAndFooters)
{
    layout(LayoutFormat::Free, 1, 1);
    style->PhotoPropertyListEnabled = false;
    style->StartPage = 3;
    style->PageNumberStart = 1;
    style->PageNPosition = QStringLiteral("中央下");
    style->PageNPrefixStr = QStringLiteral("No.");
    for (int i = 1; i <= 3; ++i)
        page(i, {QStringLiteral("P000000%1.JPG").arg(i)});
    renderer.preview.footerDistance = 567;
    renderer.SetPreview(0, 1, 3, 1);

    ASSERT_EQ(renderer.preview.document.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const PageBand& footer = rendered(i).footer;
        const QStringList lines = footer.centre.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << i;
        EXPECT_EQ(lines[1].trimmed(), QStringLiteral("No.") + QString::number(i + 1 + 1 - 3)) << i;
        EXPECT_EQ(footer.colour, i < 2 ? QColor(Qt::white) : QColor(Qt::black)) << i;
        EXPECT_DOUBLE_EQ(footer.distance, 567);
        EXPECT_TRUE(rendered(i).header.centre.trimmed().isEmpty());
    }
    EXPECT_EQ(rendered(2).footer.centre.split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("No.1"));

    // "中央下" with a footer text: the text, then the number below it.
    style->PhotoChkFooter = true;
    style->PhotoTxtFooter = QStringLiteral("工事写真帳");
    renderer.SetPreview(0, 3, 3, 3);
    EXPECT_EQ(rendered().footer.centre, QStringLiteral(" 工事写真帳\nNo.1 "));

    // Without page numbers: the header text alone, and nothing in the footer when its box is not ticked.
    style->PageNumberEnabled = false;
    style->PhotoChkheader = true;
    style->PhotoTxtHeader = QStringLiteral("見出し");
    style->PhotoChkFooter = false;
    renderer.SetPreview(0, 1, 1, 1);
    EXPECT_EQ(rendered().header.text(), QStringLiteral("見出し"));
    EXPECT_EQ(rendered().header.left, QStringLiteral("見出し"));
    EXPECT_TRUE(rendered().footer.isEmpty());
}

// The page-number positions put the number and the text into the three parts.
TEST_F(PageRendererTest, PageNumberPositions)
{
    layout(LayoutFormat::Free, 1, 1);
    style->PhotoPropertyListEnabled = false;
    style->PhotoChkheader = style->PhotoChkFooter = true;
    style->PhotoTxtHeader = QStringLiteral("H");
    style->PhotoTxtFooter = QStringLiteral("F");
    page(4, {QStringLiteral("P0000001.JPG")});
    struct Case {
        const char* position;
        const char* header;
        const char* footer;
    };
    const Case cases[] = {
        {"右上", "|H| 4 ", "| F |"},
        {"左上", " 4 |H|", "| F |"},
        {"中央上", "| 4\nH |", "| F |"},
        {"右下", "| H |", "|F| 4 "},
        {"左下", "| H |", " 4 |F|"},
        {"中央下", "| H |", "| F\n4 |"},
    };
    for (const Case& c : cases) {
        style->PageNPosition = QString::fromUtf8(c.position);
        renderer.SetPreview(0, 1, 1, 1);
        EXPECT_EQ(rendered().header.text(), QString::fromUtf8(c.header)) << c.position;
        EXPECT_EQ(rendered().footer.text(), QString::fromUtf8(c.footer)) << c.position;
    }
}

// Pages 5 to 7 make a three-page document numbered as pages 5, 6 and 7; the first cell's tag ends in ",1".
TEST_F(PageRendererTest, RangeOfPages)
{
    layout(LayoutFormat::Free, 1, 2);
    style->PhotoPropertyListEnabled = false;
    int n = 0;
    for (int p = 1; p <= 7; ++p) {
        QStringList files;
        for (int c = 0; c < 2; ++c)
            files << QStringLiteral("P%1.JPG").arg(p == 5 && c == 0 ? 12 : 100 + ++n, 7, 10, QLatin1Char('0'));
        page(p, files);
    }
    photo(QStringLiteral("P0000012.JPG"));
    photo(data.PrintPageList[4].FileNames[1]);
    renderer.RenderToPreview = false;
    renderer.SetPreview(0, 5, 7, 5);

    const PageDocument& doc = renderer.offscreen.document;
    ASSERT_EQ(doc.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.pages[size_t(i)].footer.centre.trimmed(), QString::number(5 + i));
    const std::vector<PicturePageOp> pics = pictures(doc.pages[0]);
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].tag, QStringLiteral("P0000012.JPG,1"));
    EXPECT_EQ(pics[1].tag, data.PrintPageList[4].FileNames[1] + QStringLiteral(",0"));
    EXPECT_DOUBLE_EQ(pics[1].box.left(), kMargin + cellWidth() + style->SeparatorTwips + 100);
    EXPECT_EQ(renderer.CurrentPage, 5);
    EXPECT_TRUE(renderer.preview.document.pages.empty()); // the preview is left alone
}

// "写真ファイル名" prints the delivery name counted over the whole page list: the fourth delivery photo prints
// P0000004.JPG also when its page is rendered alone; a photo without the delivery flag leaves its row empty and a
// drawing's cell prints "参考図".
TEST_F(PageRendererTest, DeliveryFileNames)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    choose({QStringLiteral("写真ファイル名"), QStringLiteral("写真タイトル")});
    page(1, {QStringLiteral("P0000011.JPG"), QStringLiteral("P0000012.JPG"), QStringLiteral("P0000013.JPG")});
    page(2, {QStringLiteral("P0000014.JPG"), QStringLiteral("P0000015.JPG"), QStringLiteral("D0000001.JPG")},
         {true, false, true});
    for (qint32 n = 11; n <= 15; ++n)
        reader.rows[n] = {{QStringLiteral("PCol10"), QStringLiteral("表題%1").arg(n)}};
    renderer.SetPreview(0, 2, 2, 2);

    const std::vector<TextPageOp> t = texts(rendered());
    const double cell = cellHeight() + style->SeparatorTwips;
    auto inCell = [&](int c) {
        QStringList out;
        for (const TextPageOp& op : t) {
            if (op.at.y() >= kMargin + c * cell && op.at.y() < kMargin + (c + 1) * cell)
                out << op.text;
        }
        return out;
    };
    EXPECT_EQ(inCell(0), (QStringList{QStringLiteral("写真ファイル名"), QStringLiteral(":P0000004.JPG"),
                                      QStringLiteral("写真タイトル"), QStringLiteral(":表題14")}));
    EXPECT_EQ(inCell(1), (QStringList{QStringLiteral("写真タイトル"), QStringLiteral(":表題15")}));
    EXPECT_EQ(inCell(2), QStringList{QStringLiteral("参考図")});
    // The empty row keeps its line: the title of the photo without the flag stands on the second line.
    for (const TextPageOp& op : t) {
        if (op.text == QStringLiteral(":表題15"))
            EXPECT_NEAR(op.at.y(), kMargin + cell + 100 + textHeight + textHeight / 4, 0.01);
    }
}

// The two-photo layout's text runs below the pictures down to the cell's bottom edge.
TEST_F(PageRendererTest, TwoPhotoTextReachesTheCellBottom)
{
    layout(LayoutFormat::TwoPhotos, 2, 1);
    renderer.sources.formatListText = kTwoPhotoFormatText;
    style->PhotoPropertyNameEnabled = false;
    QStringList keys;
    QHash<QString, QString> row;
    for (const char* k : {"写真タイトル", "工種", "種別", "細別", "写真区分", "撮影年月日"})
        keys << QString::fromUtf8(k);
    choose(keys);
    for (int c = 6; c <= 11; ++c)
        row.insert(QStringLiteral("PCol%1").arg(c), QString(120, QChar(0x6587)));
    reader.rows[1] = row;
    photo(QStringLiteral("P0000001.JPG"), 400, 300);
    page(1, {QStringLiteral("P0000001.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    const std::vector<PicturePageOp> pics = pictures(rendered());
    ASSERT_EQ(pics.size(), 1u);
    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_FALSE(t.empty());
    EXPECT_NEAR(t.front().at.y(), pics[0].box.bottom() + 30, 0.01);
    EXPECT_NEAR(t.front().at.x(), kMargin + 200, 0.01);
    double lowest = 0;
    for (const TextPageOp& op : t)
        lowest = std::max(lowest, op.at.y() + textHeight);
    const double cellBottom = kMargin + cellHeight();
    EXPECT_LE(lowest, cellBottom + 0.01);
    EXPECT_GT(lowest, cellBottom - 2 * textHeight); // filled to the bottom, past the old limit
    EXPECT_GT(lowest, cellHeight() + style->SeparatorTwips);
    EXPECT_TRUE(renderer.TextOverflow);
}

// The blackboard list: the blackboard image at the cell's corner without inset, the attributes below it across
// the cell.
TEST_F(PageRendererTest, BlackboardList)
{
    layout(LayoutFormat::Board, 2, 2);
    renderer.sources.formatListText = QStringLiteral("黒板一覧印刷");
    choose({QStringLiteral("写真タイトル")});
    photo(QStringLiteral("P0000001.BMP"), 300, 200, boardFolder, "BMP");
    photo(QStringLiteral("p0000002.bmp"), 300, 200, boardFolder, "BMP"); // stored in lower case by the recogniser
    reader.rows[1] = {{QStringLiteral("PCol10"), QStringLiteral("黒板一")}};
    reader.rows[2] = {{QStringLiteral("PCol10"), QStringLiteral("黒板二")}};
    page(1, {QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")});
    renderer.SetPreview(0, 1, 1, 1);

    const std::vector<PicturePageOp> pics = pictures(rendered());
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_DOUBLE_EQ(pics[0].box.left(), kMargin);
    EXPECT_DOUBLE_EQ(pics[0].box.top(), kMargin);
    EXPECT_DOUBLE_EQ(pics[1].box.left(), kMargin + cellWidth() + style->SeparatorTwips);
    EXPECT_NEAR(pics[0].box.width(), cellWidth() * 3 / 5, 0.01); // several cells with text: not the full cell
    EXPECT_NEAR(pics[0].box.width() / pics[0].box.height(), 1.5, 1e-9);
    const std::vector<TextPageOp> t = texts(rendered());
    ASSERT_EQ(t.size(), 4u);
    EXPECT_DOUBLE_EQ(t[0].at.x(), kMargin);
    EXPECT_NEAR(t[0].at.y(), pics[0].box.bottom() + textHeight / 4, 0.01);
    EXPECT_EQ(t[1].text, QStringLiteral(":黒板一"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Fitting keeps the reference proportions inside the box.
TEST(FitPictureSize, Table)
{
    struct Case {
        double w, h, rw, rh, ew, eh;
    };
    const Case cases[] = {
        {1000, 1000, 4000, 3000, 1000, 750}, // wide
        {1000, 1000, 3000, 4000, 750, 1000}, // tall
        {800, 600, 500, 500, 600, 600},      // square into a wide box
        {1000, 100, 4000, 1000, 400, 100},   // wide, limited by the box's height
        {100, 1000, 1000, 4000, 100, 400},   // tall, limited by the box's width
    };
    for (const Case& c : cases) {
        const QSizeF s = AlbumPageRenderer::FitPictureSize(c.w, c.h, c.rw, c.rh);
        EXPECT_DOUBLE_EQ(s.width(), c.ew) << c.rw << "x" << c.rh;
        EXPECT_DOUBLE_EQ(s.height(), c.eh) << c.rw << "x" << c.rh;
    }
    EXPECT_FALSE(AlbumPageRenderer::FitPictureSize(100, 100, 0, 0).isValid());
}

// Progress mode: the counter in the lower line; a stop asks, Yes ends the run before the next page and closes the
// window, No goes on.
TEST_F(PageRendererTest, ProgressModeStop)
{
    layout(LayoutFormat::Free, 1, 1);
    style->PhotoPropertyListEnabled = false;
    for (int i = 1; i <= 4; ++i)
        page(i, {QStringLiteral("P000000%1.JPG").arg(i)});
    RecordingProgress progress;
    renderer.progress = &progress;
    QStringList operations;
    int cells = 0;
    renderer.yield = [&] {
        operations << progress.state.operation();
        if (++cells == 2)
            progress.state.requestStop();
    };

    seam.answer(MsgResult::No);
    renderer.SetPreview(1, 1, 4, 1);
    EXPECT_EQ(renderer.preview.document.pageCount(), 4);
    EXPECT_FALSE(renderer.Stopped());
    EXPECT_FALSE(progress.state.stopRequested());
    EXPECT_EQ(progress.ended, 0); // left open for the output
    EXPECT_TRUE(operations.contains(QStringLiteral("文書生成中   1/4")));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QStringLiteral("中止してもよろしいですか？"));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));

    seam.clear();
    cells = 0;
    seam.answer(MsgResult::Yes);
    renderer.SetPreview(1, 1, 4, 1);
    EXPECT_TRUE(renderer.Stopped());
    EXPECT_EQ(renderer.preview.document.pageCount(), 1);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("中止してもよろしいですか？")});
}

// A general album prints with the template copy in its files folder, copied there first when it is missing.
TEST_F(PageRendererTest, GeneralAlbumUsesItsTemplateCopy)
{
    layout(LayoutFormat::ThreePhotos, 3, 1);
    choose({QStringLiteral("写真タイトル")});
    renderer.sources.generalAlbum = true;
    renderer.sources.albumFolder = state.dir() + QLatin1Char('/');
    renderer.sources.albumTitleName = QStringLiteral("一般");
    QDir().mkpath(state.dir() + QStringLiteral("/一般I.Files"));
    const QString copy = state.dir() + QStringLiteral("/一般I.Files/") + albumfile::kTemplateName;
    EXPECT_EQ(renderer.TemplatePath(false), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));
    reader.rows[1] = {{QStringLiteral("PCol10"), QStringLiteral("表題")}};
    page(1, {QStringLiteral("P0000001.JPG")});
    renderer.SetPreview(0, 1, 1, 1);
    EXPECT_EQ(texts(rendered()).size(), 2u);
    // Neither the copy nor the template: no template, no captions.
    renderer.sources.templateName = QStringLiteral("無い.xml");
    EXPECT_EQ(renderer.TemplatePath(false), QString());
}

// A run without any cell says there is nothing to print.
TEST_F(PageRendererTest, NothingToPrint)
{
    renderer.SetPreview(0, 1, 1, 1);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("印刷対象の写真がありません。")});
}

} // namespace printing_PageRendererTest
using namespace printing_PageRendererTest;
