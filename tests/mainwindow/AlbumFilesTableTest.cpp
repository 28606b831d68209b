// One table over the album's files handle: each name of an album - its files folder, each sub-folder, a photo, a
// thumbnail, a drawing and the database - made a link out of the album (to the user's own files of the same names), a
// link that stays inside the files folder, or a FIFO, and each thing the user does with the album run as the window
// runs it: the open (the name made before it), and after the open the save, save as, album copy, backup into a
// folder, split backup, delivery export, data check, 撮影日付取得, PDF print and viewer (the name exchanged between the
// open and the command). Nothing of the user's files is read (no copy, export or album row holds their bytes or their
// date) or written (the user's folder as it was), a link inside still works, every refusal names the file, and no row
// waits on a FIFO. Besides, the copies from the menus while the database's name keeps being exchanged for a link.
#include "album/AlbumFolderBackup.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "delivery/AlbumExportXML.h"
#include "delivery/ExportRules.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"
#include "ui/PdfPrinter.h"
#include "ui/PhotoViewer.h"

#include "AlbumLifecycleFixture.h"
#include "HostileFiles.h"
#include "TestSupport.h"

#include "../photolist/ImageFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <sys/stat.h>

namespace mainwindow_AlbumFilesTableTest {

// The name of the album made a link or a FIFO.
enum class Subject { FilesFolder, Photo, Stamp, Draft, Board, BackUp, PhotoFile, Thumbnail, Drawing, Database };
enum class Kind { LinkOut, LinkInside, Fifo };

struct Row {
    Subject subject;
    Kind kind;
};

const char* subjectName(Subject s)
{
    switch (s) {
    case Subject::FilesFolder: return "FilesFolder";
    case Subject::Photo: return "PhotoFolder";
    case Subject::Stamp: return "StampFolder";
    case Subject::Draft: return "DraftFolder";
    case Subject::Board: return "BoardFolder";
    case Subject::BackUp: return "BackUpFolder";
    case Subject::PhotoFile: return "Photo";
    case Subject::Thumbnail: return "Thumbnail";
    case Subject::Drawing: return "Drawing";
    case Subject::Database: return "Database";
    }
    return "";
}

const char* kindName(Kind k)
{
    switch (k) {
    case Kind::LinkOut: return "LinkOut";
    case Kind::LinkInside: return "LinkInside";
    case Kind::Fifo: return "Fifo";
    }
    return "";
}

// The names a picture of the album is read from (the data check reads the photos and the drawings).
bool touchesPicture(Subject s)
{
    return s == Subject::Photo || s == Subject::Draft || s == Subject::PhotoFile || s == Subject::Drawing;
}

bool isFolder(Subject s)
{
    return s == Subject::FilesFolder || s == Subject::Photo || s == Subject::Stamp || s == Subject::Draft
        || s == Subject::Board || s == Subject::BackUp;
}

// The bytes every file of the user's own carries: a copy, an export or a backup holding them read the user's file.
const QByteArray kUserMark = "USER-OWN-FILE-";

// Copies the folder `from` with everything in it to `to`.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString target = to + f.absoluteFilePath().mid(from.size());
        if (f.isDir())
            QDir().mkpath(target);
        else
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), target)) << target.toStdString();
    }
}

// An operation on the album, run as the user runs it. `done`: it did its work; `told`: what it said (the boxes, and
// the reasons a window showed in place of a picture or a finding).
struct Outcome {
    bool done = false;
    QStringList told;
};

