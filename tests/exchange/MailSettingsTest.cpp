// The mail settings window: the two layouts, the send type, where each value goes, the enciphered password and a
// failed write.
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailSettings.h"
#include "exchange/PropertyMail.h"
#include "platform/Profile.h"
#include "platform/SettingsStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace exchange_MailSettingsTest {

// Each test gets a fresh folder from CleanState: `data` holds the user's MailInfo.ini and `files`
// holds the album's copy of the same name, so each test can check which of the two files a value
// went to.
class MailSettingsWindow : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString data;
    QString files;

    void SetUp() override
    {
        data = state.dir() + QStringLiteral("/data");
        files = state.dir() + QStringLiteral("/A I.Files");
        QDir().mkpath(data);
        QDir().mkpath(files);
    }

    QString userFile() const { return data + QStringLiteral("/MailInfo.ini"); }
    QString albumFile() const { return files + QStringLiteral("/MailInfo.ini"); }
    // Reads one key from the user's file and returns "(none)" when it is absent, so a test can
    // tell a missing key from one saved empty.
    QString userValue(const char* section, const char* key) const
    {
        return platform::ReadProfileString(QLatin1String(section), QLatin1String(key), QStringLiteral("(none)"),
                                           userFile(), 4096);
    }
    // The same customer flag goes to both the settings and the window, so one call gives either
    // edition's full setup; the test owns the window through the returned pointer.
    std::unique_ptr<PropertyMail> open(bool customer) const
    {
        return std::make_unique<PropertyMail>(MailSettings(data, files, customer), customer);
    }
};

// Without a file the window offers Windows' own mail program, and the send fields are empty and locked.
TEST_F(MailSettingsWindow, NoFileGivesWindowsMailWithLockedFields)
{
    auto w = open(false);
    EXPECT_TRUE(w->OptType[0]->isChecked());
    for (QLineEdit* e : {w->TxtServer, w->TxtName, w->TxtAdress}) {
        EXPECT_TRUE(e->text().isEmpty());
        EXPECT_TRUE(e->isReadOnly());
    }
    // Choosing the second send type is what unlocks the send fields.
    w->OptType[1]->click();
    EXPECT_FALSE(w->TxtServer->isReadOnly());
    // Each field takes its length at most (cut between characters).
    const std::pair<QLineEdit*, int> limits[] = {{w->TxtName, 64}, {w->TxtAdress, 128}, {w->TxtServer, 256}};
    for (const auto& [e, limit] : limits) {
        e->setText(QString(limit + 5, QLatin1Char('x')));
        EXPECT_EQ(e->text().size(), limit) << e->objectName().toStdString();
        e->clear();
    }
}

// The Type stored in the file, the index of the option that must come up checked, and the Type
// that OK writes back.
struct TypeCase {
    const char* stored;
    int option;
    const char* saved;
};

class MailSettingsType : public MailSettingsWindow, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MailSettingsType, StoredTypeChoosesTheOption)
{
    const TypeCase& c = GetParam();
    testsupport::writeCp932(userFile(), QStringLiteral("[Mail]\r\nType=") + QString::fromUtf8(c.stored)
                                            + QStringLiteral("\r\nServer=smtp.example.jp\r\n"));
    auto w = open(false);
    EXPECT_TRUE(w->OptType[c.option]->isChecked());
    EXPECT_EQ(w->TxtServer->text(), QStringLiteral("smtp.example.jp"));
    w->CmdOK_Click();
    EXPECT_EQ(userValue("Mail", "Type"), QString::fromUtf8(c.saved));
    EXPECT_EQ(userValue("Mail", "Server"), QStringLiteral("smtp.example.jp"));
}

// An empty Type falls back to option 0 and is saved as "Windows"; "Outlook" selects option 1 and
// is saved back as "Orvane".
INSTANTIATE_TEST_SUITE_P(Types, MailSettingsType,
                         ::testing::Values(TypeCase{"Windows", 0, "Windows"}, TypeCase{"", 0, "Windows"},
                                           TypeCase{"Orvane", 1, "Orvane"}, TypeCase{"Outlook", 1, "Orvane"}));

