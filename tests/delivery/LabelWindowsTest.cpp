// The label windows: "納品媒体ラベル印刷" loading a shipped definition into its typed grid from the album's index
// data and saved values, keeping the values on "戻　る" only, refusing a definition it cannot read and printing to
// a PDF; "印刷プレビュー" placing the labels from typed and dragged positions and saving, renaming and deleting the
// position files.
#include "LabelRecording.h"

#include "delivery/LabelDefinition.h"
#include "delivery/LabelPositions.h"
#include "delivery/LabelPreviewBox.h"
#include "delivery/LabelSheetView.h"
#include "delivery/PrinterLabelTarget.h"
#include "delivery/frm_Preview.h"
#include "delivery/frm_PrintLabel.h"
#include "delivery/mdl_PrintLabel.h"

#include "album/Album.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "ui/PdfPrinter.h"

#include "FullMedium.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <cerrno>

namespace delivery_LabelWindowsTest {

using namespace labeltest;

const QString kDefinition = QStringLiteral("LABEL_KOJI_MLIT_H2803.xml");
const QString kName30 = QStringLiteral("一二三四五六七八九十一二三四五六七八九十ＡＢＣＤＥＦＧＨＩＪ");

class LabelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        Glob().DataFolder = state.dir() + QStringLiteral("/data");
        setClock([] { return QDateTime(QDate(2021, 6, 1), QTime(9, 0)); });
        album.setIndexData(parseElement(
            QStringLiteral(
                "<Index><Property komoku=\"発注年度\" Value=\"2019\"/><Property komoku=\"工事番号\" Value=\"0012\"/>"
                "<Property komoku=\"工事名称\" Value=\"%1\"/><Property komoku=\"工期終了日\" Value=\"2020-03-19\"/>"
                "<Property komoku=\"受注者名\" Value=\"南建設\"/></Index>")
                .arg(kName30)));
        // A printer is installed unless a test says otherwise.
        setPrinterInstalledProbe([] { return true; });
    }
    void TearDown() override
    {
        setPrinterInstalledProbe({});
        setClock({});
    }

    QString folder() const { return LabelPositionFolder(); }
    // The row of an item name in the window's grid (from 1).
    static int row(const frm_PrintLabel& w, const QString& name)
    {
        for (int r = 1; r <= w.spr_PLabel->MaxRows(); ++r)
            if (w.spr_PLabel->text(0, r) == name)
                return r;
        return 0;
    }
    std::unique_ptr<frm_PrintLabel> open()
    {
        auto w = std::make_unique<frm_PrintLabel>(&album);
        EXPECT_TRUE(w->Load(LabelDefinition::PathOf(kDefinition)));
        return w;
    }

    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    Album album;
};

// ---- 納品媒体ラベル印刷 ------------------------------------------------------------------------------------------

