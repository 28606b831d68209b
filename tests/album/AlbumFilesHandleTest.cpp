// The open album's files handle, from the session's side: held from the open to the close, and every file of the
// album the copies (save as, album copy, backup into a folder, split backup) and the shown pictures read opened
// beneath it. A photo, thumbnail or drawing that is a link out of the album, and a sub-folder exchanged for a link to
// the user's folder after the open, are refused naming the file and nothing of what they lead to is read or copied;
// links that stay inside the files folder are followed. An album whose files folder is a link is not opened.
#include "album/AlbumSession.h"

#include "AlbumFileFixture.h"
#include "HostileFiles.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumFolderBackup.h"
#include "album/AlbumTrust.h"
#include "common/AlbumFiles.h"
#include "common/PictureFileCheck.h"
#include "common/ShownImage.h"
#include "common/StringFunctions.h"
#include "imaging/EditedImageFile.h"
#include "photolist/PhotoListManager.h"
#include "platform/FaultPoints.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QMap>
#include <QScopeGuard>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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

// ---- The writers -------------------------------------------------------------------------------------------------

// How the folder a writer writes in is changed between the open and the write.
enum class Change {
    FolderOut,    // the folder exchanged for a link to the user's folder
    FileOut,      // the file written a link to the user's file (the backup: the files folder itself exchanged for a
                  // link to the user's folder, the album's own folder renamed away)
    FolderInside, // the folder exchanged for a link to a folder inside the files folder
};

// A writer of the open album's files: the folder it writes in, the file it writes there, and the write itself (true
// when done; the text of its refusal in `text`, or the name of a file it named itself when done).
struct Writer {
    const char* name;
    const char* folder;
    const char* file;
    std::function<bool(QString* text)> write;
};

// Every file below `folder` with a digest of its bytes (links as "-> target").
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const auto digest = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    };
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        files.insert(f.absoluteFilePath(),
                     f.isSymLink()   ? "-> " + f.symLinkTarget().toUtf8()
                         : f.isDir() ? QByteArray("<folder>")
                                     : digest(testsupport::readFile(f.absoluteFilePath())));
    }
    return files;
}

