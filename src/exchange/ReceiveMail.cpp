/*
 * Runs the receive window: a mail grid filled from the shared received-mail list, and a photo grid
 * showing the listing of the selected mail. It also has buttons to fetch mail, delete mails and
 * delete photos, and a drag that carries the selected photos out. ResetReceiveMail must run first.
 * It sets the columns of both grids, builds m_columnKeys and m_fileNameColumn from the album's
 * photo template, and makes the list if none was given. The selection is m_selectedKey, the hidden
 * key of the active mail row, and selectedMail looks it up in m_list on each call, so every
 * refresh clears or resets it before redrawing. Row building, sorting, drags and deletes are left
 * to ReceiveMailRules.
 */
#include "exchange/ReceiveMail.h"

#include "album/Album.h"
#include "album/PhotoList.h"
#include "album/RecMailList.h"
#include "attributes/CellGrid.h"
#include "common/DragEntries.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailSettings.h"
#include "exchange/MailStore.h"
#include "platform/OutsidePrograms.h"
#include "ui/FormHelpers.h"

#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid column (from 1) holding each mail's list key: hidden, and the first column past the three
// sortable ones.
constexpr int kMailKeyColumn = 4;

// Scoped wait cursor, set on construction and restored on destruction, so it comes back on every
// return path of its scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Replaces the grid's rows: row r of the list goes to grid row r + 1 from column 1, because row 0
// holds the headers.
void setRows(CellGrid& grid, const QList<QStringList>& rows)
{
    grid.setMaxRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grid.cells()->setRowTexts(r + 1, 1, rows.at(r));
}

// Reads the data rows (1 to MaxRows, every column) back into lists, the inverse of setRows, so a
// sort works on what is shown.
QList<QStringList> rowsOf(const CellGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        QStringList row;
        for (int c = 1; c <= grid.MaxCols(); ++c)
            row << grid.text(c, r);
        rows << row;
    }
    return rows;
}

} // namespace

// Builds the layout and wires the signals; the grids get no columns until ResetReceiveMail runs.
ReceiveMail::ReceiveMail(const QString& dataFolder, const QString& filesFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataFolder(dataFolder), m_filesFolder(filesFolder)
{
    setObjectName(QStringLiteral("ReceiveMail"));
    setWindowTitle(QStringLiteral("メール受信"));
    ocxMailList = new CellGrid(this);
    ocxMailList->setObjectName(QStringLiteral("ocxMailList"));
    ocxPhotoList = new CellGrid(this);
    ocxPhotoList->setObjectName(QStringLiteral("ocxPhotoList"));
    ocxPhotoList->setRowMultiSelect(true);
    cmdMailDel = new QPushButton(QStringLiteral("メール削除"), this);
    cmdPhotoDel = new QPushButton(QStringLiteral("写真削除"), this);
    cmdReceive = new QPushButton(QStringLiteral("メール受信"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdMailDel);
    buttons->addWidget(cmdPhotoDel);
    buttons->addStretch();
    buttons->addWidget(cmdReceive);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("受信リスト"), this));
    layout->addWidget(ocxMailList, 1);
    layout->addWidget(new QLabel(QStringLiteral("写真リスト"), this));
    layout->addWidget(ocxPhotoList, 2);
    layout->addLayout(buttons);
    resize(760, 560);

    // Header sections count from 0 and grid columns from 1, hence section + 1 in the click
    // handler.
    ocxMailList->horizontalHeader()->setSectionsClickable(true);
    connect(ocxMailList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortMailGrid(section + 1); });
    // Row 0 is the header row, so only moves onto a data row select a mail.
    connect(ocxMailList, &CellGrid::activeCellMoved, this, [this](int, int, int, int newRow) {
        if (newRow > 0)
            SelectMailRow(newRow);
    });
    // A drag may start only from a row whose file-name cell is filled, and only when the template
    // gave a file-name column.
    ocxPhotoList->setDragStart([this](int, int row) {
        return m_fileNameColumn > 0 && !ocxPhotoList->text(m_fileNameColumn, row).isEmpty();
    });
    connect(ocxPhotoList, &CellGrid::dragStarted, this, [this] { runPhotoDrag(); });
    connect(cmdMailDel, &QPushButton::clicked, this, &ReceiveMail::cmdMailDel_Click);
    connect(cmdPhotoDel, &QPushButton::clicked, this, &ReceiveMail::cmdPhotoDel_Click);
    connect(cmdReceive, &QPushButton::clicked, this, &ReceiveMail::cmdReceive_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    ApplyScreenFont(this);
}

