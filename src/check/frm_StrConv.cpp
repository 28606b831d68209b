/*
 * Edits the check's replacement table, held by reference, in a modal two-column grid. The grid is
 * filled from the table, and any edit or paste sets m_changed. 設定 checks for empty cells, rebuilds
 * the table from the grid and writes it to the data folder. Esc, the title-bar close and 閉じる all
 * go through cmdBack_Click, and m_closing lets the base-class close run only after that method has
 * decided.
 */
#include "check/frm_StrConv.h"

#include "attributes/CellGrid.h"
#include "check/StrConvRules.h"
#include "check/mdl_StrConv.h"
#include "common/MessageSeam.h"
#include "common/Twips.h"
#include "ui/FormHelpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frm_StrConv::frm_StrConv(QList<StrConvPair>& table, const QString& dataFolder, QWidget* parent)
    : QDialog(parent), m_table(table), m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("frm_StrConv"));
    setWindowTitle(QStringLiteral("文字変換設定画面"));
    // No control box: the window closes through "閉じる".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("チェック時に自動的に変換する文字を設定します"), this);
    sprStrConv = new CellGrid(this);
    sprStrConv->setObjectName(QStringLiteral("sprStrConv"));
    sprStrConv->setPasteKey(true);
    cmdSet = new QPushButton(QStringLiteral("設定"), this);
    cmdBack = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {cmdSet, cmdBack}) {
        b->setAutoDefault(false);
        b->setFixedSize(twips::toPixels(1215), twips::toPixels(495));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSet);
    buttons->addWidget(cmdBack);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(sprStrConv, 1);
    layout->addLayout(buttons);

    // The grid is filled before cellChanged is connected, so the initial load does not count as an
    // edit.
    SetStrConvData(m_table, *sprStrConv->cells());
    sprStrConv->setColWidth(1, 12);
    sprStrConv->setColWidth(2, 12);
    connect(sprStrConv, &CellGrid::cellChanged, this, [this] { m_changed = true; });
    connect(sprStrConv, &CellGrid::pasted, this, [this] { m_changed = true; });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, &frm_StrConv::cmdBack_Click);

    resize(twips::toPixels(4455), twips::toPixels(5970));
    ApplyScreenFont(this);
    CenterForm(this);
}

bool frm_StrConv::cmdSet_Click()
{
    int col = 0;
    int row = 0;
    // Fn_InputCheck reports the first empty cell through col and row, and that cell becomes
    // active.
    if (!Fn_InputCheck(*sprStrConv->cells(), &col, &row)) {
        MsgBox(QStringLiteral("未入力の箇所があります。\r\n入力してください。"), MB::OKOnly,
               QStringLiteral("入力ﾁｪｯｸ"));
        sprStrConv->setActiveCell(col, row);
        sprStrConv->setFocus();
        return false;
    }
    // The table is replaced before the write, so a failed write still changes the check's table
    // but leaves m_changed set.
    m_table = SetArrayStrConvData(*sprStrConv->cells());
    if (!Fn_WriteStrConvData(m_table, m_dataFolder))
        return false;
    m_changed = false;
    return true;
}

void frm_StrConv::cmdBack_Click()
{
    if (m_changed) {
        switch (MsgBox(QStringLiteral("変更を保存しますか？"), MB::YesNoCancel | MB::Question,
                       QStringLiteral("保存確認"))) {
        case MsgResult::Yes:
            // The window closes also when the input check refused the rows.
            cmdSet_Click();
            break;
        case MsgResult::No: break;
        // Cancel, or any other answer, returns focus to the grid and keeps the dialog open.
        default: sprStrConv->setFocus(); return;
        }
    }
    // The flag is set before done, so the reject and closeEvent overrides pass straight through to
    // QDialog from here on.
    m_closing = true;
    done(QDialog::Rejected);
}

void frm_StrConv::reject()
{
    // Esc reaches this method; before a decision has been made it goes the way of 閉じる.
    if (m_closing)
        QDialog::reject();
    else
        cmdBack_Click();
}

void frm_StrConv::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // A title-bar close is refused, and the same save question is asked instead.
    event->ignore();
    cmdBack_Click();
}

void frm_StrConv::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}
