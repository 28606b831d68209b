/*
 * Builds the splash window from twip geometry, shows it without blocking and lets only the
 * launcher close it. unloadSplash sets m_unloading around close(), while closeEvent and reject
 * refuse whenever it is unset, so neither the caption, Escape nor the window system can dismiss
 * it.
 */
#include "launcher/fSplash.h"

#include "ui/FormHelpers.h"
#include "common/Twips.h"
#include "ui/frm_Copy.h"
#include "launcher/UC_Download.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

namespace {
QFont labelFont()
{
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    f.setBold(true);
    return f;
}
} // namespace

// A tool window: a caption without buttons, and no entry in the task bar.
fSplash::fSplash(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("fSplash"));
    setWindowTitle(QStringLiteral("起動中・・・"));
    setModal(false);
    setFixedSize(twips::toPixels(QSize(8385, 1815)));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(rect());

    Animation1 = new FileCopyAnimation(Frame1);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setGeometry(twips::toPixels(QRect(120, 240, 615, 555)));

    Label1 = new QLabel(title + QStringLiteral("V") + QString::number(PICTORUM_VERSION_MAJOR), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::toPixels(QRect(840, 240, 7155, 735)));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(labelFont());

    lblKidochu = new QLabel(QStringLiteral("起動中"), Frame1);
    lblKidochu->setObjectName(QStringLiteral("lblKidochu"));
    lblKidochu->setGeometry(twips::toPixels(QRect(840, 1080, 7155, 315)));
    lblKidochu->setAlignment(Qt::AlignCenter);
    lblKidochu->setFont(labelFont());

    UC_Download = new ::UC_Download(Frame1);
    UC_Download->setGeometry(twips::toPixels(QRect(1560, 1440, 6000, 200)));
    // Hidden until a setup download shows its progress bar.
    UC_Download->hide();
}

void fSplash::showSplash()
{
    Animation1->play();
    show();
    CenterForm(this);
    repaint();
    // Runs the pending show and paint events now rather than whenever the event loop next turns.
    QCoreApplication::processEvents();
}

void fSplash::unloadSplash()
{
    Animation1->stop();
    // The flag is set only for the span of close(), which delivers closeEvent synchronously; any
    // later close from elsewhere is ignored again.
    m_unloading = true;
    close();
    m_unloading = false;
}

// Only the launcher closes it.
void fSplash::closeEvent(QCloseEvent* event)
{
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}

// Escape reaches reject() rather than closeEvent, so it needs the same guard.
void fSplash::reject()
{
    if (m_unloading)
        QDialog::reject();
}
