// The folder tree's mail: the photos of a folder and its sub-folders handed to stand-in mail senders through the
// real wait window. One sender takes the data file (sent), one leaves it (not sent); both record the data file and
// their arguments.
#include "../exchange/MailSenderFixture.h"

#include "album/Draft.h"
#include "exchange/MailDataFile.h"
#include "mainwindow/FolderMail.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace mainwindow_FolderMailTest {

// One photo's folder key and the four attribute values that photo() writes, in order; an empty
// string sets the attribute to an empty value rather than skipping it.
struct PhotoSpec {
    const char* folder;
    const char* sendToDo; // 伝送処理
    const char* result;   // 検査結果
    const char* state;    // 伝送状態
    const char* drawing;  // 参考図ファイル名001
};

class FolderMail : public MailSenderTest {
protected:
    void SetUp() override
    {
        MailSenderTest::SetUp();
        photos.setPhotoFolder(state.dir() + QStringLiteral("/A.Files/Photo/"));
        photos.setDraftFolder(state.dir() + QStringLiteral("/A.Files/Draft/"));
        // Only draft D0000001 is registered, so a photo naming "D0000001.JPG" as its drawing
        // passes, while CustomerEditionRefusals points a photo at D0000007, which is not in the
        // list, and is refused.
        DraftPtr d = photos.draftList()->Add();
        d->setKey(QStringLiteral("D0000001"));
        d->setDraftFileName(QStringLiteral("D0000001.JPG"));
        auto attributes = std::make_shared<PropertyList>();
        // All six attributes start visible; the file name is locked and the title essential, and
        // the ordinary-edition test shows that only these two reach its data file.
        for (const char* k :
             {"写真ファイル名", "写真タイトル", "伝送処理", "伝送状態", "検査結果", "参考図ファイル名001"}) {
            PropertyPtr p = attributes->Add();
            p->setKey(QString::fromUtf8(k));
            p->setVisible(true);
            p->setLocked(QByteArray(k) == "写真ファイル名");
            p->setEssential(QByteArray(k) == "写真タイトル");
        }
        // 伝送処理 is hidden after the loop, so it never appears in the ordinary edition's data even
        // though it is set on every photo.
        attributes->Item(QStringLiteral("伝送処理"))->setVisible(false);
        photos.setPhotoPropertyList(attributes);
    }

    // The album's "MailInfo.ini" with the partner's address.
    void partnerAddress(const QString& address)
    {
        // The file is written in CP932 with CRLF line ends; the OtherMail value is what the
        // customer edition passes to the sender as its single argument.
        testsupport::writeCp932(state.dir() + QStringLiteral("/A.Files/MailInfo.ini"),
                                QStringLiteral("[ReceiveMail]\r\nOtherMail=") + address + QStringLiteral("\r\n"));
    }

