// The mail sender's data file: the state tables side by side, the lines byte for byte in both forms, the private
// folder and exclusive file it is written to, the temporary folder and the partner address.
#include "album/Draft.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailDataWriter.h"
#include "exchange/MailSendState.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include "EnvVar.h"
#include "FullMedium.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

namespace exchange_MailDataTest {

// ---- Send states ------------------------------------------------------------------------------------------------

struct StateCase {
    const char* edition;
    const char* result;
    const char* folderBefore; // the folder mail's table
    const char* folderAfter;
    const char* unsentBefore; // the unsent list's table
    const char* unsentAfter;
};

class SendStateTables : public ::testing::TestWithParam<StateCase> {};

// The two commands differ where the "12" edition meets a retest or a photo not concerned: both tables are kept.
TEST_P(SendStateTables, BeforeAndAfterTheSend)
{
    const StateCase& c = GetParam();
    const QString edition = QString::fromUtf8(c.edition);
    const QString result = QString::fromUtf8(c.result);
    using MailSendState::StateFor;
    EXPECT_EQ(StateFor(MailSendState::FolderMailTable(), edition, result, false), QString::fromUtf8(c.folderBefore));
    EXPECT_EQ(StateFor(MailSendState::FolderMailTable(), edition, result, true), QString::fromUtf8(c.folderAfter));
    EXPECT_EQ(StateFor(MailSendState::UnsentListTable(), edition, result, false), QString::fromUtf8(c.unsentBefore));
    EXPECT_EQ(StateFor(MailSendState::UnsentListTable(), edition, result, true), QString::fromUtf8(c.unsentAfter));
}

INSTANTIATE_TEST_SUITE_P(Editions, SendStateTables,
                         ::testing::Values(StateCase{"11", "○：合格", "検査済", "検査済", "検査済", "検査済"},
                                           StateCase{"11", "×：再検査", "再送信", "送信中", "再送信", "送信中"},
                                           StateCase{"11", "－：対象外", "送信済", "", "送信済", ""},
                                           StateCase{"11", "", "", "", "", ""},
                                           StateCase{"12", "○：合格", "検査済", "検査済", "検査済", "検査済"},
                                           StateCase{"12", "×：再検査", "", "送信中", "", "送信中"},
                                           StateCase{"12", "－：対象外", "未送信", "送信済", "送信済", "送信済"},
                                           StateCase{"12", "その他", "", "送信中", "", "送信中"},
                                           StateCase{"0", "○：合格", "", "", "", ""}));

// After the send the state moves on and the photo is no longer marked; before it, nothing changes.
TEST(SendState, AfterTheSendTheStateMovesOnAndTheMarkGoes)
{
    Photo photo;
    auto list = std::make_shared<PropertyList>();
    for (const auto& [key, value] :
         {std::pair{"検査結果", "－：対象外"}, {"伝送処理", "する"}, {"伝送状態", "未送信"}}) {
        PropertyPtr p = list->Add();
        p->setKey(QString::fromUtf8(key));
        p->setValue(QString::fromUtf8(value));
    }
    photo.setPropertyList(list);
    const ::SendStateTable& table = MailSendState::FolderMailTable();
    EXPECT_EQ(MailSendState::SetTransmissionState(table, QStringLiteral("12"), photo, false, nullptr),
              QStringLiteral("未送信"));
    EXPECT_EQ(list->Item(kSendToDoKey)->text(), QStringLiteral("する"));
    EXPECT_EQ(MailSendState::SetTransmissionState(table, QStringLiteral("12"), photo, true, nullptr), QString());
    EXPECT_EQ(list->Item(kSendStateKey)->text(), QStringLiteral("送信済"));
    EXPECT_EQ(list->Item(kSendToDoKey)->text(), QStringLiteral("しない"));
}

// ---- The lines --------------------------------------------------------------------------------------------------

class MailLines : public ::testing::Test {
protected:
    PhotoList photos;
    PhotoPtr photo;

    void SetUp() override
    {
        photos.setPhotoFolder(QStringLiteral("/site/A.Files/Photo/"));
        photos.setDraftFolder(QStringLiteral("/site/A.Files/Draft/"));
        DraftPtr d = photos.draftList()->Add();
        d->setKey(QStringLiteral("D0000001"));
        d->setDraftFileName(QStringLiteral("D0000001.JPG"));
        photo = photos.Add();
        photo->setKey(QStringLiteral("P0000001"));
        // key, value, visible, essential, locked
        const std::tuple<const char*, const char*, bool, bool, bool> attributes[] = {
            {"写真ファイル名", "P0000001.JPG", true, false, true},
            {"写真タイトル", "基礎 配筋", true, true, false},
            {"参考図ファイル名001", "D0000001.JPG", true, false, false},
            {"参考図ファイル名002", "", true, false, false},
            {"伝送状態", "未送信", true, false, true},
            {"備考", "見えない", false, true, true},
            {"撮影箇所", "自由", true, false, false},
        };
        for (const auto& [key, value, visible, essential, locked] : attributes) {
            PropertyPtr p = photo->propertyList()->Add();
            p->setKey(QString::fromUtf8(key));
            p->setValue(QString::fromUtf8(value));
            p->setVisible(visible);
            p->setEssential(essential);
            p->setLocked(locked);
        }
    }