class AlbumFilesTable : public AlbumLifecycle, public ::testing::WithParamInterface<Row> {
public:
    QString site;
    QString files;    // the album's files folder, no trailing "/"
    QString own;      // the user's own folder beside the album
    QString ownFiles; // the user's own album's files folder of the same name (what a linked files folder leads to)
    QString photoKey;
    QString stampName;    // the photo's thumbnail's file name
    QStringList resolved; // every name a handle resolved: "<folder>|<name>|<error>"
    int round = 0;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        setPrinterInstalledProbe([] { return false; });
        site = dir + QStringLiteral("/現場/現場T.qma");
        ASSERT_NO_FATAL_FAILURE(startNewAlbum(site));
        files = QDir::cleanPath(filesFolder(site));
        // A photo with its shooting date, its thumbnail, a drawing, a blackboard picture.
        const QString shot = dir + QStringLiteral("/in/shot.jpg");
        fixtures::write(shot, fixtures::encode(fixtures::twoColourImage(64, 48), "JPEG"));
        fixtures::setExif(shot, "Exif.Photo.DateTimeOriginal", "2020:04:30 09:06:16");
        const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(shot);
        ASSERT_TRUE(photo);
        photoKey = photo->key();
        stampName = QFileInfo(photo->StampFullPath()).fileName();
        ASSERT_TRUE(QFileInfo(photo->PhotoFullPath()).isFile());
        ASSERT_TRUE(QFileInfo(photo->StampFullPath()).isFile());
        fixtures::write(files + QStringLiteral("/Draft/D0000001.JPG"),
                        fixtures::encode(fixtures::twoColourImage(32, 24), "JPEG"));
        addDrawing(photo, QStringLiteral("D0000001.JPG"));
        QDir().mkpath(files + QStringLiteral("/Board"));
        QDir().mkpath(files + QStringLiteral("/BackUp"));
        fixtures::write(files + QStringLiteral("/Board/P0000001.BMP"),
                        fixtures::encode(fixtures::twoColourImage(16, 16), "BMP"));
        window->DispatchCommand(QStringLiteral("FileSave"));
        // The drawing's row (as the photo information's drawing list writes it): the photo's delete takes its file
        // with it.
        session().database()->execute(
            QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (1, ?, 'D0000001.JPG')"),
            {photoKey.mid(1).toInt()});
        SqlStatement rows = session().database()->prepare(QStringLiteral("SELECT count(*) FROM DRAFTT"));
        ASSERT_TRUE(rows.next());
        ASSERT_EQ(rows.integer(0), 1);
        // The user's own files: of the same names, each carrying the user's bytes and the user's date.
        own = dir + QStringLiteral("/私物");
        ownFiles = own + QStringLiteral("/現場T.Files");
        copyFolder(files, ownFiles);
        for (const QString& name : {QStringLiteral("Photo/") + subjectFileName(Subject::PhotoFile),
                                    QStringLiteral("Stamp/") + subjectFileName(Subject::Thumbnail),
                                    QStringLiteral("Draft/D0000001.JPG"), QStringLiteral("Board/P0000001.BMP")}) {
            const QString mine = ownFiles + QLatin1Char('/') + name;
            fixtures::write(mine, fixtures::encode(fixtures::twoColourImage(64, 48), "JPEG"));
            if (name.endsWith(QStringLiteral(".JPG")))
                fixtures::setExif(mine, "Exif.Photo.DateTimeOriginal", "1999:09:09 09:09:09");
            QFile f(mine);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(kUserMark + name.toUtf8());
        }
        seam.clear();
        setAlbumFilesRecorder([this](const QString& folder, const QString& name, int error) {
            resolved << folder + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(error);
        });
    }

    void TearDown() override
    {
        setAlbumFilesRecorder({});
        setPrinterInstalledProbe({});
        AlbumLifecycle::TearDown();
    }

    PhotoPtr photo() const { return window->album()->photoList()->Item(photoKey); }

    void addDrawing(const PhotoPtr& photo, const QString& fileName)
    {
        DraftList& drafts = *window->album()->photoList()->draftList();
        const DraftPtr d = drafts.Add();
        d->setKey(StripExtension(fileName));
        d->setDraftFileName(fileName);
        for (const auto& [key, value] :
             {std::pair{QStringLiteral("参考図ファイル名001"), fileName},
              std::pair{QStringLiteral("参考図ファイル日本語名001"), QStringLiteral("平面図")},
              std::pair{QStringLiteral("参考図タイトル001"), QStringLiteral("平面図")}})
            if (const PropertyPtr p = photo->propertyList()->Item(key))
                p->setValue(value);
        window->album()->Dirty(true);
    }

    QString subjectFileName(Subject s) const
    {
        switch (s) {
        case Subject::PhotoFile: return photoKey + QStringLiteral(".JPG");
        case Subject::Thumbnail: return stampName;
        case Subject::Drawing: return QStringLiteral("D0000001.JPG");
        default: return QString();
        }
    }

    // The subject's name inside the files folder ("" the files folder itself).
    QString relative(Subject s) const
    {
        switch (s) {
        case Subject::FilesFolder: return QString();
        case Subject::Photo: return QStringLiteral("Photo");
        case Subject::Stamp: return QStringLiteral("Stamp");
        case Subject::Draft: return QStringLiteral("Draft");
        case Subject::Board: return QStringLiteral("Board");
        case Subject::BackUp: return QStringLiteral("BackUp");
        case Subject::PhotoFile: return QStringLiteral("Photo/") + subjectFileName(s);
        case Subject::Thumbnail: return QStringLiteral("Stamp/") + subjectFileName(s);
        case Subject::Drawing: return QStringLiteral("Draft/") + subjectFileName(s);
        case Subject::Database: return QFileInfo(database(site)).fileName();
        }
        return QString();
    }
    QString subjectPath(Subject s) const
    {
        return relative(s).isEmpty() ? files : files + QLatin1Char('/') + relative(s);
    }
    QString keptPath(Subject s) const
    {
        // Set aside beside its place, inside the files folder (the files folder itself beside the album).
        const QString path = subjectPath(s);
        return s == Subject::FilesFolder
            ? path + QStringLiteral(".real")
            : QFileInfo(path).path() + QStringLiteral("/real-") + QFileInfo(path).fileName();
    }

    // Whether `told` names the subject: by its name, or, for a folder, by a file of the album below it.
    bool namesTheFile(Subject s, const QString& told) const
    {
        if (told.contains(QFileInfo(subjectPath(s)).fileName()))
            return true;
        if (!isFolder(s))
            return false;
        return told.contains(files) || std::any_of(std::begin(kBelow), std::end(kBelow), [&](Subject f) {
                   return told.contains(subjectFileName(f))
                       && (s == Subject::FilesFolder || relative(f).startsWith(relative(s)));
               });
    }
    static constexpr Subject kBelow[] = {Subject::PhotoFile, Subject::Thumbnail, Subject::Drawing};

    // Puts the row's kind at the subject's name; the album's own stays aside, inside the files folder.
    void make(Row row)
    {
        const QString path = subjectPath(row.subject);
        const QString kept = keptPath(row.subject);
        ASSERT_TRUE(QDir().rename(path, kept)) << path.toStdString();
        switch (row.kind) {
        case Kind::LinkOut: {
            const QString rel = relative(row.subject);
            const QString target = rel.isEmpty() ? ownFiles : ownFiles + QLatin1Char('/') + rel;
            ASSERT_TRUE(QFile::link(target, path));
            break;
        }
        case Kind::LinkInside:
            // A relative link to the album's own, set aside inside the folder.
            ASSERT_TRUE(QFile::link(QFileInfo(kept).fileName(), path));
            break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        }
    }
    void restore(Row row)
    {
        const QString path = subjectPath(row.subject);
        // (A deleted photo took the link or the FIFO at its name with it.)
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
        ASSERT_TRUE(QDir().rename(keptPath(row.subject), path));
    }

    // What the user's own folder holds: every file's name, bytes and time.
    QStringList ownState() const
    {
        QStringList state;
        QDirIterator it(own, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            state << f.filePath() + QLatin1Char('|') + QString::number(f.lastModified().toMSecsSinceEpoch())
                    + QLatin1Char('|')
                    + (f.isFile() ? QString::fromLatin1(
                           QCryptographicHash::hash(testsupport::readFile(f.filePath()), QCryptographicHash::Sha1)
                               .toHex())
                                  : QString());
        }
        state.sort();
        return state;
    }

    // A file outside the user's folder that holds the user's bytes ("" none).
    QString leaked() const
    {
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.isSymLink() || f.absoluteFilePath().startsWith(own + QLatin1Char('/')) || !f.isFile())
                continue;
            if (testsupport::readFile(f.absoluteFilePath()).contains(kUserMark))
                return f.absoluteFilePath();
        }
        return QString();
    }

    // The window back on the album, all as it was, after an operation that closed it or went on with a copy.
    void backOnTheAlbum()
    {
        if (window->isAlbumOpen() && session().albumFilePath() == site)
            return;
        seam.answer(MsgResult::Yes);
        window->Command_FileOpen(site);
        ASSERT_TRUE(window->isAlbumOpen()) << seam.texts().join('|').toStdString();
        ASSERT_EQ(session().albumFilePath(), site);
    }

    Outcome open(Row row)
    {
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(window->Command_FileClose());
        make(row);
        seam.clear();
        window->Command_FileOpen(site);
        return {window->isAlbumOpen(), seam.texts()};
    }
    Outcome save()
    {
        window->album()->Dirty(true);
        window->DispatchCommand(QStringLiteral("FileSave"));
        return {seam.texts().isEmpty(), seam.texts()};
    }
    Outcome saveAs()
    {
        const QString target = dir + QStringLiteral("/別名%1/別名.qma").arg(round);
        QDir().mkpath(QFileInfo(target).path());
        seam.answerSave(target);
        window->DispatchCommand(QStringLiteral("FileSaveAs"));
        return {window->isAlbumOpen() && session().albumFilePath() == target, seam.texts()};
    }
    Outcome albumCopy()
    {
        const QString target = dir + QStringLiteral("/写し%1/写し.qma").arg(round);
        QDir().mkpath(QFileInfo(target).path());
        seam.answerSave(target);
        window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger();
        return {QFileInfo(target).isFile(), seam.texts()};
    }
    Outcome backup()
    {
        const QString to = dir + QStringLiteral("/控え%1").arg(round);
        QDir().mkpath(to);
        const bool done = BackupAlbumToFolder({site, &session().album()->databaseConnection()}, to) == BackupEnd::Done;
        return {done, seam.texts()};
    }
    Outcome splitBackup()
    {
        const QString to = dir + QStringLiteral("/分割%1").arg(round);
        QDir().mkpath(to);
        const bool done = SplitBackupToFolder({site, &session().album()->databaseConnection()}, to, 650.0 * 1024 * 1024)
            == BackupEnd::Done;
        return {done, seam.texts()};
    }
    Outcome exportAlbum()
    {
        const QString out = dir + QStringLiteral("/納品先%1").arg(round);
        bool shown = false;
        const QStringList told = exportThroughWindow(out, &shown);
        EXPECT_TRUE(shown);
        return {QFileInfo::exists(out + QStringLiteral("/納品/disk1/PHOTO/PHOTO.XML")), told};
    }
    Outcome dataCheck()
    {
        frm_Check* check = DataCheckEntry::Command_ToolCheck(window->album(), QString(), {}, window.get());
        if (!check)
            return {false, seam.texts()};
        check->chkPixel->setChecked(true);
        check->txtPixel0->setText(QStringLiteral("1"));
        check->txtPixel1->setText(QStringLiteral("99999999"));
        check->chkExif->setChecked(true);
        const CheckRunResult result = check->cmd_Check_Click();
        Outcome outcome{result.status == CheckRunStatus::Completed, seam.texts() + checkRows(*check)};
        check->cmd_Close_Click();
        return outcome;
    }
    Outcome shootingDate()
    {
        // The photo's folder shown in the list, as a click on it in the tree shows it.
        ListPhotoFolderCtl* pane = window->ocxListPhotoFolder();
        PhotoListNode node;
        node.FullPath = node.Key = node.Text = photo()->FolderKey();
        pane->setCurrentNode(node);
        QApplication::processEvents();
        CellGrid* grid = pane->grid();
        bool selected = false;
        for (int r = 1; r <= grid->MaxRows() && !selected; ++r) {
            grid->setActiveCell(3, r);
            grid->setSelBlock({-1, r, -1, r});
            selected = pane->selectedPhotoKeys() == QStringList{photoKey};
        }
        EXPECT_TRUE(selected);
        // Another date first: the command done gives the photo its own shooting date again.
        photo()->propertyList()->Item(QStringLiteral("撮影年月日"))->setValue(QStringLiteral("2001-01-01"));
        pane->Command_mnuPhotoExifget();
        const QString date = photo()->propertyList()->Item(QStringLiteral("撮影年月日"))->text();
        EXPECT_NE(date, QStringLiteral("1999-09-09"));
        return {date == QStringLiteral("2020-04-30"), seam.texts()};
    }
    Outcome pdf()
    {
        const bool printed = printDirectTo(dir + QStringLiteral("/印刷%1.pdf").arg(round));
        return {printed && seam.texts().isEmpty(), seam.texts()};
    }
    // The photo deleted with its files (as the list's delete command does) and the album saved.
    Outcome deletePhoto()
    {
        const bool removed = window->album()->photoList()->Remove(photo());
        window->DispatchCommand(QStringLiteral("FileSave"));
        return {removed && seam.texts().isEmpty(), seam.texts()};
    }
    Outcome viewer()
    {
        QString why;
        const QImage shown = DecodeImageToFit(photo()->PhotoFullPath(), QSize(200, 150), &why);
        Outcome outcome{!shown.isNull(), seam.texts()};
        if (!why.isEmpty())
            outcome.told << photo()->PhotoFullPath() + QStringLiteral(": ") + why;
        return outcome;
    }
};

