#pragma once
// The mail settings: how mail is sent ([Mail] of "MailInfo.ini" in the per-user data folder, kept for the mail
// sender), the customer edition's POP account of the mail receiver ([ReceiveMail] of the same file) and the
// partner address of the open album ([ReceiveMail] OtherMail of "MailInfo.ini" in the album's files folder).
// Values are read with a buffer of 1,024, so a stored value is cut at 1,023.
//
// The POP password is kept enciphered: the file cipher under the user's own key, the setting "MailPasswordKey" of
// the section "system" (32 random bytes, base64, made at the first save), the result as base64. A value that does
// not decipher reads as empty. The password never goes into an album's file.
#include <QString>

struct ReceiveAccount;

inline const QString kMailInfoFileName = QStringLiteral("MailInfo.ini");
inline const QString kMailPasswordKeyValue = QStringLiteral("MailPasswordKey");

// What the settings window shows and saves.
struct MailSettingsValues {
    bool useWindowsMail = true; // Type "Windows"; otherwise "Orvane"
    QString server;
    QString name;
    QString address;
    // The customer edition's.
    QString partnerAddress;
    QString popServer;
    QString userId;
    QString password; // as typed, held only in memory
};

class Cp932Losses;

class MailSettings {
public:
    MailSettings(const QString& dataFolder, const QString& albumFilesFolder, bool customerEdition);

    QString userFile() const;
    QString albumFile() const;

    MailSettingsValues load() const;
    // Writes [Mail], and in the customer edition the receive account and the partner address; the first failed
    // write ends it, what was written before stays. False with the reason in `error` ("" for a failed write).
    // Values written with a "?" for a character the code page cannot hold are noted in `losses` (when given).
    bool save(const MailSettingsValues& values, QString* error = nullptr, Cp932Losses* losses = nullptr) const;

    // The account the receiver is handed, password as stored.
    static ReceiveAccount ReadReceiveAccount(const QString& dataFolder);

    // The password's stored form and back. Encipher makes the user's key when there is none; "" for "".
    static QString EncipherPassword(const QString& plain);
    static QString DecipherPassword(const QString& stored);

private:
    QString m_dataFolder;
    QString m_albumFilesFolder;
    bool m_customer;
};
