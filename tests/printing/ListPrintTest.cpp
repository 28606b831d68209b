// The photo list and the album information sheet: the photos a list takes, the column widths and groups, the table
// pages on the page model, printing through a sink with a page range, and the photo-list CSV.
#include "../album/AlbumFileFixture.h"
#include "FullMedium.h"

#include "common/PageDocument.h"
#include "common/PageTable.h"
#include "common/PrintSink.h"
#include "common/Twips.h"
#include "platform/TextCodec.h"
#include "printing/ListPrints.h"
#include "printing/PhotoListPrint.h"
#include "printing/PhotoPrintSettingUI.h"
#include "ui/PdfPrinter.h"
#include "attributes/PropertyListBoxCtl.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace printing_ListPrintTest {

using namespace PhotoListPrint;

// ---- Which photos a list takes ----------------------------------------------------------------------------------

struct TargetCase {
    const char* folderKey;
    int option;
    bool taken;
};

class TargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetTest, TakesThePhotosOfItsScope)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(IsTargetPhoto(QString::fromUtf8(c.folderKey), c.option, QStringLiteral("A\\B")), c.taken)
        << c.folderKey << " option " << c.option;
}

INSTANTIATE_TEST_SUITE_P(Options, TargetTest,
                         ::testing::Values(TargetCase{"A\\B", 0, true}, TargetCase{"A\\B\\C", 0, false},
                                           TargetCase{"A", 0, false}, TargetCase{"A\\B", 1, true},
                                           TargetCase{"A\\B\\C", 1, true}, TargetCase{"A\\BC", 1, false},
                                           TargetCase{"A", 1, false}, TargetCase{"A\\BC", 2, true},
                                           TargetCase{"未整理箱", 2, true}));

// ---- Columns, widths and groups ---------------------------------------------------------------------------------

PropertyListPtr photoModel(int attributes)
{
    auto model = std::make_shared<PropertyList>();
    auto add = [&model](const QString& key, const QString& caption, bool visible = true) {
        PropertyPtr p = model->Add();
        p->setKey(key);
        p->setCaption(caption);
        p->setVisible(visible);
    };
    add(kPhotoFileNameKey, kPhotoFileNameKey);
    add(QStringLiteral("隠し"), QStringLiteral("隠し"), false);
    for (int i = 1; i <= attributes; ++i)
        add(QStringLiteral("項目%1").arg(i), QStringLiteral("項目%1").arg(i));
    add(kPhotoTitleKey, kPhotoTitleKey);
    return model;
}

// Every visible attribute chosen, in the model's order.
PropertyListPtr chooseAll(const PropertyList& model)
{
    PropertyListPtr choice = model.Clone();
    for (const PropertyPtr& p : *choice)
        p->setValue(p->Visible() ? QStringLiteral("1") : QStringLiteral("0"));
    return choice;
}

class ListLayoutTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    PhotoList photos;
    QList<PhotoPtr> made;

    PhotoPtr photo(const QList<QPair<QString, QString>>& values)
    {
        PhotoPtr p = photos.Add();
        for (const auto& [k, v] : values)
            p->propertyList()->Item(k)->setValue(v);
        made << p;
        return p;
    }
};

// The title is column 2 whatever its place in the choice and is never repeated; hidden and unchosen attributes
// are left out.
TEST_F(ListLayoutTest, TitleIsAlwaysTheSecondColumn)
{
    PropertyListPtr model = photoModel(2);
    PropertyListPtr choice = chooseAll(*model);
    choice->Item(QStringLiteral("項目2"))->setValue(QStringLiteral("0"));
    choice->Item(QStringLiteral("隠し"))->setValue(QStringLiteral("1"));
    QStringList keys;
    for (const ListColumn& c : ListColumns(*choice, *model))
        keys << c.key;
    EXPECT_EQ(keys, QStringList({QString(), kPhotoTitleKey, kPhotoFileNameKey, QStringLiteral("項目1")}));
}

