/*
 * Implements the job-name dialog: the constructor builds the label, name box and two buttons in a
 * fixed-size grid and wires the buttons to ok and cancel. ok checks the typed name and accepts,
 * while cancel, Escape and the refused close all end in cancel or nothing, so Canceled reflects
 * how the window was left.
 */
#include "printing/AlbumPrintBatchRegistUI.h"

#include "common/MessageSeam.h"
#include "printing/Batchlist.h"
#include "printing/PrintSettingRules.h"
#include "ui/FormHelpers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AlbumPrintBatchRegistUI::AlbumPrintBatchRegistUI(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AlbumPrintBatchRegistUI"));
    setWindowTitle(kBatchRegistTitle);
    setModal(true);
    lblBatchName = new QLabel(QStringLiteral("印刷ジョブ名"), this);
    txtBatchName = new QLineEdit(this);
    txtBatchName->setMinimumWidth(260);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblBatchName, 0, 0);
    layout->addWidget(txtBatchName, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // SetFixedSize pins the window to its layout's size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, &AlbumPrintBatchRegistUI::ok);
    connect(cmdCancel, &QPushButton::clicked, this, &AlbumPrintBatchRegistUI::cancel);

    ApplyScreenFont(this);
    CenterForm(this);
}

AlbumPrintBatchRegistUI::~AlbumPrintBatchRegistUI() = default;

void AlbumPrintBatchRegistUI::setBatchName(const QString& name)
{
    txtBatchName->setText(name);
    // Selecting the proposed name lets the first keystroke replace it.
    txtBatchName->selectAll();
}

QString AlbumPrintBatchRegistUI::BatchName() const
{
    return txtBatchName->text();
}

void AlbumPrintBatchRegistUI::ok()
{
    const QString name = txtBatchName->text();
    // The text is not trimmed here, so a name of blanks only passes this check.
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("印刷ジョブ名を入力して下さい。"), MB::OKOnly | MB::Exclamation, kBatchRegistTitle);
        return;
    }
    // Without a list handed in, only the empty check applies.
    if (m_list && m_list->NameInUse(name)) {
        MsgBox(QStringLiteral("指定されたジョブ名は既に使われています。別の名前を指定してください。"),
               MB::OKOnly | MB::Exclamation, kBatchRegistTitle);
        return;
    }
    // Set before accept so a caller reading Canceled after exec returns sees false.
    m_canceled = false;
    accept();
}

void AlbumPrintBatchRegistUI::cancel()
{
    m_canceled = true;
    reject();
}

void AlbumPrintBatchRegistUI::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through cancel, not QDialog's own handling, so Canceled is set true.
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AlbumPrintBatchRegistUI::closeEvent(QCloseEvent* event)
{
    // No close box: the window is left by its two buttons.
    event->ignore();
}
