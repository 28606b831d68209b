// The album print dialog offscreen: the formats with their presets and memos, the control rules, showing and
// storing the layout, the checks, the scope, the fonts and page set-up through the message seam, "初期値保存" and the
// window size.
#include "album/Album.h"
#include "album/ReportStyle.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/Batchlist.h"
#include "printing/InitialPageSet.h"
#include "platform/SaveFile.h"
#include "attributes/PropertyListBoxCtl.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace printing_AlbumPrintSettingUITest {

// Builds the attribute list offered to the dialog and the chooser. Keys equal captions except
// "印刷対象", whose caption is "印刷". The chooser test expects only "写真タイトル", "工種" and "種別" to be
// listed from this list of six, so the hidden "シリアル番号" and the first two entries are not offered
// there.
PropertyListPtr offeredAttributes()
{
    auto list = std::make_shared<PropertyList>();
    // Each call appends one property to the shared list, so the entries keep the order of the
    // calls below. An entry is visible unless the third argument says otherwise.
    auto add = [&list](const QString& key, const QString& caption, bool visible = true) {
        PropertyPtr p = list->Add();
        p->setKey(key);
        p->setCaption(caption);
        p->setVisible(visible);
    };
    add(QStringLiteral("写真ファイル名"), QStringLiteral("写真ファイル名"));
    add(QStringLiteral("印刷対象"), QStringLiteral("印刷"));
    add(QStringLiteral("写真タイトル"), QStringLiteral("写真タイトル"));
    // The only entry marked invisible.
    add(QStringLiteral("シリアル番号"), QStringLiteral("シリアル番号"), false);
    add(QStringLiteral("工種"), QStringLiteral("工種"));
    add(QStringLiteral("種別"), QStringLiteral("種別"));
    return list;
}

// A chosen-attribute list: key and value per entry.
PropertyListPtr choice(const QList<QPair<QString, QString>>& entries)
{
    // Entries carry only a key and a value, with no caption. listText reads them back as
    // "key=text" in the order given here.
    auto list = std::make_shared<PropertyList>();
    for (const auto& [key, value] : entries) {
        PropertyPtr p = list->Add();
        p->setKey(key);
        p->setValue(value);
    }
    return list;
}

class PrintDialogTest : public ::testing::Test {
protected:
    // Points the data folder into the clean state's directory, so that InitialPageSetPath and any
    // file the dialog writes land in a temporary place.
    void SetUp() override
    {
        Glob().DataFolder = state.dir() + QStringLiteral("/data");
        // Empties every device entry of the fresh style, so that no slot names a printer device
        // when the dialog reads the layout.
        style->PrintStyleDevice.fill(QString());
    }
    // Destroys the dialog during TearDown, while the seam, the context and the state it was built
    // with still exist.
    void TearDown() override { dialog.reset(); }

    // The print-settings command's calling order.
    AlbumPrintSettingUI& open(const QString& targetFolder = QString(), bool allAlbum = true)
    {
        // Assigning a new dialog destroys the one made by an earlier open. A reference returned by
        // a previous call must not be used after the next call.
        dialog = std::make_unique<AlbumPrintSettingUI>(context);
        // Neutral scope values come first, before the printer, the attributes and the layout
        // exist. The real target folder and scope are given only at the end, after the style is
        // set.
        dialog->setTargetFolder(QString());
        dialog->setIsAllAlbum(true);
        dialog->setVsPrinter(dialog->printer());
        dialog->setPhotoPropertyList(offeredAttributes());
        dialog->setReportStyle(style);
        // These calls repeat the two setters with the caller's values, so the scope controls are
        // shown against the loaded layout.
        dialog->setTargetFolder(targetFolder);
        dialog->setIsAllAlbum(allAlbum);
        return *dialog;
    }

    // A user's choice in the format box.
    void chooseFormat(int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt raises only for a user's choice.
        // The signal is emitted by hand so that the dialog's handler for a chosen format runs.
        dialog->cmbFomat->setCurrentIndex(index);
        emit dialog->cmbFomat->activated(index);
    }

    // Maps the three drawing checkboxes to 1 (図面), 2 (黒板) and 0 (しない), tested in that order, so a
    // ticked draft box wins over the others. The value -1 means that no box is ticked, as after a
    // format that disables the options.
    int drawingOption() const
    {
        if (dialog->ChkDraft->isChecked())
            return 1;
        if (dialog->ChkBoard->isChecked())
            return 2;
        if (dialog->ChkDraftNo->isChecked())
            return 0;
        return -1;
    }

    // The clean state provides the temporary directory that SetUp and the InitialPageSet tests
    // build paths from.
    testsupport::CleanState state;
    // Records every message, font dialog and printer dialog the dialog raises, and gives the
    // scripted answers. Tests read its lists to count messages and check their texts.
    ScriptedMessageSeam seam;
    // Tests change the context between two calls of open, for example the edition code or the
    // album file path, so each dialog sees the values set before it was built.
    AlbumPrintContext context;
    // Shared with the dialog through setReportStyle, so a test can change the layout after open
    // and have ShowReportStyle or StoreReportStyle act on the same object.
    std::shared_ptr<ReportStyle> style = std::make_shared<ReportStyle>(QString());
    std::unique_ptr<AlbumPrintSettingUI> dialog;
};

TEST_F(PrintDialogTest, LoadsWithItsCaptionAndFormats)
{
    // open leaves the dialog in load phase 1, in which the handlers do not refresh; several tests
    // call setLoadPhase(2) before acting.
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("アルバム印刷設定"));
    ASSERT_EQ(d.cmbFomat->count(), 6);
    EXPECT_EQ(d.cmbFomat->itemText(5), QStringLiteral("黒板一覧印刷"));
    EXPECT_FALSE(d.ChkBoard->isHidden());
    EXPECT_EQ(d.LoadPhase(), 1);
    EXPECT_EQ(d.ocxCommandCancel->text(), QStringLiteral("閉じる"));
    EXPECT_TRUE(d.ocxCommandPrint->isEnabled());
    EXPECT_EQ(d.optPrint->checkedId(), 0);
    // PDF and Word are offered; the print-job output waits for the user's job list.
    EXPECT_TRUE(d.optPrint->button(1)->isEnabled());
    EXPECT_TRUE(d.optPrint->button(2)->isEnabled());
    EXPECT_FALSE(d.optPrint->button(3)->isEnabled());
    // The print-job output is enabled only while a job list is set. The list is taken away again
    // before the local object goes out of scope, so the dialog keeps no pointer to it.
    Batchlist jobs;
    d.setBatchlist(&jobs);
    EXPECT_TRUE(d.optPrint->button(3)->isEnabled());
    d.setBatchlist(nullptr);
    // The dialog's own printer starts with PDF output and is the same printer object that the
    // printer control holds.
    EXPECT_EQ(d.printer()->outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(d.printerControl().printer, d.printer());
}