TEST_F(LabelWindowTest, LoadsTheDefinitionIntoATypedGrid)
{
    const auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("納品媒体ラベル印刷"));
    ASSERT_EQ(w->cboLblLayout->count(), 3);
    EXPECT_EQ(w->cboLblLayout->currentIndex(), 0);
    EXPECT_FALSE(w->cboCDLayout->isHidden());
    EXPECT_TRUE(w->optPrint[0]->isChecked());
    EXPECT_EQ(w->spr_PLabel->MaxRows(), 15);
    const CellGridModel& cells = *w->spr_PLabel->cells();
    auto value = [&](const char* name) { return w->spr_PLabel->text(1, row(*w, QString::fromUtf8(name))); };
    EXPECT_EQ(value("年度"), "2019");
    EXPECT_EQ(value("業務名称1"), kName30.left(22));
    EXPECT_EQ(value("業務名称2"), kName30.mid(22));
    EXPECT_EQ(value("作成年月"), "2020/03/19");
    EXPECT_EQ(value("チェック年月日"), "2021/06/01"); // today, from the program's clock
    EXPECT_EQ(value("発注者署名欄"), "1");
    EXPECT_EQ(value("メディア総枚数"), "");
    EXPECT_EQ(w->spr_PLabel->text(3, row(*w, QStringLiteral("業務名称1"))), QStringLiteral("工事名称;L;22"));

    const CellFormat& date = cells.format(1, row(*w, QStringLiteral("作成年月")));
    EXPECT_EQ(date.type, CellType::Date);
    EXPECT_EQ(date.minDate, QDate(2000, 1, 1));
    EXPECT_EQ(date.maxDate, QDate(2040, 3, 31));
    EXPECT_EQ(date.alignment, Qt::AlignLeft | Qt::AlignVCenter);
    const CellFormat& count = cells.format(1, row(*w, QStringLiteral("メディア総枚数")));
    EXPECT_EQ(count.charSet, CellCharSet::Numeric);
    EXPECT_EQ(count.maxLength, 3);
    EXPECT_EQ(count.alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(cells.format(1, row(*w, QStringLiteral("メディア番号"))).charSet, CellCharSet::NumberList);
    const CellFormat& check = cells.format(1, row(*w, QStringLiteral("受注者署名欄")));
    EXPECT_EQ(check.type, CellType::CheckBox);
    EXPECT_EQ(check.checkText, QStringLiteral("印刷する"));
    const CellFormat& list = cells.format(1, row(*w, QStringLiteral("フォーマット形式")));
    EXPECT_EQ(list.type, CellType::ComboBox);
    EXPECT_TRUE(list.comboItems.contains(QStringLiteral("ISO9660(レベル2)")));

    // The preview shows a label.
    const QImage picture = w->pic_Preview->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 500);
    EXPECT_TRUE(seam.messages().isEmpty());

    // The MO layout hides the position list.
    w->cboLblLayout->setCurrentIndex(2);
    w->cboLblLayout_Click();
    EXPECT_TRUE(w->cboCDLayout->isHidden());
    EXPECT_TRUE(w->cmd_CDLayout->isHidden());
}

// The saved values come over the index data's; "戻　る" keeps the rows with the album, the close box drops them.
TEST_F(LabelWindowTest, SavedValuesAndClosing)
{
    album.setPrintLabelData(
        parseElement(QStringLiteral("<PrintLabelData><property komoku=\"業務名称1\" Value=\"保存した名称\"/><property "
                                    "komoku=\"業務名称2\" Value=\"\"/>"
                                    "<property komoku=\"受注者署名欄\" Value=\"0\"/></PrintLabelData>")));
    {
        const auto w = open();
        EXPECT_EQ(w->spr_PLabel->text(1, row(*w, QStringLiteral("業務名称1"))), QStringLiteral("保存した名称"));
        EXPECT_EQ(w->spr_PLabel->text(1, row(*w, QStringLiteral("業務名称2"))), QString());
        EXPECT_EQ(w->spr_PLabel->text(1, row(*w, QStringLiteral("受注者署名欄"))), QStringLiteral("0"));
        w->spr_PLabel->setText(1, row(*w, QStringLiteral("工事番号")), QStringLiteral("閉じると消える"));
        w->reject(); // the close box
    }
    EXPECT_EQ(album.printLabelData().name(), QStringLiteral("PrintLabelData"));
    {
        const auto w = open();
        w->spr_PLabel->setText(1, row(*w, QStringLiteral("工事番号")), QStringLiteral("A-7"));
        w->cmd_Close_Click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    const XmlNode stored = album.printLabelData();
    EXPECT_EQ(stored.name(), QStringLiteral("PrintLabel"));
    const QList<XmlNode> properties = stored.childElements(QStringLiteral("property"));
    ASSERT_EQ(properties.size(), 15);
    EXPECT_EQ(properties[0].attribute(QStringLiteral("komoku")), QStringLiteral("年度"));
    EXPECT_EQ(GetKomokuValue(stored, QStringLiteral("工事番号")), QStringLiteral("A-7"));
    EXPECT_EQ(GetKomokuValue(stored, QStringLiteral("業務名称1")), QStringLiteral("保存した名称"));
}

// A definition that cannot be read: LoadXML's message, and the window is not to be shown.
TEST_F(LabelWindowTest, ADefinitionThatCannotBeReadKeepsTheWindowClosed)
{
    const QString path = state.dir() + QStringLiteral("/broken.xml");
    testsupport::writeFile(path, "<PrintLabel><Header>");
    frm_PrintLabel w(&album);
    EXPECT_FALSE(w.Load(path));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("の読み込みに失敗しました")))
        << seam.texts().first().toStdString();
}

