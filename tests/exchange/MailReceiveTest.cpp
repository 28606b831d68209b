// The receive: a stand-in receiver that checks its order file and delivers two messages through the real wait
// window; the mails listed, filtered and sorted in the receive window; photos dragged out and deleted.
#include "album/Album.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "album/RecMailList.h"
#include "attributes/CellGrid.h"
#include "common/DragEntries.h"
#include "common/MessageSeam.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailStore.h"
#include "exchange/ReceiveMail.h"
#include "platform/DiskSync.h"
#include "platform/OutsideFile.h"
#include "platform/OutsidePrograms.h"
#include "platform/SaveFile.h"

#include "FullMedium.h"
#include "HostileFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace exchange_MailReceiveTest {

class MailReceive : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString data;
    QString files;
    QString programs;
    QString record;
    QString temp;
    QString messages; // what the receiver delivers
    Album album;
    RecMail* dragged = nullptr;

    void SetUp() override
    {
        data = state.dir() + QStringLiteral("/data");
        files = state.dir() + QStringLiteral("/A I.Files");
        programs = state.dir() + QStringLiteral("/programs");
        record = state.dir() + QStringLiteral("/record");
        temp = state.dir() + QStringLiteral("/temp");
        messages = state.dir() + QStringLiteral("/messages");
        for (const QString& f : {data, files, programs, record, temp, messages})
            QDir().mkpath(f);
        platform::setOutsideProgramFolder(programs);
        // The open album: fresh lists with a photo attribute template.
        struct EmptyListing : AlbumListingReader {
            bool HTMLOpen(Album&) override { return true; }
        } empty;
        ASSERT_TRUE(album.HTMLOpen(empty));
        auto attributes = std::make_shared<PropertyList>();
        for (const char* k : {"写真ファイル名", "撮影者", "写真タイトル", "伝送状態"}) {
            PropertyPtr p = attributes->Add();
            p->setKey(QString::fromUtf8(k));
            p->setCaption(QString::fromUtf8(k));
            p->setVisible(true);
        }
        album.photoList()->setPhotoPropertyList(attributes);
    }

    void TearDown() override { platform::setOutsideProgramFolder(QString()); }

    // A message as the receiver leaves it: "uid.txt", "mailinfo.txt", the listing and the photo files.
    void message(const QString& folder, const QString& uid, const QString& from, const QString& date,
                 const QStringList& photos)
    {
        writeMessage(messages + QLatin1Char('/') + folder, uid, from, date, photos);
    }

    // One stored mail "uidA" with the photos p1 and p2.
    void storeMail()
    {
        writeMessage(store() + QStringLiteral("/uidA"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"),
                     QStringLiteral("Tue, 15 Dec 2026 09:00:00 +0900"), {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg")});
    }

    static void writeMessage(const QString& path, const QString& uid, const QString& from, const QString& date,
                             const QStringList& photos)
    {
        QDir().mkpath(path);
        testsupport::writeCp932(path + QStringLiteral("/uid.txt"), uid + QStringLiteral("\r\n"));
        testsupport::writeCp932(path + QStringLiteral("/mailinfo.txt"), QStringLiteral("From,") + from
                                    + QStringLiteral("\r\nDate,") + date + QStringLiteral("\r\nSubject,件名")
                                    + uid + QStringLiteral("\r\n"));
        QList<testsupport::ListingPhoto> listed;
        for (const QString& photo : photos) {
            listed.append({{QStringLiteral("写真ファイル名"), photo}, {QStringLiteral("写真タイトル"), QStringLiteral("題") + photo}});
            testsupport::writeFile(path + QLatin1Char('/') + photo, "jpeg");
        }
        testsupport::writeCp932(path + QStringLiteral("/photo.html"), testsupport::albumListing(listed));
    }

    // The stand-in receiver: records the order file, its mode and its folder's, then copies the prepared messages
    // into the work folder and writes the result list from `results` ("WORK" replaced by the work folder).
    void receiver(const QString& results)
    {
        testsupport::writeFile(messages + QStringLiteral("/resmail.tmpl"), results.toUtf8());
        const QByteArray r = record.toUtf8();
        const QByteArray script = "#!/bin/sh\n"
                                  "cp \"$1\" '" + r + "/order.txt'\n"
                                  "stat -c %a \"$1\" \"$(dirname \"$1\")\" > '" + r + "/modes.txt'\n"
                                  "echo \"$TEMP\" > '" + r + "/temp.txt'\n"
                                  "work=$(sed -n 's/^MessageDir,//p' \"$1\" | tr -d '\\r')\n"
                                  "for m in '" + messages.toUtf8() + "'/*/; do cp -r \"$m\" \"$work/\"; done\n"
                                  "sed \"s#WORK#$work#g\" '" + messages.toUtf8() + "/resmail.tmpl' > \"$work/resmail.txt\"\n";
        testsupport::writeStandIn(platform::kMailReceiver, script);
    }

    void receive()
    {
        MailReceiver receiver(data, temp);
        EXPECT_TRUE(receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"),
                                      QStringLiteral("c3RvcmVk")},
                                     nullptr));
    }

    std::unique_ptr<ReceiveMail> window()
    {
        auto w = std::make_unique<ReceiveMail>(data, files);
        w->setAlbum(&album);
        w->setDraggedMail([this](RecMail* mail) { dragged = mail; });
        w->ResetReceiveMail();
        return w;
    }

    QString store() const { return MailStore::Folder(data); }

    static QStringList column(const CellGrid& grid, int col)
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << grid.text(col, r);
        return texts;
    }
};