TEST_F(HandleTest, EveryWriterWritesBeneathTheHandle)
{
    const QString source = state.dir() + QStringLiteral("/取込元/IMG_0001.JPG");
    testsupport::writeFile(source, jpegWith("INTAKE", qRgb(10, 100, 10)));
    const Writer writers[] = {
        {"intake", "Photo", "P0000002.JPG",
         [&](QString* text) {
             PhotoListManager manager;
             manager.setPhotoList(session.album()->photoList().get());
             manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
             const PhotoPtr added = manager.AddPhotoFromFile(source);
             manager.setPhotoList(nullptr);
             if (added)
                 *text = added->PhotoFileName(); // the new photo's name
             return bool(added);
         }},
        {"thumbnail write", "Stamp", "P0000001.BMP",
         [&](QString* text) {
             try {
                 PhotoListManager::MakeStampFile(files + QStringLiteral("Photo/P0000001.JPG"),
                                                 files + QStringLiteral("Stamp/P0000001.BMP"));
                 return true;
             } catch (const AppError& e) {
                 *text = e.description();
                 return false;
             }
         }},
        {"editor save", "Photo", "P0000001.JPG",
         [&](QString* text) {
             QImage edited(16, 8, QImage::Format_RGB32);
             edited.fill(qRgb(5, 6, 7));
             try {
                 EditedImageFile::Save(files + QStringLiteral("Photo/P0000001.JPG"), edited, "jpeg");
                 return true;
             } catch (const AppError& e) {
                 *text = e.description();
                 return false;
             }
         }},
        {"backup generation", "BackUp", nullptr,
         [&](QString*) {
             return AutoBackupAlbum(site, QStringLiteral("b00"), &session.album()->databaseConnection())
                 == BackupResult::Done;
         }},
    };
    const Change changes[] = {Change::FolderOut, Change::FileOut, Change::FolderInside};
    const QString ownSite = ownFolder + QStringLiteral("/現場A.Files"); // the user's own album's files folder
    testsupport::writeFile(ownSite + QStringLiteral("/BackUp/mine.txt"), mine);
    QDir().mkpath(files + QStringLiteral("BackUp"));
    for (const Writer& w : writers) {
        for (const Change change : changes) {
            SCOPED_TRACE(std::string(w.name) + " / " + std::to_string(int(change)));
            const QString folder = files + QLatin1String(w.folder);
            const QString moved = folder + QStringLiteral(".real");
            const bool backup = w.file == nullptr;
            // What is changed, and where the writer's file is then found inside the album.
            QString changed;
            QString original;
            if (change == Change::FileOut && backup) {
                changed = QDir::cleanPath(files);
                original = changed + QStringLiteral(".away");
                ASSERT_TRUE(QDir().rename(changed, original));
                ASSERT_TRUE(QFile::link(ownSite, changed));
            } else if (change == Change::FileOut) {
                changed = folder + QLatin1Char('/') + QLatin1String(w.file);
                original = changed + QStringLiteral(".kept");
                ASSERT_TRUE(QDir().rename(changed, original) || !QFileInfo::exists(changed));
                ASSERT_TRUE(QFile::link(ownFolder + QStringLiteral("/P0000001.JPG"), changed));
            } else {
                changed = folder;
                original = moved;
                ASSERT_TRUE(QDir().rename(folder, moved));
                ASSERT_TRUE(QFile::link(
                    change == Change::FolderOut ? ownFolder : QString::fromLatin1(w.folder) + ".real", folder));
            }
            const auto restore = qScopeGuard([&] {
                QFile::remove(changed);
                QDir().rename(original, changed);
            });
            const QMap<QString, QByteArray> outside = snapshot(ownFolder);
            seam.clear();
            resolved.clear();
            QString text;
            const bool done = w.write(&text);
            // Nothing written outside the album: the user's folder byte for byte as it was.
            EXPECT_EQ(snapshot(ownFolder), outside);
            EXPECT_EQ(leaked(), QString());
            for (const QString& r : std::as_const(resolved))
                EXPECT_FALSE(r.startsWith(ownFolder)) << r.toStdString();
            if (change == Change::FolderInside || (backup && change == Change::FileOut)) {
                // A link that stays inside is followed; the backup goes on in the files folder the album holds.
                EXPECT_TRUE(done) << (text + seam.texts().join(QLatin1Char('|'))).toStdString();
                const QString written = backup
                    ? original + (change == Change::FileOut ? QStringLiteral("/BackUp") : QString())
                    : original + QLatin1Char('/') + (text.isEmpty() ? QLatin1String(w.file) : text);
                if (backup)
                    EXPECT_FALSE(QDir(written).entryList({QStringLiteral("2*")}, QDir::Dirs).isEmpty());
                else
                    EXPECT_TRUE(QFileInfo(written).isFile() && !QFileInfo(written).isSymLink());
                continue;
            }
            EXPECT_FALSE(done);
            if (backup)
                continue; // the open says "バックアップファイルの生成に失敗しました。"
            // The refusal names the file (or the folder that leads out), once.
            if (text.isEmpty()) {
                ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
                text = seam.texts().first();
            } else {
                EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
            }
            const QString named = change == Change::FolderOut ? QDir::cleanPath(folder) : changed;
            EXPECT_TRUE(text.contains(named) || text.contains(QDir::toNativeSeparators(named))) << text.toStdString();
        }
    }
    EXPECT_TRUE(session.isOpen());
}

// ---- The album's database, whatever stands at its name -----------------------------------------------------------