// Printing to the printer's PDF output: 11 MO labels make two sheets, three CD labels two to a page two pages.
TEST_F(LabelWindowTest, PrintsToThePrinter)
{
    struct Run {
        int layout;
        const char* count;
        int pages;
    };
    for (const Run& run : {Run{2, "11", 2}, Run{1, "3", 2}, Run{0, "2", 2}}) {
        const auto w = open();
        const QString pdf = state.dir() + QStringLiteral("/labels%1.pdf").arg(run.layout);
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(pdf);
        w->cboLblLayout->setCurrentIndex(run.layout);
        w->cboLblLayout_Click();
        w->optPrint[1]->setChecked(true);
        w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア総枚数")), QString::fromLatin1(run.count));
        seam.clear();
        w->cmd_Print_Click();
        EXPECT_EQ(seam.texts(), QStringList({"印刷を終了しました"})) << run.layout;
        EXPECT_EQ(testsupport::pdfPageCount(pdf), run.pages) << run.layout;
    }
}

class LabelFullMediumTest : public LabelWindowTest,
                            public ::testing::WithParamInterface<std::tuple<int, testsupport::MediumKind>> {};

// MO labels (11 on two sheets, 120 on many) printed to the PDF file chosen in the printer settings, on a medium that
// fills part-way (4 KB left), whether the print engine notices at a new sheet or not at all: one box names the file
// with the medium's reason (no "done"), nothing of the new file is left, and the file of that name keeps its bytes.
TEST_P(LabelFullMediumTest, IsToldNamingTheFileAndLeavesNothing)
{
    const auto& [labels, kind] = GetParam();
    testsupport::FullMedium medium(kind, state.dir(), 4096);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    const QString pdf = medium.folder() + QStringLiteral("/ラベル.pdf");
    medium.putOld(pdf, "old");
    const auto w = open();
    w->printer().setOutputFormat(QPrinter::PdfFormat);
    w->printer().setOutputFileName(pdf);
    w->cboLblLayout->setCurrentIndex(2);
    w->cboLblLayout_Click();
    w->optPrint[1]->setChecked(true);
    w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア総枚数")), QString::number(labels));
    seam.clear();
    medium.run([&] { w->cmd_Print_Click(); });
    EXPECT_EQ(seam.texts(), QStringList{kPdfFileFailedText + QLatin1Char('\r') + medium.refusal(pdf)});
    EXPECT_EQ(medium.files(), QStringList{QStringLiteral("ラベル.pdf")});
    EXPECT_EQ(testsupport::readFile(pdf), QByteArray("old"));
    EXPECT_EQ(w->printer().outputFileName(), pdf);
}

INSTANTIATE_TEST_SUITE_P(Media, LabelFullMediumTest,
                         ::testing::Combine(::testing::Values(11, 120),
                                            ::testing::ValuesIn(testsupport::kEveryMediumKind)),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "Labels"
                                 + testsupport::nameOf(std::get<1>(info.param));
                         });