struct Operation {
    const char* name;
    Outcome (AlbumFilesTable::*run)();
};

TEST_P(AlbumFilesTable, NothingOutsideIsReadOrWrittenLinksInsideWorkAndRefusalsNameTheFile)
{
    const Row row = GetParam();
    const Operation operations[] = {
        {"save", &AlbumFilesTable::save},
        {"album copy", &AlbumFilesTable::albumCopy},
        {"backup", &AlbumFilesTable::backup},
        {"split backup", &AlbumFilesTable::splitBackup},
        {"export", &AlbumFilesTable::exportAlbum},
        {"data check", &AlbumFilesTable::dataCheck},
        {"撮影日付取得", &AlbumFilesTable::shootingDate},
        {"PDF", &AlbumFilesTable::pdf},
        {"viewer", &AlbumFilesTable::viewer},
        {"save as", &AlbumFilesTable::saveAs},
        {"delete photo", &AlbumFilesTable::deletePhoto},
        {"open", nullptr},
    };
    const QStringList ownBefore = ownState();
    const QString named = QFileInfo(subjectPath(row.subject)).fileName();
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        ++round;
        seam.clear();
        resolved.clear();
        QElapsedTimer timer;
        timer.start();
        Outcome outcome;
        if (op.run) {
            make(row);
            if (HasFatalFailure())
                return;
            seam.clear();
            outcome = (this->*op.run)();
        } else {
            outcome = open(row);
        }
        // No row waits: a FIFO is named at once, never opened to wait on a writer.
        EXPECT_LT(timer.elapsed(), 20000);
        restore(row);
        const QString told = outcome.told.join(QStringLiteral(" | "));
        // TABLE_TRACE=1 prints every cell: the operation, whether it did its work, and what it said.
        if (qEnvironmentVariableIsSet("TABLE_TRACE"))
            std::cerr << op.name << ": " << (outcome.done ? "done" : "not done") << " | " << told.toStdString() << "\n";
        if (row.kind == Kind::LinkInside && row.subject == Subject::BackUp
            && (op.run == nullptr || op.run == &AlbumFilesTable::splitBackup)) {
            // The generations are written through a "BackUp" that stays inside the files folder: the open takes it
            // (and the split backup, which makes the open's check, too).
            EXPECT_TRUE(outcome.done) << told.toStdString();
        } else if (row.kind == Kind::LinkInside && !isFolder(row.subject)) {
            // A file that is a link staying inside the files folder is read through it. (A folder's name that is a
            // link is refused, named, by the open and by the copies, wherever it leads.)
            EXPECT_TRUE(outcome.done) << told.toStdString();
        } else if (!outcome.done) {
            // Whatever is refused is named: the name itself, or a file of the album below it.
            EXPECT_TRUE(namesTheFile(row.subject, told)) << told.toStdString();
        }
        // The data check names what it did not read: a photo by its row and file, a drawing by its row and place.
        if (op.run == &AlbumFilesTable::dataCheck && row.kind != Kind::LinkInside && touchesPicture(row.subject))
            EXPECT_TRUE(namesTheFile(row.subject, told) || told.contains(QStringLiteral("参考図ファイル名1")))
                << told.toStdString();
        // Nothing of the user's was read into the album, its copies and outputs, nor written.
        EXPECT_EQ(leaked(), QString());
        EXPECT_EQ(ownState(), ownBefore);
        for (const QString& r : std::as_const(resolved))
            EXPECT_FALSE(r.startsWith(own)) << r.toStdString();
        backOnTheAlbum();
        if (HasFatalFailure())
            return;
    }
}

