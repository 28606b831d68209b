/*
 * Wraps ProgramWait in a minimized modal dialog. exec starts the program, ProgramWait's ended
 * signal accepts the dialog, and user closes either do nothing (customer edition) or abandon the
 * wait and reject.
 */
#include "ui/Waitfrm.h"

#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "platform/Process.h"
#include "ui/FormHelpers.h"

#include <QCloseEvent>
#include <QTimer>

Waitfrm::Waitfrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_wait(new ProgramWait(this))
{
    setObjectName(QStringLiteral("Waitfrm"));
    setWindowTitle(QStringLiteral("Postwick..."));
    setFixedSize(240, 40);
    ApplyScreenFont(this);
    // Timer1 points at ProgramWait's own timer; this window creates none.
    Timer1 = m_wait->timer();
    // Accepting on ended is what makes exec return Accepted.
    connect(m_wait, &ProgramWait::ended, this, [this] { done(QDialog::Accepted); });
}

Waitfrm::~Waitfrm() = default;

int Waitfrm::exec()
{
    // Both flags are set afresh on every exec, so a window used again takes the current
    // EditionCode.
    m_failedToStart = false;
    // The customer edition must see its outside program through.
    m_closeBlocked = EditionCode.startsWith(QLatin1Char('1'));
    // On failure no dialog is shown at all; the result is set to Rejected so result() agrees with
    // the return value.
    if (!m_wait->start(platform::OutsideLaunch{FName, Arguments, WorkingFolder, Environment})) {
        m_failedToStart = true;
        MsgBox(QStringLiteral("プログラムの起動に失敗しました。[") + FName + QStringLiteral("]") + m_wait->errorText(),
               MB::Exclamation);
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    // The window waits out of the way; it only keeps the caller modal.
    setWindowState(windowState() | Qt::WindowMinimized);
    return QDialog::exec();
}

bool Waitfrm::hasEnded() const
{
    return m_wait->hasEnded();
}

int Waitfrm::exitCode() const
{
    return m_wait->exitCode();
}

void Waitfrm::userClose()
{
    if (m_closeBlocked)
        return;
    m_wait->abandon();
    done(QDialog::Rejected);
}

void Waitfrm::closeEvent(QCloseEvent* event)
{
    // A spontaneous close comes from the window system, such as the title bar's close button. It
    // is ignored here and routed through userClose, so the customer edition's block applies to it.
    if (event->spontaneous()) {
        event->ignore();
        userClose();
        return;
    }
    // Closed by the program: always.
    m_wait->abandon();
    QDialog::reject();
    event->accept();
}

void Waitfrm::reject()
{
    // Escape and other rejects go through userClose, so they are blocked the same way.
    userClose();
}