// Without a printer queue the labels go to the PDF file the user names, every sheet in the one file and without the
// question between sheets that feeding a printer needs. The file is in its place, titled as the labels' document,
// when the print says it is done, and nothing beside it (what a killed print left there gone too); a file that cannot
// be put there is said instead, and nothing is left beside it.
TEST_F(LabelWindowTest, WithoutAPrinterTheLabelsGoToAPdfFile)
{
    setPrinterInstalledProbe([] { return false; });
    album.setPropertyList(std::make_shared<PropertyList>());
    const PropertyPtr name = album.propertyList()->Add();
    name->setKey(kAlbumNameKey);
    name->setValue(QStringLiteral("橋梁工事"));
    const auto w = open();
    w->cboLblLayout->setCurrentIndex(2);
    w->cboLblLayout_Click();
    w->optPrint[0]->setChecked(true); // one sheet at a time
    w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア総枚数")), QStringLiteral("11"));
    const QString pdf = state.dir() + QStringLiteral("/ラベル");
    const auto filesBeside = [this] { return QDir(state.dir()).entryList(QDir::Files | QDir::Hidden); };
    QStringList atDone;
    seam.watchMessages([&](const MessageRequest& m) {
        if (m.text == QStringLiteral("印刷を終了しました"))
            atDone = filesBeside();
    });
    // What a killed print into that file left beside it goes with the next one.
    testsupport::writeLeftover(platform::markedNameBeside(pdf + QStringLiteral(".PDF")), "killed");
    seam.clear();
    seam.answerSave(pdf);
    w->cmd_Print_Click();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, kPdfDialogTitle);
    EXPECT_EQ(seam.fileDialogs()[0].defaultName, QStringLiteral("ラベル.PDF"));
    EXPECT_EQ(seam.texts(), QStringList({"印刷を終了しました"}));
    EXPECT_EQ(atDone, QStringList({"ラベル.PDF"})) << "the file in its place, no partial file, as done is said";
    EXPECT_EQ(testsupport::pdfPageCount(pdf + QStringLiteral(".PDF")), 2);
    EXPECT_EQ(testsupport::pdfInfoField(pdf + QStringLiteral(".PDF"), QStringLiteral("Title")),
              QStringLiteral("Orvane 納品媒体ラベル 橋梁工事"));

    // A folder standing where the file is to go: the print says why, not that it is done, and leaves no file.
    const QString blocked = state.dir() + QStringLiteral("/塞がり");
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral(".PDF/中身")));
    seam.clear();
    seam.answerSave(blocked);
    w->cmd_Print_Click();
    EXPECT_EQ(seam.texts(), QStringList({kPdfFileFailedText + QLatin1Char('\r')
                                         + platform::writeFailureMessage(blocked + QStringLiteral(".PDF"), EISDIR)}));
    EXPECT_EQ(filesBeside(), QStringList({"ラベル.PDF"}));

    // A cancelled file dialog prints nothing.
    seam.clear();
    w->cmd_Print_Click();
    EXPECT_TRUE(seam.texts().isEmpty());
}

// Input the print refuses is said before the PDF file is asked for: one box, no file dialog, no file.
TEST_F(LabelWindowTest, RefusedInputIsSaidBeforeThePdfFileIsAskedFor)
{
    setPrinterInstalledProbe([] { return false; });
    struct Case {
        const char* count;
        const char* numbers;
        const char* message;
    };
    for (const Case& c : {Case{"0", "", "総枚数には1以上の数を入力してください"},
                          Case{"", "", "総枚数には1以上の数を入力してください"},
                          Case{"3", "2-x", "メディア番号は正しく入力してください"}}) {
        const auto w = open();
        w->cboLblLayout->setCurrentIndex(2);
        w->cboLblLayout_Click();
        w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア総枚数")), QString::fromLatin1(c.count));
        w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア番号")), QString::fromLatin1(c.numbers));
        seam.clear();
        seam.answerSave(state.dir() + QStringLiteral("/refused"));
        w->cmd_Print_Click();
        EXPECT_EQ(seam.texts(), QStringList({QString::fromUtf8(c.message)})) << c.count << " " << c.numbers;
        EXPECT_TRUE(seam.fileDialogs().isEmpty()) << c.count << " " << c.numbers;
    }
    EXPECT_FALSE(QFileInfo::exists(state.dir() + QStringLiteral("/refused.PDF")));
}