// A value wider than 5100 twips gives a 5100-twip column; a caption wider than that keeps its width; the number
// column holds "0000".
TEST_F(ListLayoutTest, WidthsFollowCaptionsAndValuesUpToTheCap)
{
    PropertyListPtr model = photoModel(2);
    model->Item(QStringLiteral("項目2"))->setCaption(QString(60, QChar(u'長')));
    photos.setPhotoPropertyList(model);
    photo({{QStringLiteral("項目1"), QString(80, QChar(u'値'))}, {kPhotoTitleKey, QStringLiteral("短")}});
    const QList<ListColumn> columns = ListColumns(*chooseAll(*model), *model);
    const PageFont font = TableFont();
    const QList<double> widths = ColumnWidths(columns, made, font);
    ASSERT_EQ(widths.size(), 5);
    EXPECT_DOUBLE_EQ(widths[0], PageTextWidth(font, QStringLiteral("0000")) + 100);
    EXPECT_DOUBLE_EQ(widths[1], PageTextWidth(font, kPhotoTitleKey) * 1.2 + 100);
    EXPECT_DOUBLE_EQ(widths[3], kMostValueWidth);
    const double captionWidth = PageTextWidth(font, QString(60, QChar(u'長'))) * 1.2 + 100;
    ASSERT_GT(captionWidth, kMostValueWidth);
    EXPECT_DOUBLE_EQ(widths[4], captionWidth);
}

// Groups as a table: each group repeats number and title unless its first column needs the title's room; a later
// column that does not fit starts the next group.
TEST(ListGroupsTest, ColumnsGoIntoGroupsThatFit)
{
    struct Case {
        QList<double> widths;
        double available;
        QString groups; // "t" with the title, "-" without; then the columns
    };
    const Case cases[] = {
        {{500, 1000}, 3000, "t"},
        {{500, 1000, 800, 700}, 3000, "t2,3"},
        {{500, 1000, 800, 800, 800}, 3000, "t2|t3|t4"},
        {{500, 1000, 700, 700, 800}, 3000, "t2,3|t4"},
        {{500, 1000, 2000, 800}, 3000, "-2|t3"},
        {{500, 1000, 2600, 2600}, 3000, "-2|-3"},
    };
    for (const Case& c : cases) {
        QStringList out;
        for (const ColumnGroup& g : GroupColumns(c.widths, c.available)) {
            QStringList cols;
            for (int col : g.columns)
                cols << QString::number(col);
            out << (g.withTitle ? QStringLiteral("t") : QStringLiteral("-")) + cols.join(QLatin1Char(','));
        }
        EXPECT_EQ(out.join(QLatin1Char('|')), c.groups);
    }
}

// The header texts on the first page of each table (the texts in the shaded row).
QList<QStringList> tableHeaders(const PageDocument& document)
{
    QList<QStringList> headers;
    for (const Page& page : document.pages) {
        double shadedTop = -1;
        double shadedBottom = -1;
        QStringList texts;
        for (const PageOp& op : page.ops) {
            if (const auto* r = std::get_if<RectanglePageOp>(&op); r && r->fill.isValid()) {
                shadedTop = r->from.y();
                shadedBottom = r->to.y();
            } else if (const auto* t = std::get_if<TextPageOp>(&op);
                       t && t->at.y() >= shadedTop && t->at.y() < shadedBottom) {
                texts << t->text;
            }
        }
        headers << texts;
    }
    return headers;
}