// A temporary folder with no room left for the private folder: the receive says so in the program's words naming
// that folder (never the system's English text), runs no receiver and leaves nothing there.
TEST_F(MailReceive, ATemporaryFolderWithoutRoomIsNamed)
{
    const testsupport::FolderWithoutRoom full(state.dir() + QStringLiteral("/一時"));
    if (!full.refused().empty())
        GTEST_SKIP() << full.refused();
    MailReceiver receiver(data, full.folder());
    bool ran = false;
    EXPECT_FALSE(receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QString()}, nullptr,
                                  [&ran](const platform::OutsideLaunch&) { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("Command_ToolReceiveMail") + full.folder()
                                        + QStringLiteral(" : ") + platform::kTemporaryFolderFullText});
    EXPECT_TRUE(QDir(full.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Without the receiver installed the receive says so once and writes nothing (no private folder, no order file),
// also from the window's button.
TEST_F(MailReceive, AMissingReceiverIsSaidBeforeAnythingIsWritten)
{
    MailReceiver receiver(data, temp);
    EXPECT_FALSE(receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QString()}, nullptr));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("Postfetch が存在しません。")});
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    seam.clear();
    const auto w = window();
    w->cmdReceive->click();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("Postfetch が存在しません。")}); // asked nothing before
    EXPECT_TRUE(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The order file's five lines, private, gone afterwards; each message stored under its uid.
TEST_F(MailReceive, OrderFileAndStoredMessages)
{
    message(QStringLiteral("m1"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"),
            QStringLiteral("Tue, 15 Dec 2026 09:00:00 +0900"), {QStringLiteral("p1.jpg")});
    message(QStringLiteral("m2"), QStringLiteral("uidB"), QStringLiteral("b@example.jp"),
            QStringLiteral("Mon, 14 Dec 2026 09:00:00 +0900"), {QStringLiteral("p2.jpg")});
    receiver(QStringLiteral("WORK/m1*a@example.jp\r\nWORK/m2\r\n"));
    receive();

    const QString order = QString::fromLatin1(testsupport::readFile(record + QStringLiteral("/order.txt")));
    const QStringList lines = order.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines.at(0), QStringLiteral("Server,pop.example.jp"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Account,site01"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Password,c3RvcmVk"));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("MessageDir,") + temp + QStringLiteral("/pictorum-mail-")));
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral("/ORVANEMAIL")));
    EXPECT_EQ(lines.at(4), QStringLiteral("ResultList,resmail.txt"));
    EXPECT_EQ(testsupport::readFile(record + QStringLiteral("/modes.txt")), QByteArray("600\n700\n"));
    const QString privateFolder = QString::fromUtf8(testsupport::readFile(record + QStringLiteral("/temp.txt"))).trimmed();
    EXPECT_TRUE(order.contains(privateFolder));
    EXPECT_FALSE(QFileInfo::exists(privateFolder));

    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
    for (const char* uid : {"uidA", "uidB"})
        EXPECT_EQ(MailStore::ReadUid(store() + QLatin1Char('/') + QLatin1String(uid)), QLatin1String(uid));
}