// The printer's offsets are its margins cut to whole millimetres; the window prints at the chosen position
// file's centres less them.
TEST_F(LabelWindowTest, CentresComeFromTheChosenPositionFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageMargins(QMarginsF(4.9, 7.2, 4.9, 4.9), QPageLayout::Millimeter);
    PrinterLabelTarget target(printer);
    ASSERT_TRUE(target.SetUp());
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(target.Offsets(), QPointF(0.4, 0.7));

    testsupport::writeFile(folder() + QStringLiteral("/pos.en2"), "9\r\n6\r\n11\r\n20\r\n");
    const auto w = open();
    w->cboLblLayout->setCurrentIndex(1);
    w->cboLblLayout_Click();
    ASSERT_EQ(w->cboCDLayout->count(), 1);
    EXPECT_EQ(w->cboCDLayout->currentIndex(), -1); // no file chosen at first
    w->cboCDLayout->setCurrentIndex(0);
    w->optPrint[1]->setChecked(true);
    w->spr_PLabel->setText(1, row(*w, QStringLiteral("メディア総枚数")), QStringLiteral("2"));
    RecordingLabelTarget recorder;
    recorder.offsets = QPointF(0.4, 0.7);
    w->setPrintTarget(&recorder);
    w->cmd_Print_Click();
    ASSERT_EQ(recorder.pageCount(), 1);
    // The label's ring round its hole is drawn at its centre.
    const LabelOps circles = only(recorder.pages()[0], LabelOp::Circle);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].cm(), QPointF(8.6, 5.3));
    EXPECT_EQ(circles[1].cm(), QPointF(10.6, 19.3));
}

// ---- 印刷プレビュー -----------------------------------------------------------------------------------------------

class PositionEditorTest : public LabelWindowTest {
protected:
    std::unique_ptr<frm_Preview> editor(const QString& file, bool oneLabel = false)
    {
        auto e = std::make_unique<frm_Preview>(&list, oneLabel ? kCDOneLabelLayout : kCDTwoLabelLayout);
        e->setPositionFile(file);
        if (oneLabel)
            e->hideSecondLabel();
        e->Load();
        return e;
    }
    QStringList lines(const QString& name) const
    {
        return QString::fromLatin1(testsupport::readFile(folder() + QLatin1Char('/') + name))
            .split(QStringLiteral("\r\n"));
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }

    QComboBox list;
};

struct TypedCase {
    int field;
    const char* typed;
    const char* shown;
    double position;
};

class TypedPositions : public PositionEditorTest, public ::testing::WithParamInterface<TypedCase> {};