    static QByteArray sjis(const char* utf8) { return platform::toCp932(QString::fromUtf8(utf8)); }
};

// The customer form: the subject, the photo, its one drawing with a value, every attribute with the state sent.
TEST_F(MailLines, CustomerFormByteForByte)
{
    MailDataWriter writer(MailDataForm::Customer, QStringLiteral("橋梁工事山田建設"));
    ASSERT_TRUE(writer.addPhoto(*photo, photos.draftList(), QStringLiteral("再送信")));
    const QByteArray expected = sjis("件名：橋梁工事山田建設\r\n"
                                     "/* NEXT DATA */\r\n"
                                     "PhotoFullPath\t/site/A.Files/Photo/P0000001.JPG\r\n"
                                     "DraftFullPath001\t/site/A.Files/Draft/D0000001.JPG\r\n"
                                     "写真ファイル名\tP0000001.JPG\r\n"
                                     "写真タイトル\t基礎 配筋\r\n"
                                     "参考図ファイル名001\tD0000001.JPG\r\n"
                                     "参考図ファイル名002\t\r\n"
                                     "伝送状態\t再送信\r\n"
                                     "備考\t見えない\r\n"
                                     "撮影箇所\t自由\r\n");
    EXPECT_EQ(writer.bytes(), expected);
}

// The other editions: only visible attributes that are essential or locked; the transmission items as they stand.
TEST_F(MailLines, StandardFormWritesVisibleEssentialOrLocked)
{
    MailDataWriter writer(MailDataForm::Standard);
    ASSERT_TRUE(writer.addPhoto(*photo, photos.draftList(), QStringLiteral("ignored")));
    const QByteArray expected = sjis("/* NEXT DATA */\r\n"
                                     "PhotoFullPath\t/site/A.Files/Photo/P0000001.JPG\r\n"
                                     "写真ファイル名\tP0000001.JPG\r\n"
                                     "写真タイトル\t基礎 配筋\r\n"
                                     "伝送状態\t未送信\r\n");
    EXPECT_EQ(writer.bytes(), expected);
}

// A drawing the album does not have: the value is named and nothing of the photo is written.
TEST_F(MailLines, MissingDrawingAppendsNothing)
{
    photo->propertyList()->Item(QStringLiteral("参考図ファイル名002"))->setValue(QStringLiteral("D0000009.JPG"));
    MailDataWriter writer(MailDataForm::Customer, QStringLiteral("件"));
    QString missing;
    EXPECT_FALSE(writer.addPhoto(*photo, photos.draftList(), QString(), &missing));
    EXPECT_EQ(missing, QStringLiteral("D0000009.JPG"));
    EXPECT_EQ(writer.lines(), QStringList{QStringLiteral("件名：件")});
}

TEST(MailDataLines, DrawingNumberOnlyOfDrawingAttributes)
{
    EXPECT_EQ(MailDataWriter::DrawingNumber(QStringLiteral("参考図ファイル名012")), QStringLiteral("012"));
    EXPECT_EQ(MailDataWriter::DrawingNumber(QStringLiteral("参考図ファイル")), QString());
    EXPECT_EQ(MailDataWriter::DrawingNumber(QStringLiteral("参考図名001")), QString());
}

// ---- The file ---------------------------------------------------------------------------------------------------

class MailFile : public ::testing::Test {
protected:
    testsupport::CleanState state;
    testsupport::EnvVar temp{"TEMP"};
    testsupport::EnvVar tmp{"TMP"};
};

// The first folder of TEMP, then of TMP.
TEST_F(MailFile, TheFirstTemporaryFolder)
{
    temp.set(" /a/b ;/c");
    EXPECT_EQ(MailFolder(), QStringLiteral("/a/b"));
    temp.set("  ");
    tmp.set("/d;/e");
    EXPECT_EQ(MailFolder(), QStringLiteral("/d"));
    temp.set(QByteArray());
    tmp.set(QByteArray());
    EXPECT_EQ(MailFolder(), platform::privateTempFolder());
    EXPECT_TRUE(MailFolder().endsWith(QStringLiteral("/pictorum-") + QString::number(::getuid())));
}

// The file lies alone in a folder only its owner may enter, with exactly the content; both go with the object.
TEST_F(MailFile, PrivateFolderAndExclusiveFile)
{
    temp.set((state.dir() + QStringLiteral(";/nowhere")).toLocal8Bit());
    QString folder;
    {
        MailDataFile file;
        ASSERT_TRUE(file.create(QByteArray("abc\r\n"))) << file.errorText().toStdString();
        EXPECT_EQ(QFileInfo(file.path()).fileName(), QStringLiteral("PostwickData.dat"));
        folder = QFileInfo(file.path()).absolutePath();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(state.dir()).absolutePath());
        EXPECT_EQ(QFile::permissions(folder)
                      & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                         | QFile::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_EQ(testsupport::readFile(file.path()), QByteArray("abc\r\n"));
        file.remove();
        EXPECT_FALSE(file.exists());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A folder that cannot be made is told in the program's words naming the temporary folder, and no file is left.
TEST_F(MailFile, UnwritableFolderFails)
{
    MailDataFile file;
    const QString missing = state.dir() + QStringLiteral("/missing/deeper");
    EXPECT_FALSE(file.create(QByteArray("x"), missing));
    EXPECT_EQ(file.errorText(), missing + QStringLiteral(" : 一時フォルダが見つかりません。"));
    EXPECT_TRUE(file.path().isEmpty());
}

// A temporary folder whose medium has no room left for the private folder (a small file system without a free
// file entry): the failure names that temporary folder and says it has no room, in the program's words, never the
// system's English text, and nothing is left there.
TEST_F(MailFile, ATemporaryFolderWithoutRoomIsNamed)
{
    const testsupport::FolderWithoutRoom full(state.dir() + QStringLiteral("/一時"));
    if (!full.refused().empty())
        GTEST_SKIP() << full.refused();
    const QString& medium = full.folder();
    const QString expected = medium + QStringLiteral(" : ") + platform::kTemporaryFolderFullText;
    MailDataFile file;
    EXPECT_FALSE(file.create(QByteArray("x"), medium));
    EXPECT_EQ(file.errorText(), expected);
    EXPECT_FALSE(file.errorText().contains(QStringLiteral("No space")));
    EXPECT_TRUE(file.path().isEmpty());
    EXPECT_EQ(QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

class MailFileFullMedium : public MailFile, public ::testing::WithParamInterface<testsupport::MediumKind> {};

// The mail data of 64 KB written where the medium fills part-way (4 KB left): the reason names the file with the
// medium's refusal, and neither the file nor its private folder is left.
TEST_P(MailFileFullMedium, IsToldNamingTheFileAndLeavesNothing)
{
    testsupport::FullMedium medium(GetParam(), state.dir(), 4096);
    if (!medium.refused().empty())
        GTEST_SKIP() << medium.refused();
    MailDataFile file;
    bool created = true;
    medium.run([&] { created = file.create(QByteArray(64 * 1024, 'm'), medium.folder()); });
    EXPECT_FALSE(created);
    const QStringList folders = QDir(medium.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // No room: the temporary folder is named as full; any other refusal names the file.
    const QRegularExpression named(
        GetParam() == testsupport::MediumKind::SmallFileSystem
            ? QStringLiteral("^") + QRegularExpression::escape(medium.folder() + QStringLiteral(" : ")
                                                               + platform::kTemporaryFolderFullText)
                + QStringLiteral("$")
            : QStringLiteral("^") + QRegularExpression::escape(medium.folder())
                + QStringLiteral("/pictorum-mail-\\w+/PostwickData\\.dat : ")
                + QRegularExpression::escape(platform::writeFailureText(QString(), medium.error()))
                + QStringLiteral("$"));
    EXPECT_TRUE(named.match(file.errorText()).hasMatch()) << file.errorText().toStdString();
    EXPECT_TRUE(folders.isEmpty()) << folders.join(' ').toStdString();
    EXPECT_TRUE(file.path().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Media, MailFileFullMedium, ::testing::ValuesIn(testsupport::kEveryMediumKind),
                         [](const auto& info) { return testsupport::nameOf(info.param); });

// The partner address travels with the album: only the form of one mail address is passed on.
TEST_F(MailFile, PartnerAddressOnlyInTheFormOfAnAddress)
{
    const QString files = state.dir() + QStringLiteral("/A.Files");
    EXPECT_EQ(PartnerAddress(files), QString());
    const std::pair<const char*, const char*> cases[] = {
        {"sato@example.co.jp", "sato@example.co.jp"},
        {"-oProxy=x@example.com", ""},
        {"a b@example.com", ""},
        {"sato@localhost", ""},
        {"sato@example.com;rm", ""},
    };
    for (const auto& [stored, passed] : cases) {
        testsupport::writeCp932(files + QStringLiteral("/MailInfo.ini"),
                                QStringLiteral("[ReceiveMail]\r\nOtherMail=") + QString::fromUtf8(stored)
                                    + QStringLiteral("\r\n"));
        EXPECT_EQ(PartnerAddress(files), QString::fromUtf8(passed)) << stored;
    }
}

} // namespace exchange_MailDataTest
using namespace exchange_MailDataTest;
