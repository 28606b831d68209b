// Nothing is removed or written through a link: every kind of copy onto a name the user chose refuses a target whose
// files folder, media folder or album file is a symbolic link to a place elsewhere, naming the link, before anything
// moves; the place the link leads to stays byte for byte as it was. And the one removal of a folder takes a link away
// as a link, never what it leads to.
#include "../album/AlbumFileFixture.h"

#include "album/AlbumBackup.h"
#include "album/AlbumFolderBackup.h"
#include "album/AlbumSession.h"
#include "album/SplitBackupWriter.h"
#include "common/FileFunctions.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "platform/OutsidePrograms.h"
#include "platform/SaveFile.h"

#include <QImage>
#include <QMap>

#include <functional>

namespace {

using albumfile::AlbumFileTest;
using albumfile::kTemplateName;
using testsupport::treeOf;

// A place outside every target, holding files: what a link at a target's name leads to.
void fillOutside(const QString& outside)
{
    testsupport::writeFile(outside + QStringLiteral("/報告書.docx"), "the user's report");
    testsupport::writeFile(outside + QStringLiteral("/Photo/P0000001.JPG"), "a photo of elsewhere");
    testsupport::writeFile(outside + QStringLiteral("/Stamp/P0000001.BMP"), "its thumbnail");
    testsupport::writeFile(outside + QStringLiteral("/BackUp/20240101_090000/x.b00"), "a generation");
    testsupport::writeFile(outside + QStringLiteral("/Album.qma"), "an album file of elsewhere");
}

class LinkedCopyTargets : public AlbumFileTest {
protected:
    AlbumSession session; // the open album the commands copy
    QString sessionAlbum;
    Album closed; // an album with a photo, backed up as one chosen with "参照" (not open)
    QString closedAlbum;
    QString programs;
    QString messages;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        Glob().TempFolder = state.dir() + QStringLiteral("/tmp");
        QDir().mkpath(Glob().TempFolder);
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });

        closedAlbum = albumFile;
        createOnDisk(closed, closedAlbum);
        ASSERT_FALSE(HasFatalFailure());
        const PhotoPtr p = addPhoto(closed, nullptr, {{QStringLiteral("写真タイトル"), QStringLiteral("写真")}});
        testsupport::writeFile(filesFolder(closedAlbum) + QStringLiteral("Photo/") + p->PhotoFileName(), "photo");
        testsupport::writeFile(filesFolder(closedAlbum) + QStringLiteral("Stamp/") + p->StampFileName(), "stamp");
        ASSERT_TRUE(savePro(closed, closedAlbum));
        closed.CloseAlbum();

        sessionAlbum = state.dir() + QStringLiteral("/開いた現場/現場.qma");
        QDir().mkpath(QFileInfo(sessionAlbum).absolutePath());
        session.setTemplateFolder(templateFolder);
        session.setAlbumFilePath(sessionAlbum);
        session.setOpenMode(OpenMode::NewAlbum);
        ASSERT_EQ(session.newAlbum(kTemplateName), AlbumSession::Result::Done);
        seam.clear();

        programs = state.dir() + QStringLiteral("/programs");
        messages = state.dir() + QStringLiteral("/messages");
        QDir().mkpath(programs);
        platform::setOutsideProgramFolder(programs);
    }

    void TearDown() override
    {
        session.closeSilently();
        platform::setOutsideProgramFolder(QString());
        setDriveFreeSpaceProbe({});
        mdl_Zelkor::State() = mdl_Zelkor::ImportState{};
        AlbumFileTest::TearDown();
    }

    // The command-line CSV import's check of a control file naming the album `album`.
    void csvImport(const QString& album)
    {
        const QString source = state.dir() + QStringLiteral("/csv-source");
        QDir().mkpath(source);
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(source + QStringLiteral("/a.jpg"), "JPEG"));
        const QString control = state.dir() + QStringLiteral("/ctl.csv");
        testsupport::writeCp932(control,
                                QStringList{album, QStringLiteral("preview"), QStringLiteral("2"),
                                            QStringLiteral("フォルダ,ファイル,写真タイトル"),
                                            QStringLiteral("写真タイトル"), source + QStringLiteral(",a.jpg,題")}
                                        .join(QStringLiteral("\r\n"))
                                    + QStringLiteral("\r\n"));
        EXPECT_FALSE(mdl_Zelkor::CheckCSVImportFile(control));
    }

    // A received mail "uidL" stored into the mail store of `data` by the stand-in receiver.
    void receiveMail(const QString& data)
    {
        const QString message = messages + QStringLiteral("/m1");
        QDir().mkpath(message);
        testsupport::writeCp932(message + QStringLiteral("/uid.txt"), QStringLiteral("uidL\r\n"));
        testsupport::writeCp932(message + QStringLiteral("/mailinfo.txt"),
                                QStringLiteral("From,a@example.jp\r\nDate,x\r\nSubject,件名\r\n"));
        testsupport::writeFile(message + QStringLiteral("/p1.jpg"), "jpeg");
        const QByteArray script = "#!/bin/sh\n"
                                  "work=$(sed -n 's/^MessageDir,//p' \"$1\" | tr -d '\\r')\n"
                                  "cp -r '"
            + message.toUtf8()
            + "' \"$work/\"\n"
              "printf '%s/m1\\r\\n' \"$work\" > \"$work/resmail.txt\"\n";
        testsupport::writeStandIn(platform::kMailReceiver, script);
        const QString temp = state.dir() + QStringLiteral("/mail-temp");
        QDir().mkpath(temp);
        MailReceiver receiver(data, temp);
        receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")},
                         nullptr);
    }
};

