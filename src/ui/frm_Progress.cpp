#include "ui/frm_Progress.h"

#include "ui/FormHelpers.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frm_Progress::frm_Progress(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frm_Progress"));
    setWindowTitle(QStringLiteral("処理状況表示"));
    setModal(false);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QLabel* l : {Label2, Label1}) {
        l->setTextFormat(Qt::PlainText);
        // Long item names must not widen the window.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Cmd_Cancel = new QPushButton(QStringLiteral("中止"), this);
    Cmd_Cancel->setObjectName(QStringLiteral("Cmd_Cancel"));
    Cmd_Cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd_Cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setFixedWidth(420);
    // The screen font, as every window of the program has it; the operation stays bold.
    ApplyScreenFont(this);
    QFont operation = Label2->font();
    operation.setBold(true);
    Label2->setFont(operation);
    // Each line as high as a line of Japanese text from the start: a window that grew by the glyphs of its first text
    // would be resized after the window system mapped it, which some window managers answer by moving it to the
    // screen's corner.
    for (QLabel* l : {Label2, Label1}) {
        l->setText(QStringLiteral("写真を取り込み中です Ag"));
        l->setMinimumHeight(l->sizeHint().height());
        l->clear();
    }

    // The window of the operation running: its 中止 takes the user's click while every other window waits.
    SetUsableInWork(this);
    connect(Cmd_Cancel, &QPushButton::clicked, &m_state, &ProgressState::requestStop);
    connect(&m_state, &ProgressState::changed, this, &frm_Progress::refresh);
    refresh();
}

void frm_Progress::begin(const QString& operation, int maximum)
{
    // A stop agreed to for a way out belonged to the operation that ran then; a window used again starts afresh.
    if (m_state.stopAgreed())
        m_state.clearStopRequest();
    m_state.setOperation(operation);
    m_state.setMaximum(maximum);
    // Each operation's window stands over the middle of the window that opened it, also when the same window was
    // shown (and perhaps moved) for an earlier one.
    if (!isVisible())
        CenterForm(this);
    show();
    m_state.yieldNow();
}

ProgressState& frm_Progress::begin()
{
    begin(QString(), 100);
    return m_state;
}

void frm_Progress::end()
{
    close();
}

void frm_Progress::refresh()
{
    Label2->setText(m_state.operation());
    Label1->setText(m_state.item());
    ProgressBar1->setMaximum(m_state.maximum());
    ProgressBar1->setValue(m_state.value());
}

void frm_Progress::closeEvent(QCloseEvent* event)
{
    // Only the program closes this window; the user stops the work with "中止".
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::reject();
    event->accept();
}

void frm_Progress::reject()
{
    // Escape does not close it either.
}