// A typed centre places the circle on the sheet (left 120, 4400 twips for 20 cm; top 118, 6315 for 28.7 cm);
// a value that would leave the sheet is corrected to the edge.
TEST_P(TypedPositions, PlaceTheCircle)
{
    const TypedCase& c = GetParam();
    const auto e = editor(QString());
    QLineEdit* field = c.field == 0 ? e->txtX1 : e->txtY1;
    field->setText(QString::fromLatin1(c.typed));
    e->ApplyField(c.field);
    EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    const QPointF shape = e->Shape3->shape(0);
    EXPECT_NEAR(c.field == 0 ? shape.x() : shape.y(), c.position, 1e-9);
    // Changed only when the value differs from the one shown at the load (10 and 7).
    EXPECT_EQ(e->changed(), QString::fromLatin1(c.typed) != (c.field == 0 ? "10" : "7"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedPositions,
                         ::testing::Values(TypedCase{0, "3", "6.3", 120}, TypedCase{0, "20", "14.7", 1968},
                                           TypedCase{0, "10", "10", 924}, TypedCase{1, "1", "6.3", 118},
                                           TypedCase{1, "28", "23.4", 3881}));

TEST_F(PositionEditorTest, DefaultsWithoutAFile)
{
    const auto e = editor(QString());
    EXPECT_EQ(e->windowTitle(), QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(e->txtX1->text(), "10");
    EXPECT_EQ(e->txtY1->text(), "7");
    EXPECT_EQ(e->txtX2->text(), "10");
    EXPECT_EQ(e->txtY2->text(), "22");
    EXPECT_EQ(e->Shape3->shape(0), QPointF(924, CmToPreviewY(QStringLiteral("7")).position));
    EXPECT_FALSE(e->cmdDel->isEnabled());
    EXPECT_FALSE(e->changed());
    // Unchanged values leave the flag alone.
    e->ApplyField(1);
    EXPECT_FALSE(e->changed());
}

// Enter and leaving a field act alike; minus signs and letters never reach a field.
TEST_F(PositionEditorTest, TypingInTheFields)
{
    const auto e = editor(QString());
    e->show();
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.get()));
    e->txtY1->setFocus();
    e->txtY1->clear();
    QTest::keyClicks(e->txtY1, "2-8a");
    EXPECT_EQ(e->txtY1->text(), "28");
    QTest::keyClick(e->txtY1, Qt::Key_Return);
    EXPECT_EQ(e->txtY1->text(), "23.4");
    EXPECT_TRUE(e->isVisible()); // Enter is no button press

    e->txtX1->setFocus();
    e->txtX1->clear();
    QTest::keyClicks(e->txtX1, "x3");
    EXPECT_EQ(e->txtX1->text(), "3");
    e->txtY2->setFocus(); // leaving the field
    EXPECT_EQ(e->txtX1->text(), "6.3");
    EXPECT_EQ(e->Shape3->shape(0).x(), 120);
}

// Dragging: label 1 wins where the circles overlap; a circle stops at the sheet's edges; the fields show the
// dragged centre: round(left / scale, 2) + 5.75 across, round(top / scale, 2) + 5.76 down.
TEST_F(PositionEditorTest, DraggingTheLabels)
{
    const auto e = editor(QString());
    const double r = LabelSheetView::kCircleTwips / 2;
    // Label 2 dragged far above the sheet stops at its top.
    const QPointF grip = e->Shape3->shape(1) + QPointF(r, r);
    e->SheetPressed(grip);
    EXPECT_TRUE(e->changed());
    e->SheetMoved(grip + QPointF(300, -20000));
    e->SheetReleased();
    const QPointF moved = e->Shape3->shape(1);
    EXPECT_EQ(moved.y(), 118);
    EXPECT_EQ(e->txtY2->text(), PositionText(std::nearbyint(118 / (6315 / 28.7) * 100) / 100 + 5.76));
    EXPECT_EQ(e->txtY2->text(), "6.3");
    const double left = moved.x();
    EXPECT_EQ(e->txtX2->text(), PositionText(std::nearbyint(left / 220.0 * 100) / 100 + 5.75));
    // Far to the right it stops at the sheet's right edge (gripped at its right, away from label 1).
    const QPointF right = moved + QPointF(r + 1200, r);
    ASSERT_FALSE(e->Shape3->insideShape(0, right));
    e->SheetPressed(right);
    e->SheetMoved(right + QPointF(20000, 0));
    EXPECT_EQ(e->Shape3->shape(1).x(), 120 + 4400 - 2552);
    e->SheetReleased();

    // Both circles at one place: the press takes label 1.
    for (int i : {0, 2})
        (i == 0 ? e->txtX1 : e->txtX2)->setText(QStringLiteral("10"));
    e->txtY1->setText(QStringLiteral("10"));
    e->txtY2->setText(QStringLiteral("10"));
    for (int i = 0; i < 4; ++i)
        e->ApplyField(i);
    const QPointF both = e->Shape3->shape(0);
    ASSERT_EQ(both, e->Shape3->shape(1));
    e->SheetPressed(both + QPointF(r, r));
    e->SheetMoved(both + QPointF(r + 150, r));
    e->SheetReleased();
    EXPECT_EQ(e->Shape3->shape(0), both + QPointF(150, 0));
    EXPECT_EQ(e->Shape3->shape(1), both);
    // A press outside both circles drags nothing.
    e->SheetPressed(QPointF(130, 130));
    e->SheetMoved(QPointF(2000, 2000));
    EXPECT_EQ(e->Shape3->shape(0), both + QPointF(150, 0));
}

// An ".en1" file: label 2 hidden and its fields off; saving writes "No Material" twice.
TEST_F(PositionEditorTest, OneLabelFiles)
{
    testsupport::writeFile(folder() + QStringLiteral("/one.en1"), "12.346\r\n8\r\nNo Material\r\nNo Material\r\n");
    const auto e = editor(QStringLiteral("one.en1"));
    EXPECT_FALSE(e->Shape3->shapeVisible(1));
    EXPECT_FALSE(e->txtX2->isEnabled());
    EXPECT_FALSE(e->txtY2->isEnabled());
    EXPECT_EQ(e->txtX1->text(), "12.35");
    EXPECT_EQ(e->txtY1->text(), "8");
    EXPECT_TRUE(e->cmdDel->isEnabled());
    e->txtY1->setText(QStringLiteral("9"));
    e->ApplyField(1);
    e->cmdSave_Click();
    EXPECT_FALSE(e->changed());
    EXPECT_EQ(lines(QStringLiteral("one.en1")), QStringList({"12.35", "9", "No Material", "No Material", ""}));

    // A two-label file shows label 2 where its lines put it, even off the sheet.
    testsupport::writeFile(folder() + QStringLiteral("/two.en2"), "10\r\n7\r\n3\r\n22\r\n");
    const auto two = editor(QStringLiteral("two.en2"));
    EXPECT_TRUE(two->Shape3->shapeVisible(1));
    EXPECT_NEAR(two->Shape3->shape(1).x(), (3 - 5.8) * 220, 1e-9);
    EXPECT_EQ(two->txtX2->text(), "3");
}

// "別名で保存": the typed name gets ".en2" (label 2 shown) or ".en1"; a typed extension stays part of the name; an
// existing file is replaced without a question; a name that is not one plain file name is refused.
TEST_F(PositionEditorTest, SaveAs)
{
    testsupport::writeFile(folder() + QStringLiteral("/abc.en2"), "old\r\n");
    const auto e = editor(QString());
    seam.answerInput(QStringLiteral(" abc "));
    e->txtX1->setText(QStringLiteral("9.5"));
    e->ApplyField(0);
    e->cmdSave_Click(); // no file yet: save as
    ASSERT_EQ(seam.inputs().size(), 1);
    EXPECT_EQ(seam.inputs()[0].title, QStringLiteral("印字位置の保存"));
    EXPECT_EQ(seam.inputs()[0].prompt, QStringLiteral("ファイル名を入力してください.\r(拡張子は入力不要です.)"));
    EXPECT_EQ(e->PositionFileName(), QStringLiteral("abc.en2"));
    EXPECT_EQ(lines(QStringLiteral("abc.en2")), QStringList({"9.5", "7", "10", "22", ""}));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(e->changed());
    EXPECT_TRUE(e->cmdDel->isEnabled());

    seam.answerInput(QStringLiteral("abc.en1"));
    e->cmdSaveAs_Click();
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/abc.en1.en2")));
    // A later save writes the new current file.
    e->txtY1->setText(QStringLiteral("8"));
    e->ApplyField(1);
    e->cmdSave_Click();
    EXPECT_EQ(lines(QStringLiteral("abc.en1.en2")).value(1), QStringLiteral("8"));

    for (const char* bad : {"../x", "a/b", "c:d", "..", "e\\f"}) {
        seam.clear();
        seam.answerInput(QString::fromLatin1(bad));
        e->cmdSaveAs_Click();
        ASSERT_EQ(seam.messages().size(), 1) << bad;
        EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("ファイル名に使用できない文字が含まれています。")));
    }
    EXPECT_EQ(e->PositionFileName(), QStringLiteral("abc.en1.en2"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList({"abc.en1.en2", "abc.en2"}));

    // An empty or cancelled answer does nothing.
    seam.clear();
    seam.answerInput(QStringLiteral("  "));
    e->cmdSaveAs_Click();
    e->cmdSaveAs_Click();
    EXPECT_TRUE(seam.messages().isEmpty());

    // One label per sheet saves ".en1".
    const auto one = editor(QString(), true);
    seam.answerInput(QStringLiteral("single"));
    one->cmdSaveAs_Click();
    EXPECT_EQ(lines(QStringLiteral("single.en1")), QStringList({"10", "7", "No Material", "No Material", ""}));
}

