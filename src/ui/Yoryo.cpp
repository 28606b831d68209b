/*
 * The constructor builds the box's widgets and then calls loadForm to fill them from the settings.
 * Clicks on the two link labels reach eventFilter, which opens the label's text, and keys go to
 * the help handler first.
 */
#include "ui/Yoryo.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"
#include "ui/AboutBox.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

Yoryo::Yoryo(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Yoryo"));
    setWindowTitle(QStringLiteral("Orvaneについて"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    picIcon = new QLabel(this);
    // Without an application window icon, the style's information icon is shown instead.
    picIcon->setPixmap(QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32)
                           : QApplication::windowIcon().pixmap(32, 32));
    lblTitle = new QLabel(this);
    head->addWidget(picIcon);
    head->addWidget(lblTitle, 1);
    layout->addLayout(head);

    fraYoryo = new QGroupBox(QStringLiteral("適用基準（案）・要領（案）"), this);
    auto* frame = new QVBoxLayout(fraYoryo);
    lstYoryo = new QListWidget(fraYoryo);
    frame->addWidget(lstYoryo);
    layout->addWidget(fraYoryo);

    lblHomePage = new QLabel(this);
    lblInfoSite = new QLabel(this);
    lblPublisher = new QLabel(this);
    for (QLabel* link : {lblHomePage, lblInfoSite}) {
        link->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
        // Plain text keeps an address from being read as markup; the event filter brings the
        // label's clicks to eventFilter.
        link->setTextFormat(Qt::PlainText);
        link->installEventFilter(this);
        layout->addWidget(link);
    }
    layout->addWidget(lblPublisher);

    auto* buttons = new QHBoxLayout;
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    sbStatus = new QStatusBar(this);
    sbStatus->setSizeGripEnabled(false);
    layout->addWidget(sbStatus);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    loadForm();
}

void Yoryo::loadForm()
{
    // An AppError from any step is shown under "Form_Load"; the steps after it are skipped, so the
    // box may open partly filled.
    try {
        ApplyScreenFont(this);
        QFont bold = lblTitle->font();
        bold.setBold(true);
        lblTitle->setFont(bold);
        // Clearing first keeps a second load from adding the names twice.
        lstYoryo->clear();
        lblTitle->setText(
            AboutTitle(applicationTitle(), PICTORUM_VERSION_MAJOR, PICTORUM_VERSION_MINOR, PICTORUM_VERSION_PATCH));
        // The standards are read from "Env/Ystatus.ini" under the data folder, with the program
        // folder's "Env" folder passed as the second argument.
        lstYoryo->addItems(AboutStandardNames(QDir(Glob().DataFolder).filePath(QStringLiteral("Env/Ystatus.ini")),
                                              QDir(platform::programFolder()).filePath(QStringLiteral("Env"))));
        const PublisherInfo publisher = ReadPublisherInfo();
        setLink(lblHomePage, publisher.homePage);
        setLink(lblInfoSite, publisher.infoSite);
        lblPublisher->setText(publisher.name);
        sbStatus->clearMessage();
        // Centering comes after every text is set, so it uses the box's final size.
        CenterForm(this);
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Critical, QStringLiteral("Form_Load"));
    }
}

void Yoryo::setLink(QLabel* label, const QString& text)
{
    label->setText(text);
    // Text that is empty or only spaces hides the label.
    label->setVisible(!text.trimmed().isEmpty());
    // Only an address that opens shows the hand.
    label->setCursor(PublisherLinkUrl(text).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

bool Yoryo::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on one of the two links is taken, and returning true consumes it;
    // every other event goes on to QDialog.
    if ((watched == lblHomePage || watched == lblInfoSite) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenPublisherLink(static_cast<QLabel*>(watched)->text());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Yoryo::keyPressEvent(QKeyEvent* event)
{
    // HandleHelpKey sees each key first; keys it does not take, such as Escape and Enter, keep the
    // dialog's default handling.
    if (!HandleHelpKey(this, event))
        QDialog::keyPressEvent(event);
}
