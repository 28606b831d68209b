#include "delivery/frm_PrintLabel.h"

#include "delivery/LabelPositions.h"
#include "delivery/LabelPreviewBox.h"
#include "delivery/PrintLabelRules.h"
#include "delivery/PrinterLabelTarget.h"
#include "delivery/frm_Preview.h"
#include "delivery/mdl_PrintLabel.h"

#include "album/Album.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Grid columns: 0 holds the item names and 1 the values the user edits; 2 and 3 stay hidden, and 3
// keeps each row's target for CurrentItems.
constexpr int kValueCol = 1;
constexpr int kSpareCol = 2;
constexpr int kTargetCol = 3;
const QString kCheckText = QStringLiteral("印刷する");

} // namespace

frm_PrintLabel::frm_PrintLabel(Album* album, QWidget* parent)
    : QDialog(parent), m_album(album), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frm_PrintLabel"));
    setWindowTitle(QStringLiteral("納品媒体ラベル印刷"));
    // A fixed dialog without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    fraContents = new QGroupBox(QStringLiteral("印刷内容"), this);
    spr_PLabel = new CellGrid(fraContents);
    spr_PLabel->setObjectName(QStringLiteral("spr_PLabel"));
    spr_PLabel->setPasteKey(true);
    spr_PLabel->setMaxCols(kTargetCol);
    // Row 0 is the header row, so definition row i lives in grid row i + 1 everywhere in this
    // file.
    spr_PLabel->setText(kValueCol, 0, QStringLiteral("内容"));
    spr_PLabel->setColHidden(kSpareCol, true);
    spr_PLabel->setColHidden(kTargetCol, true);
    spr_PLabel->setColWidth(0, 16);
    spr_PLabel->setColWidth(kValueCol, 34);
    auto* contents = new QVBoxLayout(fraContents);
    contents->addWidget(spr_PLabel);

    pic_Preview = new LabelPreviewBox(this);

    fraSetting = new QGroupBox(QStringLiteral("印刷設定"), this);
    cboLblLayout = new QComboBox(fraSetting);
    cboLblLayout->setObjectName(QStringLiteral("cboLblLayout"));
    lbl_CD = new QLabel(QStringLiteral("CDラベル レイアウト"), fraSetting);
    cboCDLayout = new QComboBox(fraSetting);
    cboCDLayout->setObjectName(QStringLiteral("cboCDLayout"));
    cmd_CDLayout = new QPushButton(QStringLiteral("レイアウト編集"), fraSetting);
    optPrint[0] = new QRadioButton(QStringLiteral("1ページずつ確認しながら印刷"), fraSetting);
    optPrint[1] = new QRadioButton(QStringLiteral("連続印刷"), fraSetting);
    optPrint[0]->setChecked(true);
    auto* setting = new QGridLayout(fraSetting);
    setting->addWidget(new QLabel(QStringLiteral("ラベルレイアウト"), fraSetting), 0, 0);
    setting->addWidget(cboLblLayout, 0, 1, 1, 2);
    setting->addWidget(lbl_CD, 1, 0);
    setting->addWidget(cboCDLayout, 1, 1);
    setting->addWidget(cmd_CDLayout, 1, 2);
    auto* method = new QGroupBox(QStringLiteral("印刷方法"), fraSetting);
    auto* methodLayout = new QVBoxLayout(method);
    methodLayout->addWidget(optPrint[0]);
    methodLayout->addWidget(optPrint[1]);
    setting->addWidget(method, 2, 0, 1, 3);

    cmd_PrintSetting = new QPushButton(QStringLiteral("プリンタ設定"), this);
    cmd_Print = new QPushButton(QStringLiteral("印　刷"), this);
    cmd_Close = new QPushButton(QStringLiteral("戻　る"), this);
    // With autoDefault off, no button becomes the dialog's default when it takes focus, so Enter
    // typed in the grid does not click one.
    for (QPushButton* b : {cmd_PrintSetting, cmd_Print, cmd_Close}) {
        b->setAutoDefault(false);
        b->setFixedSize(twips::toPixels(1455), twips::toPixels(495));
    }

    auto* right = new QVBoxLayout;
    right->addWidget(pic_Preview, 0, Qt::AlignHCenter);
    right->addWidget(fraSetting);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_PrintSetting);
    buttons->addWidget(cmd_Print);
    buttons->addWidget(cmd_Close);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fraContents, 1);
    layout->addLayout(right);

    // activated fires only on a choice the user makes, not on index changes made in code, so Load
    // calls cboLblLayout_Click itself.
    connect(cboLblLayout, &QComboBox::activated, this, [this] { cboLblLayout_Click(); });
    connect(cmd_CDLayout, &QPushButton::clicked, this, [this] { cmd_CDLayout_Click(); });
    connect(cmd_PrintSetting, &QPushButton::clicked, this, [this] { cmd_PrintSetting_Click(); });
    connect(cmd_Print, &QPushButton::clicked, this, [this] { cmd_Print_Click(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_Close_Click(); });
    // Any edit, check-box click or paste in the grid redraws the preview from the grid's current
    // values.
    connect(spr_PLabel, &CellGrid::cellChanged, this, [this] { RedrawPreview(); });
    connect(spr_PLabel, &CellGrid::checkBoxClicked, this, [this] { RedrawPreview(); });
    connect(spr_PLabel, &CellGrid::pasted, this, [this] { RedrawPreview(); });

    resize(twips::toPixels(12345), twips::toPixels(7950));
}