// Each kind of copy, each of its names made a link to a place holding files: the copy is refused with the write
// path's link refusal naming the link, nothing is asked first, the link stays a link and the place it leads to is
// as it was.
TEST_F(LinkedCopyTargets, ACopyOntoANameThatIsALinkIsRefusedNamingIt)
{
    ASSERT_FALSE(HasFatalFailure());
    enum Name { FilesFolder, MediaFolder, AlbumFile };
    struct Row {
        const char* kind;
        Name name;
        // Runs the copy into `folder`; answers the path of the name the row makes a link.
        std::function<QString(const QString& folder)> linkPath;
        std::function<void(const QString& folder)> run;
    };
    const auto albumIn = [](const QString& folder) { return folder + QStringLiteral("/写し.qma"); };
    const auto filesIn = [](const QString& folder) { return folder + QStringLiteral("/写し.Files"); };
    const auto saveAs = [&](const QString& folder) {
        seam.answerSave(albumIn(folder));
        EXPECT_NE(session.saveAs(), AlbumSession::Result::Done);
        EXPECT_EQ(session.albumFilePath(), sessionAlbum);
    };
    const auto saveCopy = [&](const QString& folder) {
        seam.answerSave(albumIn(folder));
        EXPECT_NE(session.saveCopyAs(), AlbumSession::Result::Done);
    };
    const auto userTemplate = [&](const QString& folder) {
        seam.answerSave(folder + QStringLiteral("/写し.qmt"));
        EXPECT_NE(session.saveAsTemplate(), AlbumSession::Result::Done);
    };
    const auto backup = [&](const QString& folder) {
        EXPECT_EQ(BackupAlbumToFolder({closedAlbum, nullptr}, folder), BackupEnd::Declined);
    };
    const auto split = [&](const QString& folder) {
        EXPECT_EQ(SplitBackupToFolder({closedAlbum, nullptr}, folder, 1e9), BackupEnd::Failed);
    };
    const Row rows[] = {
        {"save as", FilesFolder, filesIn, saveAs},
        {"save as", AlbumFile, albumIn, saveAs},
        {"album copy", FilesFolder, filesIn, saveCopy},
        {"album copy", AlbumFile, albumIn, saveCopy},
        {"backup into a folder", FilesFolder,
         [](const QString& folder) { return folder + QStringLiteral("/Album.Files"); }, backup},
        {"backup into a folder", AlbumFile, [](const QString& folder) { return folder + QStringLiteral("/Album.qma"); },
         backup},
        {"split backup", MediaFolder, [](const QString& folder) { return folder + QStringLiteral("/Media1"); }, split},
        {"split backup (a later medium)", MediaFolder,
         [](const QString& folder) { return folder + QStringLiteral("/Media2"); }, split},
        {"user template", FilesFolder, filesIn, userTemplate},
        {"user template", AlbumFile, [](const QString& folder) { return folder + QStringLiteral("/写し.qmt"); },
         userTemplate},
        {"command-line CSV import", FilesFolder, filesIn, [&](const QString& folder) { csvImport(albumIn(folder)); }},
        {"command-line CSV import", AlbumFile, albumIn, [&](const QString& folder) { csvImport(albumIn(folder)); }},
        {"received mail's folder", FilesFolder,
         [](const QString& folder) { return MailStore::Folder(folder) + QStringLiteral("/uidL"); },
         [&](const QString& folder) { receiveMail(folder); }},
    };
    int n = 0;
    for (const Row& row : rows) {
        const char* names[] = {"files folder", "media folder", "album file"};
        SCOPED_TRACE(std::string(row.kind) + ", " + names[row.name]);
        const QString folder = state.dir() + QStringLiteral("/target") + QString::number(++n);
        const QString outside = state.dir() + QStringLiteral("/outside") + QString::number(n);
        fillOutside(outside);
        const QString link = row.linkPath(folder);
        QDir().mkpath(QFileInfo(link).absolutePath());
        const QString to = row.name == AlbumFile ? outside + QStringLiteral("/Album.qma") : outside;
        ASSERT_TRUE(QFile::link(to, link));
        const QMap<QString, QByteArray> before = treeOf(outside);
        ASSERT_EQ(before.size(), 9);
        seam.clear();

        row.run(folder);

        EXPECT_EQ(treeOf(outside), before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), to);
        bool named = false;
        for (const QString& text : seam.texts())
            named = named || text.contains(platform::linkRefusalText(link));
        EXPECT_TRUE(named) << seam.texts().join(QStringLiteral(" | ")).toStdString();
        for (const MessageRequest& m : seam.messages())
            EXPECT_NE(m.style & MB::ButtonMask, int(MB::YesNo)) << "asked: " << m.text.toStdString();
        // Nothing of the copy was left beside the link.
        QStringList left = QDir(QFileInfo(link).absolutePath())
                               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        left.removeAll(QFileInfo(link).fileName());
        for (const QString& name : std::as_const(left))
            EXPECT_FALSE(name.contains(QStringLiteral(".part-")) || name.contains(QStringLiteral(".old-")))
                << name.toStdString();
    }
}

