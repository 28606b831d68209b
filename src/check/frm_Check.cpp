/*
 * Runs a DataCheck from a window and shows its findings as they are produced. The constructor
 * creates the DataCheck, builds the controls and connects the check's signals. After that, result
 * rows stream into the grid through appendRow, option changes come back through showOptions, and
 * running-state changes enable or disable the buttons through setRunning. Callers are expected to
 * call load() first, so that Prepare fills the controls, and then set the album and folder key. A
 * run starts in startRun, which copies every control into the check's options with takeOptions
 * before calling CheckAction. The same button also stops a running check.
 */
#include "check/frm_Check.h"

#include "album/Album.h"
#include "attributes/CellGrid.h"
#include "attributes/mdl_Spread.h"
#include "check/BusyIndicator.h"
#include "check/CheckResultPrint.h"
#include "check/frm_StrConv.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "ui/FormHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// setRunning swaps cmd_Check's caption between these two texts, because one button both starts and
// stops the run.
const QString kStart = QStringLiteral("チェック開始");
const QString kStop = QStringLiteral("中止");
const QString kCaption = QStringLiteral("納品データチェック");
const QString kIndexBoxDesign = QStringLiteral("アルバム情報");
// The 1-based grid column of the message, the last of the seven columns set up in buildControls;
// appendRow sizes its maximum length from it.
constexpr int kMessageCol = 7;

} // namespace

// A function-local static, so the suffix is built once on first use. startRun appends it to the
// caption after a finished run and cuts it off at "   (" before the next run, so suffixes never
// pile up: "納品データチェック" becomes "納品データチェック   (…終了しました。)" and then goes back again.
const QString& frm_Check::EndedSuffix()
{
    static const QString suffix = QStringLiteral("   (納品データチェックが終了しました。)");
    return suffix;
}