std::vector<Row> allRows()
{
    std::vector<Row> rows;
    for (const Subject s :
         {Subject::FilesFolder, Subject::Photo, Subject::Stamp, Subject::Draft, Subject::Board, Subject::BackUp,
          Subject::PhotoFile, Subject::Thumbnail, Subject::Drawing, Subject::Database})
        for (const Kind k : {Kind::LinkOut, Kind::LinkInside, Kind::Fifo})
            rows.push_back({s, k});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryNameEveryKind, AlbumFilesTable, ::testing::ValuesIn(allRows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(subjectName(info.param.subject)) + kindName(info.param.kind);
                         });

// The album's settings file exchanged for a link since the open - to the user's own file of that name elsewhere, or to
// the album's own set aside beside it - is no file of the album to copy: save as, the album copy, the backup into a
// folder and the split backup each refuse it in one box naming it and why (save as and the album copy at the save
// that comes first); nothing of the copy is left at the target
// and the user's file is neither read nor changed.
class AlbumFileLink : public AlbumFilesTable {};

TEST_F(AlbumFileLink, TheCopiesRefuseALinkAtTheAlbumFile)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString mine = own + QStringLiteral("/現場T.qma");
    testsupport::writeFile(mine, kUserMark + "album file");
    const QStringList ownBefore = ownState();
    const QString kept = QFileInfo(site).path() + QStringLiteral("/real-現場T.qma");
    struct Way {
        const char* name;
        Outcome (AlbumFilesTable::*run)();
        const char* target; // the folder it writes into, "<name><round>" beside the album's
    };
    const Way ways[] = {
        {"save as", &AlbumFilesTable::saveAs, "別名"},
        {"album copy", &AlbumFilesTable::albumCopy, "写し"},
        {"backup", &AlbumFilesTable::backup, "控え"},
        {"split backup", &AlbumFilesTable::splitBackup, "分割"},
    };
    for (const bool inside : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (inside ? " / a link beside" : " / a link out"));
            ++round;
            ASSERT_TRUE(QDir().rename(site, kept));
            ASSERT_TRUE(QFile::link(inside ? QFileInfo(kept).fileName() : mine, site));
            seam.clear();
            const Outcome outcome = (this->*way.run)();
            ASSERT_TRUE(QFile::remove(site));
            ASSERT_TRUE(QDir().rename(kept, site));
            EXPECT_FALSE(outcome.done);
            ASSERT_EQ(outcome.told.size(), 1) << outcome.told.join('|').toStdString();
            EXPECT_TRUE(outcome.told.first().contains(QDir::toNativeSeparators(site)))
                << outcome.told.first().toStdString();
            // (Save as and the album copy write the copy's album file from the album as it is now, and take the file
            // at the album's name as the copy of it would, never through a link.)
            EXPECT_TRUE(outcome.told.first().contains(QStringLiteral("シンボリックリンクのため、コピーしません。"))
                        || outcome.told.first().contains(platform::linkRefusalText(site)))
                << outcome.told.first().toStdString();
            const QString target = dir + QLatin1Char('/') + QString::fromUtf8(way.target) + QString::number(round);
            EXPECT_TRUE(QDir(target).isEmpty()) << target.toStdString();
            EXPECT_EQ(leaked(), QString());
            EXPECT_EQ(ownState(), ownBefore);
            backOnTheAlbum();
            if (HasFatalFailure())
                return;
        }
    }
}

