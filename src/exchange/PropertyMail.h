#pragma once
// The mail settings window "メール設定": how mail is sent, and in the customer edition the partner address of the
// album and the POP account of the mail receiver. Left only by "OK" (saves) or "ｷｬﾝｾﾙ".
#include "exchange/MailSettings.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class PropertyMail : public QDialog {
    Q_OBJECT
public:
    PropertyMail(const MailSettings& settings, bool customerEdition, QWidget* parent = nullptr);

    QRadioButton* OptType[2] = {nullptr, nullptr};
    QLineEdit* TxtName = nullptr;
    QLineEdit* TxtAdress = nullptr;
    QLineEdit* TxtServer = nullptr;
    QLabel* lblAiteMail = nullptr;
    QLineEdit* txtAiteMail = nullptr;
    QLabel* lblSendTitle = nullptr;
    QFrame* linSeparator = nullptr;
    QWidget* fraReceive = nullptr;
    QLineEdit* TxtPopServer = nullptr;
    QLineEdit* TxtUserID = nullptr;
    QLineEdit* TxtPassword = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;

    // Saves and closes; a failed write says "メールの設定に失敗しました。 " and closes too.
    void CmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OptType_Click(int index);

    MailSettings m_settings;
    bool m_customer;
};