// Twelve attribute columns on a narrow page print as several groups of pages, each with number and title; a group
// whose first column needs the room goes without the title.
TEST_F(ListLayoutTest, NarrowPagePrintsGroupsOfColumns)
{
    PropertyListPtr model = photoModel(12);
    model->Item(QStringLiteral("項目7"))->setCaption(QString(40, QChar(u'広')));
    photos.setPhotoPropertyList(model);
    photo({{kPhotoTitleKey, QStringLiteral("一枚目")}});
    photo({{kPhotoTitleKey, QStringLiteral("二枚目")}});
    const QList<ListColumn> columns = ListColumns(*chooseAll(*model), *model);

    PageDocument document;
    document.paperSize = QSizeF(8000, 11000);
    document.margins = QMarginsF(500, 500, 500, 500);
    BuildPhotoListDocument(document, columns, made, QStringLiteral("現場"));
    const QList<QStringList> headers = tableHeaders(document);
    ASSERT_GT(headers.size(), 2);
    bool withoutTitle = false;
    QStringList seen;
    for (QStringList h : headers) {
        ASSERT_FALSE(h.isEmpty());
        EXPECT_EQ(h.takeFirst(), QStringLiteral("  ")); // the number column
        if (h.contains(QString(40, QChar(u'広')))) {
            EXPECT_FALSE(h.contains(kPhotoTitleKey));
            withoutTitle = true;
        } else {
            EXPECT_EQ(h.value(0), kPhotoTitleKey) << h.join('|').toStdString();
        }
        EXPECT_EQ(h.count(kPhotoTitleKey), h.contains(kPhotoTitleKey) ? 1 : 0);
        seen += h.mid(h.contains(kPhotoTitleKey) ? 1 : 0);
    }
    EXPECT_TRUE(withoutTitle);
    // Every attribute column is printed exactly once.
    seen.removeAll(kPhotoTitleKey);
    EXPECT_EQ(seen.size(), 13);
    // Each group numbers its rows from 1 and starts with the title line.
    const auto* title = std::get_if<TextPageOp>(&document.pages.back().ops.front());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("Orvane 写真情報一覧     現場"));
}

// Cells are texts of their own: a TAB or a line break stays in its cell, which grows in height.
TEST(PageTableTest, BreaksStayInTheirCell)
{
    PageDocument document;
    document.paperSize = QSizeF(11906, 16838);
    document.margins = QMarginsF(1000, 1000, 1000, 1000);
    PageTable table;
    table.header = {QStringLiteral("名"), QStringLiteral("値")};
    table.widths = {2000, 4000};
    table.rows = {{QStringLiteral("a\tb"), QStringLiteral("一行目\r\n二行目\n三行目")},
                  {QStringLiteral("x"), QStringLiteral("y")}};
    PrintPageTable(document, table);
    ASSERT_EQ(document.pageCount(), 1);
    QList<const TextPageOp*> texts;
    for (const PageOp& op : document.pages[0].ops)
        if (const auto* t = std::get_if<TextPageOp>(&op))
            texts << t;
    QStringList shown;
    for (const TextPageOp* t : texts)
        shown << t->text;
    EXPECT_EQ(shown, QStringList({"名", "値", "a b", "一行目", "二行目", "三行目", "x", "y"}));
    // The three lines stand in the value column, one under the other; the next row begins below the last.
    EXPECT_EQ(texts[3]->at.x(), texts[5]->at.x());
    EXPECT_GT(texts[5]->at.y(), texts[4]->at.y());
    EXPECT_GT(texts[6]->at.y(), texts[5]->at.y());
    EXPECT_EQ(texts[6]->at.x(), texts[2]->at.x());
}

// Rows go to the next page by their height, where the header row is repeated.
TEST(PageTableTest, RowsBreakOverPagesWithTheHeader)
{
    PageDocument document;
    document.paperSize = QSizeF(11906, 4000);
    document.margins = QMarginsF(500, 500, 500, 500);
    PageTable table;
    table.title = QStringLiteral("表題");
    table.header = {QStringLiteral("番号"), QStringLiteral("値")};
    table.widths = {1000, 3000};
    table.rightAligned = {0};
    for (int i = 1; i <= 30; ++i)
        table.rows << QStringList{QString::number(i), QStringLiteral("値")};
    PrintPageTable(document, table);
    ASSERT_GT(document.pageCount(), 2);
    const QList<QStringList> headers = tableHeaders(document);
    for (const QStringList& h : headers)
        EXPECT_EQ(h, QStringList({"番号", "値"}));
    for (const Page& page : document.pages) {
        for (const PageOp& op : page.ops) {
            if (const auto* r = std::get_if<RectanglePageOp>(&op))
                EXPECT_LE(r->to.y(), 4000 - 500 + 0.01);
        }
    }
    // The title stands on the first page only; numbers are right-aligned in their cell.
    EXPECT_EQ(std::get<TextPageOp>(document.pages[0].ops.front()).text, QStringLiteral("表題"));
    EXPECT_NE(std::get_if<TextPageOp>(&document.pages[1].ops.front())
                  ? std::get<TextPageOp>(document.pages[1].ops.front()).text
                  : QString(),
              QStringLiteral("表題"));
    const PageFont font = table.font;
    for (const PageOp& op : document.pages[0].ops) {
        if (const auto* t = std::get_if<TextPageOp>(&op); t && t->text == u"7")
            EXPECT_NEAR(t->at.x() + PageTextWidth(font, t->text), 500 + 1000 - kTableCellPaddingX, 0.5);
    }
}