// The album copy and save as from the main window's menus, while the database's name is exchanged again and again
// with a link to another album's database during the copy: the one box after the copy is "保存しました。" and the copy
// holds the album's own rows (its one photo, never the other's none), or the one box refuses the copy naming the
// database.
class DatabaseNameExchanged : public AlbumLifecycle {};

TEST_F(DatabaseNameExchanged, TheMenusCopyTheAlbumsOwnDatabase)
{
    const QString site = dir + QStringLiteral("/現場/現場T.qma");
    QDir().mkpath(dir + QStringLiteral("/現場"));
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString shot = dir + QStringLiteral("/in/shot.jpg");
    fixtures::write(shot, fixtures::encode(fixtures::twoColourImage(64, 48), "JPEG"));
    ASSERT_TRUE(window->photoListManager()->AddPhotoFromFile(shot));
    window->DispatchCommand(QStringLiteral("FileSave"));
    const QString database = AlbumDatabasePath(site, false);
    const QString other = dir + QStringLiteral("/他/他.db");
    ASSERT_TRUE(CreateAlbumDatabase(other));
    const QString link = database + QStringLiteral(".exchanged");
    ASSERT_TRUE(QFile::link(other, link));
    const auto photoRows = [](const QString& path) {
        DbHandle db;
        return ConnectDBShared(path, db) ? GetRecordCount(*db, QStringLiteral("PHOTOT")) : -1;
    };
    ASSERT_EQ(photoRows(other), 0);

    struct Way {
        const char* name;
        std::function<void()> run;
    };
    const Way ways[] = {
        {"album copy", [this] { window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger(); }},
        {"save as", [this] { window->DispatchCommand(QStringLiteral("FileSaveAs")); }},
    };
    int round = 0;
    for (const Way& way : ways) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            SCOPED_TRACE(std::string(way.name) + " / " + std::to_string(repeat));
            const QString target = dir + QStringLiteral("/写し%1/写し.qma").arg(++round);
            QDir().mkpath(QFileInfo(target).absolutePath());
            testsupport::NameExchanger exchanger(database, link);
            setFaultPointHook([&exchanger](const char* point) {
                if (qstrcmp(point, "copy.building") == 0)
                    exchanger.start();
                else if (qstrcmp(point, "copy.placed") == 0)
                    exchanger.stop();
            });
            seam.clear();
            seam.answerSave(target);
            way.run();
            exchanger.stop();
            setFaultPointHook({});
            EXPECT_GT(exchanger.exchanges(), 0);
            QStringList boxes;
            for (const MessageRequest& m : seam.messages())
                if ((m.style & MB::ButtonMask) == MB::OKOnly)
                    boxes << m.text;
            ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
            if (boxes.first() == QStringLiteral("保存しました。"))
                EXPECT_EQ(photoRows(AlbumDatabasePath(target, false)), 1);
            else
                EXPECT_TRUE(boxes.first().contains(QDir::toNativeSeparators(database))) << boxes.first().toStdString();
            // Back on the album (save as went on with the copy).
            if (session().albumFilePath() != site) {
                seam.answer(MsgResult::Yes);
                window->Command_FileOpen(site);
            }
            ASSERT_EQ(session().albumFilePath(), site);
            EXPECT_EQ(photoRows(database), 1);
        }
    }
    QFile::remove(link);
}

} // namespace mainwindow_AlbumFilesTableTest