// m_check is built in the initializer list, so it already exists when buildControls connects
// chkReplace to its state.
frm_Check::frm_Check(CheckEnvironment environment, CheckHooks hooks, std::unique_ptr<CheckRuleSet> rules,
                     QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_check(new DataCheck(std::move(environment), std::move(hooks), std::move(rules), this))
{
    setObjectName(QStringLiteral("frm_Check"));
    setWindowTitle(kCaption);
    // The controls must exist before the connections below, because each of those slots touches
    // spr_Check, StatusBar1 or the buttons.
    buildControls();

    // rowAdded fires once per finding, so the grid fills during the run; cleared drops the grid's
    // result rows before a new run.
    connect(&m_check->results(), &CheckResults::rowAdded, this, &frm_Check::appendRow);
    connect(&m_check->results(), &CheckResults::cleared, this, [this] { spr_Check->setMaxRows(0); });
    connect(m_check, &DataCheck::optionsChanged, this, &frm_Check::showOptions);
    connect(m_check, &DataCheck::windowStatus, this, [this](const QString& text) { WriteSbBar(StatusBar1, text); });
    connect(m_check, &DataCheck::runningChanged, this, &frm_Check::setRunning);
    // This default handler prints the grid under the album's template name, or an empty name when
    // no album is set. It is set after buildControls because setPrintHandler enables cmd_Print.
    setPrintHandler([](frm_Check& window) {
        const Album* album = window.check().album();
        PrintCheckResults(*window.spr_Check, album ? album->TemplateName() : QString(), &window);
    });
}

frm_Check::~frm_Check() = default;

void frm_Check::buildControls()
{
    // Index 0 is the index-data scope and index 1 the photo-data scope, as takeOptions reads them.
    // Photo data starts ticked; showOptions sets the index box from the options.
    chkXML[0] = new QCheckBox(kIndexBoxDesign, this);
    chkXML[1] = new QCheckBox(QStringLiteral("写真情報"), this);
    chkXML[1]->setChecked(true);
    // A read-only display of the folder key; it stays hidden until a non-empty key is given.
    txtkey = new QLineEdit(this);
    txtkey->setEnabled(false);
    txtkey->setVisible(false);

    fraCheckPixel = new QGroupBox(QStringLiteral("写真チェック"), this);
    chkPixel = new QCheckBox(QStringLiteral("画素数をチェックする"), fraCheckPixel);
    txtPixel0 = new QLineEdit(fraCheckPixel);
    txtPixel1 = new QLineEdit(fraCheckPixel);
    // These are the lower and upper bounds of the pixel check, in 万画素; takeOptions copies them
    // into the options as raw text, without any parsing.
    for (QLineEdit* bound : {txtPixel0, txtPixel1}) {
        bound->setMaximumWidth(60);
        bound->setAlignment(Qt::AlignRight);
    }
    chkExif = new QCheckBox(QStringLiteral("「写真撮影日(Exif)」をチェックする"), fraCheckPixel);
    chkJacic = new QCheckBox(QStringLiteral("「信憑性チェック」をする"), fraCheckPixel);
    auto* bounds = new QHBoxLayout;
    bounds->addSpacing(20);
    bounds->addWidget(txtPixel0);
    bounds->addWidget(new QLabel(QStringLiteral("～"), fraCheckPixel));
    bounds->addWidget(txtPixel1);
    bounds->addWidget(new QLabel(QStringLiteral("万画素"), fraCheckPixel));
    bounds->addStretch();
    auto* pixelLayout = new QVBoxLayout(fraCheckPixel);
    pixelLayout->addWidget(chkPixel);
    pixelLayout->addLayout(bounds);
    pixelLayout->addWidget(chkExif);
    pixelLayout->addWidget(chkJacic);

    fraReplace = new QGroupBox(QStringLiteral("自動置換"), this);
    chkReplace = new QCheckBox(QStringLiteral("利用禁止文字を自動的に置換"), fraReplace);
    cmdReplace = new QPushButton(QStringLiteral("置換設定"), fraReplace);
    auto* replaceLayout = new QVBoxLayout(fraReplace);
    replaceLayout->addWidget(chkReplace);
    replaceLayout->addWidget(cmdReplace, 0, Qt::AlignRight);

    spr_Check = new CellGrid(this);
    spr_Check->setObjectName(QStringLiteral("spr_Check"));
    QFont gridFont = spr_Check->font();
    gridFont.setFamily(QStringLiteral("ＭＳ Ｐゴシック"));
    spr_Check->setFont(gridFont);
    // Grid columns are 1-based, and row 0 carries the headers, taken from Headers at index c-1.
    spr_Check->setMaxCols(CheckResultRow::kColumns);
    for (int c = 1; c <= CheckResultRow::kColumns; ++c)
        spr_Check->setText(c, 0, CheckResults::Headers().at(c - 1));
    spr_Check->cells()->setMultiLine(-1, -1, true);
    // Widths in characters: kind, title, file name, item, the two numbers of index rows, message.
    const double widths[CheckResultRow::kColumns] = {10, 24, 16, 16, 5, 5, 60};
    for (int c = 1; c <= CheckResultRow::kColumns; ++c)
        spr_Check->setColWidth(c, widths[c - 1]);
    spr_Check->setRowMarkFollows(true);
    LockSpread(*spr_Check);

    cmd_Check = new QPushButton(kStart, this);
    cmd_OutFile = new QPushButton(QStringLiteral("ファイル出力"), this);
    cmd_Print = new QPushButton(QStringLiteral("印刷"), this);
    cmd_Close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {cmd_Check, cmd_OutFile, cmd_Print, cmd_Close}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
    }
    Animation1 = new BusyIndicator(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(chkXML[0]);
    left->addWidget(chkXML[1]);
    left->addWidget(txtkey);
    left->addWidget(fraCheckPixel);
    left->addWidget(fraReplace);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Animation1);
    buttons->addStretch();
    buttons->setSpacing(0);
    for (QPushButton* b : {cmd_Check, cmd_OutFile, cmd_Print, cmd_Close})
        buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addWidget(spr_Check, 1);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);

    // A lambda is used because cmd_Check_Click returns a CheckRunResult, which a click has no use
    // for.
    connect(cmd_Check, &QPushButton::clicked, this, [this] { cmd_Check_Click(); });
    connect(cmd_OutFile, &QPushButton::clicked, this, &frm_Check::cmd_OutFile_Click);
    connect(cmd_Print, &QPushButton::clicked, this, &frm_Check::cmd_Print_Click);
    connect(cmd_Close, &QPushButton::clicked, this, &frm_Check::cmd_Close_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frm_Check::cmdReplace_Click);
    // The replacement switch is written straight into the check's state on every toggle, not
    // through takeOptions.
    connect(chkReplace, &QCheckBox::toggled, this, [this](bool on) { m_check->state().AutoReplaceEnabled = on; });
    connect(spr_Check, &CellGrid::cellDoubleClicked, this, &frm_Check::spr_Check_DblClick);

    EnsureMinFormSize(this, 6000, 12000);
}