// ---- The window ---------------------------------------------------------------------------------------------------

// Records the pages it is sent.
class PageSink : public PrintSink {
public:
    QList<int> pages;
    int jobs = 0;
    int documentPages = 0;
    bool StartJob(const PageDocument& document) override
    {
        ++jobs;
        documentPages = document.pageCount();
        return true;
    }
    bool PrintPage(const PageDocument&, int index) override
    {
        pages << index;
        return true;
    }
    bool EndJob() override { return true; }
    QString PrinterName() const override { return QStringLiteral("試験プリンタ"); }
};

class ListWindowTest : public albumfile::AlbumFileTest {
protected:
    Album album;
    std::unique_ptr<PhotoPrintSettingUI> window;
    PageSink sink;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        // A printer is installed unless a test says otherwise.
        setPrinterInstalledProbe([] { return true; });
        createOnDisk(album, albumFile);
        album.propertyList()->Item(kAlbumNameKey)->setValue(QStringLiteral("橋梁工事"));
    }

    void TearDown() override
    {
        setPrinterInstalledProbe({});
        AlbumFileTest::TearDown();
    }

    // A photo in memory in `folder` with a title.
    PhotoPtr photo(const QString& folder, const QString& title)
    {
        PhotoPtr p = album.photoList()->Add();
        p->setKey(album.photoList()->GetNewKey());
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        p->propertyList()->Item(kPhotoTitleKey)->setValue(title);
        p->setFolderKey(folder);
        return p;
    }

    PhotoPrintSettingUI& open(const QString& folder, qint16 kind = 0)
    {
        window = std::make_unique<PhotoPrintSettingUI>();
        window->setTargetFolder(folder);
        window->setAlbum(&album, kind);
        window->setPrintSink(&sink);
        return *window;
    }

    // A print dialog on A4 with the margins given (twips), pages first..last when first > 0.
    void answerPrint(int first = 0, int last = 0, double margin = 1000)
    {
        seam.answerPrinterDialog([=](QPrinter& printer) {
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setPageMargins(QMarginsF(margin, margin, margin, margin) / twips::kPerPoint, QPageLayout::Point);
            if (first > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(first, last);
            }
            return true;
        });
    }

    QStringList checked() const
    {
        QStringList keys;
        // The chosen list is held while it is walked (the loop would otherwise walk a list already gone).
        const PropertyListPtr chosen = window->ocxPhotoPropertyList->SelectedPropertyList();
        for (const PropertyPtr& p : *chosen)
            if (p->text() == u"1")
                keys << p->key();
        return keys;
    }
};

// No photo in scope leaves "印刷" and "ファイル出力" off; a scope with a photo turns them on.
TEST_F(ListWindowTest, ButtonsFollowTheScope)
{
    photo(kUnsortedBoxKey, QStringLiteral("未整理"));
    photo(QStringLiteral("A\\BC"), QStringLiteral("隣"));
    PhotoPrintSettingUI& w = open(QStringLiteral("A\\B"));
    EXPECT_EQ(w.TargetOption(), FolderOnly);
    EXPECT_EQ(w.txtFolder->toPlainText(), QStringLiteral("A\\B"));
    EXPECT_FALSE(w.ocxCommandOK->isEnabled());
    EXPECT_FALSE(w.ocxCommandFile->isEnabled());
    w.optPrintSelect->button(FolderAndBelow)->click();
    EXPECT_FALSE(w.ocxCommandOK->isEnabled());
    w.optPrintSelect->button(WholeAlbum)->click();
    EXPECT_TRUE(w.ocxCommandOK->isEnabled());
    EXPECT_TRUE(w.ocxCommandFile->isEnabled());
}