TEST_F(PrintDialogTest, BoardSelectsSixthEntryWithGridEnabled)
{
    // Board is the sixth entry of the format box, index 5. Its photo grid stays editable and shows
    // the counts stored in the layout.
    style->FormatName = LayoutFormat::Board;
    style->PhotoCountVertical = 2;
    style->PhotoCountHorizontal = 5;
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(d.cmbFomat->currentIndex(), 5);
    EXPECT_TRUE(d.ocxPhotoCountVertical->isEnabled());
    EXPECT_TRUE(d.ocxPhotoCountHorizontal->isEnabled());
    EXPECT_EQ(d.ocxPhotoCountVertical->text(), QStringLiteral("2"));
    EXPECT_EQ(d.ocxPhotoCountHorizontal->text(), QStringLiteral("5"));
}

TEST_F(PrintDialogTest, IndexShowsFourByThreeDisabled)
{
    // Index is entry 4. The grid shows 4 × 3 and cannot be edited.
    style->FormatName = LayoutFormat::Index;
    style->PhotoCountVertical = 4;
    style->PhotoCountHorizontal = 3;
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(d.cmbFomat->currentIndex(), 4);
    EXPECT_EQ(d.ocxPhotoCountVertical->text(), QStringLiteral("4"));
    EXPECT_EQ(d.ocxPhotoCountHorizontal->text(), QStringLiteral("3"));
    EXPECT_FALSE(d.ocxPhotoCountVertical->isEnabled());
    EXPECT_FALSE(d.ocxPhotoCountHorizontal->isEnabled());
    // Chosen by the user from another format, the preset gives the same.
    style->FormatName = LayoutFormat::Free;
    // The layout is shown again as Free, so the box leaves entry 4 before the user picks Index and
    // the preset is applied by the choice itself.
    d.ShowReportStyle();
    chooseFormat(4);
    EXPECT_EQ(d.ocxPhotoCountVertical->text(), QStringLiteral("4"));
    EXPECT_EQ(d.ocxPhotoCountHorizontal->text(), QStringLiteral("3"));
    EXPECT_FALSE(d.ocxPhotoCountHorizontal->isEnabled());
}

// "インデックス印刷" then "3枚フォーマット": the drawing option comes back, the attribute print stays unticked.
TEST_F(PrintDialogTest, IndexThenThreePhotos)
{
    // These two flags make the draft box and the attribute print ticked when the dialog opens,
    // which the two assertions below confirm before the format changes.
    style->DraftEnabled = true;
    style->PhotoPropertyListEnabled = true;
    AlbumPrintSettingUI& d = open();
    ASSERT_EQ(drawingOption(), 1);
    ASSERT_TRUE(d.ocxPhotoPropertyListEnabled->isChecked());
    // Index clears every drawing option and disables the frame and the large-drawing box. The
    // memos keep 1 for the drawing choice and 0 for the attribute choice.
    chooseFormat(4);
    EXPECT_EQ(drawingOption(), -1);
    EXPECT_FALSE(d.fraDraft->isEnabled());
    EXPECT_FALSE(d.ocxDraftLarge->isEnabled());
    EXPECT_FALSE(d.ocxPhotoPropertyListEnabled->isChecked());
    EXPECT_FALSE(d.ocxPhotoPropertyListEnabled->isEnabled());
    EXPECT_EQ(d.DrawingChoiceMemo(), 1);
    EXPECT_EQ(d.AttributeChoiceMemo(), 0);
    // Back on "3枚フォーマット", the drawing option returns from the memo of 1. The attribute box is
    // enabled but left unticked, so its list stays disabled.
    chooseFormat(0);
    EXPECT_EQ(drawingOption(), 1);
    EXPECT_TRUE(d.fraDraft->isEnabled());
    EXPECT_TRUE(d.ocxDraftLarge->isEnabled());
    EXPECT_TRUE(d.ocxPhotoPropertyListEnabled->isEnabled());
    EXPECT_FALSE(d.ocxPhotoPropertyListEnabled->isChecked());
    EXPECT_FALSE(d.ocxPhotoPropertyList->isEnabled());
}

// "拡大写真" then "3枚フォーマット": "しない" whatever was chosen, and the attribute print restored.
TEST_F(PrintDialogTest, ZoomThenThreePhotos)
{
    // Same starting ticks as the Index case, so the two tests differ only in the format chosen.
    style->DraftEnabled = true;
    style->PhotoPropertyListEnabled = true;
    AlbumPrintSettingUI& d = open();
    // Zoom, entry 3, forces "しない" and a single row, and remembers the attribute print as ticked
    // (memo 1).
    chooseFormat(3);
    EXPECT_EQ(drawingOption(), 0);
    EXPECT_FALSE(d.fraDraft->isEnabled());
    EXPECT_FALSE(d.ocxDraftLarge->isEnabled());
    EXPECT_FALSE(d.ocxPhotoPropertyListEnabled->isChecked());
    EXPECT_EQ(d.AttributeChoiceMemo(), 1);
    EXPECT_EQ(d.ocxPhotoCountVertical->text(), QStringLiteral("1"));
    // "3枚フォーマット" keeps "しない" and restores the attribute print from the memo. Its preset grid is
    // three rows and one column.
    chooseFormat(0);
    EXPECT_EQ(drawingOption(), 0);
    EXPECT_TRUE(d.ocxPhotoPropertyListEnabled->isChecked());
    EXPECT_TRUE(d.ocxPhotoPropertyList->isEnabled());
    EXPECT_EQ(d.ocxPhotoCountVertical->text(), QStringLiteral("3"));
    EXPECT_EQ(d.ocxPhotoCountHorizontal->text(), QStringLiteral("1"));
}

// Between the three formats with drawing options, the remembered option is selected each time: "しない" until a
// format that disables the options has remembered another.
TEST_F(PrintDialogTest, RememberedDrawingOptionBetweenFormats)
{
    // Board alone enabled, so the dialog opens with option 2 (黒板).
    style->DraftEnabled = false;
    style->BoardEnabled = true;
    AlbumPrintSettingUI& d = open();
    ASSERT_EQ(drawingOption(), 2);
    // "2枚フォーマット" finds no memo yet and selects "しない".
    chooseFormat(1);
    EXPECT_EQ(drawingOption(), 0); // nothing remembered yet
    d.ChkBoard->click();
    // Choosing "黒板一覧印刷" after ticking 黒板 stores 2 in the memo that the three formats read.
    chooseFormat(5); // "黒板一覧印刷" remembers "黒板"
    EXPECT_EQ(d.DrawingChoiceMemo(), 2);
    // Formats 0, 1 and 2 each select 2 from the memo. The draft box clicked in between does not
    // replace the memo, which is why the next format shows 2 again.
    for (int format : {0, 1, 2}) {
        chooseFormat(format);
        EXPECT_EQ(drawingOption(), 2) << format;
        d.ChkDraft->click(); // a different choice is not remembered by these formats
    }
    chooseFormat(0);
    EXPECT_EQ(drawingOption(), 2);
}