// Saving makes the missing position folder; a save that fails is reported and the change stays to be saved.
TEST_F(PositionEditorTest, AFailedSaveIsReported)
{
    const auto e = editor(QString());
    seam.answerInput(QStringLiteral("first"));
    e->cmdSaveAs_Click();
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/first.en2")));

    QDir(folder()).removeRecursively();
    testsupport::writeFile(folder(), "a file where the folder should be");
    e->txtX1->setText(QStringLiteral("11"));
    e->ApplyField(0);
    seam.clear();
    e->cmdSave_Click();
    EXPECT_TRUE(e->changed());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("印刷位置設定を保存できませんでした。")));

    // Leaving asks; Yes tries again and, failing, keeps the window.
    seam.clear();
    seam.answer(MsgResult::Yes);
    e->cmdBack_Click();
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("印刷位置設定を\r保存しますか?"));
    EXPECT_EQ(e->result(), 0);
    // No leaves without saving.
    seam.answer(MsgResult::No);
    e->cmdBack_Click();
    EXPECT_EQ(e->result(), QDialog::Accepted);
}

// "戻る" after a change asks, Yes saves; the position list is refilled and its entry chosen whatever the case of
// its name.
TEST_F(PositionEditorTest, BackRefillsTheList)
{
    for (const char* name : {"a.en2", "Pos.en2", "z.en2", "x.en1"})
        testsupport::writeFile(folder() + QLatin1Char('/') + QLatin1String(name), "10\r\n7\r\n10\r\n22\r\n");
    {
        const auto e = editor(QStringLiteral("Pos.en2"));
        e->txtX1->setText(QStringLiteral("12"));
        e->ApplyField(0);
        seam.answer(MsgResult::Yes);
        e->cmdBack_Click();
        EXPECT_EQ(seam.messages().size(), 1);
        EXPECT_EQ(seam.messages()[0].title, QStringLiteral("設定ファイルの保存"));
        EXPECT_EQ(lines(QStringLiteral("Pos.en2")).value(0), QStringLiteral("12"));
        EXPECT_EQ(listed(), QStringList({"a.en2", "Pos.en2", "z.en2"}));
        EXPECT_EQ(list.currentText(), QStringLiteral("Pos.en2"));
        EXPECT_EQ(e->result(), QDialog::Accepted);
    }
    {
        seam.clear();
        const auto e = editor(QStringLiteral("POS.EN2"));
        e->cmdBack_Click();
        EXPECT_TRUE(seam.messages().isEmpty()); // nothing changed: no question
        EXPECT_EQ(list.currentText(), QStringLiteral("Pos.en2"));
    }
    {
        const auto e = editor(QStringLiteral("gone.en2"));
        e->cmdBack_Click();
        EXPECT_EQ(list.currentText(), QStringLiteral("z.en2")); // none matches: the last entry
    }
}

// "削除": nothing without a file; Yes deletes the file, refills the list and closes; No keeps it.
TEST_F(PositionEditorTest, DeletingAPositionFile)
{
    for (const char* name : {"a.en2", "b.en2"})
        testsupport::writeFile(folder() + QLatin1Char('/') + QLatin1String(name), "10\r\n7\r\n10\r\n22\r\n");
    const auto none = editor(QString());
    none->cmdDel_Click();
    EXPECT_TRUE(seam.messages().isEmpty());

    const auto e = editor(QStringLiteral("a.en2"));
    seam.answer(MsgResult::No);
    e->cmdDel_Click();
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/a.en2")));
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("削除します。\r\nよろしいですか？"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("削除確認"));
    seam.answer(MsgResult::Yes);
    e->cmdDel_Click();
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/a.en2")));
    EXPECT_EQ(listed(), QStringList({"b.en2"}));
    EXPECT_EQ(list.currentIndex(), -1);
    EXPECT_EQ(e->result(), QDialog::Accepted);
}

} // namespace delivery_LabelWindowsTest
using namespace delivery_LabelWindowsTest;