// When Prepare fails, the option controls keep their built state, but the font, the txtkey
// visibility and the centring are still applied before false is returned.
bool frm_Check::load()
{
    const bool prepared = m_check->Prepare();
    if (prepared) {
        chkReplace->setChecked(false);
        chkPixel->setChecked(false);
        txtPixel0->setText(m_check->options().pixelLower);
        // The index box is shown only with a works standard, and its caption is replaced only when
        // that standard exists and the caption is non-empty.
        chkXML[0]->setVisible(m_check->hasWorksStandard());
        if (const QString caption = m_check->indexCaption(); !caption.isEmpty() && m_check->hasWorksStandard())
            chkXML[0]->setText(caption);
        // The authenticity test is offered only where its component is installed.
        chkJacic->setEnabled(m_check->rules().providesAuthenticityTest());
        if (!chkJacic->isEnabled())
            chkJacic->setChecked(false);
        showOptions();
    }
    ApplyScreenFont(this);
    // This covers a key given through setFolderKey before load was called.
    txtkey->setVisible(!txtkey->text().isEmpty());
    CenterForm(this);
    return prepared;
}

void frm_Check::setAlbum(Album* album)
{
    m_check->setAlbum(album);
}

void frm_Check::setFolderKey(const QString& key)
{
    m_check->setFolderKey(key);
    txtkey->setText(key);
    txtkey->setVisible(!key.isEmpty());
}

// Only the index-data box is refreshed here; it is reached from load and from the check's
// optionsChanged signal.
void frm_Check::showOptions()
{
    chkXML[0]->setChecked(m_check->options().indexData);
}

// startRun calls this right before CheckAction, so the run uses whatever the controls hold at the
// moment of the click.
void frm_Check::takeOptions()
{
    CheckOptions& o = m_check->options();
    o.indexData = chkXML[0]->isChecked();
    o.photoData = chkXML[1]->isChecked();
    o.pixel = chkPixel->isChecked();
    o.pixelLower = txtPixel0->text();
    o.pixelUpper = txtPixel1->text();
    o.exif = chkExif->isChecked();
    o.jacic = chkJacic->isChecked();
}

void frm_Check::setRunning(bool running)
{
    // The check's runningChanged signal drives this. Print is re-enabled after a run only when a
    // print handler is set.
    cmd_Check->setText(running ? kStop : kStart);
    // While the check runs its 中止 is the one control of the program that takes the user's click.
    SetUsableInWork(cmd_Check, running);
    cmd_Close->setEnabled(!running);
    cmd_OutFile->setEnabled(!running);
    cmd_Print->setEnabled(!running && m_print);
    // The table the run replaces by is not edited while it runs.
    cmdReplace->setEnabled(!running);
    if (running) {
        Animation1->start();
        setCursor(Qt::BusyCursor);
    } else {
        Animation1->stop();
        unsetCursor();
    }
}

CheckRunResult frm_Check::cmd_Check_Click()
{
    // The template message is shown on both a start click and a stop click.
    if (const Album* album = m_check->album())
        ShowTemplateMessage(album->TemplateFolder(), album->TemplateName(), QStringLiteral("Check"));
    // A stop click only requests the stop and returns the row count so far; the buttons change
    // back later, when runningChanged reports the end.
    if (m_check->isRunning()) {
        m_check->requestStop();
        return {CheckRunStatus::NotPrepared, m_check->results().count(), nullptr};
    }
    return startRun();
}

CheckRunResult frm_Check::runCheck()
{
    // Both scopes are forced on here; takeOptions then copies them into the options inside
    // startRun.
    chkXML[0]->setChecked(true);
    chkXML[1]->setChecked(true);
    return cmd_Check_Click();
}

CheckRunResult frm_Check::startRun()
{
    QString caption = windowTitle();
    if (caption.contains(EndedSuffix()))
        setWindowTitle(caption.left(caption.indexOf(QStringLiteral("   ("))));
    takeOptions();
    const CheckRunResult result = m_check->CheckAction();
    // Only a completed or interrupted run gets the ended suffix; any other status leaves the
    // caption as it is.
    if (result.status == CheckRunStatus::Completed || result.status == CheckRunStatus::Interrupted)
        setWindowTitle(windowTitle() + EndedSuffix());
    // Locking is applied again because appendRow added the run's rows after the lock done in
    // buildControls.
    LockSpread(*spr_Check);
    return result;
}