// A slot's ScaleOutput of 0 goes to the printer as 100 by the format choice and as 0 by RefrectsReportStyle.
TEST_F(PrintDialogTest, ScaleOutputOfZero)
{
    // GetDefaultPrintStyle is already set, so RefrectsReportStyle takes the slots as they are
    // instead of capturing the printer. Slot 5 belongs to Board, and its orientation 1 gives a
    // landscape page.
    style->FormatName = LayoutFormat::Board;
    style->GetDefaultPrintStyle = true;
    style->PrintStyleScaleOutput[5] = 0;
    style->PrintStyleOrientation[5] = 1;
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(d.printerControl().ScaleOutput, 100);
    EXPECT_EQ(d.printer()->pageLayout().orientation(), QPageLayout::Landscape);
    Album album;
    // setAlbum runs RefrectsReportStyle, which passes the slot's 0 on unchanged. The dialog also
    // keeps the album pointer it was given.
    d.setAlbum(&album);
    EXPECT_EQ(d.printerControl().ScaleOutput, 0);
    EXPECT_EQ(d.album(), &album);
}

// The first RefrectsReportStyle captures the printer into all six slots once; the page-number pattern follows the
// position and distance.
TEST_F(PrintDialogTest, RefrectsCapturesDefaultsOnce)
{
    // Free with the number at the top right, at a distance of 10.
    style->FormatName = LayoutFormat::Free;
    style->PageNPosition = QStringLiteral("右上");
    style->PageNPosition1 = 10;
    AlbumPrintSettingUI& d = open();
    // The copy count is set on the printer before the first setAlbum, so the capture copies 4 into
    // every slot, from 0 to 5, and sets GetDefaultPrintStyle.
    d.printer()->setCopyCount(4);
    Album album;
    d.setAlbum(&album);
    EXPECT_TRUE(style->GetDefaultPrintStyle);
    EXPECT_EQ(style->PrintStyleCopies[0], 4);
    EXPECT_EQ(style->PrintStyleCopies[5], 4);
    // For "右上", the header pattern puts the page number after two separators. The expected
    // distance 567 equals 10 × 1440 / 25.4 ≈ 566.9 rounded, which is ten millimetres in twips.
    EXPECT_EQ(d.printerControl().Header, QStringLiteral("|| %d "));
    EXPECT_DOUBLE_EQ(d.printerControl().HeaderDistance, 567);
    // The second setAlbum finds GetDefaultPrintStyle set and does not capture again. The slot's 4
    // overrides the 2 set on the printer.
    d.printer()->setCopyCount(2);
    d.setAlbum(&album);
    EXPECT_EQ(style->PrintStyleCopies[0], 4); // captured once per layout
    EXPECT_EQ(d.printer()->copyCount(), 4);   // the slot goes back to the printer
}

TEST_F(PrintDialogTest, CentreTopSelectsNoPositionAndIsKept)
{
    // "中央上" is not among the five positions the box offers, so no entry is selected. Storing
    // writes back the layout's text instead of an empty one, and the label still reads "上端から".
    style->PageNPosition = QStringLiteral("中央上");
    AlbumPrintSettingUI& d = open();
    EXPECT_EQ(d.cmbPageNumberPosition->count(), 5);
    EXPECT_EQ(d.cmbPageNumberPosition->currentIndex(), -1);
    EXPECT_EQ(d.lblPageNumberPosition1->text(), QStringLiteral("上端から"));
    d.StoreReportStyle();
    EXPECT_EQ(style->PageNPosition, QStringLiteral("中央上"));
}

TEST_F(PrintDialogTest, DistanceLabelFollowsPosition)
{
    // Each position is chosen with a hand-emitted activated, as in chooseFormat, so the label
    // handler runs.
    AlbumPrintSettingUI& d = open();
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("右上"), QStringLiteral("上端から")}, {QStringLiteral("右下"), QStringLiteral("下端から")},
        {QStringLiteral("左上"), QStringLiteral("上端から")}, {QStringLiteral("左下"), QStringLiteral("下端から")},
        {QStringLiteral("中央下"), QStringLiteral("下端から")},
    };
    for (const auto& [position, label] : cases) {
        const int index = d.cmbPageNumberPosition->findText(position);
        d.cmbPageNumberPosition->setCurrentIndex(index);
        emit d.cmbPageNumberPosition->activated(index);
        EXPECT_EQ(d.lblPageNumberPosition1->text(), label) << position.toStdString();
    }
}

TEST_F(PrintDialogTest, LettersInStartPagePutTheClickedValueBack)
{
    style->StartPage = 5;
    // Phase 2 lets the start-page handlers act.
    AlbumPrintSettingUI& d = open();
    d.setLoadPhase(2);
    // The click records the box's current value, 5, as the value to restore.
    QTest::mouseClick(d.ocxStartPage, Qt::LeftButton);
    EXPECT_EQ(d.LastNumberValue(), 5);
    // The cursor goes to the end, so the typed "x" makes the text "5x". That text is refused with
    // one information message, the box is put back to 5, the remembered value goes back to 0, and
    // the layout keeps 5.
    d.ocxStartPage->end(false);
    QTest::keyClicks(d.ocxStartPage, QStringLiteral("x"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, QStringLiteral("数値を入力して下さい。"));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Information);
    EXPECT_EQ(d.ocxStartPage->text(), QStringLiteral("5"));
    EXPECT_EQ(d.LastNumberValue(), 0);
    EXPECT_EQ(style->StartPage, 5);
    // A number is taken by the refresh.
    d.ocxStartPage->selectAll();
    QTest::keyClicks(d.ocxStartPage, QStringLiteral("7"));
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(style->StartPage, 7);
}

// One set of texts for the column, row and print-unit boxes. An empty message marks a valid case.
// Otherwise message and title are the first message the dialog must show.
struct ValidationCase {
    const char* columns;
    const char* rows;
    const char* pages;
    const char* message; // empty: valid
    const char* title;
};

// Lets GoogleTest print a case by its three inputs in failure output. It is found by
// argument-dependent lookup in this namespace.
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.columns << " x " << c.rows << ", " << c.pages;
}

