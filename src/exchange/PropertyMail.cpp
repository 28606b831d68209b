/*
 * Builds the mail settings dialog and saves what the user enters. The constructor creates every
 * field, hides the customer-only widgets outside the customer edition, fills the fields from
 * MailSettings::load and applies the lock that matches the chosen send type. Clicking a radio
 * button re-applies that lock. OK gathers every field into a MailSettingsValues and passes it to
 * MailSettings::save. Cancel rejects, and Escape is swallowed, so one of the two buttons is the
 * only way out of the window.
 */
#include "exchange/PropertyMail.h"

#include "common/Cp932Losses.h"
#include "common/MessageSeam.h"
#include "ui/FormHelpers.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PropertyMail::PropertyMail(const MailSettings& settings, bool customerEdition, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_customer(customerEdition)
{
    setObjectName(QStringLiteral("PropertyMail"));
    setWindowTitle(QStringLiteral("メール設定"));
    // No close box: the window is left by one of its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Each field gets an object name and a text limit through SetTextLimit; the limit is the
    // second argument.
    const auto edit = [this](const char* name, int limit) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        SetTextLimit(e, limit);
        return e;
    };
    lblSendTitle = new QLabel(QStringLiteral("　送信設定"), this);
    OptType[0] = new QRadioButton(QStringLiteral(" Windows標準のメールソフトを利用する"), this);
    OptType[1] = new QRadioButton(QStringLiteral(" Orvaneのメール作成画面を利用する"), this);
    TxtName = edit("TxtName", 64);
    TxtAdress = edit("TxtAdress", 128);
    TxtServer = edit("TxtServer", 256);
    txtAiteMail = edit("txtAiteMail", 256);
    lblAiteMail = new QLabel(QStringLiteral("相手先ﾒｰﾙｱﾄﾞﾚｽ"), this);
    auto* send = new QFormLayout;
    send->addRow(OptType[0]);
    send->addRow(OptType[1]);
    send->addRow(QStringLiteral("名前"), TxtName);
    send->addRow(QStringLiteral("電子メールアドレス"), TxtAdress);
    send->addRow(QStringLiteral("メールサーバー"), TxtServer);
    send->addRow(lblAiteMail, txtAiteMail);

    linSeparator = new QFrame(this);
    linSeparator->setFrameShape(QFrame::HLine);
    fraReceive = new QWidget(this);
    TxtPopServer = edit("TxtPopServer", 256);
    TxtUserID = edit("TxtUserID", 64);
    TxtPassword = edit("TxtPassword", 128);
    TxtPassword->setEchoMode(QLineEdit::Password);
    auto* receive = new QFormLayout(fraReceive);
    receive->addRow(new QLabel(QStringLiteral("　受信設定"), fraReceive));
    receive->addRow(QStringLiteral("メール(POP)サーバー"), TxtPopServer);
    receive->addRow(QStringLiteral("ユーザーID"), TxtUserID);
    receive->addRow(QStringLiteral("パスワード"), TxtPassword);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSendTitle);
    layout->addLayout(send);
    layout->addWidget(linSeparator);
    layout->addWidget(fraReceive);
    layout->addLayout(buttons);
    // With a fixed size constraint the window takes its layout's size, so hiding the customer
    // widgets shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The two layouts: the customer edition's with the receive settings and the partner address.
    for (QWidget* w : std::initializer_list<QWidget*>{lblSendTitle, linSeparator, fraReceive, lblAiteMail, txtAiteMail})
        w->setVisible(m_customer);

    // The settings are loaded once, when the window is built. The password field receives the
    // deciphered text, or "" when it does not decipher.
    const MailSettingsValues values = m_settings.load();
    TxtServer->setText(values.server);
    TxtName->setText(values.name);
    TxtAdress->setText(values.address);
    if (m_customer) {
        txtAiteMail->setText(values.partnerAddress);
        TxtPopServer->setText(values.popServer);
        TxtUserID->setText(values.userId);
        TxtPassword->setText(values.password);
    }
    OptType[values.useWindowsMail ? 0 : 1]->setChecked(true);
    // setChecked does not emit clicked, so the lock for the loaded type is applied by a direct
    // call.
    OptType_Click(values.useWindowsMail ? 0 : 1);

    // The slots are connected to clicked, so only a user's click re-applies the lock.
    connect(OptType[0], &QRadioButton::clicked, this, [this] { OptType_Click(0); });
    connect(OptType[1], &QRadioButton::clicked, this, [this] { OptType_Click(1); });
    connect(CmdOK, &QPushButton::clicked, this, &PropertyMail::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyScreenFont(this);
    CenterForm(this);
}

void PropertyMail::OptType_Click(int index)
{
    // Index 0 makes the server, name and address read-only with the button background; index 1
    // makes them editable with a white background. The text is kept either way and still saved.
    const bool locked = index == 0;
    for (QLineEdit* e : {TxtServer, TxtName, TxtAdress}) {
        e->setReadOnly(locked);
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, locked ? palette.color(QPalette::Button) : QColor(Qt::white));
        e->setPalette(palette);
    }
}

void PropertyMail::CmdOK_Click()
{
    MailSettingsValues values;
    // Every field is read, hidden or not; outside the customer edition save ignores the receive
    // fields and the partner address.
    values.useWindowsMail = OptType[0]->isChecked();
    values.server = TxtServer->text();
    values.name = TxtName->text();
    values.address = TxtAdress->text();
    values.partnerAddress = txtAiteMail->text();
    values.popServer = TxtPopServer->text();
    values.userId = TxtUserID->text();
    values.password = TxtPassword->text();
    QString error;
    Cp932Losses losses;
    // When a write fails, the message carries `error` (empty for a plain write failure) and the
    // window still closes; values written before the failure remain.
    if (!m_settings.save(values, &error, &losses)) {
        MsgBox(QStringLiteral("メールの設定に失敗しました。 ") + error, MB::OKOnly | MB::Exclamation);
        reject();
        return;
    }
    // Lost characters are reported only after a complete save, and the message names the user's
    // file.
    if (!losses.isEmpty())
        MsgBox(losses.text(m_settings.userFile()), MB::OKOnly | MB::Exclamation);
    accept();
}

void PropertyMail::keyPressEvent(QKeyEvent* event)
{
    // The help key is handled before anything else and goes no further.
    if (HandleHelpKey(this, event))
        return;
    // Escape does not leave the window: only its buttons do.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