// Other editions: the short window, and only [Mail] is written.
TEST_F(MailSettingsWindow, OtherEditionsWriteOnlyTheMailSection)
{
    auto w = open(false);
    EXPECT_TRUE(w->fraReceive->isHidden());
    EXPECT_TRUE(w->txtAiteMail->isHidden());
    // The short layout must be lower than the customer edition's window, which shows the receive
    // frame and the partner address.
    const int shortHeight = w->sizeHint().height();
    EXPECT_LT(shortHeight, open(true)->sizeHint().height());
    // A POP server typed into the hidden frame must not be saved: only the four [Mail] keys are
    // written, in that order, and the album's file is never made.
    w->TxtPopServer->setText(QStringLiteral("pop.example.jp"));
    w->CmdOK_Click();
    EXPECT_EQ(platform::ReadProfileKeys(QStringLiteral("Mail"), userFile()),
              (QStringList{"Type", "Server", "Name", "Adress"}));
    EXPECT_TRUE(platform::ReadProfileKeys(QStringLiteral("ReceiveMail"), userFile()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(albumFile()));
}

// The customer edition: the album's file gets the partner address only; the account stays with the user.
TEST_F(MailSettingsWindow, CustomerEditionKeepsTheAccountWithTheUser)
{
    auto w = open(true);
    EXPECT_FALSE(w->fraReceive->isHidden());
    w->txtAiteMail->setText(QStringLiteral("partner@example.jp"));
    w->TxtPopServer->setText(QStringLiteral("pop.example.jp"));
    w->TxtUserID->setText(QStringLiteral("site01"));
    w->TxtPassword->setText(QStringLiteral("s3cret"));
    w->CmdOK_Click();
    // The album's file gets only [ReceiveMail] OtherMail, and no [Mail] section.
    EXPECT_EQ(platform::ReadProfileKeys(QStringLiteral("ReceiveMail"), albumFile()), QStringList{"OtherMail"});
    EXPECT_TRUE(platform::ReadProfileKeys(QStringLiteral("Mail"), albumFile()).isEmpty());
    // A byte copy of the album's file is kept so the second OK can be shown to leave it unchanged.
    const QByteArray album = testsupport::readFile(albumFile());

    // A fresh window reads the partner back from the album's file and the password, deciphered,
    // from the user's file, and shows it masked.
    auto again = open(true);
    EXPECT_EQ(again->txtAiteMail->text(), QStringLiteral("partner@example.jp"));
    EXPECT_EQ(again->TxtPassword->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(again->TxtPassword->echoMode(), QLineEdit::Password);
    again->TxtPopServer->setText(QStringLiteral("pop2.example.jp"));
    again->CmdOK_Click();
    EXPECT_EQ(userValue("ReceiveMail", "PopServer"), QStringLiteral("pop2.example.jp"));
    EXPECT_EQ(testsupport::readFile(albumFile()), album);

    // The stored password is not the typed text, nor in the album; the key is the user's own.
    const QString stored = userValue("ReceiveMail", "Password");
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(testsupport::readFile(userFile()).contains("s3cret"));
    // ReadReceiveAccount hands back the enciphered text just as it is stored.
    EXPECT_EQ(MailSettings::ReadReceiveAccount(data).storedPassword, stored);
    // The key sits in the program's settings store under "system" and must decode from Base64 to
    // 32 bytes.
    const QString key = platform::SettingsStore(RegistryAppName()).read(QStringLiteral("system"),
                                                                             kMailPasswordKeyValue);
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
}

// A value that does not decipher shows empty; a long value is cut at 1,023.
TEST_F(MailSettingsWindow, DamagedPasswordShowsEmptyAndLongValuesAreCut)
{
    // The Name is 2,000 characters long and the Password is Base64 text that was never enciphered.
    testsupport::writeCp932(userFile(), QStringLiteral("[Mail]\r\nType=Orvane\r\nName=") + QString(2000, QLatin1Char('n'))
                                            + QStringLiteral("\r\n[ReceiveMail]\r\nPassword=AAAAbm90IGNpcGhlcg==\r\n"));
    auto w = open(true);
    // The window's box keeps 64 characters, but load() itself cuts the stored value at 1,023.
    EXPECT_EQ(w->TxtName->text().size(), 64); // the box's own limit
    EXPECT_EQ(MailSettings(data, files, true).load().name.size(), 1023);
    EXPECT_TRUE(w->TxtPassword->text().isEmpty());
    // Enciphered text cut to its first 20 characters must decipher to empty rather than to part of
    // the password.
    EXPECT_TRUE(MailSettings::DecipherPassword(MailSettings::EncipherPassword(QStringLiteral("x"))
                                                   .left(20))
                    .isEmpty());
}

// A write that fails says so; what was written before it stays.
TEST_F(MailSettingsWindow, FailedWriteKeepsWhatWasWritten)
{
    // A folder at the album file's path makes writing that file fail.
    QDir().mkpath(albumFile()); // a folder where the album's file would go
    auto w = open(true);
    w->OptType[1]->click();
    w->TxtName->setText(QStringLiteral("現場事務所"));
    w->TxtPopServer->setText(QStringLiteral("pop.example.jp"));
    w->txtAiteMail->setText(QStringLiteral("partner@example.jp"));
    w->CmdOK_Click();
    // Exactly one message is shown, and its text ends in a space.
    ASSERT_EQ(seam.texts(), QStringList{QStringLiteral("メールの設定に失敗しました。 ")});
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);
    EXPECT_EQ(w->result(), QDialog::Rejected);
    // The user's [Mail] and [ReceiveMail] values are written before the album's file fails, so
    // both stay in the user's file even though the dialog is rejected.
    EXPECT_EQ(userValue("Mail", "Name"), QStringLiteral("現場事務所"));
    EXPECT_EQ(userValue("ReceiveMail", "PopServer"), QStringLiteral("pop.example.jp"));
}

} // namespace exchange_MailSettingsTest
using namespace exchange_MailSettingsTest;