frm_PrintLabel::~frm_PrintLabel() = default;

bool frm_PrintLabel::Load(const QString& definitionPath)
{
    ApplyScreenFont(this);
    CenterForm(this);
    // A definition that cannot be read leaves the window unfilled, and the caller is told not to
    // show it.
    m_definition = LabelDefinition::Load(definitionPath);
    if (!m_definition)
        return false;
    // From here until the final draw, the grid signals that setText raises do not redraw the
    // preview.
    m_loading = true;
    {
        // The blocker silences the combo's own signals while its items are replaced; the first
        // layout is then chosen, or none when the definition has no layouts.
        const QSignalBlocker blocker(cboLblLayout);
        cboLblLayout->clear();
        cboLblLayout->addItems(m_definition->layoutNames());
        cboLblLayout->setCurrentIndex(cboLblLayout->count() > 0 ? 0 : -1);
    }
    // Fills the position list and shows or hides the CD controls; this draws a preview before the
    // grid has any rows.
    cboLblLayout_Click();

    m_items = m_definition->items();
    // The grid gets exactly as many value rows as the definition has items, below the header row.
    spr_PLabel->setMaxRows(m_items.count());
    for (int i = 0; i < m_items.count(); ++i)
        SetupLabelGridRow(m_items.rows()[i], i + 1);
    // Index data first and saved values second, so a value saved with the album wins over the one
    // derived from the index.
    Set_InputData();

    const XmlNode saved = m_album ? m_album->printLabelData() : XmlNode();
    if (saved) {
        // The saved values are applied over the values the grid holds now, so items missing from
        // the saved node keep their derived values.
        LabelItems items = CurrentItems();
        PrintLabelRules::ApplySavedValues(items, saved);
        for (int i = 0; i < items.count(); ++i)
            spr_PLabel->setText(kValueCol, i + 1, items.rows()[i].value);
    }
    m_loading = false;
    // The preview drawn after loading is always a CD label, whatever layout is selected.
    DrawLabelPreview(QStringLiteral("CD"));
    return true;
}