// Reuses the fixture's SetUp and open for every validation case.
class PrintDialogValidation : public PrintDialogTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(PrintDialogValidation, ChecksBeforeEveryRefresh)
{
    const ValidationCase& c = GetParam();
    style->FormatName = LayoutFormat::Free;
    AlbumPrintSettingUI& d = open();
    d.setLoadPhase(2);
    // A copy of the layout taken before any change, so a refused refresh can be shown to have
    // stored nothing.
    const ReportStyle before = *style;
    d.ocxPhotoCountHorizontal->setText(QString::fromUtf8(c.columns));
    d.ocxPhotoCountVertical->setText(QString::fromUtf8(c.rows));
    d.ocxPrintJobPage->setText(QString::fromUtf8(c.pages));
    // The frame box is ticked only on the control. The layout's PhotoChkPriFrame then tells
    // whether a refresh took the controls into the layout.
    d.ChkPriFrame->setChecked(true);
    QSignalSpy refreshed(&d, &AlbumPrintSettingUI::previewRefreshRequested);
    const bool valid = QString::fromUtf8(c.message).isEmpty();
    // ValidateSettings reports an invalid case by itself, and RePreview checks again before
    // refreshing. An invalid case therefore leaves two messages and no refresh signal.
    EXPECT_EQ(d.ValidateSettings(), valid);
    d.RePreview();
    if (valid) {
        EXPECT_TRUE(seam.messages().isEmpty());
        EXPECT_TRUE(style->PhotoChkPriFrame);
        EXPECT_EQ(refreshed.count(), 1);
        return;
    }
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages().first().text, QString::fromUtf8(c.message));
    EXPECT_EQ(seam.messages().first().title, QString::fromUtf8(c.title));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Critical);
    // Nothing was stored.
    EXPECT_FALSE(style->PhotoChkPriFrame);
    EXPECT_EQ(style->PhotoCountHorizontal, before.PhotoCountHorizontal);
    EXPECT_EQ(refreshed.count(), 0);
}

// Columns are checked before rows, so "0, 0, 0" reports the horizontal count. Counts are refused
// from 0 up and also at 99999. The print unit must lie in 1–999, with 999 and the 1 × 1 grid
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PrintDialogValidation,
    ::testing::Values(ValidationCase{"0", "3", "1", "1以上の数値で指定して下さい", "１ページに印刷する写真数-横"},
                      ValidationCase{"abc", "3", "1", "1以上の数値で指定して下さい", "１ページに印刷する写真数-横"},
                      ValidationCase{"2", "0", "1", "1以上の数値で指定して下さい", "１ページに印刷する写真数-縦"},
                      ValidationCase{"0", "0", "0", "1以上の数値で指定して下さい", "１ページに印刷する写真数-横"},
                      ValidationCase{"2", "", "1", "1以上の数値で指定して下さい", "１ページに印刷する写真数-縦"},
                      ValidationCase{"2", "3", "0", "1～999の数値で指定して下さい", "印刷単位の設定"},
                      ValidationCase{"2", "3", "1000", "1～999の数値で指定して下さい", "印刷単位の設定"},
                      ValidationCase{"2", "99999", "1", "1以上の数値で指定して下さい", "１ページに印刷する写真数-縦"},
                      ValidationCase{"2", "3", "999", "", ""}, ValidationCase{"1", "1", "1", "", ""}));

TEST_F(PrintDialogTest, ExclusivePairsUntickEachOther)
{
    // The attribute print is enabled, so the line and frame boxes of the second pair can be
    // clicked (EnablingRules shows they are disabled otherwise).
    style->PhotoPropertyListEnabled = true;
    AlbumPrintSettingUI& d = open();
    const QList<QPair<QCheckBox*, QCheckBox*>> pairs = {{d.ChkDaihyo, d.ChkDigest},
                                                         {d.ocxPhotoPropertyLine, d.ocxPhotoPropertyFrame}};
    // Ticking one box of a pair unticks the other. Unticking the ticked box leaves both off, not
    // the other one back on.
    for (const auto& [a, b] : pairs) {
        a->click();
        EXPECT_TRUE(a->isChecked());
        b->click();
        EXPECT_TRUE(b->isChecked());
        EXPECT_FALSE(a->isChecked());
        b->click();
        EXPECT_FALSE(a->isChecked());
        EXPECT_FALSE(b->isChecked());
    }
}

TEST_F(PrintDialogTest, SpoolWarningByHandOnly)
{
    // The flag set before open ticks the box without a warning, so only clicks by hand warn.
    style->PrintOnePageSpool = true;
    AlbumPrintSettingUI& d = open();
    EXPECT_TRUE(d.ocxPrintOnePageSpool->isChecked());
    EXPECT_TRUE(seam.messages().isEmpty());
    // Four clicks go off, on, off, on. Only the two clicks that turn the box on raise the warning,
    // which gives two messages.
    d.ocxPrintOnePageSpool->click(); // off: no warning
    d.ocxPrintOnePageSpool->click();
    d.ocxPrintOnePageSpool->click();
    d.ocxPrintOnePageSpool->click();
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("印刷スプール設定"));
    EXPECT_EQ(seam.messages().first().text,
              QStringLiteral("設定したページずつプリンタへデータを送信します。\r\n両面印刷などの詳細なプリンタ固有の設定は反映されません。\r\n"
                             "1ページ等（奇数ページ）で設定した場合\r\n両面印刷とならないページが出力されます｡"));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);
}

TEST_F(PrintDialogTest, GeneralAlbumOutsideCustomerEditionPrintsNoDrawings)
{
    // A general album outside edition "11" hides the draft frame and unticks it, so storing writes
    // DraftEnabled false even though the layout had it true.
    style->DraftEnabled = true;
    context.isGeneralAlbum = true;
    context.editionCode = QStringLiteral("0");
    AlbumPrintSettingUI& d = open();
    EXPECT_TRUE(d.fraDraft->isHidden());
    EXPECT_FALSE(d.ChkDraft->isChecked());
    d.StoreReportStyle();
    EXPECT_FALSE(style->DraftEnabled);
    // The customer edition keeps them.
    style->DraftEnabled = true;
    // The second open replaces the first dialog, and d is not used after it. Edition "11" shows
    // the frame and stores the true flag back.
    context.editionCode = QStringLiteral("11");
    AlbumPrintSettingUI& customer = open();
    EXPECT_FALSE(customer.fraDraft->isHidden());
    customer.StoreReportStyle();
    EXPECT_TRUE(style->DraftEnabled);
}

TEST_F(PrintDialogTest, Scope)
{
    // With the whole album as scope the selection frame is hidden, and storing still writes the
    // layout's own FilterPrint instead of a value from the hidden options.
    style->FilterPrint = false;
    AlbumPrintSettingUI& whole = open();
    EXPECT_TRUE(whole.ocxSelectFrame->isHidden());
    EXPECT_TRUE(whole.txtFolder->text().isEmpty());
    whole.StoreReportStyle();
    EXPECT_FALSE(style->FilterPrint); // hidden, the options still hold the layout's choice

    // A target folder with a selection scope shows the frame, the folder path and the folder-based
    // wording.
    AlbumPrintSettingUI& folder = open(QStringLiteral("\\工事\\第1工区"), false);
    EXPECT_FALSE(folder.ocxSelectFrame->isHidden());
    EXPECT_EQ(folder.txtFolder->text(), QStringLiteral("\\工事\\第1工区"));
    EXPECT_EQ(folder.optPrintSelect->button(0)->text(), QStringLiteral("選択したフォルダ以下の印刷対象分"));

    // No folder with a selection scope gives the wording and tool tips for selected photos.
    AlbumPrintSettingUI& selection = open(QString(), false);
    EXPECT_FALSE(selection.ocxSelectFrame->isHidden());
    EXPECT_EQ(selection.optPrintSelect->button(0)->text(), QStringLiteral("印刷対象分のみ"));
    EXPECT_EQ(selection.optPrintSelect->button(1)->text(), QStringLiteral("選択した全ての写真"));
    EXPECT_EQ(selection.optPrintSelect->button(0)->toolTip(),
              QStringLiteral("選択した写真で印刷対象にチェックがついているもののみを対象とする"));
    EXPECT_EQ(selection.optPrintSelect->button(1)->toolTip(), QStringLiteral("選択した全て写真を対象とする"));
}

