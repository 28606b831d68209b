// The open album's files handle, from the session's side: held from the open to the close, and every file of the
// album the copies (save as, album copy, backup into a folder, split backup) and the shown pictures read opened
// beneath it. A photo, thumbnail or drawing that is a link out of the album, and a sub-folder exchanged for a link to
// the user's folder after the open, are refused naming the file and nothing of what they lead to is read or copied;
// links that stay inside the files folder are followed. An album whose files folder is a link is not opened.
#include "album/AlbumSession.h"

#include "AlbumFileFixture.h"

#include "album/AlbumFolderBackup.h"
#include "album/AlbumTrust.h"
#include "common/AlbumFiles.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QScopeGuard>

#include <cerrno>

namespace album_AlbumFilesHandleTest {

using albumfile::AlbumFileTest;
using albumfile::kTemplateName;
using Result = AlbumSession::Result;

QByteArray jpegWith(const QByteArray& trailer, QRgb colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes + trailer;
}

class HandleTest : public AlbumFileTest {
protected:
    AlbumSession session;
    QString site;
    QString files;
    QString ownFolder;
    QByteArray mine;
    QStringList resolved; // every name a handle resolved: "<folder>|<name>|<error>"

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
        session.setTemplateFolder(templateFolder);
        site = state.dir() + QStringLiteral("/現場/現場A.qma");
        session.setAlbumFilePath(site);
        session.setOpenMode(OpenMode::NewAlbum);
        ASSERT_EQ(session.newAlbum(kTemplateName), Result::Done);
        addPhoto(*session.album(), nullptr, {});
        session.database()->execute(
            QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, 1, 'D0000001.JPG')"));
        files = filesFolder(site);
        testsupport::writeFile(files + QStringLiteral("Photo/P0000001.JPG"), jpegWith("PHOTO", qRgb(200, 0, 0)));
        testsupport::writeFile(files + QStringLiteral("Stamp/P0000001.BMP"), jpegWith("STAMP", qRgb(0, 200, 0)));
        testsupport::writeFile(files + QStringLiteral("Draft/D0000001.JPG"), jpegWith("DRAWING", qRgb(0, 0, 200)));
        ownFolder = state.dir() + QStringLiteral("/私物");
        mine = jpegWith("USER-OWN-FILE-", qRgb(1, 2, 3));
        for (const char* name : {"P0000001.JPG", "P0000001.BMP", "D0000001.JPG"})
            testsupport::writeFile(ownFolder + QLatin1Char('/') + QLatin1String(name), mine);
        seam.clear();
        setAlbumFilesRecorder([this](const QString& folder, const QString& name, int error) {
            resolved << folder + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(error);
        });
    }
    void TearDown() override
    {
        setAlbumFilesRecorder({});
        setDriveFreeSpaceProbe({});
        session.closeSilently();
        AlbumFileTest::TearDown();
    }

    // A regular file below the test's folder, but the user's own, that holds the user's bytes ("" none).
    QString leaked() const
    {
        QDirIterator it(state.dir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.isSymLink() || f.absoluteFilePath().startsWith(ownFolder + QLatin1Char('/')))
                continue;
            if (testsupport::readFile(f.absoluteFilePath()).contains("USER-OWN-FILE-"))
                return f.absoluteFilePath();
        }
        return QString();
    }
};

// What is made a link, and when.
struct Linked {
    const char* name;    // the name inside the files folder
    bool folder;         // a sub-folder exchanged for a link after the open (else a file made a link)
    bool out;            // to the user's folder (else to a file or folder inside the files folder)
    const char* inside;  // the target inside the files folder
    const char* refused; // the file a refusal names, inside the files folder
};

// The operations on the open album, each given a fresh target; Done or not, and the text of its refusal.
struct Operation {
    const char* name;
    std::function<bool(HandleTest&, AlbumSession&, int round, QString* text)> run;
};