    PhotoPtr photo(const PhotoSpec& s)
    {
        PhotoPtr p = photos.Add();
        // The key is numbered after Add, so the first photo gets count 1 and "P0000001" and the
        // second gets "P0000002".
        p->setKey(QStringLiteral("P%1").arg(photos.count(), 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        p->setFolderKey(QString::fromUtf8(s.folder));
        const std::pair<const char*, const char*> values[] = {{"写真タイトル", "題"},
                                                              {"伝送処理", s.sendToDo},
                                                              {"検査結果", s.result},
                                                              {"伝送状態", s.state},
                                                              {"参考図ファイル名001", s.drawing}};
        for (const auto& [key, value] : values)
            p->propertyList()->Item(QString::fromUtf8(key))->setValue(QString::fromUtf8(value));
        // This overwrites the title set from the table with 題 plus the key, for example 題P0000002,
        // which the refusal message in CustomerEditionRefusals quotes.
        p->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("題") + p->key());
        return p;
    }

    // Every send is made from folder "A". An empty subject triggers the customer edition's first
    // refusal. Each call to refreshList adds one to refreshed.
    FolderMailOutcome send(const QString& edition, const QString& subject = QStringLiteral("件名A"))
    {
        FolderMailContext c;
        c.photos = &photos;
        c.folderKey = QStringLiteral("A");
        c.editionCode = edition;
        c.subject = [subject] { return subject; };
        c.filesFolder = state.dir() + QStringLiteral("/A.Files");
        c.store = &store;
        c.refreshList = [this] { ++refreshed; };
        // The sender's temporary folder is made under this folder; the first test checks that its
        // parent is state.dir() and that it is gone afterwards.
        c.mailFolder = state.dir();
        return Command_Postwick(c);
    }

    QString sentData() const
    {
        return platform::fromCp932(testsupport::readFile(record + QStringLiteral("/data.dat")));
    }
    // args.txt exists only once a sender has run, which tells a refusal apart from a sender that
    // left the file.
    bool senderRan() const { return QFileInfo::exists(record + QStringLiteral("/args.txt")); }
    static QString value(const PhotoPtr& p, const char* key)
    {
        return p->propertyList()->Item(QString::fromUtf8(key))->text();
    }
};

// Customer edition "12": the marked photos of the folder and below go with the state they are sent with, the
// partner address as one argument; once sent their states move on and they are no longer marked.
TEST_F(FolderMail, CustomerEditionSendsTheMarkedPhotosAndMovesTheirStates)
{
    // This sender takes the data file, so the outcome is Sent.
    sender(true);
    partnerAddress(QStringLiteral("genba@example.jp"));
    // "対象外" is outside A, "A\\B" is below it, and "AB" only begins like "A" and is not a
    // sub-folder, so of these five photos only notConcerned and passed are sent.
    const PhotoPtr outside = photo({"対象外", "する", "", "", ""});
    const PhotoPtr notConcerned = photo({"A", "する", "－：対象外", "", "D0000001.JPG"});
    const PhotoPtr passed = photo({"A\\B", "する", "○：合格", "未送信", ""});
    const PhotoPtr notMarked = photo({"A", "しない", "×：再検査", "再送信", ""});
    const PhotoPtr sibling = photo({"AB", "する", "", "", ""});

    EXPECT_EQ(send(QStringLiteral("12")), FolderMailOutcome::Sent);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    const QString data = sentData();
    const QStringList lines = data.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("件名：件名A"));
    // There are two records: notConcerned and passed. notMarked is excluded because its 伝送処理 is
    // しない, and outside and sibling are excluded because they are not under A.
    EXPECT_EQ(data.count(QStringLiteral("/* NEXT DATA */")), 2);
    EXPECT_TRUE(data.contains(notConcerned->key() + QStringLiteral(".JPG\r\nDraftFullPath001\t")));
    EXPECT_TRUE(lines.contains(QStringLiteral("伝送状態\t未送信"))); // －：対象外 under "12"
    // The photo marked ○：合格 goes out as 検査済.
    EXPECT_TRUE(lines.contains(QStringLiteral("伝送状態\t検査済")));
    EXPECT_FALSE(data.contains(notMarked->key()));
    EXPECT_FALSE(data.contains(sibling->key()));
    EXPECT_EQ(platform::fromCp932(testsupport::readFile(record + QStringLiteral("/args.txt"))),
              QStringLiteral("genba@example.jp\n"));

    // After sending, the 対象外 photo moves to 送信済 and is unmarked; passed keeps 検査済; notMarked keeps
    // its state.
    EXPECT_EQ(value(notConcerned, "伝送状態"), QStringLiteral("送信済"));
    EXPECT_EQ(value(notConcerned, "伝送処理"), QStringLiteral("しない"));
    EXPECT_EQ(value(passed, "伝送状態"), QStringLiteral("検査済"));
    EXPECT_EQ(value(notMarked, "伝送状態"), QStringLiteral("再送信"));
    EXPECT_EQ(value(notMarked, "伝送処理"), QStringLiteral("しない"));
    // Photos that were not sent end unselected, and the sent photo stays selected.
    EXPECT_FALSE(notMarked->IsSelected());
    EXPECT_FALSE(outside->IsSelected());
    EXPECT_TRUE(notConcerned->IsSelected());
    // The store records one values write for each sent photo, in sending order.
    EXPECT_EQ(
        store.rowLog,
        (QStringList{QStringLiteral("values ") + notConcerned->key(), QStringLiteral("values ") + passed->key()}));
    EXPECT_EQ(refreshed, 1);
    // The data file lay in a folder of its own, which is gone.
    const QString folder =
        QString::fromLocal8Bit(testsupport::readFile(record + QStringLiteral("/folder.txt"))).trimmed();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(state.dir()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A sender that leaves the data file has not sent: no photo changes and the file is deleted.
TEST_F(FolderMail, FileLeftBehindChangesNothing)
{
    // This sender leaves the data file in place, which counts as not sent.
    sender(false);
    const PhotoPtr p = photo({"A", "する", "－：対象外", "", ""});
    EXPECT_EQ(send(QStringLiteral("12")), FolderMailOutcome::NotSent);
    // The sender did run, so NotSent here comes from the file being left behind and not from a
    // refusal.
    ASSERT_TRUE(senderRan());
    EXPECT_EQ(value(p, "伝送状態"), QString());
    EXPECT_EQ(value(p, "伝送処理"), QStringLiteral("する"));
    EXPECT_TRUE(store.rowLog.isEmpty());
    EXPECT_EQ(refreshed, 0);
    const QString folder =
        QString::fromLocal8Bit(testsupport::readFile(record + QStringLiteral("/folder.txt"))).trimmed();
    // The data file left by the sender is deleted from the sender's folder.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/PostwickData.dat")));
}

// The refusals of the customer edition: nothing is written, the sender never runs.
TEST_F(FolderMail, CustomerEditionRefusals)
{
    sender(true);
    const PhotoPtr p = photo({"A", "する", "", "", ""});
    // Under "11", an empty subject is refused before anything else is checked.
    EXPECT_EQ(send(QStringLiteral("11"), QString()), FolderMailOutcome::Refused);
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral(
                  "アルバム情報の工事件名及び請負者名が登録されていません。\r登録後再度メール送信して下さい。")});