ReceiveMail::~ReceiveMail() = default;

void ReceiveMail::ResetReceiveMail()
{
    ocxMailList->setMaxCols(kMailKeyColumn);
    ocxMailList->setMaxRows(0);
    const QStringList headers = {QStringLiteral("送信者"), QStringLiteral("日付"), QStringLiteral("件名"), QString()};
    for (int c = 1; c <= kMailKeyColumn; ++c)
        ocxMailList->setText(c, 0, headers.at(c - 1));
    ocxMailList->setColHidden(kMailKeyColumn, true);
    // Grid width in average character widths, split 1:1:2 over sender, date and subject; e.g. 600
    // pixels at 6 per character gives 100, so widths 25, 25 and 50.
    const double width = ocxMailList->viewport()->width() / double(fontMetrics().averageCharWidth());
    ocxMailList->setColWidth(1, width / 4);
    ocxMailList->setColWidth(2, width / 4);
    ocxMailList->setColWidth(3, width / 2);

    // Without an album or template the column keys come back empty, so the loop below does not run
    // and photoTemplate is never dereferenced.
    const PhotoList* photos = m_album ? m_album->photoList().get() : nullptr;
    const PropertyList* photoTemplate = photos ? photos->PhotoPropertyList().get() : nullptr;
    m_columnKeys = ReceiveMailRules::PhotoColumnKeys(photoTemplate);
    // indexOf gives -1 when the file-name key is absent, so m_fileNameColumn becomes 0, which
    // turns off drags, the file-name sort and photo deletes.
    m_fileNameColumn = int(m_columnKeys.indexOf(kPhotoFileNameKey)) + 1;
    ocxPhotoList->setMaxRows(0);
    ocxPhotoList->setMaxCols(int(m_columnKeys.size()));
    for (int c = 1; c <= m_columnKeys.size(); ++c) {
        const PropertyPtr p = photoTemplate->Item(m_columnKeys.at(c - 1));
        // A key the template has no item for is shown as its own header.
        ocxPhotoList->setText(c, 0, p ? p->Caption() : m_columnKeys.at(c - 1));
        ocxPhotoList->setColWidth(c, CellGrid::kDefaultColWidth * 1.1);
    }
    ocxPhotoList->cells()->setCellType(-1, -1, CellType::StaticText);

    // A list given through setRecMailList is kept; only when none exists is one made for the store
    // folder and handed to the sink.
    if (!m_list) {
        m_list = std::make_shared<::RecMailList>(MailStore::Folder(m_dataFolder));
        if (m_listSink)
            m_listSink(m_list);
    }
    RefreshMailData();
}

void ReceiveMail::RefreshMailData()
{
    // Reloads the list from the store, then rebuilds the grids; with no list only the grids are
    // emptied.
    if (m_list)
        MailStore::LoadRecMailList(*m_list);
    RefreshMailList();
}

void ReceiveMail::fillMailGrid(const QList<QStringList>& rows)
{
    setRows(*ocxMailList, rows);
    ocxMailList->cells()->setLocked(-1, -1, true);
}

void ReceiveMail::RefreshMailList()
{
    // Both grids and the selection are cleared first, so every early return leaves an empty window
    // with no mail selected.
    ocxMailList->setMaxRows(0);
    ocxPhotoList->setMaxRows(0);
    m_selectedKey.clear();
    if (!m_list)
        return;
    // Mails another program of the user finished with meanwhile are no longer there to list.
    ReceiveMailRules::DropGoneMails(*m_list);
    if (m_list->count() == 0)
        return;
    // With a partner address, only that sender's mails become rows.
    QList<QStringList> rows = ReceiveMailRules::MailRows(*m_list, PartnerAddress(m_filesFolder));
    // The fresh listing is sorted by date ascending and the remembered column forgotten, so the
    // next header click sorts ascending again.
    m_mailSort.forget();
    m_mailSort.sortAscending(rows, 2);
    fillMailGrid(rows);
    if (!rows.isEmpty())
        selectFirstMail();
}

void ReceiveMail::selectFirstMail()
{
    // Making the first cell active selects its mail (activeCellMoved); it is selected here only when that did not,
    // so that a mail is read and shown once.
    m_selectedKey.clear();
    ocxMailList->setActiveCell(1, 1);
    if (m_selectedKey.isEmpty())
        SelectMailRow(1);
}

