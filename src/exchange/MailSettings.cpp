/*
 * Reads and writes the mail settings in profile files: the [Mail] section of the user's
 * "MailInfo.ini" always, and in the customer edition also the [ReceiveMail] POP account in the
 * same file and the partner address in the album's files folder. load gathers the values into a
 * MailSettingsValues and deciphers the stored password. save writes them in a fixed order and
 * stops at the first write that fails. The password is enciphered under a per-user key kept in the
 * settings store, and passwordKey creates that key only when enciphering, so reading settings
 * never makes one.
 */
#include "exchange/MailSettings.h"

#include "common/Branding.h"
#include "common/Cp932Losses.h"
#include "exchange/MailReceiver.h"
#include "platform/FileCipher.h"
#include "platform/Profile.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// The buffer length handed to every profile read in this file.
constexpr int kBuffer = 1024;
const QString kMail = QStringLiteral("Mail");
const QString kReceiveMail = QStringLiteral("ReceiveMail");

// The default is an empty string, so a missing key or a missing file both read as "".
QString read(const QString& section, const QString& key, const QString& file)
{
    return platform::ReadProfileString(section, key, QString(), file, kBuffer);
}

// The user's key for the password, "" when there is none and `make` is false.
QString passwordKey(bool make)
{
    platform::SettingsStore store(RegistryAppName());
    QString key = store.read(kSystemSection, kMailPasswordKeyValue);
    // An existing key is returned as it is; with `make` false a missing key stays missing, so
    // deciphering never creates a key.
    if (!key.isEmpty() || !make)
        return key;
    // The 32 zero bytes are overwritten as 8 quint32 words (32 / 4) from the system generator;
    // their base64 text is 44 characters.
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    key = QString::fromLatin1(bytes.toBase64());
    // When the key cannot be stored, "" is returned so that nothing is enciphered under a key that
    // would not be found again.
    if (!store.write(kSystemSection, kMailPasswordKeyValue, key))
        return QString();
    return key;
}

} // namespace

MailSettings::MailSettings(const QString& dataFolder, const QString& albumFilesFolder, bool customerEdition)
    : m_dataFolder(dataFolder), m_albumFilesFolder(albumFilesFolder), m_customer(customerEdition)
{
}

QString MailSettings::userFile() const
{
    return QDir(m_dataFolder).filePath(kMailInfoFileName);
}

QString MailSettings::albumFile() const
{
    return QDir(m_albumFilesFolder).filePath(kMailInfoFileName);
}

MailSettingsValues MailSettings::load() const
{
    MailSettingsValues v;
    const QString user = userFile();
    const QString type = read(kMail, QStringLiteral("Type"), user);
    // Only an empty value or "Windows" selects the standard mail program; any other text, even
    // unknown text, selects the other sender.
    v.useWindowsMail = type.isEmpty() || type == QStringLiteral("Windows");
    v.server = read(kMail, QStringLiteral("Server"), user);
    v.name = read(kMail, QStringLiteral("Name"), user);
    // The key "Adress" is spelled the same way in save, so the two stay paired.
    v.address = read(kMail, QStringLiteral("Adress"), user);
    if (m_customer) {
        // The account is read through ReadReceiveAccount and its password is deciphered, so a
        // value that does not decipher shows as an empty field.
        const ReceiveAccount account = ReadReceiveAccount(m_dataFolder);
        v.popServer = account.popServer;
        v.userId = account.userId;
        v.password = DecipherPassword(account.storedPassword);
        v.partnerAddress = read(kReceiveMail, QStringLiteral("OtherMail"), albumFile());
    }
    return v;
}

bool MailSettings::save(const MailSettingsValues& v, QString* error, Cp932Losses* losses) const
{
    // After this clear, the only text ever put into `error` is the cipher message; a failed write
    // leaves it "".
    if (error)
        error->clear();
    const QString user = userFile();
    // A value is noted in `losses` only after its write succeeded.
    const auto write = [losses](const QString& section, const QString& key, const QString& value, const QString& file) {
        if (!platform::WriteProfileString(section, key, value, file))
            return false;
        if (losses)
            losses->note(section + QLatin1Char(':') + key, value);
        return true;
    };
    // The || chain short-circuits, so the first failing write skips every later one and the
    // earlier writes remain.
    if (!write(kMail, QStringLiteral("Type"), v.useWindowsMail ? QStringLiteral("Windows") : QStringLiteral("Orvane"),
               user)
        || !write(kMail, QStringLiteral("Server"), v.server, user) || !write(kMail, QStringLiteral("Name"), v.name, user)
        || !write(kMail, QStringLiteral("Adress"), v.address, user))
        return false;
    // Outside the customer edition the receive account and the partner address are left as they
    // are on disk.
    if (!m_customer)
        return true;
    QString stored;
    // An empty password stores "", which erases a stored password. Enciphering runs before any
    // [ReceiveMail] write, so a cipher failure leaves that section unchanged.
    if (!v.password.isEmpty()) {
        stored = EncipherPassword(v.password);
        if (stored.isEmpty()) {
            if (error)
                *error = QStringLiteral("パスワードを暗号化できません。");
            return false;
        }
    }
    // The same short-circuit order applies here; the partner address goes last and is the only
    // value written into the album's file.
    return write(kReceiveMail, QStringLiteral("PopServer"), v.popServer, user)
        && write(kReceiveMail, QStringLiteral("UserID"), v.userId, user)
        && write(kReceiveMail, QStringLiteral("Password"), stored, user)
        && write(kReceiveMail, QStringLiteral("OtherMail"), v.partnerAddress, albumFile());
}

ReceiveAccount MailSettings::ReadReceiveAccount(const QString& dataFolder)
{
    const QString user = QDir(dataFolder).filePath(kMailInfoFileName);
    return {read(kReceiveMail, QStringLiteral("PopServer"), user), read(kReceiveMail, QStringLiteral("UserID"), user),
            read(kReceiveMail, QStringLiteral("Password"), user)};
}

QString MailSettings::EncipherPassword(const QString& plain)
{
    // An empty password returns at once, so no key is created for it.
    if (plain.isEmpty())
        return QString();
    const QString key = passwordKey(true);
    if (key.isEmpty())
        return QString();
    const std::optional<QByteArray> data = platform::FileCipher::encipher(plain.toUtf8(), key);
    // The ciphertext is stored as base64 text; a failed cipher gives "".
    return data ? QString::fromLatin1(data->toBase64()) : QString();
}

QString MailSettings::DecipherPassword(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    // Without a key nothing can be deciphered, and the result is "".
    const QString key = passwordKey(false);
    if (key.isEmpty())
        return QString();
    // With AbortOnBase64DecodingErrors, malformed base64 yields an empty array instead of partly
    // decoded bytes.
    const QByteArray data = QByteArray::fromBase64(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> plain = platform::FileCipher::decipher(data, key);
    return plain ? QString::fromUtf8(*plain) : QString();
}
