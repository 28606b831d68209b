/*
 * Builds the unsent-mail dialog around a CellGrid whose row 0 holds UnsentMail::Headers and whose
 * data rows start at 1. "表示" refills the grid from m_context.photos. The two select buttons write
 * "1" or "0" into the check-box column of every row. "送信" collects the hidden key column of the
 * checked rows and hands the keys, with m_context, to UnsentMail::Send. The grid starts with no
 * rows, so nothing can be chosen or sent until the list has been shown.
 */
#include "exchange/fHalMisousin.h"

#include "attributes/CellGrid.h"
#include "ui/FormHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

fHalMisousin::fHalMisousin(const UnsentMail::SendContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fHalMisousin"));
    setWindowTitle(QStringLiteral("未送信メール一覧"));
    grdList = new CellGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setMaxCols(UnsentMail::kColumns);
    grdList->setMaxRows(0);
    const QStringList& headers = UnsentMail::Headers();
    // Grid columns count from 1 and Headers from 0, so header 0 goes to column 1, header 1 to
    // column 2, and so on.
    for (int c = 1; c <= UnsentMail::kColumns; ++c) {
        grdList->setText(c, 0, headers.at(c - 1));
        grdList->setColWidth(c, CellGrid::kDefaultColWidth * 1.1);
    }
    // The key column stays in the grid, where cmdSend_Click reads it, but is never shown.
    grdList->setColHidden(UnsentMail::kKeyColumn, true);
    grdList->cells()->setCellType(-1, -1, CellType::StaticText);
    grdList->cells()->setCellType(UnsentMail::kChosenColumn, -1, CellType::CheckBox);

    cmdSelAll[0] = new QPushButton(QStringLiteral("全選択"), this);
    cmdSelAll[1] = new QPushButton(QStringLiteral("全選択解除"), this);
    cmdView = new QPushButton(QStringLiteral("表示"), this);
    cmdSend = new QPushButton(QStringLiteral("送信"), this);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelAll[0]);
    buttons->addWidget(cmdSelAll[1]);
    buttons->addStretch();
    for (QPushButton* b : {cmdView, cmdSend, cmdCancel})
        buttons->addWidget(b);
    // With autoDefault off, no button becomes the dialog's default, so Return pressed in the grid
    // does not press one.
    for (QPushButton* b : {cmdSelAll[0], cmdSelAll[1], cmdView, cmdSend, cmdCancel})
        b->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdList, 1);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(cmdSelAll[0], &QPushButton::clicked, this, [this] { cmdSelAll_Click(0); });
    connect(cmdSelAll[1], &QPushButton::clicked, this, [this] { cmdSelAll_Click(1); });
    connect(cmdView, &QPushButton::clicked, this, &fHalMisousin::cmdView_Click);
    connect(cmdSend, &QPushButton::clicked, this, &fHalMisousin::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyScreenFont(this);
    CenterForm(this);
}

void fHalMisousin::cmdView_Click()
{
    // The grid is emptied first, so when there are no photos the list ends up empty rather than
    // stale.
    grdList->setMaxRows(0);
    if (!m_context.photos)
        return;
    const QList<QStringList> rows = UnsentMail::UnsentRows(*m_context.photos);
    // Row r of the result lands in grid row r + 1, from column 1, below the header row.
    grdList->setMaxRows(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grdList->cells()->setRowTexts(r + 1, 1, rows.at(r));
}

void fHalMisousin::cmdSelAll_Click(int index)
{
    // Writes the check box's text value directly. Rows run from 1 to MaxRows, so an empty grid is
    // left unchanged.
    for (int r = 1; r <= grdList->MaxRows(); ++r)
        grdList->setText(UnsentMail::kChosenColumn, r, index == 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

void fHalMisousin::cmdSend_Click()
{
    QStringList keys;
    // Only a check text of exactly "1" counts, and the keys keep the grid's row order.
    for (int r = 1; r <= grdList->MaxRows(); ++r) {
        if (grdList->text(UnsentMail::kChosenColumn, r) == QStringLiteral("1"))
            keys << grdList->text(UnsentMail::kKeyColumn, r);
    }
    // A refused send (no subject, no photo chosen, a drawing missing) leaves the window for another try.
    if (UnsentMail::Send(m_context, keys) != UnsentMail::Outcome::Refused)
        accept();
}

void fHalMisousin::keyPressEvent(QKeyEvent* event)
{
    // A key that HandleHelpKey takes stops here. The others go to QDialog, where Escape rejects.
    if (HandleHelpKey(this, event))
        return;
    QDialog::keyPressEvent(event);
}