TEST_F(HandleTest, EveryCopyAndShownPictureReadsBeneathTheHandle)
{
    ASSERT_TRUE(session.files());
    EXPECT_EQ(session.files()->folder() + QLatin1Char('/'), files);
    const QString backups = state.dir() + QStringLiteral("/控え");
    const Operation operations[] = {
        {"shown picture",
         [](HandleTest&, AlbumSession&, int, QString*) { return true; }}, // the picture itself is read below
        {"album copy",
         [&](HandleTest&, AlbumSession& s, int round, QString*) {
             seam.answerSave(state.dir() + QStringLiteral("/写し%1/写し.qma").arg(round));
             QDir().mkpath(state.dir() + QStringLiteral("/写し%1").arg(round));
             return s.saveCopyAs() == Result::Done;
         }},
        {"backup into a folder",
         [&](HandleTest&, AlbumSession& s, int round, QString*) {
             const QString to = backups + QString::number(round);
             QDir().mkpath(to);
             return BackupAlbumToFolder({s.albumFilePath(), &s.album()->databaseConnection()}, to) == BackupEnd::Done;
         }},
        {"split backup",
         [&](HandleTest&, AlbumSession& s, int round, QString*) {
             const QString to = backups + QStringLiteral("分割") + QString::number(round);
             QDir().mkpath(to);
             return SplitBackupToFolder({s.albumFilePath(), &s.album()->databaseConnection()}, to, 650.0 * 1024 * 1024)
                 == BackupEnd::Done;
         }},
        {"save as",
         [&](HandleTest&, AlbumSession& s, int round, QString*) {
             const QString target = state.dir() + QStringLiteral("/別名%1/別名.qma").arg(round);
             QDir().mkpath(QFileInfo(target).absolutePath());
             seam.answerSave(target);
             const bool done = s.saveAs() == Result::Done;
             if (done) {
                 // The session goes on with the copy, holding the copy's files folder; the original is opened again.
                 EXPECT_EQ(s.files()->folder() + QLatin1Char('/'), filesFolder(target));
                 s.setOpenMode(OpenMode::OpenAlbum);
                 EXPECT_EQ(s.openFile(site), Result::Done);
             }
             return done;
         }},
    };
    const Linked rows[] = {
        {"Photo/P0000001.JPG", false, true, nullptr, "Photo/P0000001.JPG"},
        {"Photo/P0000001.JPG", false, false, "../Draft/D0000001.JPG", nullptr},
        {"Stamp/P0000001.BMP", false, true, nullptr, "Stamp/P0000001.BMP"},
        {"Stamp/P0000001.BMP", false, false, "../Photo/P0000001.JPG", nullptr},
        {"Draft/D0000001.JPG", false, true, nullptr, "Draft/D0000001.JPG"},
        {"Draft/D0000001.JPG", false, false, "../Photo/P0000001.JPG", nullptr},
        // A sub-folder exchanged for a link between the open and the operation.
        {"Photo", true, true, nullptr, "Photo"},
        {"Draft", true, true, nullptr, "Draft"},
    };
    int round = 0;
    for (const Linked& row : rows) {
        const QString link = files + QLatin1String(row.name);
        const QString kept = link + QStringLiteral(".kept");
        ASSERT_TRUE(QDir().rename(link, kept));
        const QString target = row.out
            ? (row.folder ? ownFolder : ownFolder + QLatin1Char('/') + QFileInfo(link).fileName())
            : QString::fromUtf8(row.inside);
        ASSERT_TRUE(QFile::link(target, link));
        const auto restore = qScopeGuard([&] {
            QFile::remove(link);
            QDir().rename(kept, link);
        });
        // The file the row reads.
        const QString picture = row.folder
            ? link + QStringLiteral("/") + QLatin1String(row.name[0] == 'P' ? "P0000001.JPG" : "D0000001.JPG")
            : link;
        for (const Operation& op : operations) {
            SCOPED_TRACE(std::string(row.name) + (row.out ? " out / " : " inside / ") + op.name);
            ++round;
            seam.clear();
            resolved.clear();
            QString error;
            const QImage shown = ReadShownImage(picture, {}, &error, ImageFileOf::Album);
            if (row.out) {
                EXPECT_TRUE(shown.isNull());
                EXPECT_EQ(error, kLeadsOutOfAlbumText);
            } else {
                EXPECT_FALSE(shown.isNull()) << error.toStdString();
            }
            const bool done = op.run(*this, session, round, nullptr);
            if (row.out && QByteArray(op.name) == "save as" && row.folder) {
                // The save in place before the copy refuses a photo folder that leads out of the files folder.
                EXPECT_FALSE(done);
            } else if (row.out && QByteArray(op.name) != "shown picture") {
                EXPECT_FALSE(done);
                ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
                // The file, or the sub-folder by its name.
                const QString named = row.folder ? QLatin1Char('[') + QLatin1String(row.refused) + QLatin1Char(']')
                                                 : QDir::toNativeSeparators(files + QLatin1String(row.refused));
                EXPECT_TRUE(
                    seam.texts().first().contains(named)
                    || seam.texts().first().contains(QDir::toNativeSeparators(files + QLatin1String(row.refused))))
                    << seam.texts().first().toStdString();
            } else {
                EXPECT_TRUE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
            }
            EXPECT_EQ(leaked(), QString());
            EXPECT_EQ(testsupport::readFile(ownFolder + QLatin1Char('/') + QFileInfo(picture).fileName()), mine);
            // Every name resolved for the album's files was resolved beneath its own files folder.
            for (const QString& r : std::as_const(resolved)) {
                if (r.startsWith(files))
                    EXPECT_FALSE(r.contains(QStringLiteral("私物"))) << r.toStdString();
                EXPECT_FALSE(r.startsWith(ownFolder)) << r.toStdString();
            }
            EXPECT_TRUE(session.isOpen());
            EXPECT_EQ(session.albumFilePath(), site);
        }
    }
}