    seam.clear();
    // A photo below A that is already 検査済 and still marked makes the send refuse, and the message
    // names its title.
    photo({"A\\B", "する", "", "検査済", ""});
    EXPECT_EQ(send(QStringLiteral("11")), FolderMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("検査済みの写真を送信しようとしています - [題P0000002]")});

    seam.clear();
    // Unmarking that photo clears the 検査済 refusal, so the next refusal comes from the drawing
    // check.
    photos.Item(QStringLiteral("P0000002"))
        ->propertyList()
        ->Item(QStringLiteral("伝送処理"))
        ->setValue(QStringLiteral("しない"));
    p->propertyList()->Item(QStringLiteral("参考図ファイル名001"))->setValue(QStringLiteral("D0000007.JPG"));
    EXPECT_EQ(send(QStringLiteral("11")), FolderMailOutcome::Refused);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("参考図ファイルが存在しません。D0000007.JPG")});
    // None of the three refusals ran the sender or left a pictorum-mail-* folder behind.
    EXPECT_FALSE(senderRan());
    EXPECT_EQ(QDir(state.dir()).entryList({QStringLiteral("pictorum-mail-*")}, QDir::Dirs), QStringList());
}

// An ordinary edition sends every photo of the folder with its visible essential or locked attributes, without a
// partner address, and never looks at or changes the transmission items.
TEST_F(FolderMail, OrdinaryEditionSendsTheFolderAsItStands)
{
    sender(true);
    partnerAddress(QStringLiteral("genba@example.jp"));
    const PhotoPtr marked = photo({"A", "する", "－：対象外", "検査済", ""});
    const PhotoPtr notMarked = photo({"A", "しない", "", "", ""});
    // The ordinary edition sends even with an empty subject, since the subject refusal belongs
    // only to the customer edition.
    EXPECT_EQ(send(QStringLiteral("0"), QString()), FolderMailOutcome::Sent);
    EXPECT_TRUE(seam.texts().isEmpty());
    // There is no subject line. Each photo carries its full path in native separators and only its
    // visible locked or essential attributes.
    const QString expected =
        QStringLiteral("/* NEXT DATA */\r\nPhotoFullPath\t%1P0000001.JPG\r\n写真ファイル名\tP0000001.JPG\r\n"
                       "写真タイトル\t題P0000001\r\n"
                       "/* NEXT DATA */\r\nPhotoFullPath\t%1P0000002.JPG\r\n写真ファイル名\tP0000002.JPG\r\n"
                       "写真タイトル\t題P0000002\r\n")
            .arg(QDir::toNativeSeparators(photos.PhotoFolder()));
    EXPECT_EQ(sentData(), expected);
    // The argument line is empty even though MailInfo.ini holds a partner address.
    EXPECT_EQ(testsupport::readFile(record + QStringLiteral("/args.txt")), QByteArray("\n"));
    EXPECT_TRUE(marked->IsSelected());
    EXPECT_TRUE(notMarked->IsSelected());
    EXPECT_EQ(value(marked, "伝送状態"), QStringLiteral("検査済"));
    EXPECT_EQ(value(marked, "伝送処理"), QStringLiteral("する"));
    EXPECT_TRUE(store.rowLog.isEmpty());
    EXPECT_EQ(refreshed, 0);
}

} // namespace mainwindow_FolderMailTest
using namespace mainwindow_FolderMailTest;