// Escape closes the window as "閉じる" does, from its list of attributes too; the window keeps its choices for the
// next time it is shown.
TEST_F(ListWindowTest, EscapeClosesTheWindow)
{
    photo(kUnsortedBoxKey, QStringLiteral("一"));
    PhotoPrintSettingUI& w = open(QString());
    for (QWidget* focus : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.ocxPhotoPropertyList)}) {
        w.show();
        ASSERT_TRUE(w.isVisible());
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_TRUE(seam.texts().isEmpty());
}

// Without a current folder only the whole album is offered and the window is shorter by the folder frame; on
// first use every visible attribute is ticked.
TEST_F(ListWindowTest, NoFolderOffersTheWholeAlbum)
{
    photo(kUnsortedBoxKey, QStringLiteral("一"));
    PhotoPrintSettingUI withFolder;
    withFolder.setTargetFolder(QStringLiteral("A"));
    PhotoPrintSettingUI& w = open(QString());
    EXPECT_TRUE(w.frmFolder->isHidden());
    EXPECT_FALSE(w.optPrintSelect->button(FolderOnly)->isEnabled());
    EXPECT_FALSE(w.optPrintSelect->button(FolderAndBelow)->isEnabled());
    EXPECT_EQ(w.TargetOption(), WholeAlbum);
    EXPECT_EQ(withFolder.height() - w.height(), w.frmFolder->height() + std::max(0, w.layout()->spacing()));
    EXPECT_TRUE(w.ocxCommandOK->isEnabled());
    EXPECT_EQ(checked(),
              QStringList({"ダイジェスト対象", "写真区分", "工種", "種別", "細別", "写真タイトル", "撮影年月日"}));
}

// A stored choice comes back as it was.
TEST_F(ListWindowTest, StoredChoiceIsShown)
{
    PropertyListPtr choice = album.photoList()->PhotoPropertyList()->Clone();
    for (const PropertyPtr& p : *choice)
        p->setValue(p->key() == u"工種" ? QStringLiteral("1") : QStringLiteral("0"));
    album.reportStyle()->setPPhotoPropertyList(choice);
    open(QString());
    EXPECT_EQ(checked(), QStringList({"工種"}));
}

// Pages 2 to 3 of a longer list print 2 pages in one job; then the margins and the choice (with the title ticked)
// are stored.
TEST_F(ListWindowTest, PrintsTheChosenPages)
{
    for (int i = 0; i < 190; ++i)
        photo(kUnsortedBoxKey, QStringLiteral("写真%1").arg(i));
    PhotoPrintSettingUI& w = open(QString());
    for (int i = 0; i < w.ocxPhotoPropertyList->list()->count(); ++i)
        w.ocxPhotoPropertyList->list()->item(i)->setCheckState(Qt::Unchecked);
    answerPrint(2, 3, 1200);
    w.ocxCommandOK->click();
    ASSERT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_EQ(sink.jobs, 1);
    EXPECT_EQ(sink.documentPages, 4);
    EXPECT_EQ(sink.pages, QList<int>({1, 2}));
    EXPECT_FLOAT_EQ(album.reportStyle()->PMarginTwipsTop, 1200);
    EXPECT_FLOAT_EQ(album.reportStyle()->PMarginTwipsRight, 1200);
    QStringList stored;
    for (const PropertyPtr& p : *album.reportStyle()->PPhotoPropertyList())
        if (p->text() == u"1")
            stored << p->key();
    EXPECT_EQ(stored, QStringList({kPhotoTitleKey}));
}

// The way in for the album information sheet: a cancelled print dialog prints nothing.
TEST_F(ListWindowTest, AlbumInformationWayIn)
{
    const float before = album.reportStyle()->AMarginTwipsTop;
    PrintAlbumInformation(album);
    ASSERT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_EQ(seam.printerDialogs()[0].kind, PrinterDialogKind::Print);
    EXPECT_FLOAT_EQ(album.reportStyle()->AMarginTwipsTop, before);
}