// The row where `Photo` is exchanged for a link to the user's folder after the open: the shown picture asks the
// handle the session holds for "Photo/P0000001.JPG", which refuses it as a link out, naming it; the user's picture
// of that name is never opened.
TEST_F(HandleTest, APhotoFolderExchangedAfterTheOpenIsRefusedByTheHeldHandle)
{
    std::shared_ptr<const AlbumFiles> held = session.files();
    ASSERT_TRUE(held);
    ASSERT_TRUE(QDir().rename(files + QStringLiteral("Photo"), files + QStringLiteral("Photo.old")));
    ASSERT_TRUE(QFile::link(ownFolder, files + QStringLiteral("Photo")));
    resolved.clear();
    const PhotoPtr photo = session.album()->photoList()->items().first();
    PictureFile file(photo->PhotoFullPath());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.reason(), kLeadsOutOfAlbumText);
    EXPECT_EQ(resolved, QStringList{held->folder() + QStringLiteral("|Photo/P0000001.JPG|") + QString::number(ELOOP)});
    QFile::remove(files + QStringLiteral("Photo"));
    ASSERT_TRUE(QDir().rename(files + QStringLiteral("Photo.old"), files + QStringLiteral("Photo")));
    // The handle goes with the close.
    const std::weak_ptr<const AlbumFiles> gone = held;
    held.reset();
    session.closeSilently();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(session.files());
    EXPECT_FALSE(AlbumFiles::heldFor(files + QStringLiteral("Photo/P0000001.JPG")));
}

// A received album whose files folder is a link to the user's own album of that name is refused naming the folder,
// before anything of it is read or written: the user's album gains no backup generation and loses no photo.
TEST_F(HandleTest, AnAlbumWhoseFilesFolderIsALinkIsNotOpened)
{
    session.closeSilently();
    const QString received = state.dir() + QStringLiteral("/受領/現場A.qma");
    QDir().mkpath(QFileInfo(received).absolutePath());
    ASSERT_TRUE(QFile::copy(site, received));
    const QString linked = QDir::cleanPath(filesFolder(received));
    ASSERT_TRUE(QFile::link(QDir::cleanPath(files), linked));
    const QStringList before = QDir(files + QStringLiteral("BackUp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    seam.clear();
    session.setOpenMode(OpenMode::OpenAlbum);
    EXPECT_NE(session.openFile(received), Result::Done);
    EXPECT_FALSE(session.isOpen());
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seam.texts().first().contains(linked)
                || seam.texts().first().contains(QDir::toNativeSeparators(linked)))
        << seam.texts().first().toStdString();
    EXPECT_EQ(QDir(files + QStringLiteral("BackUp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QFileInfo::exists(files + QStringLiteral("Photo/P0000001.JPG")));
}

} // namespace album_AlbumFilesHandleTest