// The photo rows of the album database `path`, read on the connection this process holds to it or on one of its
// own; -1 when it cannot be read.
int photoRows(const QString& path)
{
    DbHandle db;
    if (!ConnectDBShared(path, db))
        return -1;
    SqlStatement rows = db->prepare(QStringLiteral("SELECT count(*) FROM PHOTOT"));
    return rows.next() ? int(rows.integer(0)) : -1;
}

// Every way the open album's database is copied or read for a copy - the album copy, save as, the backup into a
// folder, the split backup, the open's generation - while its name is exchanged, again and again, with a link to
// another album's database: what the copy holds is the album's own database (its one photo, never the other album's
// three), or the copy is refused naming the database. Never "保存しました。" over another album's rows.
TEST_F(HandleTest, TheDatabaseIsCopiedOnlyThroughTheAlbumsConnection)
{
    const QString other = state.dir() + QStringLiteral("/他/他.qma");
    QDir().mkpath(QFileInfo(other).absolutePath());
    {
        Album album;
        createOnDisk(album, other);
        for (int i = 0; i < 3; ++i)
            addPhoto(album, nullptr, {});
        album.CloseAlbum();
    }
    ASSERT_FALSE(HasFatalFailure());
    const QString database = AlbumDatabasePath(site, false);
    ASSERT_EQ(photoRows(AlbumDatabasePath(other, false)), 3);
    // The link the database's name is exchanged with.
    const QString link = database + QStringLiteral(".exchanged");
    ASSERT_TRUE(QFile::link(AlbumDatabasePath(other, false), link));
    const QString backups = state.dir() + QStringLiteral("/控え");

    struct Way {
        const char* name;
        const char* from;  // the point the exchanges begin at (before the call when none)
        const char* until; // the point they end at (after the call when none)
        // Runs the way in round `round`; whether it did its work, and the database its copy holds.
        std::function<bool(int round, QString* copy)> run;
    };
    const Way ways[] = {
        {"album copy", "copy.building", "copy.placed",
         [&](int round, QString* copy) {
             const QString target = state.dir() + QStringLiteral("/写し%1/写し.qma").arg(round);
             QDir().mkpath(QFileInfo(target).absolutePath());
             seam.answerSave(target);
             *copy = AlbumDatabasePath(target, false);
             return session.saveCopyAs() == Result::Done;
         }},
        {"save as", "copy.building", "copy.placed",
         [&](int round, QString* copy) {
             const QString target = state.dir() + QStringLiteral("/別名%1/別名.qma").arg(round);
             QDir().mkpath(QFileInfo(target).absolutePath());
             seam.answerSave(target);
             *copy = AlbumDatabasePath(target, false);
             return session.saveAs() == Result::Done;
         }},
        {"backup into a folder", "copy.building", "copy.placed",
         [&](int round, QString* copy) {
             const QString to = backups + QString::number(round);
             QDir().mkpath(to);
             *copy = to + QStringLiteral("/現場A.Files/現場A.db");
             return BackupAlbumToFolder({session.albumFilePath(), &session.album()->databaseConnection()}, to)
                 == BackupEnd::Done;
         }},
        {"split backup", nullptr, nullptr,
         [&](int round, QString* copy) {
             const QString to = backups + QStringLiteral("分割") + QString::number(round);
             QDir().mkpath(to);
             *copy = to + QStringLiteral("/Media1/現場A.Files/現場A.db");
             return SplitBackupToFolder({session.albumFilePath(), &session.album()->databaseConnection()}, to,
                                        650.0 * 1024 * 1024)
                 == BackupEnd::Done;
         }},
        {"open's generation", "backup.album-file", "backup.database",
         [&](int, QString* copy) {
             session.closeSilently();
             session.setOpenMode(OpenMode::OpenAlbum);
             const bool opened = session.openFile(site) == Result::Done;
             const QDir generations(files + QStringLiteral("BackUp"));
             const QStringList names = SortedGenerations(generations.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
             *copy = names.isEmpty() ? QString()
                                     : generations.filePath(names.last() + QStringLiteral("/現場A.m00"));
             return opened && seam.texts().isEmpty();
         }},
    };
    int round = 0;
    for (const Way& way : ways) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(std::string(way.name) + " / " + std::to_string(repeat));
            ++round;
            seam.clear();
            testsupport::NameExchanger exchanger(database, link);
            setFaultPointHook([&](const char* point) {
                if (way.from && qstrcmp(point, way.from) == 0)
                    exchanger.start();
                if (way.until && qstrcmp(point, way.until) == 0)
                    exchanger.stop();
            });
            if (!way.from)
                exchanger.start();
            QString copy;
            const bool done = way.run(round, &copy);
            exchanger.stop();
            setFaultPointHook({});
            EXPECT_GT(exchanger.exchanges(), 0);
            if (done) {
                EXPECT_EQ(photoRows(copy), 1) << copy.toStdString();
            } else {
                EXPECT_TRUE(seam.texts().join(QLatin1Char('|')).contains(QDir::toNativeSeparators(database)))
                    << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_FALSE(seam.texts().contains(QStringLiteral("保存しました。")));
            }
            // The album goes on as it was (save as went on with the copy: the album is opened again).
            if (session.albumFilePath() != site) {
                session.setOpenMode(OpenMode::OpenAlbum);
                ASSERT_EQ(session.openFile(site), Result::Done) << seam.texts().join(QLatin1Char('|')).toStdString();
            }
            ASSERT_TRUE(session.isOpen());
            EXPECT_EQ(photoRows(database), 1);
        }
    }
    QFile::remove(link);
}