// A cancelled print dialog prints nothing and stores no margins, for the list and for the album sheet.
TEST_F(ListWindowTest, CancelledPrintStoresNothing)
{
    photo(kUnsortedBoxKey, QStringLiteral("一"));
    const float before = album.reportStyle()->PMarginTwipsTop;
    open(QString()).PrintList();
    EXPECT_EQ(sink.jobs, 0);
    EXPECT_FLOAT_EQ(album.reportStyle()->PMarginTwipsTop, before);
    EXPECT_TRUE(album.reportStyle()->PPhotoPropertyList()->count() == 0);

    open(QString(), 1).AlbumPrint();
    EXPECT_EQ(sink.jobs, 0);
    EXPECT_EQ(seam.printerDialogs().size(), 2);
}

// Without a printer queue the PDF output stands in for the printer: the list and the album sheet ask for a PDF
// file's name (".PDF" added) in place of the print dialog and print every page into it; an old file of that name is
// replaced only by the complete PDF, and a cancelled file dialog prints nothing.
TEST_F(ListWindowTest, WithoutAPrinterThePrintsGoToPdfFiles)
{
    setPrinterInstalledProbe([] { return false; });
    for (int i = 0; i < 190; ++i)
        photo(kUnsortedBoxKey, QStringLiteral("写真%1").arg(i));
    PhotoPrintSettingUI& w = open(QString());
    w.setPrintSink(nullptr);
    for (int i = 0; i < w.ocxPhotoPropertyList->list()->count(); ++i)
        w.ocxPhotoPropertyList->list()->item(i)->setCheckState(Qt::Unchecked);
    const QString list = state.dir() + QStringLiteral("/一覧表.PDF");
    {
        QFile old(list);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    seam.answerSave(list);
    w.ocxCommandOK->click();
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, kPdfDialogTitle);
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, QStringLiteral("橋梁工事_写真情報一覧.PDF"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_EQ(testsupport::pdfPageCount(list), 4);
    EXPECT_EQ(testsupport::pdfInfoField(list, QStringLiteral("Title")), QStringLiteral("Orvane 写真情報一覧 橋梁工事"));

    // The album sheet proposes a name of its own: taking both proposals keeps both files.
    const QString sheet = state.dir() + QStringLiteral("/情報");
    seam.clear();
    seam.answerSave(sheet);
    open(QString(), 1).setPrintSink(nullptr);
    window->AlbumPrint();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, QStringLiteral("橋梁工事_アルバム情報.PDF"));
    EXPECT_EQ(testsupport::pdfPageCount(sheet + QStringLiteral(".PDF")), 1);
    EXPECT_EQ(testsupport::pdfInfoField(sheet + QStringLiteral(".PDF"), QStringLiteral("Title")),
              QStringLiteral("Orvane アルバム情報 橋梁工事"));

    // Cancelled: nothing printed, no print dialog, nothing stored.
    const float before = album.reportStyle()->AMarginTwipsTop;
    album.reportStyle()->AMarginTwipsTop = before + 1;
    window->AlbumPrint();
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
    EXPECT_FLOAT_EQ(album.reportStyle()->AMarginTwipsTop, before + 1);
    EXPECT_EQ(QDir(state.dir()).entryList({QStringLiteral("*.PDF*")}, QDir::Files | QDir::Hidden),
              QStringList({"一覧表.PDF", "情報.PDF"}));
}