void ReceiveMail::SortMailGrid(int column)
{
    // Only sender, date and subject (1 to 3) sort; the hidden key column and any other number are
    // ignored.
    if (column < 1 || column >= kMailKeyColumn)
        return;
    // Sorts what the grid shows rather than re-reading the list, then selects the first row
    // afresh.
    QList<QStringList> rows = rowsOf(*ocxMailList);
    if (rows.size() < 2)
        return;
    m_mailSort.sort(rows, column);
    fillMailGrid(rows);
    selectFirstMail();
}

void ReceiveMail::SelectMailRow(int row)
{
    // An empty key (a blank row or one past the data) clears the selection and leaves the photo
    // grid as it was.
    const QString key = ocxMailList->text(kMailKeyColumn, row);
    if (key.isEmpty()) {
        m_selectedKey.clear();
        return;
    }
    m_selectedKey = key;
    RecMail* mail = selectedMail();
    if (mail && !mail->IsStored()) {
        // Another program of the user finished with the mail since it was listed: said, naming it, and off the list.
        MsgBox(mail->GoneText(), MB::OKOnly | MB::Exclamation);
        m_list->Remove(key);
        RefreshMailList();
        return;
    }
    // A mail's listing is loaded only when it has none yet; later selections reuse it.
    if (mail && !mail->listing())
        MailStore::LoadPhoto(*mail);
    RefreshPhotoList();
}

RecMail* ReceiveMail::selectedMail() const
{
    // Looked up by key on each call, so it becomes null once the mail leaves the list.
    return m_list && !m_selectedKey.isEmpty() ? m_list->Item(m_selectedKey) : nullptr;
}

void ReceiveMail::RefreshPhotoList()
{
    ocxPhotoList->setMaxRows(0);
    const RecMail* mail = selectedMail();
    // With no selection or no loaded listing, the photo grid stays empty.
    if (!mail || !mail->listing())
        return;
    QList<QStringList> rows = ReceiveMailRules::PhotoRows(*mail, m_columnKeys);
    // A fresh GridSort keeps this sort from touching the mail grid's remembered column; without a
    // file-name column rows stay in listing order.
    if (m_fileNameColumn > 0)
        ReceiveMailRules::GridSort().sortAscending(rows, m_fileNameColumn);
    setRows(*ocxPhotoList, rows);
    ocxPhotoList->cells()->setLocked(-1, -1, true);
    if (!rows.isEmpty())
        ocxPhotoList->setActiveCell(1, 1);
}

// The grid's selected rows, plus the active row when it is not among them, so a lone active row
// counts as selected.
QList<int> ReceiveMail::selectedRows(const CellGrid& grid) const
{
    QList<int> rows = grid.selectedRowNumbers();
    const int active = grid.ActiveRow();
    if (active > 0 && !rows.contains(active))
        rows << active;
    return rows;
}

QStringList ReceiveMail::selectedFileNames() const
{
    QStringList names;
    if (m_fileNameColumn <= 0)
        return names;
    for (int row : selectedRows(*ocxPhotoList)) {
        const QString name = ocxPhotoList->text(m_fileNameColumn, row);
        // Blank names and rows past MaxRows are left out.
        if (!name.isEmpty() && row <= ocxPhotoList->MaxRows())
            names << name;
    }
    return names;
}

// Fetches mail only when the receiver program is ready and the user confirms; No is the default
// button.
void ReceiveMail::cmdReceive_Click()
{
    if (!MailProgramReady(platform::kMailReceiver))
        return;
    if (MsgBox(QStringLiteral("メールを受信します、よろしいですか？"),
               MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("受信確認"))
        != MsgResult::Yes)
        return;
    // The button is disabled while Receive runs, and the list is reloaded from the store after it.
    WaitCursor wait;
    cmdReceive->setEnabled(false);
    MailReceiver receiver(m_dataFolder);
    receiver.Receive(MailSettings::ReadReceiveAccount(m_dataFolder), this);
    RefreshMailData();
    cmdReceive->setEnabled(true);
}