void frm_PrintLabel::SetupLabelGridRow(const LabelItem& item, int row)
{
    CellGridModel& cells = *spr_PLabel->cells();
    cells.setText(0, row, item.name);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // Each item's kind chooses the cell editor: length-limited text (numeric or number-list
    // characters for the number kinds), a date between 2000-01-01 and 2040-03-31, a combo of the
    // item's choices, or a check box. Any other kind gets plain text.
    cells.changeFormat({kValueCol, row, kValueCol, row}, [&item, centred](CellFormat& f) {
        f.alignment = centred;
        if (item.kind == LabelItemKind::String || item.kind == LabelItemKind::Number
            || item.kind == LabelItemKind::MultiNumber) {
            f.type = CellType::Edit;
            f.maxLength = item.length;
            if (item.kind == LabelItemKind::Number)
                f.charSet = CellCharSet::Numeric;
            else if (item.kind == LabelItemKind::MultiNumber)
                f.charSet = CellCharSet::NumberList;
        } else if (item.kind == LabelItemKind::Date) {
            f.type = CellType::Date;
            f.minDate = QDate(2000, 1, 1);
            f.maxDate = QDate(2040, 3, 31);
            f.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (item.kind == LabelItemKind::List) {
            f.type = CellType::ComboBox;
            f.comboItems = item.choices;
        } else if (item.kind == LabelItemKind::Check) {
            f.type = CellType::CheckBox;
            f.checkText = kCheckText;
        } else {
            f.type = CellType::Edit;
        }
    });
    // A check row starts ticked with "1".
    if (item.isCheck())
        cells.setText(kValueCol, row, QStringLiteral("1"));
    cells.setText(kTargetCol, row, item.target);
}

void frm_PrintLabel::Set_InputData()
{
    // Works from the definition's rows, not from the grid, so values typed into the grid are
    // replaced by the derived ones.
    LabelItems items = m_items;
    PrintLabelRules::SetInputData(items, m_album ? m_album->indexData() : XmlNode(), Now().date());
    for (int i = 0; i < items.count(); ++i)
        spr_PLabel->setText(kValueCol, i + 1, items.rows()[i].value);
}

LabelItems frm_PrintLabel::CurrentItems() const
{
    LabelItems items = m_items;
    for (int i = 0; i < items.count(); ++i) {
        // Both value and target are taken from the grid; every other field keeps the definition's
        // value.
        items.rows()[i].value = spr_PLabel->text(kValueCol, i + 1);
        items.rows()[i].target = spr_PLabel->text(kTargetCol, i + 1);
    }
    return items;
}

QString frm_PrintLabel::selectedLayout() const
{
    return cboLblLayout->currentText();
}

void frm_PrintLabel::fillPositionList()
{
    cboCDLayout->clear();
    cboCDLayout->addItems(ListCDLayoutFiles(selectedLayout(), LabelPositionFolder()));
    // No file is chosen at first: the default positions hold.
    cboCDLayout->setCurrentIndex(-1);
}

void frm_PrintLabel::cboLblLayout_Click()
{
    const QString kind = GetLabelKind(selectedLayout());
    // Anything but "MO", including the empty kind of an unknown layout name, shows the CD controls
    // and refills the position list.
    const bool cd = kind != QLatin1String("MO");
    if (cd)
        fillPositionList();
    lbl_CD->setVisible(cd);
    cboCDLayout->setVisible(cd);
    cmd_CDLayout->setVisible(cd);
    DrawLabelPreview(kind);
}

void frm_PrintLabel::RedrawPreview()
{
    // Skipped while Load fills the grid, which would otherwise redraw once for every cell it sets.
    if (m_loading)
        return;
    const QString kind = GetLabelKind(selectedLayout());
    // A layout that is neither CD nor MO leaves the preview as it is.
    if (!kind.isEmpty())
        DrawLabelPreview(kind);
}

bool frm_PrintLabel::DrawLabelPreview(const QString& kind)
{
    bool drawn = true;
    const XmlNode elements = m_definition ? m_definition->printElements(kind) : XmlNode();
    const LabelItems items = CurrentItems();
    // Without a definition the drawing callback draws nothing and the result stays true.
    pic_Preview->redraw([&](LabelCanvas& canvas) {
        if (m_definition)
            drawn = PrintLabelRules::PreviewLabel(canvas, kind, elements, items);
    });
    return drawn;
}

void frm_PrintLabel::cmd_PrintSetting_Click()
{
    PrinterDialogRequest request;
    request.kind = PrinterDialogKind::Print;
    request.title = QStringLiteral("プリンタ設定");
    messageSeam().printerDialog(request, *m_printer);
}

void frm_PrintLabel::cmd_Print_Click()
{
    // A second click while a print runs does nothing. The window keeps working between pages, so
    // the button can be pressed again.
    if (!m_definition || m_printing)
        return;
    m_printing = true;
    // The guard clears m_printing on every return below, the early ones included.
    const auto printed = qScopeGuard([this] { m_printing = false; });
    PrintLabelRules::LabelPrintRequest request;
    request.items = CurrentItems();
    request.programNo = Glob().ProgramNo;
    request.layoutName = selectedLayout();
    request.elements = m_definition->printElements(GetLabelKind(request.layoutName));
    // With no position file chosen, the request's position file stays empty and the default label
    // positions are used.
    const QString positionFile = cboCDLayout->currentText();
    if (!positionFile.isEmpty())
        request.positionFile = LabelPositionFolder() + QLatin1Char('/') + positionFile;
    request.oneByOne = optPrint[0]->isChecked();
    m_printer->setDocName(PrintLabelRules::LabelDocumentTitle(m_album ? m_album->Name() : QString()));
    // An injected target takes the request as it stands: no input check here and no PDF file.
    if (m_target) {
        PrintLabelRules::Print(*m_target, request);
        return;
    }
    // Without a printer (or to the file chosen in the printer settings) the labels go to a PDF file: every sheet in
    // the one file, without the questions between sheets that feeding a printer needs. Input that is refused is said
    // before the file is asked for.
    if (!PrintLabelRules::CheckLabelInput(request))
        return;
    PdfStandIn pdf(*m_printer, QStringLiteral("ラベル.PDF"));
    // The run ends quietly when the file question is cancelled or no file is taken.
    if (pdf.cancelled() || !pdf.takeChosenFile())
        return;
    // When the output is a PDF, all sheets go into one file, so the questions between sheets are
    // dropped.
    if (pdf.active())
        request.oneByOne = false;
    PrinterLabelTarget target(*m_printer, &pdf);
    PrintLabelRules::Print(target, request);
}

void frm_PrintLabel::cmd_CDLayout_Click()
{
    // The editor lives on the stack for its modal run. On leaving, it refills cboCDLayout for this
    // layout, so a newly saved file appears in the list.
    frm_Preview editor(cboCDLayout, selectedLayout(), this);
    editor.setPositionFile(cboCDLayout->currentText());
    // The first layout is the one-label layout: its sheet has no second label.
    if (cboLblLayout->currentIndex() == 0)
        editor.hideSecondLabel();
    // Load comes after setPositionFile and hideSecondLabel, because it reads both.
    editor.Load();
    editor.exec();
}

void frm_PrintLabel::cmd_Close_Click()
{
    // Without an album or a definition, nothing is written back.
    if (m_album && m_definition) {
        const XmlNode values = PrintLabelRules::MakePrintLabelNode(CurrentItems());
        // Changed values make the album ask to be saved, so that they are not lost when it is closed.
        if (!PrintLabelRules::SameLabelValues(m_album->printLabelData(), values) && m_album->Enabled())
            m_album->Dirty(true);
        // The values are stored even when they are unchanged; only a change marks the album dirty,
        // and only while the album is enabled.
        m_album->setPrintLabelData(values);
    }
    accept();
}

void frm_PrintLabel::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help. Every other key goes to QDialog, where Esc rejects the window: like the close
    // box, that drops the grid's values.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