// The album sheet of an A4 page: columns of 2500 and 5000 twips, one row per album attribute (hidden ones
// included), every page printed, the information margins stored.
TEST_F(ListWindowTest, AlbumSheetOnA4)
{
    album.reportStyle()->AMarginTwipsLeft = 900;
    PhotoPrintSettingUI& w = open(QString(), 1);
    EXPECT_NEAR(w.printer()->pageLayout().margins(QPageLayout::Point).left() * twips::kPerPoint, 900, 1);
    answerPrint(0, 0, 1300);
    w.AlbumPrint();
    EXPECT_EQ(sink.jobs, 1);
    EXPECT_EQ(sink.pages, QList<int>({0}));
    EXPECT_FLOAT_EQ(album.reportStyle()->AMarginTwipsLeft, 1300);

    PageDocument document;
    document.paperSize = QSizeF(11906, 16838);
    document.margins = QMarginsF(1300, 1300, 1300, 1300);
    BuildAlbumInfoDocument(document, *album.propertyList(), album.Name());
    QList<double> widths;
    for (const PageOp& op : document.pages[0].ops)
        if (const auto* r = std::get_if<RectanglePageOp>(&op); r && r->fill.isValid())
            widths << r->to.x() - r->from.x();
    EXPECT_EQ(widths, QList<double>({2500, 5000}));
    EXPECT_EQ(AlbumInfoWidths(6000), QList<double>({2000, 4000}));
    const QList<QStringList> headers = tableHeaders(document);
    EXPECT_EQ(headers.value(0), QStringList({"項目名", "項目値"}));
    int rows = 0;
    for (const PageOp& op : document.pages[0].ops)
        if (std::holds_alternative<RectanglePageOp>(op))
            ++rows;
    EXPECT_EQ(rows / 2 - 1, album.propertyList()->count());
}

// ---- The CSV --------------------------------------------------------------------------------------------------

// An RFC 4180 reader: fields separated by commas, quoted fields with doubled quotes and line breaks inside.
QList<QStringList> readCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Three photos give four lines; values with a comma, a quote and CR LF read back whole; the file is CP932.
TEST_F(ListWindowTest, CsvReadsBackWhole)
{
    photo(QStringLiteral("A\\B"), QStringLiteral("橋台, 左岸"));
    photo(QStringLiteral("A\\B\\C"), QStringLiteral("寸法 \"10\" m"));
    photo(QStringLiteral("A\\B"), QStringLiteral("一行目\r\n二行目"));
    photo(QStringLiteral("A\\BC"), QStringLiteral("入らない"));
    PhotoPrintSettingUI& w = open(QStringLiteral("A\\B"));
    w.optPrintSelect->button(FolderAndBelow)->click();
    const QString path = state.dir() + QStringLiteral("/一覧.CSV");
    seam.answerSave(path);
    w.ocxCommandFile->click();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("ＣＳＶファイルの出力"));
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, QStringLiteral("橋梁工事.CSV"));
    EXPECT_EQ(seam.texts(), QStringList({"ＣＳＶファイルの出力が完了しました"}));
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_TRUE(bytes.startsWith("\" \",\""));
    const QList<QStringList> rows = readCsv(platform::fromCp932(bytes));
    ASSERT_EQ(rows.size(), 4);
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 8);
    EXPECT_EQ(rows[0].mid(0, 2), QStringList({" ", "写真タイトル"}));
    EXPECT_EQ(rows[1].mid(0, 2), QStringList({"1", "橋台, 左岸"}));
    EXPECT_EQ(rows[2].mid(0, 2), QStringList({"2", "寸法 \"10\" m"}));
    EXPECT_EQ(rows[3].mid(0, 2), QStringList({"3", "一行目\r\n二行目"}));
}

// A value CP932 cannot hold makes the file UTF-8 with a byte-order mark.
TEST_F(ListWindowTest, CsvKeepsCharactersOutsideCp932)
{
    photo(kUnsortedBoxKey, QStringLiteral("Straße ①"));
    photo(kUnsortedBoxKey, QStringLiteral("😀"));
    const QString path = state.dir() + QStringLiteral("/u.CSV");
    EXPECT_TRUE(open(QString()).WriteListCsv(path));
    const QByteArray bytes = testsupport::readFile(path);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(QString::fromUtf8(bytes.mid(3)).contains(QStringLiteral("😀")));
}