// ---- Every member shown comes back unchanged --------------------------------------------------------------

struct Member {
    const char* name;
    // set writes a value other than the default, and get renders the member as text, so values of
    // every type compare as strings.
    std::function<void(ReportStyle&)> set; // a value other than the default
    std::function<QString(ReportStyle&)> get;
};

// Renders a flag as "True" or "False", the same words the saved layout XML uses for flags.
QString flag(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Joins the entries as "key=text" in list order, separated by commas. An empty list gives an empty
// string.
QString listText(const PropertyListPtr& list)
{
    QStringList out;
    for (const PropertyPtr& p : *list)
        out << p->key() + QLatin1Char('=') + p->text();
    return out.join(QLatin1Char(','));
}

// #name gives both the member name for failure output and the member to set. The getter passes the
// member through the given conversion.
#define MEMBER(name, value, text) Member{#name, [](ReportStyle& r) { r.name = value; }, [](ReportStyle& r) { return text(r.name); }}
// TEXT copies the member into a QString through its constructor, and NUMBER converts with
// QString::number.
#define FLAG(name, value) MEMBER(name, value, flag)
#define NUMBER(name, value) MEMBER(name, value, QString::number)
#define TEXT(name, value) MEMBER(name, QStringLiteral(value), QString)

// Built once on first use and shared by the round-trip tests. Each entry's value differs from a
// fresh ReportStyle, so a member the store skipped would keep its default and fail the comparison.
const QList<Member>& members()
{
    static const QList<Member> list = {
        NUMBER(PhotoCountVertical, 2), NUMBER(PhotoCountHorizontal, 3), FLAG(DraftEnabled, false),
        FLAG(BoardEnabled, true), FLAG(DraftLarge, true), FLAG(FilterPrint, false), FLAG(DaihyoEnabled, true),
        FLAG(DigeastEnabled, false), FLAG(NextPageFolder, true), FLAG(NextPageNumberFolder, true),
        FLAG(PhotoChkPriFrame, true), FLAG(PhotoPropertyListEnabled, true), FLAG(PhotoPropertyNameEnabled, false),
        FLAG(PhotoPropertyLine, true), FLAG(PhotoPropertyFrame, false), TEXT(PhotoFontName, "IPAゴシック"),
        NUMBER(PhotoFontSize, 12), FLAG(PhotoFontBold, true), FLAG(PhotoFontItalic, true), FLAG(PageNumberEnabled, false),
        TEXT(PageNPrefixStr, "第"), NUMBER(PageNumberStart, 3), NUMBER(StartPage, 2), NUMBER(EndPage, 40),
        TEXT(PageNFontName, "IPA明朝"), NUMBER(PageNFontSize, 9), FLAG(PageNFontBold, true), FLAG(PageNFontItalic, true),
        TEXT(PageNPosition, "左上"), NUMBER(PageNPosition1, 12.5f), FLAG(PhotoChkheader, true),
        TEXT(PhotoTxtHeader, "工事写真帳"), FLAG(PhotoChkFooter, true), TEXT(PhotoTxtFooter, "株式会社"),
        NUMBER(PreviewQuality, 0.25f), FLAG(PrintQuality, true), FLAG(PrintOnePageSpool, true), NUMBER(PrintJobPage, 4),
        Member{"PhotoPropertyList",
               [](ReportStyle& r) {
                   // The attribute choice goes in through its setter, with three keys of the
                   // offered list and values of both kinds.
                   r.setPhotoPropertyList(choice({{QStringLiteral("写真タイトル"), QStringLiteral("1")},
                                                  {QStringLiteral("工種"), QStringLiteral("0")},
                                                  {QStringLiteral("種別"), QStringLiteral("1")}}));
               },
               [](ReportStyle& r) { return listText(r.PhotoPropertyList()); }},
    };
    return list;
}

// The parameter is the format name written into the layout before the dialog opens.
class PrintDialogRoundTrip : public PrintDialogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrintDialogRoundTrip, ShownMembersComeBackUnchanged)
{
    // The expected texts are taken after every member is set, so they hold the values the dialog
    // is shown.
    style->FormatName = QString::fromUtf8(GetParam());
    for (const Member& m : members())
        m.set(*style);
    QStringList expected;
    for (const Member& m : members())
        expected << m.get(*style);
    AlbumPrintSettingUI& d = open();
    // Back to the defaults, so that every member is really written by the store.
    const QString format = style->FormatName;
    *style = ReportStyle(QString());
    style->FormatName = LayoutFormat::ThreePhotos;
    // The layout is reset to defaults with a different format, so the format name and every member
    // compared below can only come from the dialog's controls. The seam staying empty shows that
    // the store raised no check message.
    d.StoreReportStyle();
    EXPECT_EQ(style->FormatName, format);
    for (int i = 0; i < members().size(); ++i)
        EXPECT_EQ(members()[i].get(*style), expected[i]) << members()[i].name;
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The six format names, one per entry of the format box.
INSTANTIATE_TEST_SUITE_P(Formats, PrintDialogRoundTrip,
                         ::testing::Values("3Photos", "2Photos", "Free", "Zoom", "Index", "Board"));

TEST_F(PrintDialogTest, RoundTripWithDrawingsAndDigest)
{
    // Draft on and board off give option 1. Digest on and frame on tick one box of each exclusive
    // pair, so the store must write their partners as false.
    style->DraftEnabled = true;
    style->BoardEnabled = false;
    style->DigeastEnabled = true;
    style->PhotoPropertyFrame = true;
    style->PageNPosition = QStringLiteral("右下");
    AlbumPrintSettingUI& d = open();
    *style = ReportStyle(QString());
    style->DraftEnabled = false;
    d.StoreReportStyle();
    EXPECT_TRUE(style->DraftEnabled);
    EXPECT_FALSE(style->BoardEnabled);
    EXPECT_TRUE(style->DigeastEnabled);
    EXPECT_FALSE(style->DaihyoEnabled);
    EXPECT_TRUE(style->PhotoPropertyFrame);
    EXPECT_EQ(style->PageNPosition, QStringLiteral("右下"));
}

// The direct print offers the chooser no attributes: storing keeps the layout's choice instead of emptying it.
TEST_F(PrintDialogTest, ChooserWithoutAttributesKeepsTheChoice)
{
    style->setPhotoPropertyList(choice({{QStringLiteral("写真タイトル"), QStringLiteral("1")}}));
    // Unlike open, no attribute list is offered and no target folder is set before the layout.
    dialog = std::make_unique<AlbumPrintSettingUI>(context);
    dialog->setIsAllAlbum(true);
    dialog->setVsPrinter(dialog->printer());
    dialog->setReportStyle(style);
    dialog->StoreReportStyle();
    EXPECT_EQ(listText(style->PhotoPropertyList()), QStringLiteral("写真タイトル=1"));
}

// ---- Rules, refresh, fonts, page set-up ---------------------------------------------------------------------

TEST_F(PrintDialogTest, EnablingRules)
{
    // With these four off, their dependent controls open disabled.
    style->PhotoPropertyListEnabled = false;
    style->PageNumberEnabled = false;
    style->NextPageFolder = false;
    style->PhotoChkheader = false;
    AlbumPrintSettingUI& d = open();
    const QList<QWidget*> attributeParts = {d.ocxPhotoPropertyList, d.ocxCommandUp, d.ocxCommandDown,
                                            d.ocxCommandFont[0], d.ocxPhotoPropertyNameEnabled,
                                            d.ocxPhotoPropertyLine, d.ocxPhotoPropertyFrame};
    const QList<QWidget*> pageNumberParts = {d.ocxPageNumberStart, d.ocxCommandFont[1], d.ocxPageNumberPrefixString,
                                             d.ocxStartPage, d.ocxEndPage, d.cmbPageNumberPosition,
                                             d.ocxPageNumberPosition1};
    // True when every widget's enabled state equals the given one. An empty list gives true.
    auto all = [](const QList<QWidget*>& widgets, bool enabled) {
        for (QWidget* w : widgets) {
            if (w->isEnabled() != enabled)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(all(attributeParts, false));
    EXPECT_TRUE(all(pageNumberParts, false));
    EXPECT_FALSE(d.ocxNextPageNumberFolder->isEnabled());
    EXPECT_FALSE(d.txtheader->isEnabled());
    // One click on each of the four switches enables all their parts.
    d.ocxPhotoPropertyListEnabled->click();
    d.ocxPageNumberEnabled->click();
    d.ocxNextPageFolder->click();
    d.Chkheader->click();
    EXPECT_TRUE(all(attributeParts, true));
    EXPECT_TRUE(all(pageNumberParts, true));
    EXPECT_TRUE(d.ocxNextPageNumberFolder->isEnabled());
    EXPECT_TRUE(d.txtheader->isEnabled());
    // Only the header box was clicked, so the footer text stays disabled.
    EXPECT_FALSE(d.txtfooter->isEnabled());
    // The large-drawing box is enabled with the draft option and disabled again once 黒板 is chosen.
    d.ChkDraft->click();
    EXPECT_TRUE(d.ocxDraftLarge->isEnabled());
    d.ChkBoard->click();
    EXPECT_FALSE(d.ocxDraftLarge->isEnabled());
}

// Handlers refresh only from LoadPhase 2; the refresh takes the controls into the layout.
TEST_F(PrintDialogTest, HandlersRefreshFromPhaseTwo)
{
    AlbumPrintSettingUI& d = open();
    QSignalSpy refreshed(&d, &AlbumPrintSettingUI::previewRefreshRequested);
    // At load phase 1 a click changes neither the layout nor the refresh count.
    d.ChkPriFrame->click();
    EXPECT_FALSE(style->PhotoChkPriFrame);
    EXPECT_EQ(refreshed.count(), 0);
    d.setLoadPhase(2);
    // The first refresh at phase 2 stores every control, so the earlier frame tick reaches the
    // layout together with the print quality.
    d.ocxPrintQuality->click();
    EXPECT_TRUE(style->PhotoChkPriFrame);
    EXPECT_TRUE(style->PrintQuality);
    EXPECT_EQ(refreshed.count(), 1);
    // The slider value 40 is shown as text and stored as 40 / 100 = 0.4.
    d.ocxQSlider->setValue(40);
    EXPECT_EQ(d.ocxQValue->text(), QStringLiteral("40"));
    EXPECT_FLOAT_EQ(style->PreviewQuality, 0.4f);
    // Typing rows refreshes and shows the photos per page.
    d.ocxPhotoCountVertical->setEnabled(true);
    d.ocxPhotoCountVertical->selectAll();
    QTest::keyClicks(d.ocxPhotoCountVertical, QStringLiteral("2"));
    EXPECT_EQ(style->PhotoCountVertical, 2);
    EXPECT_EQ(d.txtPagePhoto->text(), QStringLiteral("2"));
    // The photo count given by the preview is shown as it is.
    d.setPreviewPhotoCount(9);
    EXPECT_EQ(d.txtPhotoCnt->text(), QStringLiteral("9"));
    // Showing the layout again refreshes nothing.
    const int before = refreshed.count();
    // Showing the layout again only sets the controls and raises no refresh signal.
    d.ShowReportStyle();
    EXPECT_EQ(refreshed.count(), before);
}

TEST_F(PrintDialogTest, FontsThroughTheSeam)
{
    // The page-number font name is emptied to check the start value of the second font dialog.
    style->PhotoFontName = QStringLiteral("IPAゴシック");
    style->PhotoFontSize = 11;
    style->PageNFontName.clear();
    AlbumPrintSettingUI& d = open();
    QFont chosen(QStringLiteral("IPA明朝"));
    chosen.setPointSizeF(12.4);
    chosen.setBold(true);
    // The seam answers the next font dialog with this font, and records the title and start font
    // of every dialog.
    seam.answerFont(chosen);
    // Enabled by hand, so that the first font button can be used whatever the attribute-print
    // state.
    d.ocxCommandFont[0]->setEnabled(true);
    d.chooseFont(0);
    ASSERT_EQ(seam.fontDialogs().size(), 1);
    EXPECT_EQ(seam.fontDialogs()[0].title, QStringLiteral("写真属性フォント設定"));
    EXPECT_EQ(seam.fontDialogs()[0].initial.family(), QStringLiteral("IPAゴシック"));
    EXPECT_EQ(seam.fontDialogs()[0].initial.pointSize(), 11);
    EXPECT_EQ(d.PhotoFont().name, QStringLiteral("IPA明朝"));
    // 12.4 pt is kept as the whole size 12, with bold taken from the answer.
    EXPECT_EQ(d.PhotoFont().size, 12);
    EXPECT_TRUE(d.PhotoFont().bold);
    EXPECT_FALSE(d.PhotoFont().italic);
    // An empty name starts from "ＭＳ ゴシック" 10 pt; cancel changes nothing.
    d.chooseFont(1);
    ASSERT_EQ(seam.fontDialogs().size(), 2);
    EXPECT_EQ(seam.fontDialogs()[1].title, QStringLiteral("写真属性フォント設定"));
    EXPECT_EQ(seam.fontDialogs()[1].initial.family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(seam.fontDialogs()[1].initial.pointSize(), 10);
    EXPECT_TRUE(d.PageNumberFont().name.isEmpty());
    // Storing writes the chosen photo font into the layout.
    d.StoreReportStyle();
    EXPECT_EQ(style->PhotoFontName, QStringLiteral("IPA明朝"));
    EXPECT_EQ(style->PhotoFontSize, 12);
}

TEST_F(PrintDialogTest, PageSetupThroughTheSeam)
{
    AlbumPrintSettingUI& d = open();
    // The scripted answer turns the printer to landscape and accepts the dialog, so the change
    // reaches the dialog's printer.
    seam.answerPrinterDialog([](QPrinter& p) {
        p.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    d.ocxCommandPageSetting->click();
    ASSERT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_EQ(seam.printerDialogs()[0].kind, PrinterDialogKind::PageSetup);
    EXPECT_EQ(d.printer()->pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintDialogTest, DiagnosticLogLines)
{
    const QString logPath = state.dir() + QStringLiteral("/diag.log");
    // The log is opened before the dialog, so the format choice made during open and the
    // RefrectsReportStyle run by setAlbum are both written to it.
    ASSERT_TRUE(OpenDiagnosticLog(logPath));
    style->FormatName = LayoutFormat::Board;
    AlbumPrintSettingUI& d = open();
    Album album;
    d.setAlbum(&album);
    CloseDiagnosticLog();
    // The log is read as CP932, so the Japanese entries compare as text.
    const QString log = platform::fromCp932(testsupport::readFile(logPath));
    for (const char* expected : {"[VsPrinter]; PaperSize = ", "[cmbFomat_Click]NameBoard", "[cmbFomat_Click]PaperSize9",
                                 "[cmbFomat_Click]MarginRight1418", "[RefrectsReportStyle]VsPrinterのデフォルトの値を取得",
                                 "[RefrectsReportStyle]------------------------------",
                                 "[RefrectsReportStyle]該当印刷スタイルの印刷情報を設定する",
                                 "[RefrectsReportStyle]PrintStyleName = Board"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(expected))) << expected;
    // The separator is written once per slot, which gives six lines for the one capture of all six
    // slots.
    EXPECT_EQ(log.count(QStringLiteral("[RefrectsReportStyle]------------------------------")), 6);
}

// ---- The user's default layout and the window size -----------------------------------------------------------

const char* const kSavedReportStyle =
    "<ReportStyle FormatName=\"Free\" PhotoCountHorizontal=\"2\" PhotoCountVertical=\"4\" SeparatorTwips=\"283.5\" "
    "MarginTwipsTop=\"1000\" MarginTwipsLeft=\"1100\" MarginTwipsBottom=\"1200\" MarginTwipsRight=\"1300\" "
    "PageNumberEnabled=\"False\" PageNumberStart=\"3\" DraftEnabled=\"False\" DraftLarge=\"True\" "
    "DigeastEnabled=\"False\" BoardEnabled=\"True\" PhotoPropertyListEnabled=\"True\" "
    "PhotoPropertyNameEnabled=\"False\" PreviewQuality=\"0.5\" PhotoFontName=\"IPAゴシック\" PhotoFontSize=\"12\" "
    "PhotoFontBold=\"True\" PhotoFontItalic=\"False\" PageNFontName=\"IPA明朝\" PageNFontSize=\"9\" "
    "PageNFontBold=\"False\" PageNFontItalic=\"True\" PageNPrefixStr=\"第𠀋\" StartPage=\"2\" EndPage=\"50\" "
    "PageNPosition=\"右上\" PageNPosition1=\"12.5\" NextPageFolder=\"True\" NextPageNumberFolder=\"True\" "
    "PrintQuality=\"True\" PrintOnePageSpool=\"True\" PrintJobPage=\"3\">"
    "<PhotoPropertyList><Property Key=\"写真タイトル\" Caption=\"写真タイトル\" Value=\"1\"/></PhotoPropertyList>"
    "<ReportStyleAlbumInfo MarginTwipsTop=\"1000\"/></ReportStyle>";

// Gives each test an album file whose report style is kSavedReportStyle. "初期値保存" saves the layout
// from that file, while the dialog's own style is the default one, so every value checked below
// comes from this file.
class InitialPageSetTest : public PrintDialogTest {
protected:
    void SetUp() override
    {
        PrintDialogTest::SetUp();
        context.albumFilePath = state.dir() + QStringLiteral("/工事.qma");
        testsupport::writeFile(context.albumFilePath,
                               QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<OrvaneAlbum Version=\"16.0.1\">")
                                   + kSavedReportStyle + "<PhotoList/></OrvaneAlbum>");
    }
    // The file "初期値保存" writes, under the data folder that SetUp points into the clean directory.
    QString target() const { return InitialPageSetPath(); }
};

TEST_F(InitialPageSetTest, YesWritesTheSavedLayout)
{
    EXPECT_EQ(target(), Glob().DataFolder + QStringLiteral("/IniFiles/InitialPageSet.xml"));
    AlbumPrintSettingUI& d = open();
    // The scripted Yes answers the confirmation that the save button raises before anything is
    // written.
    seam.answer(MsgResult::Yes);
    d.ocxCmd_savePageSetting->click();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("印刷設定初期値保存"));
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("現在の印刷設定を初期値として保存します。\r次回新規アルバム作成時に"
                                                      "印刷設定の初期値を適用します。\rよろしいですか？"));
    EXPECT_EQ(seam.messages()[0].style, MB::YesNo | MB::Information);

    const QByteArray bytes = testsupport::readFile(target());
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n";
    // The file starts with a Shift_JIS declaration and CR LF, and puts every element on its own
    // line, so no "><" appears anywhere.
    ASSERT_TRUE(bytes.startsWith(declaration + "<iniPageSetting>\r\n<ReportStyle ")) << bytes.left(120).toStdString();
    EXPECT_TRUE(bytes.endsWith("</ReportStyle>\r\n</iniPageSetting>\r\n"));
    EXPECT_FALSE(bytes.contains("><"));
    EXPECT_TRUE(bytes.contains("<PhotoPropertyList>\r\n<Property "));
    // "𠀋" is U+2000B, 2 × 65536 + 11 = 131083. It has no CP932 form, so it is written as a decimal
    // reference.
    EXPECT_TRUE(bytes.contains("&#131083;")); // a character code page 932 cannot hold
    // The font name appears once, as PhotoFontName only, written as CP932 bytes.
    EXPECT_EQ(platform::fromCp932(bytes).count(QStringLiteral("IPAゴシック")), 1);

    // Reading the saved file back must raise no message of its own, hence the check that the count
    // stays at one.
    ReportStyle read(target());
    EXPECT_TRUE(seam.messages().size() == 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(read.FormatName, QStringLiteral("Free"));
    EXPECT_EQ(read.PhotoCountHorizontal, 2);
    EXPECT_EQ(read.PhotoCountVertical, 4);
    EXPECT_FLOAT_EQ(read.MarginTwipsRight, 1300);
    EXPECT_FALSE(read.PageNumberEnabled);
    EXPECT_EQ(read.PageNumberStart, 3);
    EXPECT_FALSE(read.DraftEnabled);
    EXPECT_TRUE(read.DraftLarge);
    EXPECT_TRUE(read.BoardEnabled);
    EXPECT_TRUE(read.PhotoPropertyListEnabled);
    EXPECT_FALSE(read.PhotoPropertyNameEnabled);
    EXPECT_FLOAT_EQ(read.PreviewQuality, 0.5f);
    EXPECT_EQ(read.PhotoFontName, QStringLiteral("IPAゴシック"));
    EXPECT_TRUE(read.PhotoFontBold);
    EXPECT_TRUE(read.PageNFontItalic);
    EXPECT_EQ(read.PageNPrefixStr, QStringLiteral("第𠀋"));
    EXPECT_EQ(read.EndPage, 50);
    EXPECT_EQ(read.PageNPosition, QStringLiteral("右上"));
    EXPECT_FLOAT_EQ(read.PageNPosition1, 12.5f);
    EXPECT_TRUE(read.NextPageNumberFolder);
    EXPECT_TRUE(read.PrintOnePageSpool);
    EXPECT_EQ(read.PrintJobPage, 3);
}

TEST_F(InitialPageSetTest, NoWritesNothing)
{
    AlbumPrintSettingUI& d = open();
    // No leaves only the question and writes no file.
    seam.answer(MsgResult::No);
    d.savePageSetting();
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(seam.messages().size(), 1);
}

// A failed load keeps the old file and says so.
TEST_F(InitialPageSetTest, FailureKeepsTheOldFile)
{
    // A file already in place holds "old". It must survive both a missing album and an album with
    // no layout.
    testsupport::writeFile(target(), "old");
    for (const QString& album : {state.dir() + QStringLiteral("/missing.qma"), state.dir() + QStringLiteral("/empty.qma")}) {
        // The empty album is written on every round, before its path is used in the second one.
        testsupport::writeFile(state.dir() + QStringLiteral("/empty.qma"), "<OrvaneAlbum/>");
        // The seam is emptied each round, so the question and the failure are the first two
        // messages of that round.
        seam.clear();
        context.albumFilePath = album;
        AlbumPrintSettingUI& d = open();
        seam.answer(MsgResult::Yes);
        d.savePageSetting();
        ASSERT_EQ(seam.messages().size(), 2);
        EXPECT_EQ(seam.messages()[1].text, QStringLiteral("印刷設定の初期値を保存できませんでした。"));
        EXPECT_EQ(testsupport::readFile(target()), QByteArray("old"));
    }
}

// A layout file that cannot be written (a link to a file elsewhere stands at its name) keeps what it leads to, and
// the message says why, naming the file.
TEST_F(InitialPageSetTest, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    // The data folder's IniFiles directory does not exist yet in the clean state, so it is created
    // before the link is placed at the target name.
    const QString elsewhere = state.dir() + QStringLiteral("/elsewhere.xml");
    testsupport::writeFile(elsewhere, "old");
    QDir().mkpath(QFileInfo(target()).absolutePath());
    ASSERT_TRUE(QFile::link(elsewhere, target()));
    AlbumPrintSettingUI& d = open();
    seam.answer(MsgResult::Yes);
    d.ocxCmd_savePageSetting->click();
    ASSERT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages()[1].text, QStringLiteral("印刷設定の初期値を保存できませんでした。\r\n")
                                           + platform::linkRefusalText(target()));
    EXPECT_EQ(testsupport::readFile(elsewhere), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(target()).isSymLink());
}

TEST_F(PrintDialogTest, WindowSizeIsBackAtTheNextOpening)
{
    AlbumPrintSettingUI& first = open();
    // The first opening uses 15270 × 8700 twips converted to pixels.
    EXPECT_EQ(first.size(), QSize(twips::toPixels(15270), twips::toPixels(8700)));
    first.resize(900, 640);
    // Closing with "閉じる" keeps the resized size, and the next dialog opens at 900 × 640.
    first.ocxCommandCancel->click();
    AlbumPrintSettingUI& second = open();
    EXPECT_EQ(second.size(), QSize(900, 640));
}

// ---- The attribute chooser -------------------------------------------------------------------------------------

TEST(PropertyListBoxCtl, OffersVisibleAttributesAndGivesTheChoice)
{
    // The chooser runs with its own clean state and seam, outside the dialog fixture.
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    PropertyListBoxCtl chooser;
    chooser.setPropertyList(offeredAttributes());
    ASSERT_EQ(chooser.list()->count(), 3);
    EXPECT_EQ(chooser.list()->item(0)->text(), QStringLiteral("写真タイトル"));
    // The result follows the chooser's row order, not the order of this selection. The unknown key
    // "不明" is ignored here and by SetCheck, and SetCheck ticks "工種".
    chooser.setSelectedPropertyList(*choice({{QStringLiteral("種別"), QStringLiteral("1")},
                                             {QStringLiteral("不明"), QStringLiteral("1")},
                                             {QStringLiteral("写真タイトル"), QStringLiteral("0")}}));
    chooser.SetCheck(QStringLiteral("工種"));
    chooser.SetCheck(QStringLiteral("不明"));
    EXPECT_EQ(listText(chooser.SelectedPropertyList()), QStringLiteral("写真タイトル=0,工種=1,種別=1"));

    // The first item up and the last down change nothing; a moved item keeps its tick.
    QSignalSpy clicks(&chooser, &PropertyListBoxCtl::Click);
    // Moving the first row up changes nothing.
    chooser.list()->setCurrentRow(0);
    chooser.SortList(0);
    EXPECT_EQ(listText(chooser.SelectedPropertyList()), QStringLiteral("写真タイトル=0,工種=1,種別=1"));
    // Moving row 1 down swaps "工種" below "種別". The current row follows the moved item, so the next
    // move down from the last row changes nothing.
    chooser.list()->setCurrentRow(1);
    chooser.SortList(1);
    EXPECT_EQ(listText(chooser.SelectedPropertyList()), QStringLiteral("写真タイトル=0,種別=1,工種=1"));
    chooser.SortList(1);
    EXPECT_EQ(listText(chooser.SelectedPropertyList()), QStringLiteral("写真タイトル=0,種別=1,工種=1"));
    // Two moves up carry "工種" from the last row to the first, keeping its value 1.
    chooser.SortList(0);
    chooser.SortList(0);
    EXPECT_EQ(listText(chooser.SelectedPropertyList()), QStringLiteral("工種=1,写真タイトル=0,種別=1"));
    EXPECT_TRUE(seam.messages().isEmpty());
    // A direction other than 0 or 1 raises the input-error message. None of the moves emitted
    // Click; only a click on a list item does.
    chooser.SortList(2);
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("SortList入力値エラー")}));
    EXPECT_EQ(clicks.count(), 0);
    emit chooser.list()->itemClicked(chooser.list()->item(0));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace printing_AlbumPrintSettingUITest
using namespace printing_AlbumPrintSettingUITest;
