/*
 * Dialog that lists an album's digest entries in a five-column grid for the user to reorder and
 * edit, then writes them back and makes the digest workbook. m_rowPhotoNo runs alongside the
 * grid's rows: GetDigestDataInSpread fills it and swapRows moves it with each row. SaveDigestData
 * writes rows back by it, in grid order. MakeDigest saves first, then writes the workbook under a
 * RunningWork. done saves on every close.
 */
#include "printing/DigestPrintUI.h"

#include "album/Album.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "attributes/CellGrid.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "printing/AlbumPageDataReader.h"
#include "printing/DigestLayout.h"
#include "attributes/PropertyListBoxCtl.h"
#include "printing/mdl_DigestPrint.h"
#include "common/ProgressState.h"
#include "ui/frm_Progress.h"
#include "ui/FormHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDigestCaption = QStringLiteral("ダイジェスト版作成");

} // namespace

DigestPrintUI::DigestPrintUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DigestPrintUI"));
    setWindowTitle(kDigestCaption);
    auto* layout = new QGridLayout(this);

    Digest_Spread = new CellGrid(this);
    Digest_Spread->setMaxCols(5);
    // The grid starts with no rows. GetDigestDataInSpread sizes it to the digest.
    Digest_Spread->setMaxRows(0);
    const QString headers[] = {QStringLiteral("写真タイトル"), QStringLiteral("フォルダ"), QStringLiteral("目次"),
                               QStringLiteral("改ページ"), QStringLiteral("写真番号")};
    const double widths[] = {24, 24, 30, 8, 8};
    for (int c = 0; c < 5; ++c) {
        // Headers go in row 0, and the 1-based columns take c + 1.
        Digest_Spread->setText(c + 1, 0, headers[c]);
        Digest_Spread->setColWidth(c + 1, widths[c]);
    }
    CellGridModel& cells = *Digest_Spread->cells();
    // The new-page column holds "1" or "0", which the loading and saving code read and write.
    cells.setCellType(ColNewPage, -1, CellType::CheckBox);
    // Title, folder and photo number are locked with protection on. The contents text and new-page
    // mark are not locked.
    for (int col : {int(ColTitle), int(ColFolder), int(ColPhotoNo)})
        cells.setLocked(col, -1, true);
    cells.setProtect(true);
    Digest_Spread->setPasteKey(true);
    layout->addWidget(Digest_Spread, 0, 0, 2, 1);

    auto* arrows = new QVBoxLayout();
    cmdUp = new QPushButton(QStringLiteral("↑"), this);
    cmdDown = new QPushButton(QStringLiteral("↓"), this);
    arrows->addWidget(cmdUp);
    arrows->addWidget(cmdDown);
    arrows->addStretch();
    layout->addLayout(arrows, 0, 1);

    lblProperty = new QLabel(QStringLiteral("出力する属性"), this);
    layout->addWidget(lblProperty, 2, 0);
    ocxPhotoPropertyList = new PropertyListBoxCtl(this);
    ocxPhotoPropertyList->setMinimumHeight(120);
    layout->addWidget(ocxPhotoPropertyList, 3, 0);

    auto* buttons = new QHBoxLayout();
    print_daigest = new QPushButton(QStringLiteral("ダイジェスト版作成"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addStretch();
    for (QPushButton* b : {print_daigest, cmdClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons, 4, 0, 1, 2);

    // The 1 and 2 are the direction codes SwapDigestSpreadRow reads: 1 up, 2 down.
    connect(cmdUp, &QPushButton::clicked, this, [this] { SwapDigestSpreadRow(1); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { SwapDigestSpreadRow(2); });
    connect(print_daigest, &QPushButton::clicked, this, &DigestPrintUI::MakeDigest);
    // reject goes through done, so closing with the button also saves the grid.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(760, 560);
    ApplyScreenFont(this);
    CenterForm(this);
}

DigestPrintUI::~DigestPrintUI() = default;

void DigestPrintUI::setAlbum(Album* album, qint16)
{
    m_album = album;
    // Setting the album always refills the grid.
    GetDigestDataInSpread();
}

void DigestPrintUI::setPhotoPropertyList(PropertyListPtr list)
{
    ocxPhotoPropertyList->setPropertyList(std::move(list));
    // Without an album the attributes are offered with no choice applied.
    if (!m_album)
        return;
    const PropertyListPtr choice = m_album->reportStyle()->PhotoPropertyList();
    ocxPhotoPropertyList->setSelectedPropertyList(*choice);
    // An attribute counts as chosen when it is visible and its text is "1". With none chosen the
    // title is ticked.
    const bool anyChosen = std::any_of(choice->begin(), choice->end(), [](const PropertyPtr& p) {
        return p->Visible() && p->text().trimmed() == u"1";
    });
    if (!anyChosen)
        ocxPhotoPropertyList->SetCheck(kPhotoTitleKey);
}

void DigestPrintUI::GetDigestDataInSpread()
{
    // The grid and m_rowPhotoNo are emptied together, so an early return leaves both empty.
    m_rowPhotoNo.clear();
    Digest_Spread->setMaxRows(0);
    if (!m_album || !m_album->database())
        return;
    SqlDatabase& db = *m_album->database();
    QList<DigestRow> rows;
    try {
        rows = DigestRows(db);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("GetDigestData") + e.description(), MB::OKOnly | MB::Exclamation);
        return;
    }
    const QString titleColumn = GetPropertyColumnKey(*m_album->photoList()->PhotoPropertyList(), kPhotoTitleKey);
    AlbumPageDataReader reader(db);
    Digest_Spread->setReDraw(false);
    Digest_Spread->setMaxRows(int(rows.size()));
    CellGridModel& cells = *Digest_Spread->cells();
    for (int c = 0; c < rows.size(); ++c) {
        const DigestRow& row = rows[c];
        // The photo number is kept before the photo is read. A row whose photo is gone is still
        // written back with its order.
        m_rowPhotoNo << row.PhotoNo;
        std::optional<QHash<QString, QString>> columns;
        try {
            columns = reader.PhotoColumns(row.PhotoNo);
        } catch (const AppError& e) {
            MsgBox(QStringLiteral("GetDigestData") + e.description(), MB::OKOnly | MB::Exclamation);
            // After the message, filling stops. Redraw is still turned back on below.
            break;
        }
        if (!columns)
            continue; // the photo is gone: the row stays empty
        const int r = c + 1;
        cells.setText(ColTitle, r, columns->value(titleColumn));
        cells.setText(ColMokuji, r, row.Mokuji);
        // A flag of -1 is a mark and shows as "1". Any other value shows as "0".
        cells.setText(ColNewPage, r, row.NewPageFlg == -1 ? QStringLiteral("1") : QStringLiteral("0"));
        cells.setText(ColPhotoNo, r, QString::number(row.PhotoNo));
        // The photo is found by its file name without extension. When it is not found the folder
        // cell stays empty.
        const PhotoPtr photo =
            m_album->photoList()->Item(StripExtension(columns->value(QStringLiteral("PhotoFileName"))));
        if (photo)
            cells.setText(ColFolder, r, DigestLayout::FolderPathText(photo->FolderKey()));
    }
    Digest_Spread->setReDraw(true);
}

bool DigestPrintUI::SaveDigestData()
{
    // With no album there is nothing to write, which counts as success.
    if (!m_album || !m_album->database())
        return true;
    // Edit mode is left before the cell texts are read.
    if (Digest_Spread->EditMode())
        Digest_Spread->setEditMode(false);
    QList<DigestRow> rows;
    for (int i = 0; i < m_rowPhotoNo.size(); ++i) {
        DigestRow row;
        row.PhotoNo = m_rowPhotoNo[i];
        // The order comes from the grid position: the third row gets POrder 3.
        row.POrder = i + 1;
        row.Mokuji = Digest_Spread->text(ColMokuji, i + 1);
        // This mirrors the loading: "1" becomes -1 and anything else 0.
        row.NewPageFlg = Digest_Spread->text(ColNewPage, i + 1) == u"1" ? -1 : 0;
        rows << row;
    }
    try {
        WriteDigestRows(*m_album->database(), rows);
        return true;
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("SaveDigestData") + e.description(), MB::OKOnly | MB::Exclamation);
        // False makes MakeDigest stop before asking for a file.
        return false;
    }
}

void DigestPrintUI::swapRows(int a, int b)
{
    CellGridModel& cells = *Digest_Spread->cells();
    // All five columns of both rows swap, and the photo numbers move with them, keeping
    // m_rowPhotoNo aligned with the grid.
    for (int c = 1; c <= 5; ++c) {
        const QString t = cells.text(c, a);
        cells.setText(c, a, cells.text(c, b));
        cells.setText(c, b, t);
    }
    m_rowPhotoNo.swapItemsAt(a - 1, b - 1);
}

void DigestPrintUI::SwapDigestSpreadRow(int direction)
{
    const int row = Digest_Spread->ActiveRow();
    // Column 0 becomes 1, so the active cell lands in a data column.
    const int col = std::max(1, Digest_Spread->ActiveCol());
    const int last = int(m_rowPhotoNo.size());
    // Rows outside the filled ones, such as header row 0, are ignored.
    if (row < 1 || row > last)
        return;
    // Example: moving row 1 up gives target 0, and nothing moves.
    const int target = direction == 1 ? row - 1 : row + 1;
    if (target < 1 || target > last)
        return;
    swapRows(row, target);
    Digest_Spread->setActiveCell(col, target);
}

QStringList DigestPrintUI::ChosenKeys() const
{
    QStringList keys;
    // The chosen list is held while it is walked (the loop would otherwise walk a list already gone).
    const PropertyListPtr chosen = ocxPhotoPropertyList->SelectedPropertyList();
    for (const PropertyPtr& p : *chosen)
        if (p->text() == u"1")
            keys << p->key();
    return keys;
}

void DigestPrintUI::MakeDigest()
{
    if (!m_album)
        return;
    // A failed save or an empty digest makes no file and shows no message.
    if (!SaveDigestData() || m_rowPhotoNo.isEmpty())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("ダイジェスト版　ファイル出力");
    request.filter = QStringLiteral("Excelファイル (*.xlsx)");
    QString path = messageSeam().saveFile(request);
    // An empty path means the file choice was cancelled.
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    std::unique_ptr<frm_Progress> ownProgress;
    ProgressSink* sink = m_progressSink;
    // Without a sink set, a progress window of its own is made, and it is freed on return.
    if (!sink) {
        ownProgress = std::make_unique<frm_Progress>(this);
        sink = ownProgress.get();
    }
    // The whole making, its end box included, is one operation for the ways out of the main window: the question
    // names it, Yes ends it at its next picture, and the way agreed to follows only once it has ended. Meanwhile this
    // window (shown by ShowModal) holds no other back and the progress window, its own, stands over it; a way agreed
    // to closes it, its grid written back, before the way follows.
    RunningWork work(mdl_DigestPrint::kDigestWorkName);
    // Its own buttons wait until it has ended: pressed meanwhile they would start a second making inside this one, or
    // close the window under it.
    const ControlsWaitForWork waiting({print_daigest, cmdClose, cmdUp, cmdDown});
    bool made = false;
    bool stopped = false;
    {
        Hourglass busy;
        ProgressState& progress = sink->begin();
        work.follow(&progress);
        made = mdl_DigestPrint::MakeDigestXLS(*m_album, path, ChosenKeys(), &progress);
        // Stopped only when the making failed and a stop was asked for. Any other failure is
        // reported as a failure.
        stopped = !made && progress.stopRequested();
        // The progress ends, and the hourglass goes at the block's end, before the message box
        // below.
        sink->end();
    }
    if (stopped)
        MsgBox(WorkStoppedText(mdl_DigestPrint::kDigestWorkName, QStringLiteral("ダイジェスト版は作成されていません。")),
               MB::OKOnly | MB::Exclamation, QStringLiteral("ダイジェスト版　作成中止"));
    else if (made)
        MsgBox(QStringLiteral("ダイジェスト版を出力しました。"), MB::OKOnly | MB::Information,
               QStringLiteral("ダイジェスト版　作成完了"));
    else
        MsgBox(QStringLiteral("ダイジェスト版の作成に失敗しました。"), MB::OKOnly | MB::Information,
               QStringLiteral("ダイジェスト版　作成失敗"));
}

void DigestPrintUI::done(int result)
{
    // The grid is saved on every close, and a failed save does not keep the dialog open.
    SaveDigestData();
    QDialog::done(result);
}

void DigestPrintUI::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled first, and any other key goes to the dialog.
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}