// The files folder exchanged, again and again, with a FIFO while photos of the open album are deleted - their rows in
// one transaction each, which the engine makes durable by flushing the folder of its journal, then their files: each
// delete is done in the folder the album holds, or refused with a box (the engine finding no database at its name),
// and nothing waits on the FIFO.
TEST_F(HandleTest, DeletingPhotosNeverWaitsOnAFifoAtTheFilesFolder)
{
    for (int i = 2; i <= 8; ++i) {
        const PhotoPtr p = addPhoto(*session.album(), nullptr, {});
        testsupport::writeFile(files + QStringLiteral("Photo/") + p->PhotoFileName(), jpegWith("PHOTO", qRgb(9, 9, 9)));
    }
    ASSERT_FALSE(HasFatalFailure());
    const QString folder = QDir::cleanPath(files);
    const QString fifo = folder + QStringLiteral(".fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList deleted;
    const QList<PhotoPtr> photos = session.album()->photoList()->items();
    for (const PhotoPtr& photo : photos) {
        SCOPED_TRACE(photo->PhotoFileName().toStdString());
        // Each delete's is the first transaction since the engine let go of its journal (as after the open): the
        // journal is opened anew, and the engine flushes the folder it stands in.
        session.database()->exec(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA journal_mode = DELETE"));
        seam.clear();
        testsupport::NameExchanger exchanger(folder, fifo);
        exchanger.start();
        bool removed = false;
        testsupport::expectReturnsPromptly({folder, fifo},
                                           [&] { removed = session.album()->photoList()->Remove(photo); });
        exchanger.stop();
        EXPECT_GT(exchanger.exchanges(), 0);
        // Done, or refused with a box (the engine finds no database at its name, or another file there).
        if (removed)
            deleted << photo->PhotoFileName();
        else
            EXPECT_FALSE(seam.texts().isEmpty());
        EXPECT_TRUE(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink());
    }
    ::unlink(QFile::encodeName(fifo).constData());
    // What was deleted is gone from the album the session holds, its row and its photo file; the others stay.
    EXPECT_EQ(photoRows(AlbumDatabasePath(site, false)), 8 - deleted.size());
    for (const QString& name : std::as_const(deleted))
        EXPECT_FALSE(QFileInfo::exists(files + QStringLiteral("Photo/") + name)) << name.toStdString();
}

} // namespace album_AlbumFilesHandleTest