void ReceiveMail::cmdPhotoDel_Click()
{
    RecMail* mail = selectedMail();
    // Needs a selected mail and at least one photo row.
    if (!mail || ocxPhotoList->MaxRows() == 0)
        return;
    const QStringList names = selectedFileNames();
    if (names.isEmpty())
        return;
    // One photo is asked about by its name, several by their count, e.g. "3 個の写真を削除します…".
    const QString question = names.size() == 1
        ? names.first() + QStringLiteral(" を削除します、よろしいですか？")
        : QString::number(names.size()) + QStringLiteral(" 個の写真を削除します、よろしいですか？");
    if (MsgBox(question, MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("削除確認")) != MsgResult::Yes)
        return;
    // Starts as PhotosLeft, which DeletePhotos leaves as it is when a file delete fails, so only
    // the photo grid is then redrawn.
    ReceiveMailRules::AfterDelete after = ReceiveMailRules::AfterDelete::PhotosLeft;
    QString error;
    if (!ReceiveMailRules::DeletePhotos(*m_list, *mail, names, &after, &error))
        MsgBox(QStringLiteral("cmdPhotoDel_Click") + error, MB::OKOnly | MB::Exclamation);
    // The photo grid alone is redrawn while photos remain and the mail is still selected; an
    // unlisted or removed mail needs the mail grid rebuilt.
    if (after == ReceiveMailRules::AfterDelete::PhotosLeft && selectedMail())
        RefreshPhotoList();
    else
        RefreshMailList();
}

void ReceiveMail::cmdMailDel_Click()
{
    if (!m_list || ocxMailList->MaxRows() == 0)
        return;
    QStringList keys;
    for (int row : selectedRows(*ocxMailList)) {
        const QString key = ocxMailList->text(kMailKeyColumn, row);
        if (!key.isEmpty())
            keys << key;
    }
    if (keys.isEmpty())
        return;
    // A single mail is named by its subject, or by empty text when its key is no longer in the
    // list.
    const RecMail* first = m_list->Item(keys.first());
    const QString question = keys.size() == 1
        ? (first ? first->Subject() : QString()) + QStringLiteral(" を削除します、よろしいですか？")
        : QString::number(keys.size()) + QStringLiteral(" 個のメールを削除します、よろしいですか？");
    if (MsgBox(question, MB::YesNo | MB::Question | MB::DefaultButton2, QStringLiteral("削除確認")) != MsgResult::Yes)
        return;
    // Stops at the first removal that fails; mails already removed stay removed, and the grid is
    // rebuilt either way.
    for (const QString& key : keys) {
        QString error;
        if (!m_list->Remove(key, &error)) {
            MsgBox(QStringLiteral("cmdMailDel_Click") + error, MB::OKOnly | MB::Exclamation);
            break;
        }
    }
    RefreshMailList();
}

// Clears m_dragged, then fills it with the names the drag carries; the dragged-mail sink is told
// only when at least one entry exists.
QMimeData* ReceiveMail::startPhotoDrag()
{
    RecMail* mail = selectedMail();
    m_dragged.clear();
    if (!mail)
        return nullptr;
    const QStringList texts = ReceiveMailRules::DragEntries(*mail, selectedFileNames(), &m_dragged);
    if (texts.isEmpty())
        return nullptr;
    QList<DragEntry> entries;
    for (const QString& text : texts) {
        // Entry texts that DragEntry::parse rejects are left out of the data.
        if (const std::optional<DragEntry> entry = DragEntry::parse(text))
            entries << *entry;
    }
    if (m_draggedMail)
        m_draggedMail(mail);
    return DragData::Make(entries);
}

void ReceiveMail::endPhotoDrag()
{
    // The sink is told nullptr first, whether or not anything was dragged.
    if (m_draggedMail)
        m_draggedMail(nullptr);
    RecMail* mail = selectedMail();
    // std::exchange empties m_dragged, so a second end call does nothing.
    const QStringList dragged = std::exchange(m_dragged, {});
    if (!mail || dragged.isEmpty())
        return;
    // With photos left only the photo grid is redrawn; otherwise the mail was unlisted and the
    // mail grid is rebuilt.
    if (ReceiveMailRules::EndDrag(*mail, dragged))
        RefreshPhotoList();
    else
        RefreshMailList();
}

void ReceiveMail::runPhotoDrag()
{
    QMimeData* data = startPhotoDrag();
    if (!data)
        return;
    // QDrag::exec blocks until the drop or the cancel, and endPhotoDrag runs after either.
    auto* drag = new QDrag(ocxPhotoList);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    endPhotoDrag();
}

void ReceiveMail::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled before the default key handling.
    if (HandleHelpKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}