// No photo in scope: the message and no success message; a write that fails: the message with the reason, and
// the old file stays.
TEST_F(ListWindowTest, CsvFailuresAreReported)
{
    PhotoPrintSettingUI& w = open(QStringLiteral("A"));
    const QString path = state.dir() + QStringLiteral("/x.CSV");
    seam.answerSave(path);
    w.OutputFile();
    EXPECT_EQ(seam.texts(), QStringList({"ＣＳＶファイル出力対象データがありません"}));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
    EXPECT_FALSE(QFileInfo::exists(path));

    photo(QStringLiteral("A"), QStringLiteral("一"));
    seam.clear();
    const QString taken = state.dir() + QStringLiteral("/taken.CSV");
    QDir().mkpath(taken + QStringLiteral("/inside"));
    seam.answerSave(taken);
    w.setTargetOption(FolderOnly);
    w.OutputFile();
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("ＣＳＶファイル出力に失敗しました  ")));
    EXPECT_GT(seam.texts()[0].size(), QStringLiteral("ＣＳＶファイル出力に失敗しました  ").size());
    EXPECT_TRUE(QFileInfo::exists(taken + QStringLiteral("/inside")));

    // A cancelled save dialog ends without a message.
    seam.clear();
    w.OutputFile();
    EXPECT_TRUE(seam.texts().isEmpty());
}

// ---- A medium that fills --------------------------------------------------------------------------------------

struct ListOutputCase {
    const char* name;
    const char* file; // on the medium
    bool printer;     // a printer is installed (the print dialog chooses the file)
    std::function<void(PhotoPrintSettingUI& window)> run;
    const char* failed; // the box's first words
    const char* title;
};

void PrintTo(const ListOutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class FullMediumListOutput : public ListWindowTest,
                             public ::testing::WithParamInterface<std::tuple<ListOutputCase, testsupport::MediumKind>> {
};

// The list window's outputs of 190 photos onto a medium that fills part-way (4 KB left): the list and the album
// sheet printed to a PDF file in place of a printer or to the file the print dialog chose, and the list's CSV. One
// box names the file with the medium's reason, nothing of the new file is left, and the file of that name that was
// there keeps its bytes.
TEST_P(FullMediumListOutput, IsToldNamingTheFileAndLeavesNothing)
{
    const auto& [c, kind] = GetParam();
    testsupport::FullMedium medium(kind, state.dir(), 4096);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    setPrinterInstalledProbe([printer = c.printer] { return printer; });
    for (int i = 0; i < 190; ++i)
        photo(kUnsortedBoxKey, QStringLiteral("写真%1").arg(i));
    const QString file = medium.folder() + QLatin1Char('/') + QString::fromUtf8(c.file);
    medium.putOld(file, "old");
    PhotoPrintSettingUI& w = open(QString(), QString::fromUtf8(c.name) == u"AlbumSheetPdf" ? 1 : 0);
    w.setPrintSink(nullptr);
    seam.answerSave(file);
    seam.answerPrinterDialog([file](QPrinter& printer) {
        printer.setOutputFileName(file);
        return true;
    });
    medium.run([&] { c.run(w); });

    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QString text = seam.messages()[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.failed))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(medium.refusal(file))) << text.toStdString();
    EXPECT_EQ(seam.messages()[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(medium.files(), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(testsupport::readFile(file), QByteArray("old"));
}

const ListOutputCase kListOutputs[] = {
    {"PhotoListPdf", "一覧.PDF", false, [](PhotoPrintSettingUI& w) { w.ocxCommandOK->click(); },
     "PDFファイルを保存できませんでした。", "一覧表印刷設定"},
    {"AlbumSheetPdf", "情報.PDF", false, [](PhotoPrintSettingUI& w) { w.AlbumPrint(); },
     "PDFファイルを保存できませんでした。", "一覧表印刷設定"},
    {"PhotoListToTheDialogsFile", "一覧.pdf", true, [](PhotoPrintSettingUI& w) { w.ocxCommandOK->click(); },
     "PDFファイルを保存できませんでした。", "一覧表印刷設定"},
    {"PhotoListCsv", "一覧.CSV", true, [](PhotoPrintSettingUI& w) { w.ocxCommandFile->click(); },
     "ＣＳＶファイル出力に失敗しました  ", "確認"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, FullMediumListOutput,
                         ::testing::Combine(::testing::ValuesIn(kListOutputs),
                                            ::testing::ValuesIn(testsupport::kEveryMediumKind)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + testsupport::nameOf(std::get<1>(info.param));
                         });

} // namespace printing_ListPrintTest
using namespace printing_ListPrintTest;