// A receiver that could not be started has fetched nothing: the receive answers false, stores nothing and leaves
// no order file behind.
TEST_F(MailReceive, AReceiverThatDidNotStartAnswersFalse)
{
    message(QStringLiteral("m1"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"), QStringLiteral("x"), {});
    receiver(QStringLiteral("WORK/m1\r\n"));
    MailReceiver receiver(data, temp);
    QString order;
    EXPECT_FALSE(receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")},
                                  nullptr, [&](const platform::OutsideLaunch& launch) {
                                      order = launch.arguments.value(0);
                                      return false;
                                  }));
    EXPECT_FALSE(order.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(order));
    EXPECT_FALSE(QFileInfo::exists(store()));
    // The same receive with a receiver that ran stores the message.
    EXPECT_TRUE(receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")},
                                 nullptr, [](const platform::OutsideLaunch& launch) {
                                     return QProcess::execute(launch.program, launch.arguments) == 0;
                                 }));
    EXPECT_TRUE(QFileInfo::exists(store() + QStringLiteral("/uidA/uid.txt")));
}

// A uid that is stored already, under whatever folder name, is not copied again; a folder without a readable uid
// does not stop the store from taking mail.
TEST_F(MailReceive, StoredUidIsNotCopiedAndUnreadableFoldersAreSkipped)
{
    QDir().mkpath(store() + QStringLiteral("/renamed"));
    testsupport::writeCp932(store() + QStringLiteral("/renamed/uid.txt"), QStringLiteral("uidA\r\n"));
    QDir().mkpath(store() + QStringLiteral("/broken"));
    message(QStringLiteral("m1"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"), QStringLiteral("x"), {});
    message(QStringLiteral("m2"), QStringLiteral("uidB"), QStringLiteral("b@example.jp"), QStringLiteral("x"), {});
    receiver(QStringLiteral("WORK/m1\r\nWORK/m2\r\n"));
    receive();
    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/uidA")));
    EXPECT_TRUE(QFileInfo::exists(store() + QStringLiteral("/uidB/uid.txt")));
    EXPECT_TRUE(seam.messages().isEmpty());
}

// A receive whose mail the disk does not take in its place (its folder's sync refused) says so, naming what could not
// be written; the folder of that uid it replaced (one whose "uid.txt" cannot be read, holding the user's) stays set
// aside beside the new one, and the next receive settles nothing on the strength of the write the disk refused: it
// stays, whole.
TEST_F(MailReceive, AMailTheDiskDidNotTakeIsToldAndWhatItReplacedStays)
{
    const QString old = store() + QStringLiteral("/uidC");
    testsupport::writeFile(old + QStringLiteral("/mailinfo.txt"), "From,old@example.jp\r\n");
    QDir().mkpath(old + QStringLiteral("/uid.txt"));
    message(QStringLiteral("m1"), QStringLiteral("uidC"), QStringLiteral("c@example.jp"), QStringLiteral("x"), {});
    receiver(QStringLiteral("WORK/m1\r\n"));
    const QString canonical = QFileInfo(store()).canonicalFilePath() + QStringLiteral("/uidC");
    QString failed;
    testsupport::failFirstSyncWhere([&](const QString& p) { return p == canonical; }, &failed);
    MailReceiver first(data, temp);
    first.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")}, nullptr);
    platform::setSyncHook({});
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_TRUE(seam.texts().join(QLatin1Char('|')).contains(platform::syncFailureText({failed, EIO})))
        << seam.texts().join(QLatin1Char('|')).toStdString();
    const auto oldFolders = [&] {
        QStringList found;
        for (const QString& name : QDir(store()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            if (testsupport::readFile(store() + QLatin1Char('/') + name + QStringLiteral("/mailinfo.txt"))
                == "From,old@example.jp\r\n")
                found << name;
        return found;
    };
    ASSERT_EQ(oldFolders().size(), 1);
    EXPECT_TRUE(oldFolders().constFirst().startsWith(QStringLiteral("uidC.old-")));

    seam.clear();
    receive();
    EXPECT_EQ(oldFolders().size(), 1);
    EXPECT_TRUE(QFileInfo(store() + QStringLiteral("/uidC/uid.txt")).isFile());
}

// Messages that cannot be stored are said and kept aside: a bad uid, a folder outside the work folder.
TEST_F(MailReceive, RefusedMessagesAreKeptAside)
{
    message(QStringLiteral("m1"), QStringLiteral("../escape"), QStringLiteral("a@example.jp"), QStringLiteral("x"),
            {QStringLiteral("p1.jpg")});
    receiver(QStringLiteral("WORK/m1\r\n") + messages + QStringLiteral("/m1\r\n"));
    receive();
    // Both failures in one message, each with its step and reason.
    const QStringList texts = seam.texts();
    ASSERT_EQ(texts.size(), 1);
    const QStringList parts = texts.first().split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(parts.size(), 3) << texts.first().toStdString();
    EXPECT_EQ(parts.at(0), QStringLiteral("2 件のメールを保存できませんでした。"));
    EXPECT_TRUE(parts.at(1).startsWith(QStringLiteral("CopyMail(1 -")));
    EXPECT_TRUE(parts.at(1).contains(QStringLiteral("Maildata.failed")));
    EXPECT_TRUE(parts.at(2).startsWith(QStringLiteral("CopyMail(1 -")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Maildata.failed/message/p1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/escape")));
    EXPECT_TRUE(QDir(store()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// A refused line's folder is named with its control characters shown: a tab, U+0001 and U+000B never reach the box.
TEST_F(MailReceive, ARefusedFolderIsNamedVisibly)
{
    receiver(messages + QStringLiteral("/out\tside") + QChar(0x01) + QChar(0x0B) + QStringLiteral("\r\n"));
    receive();
    ASSERT_EQ(seam.texts().size(), 1);
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.contains(messages + QStringLiteral("/out\\tsideU+0001U+000B"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    EXPECT_FALSE(text.contains(QChar(0x01)));
}

// A result list of a hundred failing lines among good ones: the good mails are stored, and one message names the
// first failures and counts the rest.
TEST_F(MailReceive, ManyFailingLinesGiveOneMessage)
{
    message(QStringLiteral("m1"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"), QStringLiteral("x"), {});
    QString results = QStringLiteral("WORK/m1\r\n");
    for (int i = 0; i < 100; ++i)
        results += messages + QStringLiteral("/outside%1\r\n").arg(i);
    receiver(results);
    receive();
    EXPECT_TRUE(QFileInfo::exists(store() + QStringLiteral("/uidA/uid.txt")));
    ASSERT_EQ(seam.messages().size(), 1);
    const QString text = seam.texts().first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("100 件のメールを保存できませんでした。")));
    EXPECT_EQ(text.count(QStringLiteral("CopyMail(1 -")), MailReceiver::kShownFailures);
    EXPECT_TRUE(text.contains(messages + QStringLiteral("/outside0\r\n")));
    EXPECT_FALSE(text.contains(messages + QStringLiteral("/outside5")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("… ほか 95 件")));
    EXPECT_EQ(seam.messages().first().style & MB::IconMask, MB::Exclamation);
}

// A result list that is a link to /dev/zero, a FIFO, a folder or over the limit is refused at once with its reason;
// nothing is stored.
TEST_F(MailReceive, HostileResultListIsRefusedAtOnce)
{
    for (const testsupport::HostileFile kind : testsupport::kHostileFiles) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        seam.clear();
        QString resultList;
        // In the receiver's place: the result list made hostile in the work folder the order file names.
        const auto run = [&](const platform::OutsideLaunch& launch) {
            const QString order = QString::fromLatin1(testsupport::readFile(launch.arguments.first()));
            const QString work = order.section(QStringLiteral("MessageDir,"), 1).section(QStringLiteral("\r\n"), 0, 0);
            resultList = work + QStringLiteral("/resmail.txt");
            testsupport::makeHostileFile(resultList, kind, MailReceiver::kMaxResultListBytes);
            return true;
        };
        MailReceiver receiver(data, temp);
        testsupport::expectReturnsPromptly(resultList, [&] {
            EXPECT_FALSE(receiver.Receive(
                {QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")}, nullptr,
                run));
        });
        const QString reason = testsupport::hostileFileReason(kind);
        EXPECT_EQ(seam.texts(),
                  QStringList{QStringLiteral("Command_ToolReceiveMail") + QDir::toNativeSeparators(resultList)
                              + QStringLiteral(" を読み込めません。(") + reason + QLatin1Char(')')});
        EXPECT_FALSE(QFileInfo::exists(store()));
    }
}

// Both mails listed, by date; a partner address hides other senders; the date header sorts down, then up.
TEST_F(MailReceive, ListFilterAndSort)
{
    message(QStringLiteral("m1"), QStringLiteral("uidA"), QStringLiteral("a@example.jp"),
            QStringLiteral("Tue, 15 Dec 2026 09:00:00 +0900"), {QStringLiteral("p1.jpg")});
    message(QStringLiteral("m2"), QStringLiteral("uidB"), QStringLiteral("b@example.jp"),
            QStringLiteral("Mon, 14 Dec 2026 09:00:00 +0900"), {QStringLiteral("p2.jpg")});
    receiver(QStringLiteral("WORK/m1\r\nWORK/m2\r\n"));
    receive();
    auto w = window();
    EXPECT_EQ(column(*w->ocxMailList, 4), (QStringList{"uidB", "uidA"}));
    EXPECT_TRUE(w->ocxMailList->ColHidden(4));
    w->SortMailGrid(2);
    EXPECT_EQ(column(*w->ocxMailList, 4), (QStringList{"uidB", "uidA"}));
    w->SortMailGrid(2);
    EXPECT_EQ(column(*w->ocxMailList, 4), (QStringList{"uidA", "uidB"}));
    w->SortMailGrid(2);
    EXPECT_EQ(column(*w->ocxMailList, 4), (QStringList{"uidB", "uidA"}));
    // The first row's photos are shown.
    EXPECT_EQ(w->ocxPhotoList->text(1, 0), QStringLiteral("写真タイトル"));
    EXPECT_EQ(column(*w->ocxPhotoList, 1), QStringList{"題p2.jpg"});

    testsupport::writeCp932(files + QStringLiteral("/MailInfo.ini"),
                            QStringLiteral("[ReceiveMail]\r\nOtherMail=a@example.jp\r\n"));
    w->RefreshMailList();
    EXPECT_EQ(column(*w->ocxMailList, 4), QStringList{"uidA"});
}

// A drag of two photos of which the drop takes one: the mail stays listed, the taken photo is still shown with its
// flag False; then deleting the only untaken photo unlists the mail while the taken file is still there.
TEST_F(MailReceive, DragThenDelete)
{
    storeMail();
    auto w = window();
    RecMail* mail = w->selectedMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(w->ocxPhotoList->MaxRows(), 2);
    w->ocxPhotoList->setSelBlock({-1, 1, -1, 2});
    QMimeData* data = w->startPhotoDrag();
    ASSERT_NE(data, nullptr);
    const QList<DragEntry> entries = DragData::Read(data);
    delete data;
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).kind, DragEntryKind::MailPhoto);
    EXPECT_EQ(entries.at(0).value, QStringLiteral("p1"));
    EXPECT_EQ(dragged, mail);
    mail->setPhotoSelected(mail->PhotoOfKey(QStringLiteral("p1")), true); // the drop took p1
    w->endPhotoDrag();
    EXPECT_EQ(dragged, nullptr);
    EXPECT_FALSE(mail->ExistPhotoFile(QStringLiteral("p1.jpg")));
    EXPECT_TRUE(mail->ExistPhotoFile(QStringLiteral("p2.jpg")));
    EXPECT_EQ(w->ocxPhotoList->MaxRows(), 2);
    EXPECT_EQ(w->ocxMailList->MaxRows(), 1);

    w->ocxPhotoList->setActiveCell(1, 2);
    seam.answer(MsgResult::Yes);
    w->cmdPhotoDel_Click();
    EXPECT_EQ(seam.messages().last().text, QStringLiteral("p2.jpg を削除します、よろしいですか？"));
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("削除確認"));
    EXPECT_EQ(w->ocxMailList->MaxRows(), 0);
    EXPECT_TRUE(QFileInfo::exists(store() + QStringLiteral("/uidA/p1.jpg")));
    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/uidA/p2.jpg")));

    // After a save the taken file and the unlisted mail are gone.
    EXPECT_TRUE(MailStore::RemoveTakenMailPhotos(*w->recMailList()));
    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/uidA")));
}

// Deleting the last photo when no file remains removes the mail and its folder at once.
TEST_F(MailReceive, DeletingTheLastPhotoRemovesTheMail)
{
    storeMail();
    auto w = window();
    w->ocxPhotoList->setSelBlock({-1, 1, -1, 2});
    seam.answer(MsgResult::Yes);
    w->cmdPhotoDel_Click();
    EXPECT_EQ(seam.messages().last().text, QStringLiteral("2 個の写真を削除します、よろしいですか？"));
    EXPECT_FALSE(QFileInfo::exists(store() + QStringLiteral("/uidA")));
    EXPECT_EQ(w->recMailList()->count(), 0);
    EXPECT_EQ(w->ocxMailList->MaxRows(), 0);
}

// The photo grid shows a mail's photos as its listing has them, in either shape of its lines: blocks of a few named
// attributes, or blocks of many one-character keys and values among which the named ones stand (the first of a
// repeated key counts). A photo named outside the mail is shown but gives no entry; a drag gives the others' keys,
// the photo the drop took loses its flag, and deleting the one left unlists the mail.
TEST_F(MailReceive, PhotosShownAndTakenInEitherShapeOfTheListing)
{
    const auto oneCharacterLines = [](const QString& name, const QString& title) {
        testsupport::ListingPhoto photo;
        for (int i = 0; i < 300; ++i) {
            photo.append({QString(QChar(u'a' + i % 26)), QString(QChar(u'0' + i % 10))});
            if (i == 120)
                photo.append({QStringLiteral("写真ファイル名"), name});
            if (i == 180)
                photo.append({QStringLiteral("写真タイトル"), title});
            if (i == 240)
                photo.append({QStringLiteral("写真タイトル"), QStringLiteral("二つ目")});
        }
        return photo;
    };
    const auto named = [](const QString& name, const QString& title) {
        return testsupport::ListingPhoto{{QStringLiteral("写真ファイル名"), name},
                                         {QStringLiteral("写真タイトル"), title},
                                         {QStringLiteral("撮影者"), QStringLiteral("山田")},
                                         {QStringLiteral("工種"), QStringLiteral("道路土工")}};
    };
    struct Case {
        const char* shape;
        QList<testsupport::ListingPhoto> photos;
        QList<QStringList> columns; // title, file name, photographer; rows by file name
        QStringList entries;
    };
    const Case cases[] = {
        {"named attributes",
         {named("p2.jpg", "題2"), named("../x.jpg", "外"), named("p1.jpg", "題1")},
         {{"外", "題1", "題2"}, {"../x.jpg", "p1.jpg", "p2.jpg"}, {"山田", "山田", "山田"}},
         {"p1", "p2"}},
        {"one-character key and value lines",
         {oneCharacterLines("q.jpg", "題q"), oneCharacterLines("r.jpg", "題r")},
         {{"題q", "題r"}, {"q.jpg", "r.jpg"}, {"", ""}},
         {"q", "r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const QString folder = store() + QStringLiteral("/uidA");
        writeMessage(folder, QStringLiteral("uidA"), QStringLiteral("a@example.jp"),
                     QStringLiteral("Tue, 15 Dec 2026 09:00:00 +0900"),
                     {c.entries.at(0) + ".jpg", c.entries.at(1) + ".jpg"});
        testsupport::writeCp932(folder + QStringLiteral("/photo.html"), testsupport::albumListing(c.photos));
        seam.clear();
        auto w = window();
        RecMail* mail = w->selectedMail();
        ASSERT_NE(mail, nullptr);
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(column(*w->ocxPhotoList, col), c.columns.at(col - 1)) << col;

        w->ocxPhotoList->setSelBlock({-1, 1, -1, w->ocxPhotoList->MaxRows()});
        QMimeData* data = w->startPhotoDrag();
        ASSERT_NE(data, nullptr);
        QStringList values;
        for (const DragEntry& entry : DragData::Read(data))
            values << entry.value;
        delete data;
        EXPECT_EQ(values, c.entries);
        mail->setPhotoSelected(mail->PhotoOfKey(c.entries.at(0)), true); // the drop took the first
        w->endPhotoDrag();
        EXPECT_FALSE(mail->ExistPhotoFile(c.entries.at(0) + ".jpg"));
        EXPECT_TRUE(mail->ExistPhotoFile(c.entries.at(1) + ".jpg"));
        EXPECT_EQ(w->ocxPhotoList->MaxRows(), c.columns.at(0).size());

        w->ocxPhotoList->setActiveCell(1, int(c.columns.at(1).indexOf(c.entries.at(1) + ".jpg")) + 1);
        seam.answer(MsgResult::Yes);
        w->cmdPhotoDel_Click();
        EXPECT_EQ(seam.texts(), QStringList{c.entries.at(1) + QStringLiteral(".jpg を削除します、よろしいですか？")});
        EXPECT_EQ(w->ocxMailList->MaxRows(), 0);
        EXPECT_TRUE(MailStore::RemoveTakenMailPhotos(*w->recMailList()));
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

} // namespace exchange_MailReceiveTest
using namespace exchange_MailReceiveTest;