// The one removal of a folder: a link at its top goes as a link; links inside go as links; read-only files and
// folders go too; what any link leads to stays byte for byte.
TEST_F(LinkedCopyTargets, TheRemovalOfAFolderNeverFollowsALink)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString outside = state.dir() + QStringLiteral("/outside");
    fillOutside(outside);
    const QMap<QString, QByteArray> before = treeOf(outside);
    struct Row {
        const char* what;
        std::function<QString()> make; // answers the path removed
        bool removed;                  // whether nothing is left at that path
    };
    const QString base = state.dir() + QStringLiteral("/removed");
    const Row rows[] = {
        {"a link at its top, to a folder",
         [&] {
             QDir().mkpath(base);
             QFile::link(outside, base + QStringLiteral("/top"));
             return base + QStringLiteral("/top");
         },
         true},
        {"a link at its top that leads nowhere",
         [&] {
             QDir().mkpath(base);
             QFile::link(base + QStringLiteral("/nothing"), base + QStringLiteral("/dangling"));
             return base + QStringLiteral("/dangling");
         },
         true},
        {"links inside, to a folder and to a file, read-only files and folders",
         [&] {
             const QString tree = base + QStringLiteral("/tree");
             testsupport::writeFile(tree + QStringLiteral("/Photo/P0000001.JPG"), "photo");
             testsupport::writeFile(tree + QStringLiteral("/locked/ro.txt"), "read-only");
             QFile::link(outside, tree + QStringLiteral("/Photo/away"));
             QFile::link(outside + QStringLiteral("/報告書.docx"), tree + QStringLiteral("/report"));
             QFile::setPermissions(tree + QStringLiteral("/locked/ro.txt"), QFileDevice::ReadOwner);
             QFile::setPermissions(tree + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             return tree;
         },
         true},
        {"a file is no folder",
         [&] {
             testsupport::writeFile(base + QStringLiteral("/file.txt"), "kept");
             return base + QStringLiteral("/file.txt");
         },
         false},
        {"nothing there", [&] { return base + QStringLiteral("/missing"); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = row.make();
        EXPECT_TRUE(DeleteFolderIfExists(path));
        const QFileInfo left(path);
        EXPECT_EQ(!left.exists() && !left.isSymLink(), row.removed);
        EXPECT_EQ(treeOf(outside), before);
    }
}

// A copy put in place over a place that became a link after the copy looked (or whose album file did) moves
// nothing and removes nothing.
TEST_F(LinkedCopyTargets, PuttingInPlaceRefusesALinkThatAppearedMeanwhile)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString outside = state.dir() + QStringLiteral("/outside");
    fillOutside(outside);
    const QMap<QString, QByteArray> before = treeOf(outside);
    const QString folder = state.dir() + QStringLiteral("/place");
    for (const bool albumFileLinked : {false, true}) {
        SCOPED_TRACE(albumFileLinked ? "album file" : "files folder");
        DeleteFolderIfExists(folder);
        QDir().mkpath(folder);
        const QString place = folder + QStringLiteral("/写し.Files");
        const QString album = folder + QStringLiteral("/写し.qma");
        PartialCopyFolder staging(place);
        ASSERT_TRUE(staging.ok());
        testsupport::writeFile(staging.heldFilePath(album), "the new album file");
        if (albumFileLinked)
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/Album.qma"), album));
        else
            ASSERT_TRUE(QFile::link(outside, place));
        EXPECT_EQ(PutAlbumInPlace(staging, place, album), Placing::FolderFailed);
        EXPECT_EQ(treeOf(outside), before);
        EXPECT_TRUE(QFileInfo(albumFileLinked ? album : place).isSymLink());
    }
}

} // namespace