void frm_Check::appendRow(int gridRow)
{
    // gridRow is 1-based and is the same index in the results and in the grid; setMaxRows grows
    // the grid to include it.
    const CheckResultRow& row = m_check->results().row(gridRow);
    spr_Check->setMaxRows(gridRow);
    for (int c = 1; c <= CheckResultRow::kColumns; ++c)
        spr_Check->setText(c, gridRow, row.cell(c));
    // The limit is twice the message length, so a 30-character message allows 60.
    spr_Check->cells()->setMaxLength(kMessageCol, gridRow, 2 * int(row.cell(kMessageCol).size()));
    // A message of several lines gets the height it needs.
    for (const QString& cell : row.cells)
        if (cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'))) {
            spr_Check->resizeRowToContents(gridRow - 1);
            break;
        }
}

void frm_Check::cmd_OutFile_Click()
{
    // A non-empty refusal from the check blocks the export, and the user sees it instead.
    if (const QString refusal = m_check->outputRefusal(QStringLiteral("ファイル書き出し")); !refusal.isEmpty()) {
        MsgBox(refusal, MB::OKOnly | MB::Exclamation, QStringLiteral("確認"));
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("チェック結果表　ファイル出力");
    request.filter = QStringLiteral("CSVファイル (*.csv)");
    QString path = messageSeam().saveFile(request);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // An extension is added only when there is none: "result" becomes "result.csv", while
    // "result.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    const Album* album = m_check->album();
    OutputCheckResults(path, album ? album->Name() : QString(), m_check->results());
}

void frm_Check::cmd_Print_Click()
{
    // The same refusal test as the file export applies, here under the 印刷 label.
    if (const QString refusal = m_check->outputRefusal(QStringLiteral("印刷")); !refusal.isEmpty()) {
        MsgBox(refusal, MB::OKOnly | MB::Exclamation, QStringLiteral("確認"));
        return;
    }
    if (m_print)
        m_print(*this);
}

void frm_Check::setPrintHandler(std::function<void(frm_Check&)> handler)
{
    // Passing an empty handler disables 印刷; cmd_Print_Click then does nothing.
    m_print = std::move(handler);
    cmd_Print->setEnabled(m_print && !m_check->isRunning());
}

void frm_Check::cmd_Close_Click()
{
    // Both the button and Esc end here, so neither one closes the window while a run is in
    // progress.
    if (!m_check->isRunning())
        close();
}

void frm_Check::cmdReplace_Click()
{
    // The dialog edits the check's StrConvTable in place, so a table saved with 設定 is the one the
    // next run uses.
    frm_StrConv window(m_check->state().StrConvTable, m_check->environment().dataFolder, this);
    window.exec();
}

void frm_Check::spr_Check_DblClick(int col, int row)
{
    // Column 0, the header row and rows beyond the findings are ignored.
    if (col < 1 || row < 1 || row > m_check->results().count())
        return;
    const CheckResultRow& finding = m_check->results().row(row);
    const CheckHooks& hooks = m_check->hooks();
    // A photo finding passes its file name from column 3, without its extension, together with its
    // row key to the photo-property hook, if one is set.
    if (finding.isPhotoRow()) {
        if (hooks.activePhotoProperty)
            hooks.activePhotoProperty(StripExtension(finding.cell(3)), finding.rowKey);
        return;
    }
    // An index finding needs a non-blank column 3 and an editIndexData hook.
    if (TrimSpaces(finding.cell(3)).isEmpty() || !hooks.editIndexData)
        return;
    // The hook gets a copy rather than a reference into the live results. The window is disabled
    // around the call, so no run or second double click can start during it.
    const CheckResultRow copy = finding;
    setEnabled(false);
    hooks.editIndexData(copy);
    setEnabled(true);
}

void frm_Check::closeEvent(QCloseEvent* event)
{
    // A running check is stopped first ("中止"); the window stays until it has ended.
    if (m_check->isRunning()) {
        event->ignore();
        return;
    }
    // The check flag is cleared only on a close that actually goes through.
    m_check->clearCheckFlag();
    QWidget::closeEvent(event);
}

void frm_Check::keyPressEvent(QKeyEvent* event)
{
    // F1 opens help; Esc takes the same path as 閉じる.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cmd_Close_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
