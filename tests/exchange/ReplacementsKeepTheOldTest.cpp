// Nothing the user has is lost before its replacement is complete: every way the program replaces an album, a copy
// of one, a received mail, an export or an output file over what is there is stopped by the user, fails part-way
// (a photo that cannot be read, a full medium) or is killed, and afterwards - once what runs next (the open of the
// album, the next copy or receive into that folder) has undone what a killed one left - the old stands whole at its
// names, or the new one does: never neither.
#include "../delivery/DeliveryAlbum.h"
#include "../printing/PrintDialogFixture.h"
#include "../printing/PrintFakes.h"

#include "album/AlbumBackup.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFolderBackup.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumSession.h"
#include "album/AlbumSessionRules.h"
#include "album/PartialCopies.h"
#include "album/SplitBackupWriter.h"
#include "common/Clock.h"
#include "common/FileFunctions.h"
#include "delivery/DeliveryExport.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"
#include "exchange/MailReceiver.h"
#include "exchange/MailStore.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/MasterFiles.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/OutsidePrograms.h"
#include "platform/SaveFile.h"
#include "printing/Batchlist.h"
#include "printing/DigestPrintUI.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <cctype>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exchange_ReplacementsKeepTheOldTest {

using namespace printdialog;

enum class Way { Stop, Failure, Kill };

// What the replaced things are on besides: as made (Plain); with the draft of a marker a copy killed while it marked
// them left in each replaced folder (Draft); on a file system that cannot exchange two folders (NoExchange: exFAT,
// vfat), with such a draft too (DraftNoExchange).
enum class Medium { Plain, Draft, NoExchange, DraftNoExchange };

// What stands at the name of the folder a killed replacement set aside when the next run looks: nothing, or a folder
// the user or a sync tool made there again (empty, or holding a file).
enum class AtPlace { Nothing, EmptyFolder, FolderWithFile };

struct Case {
    const char* row;
    Way way;
    const char* kill = ""; // where a kill strikes: a fault point, or kMidway (in the middle of the work)
    Medium medium = Medium::Plain;
    // The medium mounted again between the kill and the next run: every folder and file numbered anew.
    bool mountedAgain = false;
    AtPlace atPlace = AtPlace::Nothing;
};

bool withDraft(Medium m)
{
    return m == Medium::Draft || m == Medium::DraftNoExchange;
}
bool withoutExchange(Medium m)
{
    return m == Medium::NoExchange || m == Medium::DraftNoExchange;
}

QString mediumSuffix(Medium m)
{
    return QLatin1String(withDraft(m) ? "_with_a_draft" : "") + QLatin1String(withoutExchange(m) ? "_no_exchange" : "");
}

const QString kDraftName = kPartialCopyMarkerName + QStringLiteral(".new");

// The device and file number of `path`.
std::pair<quint64, quint64> numbersOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// Gives every folder and file below `folder` (and itself) new numbers, as a medium mounted again does (exFAT and vfat
// number them per mount): where the tools running the tests on an exFAT medium say so, by making the system forget
// them (PICTORUM_TEST_FORGET_NUMBERS: the exFAT driver numbers them anew when they are looked up again); where that
// left `witness` (below `folder`) its numbers, and elsewhere, by making the tree again under the same names, the
// same bytes in it. Fails the test when `witness` kept its numbers.
void mountAgain(const QString& folder, const QString& witness)
{
    const auto before = numbersOf(witness);
    if (qEnvironmentVariableIsSet("PICTORUM_TEST_FORGET_NUMBERS")) {
        ::sync();
        testsupport::writeFile(QStringLiteral("/proc/sys/vm/drop_caches"), "2");
    }
    if (numbersOf(witness) == before) {
        const QString moved = folder + QStringLiteral(".mounting");
        ASSERT_TRUE(QDir().rename(folder, moved));
        const QMap<QString, QByteArray> tree = testsupport::treeOf(moved);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            if (it.value() == "<folder>")
                ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + it.key()));
            else
                testsupport::writeFile(folder + QLatin1Char('/') + it.key(), it.value());
        }
        ASSERT_TRUE(DeleteFolderIfExists(moved));
    }
    EXPECT_NE(numbersOf(witness), before) << witness.toStdString();
}

// The folders in `folder` named as a copy's or as set aside, and what a file system keeps of an open file removed.
QStringList leftIn(const QString& folder)
{
    QStringList left;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.contains(QStringLiteral(".old-")) || name.contains(QStringLiteral(".part-"))
            || name.startsWith(QStringLiteral(".fuse_hidden")) || name.startsWith(platform::kMarkedTemporaryPrefix))
            left << name;
    return left;
}
QStringList leftBeside(const QString& place)
{
    return leftIn(QFileInfo(place).absolutePath());
}

// The files of a folder this process holds open whose path has `part` in it (from /proc/self/fd).
QStringList openFilesWith(const QString& part)
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains(part))
            found << target;
    }
    return found;
}

// Leaves in `folder` the draft of a marker, as a copy killed between the draft's making and its naming does: the
// text that names the folder as set aside, nobody holding it.
void leaveDraft(const QString& folder)
{
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
    testsupport::writeFile(folder + QLatin1Char('/') + kDraftName,
                           "aside " + QByteArray::number(quint64(st.st_dev)) + ' '
                               + QByteArray::number(quint64(st.st_ino)) + '\n');
}

// The markers this process holds open (from /proc/self/fd): a folder removed while one in it is open is kept by a
// file system that keeps open removed files as hidden entries (FUSE).
QStringList openMarkers()
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains(QLatin1Char('/') + kPartialCopyMarkerName))
            found << target;
    }
    return found;
}

const char* const kMidway = "midway";
const char* const kChildRow = "PICTORUM_TEST_REPLACEMENT_ROW";
const char* const kChildKill = "PICTORUM_TEST_REPLACEMENT_KILL";
const char* const kChildRoot = "PICTORUM_TEST_REPLACEMENT_ROOT";
const char* const kChildNoExchange = "PICTORUM_TEST_REPLACEMENT_NO_EXCHANGE";
const char* const kChildOpen = "PICTORUM_TEST_REPLACEMENT_OPEN";
const char* const kChildReady = "PICTORUM_TEST_REPLACEMENT_READY";
const char* const kChildGo = "PICTORUM_TEST_REPLACEMENT_GO";

class ReplacementsKeepTheOld : public PrintDialogFixture, public ::testing::WithParamInterface<Case> {
protected:
    printfakes::RecordingProgress progress;

    // One kind of replacement. Every path is below `root`: the test's own folder, also for the killed child, which
    // replaces what its parent prepared there.
    struct Row {
        const char* name;
        // The names the user has, files or folders (what is compared).
        std::function<QStringList(const QString& root)> names;
        // Makes the old things (in the parent only).
        std::function<void(ReplacementsKeepTheOld& f, const QString& root)> prepare;
        // Runs the replacement; a failure arranged for Way::Failure; calls f.midway() with the state a stop would
        // be asked on, once the work is under way.
        std::function<void(ReplacementsKeepTheOld& f, const QString& root, Way way)> run;
        // "" when the new one stands whole at the names, else what is wrong (for the rows that are killed).
        std::function<QString(ReplacementsKeepTheOld& f, const QString& root)> newWhole;
        // What the program runs next in that place before it looks at the names (after a kill); may be empty.
        std::function<void(const QString& root)> settle;
    };
    static const QList<Row>& rows();
    // The row of that name; null when there is none.
    static const Row* rowNamed(const QString& name);
    // The row of a copy of this album onto the album file `target` (below the root) where an album stands already,
    // made by `copy` (with the copy's last file failing for Way::Failure).
    static Row albumCopy(const char* name, const QString& target,
                         const std::function<void(ReplacementsKeepTheOld& f, const QString& target)>& copy);
    static Row userDatabaseRow(const char* name, const QString& stem);

    // The replacement of the row `row` run in a child process of this test and killed there at its fault point
    // `kill`, below `root`; on a medium that exchanges no two folders in one step when `noExchange`. How the child
    // ended: "killed" when it was.
    static QString killedAtItsPoint(const QString& row, const QString& kill, const QString& root,
                                    bool noExchange = false)
    {
        QList<QPair<QString, QString>> environment{{QString::fromLatin1(kChildRow), row},
                                                   {QString::fromLatin1(kChildKill), kill},
                                                   {QString::fromLatin1(kChildRoot), root}};
        if (noExchange)
            environment.append({QString::fromLatin1(kChildNoExchange), QStringLiteral("1")});
        return testsupport::runChildProcess(QStringLiteral("ReplacementsKeepTheOldChild.KilledAtItsPoint"),
                                            environment);
    }

    // What is done once the work is under way: a stop asked (Way::Stop), or the process killed (in the child).
    std::function<void(ProgressState&)> m_midway;
    bool m_midwayDone = false;
    void midway(ProgressState& state)
    {
        if (m_midwayDone || !m_midway)
            return;
        m_midwayDone = true;
        m_midway(state);
    }

    void SetUp() override
    {
        PrintDialogFixture::SetUp();
        Glob().TempFolder = state.dir() + QStringLiteral("/tmp");
        QDir().mkpath(Glob().TempFolder);
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
    }
    void TearDown() override
    {
        setBackupFileCopier({});
        setFolderExchangeRefused(false);
        setDriveFreeSpaceProbe({});
        setFaultPointHook({});
        mdl_Zelkor::State() = mdl_Zelkor::ImportState{};
        PrintDialogFixture::TearDown();
    }

    // The album's three photos with their picture files, their thumbnails and a name in the export's fifth column;
    // the same bytes in every process.
    void ensurePhotos()
    {
        PhotoList& photos = *album.photoList();
        if (photos.count() == 0)
            addPhotos(3);
        for (int i = 1; i <= photos.count(); ++i) {
            const PhotoPtr p = photos.IndexItem(i);
            p->propertyList()->Item(QStringLiteral("シリアル番号"))->setValue(QStringLiteral("s%1.jpg").arg(i));
            fixtures::writeImage(photos.StampFolder() + p->StampFileName(), fixtures::twoColourImage(16, 12), "BMP");
        }
    }
    // The print dialog of the album's three photos (ensurePhotos) in a free layout of one photo a page, its progress
    // recorded.
    AlbumPrintSettingUI& printDialogOfThePhotos()
    {
        layout(LayoutFormat::Free, 1, 1);
        ensurePhotos();
        AlbumPrintSettingUI& d = open();
        d.setProgressSink(&progress);
        return d;
    }
    QString photoFile(int n) const
    {
        return filesFolder(albumFile) + QStringLiteral("Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
    }

    // What the user has at `names`: each file's bytes, each folder's tree; "<none>" where nothing is.
    static QMap<QString, QByteArray> snapshot(const QStringList& names)
    {
        QMap<QString, QByteArray> found;
        for (const QString& name : names) {
            const QFileInfo info(name);
            if (info.isDir()) {
                const QMap<QString, QByteArray> tree = testsupport::treeOf(name);
                for (auto it = tree.cbegin(); it != tree.cend(); ++it)
                    if (QFileInfo(it.key()).fileName() != kDraftName) // nothing of the user's
                        found.insert(name + QLatin1Char('/') + it.key(), it.value());
                found.insert(name, "<folder>");
            } else {
                found.insert(name, info.exists() ? testsupport::readFile(name) : QByteArray("<none>"));
            }
        }
        return found;
    }

    // Whether the files of `folder` are exactly `names` with the bytes of the files `sources` (besides those named
    // `besides`, looked at apart).
    static QString sameFiles(const QString& folder, const QStringList& names, const QStringList& sources,
                             const QStringList& besides = {})
    {
        QStringList found = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : besides)
            found.removeAll(name);
        if (found != names)
            return folder + QStringLiteral(" holds ") + found.join(QLatin1Char(','));
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (testsupport::readFile(folder + QLatin1Char('/') + names[i]) != testsupport::readFile(sources[i]))
                return folder + QLatin1Char('/') + names[i] + QStringLiteral(" differs");
        }
        return QString();
    }

    // Whether the "_JPG" folder `folder` of an export of this album's three photos holds them under their names in
    // the export's fifth column and lists them as what it wrote (the user's files it holds too, `usersOwn`, looked at
    // apart).
    QString exportedThePhotos(const QString& folder, const QStringList& usersOwn = {}) const
    {
        if (AttributeCsv::ExportedFilesOf(folder) != QSet<QString>{"s1.jpg", "s2.jpg", "s3.jpg"})
            return folder + QStringLiteral(" lists another set of files as the export's");
        return sameFiles(folder, {"s1.jpg", "s2.jpg", "s3.jpg"}, {photoFile(1), photoFile(2), photoFile(3)},
                         usersOwn + QStringList{AttributeCsv::kExportedFilesName});
    }
    // An earlier export into the "_JPG" folder `folder` (of other photos, a drawing and a photo of the extension a
    // ".jpeg" file is taken in under), listing what it wrote, with the user's own folder and a file of the user's that
    // looks like an export's photo (kUsersLookAlike) beside them.
    static void earlierExport(const QString& folder)
    {
        testsupport::writeFile(folder + QStringLiteral("/s1.jpg"), "an earlier photo");
        testsupport::writeFile(folder + QStringLiteral("/P0000002.JPEG"), "an earlier photo taken in from a .jpeg");
        testsupport::writeFile(folder + QStringLiteral("/DRA/d1.jpg"), "an earlier drawing");
        ASSERT_TRUE(AttributeCsv::WriteExportedFiles(folder, {"s1.jpg", "P0000002.JPEG", "DRA/d1.jpg"}));
        testsupport::writeFile(folder + QStringLiteral("/mine/keep.txt"), "the user's own");
        testsupport::writeFile(folder + QLatin1Char('/') + kUsersLookAlike, "the user's look-alike");
    }
    static inline const QString kUsersLookAlike = QStringLiteral("P0000005.JPEG");
    // The CSV export with its photos of this album's photos to "<root>/exp/out.csv", the files of the folder there
    // allowed to go; whether it says it is done.
    bool exportThePhotos(const QString& root)
    {
        seam.clear();
        seam.answer(MsgResult::Yes);
        seam.answerSave(root + QStringLiteral("/exp/out.csv"));
        ensurePhotos();
        return AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true);
    }

    // A copy of this album (its files folder `files` beside the album file `albumPath`) complete at its names.
    QString copiedAlbum(const QString& albumPath, const QString& files) const
    {
        if (!QFileInfo(albumPath).isFile())
            return QStringLiteral("no album file");
        if (QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName))
            return QStringLiteral("still marked");
        return sameFiles(files + QStringLiteral("/Photo"), {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"},
                         {photoFile(1), photoFile(2), photoFile(3)});
    }

    // The command-line CSV import of `control` (the overwrite question answered yes) as the start-up and the open
    // command run it; `afterCheck` runs between the two.
    bool importCsv(const QString& control, ProgressState* state, const std::function<void()>& afterCheck = {})
    {
        seam.answer(MsgResult::Yes);
        if (!mdl_Zelkor::CheckCSVImportFile(control)) {
            ADD_FAILURE() << seam.texts().join(QLatin1Char('|')).toStdString();
            return false;
        }
        if (afterCheck)
            afterCheck();
        Album fresh;
        fresh.setTemplateFolder(testsupport::builtProgramFolder() + QStringLiteral("/Template/"));
        const QString albumPath = mdl_Zelkor::State().CSVImportAlbumPath;
        return mdl_Zelkor::ConvDataZelkorCSVto5(fresh, albumPath, AlbumDatabasePath(albumPath, false), state);
    }
    static void writeControl(const QString& control, const QString& albumPath, const QString& sources,
                             const QStringList& files)
    {
        QStringList lines{albumPath, QStringLiteral("READ"), QStringLiteral("2"),
                          QStringLiteral("フォルダ,ファイル,写真タイトル"), QStringLiteral("写真タイトル")};
        for (const QString& file : files)
            lines << sources + QLatin1Char(',') + file + QStringLiteral(",題");
        testsupport::writeCp932(control, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    static void writeJpegs(const QString& folder, const QStringList& names, Qt::GlobalColor colour)
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        for (const QString& name : names)
            fixtures::writeImage(folder + QLatin1Char('/') + name, image, "JPEG");
    }

    // An album of one photo (bytes "old photo") at `albumPath`, closed: what the user has where a copy goes.
    void oldAlbum(const QString& albumPath)
    {
        Album other;
        createOnDisk(other, albumPath);
        const PhotoPtr p = addPhoto(other, nullptr, {});
        testsupport::writeFile(other.photoList()->PhotoFolder() + p->PhotoFileName(), "old photo");
        ASSERT_TRUE(savePro(other, albumPath));
        other.CloseAlbum();
    }

    // A copy that fails at its last file (the album file it carries).
    static void failTheAlbumFileCopy()
    {
        setBackupFileCopier([](const QString& source, const QString& target) {
            return !target.contains(kPartialCopyMarkerName + QLatin1Char('-'))
                && CopyFileSilent(nullptr, source, target);
        });
    }

    // A received mail "uidL" (its files "p1.jpg" and "p2.jpg", a FIFO besides for `fifo`) stored into the mail store
    // of `data`; the receiver's part played here.
    static void receiveMail(const QString& root, bool fifo, const QString& temp = QString())
    {
        const QString message = root + QStringLiteral("/msg");
        const QString work = temp.isEmpty() ? root + QStringLiteral("/mail-temp") : temp;
        MailReceiver receiver(root + QStringLiteral("/data"), work);
        QDir().mkpath(work);
        receiver.Receive({QStringLiteral("pop.example.jp"), QStringLiteral("site01"), QStringLiteral("c3RvcmVk")},
                         nullptr, [&](const platform::OutsideLaunch& launch) {
                             QString work;
                             for (const QString& line : platform::readLinesCp932(launch.arguments.value(0)))
                                 if (line.startsWith(QStringLiteral("MessageDir,")))
                                     work = line.section(QLatin1Char(','), 1);
                             const QString m1 = work + QStringLiteral("/m1");
                             QDir().mkpath(m1);
                             for (const QString& name : QDir(message).entryList(QDir::Files))
                                 QFile::copy(message + QLatin1Char('/') + name, m1 + QLatin1Char('/') + name);
                             if (fifo)
                                 ::mkfifo(QFile::encodeName(m1 + QStringLiteral("/p3.jpg")).constData(), 0600);
                             testsupport::writeCp932(work + QStringLiteral("/resmail.txt"),
                                                     m1 + QStringLiteral("\r\n"));
                             return true;
                         });
    }
};

ReplacementsKeepTheOld::Row ReplacementsKeepTheOld::albumCopy(
    const char* name, const QString& target, const std::function<void(ReplacementsKeepTheOld&, const QString&)>& copy)
{
    // `target` below the root: the album file; its files folder beside it.
    const auto filesOf = [](const QString& album) { return AlbumFilesFolder(album, false); };
    return {name,
            [=](const QString& root) { return QStringList{root + target, filesOf(root + target)}; },
            [=](ReplacementsKeepTheOld& f, const QString& root) {
                f.ensurePhotos();
                f.oldAlbum(root + target);
            },
            [=](ReplacementsKeepTheOld& f, const QString& root, Way way) {
                f.ensurePhotos();
                if (way == Way::Failure)
                    failTheAlbumFileCopy();
                copy(f, root + target);
            },
            [=](ReplacementsKeepTheOld& f, const QString& root) {
                return f.copiedAlbum(root + target, filesOf(root + target));
            },
            [=](const QString& root) { RemoveDeadPartialCopies(QFileInfo(root + target).absolutePath()); }};
}

// A save as over an album at `stem` + ".qma" whose files folder holds the user's "集計.db" besides the album's own.
ReplacementsKeepTheOld::Row ReplacementsKeepTheOld::userDatabaseRow(const char* name, const QString& stem)
{
    using F = ReplacementsKeepTheOld;
    Row row = albumCopy(name, stem + QStringLiteral(".qma"), [](F& f, const QString& target) {
        AlbumCopyContext context;
        context.connection = &f.album.databaseConnection();
        EXPECT_EQ(CopyAlbumTo(f.albumFile, target, context), AlbumCopyResult::Failed);
    });
    const auto prepare = row.prepare;
    row.prepare = [prepare, stem](F& f, const QString& root) {
        prepare(f, root);
        testsupport::writeFile(root + stem + QStringLiteral(".Files/集計.db"), "the user's own database");
    };
    return row;
}

const ReplacementsKeepTheOld::Row* ReplacementsKeepTheOld::rowNamed(const QString& name)
{
    for (const Row& r : rows())
        if (name == QString::fromUtf8(r.name))
            return &r;
    return nullptr;
}

const QList<ReplacementsKeepTheOld::Row>& ReplacementsKeepTheOld::rows()
{
    using F = ReplacementsKeepTheOld;
    static const QList<Row> table = {
        {"command-line CSV import over an album",
         [](const QString& root) {
             return QStringList{root + QStringLiteral("/out/site.qma"), root + QStringLiteral("/out/site.Files")};
         },
         [](F& f, const QString& root) {
             writeJpegs(root + QStringLiteral("/src"), {"a.jpg", "b.jpg", "c.jpg"}, Qt::darkGreen);
             writeJpegs(root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg", "n3.jpg"}, Qt::darkRed);
             QDir().mkpath(root + QStringLiteral("/out"));
             writeControl(root + QStringLiteral("/old.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/src"), {"a.jpg", "b.jpg", "c.jpg"});
             ASSERT_TRUE(f.importCsv(root + QStringLiteral("/old.csv"), nullptr));
             writeControl(root + QStringLiteral("/ctl.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg", "n3.jpg"});
         },
         [](F& f, const QString& root, Way way) {
             ProgressState state;
             QObject::connect(&state, &ProgressState::changed, [&] {
                 if (state.value() == 1)
                     f.midway(state);
             });
             EXPECT_FALSE(f.importCsv(root + QStringLiteral("/ctl.csv"), &state, [&] {
                 if (way == Way::Failure) { // after the check, the second photo can no longer be read as a file
                     QFile::remove(root + QStringLiteral("/new/n2.jpg"));
                     QDir().mkpath(root + QStringLiteral("/new/n2.jpg"));
                 }
             }));
         },
         [](F&, const QString& root) {
             const QString files = root + QStringLiteral("/out/site.Files");
             if (!QFileInfo(root + QStringLiteral("/out/site.qma")).isFile())
                 return QStringLiteral("no album file");
             if (QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             return sameFiles(files + QStringLiteral("/Photo"), {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"},
                              {root + QStringLiteral("/new/n1.jpg"), root + QStringLiteral("/new/n2.jpg"),
                               root + QStringLiteral("/new/n3.jpg")});
         },
         [](const QString& root) { RemoveDeadPartialCopies(root + QStringLiteral("/out")); }},

        albumCopy("save as over an album", QStringLiteral("/写し/写し.qma"), [](F& f, const QString& target) {
            AlbumCopyContext context;
            context.connection = &f.album.databaseConnection();
            EXPECT_EQ(CopyAlbumTo(f.albumFile, target, context), AlbumCopyResult::Failed);
        }),
        // The album replaced holds a database of the user's besides its own ("集計.db"): the album's own proves the
        // copy that replaced it, the user's is no album's; under a name that holds what a name filter would take for
        // its own marks ("[", "]") as well.
        userDatabaseRow("save as over an album holding the user's database", QStringLiteral("/新/新")),
        userDatabaseRow("save as over an album of a name with brackets holding the user's database",
                        QStringLiteral("/工事[第1期]/工事[第1期]")),
        [] {
            // Nothing stands at the name before.
            Row row = albumCopy("save as to a new name", QStringLiteral("/新名/新名.qma"), [](F& f, const QString& target) {
                AlbumCopyContext context;
                context.connection = &f.album.databaseConnection();
                EXPECT_EQ(CopyAlbumTo(f.albumFile, target, context), AlbumCopyResult::Failed);
            });
            row.prepare = [](F& f, const QString&) { f.ensurePhotos(); };
            return row;
        }(),
        albumCopy("backup into a folder over an earlier backup", QStringLiteral("/backup/Album.qma"),
                  [](F& f, const QString& target) {
                      EXPECT_EQ(BackupAlbumToFolder({f.albumFile, &f.album.databaseConnection()},
                                                    QFileInfo(target).absolutePath()),
                                BackupEnd::Failed);
                  }),

        {"split backup over an earlier medium",
         [](const QString& root) { return QStringList{root + QStringLiteral("/split/Media1")}; },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             testsupport::writeFile(root + QStringLiteral("/split/Media1/Album.qma"), "an earlier medium");
             testsupport::writeFile(root + QStringLiteral("/split/Media1/Album.Files/Photo/P0000001.JPG"), "old photo");
         },
         [](F& f, const QString& root, Way way) {
             f.ensurePhotos();
             if (way == Way::Failure) // the second photo's thumbnail is gone
                 QFile::remove(f.album.photoList()->StampFolder() + QStringLiteral("P0000002.BMP"));
             QObject::connect(&f.progress.state, &ProgressState::changed, [&f] {
                 if (f.progress.state.value() == 1)
                     f.midway(f.progress.state);
             });
             const BackupEnd end = SplitBackupToFolder({f.albumFile, &f.album.databaseConnection()},
                                                       root + QStringLiteral("/split"), 1e12, &f.progress);
             EXPECT_EQ(end, way == Way::Stop ? BackupEnd::Cancelled : BackupEnd::Failed);
         },
         [](F& f, const QString& root) {
             return f.copiedAlbum(root + QStringLiteral("/split/Media1/Album.qma"),
                                  root + QStringLiteral("/split/Media1/Album.Files"));
         },
         [](const QString& root) { SettleKilledMedium(root + QStringLiteral("/split/Media1")); }},

        {"received mail over a folder of its uid",
         [](const QString& root) {
             return QStringList{MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL")};
         },
         [](F&, const QString& root) {
             // A folder of that uid whose uid.txt cannot be read (a folder at its name): it is no stored mail of
             // that uid, but it holds what the user has.
             const QString old = MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL");
             testsupport::writeFile(old + QStringLiteral("/mailinfo.txt"), "From,old@example.jp\r\n");
             testsupport::writeFile(old + QStringLiteral("/p1.jpg"), "old photo");
             QDir().mkpath(old + QStringLiteral("/uid.txt"));
             const QString message = root + QStringLiteral("/msg");
             testsupport::writeFile(message + QStringLiteral("/uid.txt"), "uidL\r\n");
             testsupport::writeFile(message + QStringLiteral("/mailinfo.txt"), "From,new@example.jp\r\n");
             testsupport::writeFile(message + QStringLiteral("/p1.jpg"), "new photo");
             testsupport::writeFile(message + QStringLiteral("/p2.jpg"), "new photo 2");
         },
         [](F&, const QString& root, Way way) { receiveMail(root, way == Way::Failure); },
         [](F&, const QString& root) {
             const QString message = root + QStringLiteral("/msg");
             return sameFiles(MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL"),
                              {"mailinfo.txt", "p1.jpg", "p2.jpg", "uid.txt"},
                              {message + QStringLiteral("/mailinfo.txt"), message + QStringLiteral("/p1.jpg"),
                               message + QStringLiteral("/p2.jpg"), message + QStringLiteral("/uid.txt")});
         },
         [](const QString& root) { RemoveDeadPartialCopies(MailStore::Folder(root + QStringLiteral("/data"))); }},

        {"CSV export of a box with its photos over an earlier export",
         [](const QString& root) {
             return QStringList{root + QStringLiteral("/exp/out.csv"), root + QStringLiteral("/exp/out_JPG")};
         },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             testsupport::writeFile(root + QStringLiteral("/exp/out.csv"), "an earlier export");
             earlierExport(root + QStringLiteral("/exp/out_JPG"));
         },
         [](F& f, const QString& root, Way way) {
             f.ensurePhotos();
             if (way == Way::Failure)
                 QFile::remove(f.photoFile(2));
             f.seam.answerSave(root + QStringLiteral("/exp/out.csv"));
             EXPECT_FALSE(AttributeCsv::ExportBox(kUnsortedBoxKey, *f.album.photoList(), true));
         },
         [](F& f, const QString& root) {
             const QString folder = root + QStringLiteral("/exp/out_JPG");
             if (testsupport::readFile(root + QStringLiteral("/exp/out.csv")).startsWith("an earlier"))
                 return QStringLiteral("the earlier CSV");
             if (QFileInfo::exists(folder + QLatin1Char('/') + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             // The user's own folder and file are in the new one, or still in the earlier one set aside beside it.
             for (const QString& own : {QStringLiteral("/mine/keep.txt"), QLatin1Char('/') + kUsersLookAlike}) {
                 bool kept = QFileInfo::exists(folder + own);
                 for (const QString& name :
                      QDir(root + QStringLiteral("/exp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                     kept = kept || QFileInfo::exists(root + QStringLiteral("/exp/") + name + own);
                 if (!kept)
                     return QStringLiteral("the user's ") + own + QStringLiteral(" is gone");
             }
             return f.exportedThePhotos(folder, {kUsersLookAlike});
         },
         [](const QString& root) { AttributeCsv::SettleKilledExport(root + QStringLiteral("/exp/out_JPG")); }},

        {"generation backup pruning the oldest",
         [](const QString& root) {
             QStringList names;
             const QString backup = root + QStringLiteral("/現場/Album.Files/BackUp");
             // A generation being built is no generation (the next backup removes it).
             for (const QString& name : QDir(backup).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                 if (IsGenerationName(name))
                     names << backup + QLatin1Char('/') + name;
             return names;
         },
         [](F& f, const QString& root) {
             for (const char* name : {"20240101_000000", "20240102_000000"}) {
                 const QString g = root + QStringLiteral("/現場/Album.Files/BackUp/") + QLatin1String(name);
                 testsupport::writeFile(g + QStringLiteral("/Album.b00"), "an earlier album file");
                 testsupport::writeFile(g + QStringLiteral("/Album.m00"), "an earlier database");
             }
             // The database is copied through the album's own connection, held by the process that backs it up
             // (this one, or the killed child): this one lets go of its own first.
             f.album.databaseConnection().reset();
         },
         [](F&, const QString& root, Way way) {
             Glob().SystemSettings[Setting::BackUpCount] = QStringLiteral("2");
             if (way == Way::Failure)
                 setBackupFileCopier([](const QString& source, const QString& target) {
                     return !target.endsWith(QStringLiteral(".m00")) && CopyFileSilent(nullptr, source, target);
                 });
             const QString albumPath = root + QStringLiteral("/現場/Album.qma");
             DbHandle held;
             EXPECT_TRUE(ConnectDB(AlbumDatabasePath(albumPath, false), held, albumPath));
             EXPECT_NE(AutoBackupAlbum(albumPath, QStringLiteral("b00"), &held), BackupResult::Done);
         },
         [](F&, const QString& root) {
             const QString backup = root + QStringLiteral("/現場/Album.Files/BackUp");
             QStringList names = SortedGenerations(QDir(backup).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
             if (names.size() != 2 || names.first() != QStringLiteral("20240102_000000"))
                 return QStringLiteral("generations ") + names.join(QLatin1Char(','));
             return sameFiles(backup + QLatin1Char('/') + names.last(), {"Album.b00", "Album.m00"},
                              {root + QStringLiteral("/現場/Album.qma"),
                               AlbumDatabasePath(root + QStringLiteral("/現場/Album.qma"), false)});
         },
         {}},

        {"album file saved",
         [](const QString& root) { return QStringList{root + QStringLiteral("/現場/Album.qma")}; },
         [](F&, const QString&) {},
         [](F& f, const QString&, Way) {
             f.album.setVersion(QStringLiteral("9.9.9")); // something to write
             testsupport::withFileSizeLimit(64, [&f] {
                 EXPECT_FALSE(f.savePro(f.album, f.albumFile));
                 EXPECT_FALSE(f.saveFull(f.album, f.albumFile));
             });
         },
         {},
         {}},

        {"master row file rewritten",
         [](const QString& root) { return QStringList{root + QStringLiteral("/master/MasterRow.ini")}; },
         [](F&, const QString& root) {
             testsupport::writeCp932(root + QStringLiteral("/master/MasterRow.ini"),
                                     QStringLiteral("土工\r\n舗装\r\n"));
         },
         [](F&, const QString& root, Way) {
             testsupport::withFileSizeLimit(4, [&root] {
                 EXPECT_FALSE(UpMasterRow(root + QStringLiteral("/master"), QStringLiteral("舗装"), true));
             });
         },
         {},
         {}},

        {"print-job list saved",
         [](const QString& root) { return QStringList{root + QStringLiteral("/Batch/BatchList.xml")}; },
         [](F&, const QString& root) {
             testsupport::writeFile(root + QStringLiteral("/Batch/BatchList.xml"), "an earlier list");
         },
         [](F&, const QString& root, Way) {
             Batchlist list;
             list.setBatchFolder(root + QStringLiteral("/Batch/"));
             list.setBatchFileName(QStringLiteral("BatchList.xml"));
             const BatchPtr job = list.Add();
             job->setBatchName(QStringLiteral("工事写真"));
             job->setBatchFileName(job->key() + QStringLiteral(".BATCH"));
             testsupport::withFileSizeLimit(8, [&list] { EXPECT_FALSE(list.Save()); });
         },
         {},
         {}},

        {"PDF output over an earlier file",
         [](const QString& root) { return QStringList{root + QStringLiteral("/出力/写真帳.PDF")}; },
         [](F&, const QString& root) {
             testsupport::writeFile(root + QStringLiteral("/出力/写真帳.PDF"), "an earlier PDF");
         },
         [](F& f, const QString& root, Way way) {
             AlbumPrintSettingUI& d = f.printDialogOfThePhotos();
             d.renderer().yield = [&f, &d] {
                 if (!d.RenderToPreview() && d.offscreenDocument().pageCount() == 2)
                     f.midway(f.progress.state);
             };
             f.seam.answerSave(root + QStringLiteral("/出力/写真帳.PDF"));
             if (way == Way::Failure) // the medium fills up
                 testsupport::withFileSizeLimit(64, [&d] { d.ExportPDF(); });
             else
                 d.ExportPDF();
         },
         [](F&, const QString& root) {
             const int pages = testsupport::pdfPageCount(root + QStringLiteral("/出力/写真帳.PDF"));
             return pages == 3 ? QString() : QStringLiteral("%1 pages").arg(pages);
         },
         {}},

        {"Word output over an earlier document",
         [](const QString& root) { return QStringList{root + QStringLiteral("/出力/写真帳.docx")}; },
         [](F&, const QString& root) {
             testsupport::writeFile(root + QStringLiteral("/出力/写真帳.docx"), "an earlier document");
         },
         [](F& f, const QString& root, Way way) {
             f.layout(LayoutFormat::Free, 1, 1);
             f.ensurePhotos();
             AlbumPrintSettingUI& d = f.open();
             d.setProgressSink(&f.progress);
             QObject::connect(&f.progress.state, &ProgressState::changed, [&f] {
                 if (f.progress.state.value() > 0)
                     f.midway(f.progress.state);
             });
             f.seam.answerSave(root + QStringLiteral("/出力/写真帳.docx"));
             if (way == Way::Failure) // the medium fills up (a damaged photo no longer fails it: its place stays empty)
                 testsupport::withFileSizeLimit(64, [&d] { d.ExportWord(); });
             else
                 d.ExportWord();
         },
         [](F&, const QString& root) {
             const QByteArray bytes = testsupport::readFile(root + QStringLiteral("/出力/写真帳.docx"));
             return bytes.startsWith("PK") ? QString() : QStringLiteral("no document");
         },
         {}},
    };
    return table;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    QString name = QString::fromUtf8(info.param.row) + QLatin1Char('_')
        + (info.param.way == Way::Stop          ? QStringLiteral("stop")
               : info.param.way == Way::Failure ? QStringLiteral("failure")
                                                : QStringLiteral("kill_") + QString::fromUtf8(info.param.kill));
    name += mediumSuffix(info.param.medium);
    if (info.param.mountedAgain)
        name += QStringLiteral("_mounted_again");
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber() || ch.unicode() > 127)
            ch = QLatin1Char('_');
    return name.toStdString();
}

// Each replacement as the user meets it, stopped, failing or killed: the old whole or the new whole at its names.
TEST_P(ReplacementsKeepTheOld, TheOldStaysUntilTheNewIsWhole)
{
    ASSERT_FALSE(HasFatalFailure());
    const Case c = GetParam();
    const Row* row = rowNamed(QString::fromUtf8(c.row));
    ASSERT_NE(row, nullptr);
    const QString root = state.dir();
    row->prepare(*this, root);
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> before = snapshot(row->names(root));
    QStringList drafted;
    if (withDraft(c.medium))
        for (const QString& name : row->names(root))
            if (QFileInfo(name).isDir()) {
                leaveDraft(name);
                drafted << name;
            }
    ASSERT_FALSE(HasFatalFailure());
    setFolderExchangeRefused(withoutExchange(c.medium));
    seam.clear();

    if (c.way == Way::Kill) {
        ASSERT_EQ(
            killedAtItsPoint(QString::fromUtf8(c.row), QString::fromLatin1(c.kill), root, withoutExchange(c.medium)),
            QStringLiteral("killed"));
        if (c.mountedAgain) {
            QStringList folders;
            for (const QString& name : row->names(root))
                if (!folders.contains(QFileInfo(name).absolutePath()))
                    folders << QFileInfo(name).absolutePath();
            for (const QString& folder : std::as_const(folders))
                mountAgain(folder, folder);
            ASSERT_FALSE(HasFatalFailure());
        }
        if (row->settle)
            row->settle(root);
        const QMap<QString, QByteArray> after = snapshot(row->names(root));
        const QString whole = row->newWhole(*this, root);
        EXPECT_TRUE(after == before || whole.isEmpty()) << "neither the old nor the new: " << whole.toStdString();
        // The draft went with the marking that followed it, or with what ran next.
        for (const QString& name : std::as_const(drafted))
            EXPECT_FALSE(QFileInfo::exists(name + QLatin1Char('/') + kDraftName)) << name.toStdString();
        return;
    }

    if (c.way == Way::Stop)
        m_midway = [](ProgressState& s) { s.requestStop(); };
    row->run(*this, root, c.way);
    EXPECT_EQ(snapshot(row->names(root)), before);
    if (c.way == Way::Stop) // a stop says nothing but the questions asked and that the backup was stopped
        for (const MessageRequest& m : seam.messages())
            EXPECT_TRUE((m.style & MB::ButtonMask) == MB::YesNo
                        || m.text == QStringLiteral("バックアップ処理を中断しました。"))
                << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacementsKeepTheOld,
    ::testing::Values(Case{"command-line CSV import over an album", Way::Stop},
                      Case{"command-line CSV import over an album", Way::Failure},
                      Case{"command-line CSV import over an album", Way::Kill, kMidway},
                      Case{"command-line CSV import over an album", Way::Kill, "copy.set-aside"},
                      Case{"command-line CSV import over an album", Way::Kill, "copy.placed"},
                      Case{"command-line CSV import over an album", Way::Failure, "", Medium::Draft},
                      Case{"command-line CSV import over an album", Way::Kill, "copy.set-aside", Medium::Draft},
                      Case{"command-line CSV import over an album", Way::Kill, "copy.placed", Medium::Draft},
                      Case{"save as over an album", Way::Failure},
                      Case{"save as over an album", Way::Kill, "copy.building"},
                      Case{"save as over an album", Way::Kill, "copy.set-aside"},
                      Case{"save as over an album", Way::Kill, "copy.placed"},
                      Case{"save as over an album", Way::Failure, "", Medium::Draft},
                      Case{"save as over an album", Way::Kill, "copy.set-aside", Medium::Draft},
                      Case{"save as over an album", Way::Kill, "copy.placed", Medium::Draft},
                      Case{"save as over an album", Way::Kill, "copy.in-place"},
                      Case{"save as over an album holding the user's database", Way::Kill, "copy.set-aside"},
                      Case{"save as over an album holding the user's database", Way::Kill, "copy.placed"},
                      Case{"save as over an album holding the user's database", Way::Kill, "copy.in-place"},
                      Case{"save as over an album holding the user's database", Way::Kill, "copy.in-place",
                           Medium::Draft},
                      Case{"save as over an album of a name with brackets holding the user's database", Way::Kill,
                           "copy.in-place"},
                      Case{"save as to a new name", Way::Kill, "copy.building"},
                      Case{"save as to a new name", Way::Kill, "copy.placed"},
                      Case{"backup into a folder over an earlier backup", Way::Failure},
                      Case{"backup into a folder over an earlier backup", Way::Kill, "copy.set-aside"},
                      Case{"backup into a folder over an earlier backup", Way::Kill, "copy.set-aside", Medium::Draft},
                      Case{"split backup over an earlier medium", Way::Stop},
                      Case{"split backup over an earlier medium", Way::Failure},
                      Case{"split backup over an earlier medium", Way::Kill, kMidway},
                      Case{"split backup over an earlier medium", Way::Kill, "copy.placed"},
                      Case{"split backup over an earlier medium", Way::Kill, "copy.set-aside", Medium::Draft},
                      Case{"received mail over a folder of its uid", Way::Failure},
                      Case{"received mail over a folder of its uid", Way::Kill, "copy.set-aside"},
                      Case{"received mail over a folder of its uid", Way::Kill, "copy.placed"},
                      Case{"received mail over a folder of its uid", Way::Kill, "copy.set-aside", Medium::Draft},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Failure},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Kill, "copy.made"},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Kill, "export.placed"},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Failure, "",
                           Medium::NoExchange},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Kill, "export.placed",
                           Medium::NoExchange},
                      Case{"CSV export of a box with its photos over an earlier export", Way::Kill, "export.placed",
                           Medium::DraftNoExchange},
                      Case{"generation backup pruning the oldest", Way::Failure},
                      Case{"generation backup pruning the oldest", Way::Kill, "backup.database"},
                      Case{"album file saved", Way::Failure}, Case{"master row file rewritten", Way::Failure},
                      Case{"print-job list saved", Way::Failure}, Case{"PDF output over an earlier file", Way::Stop},
                      Case{"PDF output over an earlier file", Way::Failure},
                      Case{"PDF output over an earlier file", Way::Kill, kMidway},
                      Case{"Word output over an earlier document", Way::Stop},
                      Case{"Word output over an earlier document", Way::Failure},
                      Case{"Word output over an earlier document", Way::Kill, kMidway}),
    caseName);

// The same kills, with the medium mounted again before the next run looks.
std::vector<Case> mountedAgainCases()
{
    std::vector<Case> cases;
    for (const char* row : {"save as over an album", "command-line CSV import over an album",
                            "backup into a folder over an earlier backup", "split backup over an earlier medium",
                            "received mail over a folder of its uid"})
        for (const char* point : {"copy.set-aside", "copy.placed"})
            cases.push_back(Case{row, Way::Kill, point, Medium::Plain, true});
    cases.push_back(
        Case{"save as over an album holding the user's database", Way::Kill, "copy.in-place", Medium::Plain, true});
    cases.push_back(Case{"save as over an album", Way::Kill, "copy.set-aside", Medium::Draft, true});
    cases.push_back(Case{"CSV export of a box with its photos over an earlier export", Way::Kill, "export.placed",
                         Medium::NoExchange, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MountedAgain, ReplacementsKeepTheOld, ::testing::ValuesIn(mountedAgainCases()), caseName);

// The open of an album undoes what a copy killed while it replaced that album left: the album set aside is back and
// opens with its own photo, whether the copy was killed before or after its files folder took the album's place, and
// whether or not a copy killed earlier while it marked the album's files folder left its marker's draft there. What
// it removes goes with no marker held open.
class KilledCopies : public ReplacementsKeepTheOld {
protected:
    // Opens the album `target` as File>Open does: "" when it opened with its one photo "old photo".
    QString opensAsItWas(const QString& target)
    {
        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        seam.clear();
        if (session.openFile(target) != AlbumSession::Result::Done)
            return QStringLiteral("refused: ") + seam.texts().join('|');
        QString wrong;
        if (session.album()->photoList()->count() != 1
            || testsupport::readFile(session.album()->photoList()->PhotoFolder() + QStringLiteral("P0000001.JPG"))
                != QByteArray("old photo"))
            wrong = QStringLiteral("not its photo");
        session.closeSilently();
        return wrong;
    }

    // After a replacement killed with the folder `place` set aside: the one folder set aside of it found and `place`
    // gone; then a folder made at `place` again, holding the user's note when `withNote`. `aside`: the folder set
    // aside.
    static void madeAgainAfterSetAside(const QString& place, bool withNote, QString& aside)
    {
        ASSERT_EQ(SetAsideFoldersOf(place).size(), 1);
        aside = SetAsideFoldersOf(place).constFirst();
        ASSERT_FALSE(QFileInfo::exists(place));
        QDir().mkpath(place);
        if (withNote)
            testsupport::writeFile(place + QStringLiteral("/メモ.txt"), "the user's note");
    }

    // What a folder set aside holds but the marker that names it.
    static QMap<QString, QByteArray> heldBesideItsMarker(const QString& aside)
    {
        QMap<QString, QByteArray> held = testsupport::treeOf(aside);
        held.remove(kPartialCopyMarkerName);
        return held;
    }
};

TEST_F(KilledCopies, TheAlbumTheyWereReplacingOpensAsItWas)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/写し/写し.qma");
    for (const bool draft : {false, true}) {
        for (const char* point : {"copy.set-aside", "copy.placed"}) {
            SCOPED_TRACE(std::string(point) + (draft ? " / a draft left" : ""));
            DeleteFolderIfExists(root + QStringLiteral("/写し"));
            oldAlbum(target);
            if (draft)
                leaveDraft(root + QStringLiteral("/写し/写し.Files"));
            ASSERT_EQ(killedAtItsPoint(QStringLiteral("save as over an album"), QString::fromLatin1(point), root),
                      QStringLiteral("killed"));
            QStringList held;
            int removals = 0;
            setFaultPointHook([&](const char* name) {
                if (qstrcmp(name, "copy.removing") == 0) {
                    ++removals;
                    held << openMarkers();
                }
            });
            EXPECT_EQ(opensAsItWas(target), QString());
            setFaultPointHook({});
            EXPECT_EQ(held, QStringList());
            if (QLatin1String(point) == QLatin1String("copy.placed"))
                EXPECT_GE(removals, 1); // the copy's own files folder
            QStringList beside =
                QDir(root + QStringLiteral("/写し")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
            beside.sort();
            EXPECT_EQ(beside, (QStringList{QStringLiteral("写し.Files"), QStringLiteral("写し.qma")}));
            EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/写し/写し.Files/") + kDraftName));
        }
    }
}

// A save as killed with its files folder in the album's place and the album file still in it, and the next open
// killed in turn while it undoes that copy, once the removal has taken the album file the copy held (a folder's
// files go in the order the file system lists them): the open after that finds the album as it was, never the
// copy's photos under the replaced album's file, and nothing beside it.
TEST_F(KilledCopies, AnOpenKilledWhileItUndoesACopyLeavesTheAlbumAsItWas)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/写し/写し.qma");
    oldAlbum(target);
    ASSERT_EQ(killedAtItsPoint(QStringLiteral("save as over an album"), QStringLiteral("copy.placed"), root),
              QStringLiteral("killed"));
    ASSERT_EQ(testsupport::runChildProcess(QStringLiteral("ReplacementsKeepTheOldChild.OpenKilledWhileItUndoes"),
                                           {{QString::fromLatin1(kChildOpen), target},
                                            {QString::fromLatin1(kChildRoot), root}}),
              QStringLiteral("killed"));
    EXPECT_EQ(opensAsItWas(target), QString());
    QStringList beside = QDir(root + QStringLiteral("/写し")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    beside.sort();
    EXPECT_EQ(beside, (QStringList{QStringLiteral("写し.Files"), QStringLiteral("写し.qma")}));
}

// Another program saves this album's copy over an album and is held up on the way (a slow medium, a stop): from the
// moment the album's files folder is set aside until the copy's album file stands beside the new one, an open of
// that album here is refused as of an album in use - never the new files folder under the replaced album's file -
// and once the other program is through, the album opens as the new copy.
TEST_F(KilledCopies, AnAlbumAnotherProgramIsReplacingIsNotOpenedOnTheWay)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/写し/写し.qma");
    ensurePhotos();
    for (const char* point : {"copy.set-aside", "copy.placed"}) {
        SCOPED_TRACE(point);
        DeleteFolderIfExists(root + QStringLiteral("/写し"));
        QFile::remove(root + QStringLiteral("/held.ready"));
        QFile::remove(root + QStringLiteral("/held.go"));
        oldAlbum(target);
        QProcess child;
        QProcessEnvironment env = testsupport::childEnvironment();
        env.insert(QString::fromLatin1(kChildRow), QStringLiteral("save as over an album"));
        env.insert(QString::fromLatin1(kChildKill), QString::fromLatin1(point));
        env.insert(QString::fromLatin1(kChildRoot), root);
        env.insert(QString::fromLatin1(kChildReady), root + QStringLiteral("/held.ready"));
        env.insert(QString::fromLatin1(kChildGo), root + QStringLiteral("/held.go"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ReplacementsKeepTheOldChild.HeldUpAtItsPoint")});
        ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/held.ready")));

        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        seam.clear();
        EXPECT_NE(session.openFile(target), AlbumSession::Result::Done);
        session.closeSilently();
        EXPECT_EQ(seam.texts(), QStringList{InUseMessage(NativePath(target))});

        testsupport::writeFile(root + QStringLiteral("/held.go"), "go");
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(copiedAlbum(target, root + QStringLiteral("/写し/写し.Files")), QString());
        AlbumSession after;
        after.setTemplateFolder(templateFolder);
        seam.clear();
        EXPECT_EQ(after.openFile(target), AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
        EXPECT_EQ(after.album()->photoList()->count(), 3);
        after.closeSilently();
    }
}

// Another program saves a copy over an album and is held up on the way - its files folder set aside, or its new one
// in place before its album file: a save of this album onto the same album and the command-line CSV import onto it
// are refused here as of an album in use, nothing of the other program's moved, removed or marked over; once it goes
// on, its copy stands whole and nothing is left beside it.
TEST_F(KilledCopies, NoReplacementGoesOverAnotherProgramsOnTheWay)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/写し/写し.qma");
    const QString place = root + QStringLiteral("/写し/写し.Files");
    ensurePhotos();
    writeJpegs(root + QStringLiteral("/new"), {"n1.jpg"}, Qt::darkRed);
    writeControl(root + QStringLiteral("/ctl.csv"), target, root + QStringLiteral("/new"), {"n1.jpg"});
    for (const char* point : {"copy.set-aside", "copy.placed"}) {
        SCOPED_TRACE(point);
        DeleteFolderIfExists(root + QStringLiteral("/写し"));
        QFile::remove(root + QStringLiteral("/held.ready"));
        QFile::remove(root + QStringLiteral("/held.go"));
        oldAlbum(target);
        QProcess child;
        QProcessEnvironment env = testsupport::childEnvironment();
        env.insert(QString::fromLatin1(kChildRow), QStringLiteral("save as over an album"));
        env.insert(QString::fromLatin1(kChildKill), QString::fromLatin1(point));
        env.insert(QString::fromLatin1(kChildRoot), root);
        env.insert(QString::fromLatin1(kChildReady), root + QStringLiteral("/held.ready"));
        env.insert(QString::fromLatin1(kChildGo), root + QStringLiteral("/held.go"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ReplacementsKeepTheOldChild.HeldUpAtItsPoint")});
        ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/held.ready")));
        // What the other program has at the names, its markers among them (their bytes and their files).
        const auto markers = [&] {
            QMap<QString, QByteArray> found;
            for (const QString& folder : QStringList{place} + SetAsideFoldersOf(place)) {
                const QString marker = folder + QLatin1Char('/') + kPartialCopyMarkerName;
                found.insert(marker, testsupport::readFile(marker) + ' '
                                 + QByteArray::number(numbersOf(marker).second));
            }
            return found;
        };
        const QMap<QString, QByteArray> before = testsupport::treeOf(root + QStringLiteral("/写し"));
        const QMap<QString, QByteArray> marked = markers();
        const QString inUse = PlaceInUseText(NativePath(target));

        AlbumCopyContext context;
        context.connection = &album.databaseConnection();
        seam.clear();
        seam.answer(MsgResult::Yes); // the album there: go on
        EXPECT_EQ(CopyAlbumTo(albumFile, target, context), AlbumCopyResult::Failed);
        EXPECT_TRUE(seam.texts().contains(inUse)) << seam.texts().join('|').toStdString();
        EXPECT_FALSE(seam.texts().contains(QStringLiteral("保存しました。")));
        seam.clear();
        seam.answer(MsgResult::Yes);
        // Refused by its check already, before its question: the album's name is the other program's.
        EXPECT_FALSE(mdl_Zelkor::CheckCSVImportFile(root + QStringLiteral("/ctl.csv")));
        EXPECT_EQ(seam.texts(), QStringList{inUse});
        EXPECT_EQ(testsupport::treeOf(root + QStringLiteral("/写し")), before);
        EXPECT_EQ(markers(), marked);

        testsupport::writeFile(root + QStringLiteral("/held.go"), "go");
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(copiedAlbum(target, place), QString());
        EXPECT_EQ(leftBeside(place), QStringList());
    }
}

// What a copy's marker proves is its own: a folder carrying a marker a live copy holds is neither marked over, set
// aside, exchanged nor replaced (PutAlbumInPlace says so), nor is one of whose set-asides a live copy holds; and a
// copy that gives up removes only its own folder - never what another program put at the place since.
TEST_F(KilledCopies, ACopyMovesAndMarksOnlyItsOwnFolder)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir() + QStringLiteral("/own");
    const QString place = root + QStringLiteral("/写し.Files");
    const QString marker = place + QLatin1Char('/') + kPartialCopyMarkerName;
    {
        PartialCopyFolder live(place);
        ASSERT_TRUE(live.ok());
        testsupport::writeFile(live.filePath(QStringLiteral("写し.db")), "the live copy's");
        ASSERT_TRUE(live.moveMarked(place));
        const QByteArray text = testsupport::readFile(marker);
        const auto number = numbersOf(marker);
        {
            SetAsideFolder aside(place, AsideKind::Replaced);
            EXPECT_FALSE(aside.ok());
        }
        PartialCopyFolder other(place);
        ASSERT_TRUE(other.ok());
        EXPECT_FALSE(other.exchangeWith(place));
        EXPECT_EQ(PutAlbumInPlace(other, place, QString()), Placing::InUse);
        EXPECT_EQ(testsupport::readFile(marker), text);
        EXPECT_EQ(numbersOf(marker), number);
        EXPECT_TRUE(ReplacementUnderWay(place));

        // Another program puts its folder at the place meanwhile: the copy giving up leaves it there.
        ASSERT_TRUE(QDir().rename(place, root + QStringLiteral("/moved")));
        testsupport::writeFile(place + QStringLiteral("/theirs.txt"), "another program's");
        live.discard();
        EXPECT_EQ(testsupport::readFile(place + QStringLiteral("/theirs.txt")), QByteArray("another program's"));
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/moved/写し.db")).isFile());
    }
    // A folder set aside that a live copy holds: nothing takes the free place meanwhile.
    const QString second = root + QStringLiteral("/別.Files");
    testsupport::writeFile(second + QStringLiteral("/別.db"), "the album's");
    SetAsideFolder aside(second, AsideKind::Replaced);
    ASSERT_TRUE(aside.ok());
    PartialCopyFolder copy(second);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(PutAlbumInPlace(copy, second, QString()), Placing::InUse);
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(aside.putBack());
    EXPECT_EQ(testsupport::readFile(second + QStringLiteral("/別.db")), QByteArray("the album's"));
}

// 新.qma, whose files folder holds the user's "集計.db" besides the album's own database, and a save as of this album
// onto it killed on the way - once the new album file stood beside its complete files folder, or (markers of the
// earlier form, the medium mounted again) with the album file still in the copy. The open after it, and every open
// after doing what its box advises, opens the old album whole or the new one whole: never one album's photos under
// the other's album file, never the complete new album taken away. A replacement whose album file stands beside its
// complete folder is settled (the album's own database proves it); one that cannot be proven (markers of the earlier
// form) opens the new album and names the folder set aside, kept; a folder set aside that comes back (the user took
// the new folder away) takes its own album file back with it.
TEST_F(KilledCopies, FollowingTheBoxNeverMakesAMixture)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/新/新.qma");
    const QString files = root + QStringLiteral("/新/新.Files");
    enum class Markers { Named, Earlier, EarlierMountedAgain };
    enum class Opens { Old, New };
    enum class ByHand { Nothing, NewFolderRenamedAway, NewFolderDeletedAndSetAsideRenamedBack };
    struct Kill {
        const char* name;
        const char* kill;
        Markers markers;
        ByHand byHand; // what the user does before the open
        Opens opens;
        int boxes; // the boxes said on the way, the last one's included
    };
    const QString kAlbumNameKey = QStringLiteral("アルバム名");
    const Kill rows[] = {
        {"in place", "copy.in-place", Markers::Named, ByHand::Nothing, Opens::New, 0},
        {"in place, the new folder renamed away", "copy.in-place", Markers::Named, ByHand::NewFolderRenamedAway,
         Opens::Old, 0},
        {"in place, the new folder deleted and the set-aside renamed back", "copy.in-place", Markers::Named,
         ByHand::NewFolderDeletedAndSetAsideRenamedBack, Opens::Old, 0},
        {"in place, earlier markers", "copy.in-place", Markers::Earlier, ByHand::Nothing, Opens::New, 1},
        {"in place, earlier markers, mounted again", "copy.in-place", Markers::EarlierMountedAgain, ByHand::Nothing,
         Opens::New, 1},
        {"placed, earlier markers, mounted again", "copy.placed", Markers::EarlierMountedAgain, ByHand::Nothing,
         Opens::Old, 2},
    };
    const auto earlierForm = [](const QString& folder, const char* role) {
        const auto [device, number] = numbersOf(folder);
        testsupport::writeFile(folder + QLatin1Char('/') + kPartialCopyMarkerName,
                               QByteArray(role) + ' ' + QByteArray::number(device) + ' ' + QByteArray::number(number)
                                   + '\n');
    };
    const ReplacementsKeepTheOld::Row& table = *rowNamed(QStringLiteral("save as over an album holding the user's database"));
    for (const Kill& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFolderIfExists(root + QStringLiteral("/新"));
        table.prepare(*this, root);
        ASSERT_FALSE(HasFatalFailure());
        {
            // The old album's settings told from the new one's by its name.
            AlbumSession old;
            old.setTemplateFolder(templateFolder);
            ASSERT_EQ(old.openFile(target), AlbumSession::Result::Done);
            old.album()->propertyList()->Item(kAlbumNameKey)->setValue(QStringLiteral("古い現場"));
            ASSERT_EQ(old.save(), AlbumSession::Result::Done);
            old.closeSilently();
        }
        const QByteArray oldAlbumFile = testsupport::readFile(target);
        ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(table.name), QString::fromLatin1(row.kill), root),
                  QStringLiteral("killed"));
        if (row.opens == Opens::New) // the copy's album file went beside the new folder
            ASSERT_NE(testsupport::readFile(target), oldAlbumFile);
        ASSERT_EQ(SetAsideFoldersOf(files).size(), 1);
        const QString aside = SetAsideFoldersOf(files).constFirst();
        if (row.markers != Markers::Named) {
            earlierForm(files, "copy");
            earlierForm(aside, "aside");
        }
        if (row.markers == Markers::EarlierMountedAgain)
            ASSERT_NO_FATAL_FAILURE(mountAgain(root + QStringLiteral("/新"), aside));
        if (row.byHand == ByHand::NewFolderRenamedAway)
            ASSERT_TRUE(QDir().rename(files, files + QStringLiteral(".mine")));
        if (row.byHand == ByHand::NewFolderDeletedAndSetAsideRenamedBack) {
            ASSERT_TRUE(DeleteFolderIfExists(files));
            ASSERT_TRUE(QDir().rename(aside, files));
        }
        const QMap<QString, QByteArray> setAside = heldBesideItsMarker(aside);

        // The open, and what its box advises done, until the album opens.
        QStringList boxes;
        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        for (int round = 0; round < 3; ++round) {
            seam.clear();
            const AlbumSession::Result opened = session.openFile(target);
            boxes << seam.texts();
            if (opened == AlbumSession::Result::Done)
                break;
            ASSERT_EQ(seam.texts().size(), 1);
            const QString box = seam.texts().constFirst();
            if (box == UnsettledReplacementText(NativePath(target), NativePath(files), {aside}, true)) {
                ASSERT_TRUE(DeleteFolderIfExists(files)); // "…名前を変えるか削除すると…"
            } else if (box == FilesFolderSetAsideText(NativePath(files), {QDir::toNativeSeparators(aside)})) {
                ASSERT_TRUE(QDir().rename(aside, files)); // "フォルダ名を 新.Files に戻すと開けます。"
            } else {
                FAIL() << "a box with no advice followed here: " << box.toStdString();
            }
        }
        ASSERT_TRUE(session.isOpen()) << boxes.join('|').toStdString();
        EXPECT_EQ(boxes.size(), row.boxes) << boxes.join('|').toStdString();
        const PhotoList& photos = *session.album()->photoList();
        if (row.opens == Opens::New) {
            // The new album's settings, never the old one's over the new photos.
            EXPECT_NE(session.album()->propertyList()->Item(kAlbumNameKey)->text(), QStringLiteral("古い現場"));
            ASSERT_EQ(photos.count(), 3);
            EXPECT_EQ(sameFiles(photos.PhotoFolder(), {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"},
                                {photoFile(1), photoFile(2), photoFile(3)}),
                      QString());
            if (row.markers == Markers::Named) {
                EXPECT_EQ(leftBeside(files), QStringList());
            } else {
                // Kept whole, and named.
                EXPECT_EQ(boxes.constLast(), KeptBesideText(NativePath(target), NativePath(files), {aside}));
                EXPECT_EQ(heldBesideItsMarker(aside), setAside);
            }
        } else {
            EXPECT_EQ(session.album()->propertyList()->Item(kAlbumNameKey)->text(), QStringLiteral("古い現場"));
            ASSERT_EQ(photos.count(), 1);
            EXPECT_EQ(testsupport::readFile(photos.PhotoFolder() + QStringLiteral("P0000001.JPG")), "old photo");
            EXPECT_EQ(testsupport::readFile(files + QStringLiteral("/集計.db")), "the user's own database");
            EXPECT_EQ(leftBeside(files), QStringList());
        }
        session.closeSilently();
    }
}

// Folders of the user's shaped like a copy's or a set-aside ("現場.Files.old-abc124" holding a photo and a note), each
// carrying a marker of the program's that was not made for it, or that names its own place where nothing proves it
// (the sound files folder stands there, a held marker for a place no replacement holds folders of): one of the earlier
// form made for the album's files folder and copied along, one naming another place, one naming itself set aside,
// one naming itself held, a copy's naming another place, an earlier version's copy whose medium was mounted again
// since; beside a split backup's medium and a mail of the store, held
// ones naming their own place and copies' naming another. Through every operation on them - the open of the sound
// album, the command-line CSV import onto it, a split backup, a received mail - none of them is moved or removed, the
// album opens (its box names the marked folders beside it, kept; it never tells the user to act on the album's own
// files folder), and the operations are done.
TEST_F(KilledCopies, MarkersNotMadeForTheirFolderNeverBlockASoundAlbum)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString site = root + QStringLiteral("/現場/現場.qma");
    const QString files = root + QStringLiteral("/現場/現場.Files");
    oldAlbum(site);
    ensurePhotos();
    const QString store = MailStore::Folder(root + QStringLiteral("/data"));
    const auto [device, number] = numbersOf(files);
    const QByteArray copiedAlong = "aside " + QByteArray::number(device) + ' ' + QByteArray::number(number) + '\n';
    const std::pair<QString, QByteArray> lookAlikes[] = {
        {files + QStringLiteral(".old-abc124k3x9a1b"), copiedAlong},
        {files + QStringLiteral(".old-abc125k3x9a1b"), "2 aside abc125k3x9a1b 別.Files\n"},
        {files + QStringLiteral(".old-abc126k3x9a1b"), "2 aside abc126k3x9a1b 現場.Files\n"},
        {files + QStringLiteral(".old-abc127k3x9a1b"), "2 held abc127k3x9a1b 現場.Files\n"},
        {files + QStringLiteral(".part-abc128k3x9a1b"), "2 copy abc128k3x9a1b 別.Files\n"},
        // An earlier version's copy, on a medium mounted again since (its numbers no longer its own).
        {files + QStringLiteral(".part-abc129k3x9a1b"), "copy 1 7919\n"},
        {root + QStringLiteral("/split/Media1.old-abc127k3x9a1b"), "2 held abc127k3x9a1b Media1\n"},
        {root + QStringLiteral("/split/Media1.part-abc128k3x9a1b"), "2 copy abc128k3x9a1b Media2\n"},
        {store + QStringLiteral("/uidL.old-abc127k3x9a1b"), "2 held abc127k3x9a1b uidL\n"},
        {store + QStringLiteral("/uidL.part-abc128k3x9a1b"), "2 copy abc128k3x9a1b uidM\n"},
    };
    QMap<QString, QMap<QString, QByteArray>> before;
    for (const auto& [folder, marker] : lookAlikes) {
        testsupport::writeFile(folder + QStringLiteral("/Photo/P0000001.JPG"), "the user's photo");
        testsupport::writeFile(folder + QStringLiteral("/メモ.txt"), "the user's note");
        testsupport::writeFile(folder + QLatin1Char('/') + kPartialCopyMarkerName, marker);
        before.insert(folder, testsupport::treeOf(folder));
    }
    QStringList besideTheAlbum;
    for (const char* tag : {".old-abc124k3x9a1b", ".old-abc125k3x9a1b", ".old-abc126k3x9a1b", ".old-abc127k3x9a1b",
                            ".part-abc128k3x9a1b", ".part-abc129k3x9a1b"})

        besideTheAlbum << NativePath(files + QLatin1String(tag));
    // The mail and the CSV import's photos.
    testsupport::writeFile(root + QStringLiteral("/msg/uid.txt"), "uidL\r\n");
    testsupport::writeFile(root + QStringLiteral("/msg/mailinfo.txt"), "From,new@example.jp\r\n");
    testsupport::writeFile(root + QStringLiteral("/msg/p1.jpg"), "new photo");
    writeJpegs(root + QStringLiteral("/src"), {"a.jpg", "b.jpg"}, Qt::darkGreen);
    writeControl(root + QStringLiteral("/ctl.csv"), site, root + QStringLiteral("/src"), {"a.jpg", "b.jpg"});

    // The open of the sound album: it opens with its photo, and names what stands beside it.
    const auto opens = [&](int photos, const QString& templates) {
        AlbumSession session;
        session.setTemplateFolder(templates);
        seam.clear();
        EXPECT_EQ(session.openFile(site), AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
        EXPECT_EQ(seam.texts().join('|'), KeptBesideText(NativePath(site), NativePath(files), besideTheAlbum));
        if (session.isOpen())
            EXPECT_EQ(session.album()->photoList()->count(), photos);
        session.closeSilently();
    };
    struct Operation {
        const char* name;
        std::function<void()> run;
    };
    const Operation operations[] = {
        {"open", [&] { opens(1, templateFolder); }},
        {"command-line CSV import onto it",
         [&] {
             seam.clear();
             EXPECT_TRUE(importCsv(root + QStringLiteral("/ctl.csv"), nullptr)) << seam.texts().join('|').toStdString();
             opens(2, testsupport::builtProgramFolder() + QStringLiteral("/Template/"));
         }},
        {"split backup",
         [&] {
             EXPECT_EQ(SplitBackupToFolder({albumFile, &album.databaseConnection()}, root + QStringLiteral("/split"),
                                           1e12),
                       BackupEnd::Done);
             EXPECT_EQ(copiedAlbum(root + QStringLiteral("/split/Media1/Album.qma"),
                                   root + QStringLiteral("/split/Media1/Album.Files")),
                       QString());
         }},
        {"received mail",
         [&] {
             receiveMail(root, false);
             EXPECT_EQ(testsupport::readFile(store + QStringLiteral("/uidL/p1.jpg")), "new photo");
         }},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        operation.run();
        for (const auto& [folder, marker] : lookAlikes)
            EXPECT_EQ(testsupport::treeOf(folder), before.value(folder)) << folder.toStdString();
    }
}

// The command-line CSV import to a new name where an import killed on the way left its files folder in place (its
// album file and database still in it, its marker held by nobody): that folder is the program's own, no album to ask
// about - undone before anything there is judged, and the album built there, no question asked.
TEST_F(KilledCopies, AnImportToANameADeadImportLeftAsksNothing)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString site = root + QStringLiteral("/out/新規.qma");
    const QString files = root + QStringLiteral("/out/新規.Files");
    testsupport::writeFile(files + QStringLiteral("/Photo/P0000001.JPG"), "the dead import's photo");
    testsupport::writeFile(files + QStringLiteral("/新規.db"), "the dead import's database");
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName,
                           "2 copy k3x9a1b2c3d4e " + QStringLiteral("新規.Files").toUtf8() + '\n');
    testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新規.qma"),
                           "the dead import's album file");
    writeJpegs(root + QStringLiteral("/src"), {"a.jpg", "b.jpg"}, Qt::darkGreen);
    writeControl(root + QStringLiteral("/ctl.csv"), site, root + QStringLiteral("/src"), {"a.jpg", "b.jpg"});
    seam.clear();
    EXPECT_TRUE(importCsv(root + QStringLiteral("/ctl.csv"), nullptr)) << seam.texts().join('|').toStdString();
    for (const MessageRequest& m : seam.messages())
        EXPECT_NE(m.style & MB::ButtonMask, MB::YesNo) << m.text.toStdString();
    EXPECT_NE(testsupport::readFile(files + QStringLiteral("/Photo/P0000001.JPG")), "the dead import's photo");
    EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName));
    EXPECT_TRUE(QFileInfo(site).isFile());
    EXPECT_EQ(leftBeside(files), QStringList());
}

// A files folder that carries the marker of a copy put in its place with the album file still in it (a received
// album, a stick from another machine: the marker is what the folder says of itself) is removed only where that
// leaves things as they were: the folder that copy set aside stands beside it, or no album file stands beside it.
// With the album's file beside it and nothing set aside, the folder may be all the album has: it stays whole, and
// the open names it as a copy stopped on the way, opening nothing.
TEST_F(KilledCopies, AnUnfinishedCopyGoesOnlyWhereWhatItReplacedComesBack)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/受信/受信.qma");
    const QString files = root + QStringLiteral("/受信/受信.Files");
    const QByteArray copyMarker = "2 copy k3x9a1b2c3d4e " + QStringLiteral("受信.Files").toUtf8() + '\n';
    struct Row {
        const char* name;
        bool albumFileBeside;
        bool asideBeside;
        bool stays;
    };
    for (const Row& row : {Row{"the album file beside, nothing set aside", true, false, true},
                           Row{"the album file beside, what it replaced set aside", true, true, false},
                           Row{"no album file beside", false, false, false}}) {
        SCOPED_TRACE(row.name);
        DeleteFolderIfExists(root + QStringLiteral("/受信"));
        oldAlbum(target);
        if (row.asideBeside) {
            ASSERT_TRUE(ShellCopyHere(files, files + QStringLiteral(".old-k3x9a1b2c3d4e")));
            testsupport::writeFile(files + QStringLiteral(".old-k3x9a1b2c3d4e/") + kPartialCopyMarkerName,
                                   "2 aside k3x9a1b2c3d4e " + QStringLiteral("受信.Files").toUtf8() + '\n');
        }
        testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName, copyMarker);
        ASSERT_TRUE(QFile::copy(target, files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-受信.qma")));
        if (!row.albumFileBeside)
            ASSERT_TRUE(QFile::remove(target));
        const QMap<QString, QByteArray> tree = testsupport::treeOf(files);

        RemoveDeadPartialCopies(root + QStringLiteral("/受信"));
        if (!row.stays) {
            EXPECT_EQ(leftBeside(files), QStringList());
            if (row.asideBeside)
                EXPECT_EQ(opensAsItWas(target), QString());
            else
                EXPECT_FALSE(QFileInfo::exists(files));
            continue;
        }
        EXPECT_EQ(testsupport::treeOf(files), tree);
        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        seam.clear();
        EXPECT_NE(session.openFile(target), AlbumSession::Result::Done);
        EXPECT_EQ(seam.texts(), QStringList{UnsettledReplacementText(NativePath(target), NativePath(files), {}, true)});
        session.closeSilently();
        EXPECT_EQ(testsupport::treeOf(files), tree);
    }
}

// An album whose files folder a copy of an earlier version set aside unmarked (its marker left a draft, or the file
// system took no locks) and was killed: the open puts back a folder its draft names as set aside; one without says
// where the album's photos are, in the one box of its refusal.
TEST_F(KilledCopies, AnAlbumWithoutItsFilesFolderIsPutBackOrToldWhereItsPhotosAre)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/新/新.qma");
    const QString files = root + QStringLiteral("/新/新.Files");
    const QString aside = files + QStringLiteral(".old-3k9x2a");
    for (const bool draft : {true, false}) {
        SCOPED_TRACE(draft ? "a draft in it" : "nothing in it of the copy");
        DeleteFolderIfExists(root + QStringLiteral("/新"));
        oldAlbum(target);
        if (draft)
            leaveDraft(files);
        ASSERT_TRUE(QDir().rename(files, aside));
        const QString opened = opensAsItWas(target);
        if (draft) {
            EXPECT_EQ(opened, QString());
            EXPECT_FALSE(QFileInfo::exists(aside));
            EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kDraftName));
            continue;
        }
        ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join('|').toStdString();
        // Only where its photos are: a sound album set aside is no broken one.
        EXPECT_EQ(seam.messages().first().text,
                  QStringLiteral("このアルバムの写真は次のフォルダにあります。フォルダ名を 新.Files に戻すと開けます。\r\n")
                      + QDir::toNativeSeparators(aside));
        // Nothing moved: the user decides.
        EXPECT_TRUE(QFileInfo::exists(aside + QStringLiteral("/Photo/P0000001.JPG")));
        EXPECT_FALSE(QFileInfo::exists(files));
    }
}

// Markers as earlier versions wrote them ("<role> <device> <file number>"), which users' media may still hold: they
// count only while their numbers are the folder's, and never let a folder set aside go. A set-aside whose numbers
// hold comes back to a free place; one whose medium was mounted again (the numbers no longer its own) stays and is
// named; one whose place another folder took stays beside it, both named; a files folder in its place that such a
// marker calls a copy never finished (its album file still in it) is neither removed nor opened, both named.
TEST_F(KilledCopies, MarkersOfTheEarlierFormNeverLetASetAsideGo)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/新/新.qma");
    const QString files = root + QStringLiteral("/新/新.Files");
    const QString aside = files + QStringLiteral(".old-k3x9a1");
    const auto earlierMarker = [](const QString& folder, const char* role, bool itsNumbers) {
        const auto [device, number] = numbersOf(folder);
        testsupport::writeFile(folder + QLatin1Char('/') + kPartialCopyMarkerName,
                               QByteArray(role) + ' ' + QByteArray::number(device) + ' '
                                   + QByteArray::number(itsNumbers ? number : number + 7919) + '\n');
    };
    enum class Then { BackAndOpens, NamedMissing, BothNamed, BothNamedUnfinished };
    struct Row {
        const char* name;
        bool itsNumbers;    // the set-aside's marker names its own numbers
        bool folderAtPlace; // an unmarked folder made at the files folder's name
        bool
            unfinishedAtPlace; // a copy at the files folder's name whose marker (not its numbers) says it is unfinished
        Then then;
    };
    const Row rows[] = {
        {"its numbers, its place free", true, false, false, Then::BackAndOpens},
        {"mounted again, its place free", false, false, false, Then::NamedMissing},
        {"its numbers, a folder at its place", true, true, false, Then::BothNamed},
        {"mounted again, an unfinished copy at its place", false, false, true, Then::BothNamedUnfinished},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFolderIfExists(root + QStringLiteral("/新"));
        oldAlbum(target);
        const QMap<QString, QByteArray> album = testsupport::treeOf(files);
        earlierMarker(files, "aside", row.itsNumbers);
        ASSERT_TRUE(QDir().rename(files, aside));
        if (row.folderAtPlace)
            testsupport::writeFile(files + QStringLiteral("/メモ.txt"), "the user's note");
        if (row.unfinishedAtPlace) {
            for (auto it = album.cbegin(); it != album.cend(); ++it)
                if (it.value() == "<folder>")
                    QDir().mkpath(files + QLatin1Char('/') + it.key());
                else
                    testsupport::writeFile(files + QLatin1Char('/') + it.key(), it.value());
            testsupport::writeFile(files + QLatin1Char('/') + kPartialCopyMarkerName + QStringLiteral("-新.qma"),
                                   "the copy's album file");
            earlierMarker(files, "copy", false);
        }
        const QMap<QString, QByteArray> setAside = testsupport::treeOf(aside);
        const QMap<QString, QByteArray> atPlace = testsupport::treeOf(files);

        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        seam.clear();
        const AlbumSession::Result opened = session.openFile(target);
        session.closeSilently();
        if (row.then == Then::BackAndOpens) {
            EXPECT_EQ(opened, AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
            EXPECT_FALSE(QFileInfo::exists(aside));
            EXPECT_FALSE(QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName));
            continue;
        }
        EXPECT_NE(opened, AlbumSession::Result::Done);
        if (row.then == Then::NamedMissing)
            EXPECT_EQ(seam.texts(),
                      QStringList{FilesFolderSetAsideText(NativePath(files), {QDir::toNativeSeparators(aside)})});
        else
            EXPECT_EQ(seam.texts(),
                      QStringList{
                          UnsettledReplacementText(NativePath(target), NativePath(files), {aside}, row.then == Then::BothNamedUnfinished)});
        EXPECT_EQ(testsupport::treeOf(aside), setAside);
        EXPECT_EQ(testsupport::treeOf(files), atPlace);
    }
}

// A copy's marker forged into a generation of "BackUp" - naming the generation as a copy put in its place, beside a
// file under the name a copy holds its album file by (no album file beside the generation, or a folder set aside
// under the marker's tag beside it), in this version's form or an earlier one's of its own numbers - never has the
// generation removed by the sweep of the next generation backup (the open's): a generation is no files folder a copy
// builds, and only what is proven a copy's own goes. The generation stays with all it holds, and the open says
// nothing of it.
TEST_F(KilledCopies, AForgedMarkerNeverRemovesAGeneration)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const QString target = root + QStringLiteral("/控/控.qma");
    const QString generation = root + QStringLiteral("/控/控.Files/BackUp/20200101_120000");
    struct Row {
        const char* name;
        const char* held;  // the file under the name a copy holds its album file by
        bool asideBeside;  // a folder set aside under the marker's tag beside the generation
        bool earlierForm;  // the marker of an earlier version, naming the generation's own numbers
    };
    const Row rows[] = {
        {"an album file held, none beside", "控.qma", false, false},
        {"the generation's own name held", "20200101_120000.qma", false, false},
        {"a set-aside beside", "控.qma", true, false},
        {"an earlier marker of its numbers", "控.qma", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFolderIfExists(root + QStringLiteral("/控"));
        oldAlbum(target);
        testsupport::writeFile(generation + QStringLiteral("/控.b00"), "the album file of a generation");
        testsupport::writeFile(generation + QStringLiteral("/控.m00"), "the database of a generation");
        testsupport::writeFile(generation + QLatin1Char('/') + kPartialCopyMarkerName + QLatin1Char('-')
                                   + QString::fromUtf8(row.held),
                               "forged");
        if (row.earlierForm) {
            const auto [device, number] = numbersOf(generation);
            testsupport::writeFile(generation + QLatin1Char('/') + kPartialCopyMarkerName,
                                   "copy " + QByteArray::number(device) + ' ' + QByteArray::number(number) + '\n');
        } else {
            testsupport::writeFile(generation + QLatin1Char('/') + kPartialCopyMarkerName,
                                   "2 copy k3x9a1b2c3d4e 20200101_120000\n");
        }
        if (row.asideBeside)
            testsupport::writeFile(generation + QStringLiteral(".old-k3x9a1b2c3d4e/メモ.txt"), "beside");
        const QMap<QString, QByteArray> before = testsupport::treeOf(generation);

        EXPECT_EQ(opensAsItWas(target), QString());
        EXPECT_EQ(seam.texts(), QStringList());
        EXPECT_EQ(testsupport::treeOf(generation), before);
    }
}

// The draft of a marker a live copy holds (it is between the draft's making and its naming) is nobody's to clear: a
// sweep in that folder leaves it, and the folder set aside it is in.
TEST_F(KilledCopies, ALiveCopysDraftStays)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir() + QStringLiteral("/live");
    const QString aside = root + QStringLiteral("/写し.Files.old-7q");
    const QString other = root + QStringLiteral("/other");
    QList<int> held;
    for (const QString& folder : {aside, other}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        leaveDraft(folder);
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kDraftName).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        held << fd;
    }
    EXPECT_EQ(RemoveDeadPartialCopies(root), 0);
    EXPECT_TRUE(QFileInfo::exists(aside + QLatin1Char('/') + kDraftName));
    EXPECT_TRUE(QFileInfo::exists(other + QLatin1Char('/') + kDraftName));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/写し.Files")));
    for (const int fd : held)
        ::close(fd);
    // Once nobody holds them: the set-aside comes back, the other draft goes.
    EXPECT_EQ(RemoveDeadPartialCopies(root), 1);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/写し.Files")).isDir());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/写し.Files/") + kDraftName));
    EXPECT_FALSE(QFileInfo::exists(other + QLatin1Char('/') + kDraftName));
}

// An export killed with the earlier "_JPG" folder out of its place - on a medium without exchanges set aside (its CSV
// file already written) or with the new one just in its place, and on one with exchanges right after the two folders
// were exchanged - whether or not a killed export left its marker's draft in the earlier folder: the next export finds
// the earlier folder - back in its place, or the user's folder in it carried into the new one - and leaves nothing
// beside them.
TEST_F(KilledCopies, AnExportFindsWhatAKilledOneSetAside)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const Row& row = *rowNamed(QStringLiteral("CSV export of a box with its photos over an earlier export"));
    struct Kill {
        const char* point;
        bool draft;
        bool exchange; // the medium exchanges two folders in one step
    };
    for (const auto& [point, draft, exchange] :
         {Kill{"export.set-aside", false, false}, Kill{"export.set-aside", true, false},
          Kill{"export.placed", false, false}, Kill{"export.placed", false, true}, Kill{"export.placed", true, true}}) {
        SCOPED_TRACE(std::string(point) + (draft ? " / a draft left" : "") + (exchange ? " / exchanged" : ""));
        DeleteFolderIfExists(root + QStringLiteral("/exp"));
        row.prepare(*this, root);
        if (draft)
            leaveDraft(root + QStringLiteral("/exp/out_JPG"));
        ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(row.name), QString::fromLatin1(point), root, !exchange),
                  QStringLiteral("killed"));
        setFolderExchangeRefused(!exchange);
        EXPECT_TRUE(exportThePhotos(root)) << seam.texts().join('|').toStdString();
        if (QLatin1String(point) == QLatin1String("export.set-aside")) {
            // What the next export found in its place before it began: the earlier folder, back.
            EXPECT_TRUE(seam.texts().contains(
                QDir::toNativeSeparators(root + QStringLiteral("/exp/out_JPG"))
                + QStringLiteral(" にはファイルがあります。\r中のファイルを削除して書き出しますか？")))
                << seam.texts().join('|').toStdString();
        }
        EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/exp/out_JPG/mine/keep.txt")),
                  QByteArray("the user's own"));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/exp/out_JPG/") + kDraftName));
        QStringList beside = QDir(root + QStringLiteral("/exp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        beside.sort();
        EXPECT_EQ(beside, (QStringList{QStringLiteral("out.csv"), QStringLiteral("out_JPG")}));
        EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/exp/out_JPG/") + kUsersLookAlike),
                  QByteArray("the user's look-alike"));
        EXPECT_EQ(exportedThePhotos(root + QStringLiteral("/exp/out_JPG"), {kUsersLookAlike}), QString());
    }
}

// An export killed with the earlier "_JPG" folder set aside (a medium without exchanges), and a folder made at its
// name again before the next export - empty, or holding a file (the user, a sync tool): nothing proves that folder
// the export that replaced the earlier one, so the next export takes nothing out of the earlier folder on that
// guess - not the user's own folder in it, not the earlier export's photos - whether it then fails or goes on. Once
// the folder made again is gone, the next export puts the earlier one back and carries the user's folder on.
TEST_F(KilledCopies, AnExportNeverTakesAFolderMadeAgainForItsOwn)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    const Row& row = *rowNamed(QStringLiteral("CSV export of a box with its photos over an earlier export"));
    const QString place = root + QStringLiteral("/exp/out_JPG");
    for (const bool withFile : {false, true}) {
        for (const bool fails : {true, false}) {
            SCOPED_TRACE(std::string(withFile ? "a folder with a file" : "an empty folder")
                         + (fails ? ", the next export fails" : ", the next export goes on"));
            DeleteFolderIfExists(root + QStringLiteral("/exp"));
            row.prepare(*this, root);
            const QMap<QString, QByteArray> oldTree = testsupport::treeOf(place);
            ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(row.name), QStringLiteral("export.set-aside"), root, true),
                      QStringLiteral("killed"));
            QString aside;
            ASSERT_NO_FATAL_FAILURE(madeAgainAfterSetAside(place, withFile, aside));
            const QMap<QString, QByteArray> made = testsupport::treeOf(place);

            setFolderExchangeRefused(true);
            ensurePhotos();
            if (fails)
                QFile::remove(photoFile(2));
            seam.clear();
            seam.answer(MsgResult::Yes);
            seam.answerSave(root + QStringLiteral("/exp/out.csv"));
            EXPECT_EQ(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true), !fails)
                << seam.texts().join('|').toStdString();
            // The earlier folder whole beside what stands at its name.
            ASSERT_TRUE(QFileInfo(aside).isDir());
            EXPECT_EQ(heldBesideItsMarker(aside), oldTree);
            if (fails)
                EXPECT_EQ(testsupport::treeOf(place), made);

            // The user takes the other folder away: the next export finds the earlier one in its place.
            ASSERT_TRUE(DeleteFolderIfExists(place));
            if (fails)
                fixtures::writeImage(photoFile(2), fixtures::twoColourImage(16, 12), "JPEG");
            seam.clear();
            seam.answer(MsgResult::Yes);
            seam.answerSave(root + QStringLiteral("/exp/out.csv"));
            EXPECT_TRUE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true))
                << seam.texts().join('|').toStdString();
            EXPECT_EQ(testsupport::readFile(place + QStringLiteral("/mine/keep.txt")), QByteArray("the user's own"));
            EXPECT_EQ(leftBeside(place), QStringList());
            setFolderExchangeRefused(false);
        }
    }
}

// A replacement killed just after it set the old folder aside, and a folder made at its name again before the next run
// (the user, a sync tool), holding the user's note: the split backup, the CSV export with its photos and the receive of
// a mail keep the folder set aside whole beside the one they replace, and their end message names it, every time.
TEST_F(KilledCopies, AFolderKeptBesideOneMadeAgainIsNamedByTheEndMessage)
{
    ASSERT_FALSE(HasFatalFailure());
    struct Named {
        const char* row;
        const char* kill;
        bool noExchange;
        std::function<void(const QString& root)> run;
        std::function<QString(const QString& aside)> endText;
        int runs; // a mail stored once is not received again
    };
    const QList<Named> table = {
        {"split backup over an earlier medium", "copy.set-aside", false,
         [this](const QString& root) {
             EXPECT_EQ(SplitBackupToFolder({albumFile, &album.databaseConnection()}, root + QStringLiteral("/split"),
                                           1e12, &progress),
                       BackupEnd::Done);
         },
         [](const QString& aside) {
             return QStringLiteral("アルバムのバックアップが終了しました。") + KeptSetAsidesText({aside});
         },
         3},
        {"CSV export of a box with its photos over an earlier export", "export.set-aside", true,
         [this](const QString& root) {
             seam.answer(MsgResult::Yes); // the files of the folder there may go
             seam.answerSave(root + QStringLiteral("/exp/out.csv"));
             EXPECT_TRUE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true));
         },
         [](const QString& aside) { return QStringLiteral("正常に出力しました") + KeptSetAsidesText({aside}); }, 3},
        {"received mail over a folder of its uid", "copy.set-aside", false,
         [](const QString& root) { receiveMail(root, false); },
         [](const QString& aside) { return MailReceiver::KeptMailFoldersText({aside}); }, 1},
    };
    for (const Named& n : table) {
        SCOPED_TRACE(n.row);
        const QString root = state.dir() + QStringLiteral("/named-") + QString::number(&n - table.data());
        const Row& row = *rowNamed(QString::fromUtf8(n.row));
        row.prepare(*this, root);
        ASSERT_FALSE(HasFatalFailure());
        const QString place = row.names(root).constLast();
        const QMap<QString, QByteArray> oldTree = testsupport::treeOf(place);
        ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(n.row), QString::fromLatin1(n.kill), root, n.noExchange),
                  QStringLiteral("killed"));
        QString aside;
        const bool mail = QByteArray(n.row).startsWith("received");
        ASSERT_NO_FATAL_FAILURE(madeAgainAfterSetAside(place, !mail, aside));
        ensurePhotos();
        for (int run = 1; run <= n.runs; ++run) {
            SCOPED_TRACE(run);
            seam.clear();
            n.run(root);
            EXPECT_TRUE(seam.texts().contains(n.endText(aside))) << seam.texts().join('|').toStdString();
            EXPECT_EQ(heldBesideItsMarker(aside), oldTree);
            // The user's note of the folder made again is in the new one.
            if (!mail)
                EXPECT_EQ(testsupport::readFile(place + QStringLiteral("/メモ.txt")), QByteArray("the user's note"));
            EXPECT_EQ(leftBeside(place), QStringList{QFileInfo(aside).fileName()});
        }
    }
}

// The CSV export with its photos into a folder holding an earlier export and the user's own files, and the split
// backup into a folder whose earlier medium holds the user's note, folder and hidden file: each removes only what it
// writes (the export the photos and drawings the earlier export's list names, whatever their extension, the medium
// its album file and files folder) and keeps every other thing in the new folder - the user's photos, however they
// are named - without a question about them; nothing is left beside.
TEST_F(KilledCopies, TheExportAndTheSplitRemoveOnlyWhatTheyWrite)
{
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> usersOwn = {{QStringLiteral("メモ.txt"), "the user's note"},
                                                {QStringLiteral("site-plan.pdf"), "%PDF the site plan"},
                                                {QStringLiteral("写真一覧.xlsx"), "a list of photos"},
                                                {QStringLiteral(".hidden"), "a hidden file"},
                                                {QStringLiteral("sub/x.txt"), "in a folder of the user's"},
                                                {QStringLiteral("IMG_0001.JPG"), "the user's own photo"}};
    const auto addUsersOwn = [&](const QString& folder) {
        for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
            testsupport::writeFile(folder + QLatin1Char('/') + it.key(), it.value());
    };
    const auto expectUsersOwn = [&](const QString& folder) {
        for (auto it = usersOwn.cbegin(); it != usersOwn.cend(); ++it)
            EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    };
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "the export's folders exchanged" : "the export's folder set aside");
        const QString root = state.dir() + (exchange ? QStringLiteral("/x1") : QStringLiteral("/x2"));
        rowNamed(QStringLiteral("CSV export of a box with its photos over an earlier export"))->prepare(*this, root);
        const QString folder = root + QStringLiteral("/exp/out_JPG");
        addUsersOwn(folder);
        testsupport::writeFile(folder + QStringLiteral("/old.JPG"), "an earlier export's photo");
        ASSERT_TRUE(AttributeCsv::WriteExportedFiles(folder, {"s1.jpg", "P0000002.JPEG", "DRA/d1.jpg", "old.JPG"}));
        setFolderExchangeRefused(!exchange);
        seam.clear();
        seam.answer(MsgResult::Yes);
        seam.answerSave(root + QStringLiteral("/exp/out.csv"));
        EXPECT_TRUE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true))
            << seam.texts().join('|').toStdString();
        EXPECT_EQ(seam.texts().constLast(), QStringLiteral("正常に出力しました"));
        expectUsersOwn(folder);
        EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/mine/keep.txt")), QByteArray("the user's own"));
        EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + kUsersLookAlike), "the user's look-alike");
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/old.JPG")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/P0000002.JPEG")));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/DRA/d1.jpg")));
        EXPECT_EQ(exportedThePhotos(folder, QStringList{kUsersLookAlike} + usersOwn.keys()), QString());
        EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/s2.jpg")), testsupport::readFile(photoFile(2)));
        EXPECT_EQ(leftBeside(folder), QStringList());
        setFolderExchangeRefused(false);
    }
    const QString root = state.dir() + QStringLiteral("/s");
    rowNamed(QStringLiteral("split backup over an earlier medium"))->prepare(*this, root);
    const QString medium = root + QStringLiteral("/split/Media1");
    addUsersOwn(medium);
    seam.clear();
    seam.answer(MsgResult::Yes); // the earlier medium's album is replaced: asked first
    EXPECT_EQ(SplitBackupToFolder({albumFile, &album.databaseConnection()}, root + QStringLiteral("/split"), 1e12,
                                  &progress),
              BackupEnd::Done);
    EXPECT_EQ(seam.texts(),
              (QStringList{QStringLiteral("指定したフォルダにアルバムが既に存在します。\rバックアップを継続しますか?"),
                           QStringLiteral("アルバムのバックアップが終了しました。")}));
    expectUsersOwn(medium);
    EXPECT_EQ(copiedAlbum(medium + QStringLiteral("/Album.qma"), medium + QStringLiteral("/Album.Files")), QString());
    EXPECT_EQ(leftBeside(medium), QStringList());
}

// The CSV export with its photos over an earlier export (whose list names a photo taken in from a ".jpeg" file) and
// the user's own files, on a medium that exchanges two folders in one step and on one that cannot, each point of its
// way taken from a run of it: the fault points it passes, and the folders and files it forces to the disk before it
// says it is done.
// - Killed at each point: once the next export settled what the kill left, the earlier export or the new one stands
//   whole; the export run again says "正常に出力しました" and leaves the folder holding this export's photos, its list
//   and the user's own files, and nothing beside it.
// - The disk refusing each sync: the export says it failed, naming what the disk did not take and the earlier folder
//   it keeps whole beside the new one; the next export leaves that folder as it is - nothing of it carried, removed or
//   put back on the strength of a run that failed.
TEST_F(KilledCopies, AnExportKilledOrRefusedByTheDiskOnItsWayLeavesNoMixture)
{
    ASSERT_FALSE(HasFatalFailure());
    const Row& row = *rowNamed(QStringLiteral("CSV export of a box with its photos over an earlier export"));
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "the folders exchanged" : "the earlier folder set aside");
        const QString root = state.dir() + (exchange ? QStringLiteral("/x") : QStringLiteral("/s"));
        const QString folder = root + QStringLiteral("/exp/out_JPG");
        setFolderExchangeRefused(!exchange);
        // The points a whole run passes and what it syncs, in order.
        QStringList points;
        QStringList synced;
        row.prepare(*this, root);
        setFaultPointHook([&points](const char* point) {
            if (!points.contains(QLatin1String(point)))
                points << QString::fromLatin1(point);
        });
        setPlacedSyncObserver([&synced](const QString& path) {
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (!synced.contains(canonical))
                synced << canonical;
        });
        seam.clear();
        seam.answerSave(root + QStringLiteral("/exp/out.csv"));
        EXPECT_TRUE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true));
        setFaultPointHook({});
        setPlacedSyncObserver({});
        for (const char* point : {"copy.made", "export.copied", "export.placed", "export.in-place"})
            EXPECT_TRUE(points.contains(QLatin1String(point))) << point << " in " << points.join(' ').toStdString();
        ASSERT_GE(synced.size(), 3) << synced.join(' ').toStdString(); // the folder, the CSV, the folder holding them
        const auto exportAgain = [&] {
            EXPECT_TRUE(exportThePhotos(root)) << seam.texts().join('|').toStdString();
            EXPECT_EQ(seam.texts().constLast(), QStringLiteral("正常に出力しました"));
        };

        for (const QString& point : std::as_const(points)) {
            SCOPED_TRACE(point.toStdString());
            ASSERT_TRUE(DeleteFolderIfExists(root + QStringLiteral("/exp")));
            row.prepare(*this, root);
            const QMap<QString, QByteArray> before = snapshot(row.names(root));
            ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(row.name), point, root, !exchange), QStringLiteral("killed"));
            row.settle(root);
            const QString whole = row.newWhole(*this, root);
            EXPECT_TRUE(snapshot(row.names(root)) == before || whole.isEmpty())
                << "neither the old nor the new: " << whole.toStdString();
            exportAgain();
            EXPECT_EQ(exportedThePhotos(folder, {kUsersLookAlike}), QString());
            EXPECT_EQ(testsupport::readFile(folder + QLatin1Char('/') + kUsersLookAlike), "the user's look-alike");
            EXPECT_EQ(testsupport::readFile(folder + QStringLiteral("/mine/keep.txt")), "the user's own");
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/DRA")));
            EXPECT_EQ(leftBeside(folder), QStringList());
        }

        for (const QString& refused : std::as_const(synced)) {
            SCOPED_TRACE(refused.toStdString());
            ASSERT_TRUE(DeleteFolderIfExists(root + QStringLiteral("/exp")));
            row.prepare(*this, root);
            const QMap<QString, QByteArray> earlier = testsupport::treeOf(folder);
            QString failed;
            testsupport::failFirstSyncWhere([&refused](const QString& path) { return path == refused; }, &failed);
            seam.clear();
            seam.answerSave(root + QStringLiteral("/exp/out.csv"));
            EXPECT_FALSE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true));
            platform::setSyncHook({});
            ASSERT_FALSE(failed.isEmpty());
            const QStringList asides = SetAsideFoldersOf(folder);
            ASSERT_EQ(asides.size(), 1) << leftBeside(folder).join(' ').toStdString();
            EXPECT_EQ(seam.texts().constLast(),
                      AttributeCsv::ExportErrorText(QDir::toNativeSeparators(folder)
                                                    + QStringLiteral(" の書き込みを完了できませんでした。\r\n")
                                                    + platform::syncFailureText({failed, EIO}))
                          + KeptSetAsidesText(asides));
            EXPECT_EQ(testsupport::treeOf(asides.constFirst()), earlier);
            exportAgain();
            EXPECT_EQ(exportedThePhotos(folder), QString());
            EXPECT_EQ(testsupport::treeOf(asides.constFirst()), earlier);
            EXPECT_EQ(leftBeside(folder), QStringList{QFileInfo(asides.constFirst()).fileName()});
        }
    }
    setFolderExchangeRefused(false);
}

// The CSV export with its photos and the user template: the folder they place and the folder it stands in are forced
// to the disk before their end message.
TEST_F(KilledCopies, TheExportAndTheTemplateAreOnTheDiskBeforeTheySayDone)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir();
    QList<QPair<QString, qsizetype>> synced; // with the number of boxes shown by then
    setPlacedSyncObserver([&](const QString& path) { synced.append({path, seam.messages().size()}); });
    const auto syncedBefore = [&](const QString& path, const QString& endText) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < seam.messages().size() && end < 0; ++i)
            if (seam.messages()[i].text == endText)
                end = i;
        for (const auto& [what, shown] : std::as_const(synced))
            if (what == path)
                return end >= 0 && shown <= end;
        return false;
    };
    rowNamed(QStringLiteral("CSV export of a box with its photos over an earlier export"))->prepare(*this, root);
    seam.clear();
    seam.answer(MsgResult::Yes);
    seam.answerSave(root + QStringLiteral("/exp/out.csv"));
    EXPECT_TRUE(AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true));
    EXPECT_TRUE(syncedBefore(root + QStringLiteral("/exp/out_JPG"), QStringLiteral("正常に出力しました")));
    EXPECT_TRUE(syncedBefore(root + QStringLiteral("/exp"), QStringLiteral("正常に出力しました")));

    synced.clear();
    seam.clear();
    AlbumCopyContext context;
    context.connection = &album.databaseConnection();
    EXPECT_EQ(CreateUserTemplate(albumFile, root + QStringLiteral("/tpl/雛形.qmt"), context),
              AlbumCopyResult::TemplateMade);
    for (const char* placed : {"/tpl/雛形.Files", "/tpl/雛形.qmt", "/tpl"})
        EXPECT_TRUE(syncedBefore(root + QString::fromUtf8(placed), QStringLiteral("テンプレート保存しました。")))
            << placed;
    setPlacedSyncObserver({});
}

// A replacement killed just after it set the old folder aside, and what the next run there finds at the old folder's
// name: with nothing there, the old comes back whole (the replacement table); with a folder made there again -
// empty, or holding a file - nothing proves that folder the copy that replaced the old one, so nothing is removed on
// that guess: the folder set aside stays whole beside it, that folder stays as it was, and the open of an album names
// both in its one box. The same with the medium mounted again between the kill and the next run.
class SetAsidesFoundAgain : public KilledCopies {};

TEST_P(SetAsidesFoundAgain, AreNeverRemovedOnAGuess)
{
    ASSERT_FALSE(HasFatalFailure());
    const Case c = GetParam();
    const Row* row = rowNamed(QString::fromUtf8(c.row));
    ASSERT_NE(row, nullptr);
    const QString root = state.dir();
    row->prepare(*this, root);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList names = row->names(root);
    const QString place = names.last(); // the folder replaced
    ASSERT_TRUE(QFileInfo(place).isDir()) << place.toStdString();
    const QMap<QString, QByteArray> oldTree = testsupport::treeOf(place);

    ASSERT_EQ(killedAtItsPoint(QString::fromUtf8(c.row), QString::fromLatin1(c.kill), root), QStringLiteral("killed"));
    QString aside;
    ASSERT_NO_FATAL_FAILURE(madeAgainAfterSetAside(place, c.atPlace == AtPlace::FolderWithFile, aside));
    if (c.mountedAgain)
        mountAgain(QFileInfo(place).absolutePath(), aside);
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, QByteArray> made = testsupport::treeOf(place);

    if (row->settle)
        row->settle(root);
    // The folder set aside whole, with the marker that still names it; the other folder as it was; nothing else.
    EXPECT_EQ(heldBesideItsMarker(aside), oldTree);
    EXPECT_EQ(testsupport::treeOf(place), made);
    EXPECT_EQ(leftBeside(place), QStringList{QFileInfo(aside).fileName()});

    // An album says so in the one box of the refused open, naming both.
    if (!names.first().endsWith(QStringLiteral(".qma")))
        return;
    AlbumSession session;
    session.setTemplateFolder(templateFolder);
    seam.clear();
    EXPECT_NE(session.openFile(names.first()), AlbumSession::Result::Done);
    EXPECT_EQ(seam.texts(), QStringList{UnsettledReplacementText(NativePath(names.first()), NativePath(place), {aside}, false)});
    session.closeSilently();
    EXPECT_EQ(testsupport::treeOf(place), made);
    EXPECT_EQ(heldBesideItsMarker(aside), oldTree);

    // Once the user takes the other folder away, the next run puts the one set aside back.
    ASSERT_TRUE(DeleteFolderIfExists(place));
    if (row->settle)
        row->settle(root);
    EXPECT_EQ(testsupport::treeOf(place), oldTree);
    EXPECT_EQ(leftBeside(place), QStringList());
}

std::vector<Case> setAsideCases()
{
    std::vector<Case> cases;
    for (const char* row : {"save as over an album", "command-line CSV import over an album",
                            "backup into a folder over an earlier backup", "split backup over an earlier medium",
                            "received mail over a folder of its uid"})
        for (const AtPlace at : {AtPlace::EmptyFolder, AtPlace::FolderWithFile})
            for (const bool again : {false, true})
                cases.push_back(Case{row, Way::Kill, "copy.set-aside", Medium::Plain, again, at});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Replacements, SetAsidesFoundAgain, ::testing::ValuesIn(setAsideCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromUtf8(info.param.row)
                                 + (info.param.atPlace == AtPlace::EmptyFolder
                                        ? QStringLiteral("_an_empty_folder_made_again")
                                        : QStringLiteral("_a_folder_with_a_file_made_again"))
                                 + (info.param.mountedAgain ? QStringLiteral("_mounted_again") : QString());
                             for (QChar& ch : name)
                                 if (!ch.isLetterOrNumber() || ch.unicode() > 127)
                                     ch = QLatin1Char('_');
                             return name.toStdString();
                         });

// ---- What killed writers leave, and the next run of each ----------------------------------------------------------

// Every temporary a writer makes carries the program's mark; the next run of the writer that made it, as the user
// starts it, takes every one a killed run left in its folder (a killed CSV export's partial folder with its photos, the
// Word output's file and libzip's beside it, the PDF output's and its save's, the print-job list's and a job file's, a
// job file the list never named, the master files'), and nothing else: not while another writer of that folder is live
// (its temporary stays), and never the look-alikes - the user's files of those shapes, the temporaries of other files
// whose names begin with the writer's file's, a tag of another width, the unmarked name an earlier export's picture
// rewrite used. A run that ends well leaves nothing of its own beside its file either.
class WritersTemporaries : public ReplacementsKeepTheOld {
protected:
    struct Writer {
        const char* name;
        QString file; // the file the writer writes, below the root
        // Makes what the user had and what a killed run left; the paths of what the killed run left.
        std::function<QStringList(WritersTemporaries& f, const QString& root)> killedRun;
        // The next run as the user starts it (answers to its dialogs given); whether it ended well.
        std::function<bool(WritersTemporaries& f, const QString& root)> run;
    };
    QList<Writer> writers();

    // The print-job list of `folder`: "BatchList.xml" naming the one job "B0000000.BATCH".
    static void jobList(const QString& folder)
    {
        testsupport::writeFile(folder + QStringLiteral("/BatchList.xml"),
                               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><BatchList><Batch BatchName=\"a\" "
                               "BatchFileName=\"B0000000.BATCH\"/></BatchList>");
        testsupport::writeFile(folder + QStringLiteral("/B0000000.BATCH"), "a listed job");
    }
    // What a writer of `file` killed while it wrote leaves: its marked temporary (with what the writer adds to it).
    static void dead(const QString& file, const QString& added = QString())
    {
        testsupport::writeLeftover(platform::markedNameBeside(file) + added, "killed");
    }
    static QStringList markedBeside(const QString& folder)
    {
        return QDir(folder).entryList({platform::kMarkedTemporaryPrefix + QLatin1Char('*')},
                                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    std::unique_ptr<Batchlist> m_jobs;
    XmlDocument m_master = XmlDocument::create();
};

QList<WritersTemporaries::Writer> WritersTemporaries::writers()
{
    using F = WritersTemporaries;
    return {
        {"attribute CSV export with its photos", QStringLiteral("/exp/out.csv"),
         [](F& f, const QString& root) {
             f.ensurePhotos();
             testsupport::writeFile(root + QStringLiteral("/exp/out.csv"), "an earlier export");
             // Killed once its photos are copied: a marked partial folder with the photos; and a CSV file's temporary.
             EXPECT_EQ(killedAtItsPoint(QStringLiteral("CSV export of a box with its photos over an earlier export"),
                                        QStringLiteral("export.copied"), root),
                       QStringLiteral("killed"));
             dead(root + QStringLiteral("/exp/out.csv"));
             QStringList left;
             for (const QString& name :
                  QDir(root + QStringLiteral("/exp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                 if (name.contains(QStringLiteral(".part-")) || name.startsWith(platform::kMarkedTemporaryPrefix))
                     left << root + QStringLiteral("/exp/") + name;
             return left;
         },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             f.seam.answerSave(root + QStringLiteral("/exp/out.csv"));
             return AttributeCsv::ExportBox(kUnsortedBoxKey, *f.album.photoList(), true);
         }},
        {"Word output", QStringLiteral("/出力/写真帳.docx"),
         [](F&, const QString& root) {
             const QString docx = root + QStringLiteral("/出力/写真帳.docx");
             testsupport::writeFile(docx, "an earlier document");
             dead(docx);
             dead(docx, QStringLiteral(".Ab12Cd")); // libzip's own temporary of it
             return markedBeside(root + QStringLiteral("/出力"));
         },
         [](F& f, const QString& root) {
             AlbumPrintSettingUI& d = f.printDialogOfThePhotos();
             f.seam.answerSave(root + QStringLiteral("/出力/写真帳.docx"));
             d.ExportWord();
             return testsupport::readFile(root + QStringLiteral("/出力/写真帳.docx")).startsWith("PK");
         }},
        {"PDF output", QStringLiteral("/出力/写真帳.pdf"),
         [](F&, const QString& root) {
             const QString pdf = root + QStringLiteral("/出力/写真帳.pdf");
             testsupport::writeFile(pdf, "an earlier PDF");
             dead(pdf);
             dead(pdf, QStringLiteral(".Ab12Cd")); // the save's own temporary of it
             return markedBeside(root + QStringLiteral("/出力"));
         },
         [](F& f, const QString& root) {
             AlbumPrintSettingUI& d = f.printDialogOfThePhotos();
             f.seam.answerSave(root + QStringLiteral("/出力/写真帳.pdf"));
             d.ExportPDF();
             return testsupport::readFile(root + QStringLiteral("/出力/写真帳.pdf")).startsWith("%PDF");
         }},
        {"digest", QStringLiteral("/出力/ダイジェスト.xlsx"),
         [](F& f, const QString& root) {
             f.ensurePhotos();
             const QString xlsx = root + QStringLiteral("/出力/ダイジェスト.xlsx");
             testsupport::writeFile(xlsx, "an earlier digest");
             dead(xlsx); // what a digest killed while it made its pictures leaves: its new file, empty
             return markedBeside(root + QStringLiteral("/出力"));
         },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             if (DigestRows(*f.album.database()).isEmpty())
                 for (const PhotoPtr& p : *f.album.photoList())
                     EXPECT_TRUE(AddDigestData(*f.album.database(), PhotoNumberOf(p->key())));
             DigestPrintUI digest;
             digest.setProgressSink(&f.progress);
             digest.setAlbum(&f.album, 0);
             digest.setPhotoPropertyList(f.album.photoList()->PhotoPropertyList());
             f.seam.answerSave(root + QStringLiteral("/出力/ダイジェスト.xlsx"));
             digest.MakeDigest();
             return f.seam.texts() == QStringList{QStringLiteral("ダイジェスト版を出力しました。")}
                 && testsupport::readFile(root + QStringLiteral("/出力/ダイジェスト.xlsx")).startsWith("PK");
         }},
        {"print-job registration", QStringLiteral("/Batch/BatchList.xml"),
         [](F&, const QString& root) {
             const QString batch = root + QStringLiteral("/Batch");
             jobList(batch);
             dead(batch + QStringLiteral("/BatchList.xml"));
             dead(batch + QStringLiteral("/B0000001.BATCH"), QStringLiteral(".Ab12Cd"));
             // A job file written by a registration killed before its list named it.
             testsupport::writeFile(batch + QStringLiteral("/B0000009.BATCH"), "a job no list names");
             return markedBeside(batch) << batch + QStringLiteral("/B0000009.BATCH");
         },
         [](F& f, const QString& root) {
             AlbumPrintSettingUI& d = f.printDialogOfThePhotos();
             // The list as the main window reads it at its start.
             f.m_jobs = std::make_unique<Batchlist>();
             f.m_jobs->setBatchFolder(root + QStringLiteral("/Batch/"));
             f.m_jobs->setBatchFileName(QStringLiteral("BatchList.xml"));
             f.m_jobs->Load();
             const int before = f.m_jobs->Count();
             d.setBatchlist(f.m_jobs.get());
             d.setBatchNamer(
                 [](const QString&, const Batchlist&) { return std::optional<QString>(QStringLiteral("工事")); });
             d.RegistBatchPrint();
             return f.m_jobs->Count() == before + 1
                 && testsupport::readFile(root + QStringLiteral("/Batch/B0000000.BATCH")) == "a listed job";
         }},
        {"master file", QStringLiteral("/master/工事M"),
         [](F& f, const QString& root) {
             const QString folder = root + QStringLiteral("/master");
             testsupport::writeCp932(folder + QStringLiteral("/MasterRow.ini"), QStringLiteral("土工\r\n"));
             dead(folder + QStringLiteral("/工事M"));
             dead(folder + QStringLiteral("/MasterRow.ini"));
             XmlNode eq = f.m_master.setDocumentElement(f.m_master.createElement(QStringLiteral("EQ")));
             eq.appendElement(QStringLiteral("基本情報")).setAttribute(QStringLiteral("Name"), QStringLiteral("工事M"));
             eq.appendElement(QStringLiteral("body"))
                 .appendElement(QStringLiteral("f"))
                 .setAttribute(QStringLiteral("Name"), QStringLiteral("舗装"));
             return markedBeside(folder);
         },
         [](F& f, const QString& root) {
             // A master of that name written by an earlier run is written over after the question.
             if (QFileInfo::exists(root + QStringLiteral("/master/工事M")))
                 f.seam.answer(MsgResult::Yes);
             return MakeMaster(f.m_master.documentElement(), root + QStringLiteral("/master"));
         }},
    };
}

TEST_F(WritersTemporaries, TheNextRunTakesWhatAKilledRunLeftAndNothingElse)
{
    ASSERT_FALSE(HasFatalFailure());
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        const QString root = state.dir() + QStringLiteral("/") + QString::fromUtf8(w.name).replace(' ', '_');
        const QString file = root + w.file;
        const QString folder = QFileInfo(file).absolutePath();
        const QString name = QFileInfo(file).fileName();
        const QStringList killed = w.killedRun(*this, root);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(killed.isEmpty());
        // The look-alikes beside it.
        QMap<QString, QByteArray> lookAlikes;
        for (const QString& alike :
             {QStringLiteral(".D0000001.TIF.part"), name + QStringLiteral(".backup"), name + QStringLiteral(".csv"),
              QStringLiteral(".pictorum-") + name + QStringLiteral(".k3x9a1"),
              QStringLiteral(".pictorum-") + name + QStringLiteral(".csv.k3x9a1"),
              QStringLiteral(".pictorum-") + name + QStringLiteral(".csv.k3x9a1b2c3d4e"),
              QLatin1Char('.') + name + QStringLiteral(".k3x9a1b2c3d4e"), QStringLiteral("B0000003.BATCH.memo")}) {
            lookAlikes.insert(folder + QLatin1Char('/') + alike, "the user's " + alike.toUtf8());
            testsupport::writeFile(folder + QLatin1Char('/') + alike, "the user's " + alike.toUtf8());
        }
        const auto expectLookAlikes = [&] {
            for (auto it = lookAlikes.cbegin(); it != lookAlikes.cend(); ++it)
                EXPECT_EQ(testsupport::readFile(it.key()), it.value()) << it.key().toStdString();
        };

        // Another writer of that folder is live: its temporary stays, and so does every one left there meanwhile.
        seam.clear();
        const QString live = platform::newFileBeside(file);
        ASSERT_FALSE(live.isEmpty());
        EXPECT_TRUE(w.run(*this, root)) << seam.texts().join('|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(live));
        for (const QString& path : killed)
            if (QFileInfo(path).isFile())
                EXPECT_TRUE(QFileInfo::exists(path)) << "taken while a writer lives: " << path.toStdString();
        expectLookAlikes();
        platform::discardFileBeside(live);

        // None is: the next run takes what the killed one left.
        seam.clear();
        EXPECT_TRUE(w.run(*this, root)) << seam.texts().join('|').toStdString();
        for (const QString& path : killed)
            EXPECT_FALSE(QFileInfo::exists(path)) << "left: " << path.toStdString();
        QStringList marked{QStringLiteral(".pictorum-") + name + QStringLiteral(".k3x9a1"),
                           QStringLiteral(".pictorum-") + name + QStringLiteral(".csv.k3x9a1"),
                           QStringLiteral(".pictorum-") + name + QStringLiteral(".csv.k3x9a1b2c3d4e")};
        marked.sort();
        EXPECT_EQ(markedBeside(folder), marked);
        expectLookAlikes();
    }
}

// The child of the kills: replaces what its parent prepared under the parent's folder and is killed where it is told.
class ReplacementsKeepTheOldChild : public ReplacementsKeepTheOld {};

TEST_F(ReplacementsKeepTheOldChild, KilledAtItsPoint)
{
    const QString root = qEnvironmentVariable(kChildRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "run by the replacement table's kills only";
    ASSERT_FALSE(HasFatalFailure());
    const QString rowName = qEnvironmentVariable(kChildRow);
    const Row* row = rowNamed(rowName);
    ASSERT_NE(row, nullptr);
    const QString kill = qEnvironmentVariable(kChildKill);
    setFolderExchangeRefused(!qEnvironmentVariableIsEmpty(kChildNoExchange));
    if (kill == QLatin1String(kMidway))
        m_midway = [](ProgressState&) { std::raise(SIGKILL); };
    else
        testsupport::killAtFaultPoint(kill);
    row->run(*this, root, Way::Kill);
    ADD_FAILURE() << "not killed";
}

// The child of a replacement held up on the way: it says so where it is told, and goes on when told to.
TEST_F(ReplacementsKeepTheOldChild, HeldUpAtItsPoint)
{
    const QString root = qEnvironmentVariable(kChildRoot);
    const QString ready = qEnvironmentVariable(kChildReady);
    if (root.isEmpty() || ready.isEmpty())
        GTEST_SKIP() << "run by the held-up replacements' test only";
    ASSERT_FALSE(HasFatalFailure());
    const QString rowName = qEnvironmentVariable(kChildRow);
    const Row* row = rowNamed(rowName);
    ASSERT_NE(row, nullptr);
    const QByteArray point = qEnvironmentVariable(kChildKill).toLatin1();
    const QString go = qEnvironmentVariable(kChildGo);
    setFaultPointHook([point, ready, go](const char* name) {
        if (point != name)
            return;
        testsupport::writeFile(ready, "ready");
        testsupport::waitForFile(go, 60000);
    });
    ensurePhotos();
    AlbumCopyContext context;
    context.connection = &album.databaseConnection();
    EXPECT_EQ(CopyAlbumTo(albumFile, root + QStringLiteral("/写し/写し.qma"), context), AlbumCopyResult::Copied);
}

// The child of the open killed while it undoes a copy: the removal takes the album file the copy held first, and the
// process is killed there.
TEST_F(ReplacementsKeepTheOldChild, OpenKilledWhileItUndoes)
{
    const QString target = qEnvironmentVariable(kChildOpen);
    const QString root = qEnvironmentVariable(kChildRoot);
    if (target.isEmpty() || root.isEmpty())
        GTEST_SKIP() << "run by the killed copies' test only";
    setFaultPointHook([root](const char* name) {
        if (qstrcmp(name, "copy.removing") != 0)
            return;
        QDirIterator it(root, {kPartialCopyMarkerName + QStringLiteral("-*")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
        std::raise(SIGKILL);
    });
    AlbumSession session;
    session.setTemplateFolder(templateFolder);
    session.openFile(target);
    ADD_FAILURE() << "not killed";
}

// ---- An album another program has open ------------------------------------------------------------------------

const char* const kHolderDatabase = "PICTORUM_TEST_HELD_DATABASE";
const char* const kHolderAlbum = "PICTORUM_TEST_HELD_ALBUM";
const char* const kHolderReady = "PICTORUM_TEST_HELD_READY";
const char* const kHolderGo = "PICTORUM_TEST_HELD_GO";
const char* const kHolderResult = "PICTORUM_TEST_HELD_RESULT";

// Every replacement of a whole album meets the album it would replace open in another program: refused with the one
// in-use box naming it, before anything is made, the album and the other program's hold on it untouched. The same
// album not held is replaced.
class HeldAlbums : public ReplacementsKeepTheOld {
protected:
    struct HeldRow {
        const char* name;
        QString album;    // the album replaced (below the root)
        QString database; // its database (below the root)
        QString folder;   // the folder it lies in, compared whole (below the root)
        std::function<void(HeldAlbums& f, const QString& root)> prepare;
        std::function<void(HeldAlbums& f, const QString& root)> run;
        // "" when the new album stands whole; null for a replacement refused whether held or not.
        std::function<QString(HeldAlbums& f, const QString& root)> replaced;
        QString refusal = {}; // the box of a replacement always refused ("" for the others)
    };
    QList<HeldRow> heldRows() const;

    // Runs the holder: another program of this test that has the album open until told to go on.
    QProcess* startHolder(const HeldRow& row, const QString& root, QObject* owner)
    {
        auto* child = new QProcess(owner);
        QProcessEnvironment env = testsupport::childEnvironment();
        env.insert(QString::fromLatin1(kHolderDatabase), root + row.database);
        env.insert(QString::fromLatin1(kHolderAlbum), root + row.album);
        env.insert(QString::fromLatin1(kHolderReady), root + QStringLiteral("/held.ready"));
        env.insert(QString::fromLatin1(kHolderGo), root + QStringLiteral("/held.go"));
        env.insert(QString::fromLatin1(kHolderResult), root + QStringLiteral("/held.result"));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=HeldAlbumsChild.HoldsTheAlbumOpen")});
        return child;
    }
};

QList<HeldAlbums::HeldRow> HeldAlbums::heldRows() const
{
    using F = HeldAlbums;
    const auto copied = [](const QString& album) {
        return [album](F& f, const QString& root) {
            return f.copiedAlbum(root + album, AlbumFilesFolder(root + album, false));
        };
    };
    return {
        {"command-line CSV import over an album", QStringLiteral("/out/site.qma"),
         QStringLiteral("/out/site.Files/site.db"), QStringLiteral("/out"),
         [](F& f, const QString& root) {
             writeJpegs(root + QStringLiteral("/src"), {"a.jpg"}, Qt::darkGreen);
             writeJpegs(root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg"}, Qt::darkRed);
             QDir().mkpath(root + QStringLiteral("/out"));
             writeControl(root + QStringLiteral("/old.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/src"), {"a.jpg"});
             ASSERT_TRUE(f.importCsv(root + QStringLiteral("/old.csv"), nullptr));
             writeControl(root + QStringLiteral("/ctl.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg"});
         },
         [](F& f, const QString& root) { f.importCsv(root + QStringLiteral("/ctl.csv"), nullptr); },
         [](F&, const QString& root) {
             return sameFiles(root + QStringLiteral("/out/site.Files/Photo"), {"P0000001.JPG", "P0000002.JPG"},
                              {root + QStringLiteral("/new/n1.jpg"), root + QStringLiteral("/new/n2.jpg")});
         }},
        {"save as over an album", QStringLiteral("/写し/写し.qma"), QStringLiteral("/写し/写し.Files/写し.db"),
         QStringLiteral("/写し"),
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/写し/写し.qma")); },
         [](F& f, const QString& root) {
             AlbumCopyContext context;
             context.connection = &f.album.databaseConnection();
             CopyAlbumTo(f.albumFile, root + QStringLiteral("/写し/写し.qma"), context);
         },
         copied(QStringLiteral("/写し/写し.qma"))},
        {"backup into a folder over an earlier backup", QStringLiteral("/backup/Album.qma"),
         QStringLiteral("/backup/Album.Files/Album.db"), QStringLiteral("/backup"),
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/backup/Album.qma")); },
         [](F& f, const QString& root) {
             BackupAlbumToFolder({f.albumFile, &f.album.databaseConnection()}, root + QStringLiteral("/backup"));
         },
         copied(QStringLiteral("/backup/Album.qma"))},
        {"split backup over an earlier medium", QStringLiteral("/split/Media1/Album.qma"),
         QStringLiteral("/split/Media1/Album.Files/Album.db"), QStringLiteral("/split"),
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/split/Media1/Album.qma")); },
         [](F& f, const QString& root) {
             SplitBackupToFolder({f.albumFile, &f.album.databaseConnection()}, root + QStringLiteral("/split"), 1e12,
                                 &f.progress);
         },
         copied(QStringLiteral("/split/Media1/Album.qma"))},
        // A user template never replaces a files folder: one of its name refuses it, held or not.
        {"user template over a template", QStringLiteral("/tpl/雛形.qmt"), QStringLiteral("/tpl/雛形.Files/雛形.db"),
         QStringLiteral("/tpl"), [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/tpl/雛形.qmt")); },
         [](F& f, const QString& root) {
             AlbumCopyContext context;
             context.connection = &f.album.databaseConnection();
             CreateUserTemplate(f.albumFile, root + QStringLiteral("/tpl/雛形.qmt"), context);
         },
         nullptr,
         QStringLiteral(
             "指定したフォルダに同じ名称のアルバム[雛形] が既に存在します。\r別のテンプレート名に変更してください。")},
    };
}

TEST_F(HeldAlbums, AreRefusedNamingThemAndStayWithTheirProgramWhileOthersAreReplaced)
{
    ASSERT_FALSE(HasFatalFailure());
    ensurePhotos();
    int rowNumber = 0;
    for (const HeldRow& row : heldRows()) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (held ? " / held by another program" : " / not held"));
            const QString root = state.dir() + QStringLiteral("/row") + QString::number(++rowNumber);
            row.prepare(*this, root);
            ASSERT_FALSE(HasFatalFailure());
            QObject owner;
            QProcess* holder = held ? startHolder(row, root, &owner) : nullptr;
            if (holder)
                ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/held.ready")))
                    << QString::fromUtf8(holder->readAll()).toStdString();
            const QMap<QString, QByteArray> before = snapshot({root + row.folder});
            seam.clear();
            seam.answer(MsgResult::Yes); // the questions of an album already there: go on

            row.run(*this, root);

            // Besides the questions, one box: the refusal, or what the replacement says when done.
            QList<MessageRequest> boxes;
            for (const MessageRequest& m : seam.messages())
                if ((m.style & MB::ButtonMask) == MB::OKOnly)
                    boxes << m;
            const QString inUse = PlaceInUseText(NativePath(root + row.album));
            // The command-line CSV import's box goes on to say that the album is unchanged.
            const QString unchanged = qstrcmp(row.name, "command-line CSV import over an album") == 0
                ? QStringLiteral("\r\n") + mdl_Zelkor::UnchangedAlbumText(NativePath(root + row.album))
                : QString();
            if (held || !row.replaced) {
                EXPECT_EQ(boxes.size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(boxes.value(0).text, row.replaced ? inUse + unchanged : row.refusal);
                EXPECT_EQ(snapshot({root + row.folder}), before);
            } else {
                EXPECT_EQ(row.replaced(*this, root), QString());
                for (const MessageRequest& m : boxes)
                    EXPECT_NE(m.text, inUse + unchanged);
            }
            if (holder) {
                // The other program still has its album, at its place, and saves into it.
                testsupport::writeFile(root + QStringLiteral("/held.go"), "go");
                ASSERT_TRUE(holder->waitForFinished(30000));
                EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/held.result")), QByteArray("ok"))
                    << QString::fromUtf8(holder->readAll()).toStdString();
            }
        }
    }
}

// Every replacement of a whole album, and of a received mail, through the real copy with its lock: the new one whole
// in its place and nothing beside it (no folder set aside or built, nothing a file system keeps of an open file
// removed, as FUSE does); what it replaced is let go of before its folder goes - no file of it is open then. The new
// folder and the folder it stands in are forced to the disk before the old one goes and before the end message: a
// power cut after "done" finds the new one.
TEST_F(HeldAlbums, EveryReplacementLetsGoOfWhatItReplacedAndLeavesNothingBeside)
{
    ASSERT_FALSE(HasFatalFailure());
    ensurePhotos();
    QStringList open;
    int removals = 0;
    // Each folder forced to the disk, with the number of boxes shown by then; and the syncs done by each removal.
    QList<QPair<QString, qsizetype>> synced;
    QList<qsizetype> syncedAtRemoval;
    setPlacedSyncObserver([&](const QString& path) { synced.append({path, seam.messages().size()}); });
    const auto expectOnTheDiskBeforeDone = [&](const QString& placed) {
        const QString folder = QFileInfo(placed).absolutePath();
        qsizetype placedAt = -1;
        qsizetype folderAt = -1;
        for (qsizetype i = 0; i < synced.size(); ++i) {
            if (synced[i].first == placed && placedAt < 0)
                placedAt = i;
            if (synced[i].first == folder && placedAt >= 0 && folderAt < 0)
                folderAt = i;
        }
        ASSERT_GE(placedAt, 0) << placed.toStdString();
        ASSERT_GE(folderAt, 0) << folder.toStdString();
        // Before the first removal of what it replaced, and before any box after the work began.
        EXPECT_TRUE(syncedAtRemoval.isEmpty() || syncedAtRemoval.constFirst() > folderAt);
        qsizetype questions = 0;
        for (const MessageRequest& m : seam.messages())
            if ((m.style & MB::ButtonMask) != MB::OKOnly)
                ++questions;
        EXPECT_LE(synced[folderAt].second, questions) << seam.texts().join('|').toStdString();
    };
    setFaultPointHook([&](const char* name) {
        if (qstrcmp(name, "copy.removing") == 0) {
            ++removals;
            open << openFilesWith(QStringLiteral(".old-"));
            syncedAtRemoval << synced.size();
        }
    });
    int rowNumber = 0;
    for (const HeldRow& row : heldRows()) {
        if (!row.replaced)
            continue;
        SCOPED_TRACE(row.name);
        const QString root = state.dir() + QStringLiteral("/row") + QString::number(++rowNumber);
        row.prepare(*this, root);
        ASSERT_FALSE(HasFatalFailure());
        seam.clear();
        seam.answer(MsgResult::Yes);
        removals = 0;
        synced.clear();
        syncedAtRemoval.clear();
        row.run(*this, root);
        EXPECT_EQ(row.replaced(*this, root), QString()) << seam.texts().join('|').toStdString();
        EXPECT_GE(removals, 1);
        const QString placed = qstrcmp(row.name, "split backup over an earlier medium") == 0
            ? QFileInfo(root + row.album).absolutePath()
            : AlbumFilesFolder(root + row.album, false);
        expectOnTheDiskBeforeDone(placed);
        EXPECT_EQ(leftIn(root + row.folder), QStringList());
        EXPECT_EQ(leftIn(QFileInfo(root + row.album).absolutePath()), QStringList());
    }
    const Row* mail = rowNamed(QStringLiteral("received mail over a folder of its uid"));
    ASSERT_NE(mail, nullptr);
    const QString root = state.dir() + QStringLiteral("/mail");
    mail->prepare(*this, root);
    removals = 0;
    synced.clear();
    syncedAtRemoval.clear();
    seam.clear();
    mail->run(*this, root, Way::Stop); // nothing stops a receive: it goes through
    EXPECT_EQ(mail->newWhole(*this, root), QString());
    EXPECT_GE(removals, 1);
    expectOnTheDiskBeforeDone(mail->names(root).constFirst());
    EXPECT_EQ(leftBeside(mail->names(root).constFirst()), QStringList());
    setFaultPointHook({});
    setPlacedSyncObserver({});
    EXPECT_EQ(open, QStringList());
}

// The other program of the test above: opens the album as File>Open does and keeps it open until told to go on; then
// writes to it and tells whether the database it holds is still the one at the album's place.
class HeldAlbumsChild : public ReplacementsKeepTheOld {};

TEST_F(HeldAlbumsChild, HoldsTheAlbumOpen)
{
    const QString database = qEnvironmentVariable(kHolderDatabase);
    if (database.isEmpty())
        GTEST_SKIP() << "run by the held albums' test only";
    ASSERT_FALSE(HasFatalFailure());
    const QString result = qEnvironmentVariable(kHolderResult);
    DbHandle db;
    ASSERT_TRUE(ConnectDB(database, db, qEnvironmentVariable(kHolderAlbum))) << seam.texts().join('|').toStdString();
    const auto inode = [&database] {
        struct stat st {};
        return ::stat(QFile::encodeName(database).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t held = inode();
    testsupport::writeFile(qEnvironmentVariable(kHolderReady), "ready");
    ASSERT_TRUE(testsupport::waitForFile(qEnvironmentVariable(kHolderGo), 60000));
    QString outcome = QStringLiteral("ok");
    try {
        db->exec(QStringLiteral("CREATE TABLE HELD_SAVE (x); DROP TABLE HELD_SAVE"));
    } catch (const DbError& e) {
        outcome = QStringLiteral("its save failed: ") + e.description();
    }
    if (inode() != held)
        outcome = QStringLiteral("its album was replaced");
    testsupport::writeFile(result, outcome.toUtf8());
}

// ---- One owner per place ----------------------------------------------------------------------------------------

const char* const kOwnerRow = "PICTORUM_TEST_OWNER_ROW";
const char* const kOwnerPoint = "PICTORUM_TEST_OWNER_POINT";
const char* const kOwnerRoot = "PICTORUM_TEST_OWNER_ROOT";
const char* const kOwnerTaken = "PICTORUM_TEST_OWNER_TAKEN";
const char* const kOwnerReady = "PICTORUM_TEST_OWNER_READY";
const char* const kOwnerGo = "PICTORUM_TEST_OWNER_GO";
const char* const kOwnerResult = "PICTORUM_TEST_OWNER_RESULT";
const char* const kOwnerMedium = "PICTORUM_TEST_OWNER_MEDIUM";

// The media a command meets: one of the system's own kind, and one of the FAT family (exFAT, vfat: a USB stick), whose
// ways the program meets there - no exchange of two folders in one step, no unnamed file linked in, no extended
// attribute - taken where the tests cannot mount one (tools/test-on-exfat.sh runs them on a real one); and such a
// medium through a driver that takes no locks either (flock refused).
enum class OwnerMedium { Native, FatFamily, FatWithoutLocks };

void takeTheWaysOf(OwnerMedium medium)
{
    setFolderExchangeRefused(medium != OwnerMedium::Native);
    platform::setUnnamedFilesRefused(medium != OwnerMedium::Native);
    platform::setLocksRefused(medium == OwnerMedium::FatWithoutLocks);
}

const char* mediumName(OwnerMedium medium)
{
    switch (medium) {
    case OwnerMedium::Native: return "native";
    case OwnerMedium::FatFamily: return "fat";
    case OwnerMedium::FatWithoutLocks: return "fat-without-locks";
    }
    return "";
}

OwnerMedium mediumNamed(const QString& name)
{
    for (const OwnerMedium medium : {OwnerMedium::FatFamily, OwnerMedium::FatWithoutLocks})
        if (name == QLatin1String(mediumName(medium)))
            return medium;
    return OwnerMedium::Native;
}

// The tag a file of the user's carries at a name of a run's tag (a run's own is random).
const QString kUsersTag = QStringLiteral("usr1tag2name3");

// The moment the generations of the table are made at.
const QDateTime kGenerationMoment(QDate(2026, 1, 2), QTime(3, 4, 5));

// Every command that writes what stands at a name, each as the user meets it (questions answered yes), against what
// another program of the user does at the same name, what a killed run of its own left there, a file of the user's at
// each name it uses, and a medium that fills: one program at a time owns a place, free or taken - never two "done" for
// it, never a mixture of two runs, nothing of the user's beside it removed, everything on the disk before "done", and
// a name a dead run left free for the next. Each command's names are its own configuration (the plans it replaces
// by), and the points of its way those it reaches: nothing is listed by hand.
class OneOwnerPerPlace : public ReplacementsKeepTheOld {
public:
    struct OwnerRow {
        const char* name;
        // The command's own configuration: what it replaces, first the place it puts in place (a split's first
        // medium, then its set of media).
        std::function<QList<ReplacementPlan>(const QString& root)> plans;
        // What the command needs besides its target (in every process).
        std::function<void(OneOwnerPerPlace& f, const QString& root)> sources;
        // An earlier one at the target; null for a command that never replaces one (refused by the name).
        std::function<void(OneOwnerPerPlace& f, const QString& root)> taken;
        // Runs the command; whether it said it is done.
        std::function<bool(OneOwnerPerPlace& f, const QString& root)> run;
        // "" when what it made stands whole at the names.
        std::function<QString(OneOwnerPerPlace& f, const QString& root)> whole;
        // Whether a second run finds what the first one stores (or is storing) stored, and stores nothing (a mail
        // received twice): it is no second owner of the place.
        bool storesOnce = false;
        // Whether each time a point of its way is reached is a point of its own (the delivery export's every write,
        // "delivery.write").
        bool eachTime = false;
        // Whether what a killed run left is undone by the next on a medium that takes no locks too (a replacement into
        // a folder it holds from inside knows its dead by their markers' text there; the others' stays for the user).
        bool withoutLocks = false;
        // What is wrong with the boxes of a run the medium ran out of room for ("" when they say which file and that
        // the medium is full, as they must); null: any box will do.
        std::function<QString(const QStringList& texts, const QString& medium)> toldFull;
    };
    static QList<OwnerRow> ownerRows();
    static const OwnerRow* ownerRow(const QString& name)
    {
        static const QList<OwnerRow> rows = ownerRows();
        for (const OwnerRow& r : rows)
            if (name == QString::fromUtf8(r.name))
                return &r;
        return nullptr;
    }

protected:
    static QString placeOf(const OwnerRow& row, const QString& root) { return row.plans(root).first().place; }
    static QString fileOf(const OwnerRow& row, const QString& root) { return row.plans(root).first().file; }
    static QString parentOf(const OwnerRow& row, const QString& root)
    {
        return QFileInfo(placeOf(row, root)).absolutePath();
    }

    void TearDown() override
    {
        platform::setUnnamedFilesRefused(false);
        platform::setLocksRefused(false);
        delivery::setDeliveryFault({});
        platform::setSyncObserver({});
        setClock({});
        ReplacementsKeepTheOld::TearDown();
    }

    // The command-line CSV import of `control` as the start-up runs it; whether it made the album.
    bool importCsvQuietly(const QString& control)
    {
        seam.answer(MsgResult::Yes);
        if (!mdl_Zelkor::CheckCSVImportFile(control))
            return false;
        Album fresh;
        fresh.setTemplateFolder(testsupport::builtProgramFolder() + QStringLiteral("/Template/"));
        const QString albumPath = mdl_Zelkor::State().CSVImportAlbumPath;
        return mdl_Zelkor::ConvDataZelkorCSVto5(fresh, albumPath, AlbumDatabasePath(albumPath, false), nullptr);
    }

    // Another program of this test running `row` below `root` (over an earlier one when `taken`) on `medium`, held at
    // `point` until told to go on, or killed there (`point` prefixed "kill:").
    QProcess* startOther(const OwnerRow& row, const QString& root, const QString& point, bool taken, QObject* owner,
                         OwnerMedium medium = OwnerMedium::Native)
    {
        auto* child = new QProcess(owner);
        QProcessEnvironment env = testsupport::childEnvironment();
        env.insert(QString::fromLatin1(kOwnerRow), QString::fromUtf8(row.name));
        env.insert(QString::fromLatin1(kOwnerPoint), point);
        env.insert(QString::fromLatin1(kOwnerRoot), root);
        env.insert(QString::fromLatin1(kOwnerTaken), taken ? QStringLiteral("1") : QString());
        env.insert(QString::fromLatin1(kOwnerReady), root + QStringLiteral("/other.ready"));
        env.insert(QString::fromLatin1(kOwnerGo), root + QStringLiteral("/other.go"));
        env.insert(QString::fromLatin1(kOwnerResult), root + QStringLiteral("/other.result"));
        env.insert(QString::fromLatin1(kOwnerMedium), QString::fromLatin1(mediumName(medium)));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=OneOwnerPerPlaceChild.RunsItsRow")});
        return child;
    }

    // A fresh root for one case: the command's sources, and an earlier one at its target when `taken`.
    QString prepared(const OwnerRow& row, const QString& caseName, bool taken)
    {
        const QString root = state.dir() + QLatin1Char('/') + caseName;
        DeleteFolderIfExists(root);
        QDir().mkpath(root);
        row.sources(*this, root);
        if (taken)
            row.taken(*this, root);
        // A file of the user's beside the place.
        QDir().mkpath(parentOf(row, root));
        testsupport::writeFile(userNote(row, root), "the user's note");
        return root;
    }
    static QString userNote(const OwnerRow& row, const QString& root)
    {
        return parentOf(row, root) + QStringLiteral("/メモ.txt");
    }
    // The locks that hold names beside the place: none once the programs are through (a dead one's goes too).
    static QStringList holdsBeside(const OwnerRow& row, const QString& root)
    {
        return QDir(parentOf(row, root)).entryList({QStringLiteral(".*.lock")}, QDir::Files | QDir::Hidden | QDir::System);
    }
    // A replacement through: its result whole, nothing of its copies or holds beside it, the user's note as it was.
    void expectWholeAndNothingBeside(const OwnerRow& row, const QString& root, const QStringList& users = {})
    {
        EXPECT_EQ(row.whole(*this, root), QString());
        QStringList left = leftBeside(placeOf(row, root));
        for (const QString& user : users)
            left.removeAll(QFileInfo(user).fileName());
        EXPECT_EQ(left, QStringList());
        EXPECT_EQ(testsupport::readFile(userNote(row, root)), QByteArray("the user's note"));
        QStringList holds = holdsBeside(row, root);
        for (const QString& user : users)
            holds.removeAll(QFileInfo(user).fileName());
        EXPECT_EQ(holds, QStringList());
    }

    // The holds of the row's plans (its names' locks, the split's set of media among them).
    static QStringList holdsOf(const OwnerRow& row, const QString& root)
    {
        QStringList holds;
        for (const ReplacementPlan& plan : row.plans(root))
            if (const QString hold = HoldPathOf(plan); !hold.isEmpty())
                holds << hold;
        return holds;
    }

    // The tree below `folder` once what another program's threads still write there (a delivery's copies, the program
    // held on its own thread) has settled.
    static QMap<QString, QByteArray> settledTree(const QString& folder)
    {
        QMap<QString, QByteArray> tree = testsupport::treeOf(folder);
        for (int look = 0; look < 100; ++look) {
            QThread::msleep(20);
            QMap<QString, QByteArray> again = testsupport::treeOf(folder);
            if (again == tree)
                break;
            tree = std::move(again);
        }
        return tree;
    }

    // Runs each of `others` below the root of a case while another program runs `holder` there, held at each point of
    // its way where it holds its place (over an earlier one when `taken`; each point each time it is reached): each is
    // refused as in use before it asks or makes anything - its boxes saying so (`says`) - and nothing below
    // `watched(root)` changes; once the holder goes on it is done, whole, nothing beside it. `setUp(root)`: what the others
    // need besides the holder's sources.
    struct Meanwhile {
        const char* what;
        const char* says;
        std::function<bool(const QString& root)> run;
    };
    void refusedWhileHeld(const OwnerRow& holder, bool taken, const QString& stem,
                          const std::function<QString(const QString& root)>& watched,
                          const std::function<void(const QString& root)>& setUp, const std::vector<Meanwhile>& others)
    {
        int n = 0;
        for (const Reached& point : pointsOf(holder, taken, true)) {
            if (!point.holding)
                continue;
            SCOPED_TRACE("held at " + point.told().toStdString());
            const QString root = prepared(holder, stem + QString::number(++n), taken);
            ASSERT_FALSE(HasFatalFailure());
            setUp(root);
            QObject owner;
            QProcess* other = startOther(holder, root, point.told(), taken, &owner);
            ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/other.ready"), 120000));
            const QMap<QString, QByteArray> before = settledTree(watched(root));
            for (const Meanwhile& meanwhile : others) {
                SCOPED_TRACE(meanwhile.what);
                seam.clear();
                seam.answer(MsgResult::Yes);
                EXPECT_FALSE(meanwhile.run(root));
                for (const MessageRequest& m : seam.messages())
                    EXPECT_EQ(m.style & MB::ButtonMask, MB::OKOnly) << m.text.toStdString();
                EXPECT_TRUE(seam.texts().join(QLatin1Char('|')).contains(QString::fromUtf8(meanwhile.says)))
                    << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(testsupport::treeOf(watched(root)), before);
            }
            testsupport::writeFile(root + QStringLiteral("/other.go"), "go");
            ASSERT_TRUE(other->waitForFinished(120000));
            EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/other.result")), QByteArray("done"));
            expectWholeAndNothingBeside(holder, root);
        }
    }

    // ---- The delivery export's rows

    // The whole-delivery album in memory, of the picture files below the root (made by deliverySources); the
    // installed template it is of in this process's template folder.
    std::unique_ptr<Album> deliveryAlbum(const QString& root, bool writeFiles)
    {
        deliverytest::installWholeDeliveryTemplate(templateFolder);
        return deliverytest::wholeDeliveryAlbum(templateFolder, root + QStringLiteral("/納品元"), qRgb(30, 90, 160),
                                                writeFiles);
    }
    static QString deliveryParent(const QString& root) { return root + QStringLiteral("/出力"); }
    // The export into "納品" of the root's "出力", by "フォルダ作成" (`newFolder`) or into that folder chosen itself;
    // whether it said it is done.
    bool exportDelivery(const QString& root, bool newFolder)
    {
        const std::unique_ptr<Album> album = deliveryAlbum(root, false);
        const qsizetype asked = seam.texts().size();
        deliverytest::exportWholeDelivery(*album, root + QStringLiteral("/納品元/Album.qma"),
                                          deliverytest::wholeDeliveryChoices(newFolder, deliveryParent(root)));
        return seam.texts().mid(asked).contains(ExportRules::kExportDoneQuestion);
    }
    // What the user keeps in the chosen folder: a hidden note and a folder whose name does not begin with "disk".
    static QMap<QString, QByteArray> deliveryUsersOwn()
    {
        return {{QStringLiteral(".メモ.txt"), "the user's note"},
                {QStringLiteral("資料"), "<folder>"},
                {QStringLiteral("資料/図.txt"), "the user's own"}};
    }
    // What a clean export of the album makes (names and bytes of every file and folder of its disks), once a process.
    QMap<QString, QByteArray> deliveryReference;
    // The delivery's sources below `root`: its picture files, the chosen folder holding the user's own (unless
    // `newFolder`); and the reference, made once.
    void deliverySources(const QString& root, bool newFolder)
    {
        deliveryAlbum(root, true);
        if (deliveryReference.isEmpty()) {
            const QString parent = root + QStringLiteral("/reference");
            QDir().mkpath(parent);
            const QStringList asked = seam.texts();
            const std::unique_ptr<Album> album = deliveryAlbum(root, false);
            deliverytest::exportWholeDelivery(*album, root + QStringLiteral("/納品元/Album.qma"),
                                              deliverytest::wholeDeliveryChoices(true, parent));
            ASSERT_EQ(seam.texts().mid(asked.size()), QStringList({ExportRules::kExportDoneQuestion}));
            deliveryReference = testsupport::treeOf(parent + QStringLiteral("/納品"));
            DeleteFolderIfExists(parent);
            // Two disks, their PHOTO.XML and index files with their DTDs, the photos and the drawing.
            ASSERT_TRUE(deliveryReference.contains(QStringLiteral("disk2/PHOTO/DRA/D0000001.JPG")))
                << QStringList(deliveryReference.keys()).join(QLatin1Char(' ')).toStdString();
            for (int disk : {1, 2})
                for (const char* file : {"PHOTO/PHOTO.XML", "PHOTO/PHOTO05.DTD", "INDEX_C.XML", "INDE_C05.DTD"})
                    ASSERT_TRUE(deliveryReference.contains(QStringLiteral("disk%1/").arg(disk) + QLatin1String(file)));
        }
        if (!newFolder) {
            const QMap<QString, QByteArray> own = deliveryUsersOwn();
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                if (it.value() != "<folder>")
                    testsupport::writeFile(deliveryParent(root) + QStringLiteral("/納品/") + it.key(), it.value());
        }
    }
    // "" when the output folder holds one whole delivery - the reference - and nothing of the program's besides (no
    // hold, no folder it builds, no marker), the user's own as it was.
    QString wholeDelivery(const QString& root, bool newFolder) const
    {
        const QString folder = deliveryParent(root) + QStringLiteral("/納品");
        QMap<QString, QByteArray> tree = testsupport::treeOf(folder);
        if (!newFolder) {
            const QMap<QString, QByteArray> own = deliveryUsersOwn();
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                if (tree.take(it.key()) != it.value())
                    return QStringLiteral("the user's ") + it.key() + QStringLiteral(" changed");
        }
        for (auto it = deliveryReference.cbegin(); it != deliveryReference.cend(); ++it)
            if (tree.take(it.key()) != it.value())
                return it.key() + QStringLiteral(" is not the delivery's");
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            const QString name = QFileInfo(it.key()).fileName();
            // (A file of the user's of a name the export uses stays.)
            if (it.key().startsWith(QStringLiteral("disk")) || name.startsWith(kPartialCopyMarkerName)
                || name == QFileInfo(FolderHoldPath(folder)).fileName()
                || (it.value() == "<folder>" && name.contains(QStringLiteral(".part-"))))
                return QStringLiteral("left: ") + it.key();
        }
        return QString();
    }
    // The boxes of an export the medium ran out of room for: the first names what could not be made, below the
    // medium, and that the medium is full; none names a routine, an empty bracket or the folder it builds in; a box
    // after it says the export failed.
    static QString deliveryToldFull(const QStringList& texts, const QString& medium)
    {
        if (texts.isEmpty() || !texts.first().contains(platform::kMediumFullText) || !texts.first().contains(medium))
            return QStringLiteral("the first box names no file of the medium that is full: ") + texts.value(0);
        for (const QString& text : texts)
            for (const char* never : {"()", "CreatePXml", "AlbumPersister", ".part-"})
                if (text.contains(QLatin1String(never)))
                    return QStringLiteral("a box says ") + QLatin1String(never) + QStringLiteral(": ") + text;
        if (texts.size() > 1 && !texts.last().startsWith(ExportRules::kExportFailedText))
            return QStringLiteral("the last box is no failure: ") + texts.last();
        return QString();
    }

    // A fault point the command reaches on its way, and whether it holds its names there.
    struct Reached {
        QString point;
        bool holding = false;
        int nth = 1; // which time the point is reached
        // As the other program is told it: "<point>", or "<point>#<nth>".
        QString told() const { return nth == 1 ? point : point + QLatin1Char('#') + QString::number(nth); }
    };
    // The fault points the command of `row` reaches (each once, in order; with `everyTime`, each time), run here over
    // an earlier one when `taken`: the points of its own way, whatever they are.
    QList<Reached> pointsOf(const OwnerRow& row, bool taken, bool everyTime = false)
    {
        static int n = 0;
        const QString root = prepared(row, QStringLiteral("points%1").arg(++n), taken);
        QList<Reached> reached;
        const QStringList holds = holdsOf(row, root);
        everyTime = everyTime || row.eachTime;
        setFaultPointHook([&](const char* point) {
            const QString name = QString::fromLatin1(point);
            const int times = int(std::count_if(reached.cbegin(), reached.cend(),
                                                [&](const Reached& r) { return r.point == name; }));
            if (times > 0 && !everyTime)
                return;
            reached.append({name,
                            std::any_of(holds.cbegin(), holds.cend(),
                                        [](const QString& hold) { return platform::LockFile::heldNow(hold); }),
                            times + 1});
        });
        seam.clear();
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(row.run(*this, root)) << seam.texts().join(QLatin1Char('|')).toStdString();
        setFaultPointHook({});
        EXPECT_FALSE(reached.isEmpty()) << row.name;
        QStringList names;
        for (const Reached& r : std::as_const(reached))
            names << r.told() + (r.holding ? QString() : QStringLiteral("(unheld)"));
        RecordProperty(taken ? "points_over_an_earlier_one" : "points_to_a_free_name", names.join(' ').toStdString());
        return reached;
    }
};

QList<OneOwnerPerPlace::OwnerRow> OneOwnerPerPlace::ownerRows()
{
    using F = OneOwnerPerPlace;
    const auto copied = [](const QString& album) {
        return [album](F& f, const QString& root) {
            return f.copiedAlbum(root + album, AlbumFilesFolder(root + album, false));
        };
    };
    const auto albumAt = [](const QString& album) {
        return [album](const QString& root) { return QList<ReplacementPlan>{AlbumReplacementOf(root + album, false)}; };
    };
    const auto nothing = [](F& f, const QString&) { f.ensurePhotos(); };
    // A new album as the start menu's answer sets it up, closed again; whether it was made.
    const auto newAlbum = [](F& f, const QString& file) {
        AlbumSession session;
        session.setTemplateFolder(f.templateFolder);
        session.setAlbumFilePath(file);
        session.setOpenMode(OpenMode::NewAlbum);
        const bool made = session.newAlbum(albumfile::kTemplateName) == AlbumSession::Result::Done;
        session.closeSilently();
        return made;
    };
    // An album (or template) file made at `file` below the root whole: beside its files folder, unmarked, holding its
    // database and photo folder.
    const auto madeAt = [](const QString& file) {
        return [file](F&, const QString& root) {
            const QString files = AlbumFilesFolder(root + file, false);
            if (!QFileInfo(root + file).isFile())
                return QStringLiteral("no album or template file");
            if (QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName))
                return QStringLiteral("still marked");
            return QFileInfo(files + QLatin1Char('/') + QFileInfo(file).completeBaseName() + kAlbumDatabaseExtension).isFile()
                    && QFileInfo(files + QStringLiteral("/Photo")).isDir()
                ? QString()
                : QStringLiteral("no database or photo folder");
        };
    };
    // A split of the window's album into the folder "split" of the root, media of `capacity` bytes: its plans, its run.
    const auto splitPlans = [](const QString& root) {
        return QList<ReplacementPlan>{MediumPlan(root + QStringLiteral("/split"), 1, MediaTarget::Folders),
                                      MediaSetPlan(root + QStringLiteral("/split"))};
    };
    const auto split = [](double capacity) {
        return [capacity](F& f, const QString& root) {
            f.ensurePhotos();
            return SplitBackupToFolder({f.albumFile, &f.album.databaseConnection()}, root + QStringLiteral("/split"),
                                       capacity, &f.progress)
                == BackupEnd::Done;
        };
    };
    // The delivery export of the whole-delivery album into "納品" of the root's "出力": by "フォルダ作成", the folder
    // made by the export, or that folder chosen itself (made beforehand, holding the user's own). It never replaces a
    // delivery (a folder holding one is refused), and its album is made in memory in each process, of the picture
    // files made once below the root.
    const auto delivery = [](const char* name, bool newFolder) {
        OwnerRow row{name,
                     [newFolder](const QString& root) {
                         return QList<ReplacementPlan>{DeliveryExport::OutputReplacementOf(
                             deliverytest::wholeDeliveryChoices(newFolder, deliveryParent(root)))};
                     },
                     [newFolder](F& f, const QString& root) { f.deliverySources(root, newFolder); },
                     nullptr,
                     [newFolder](F& f, const QString& root) { return f.exportDelivery(root, newFolder); },
                     [newFolder](F& f, const QString& root) { return f.wholeDelivery(root, newFolder); }};
        row.eachTime = true;
        row.withoutLocks = true;
        row.toldFull = deliveryToldFull;
        return row;
    };
    return {
        {"new album", albumAt(QStringLiteral("/新規/新規.qma")), [](F&, const QString&) {}, nullptr,
         [newAlbum](F& f, const QString& root) { return newAlbum(f, root + QStringLiteral("/新規/新規.qma")); },
         madeAt(QStringLiteral("/新規/新規.qma"))},
        {"copy save", albumAt(QStringLiteral("/新/新.qma")), nothing,
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/新/新.qma")); },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             AlbumCopyContext context;
             context.connection = &f.album.databaseConnection();
             return CopyAlbumTo(f.albumFile, root + QStringLiteral("/新/新.qma"), context) == AlbumCopyResult::Copied;
         },
         copied(QStringLiteral("/新/新.qma"))},
        // The album a window has open ("元", below the root: what its open leaves there is the root's), saved as
        // another: the session goes on with the copy, and is closed again.
        {"save as", albumAt(QStringLiteral("/名前/名前.qma")),
         [](F& f, const QString& root) {
             f.oldAlbum(root + QStringLiteral("/元/元.qma"));
             testsupport::writeFile(root + QStringLiteral("/元/元.Files/Photo/P0000001.JPG"), "the saved album's photo");
         },
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/名前/名前.qma")); },
         [](F& f, const QString& root) {
             AlbumSession session;
             session.setTemplateFolder(f.templateFolder);
             bool done = session.openFile(root + QStringLiteral("/元/元.qma")) == AlbumSession::Result::Done;
             f.seam.answerSave(root + QStringLiteral("/名前/名前.qma"));
             done = done && session.saveAs() == AlbumSession::Result::Done;
             session.closeSilently();
             return done;
         },
         [](F&, const QString& root) {
             const QString files = root + QStringLiteral("/名前/名前.Files");
             if (!QFileInfo(root + QStringLiteral("/名前/名前.qma")).isFile())
                 return QStringLiteral("no album file");
             if (QFileInfo::exists(files + QLatin1Char('/') + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             return sameFiles(files + QStringLiteral("/Photo"), {"P0000001.JPG"},
                              {root + QStringLiteral("/元/元.Files/Photo/P0000001.JPG")});
         }},
        {"user template",
         [](const QString& root) {
             return QList<ReplacementPlan>{TemplateReplacementOf(root + QStringLiteral("/tpl/型.qmt"))};
         },
         nothing, nullptr,
         [](F& f, const QString& root) {
             f.ensurePhotos();
             AlbumCopyContext context;
             context.connection = &f.album.databaseConnection();
             return CreateUserTemplate(f.albumFile, root + QStringLiteral("/tpl/型.qmt"), context)
                 == AlbumCopyResult::TemplateMade;
         },
         madeAt(QStringLiteral("/tpl/型.qmt"))},
        {"backup into a folder",
         [](const QString& root) {
             return QList<ReplacementPlan>{FolderBackupReplacementOf(QStringLiteral("/現場/Album.qma"), root + QStringLiteral("/backup"))};
         },
         nothing, [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/backup/Album.qma")); },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             return BackupAlbumToFolder({f.albumFile, &f.album.databaseConnection()}, root + QStringLiteral("/backup"))
                 == BackupEnd::Done;
         },
         copied(QStringLiteral("/backup/Album.qma"))},
        {"generation",
         [](const QString& root) {
             return QList<ReplacementPlan>{GenerationReplacementOf(root + QStringLiteral("/gen/世代.Files/BackUp"), kGenerationMoment)};
         },
         [](F& f, const QString& root) {
             f.oldAlbum(root + QStringLiteral("/gen/世代.qma"));
             QDir().mkpath(root + QStringLiteral("/gen/世代.Files/BackUp"));
         },
         nullptr,
         [](F&, const QString& root) {
             setClock([] { return kGenerationMoment; });
             const qint32 made = AutoBackupAlbum(root + QStringLiteral("/gen/世代.qma"), QStringLiteral("qma"), nullptr,
                                                 BackupPruning::Later);
             setClock({});
             return made == BackupResult::Done;
         },
         [](F&, const QString& root) {
             const QString generation = root + QStringLiteral("/gen/世代.Files/BackUp/") + GenerationName(kGenerationMoment);
             if (QFileInfo::exists(generation + QLatin1Char('/') + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             if (testsupport::readFile(generation + QStringLiteral("/世代.qma"))
                 != testsupport::readFile(root + QStringLiteral("/gen/世代.qma")))
                 return QStringLiteral("no album file of the album");
             return QFileInfo(generation + QStringLiteral("/世代.m00")).size() > 0 ? QString()
                                                                                  : QStringLiteral("no database");
         }},
        {"split backup", splitPlans, nothing,
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/split/Media1/Album.qma")); }, split(1e12),
         [](F& f, const QString& root) {
             const QString files = root + QStringLiteral("/split/Media1/Album.Files");
             if (!QFileInfo(root + QStringLiteral("/split/Media1/Album.qma")).isFile())
                 return QStringLiteral("no album file");
             if (QFileInfo::exists(root + QStringLiteral("/split/Media1/") + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             return sameFiles(files + QStringLiteral("/Photo"), {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"},
                              {f.photoFile(1), f.photoFile(2), f.photoFile(3)});
         }},
        // Each photo on a medium of its own: the set of media written one after the other.
        {"split backup over three media", splitPlans, nothing,
         [](F& f, const QString& root) { f.oldAlbum(root + QStringLiteral("/split/Media2/Album.qma")); }, split(1),
         [](F& f, const QString& root) {
             for (int m = 1; m <= 3; ++m) {
                 const QString medium = root + QStringLiteral("/split/Media%1").arg(m);
                 if (!QFileInfo(medium + QStringLiteral("/Album.qma")).isFile())
                     return QStringLiteral("no album file in Media%1").arg(m);
                 if (QFileInfo::exists(medium + QLatin1Char('/') + kPartialCopyMarkerName))
                     return QStringLiteral("Media%1 still marked").arg(m);
                 if (const QString photos = sameFiles(medium + QStringLiteral("/Album.Files/Photo"), {"P0000001.JPG"},
                                                      {f.photoFile(m)});
                     !photos.isEmpty())
                     return photos;
             }
             return QString();
         }},
        {"command-line CSV import",
         [](const QString& root) {
             return QList<ReplacementPlan>{mdl_Zelkor::CsvImportReplacementOf(root + QStringLiteral("/out/site.qma"))};
         },
         [](F&, const QString& root) {
             writeJpegs(root + QStringLiteral("/src"), {"a.jpg"}, Qt::darkGreen);
             writeJpegs(root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg"}, Qt::darkRed);
             QDir().mkpath(root + QStringLiteral("/out"));
             writeControl(root + QStringLiteral("/ctl.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/new"), {"n1.jpg", "n2.jpg"});
         },
         [](F& f, const QString& root) {
             writeControl(root + QStringLiteral("/old.csv"), root + QStringLiteral("/out/site.qma"),
                          root + QStringLiteral("/src"), {"a.jpg"});
             ASSERT_TRUE(f.importCsvQuietly(root + QStringLiteral("/old.csv")));
         },
         [](F& f, const QString& root) {
             // The control file goes once it is imported: each run takes a copy of its own.
             QFile::copy(root + QStringLiteral("/ctl.csv"), root + QStringLiteral("/run.csv"));
             const bool made = f.importCsvQuietly(root + QStringLiteral("/run.csv"));
             QFile::remove(root + QStringLiteral("/run.csv"));
             return made;
         },
         [](F&, const QString& root) {
             if (QFileInfo::exists(root + QStringLiteral("/out/site.Files/") + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             return sameFiles(root + QStringLiteral("/out/site.Files/Photo"), {"P0000001.JPG", "P0000002.JPG"},
                              {root + QStringLiteral("/new/n1.jpg"), root + QStringLiteral("/new/n2.jpg")});
         }},
        {"attribute CSV export with its photos",
         [](const QString& root) {
             return QList<ReplacementPlan>{
                 AttributeCsv::CsvExportReplacementOf(root + QStringLiteral("/exp/out.csv"), true)};
         },
         nothing,
         [](F&, const QString& root) {
             testsupport::writeFile(root + QStringLiteral("/exp/out.csv"), "an earlier export");
             earlierExport(root + QStringLiteral("/exp/out_JPG"));
         },
         [](F& f, const QString& root) {
             f.ensurePhotos();
             f.seam.answerSave(root + QStringLiteral("/exp/out.csv"));
             return AttributeCsv::ExportBox(kUnsortedBoxKey, *f.album.photoList(), true);
         },
         [](F& f, const QString& root) {
             const QString folder = root + QStringLiteral("/exp/out_JPG");
             const QByteArray csv = testsupport::readFile(root + QStringLiteral("/exp/out.csv"));
             // The CSV of this album's three photos, naming the photos the folder holds.
             if (csv.startsWith("an earlier") || csv.count("\r\n") != 4)
                 return QStringLiteral("the CSV is not this export's: ") + QString::fromLatin1(csv.left(40));
             if (QFileInfo::exists(folder + QLatin1Char('/') + kPartialCopyMarkerName))
                 return QStringLiteral("still marked");
             if (QFileInfo::exists(root + QStringLiteral("/exp/out_JPG/mine"))
                 && testsupport::readFile(folder + QStringLiteral("/mine/keep.txt")) != "the user's own")
                 return QStringLiteral("the user's folder changed");
             if (QFileInfo::exists(folder + QLatin1Char('/') + kUsersLookAlike)
                 && testsupport::readFile(folder + QLatin1Char('/') + kUsersLookAlike) != "the user's look-alike")
                 return QStringLiteral("the user's file changed");
             return f.exportedThePhotos(folder, {kUsersLookAlike});
         }},
        // A second receive of the same mail finds it stored (or being stored) and stores nothing.
        {"received mail",
         [](const QString& root) {
             return QList<ReplacementPlan>{
                 MailReceiver::StoredMailPlan(MailStore::Folder(root + QStringLiteral("/data")), QStringLiteral("uidL"))};
         },
         [](F&, const QString& root) {
             const QString message = root + QStringLiteral("/msg");
             testsupport::writeFile(message + QStringLiteral("/uid.txt"), "uidL\r\n");
             testsupport::writeFile(message + QStringLiteral("/mailinfo.txt"), "From,new@example.jp\r\n");
             testsupport::writeFile(message + QStringLiteral("/p1.jpg"), "new photo");
             testsupport::writeFile(message + QStringLiteral("/p2.jpg"), "new photo 2");
             QDir().mkpath(MailStore::Folder(root + QStringLiteral("/data")));
         },
         [](F&, const QString& root) {
             // A folder of that uid whose uid.txt cannot be read: no stored mail, but what the user has.
             const QString old = MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL");
             testsupport::writeFile(old + QStringLiteral("/mailinfo.txt"), "From,old@example.jp\r\n");
             QDir().mkpath(old + QStringLiteral("/uid.txt"));
         },
         [](F& f, const QString& root) {
             // (The receive's work folder in the program's temporary folder, where the user's temporary files go.)
             receiveMail(root, false, Glob().TempFolder + QStringLiteral("/mail-") + QFileInfo(root).fileName());
             return !f.seam.texts().join(QLatin1Char('|')).contains(QStringLiteral("CopyMail"))
                 && QFileInfo(MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL/uid.txt")).isFile();
         },
         [](F&, const QString& root) {
             const QString message = root + QStringLiteral("/msg");
             return sameFiles(MailStore::Folder(root + QStringLiteral("/data")) + QStringLiteral("/uidL"),
                              {"mailinfo.txt", "p1.jpg", "p2.jpg", "uid.txt"},
                              {message + QStringLiteral("/mailinfo.txt"), message + QStringLiteral("/p1.jpg"),
                               message + QStringLiteral("/p2.jpg"), message + QStringLiteral("/uid.txt")});
         },
         true},
        delivery("delivery export into a folder it makes", true),
        delivery("delivery export into the chosen folder", false),
    };
}

// The cases of a table over the commands: one row each, so that the runs share the test's processes out.
class OneOwnerPerPlaceOfRow : public OneOwnerPerPlace {
protected:
    const OwnerRow& row() const { return *ownerRow(QString::fromUtf8(GetParam().row)); }
};

std::vector<Case> ownerRowCases()
{
    std::vector<Case> cases;
    static const QList<OneOwnerPerPlaceOfRow::OwnerRow> rows = OneOwnerPerPlaceOfRow::ownerRows();
    for (const auto& row : rows)
        cases.push_back(Case{row.name, Way::Kill});
    return cases;
}

std::string ownerCaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.row))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A run of its own killed at each point of its way, on each medium, to a free name or over an earlier one: the next
// run of the same command undoes what it left, finds the name free (or the earlier one whole), says it is done, and
// its result stands whole with nothing of either run beside it.
TEST_P(OneOwnerPerPlaceOfRow, AKillAtEveryPointLeavesTheNameFree)
{
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const bool taken : {false, true}) {
        if (taken && !row().taken)
            continue;
        for (const Reached& point : pointsOf(row(), taken)) {
            for (const OwnerMedium medium :
                 {OwnerMedium::Native, OwnerMedium::FatFamily, OwnerMedium::FatWithoutLocks}) {
                // (The medium matters where the way does: the FAT family's once over an earlier one; one without locks
                // for the commands that undo a dead run there.)
                if (medium != OwnerMedium::Native && !taken && row().taken)
                    continue;
                if (medium == OwnerMedium::FatWithoutLocks && !row().withoutLocks)
                    continue;
                SCOPED_TRACE(std::string(row().name) + " / killed at " + point.point.toStdString() + " / "
                             + mediumName(medium) + (taken ? " / over an earlier one" : " / to a free name"));
                const QString root = prepared(row(), QStringLiteral("dead%1").arg(++n), taken);
                ASSERT_FALSE(HasFatalFailure());
                QObject owner;
                QProcess* other = startOther(row(), root, QStringLiteral("kill:") + point.told(), taken, &owner, medium);
                ASSERT_TRUE(other->waitForFinished(120000));
                ASSERT_EQ(other->exitStatus(), QProcess::CrashExit) << "not killed at " << point.point.toStdString();

                takeTheWaysOf(medium);
                seam.clear();
                seam.answer(MsgResult::Yes);
                const bool done = row().run(*this, root);
                // A command that never replaces what stands at its name (a new album, a template) is refused it when
                // the killed run had put its result there whole: that result stands, and the name is its.
                if (!done && !row().taken)
                    EXPECT_EQ(row().whole(*this, root), QString())
                        << seam.texts().join(QLatin1Char('|')).toStdString();
                else
                    EXPECT_TRUE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
                expectWholeAndNothingBeside(row(), root);
                takeTheWaysOf(OwnerMedium::Native);
            }
        }
    }
}

// A second program writing the same name, free or taken, held at each point of its way where it holds the name:
// this run is refused before anything of it is made or asked - never told it is done - and what the other program has
// there is left as it is; once the other goes on it is done, its result whole and nothing beside it.
TEST_P(OneOwnerPerPlaceOfRow, ASecondProgramAtTheSameNameIsRefusedAtEveryPoint)
{
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const bool taken : {false, true}) {
        if (taken && !row().taken)
            continue;
        for (const Reached& point : pointsOf(row(), taken)) {
            // (A command whose name its album's own lock holds - a generation - meets no second program there.)
            if (!point.holding)
                continue;
            SCOPED_TRACE(std::string(row().name) + " / held at " + point.point.toStdString()
                         + (taken ? " / over an earlier one" : " / to a free name"));
            const QString root = prepared(row(), QStringLiteral("race%1").arg(++n), taken);
            ASSERT_FALSE(HasFatalFailure());
            QObject owner;
            QProcess* other = startOther(row(), root, point.told(), taken, &owner);
            ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/other.ready"), 120000))
                << "the other program never reached " << point.point.toStdString();
            const QString parent = parentOf(row(), root);
            const QMap<QString, QByteArray> before = settledTree(parent);

            seam.clear();
            seam.answer(MsgResult::Yes);
            const bool done = row().run(*this, root);
            if (!row().storesOnce)
                EXPECT_FALSE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
            // Refused before any question (or, for what is stored once, finding it stored): nothing asked of a name
            // another program owns, nothing written there.
            for (const MessageRequest& m : seam.messages())
                EXPECT_EQ(m.style & MB::ButtonMask, MB::OKOnly) << m.text.toStdString();
            EXPECT_EQ(testsupport::treeOf(parent), before);
            // Nor does the undo of dead copies any command runs in that folder take what the other one has there at
            // any point: its folder is marked before such a sweep can see it.
            RemoveDeadPartialCopies(parent);
            EXPECT_EQ(testsupport::treeOf(parent), before);

            testsupport::writeFile(root + QStringLiteral("/other.go"), "go");
            ASSERT_TRUE(other->waitForFinished(120000));
            EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/other.result")), QByteArray("done"));
            expectWholeAndNothingBeside(row(), root);
        }
    }
}

// A file of the user's at every name the command uses (its own plans' names: the hold, the folders it builds and sets
// aside under a run's tag, the temporaries of its file and their mark, what it writes within its place), with content
// and without, on each medium: a file at a hold's name, whatever it holds, is never taken for a lock a killed run left
// - the command is refused naming it, and the file and all beside it stay as they were; at a name the command writes
// within its place (the CSV export's list) the command is done and whole, and the user's file is kept byte for byte
// in the folder it stood in, set aside beside the place and named by the end message; at any other name the command is
// done and whole, and the file stays byte for byte. A lock a killed run of the program left there (its own first line,
// nobody holding it) is taken over as ever.
TEST_P(OneOwnerPerPlaceOfRow, AFileOfTheUsersAtEveryNameItUsesStays)
{
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray deadHolder = "999999999\nsome-program\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    int n = 0;
    const QString probe = state.dir() + QStringLiteral("/probe");
    QStringList names;
    QStringList within;
    for (const ReplacementPlan& plan : row().plans(probe)) {
        for (const QString& name : ReplacementNames(plan, kUsersTag))
            if (name != plan.place && name != plan.file && !names.contains(name))
                names << name;
        for (const QString& name : plan.within)
            within << plan.place + QLatin1Char('/') + name;
    }
    ASSERT_FALSE(names.isEmpty());
    const QStringList holds = holdsOf(row(), probe);
    for (const OwnerMedium medium : {OwnerMedium::Native, OwnerMedium::FatFamily}) {
        for (const QString& name : names) {
            const bool hold = holds.contains(name);
            QList<QPair<const char*, QByteArray>> contents{{"holding a note", "my notes\n"}, {"empty", QByteArray()}};
            if (hold)
                contents << QPair<const char*, QByteArray>{"a number on its first line", "12345\n"}
                         << QPair<const char*, QByteArray>{"a lock of QLockFile's form", deadHolder};
            for (const auto& [what, bytes] : contents) {
                SCOPED_TRACE(std::string(row().name) + " / " + mediumName(medium) + " / "
                             + QFileInfo(name).fileName().toStdString() + " " + what);
                const QString root = prepared(row(), QStringLiteral("named%1").arg(++n), false);
                ASSERT_FALSE(HasFatalFailure());
                const QString at = root + name.mid(probe.size());
                testsupport::writeFile(at, bytes);
                const QString parent = parentOf(row(), root);
                const QMap<QString, QByteArray> before = testsupport::treeOf(parent);

                takeTheWaysOf(medium);
                seam.clear();
                seam.answer(MsgResult::Yes);
                const bool done = row().run(*this, root);
                takeTheWaysOf(OwnerMedium::Native);
                if (within.contains(name)) {
                    EXPECT_TRUE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
                    const QString place = placeOf(row(), root);
                    const QStringList kept = SetAsideFoldersOf(place);
                    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char('|')).toStdString();
                    EXPECT_EQ(testsupport::readFile(kept.first() + at.mid(place.size())), bytes);
                    EXPECT_TRUE(seam.texts().join(QLatin1Char('|')).contains(QFileInfo(kept.first()).fileName()))
                        << seam.texts().join(QLatin1Char('|')).toStdString();
                    expectWholeAndNothingBeside(row(), root, kept);
                    continue;
                }
                EXPECT_EQ(testsupport::readFile(at), bytes);
                if (hold) {
                    EXPECT_FALSE(done);
                    EXPECT_TRUE(seam.texts().join(QLatin1Char('|')).contains(QFileInfo(at).fileName()))
                        << seam.texts().join(QLatin1Char('|')).toStdString();
                    EXPECT_EQ(testsupport::treeOf(parent), before);
                    EXPECT_EQ(testsupport::readFile(userNote(row(), root)), QByteArray("the user's note"));
                } else {
                    EXPECT_TRUE(done) << seam.texts().join(QLatin1Char('|')).toStdString();
                    expectWholeAndNothingBeside(row(), root, {at});
                }
            }
        }
    }
    // A hold a killed run of the program left: taken over.
    for (const QString& name : holds) {
        SCOPED_TRACE(std::string(row().name) + " / a killed run's hold at " + QFileInfo(name).fileName().toStdString());
        const QString root = prepared(row(), QStringLiteral("named%1").arg(++n), false);
        const QString at = root + name.mid(probe.size());
        QDir().mkpath(QFileInfo(at).absolutePath());
        testsupport::writeFile(at, "Pictorum: a name held while it is written\n999999999\npictorum\n"
                                       + QSysInfo::machineHostName().toUtf8() + '\n');
        seam.clear();
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(row().run(*this, root)) << seam.texts().join(QLatin1Char('|')).toStdString();
        expectWholeAndNothingBeside(row(), root);
        EXPECT_FALSE(QFileInfo::exists(at));
    }
}

// What "done" stands on: before a command says it is done, every file and folder it put in place, the file beside it
// and the folder holding them are forced to the disk (each, or the whole file system they are on), so that a power cut
// right after finds them.
TEST_P(OneOwnerPerPlaceOfRow, EveryDoneIsOnTheDiskBeforeItIsSaid)
{
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const bool taken : {false, true}) {
        if (taken && !row().taken)
            continue;
        SCOPED_TRACE(std::string(row().name) + (taken ? " / over an earlier one" : " / to a free name"));
        const QString root = prepared(row(), QStringLiteral("sync%1").arg(++n), taken);
        ASSERT_FALSE(HasFatalFailure());
        QStringList synced;
        QStringList wholeSystems;
        const auto beforeDone = [&] {
            // Only what was synced before the first box that is no question (the end message).
            for (const MessageRequest& m : seam.messages())
                if ((m.style & MB::ButtonMask) == MB::OKOnly
                    && !m.text.endsWith(QStringLiteral("フォルダの書き出しを行います。")))
                    return false;
            return true;
        };
        setPlacedSyncObserver([&](const QString& path) {
            if (beforeDone())
                synced << path;
        });
        platform::setSyncObserver([&](const QString& path) {
            if (beforeDone())
                synced << QDir::cleanPath(path);
        });
        seam.clear();
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(row().run(*this, root)) << seam.texts().join(QLatin1Char('|')).toStdString();
        setPlacedSyncObserver({});
        platform::setSyncObserver({});
        const QString place = placeOf(row(), root);
        EXPECT_TRUE(synced.contains(place)) << synced.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(synced.contains(QFileInfo(place).absolutePath())) << synced.join(QLatin1Char('|')).toStdString();
        if (!fileOf(row(), root).isEmpty())
            EXPECT_TRUE(synced.contains(fileOf(row(), root))) << synced.join(QLatin1Char('|')).toStdString();
    }
}

// A medium that runs out of files (its entries) at each file and folder the command makes, or out of room for bytes
// (a page at a time, then more: within each file it writes), to a free name and over an earlier one: the command says
// it failed, or is done and whole - never done short of a file; what stood there stays whole until a new one is done;
// and once there is room again the same command is done, whole, and nothing of its earlier runs is left beside it.
TEST_P(OneOwnerPerPlaceOfRow, AMediumThatRunsOutOfFilesOrSpaceAtEachFile)
{
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const bool files : {true, false}) {
        for (const bool taken : {false, true}) {
            if (taken && !row().taken)
                continue;
            // Files: one more each time; pages: one more, then half as many again as there were.
            for (int room = 0;; room = files || room < 4 ? room + 1 : room + room / 2) {
                SCOPED_TRACE(std::string(row().name) + " / room for " + std::to_string(room)
                             + (files ? " files" : " pages") + (taken ? " / over an earlier one" : " / to a free name"));
                const QString medium = state.dir() + QStringLiteral("/medium%1").arg(++n);
                QDir().mkpath(medium);
                const QByteArray roomy = "size=64m,nr_inodes=4000";
                if (::mount("tmpfs", QFile::encodeName(medium).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            roomy.constData())
                    != 0)
                    GTEST_SKIP() << "a small file system cannot be mounted: " << std::strerror(errno);
                const auto unmount =
                    qScopeGuard([&medium] { ::umount2(QFile::encodeName(medium).constData(), MNT_DETACH); });
                const QString root = medium + QStringLiteral("/root");
                QDir().mkpath(root);
                row().sources(*this, root);
                if (taken)
                    row().taken(*this, root);
                QDir().mkpath(parentOf(row(), root));
                testsupport::writeFile(userNote(row(), root), "the user's note");
                ASSERT_FALSE(HasFatalFailure());
                const QString parent = parentOf(row(), root);
                const QMap<QString, QByteArray> before = testsupport::treeOf(parent);
                struct statvfs st {};
                ASSERT_EQ(::statvfs(QFile::encodeName(medium).constData(), &st), 0);
                const QByteArray limit = files
                    ? "nr_inodes=" + QByteArray::number(qint64(st.f_files - st.f_ffree) + room)
                    : "size=" + QByteArray::number((qint64(st.f_blocks - st.f_bfree) + room) * qint64(st.f_frsize));
                ASSERT_EQ(::mount("tmpfs", QFile::encodeName(medium).constData(), "tmpfs",
                                  MS_REMOUNT | MS_NOSUID | MS_NODEV, limit.constData()),
                          0)
                    << std::strerror(errno);

                seam.clear();
                seam.answer(MsgResult::Yes);
                const bool done = row().run(*this, root);
                if (done) {
                    expectWholeAndNothingBeside(row(), root);
                    // (Not done short of this much room: each step of it was met without room.)
                    RecordProperty(std::string(files ? "files" : "pages") + (taken ? "_over_an_earlier_one" : "_to_a_free_name"),
                                   room);
                    break;
                }
                // Told (a generation by what it answers; a row that says how, so), and the names as they were: the
                // earlier one whole, or nothing of the new one.
                if (std::string(row().name) != "generation")
                    EXPECT_FALSE(seam.texts().isEmpty());
                if (row().toldFull)
                    EXPECT_EQ(row().toldFull(seam.texts(), medium), QString());
                const QMap<QString, QByteArray> after = testsupport::treeOf(parent);
                // (A split keeps the media it finished before the failure, each a whole album of its own: what stood
                // at such a medium's name before is replaced whole.)
                const auto finishedMedium = [&](const QString& key) {
                    const QString folder = key.section(QLatin1Char('/'), 0, 0);
                    return row().plans(root).size() > 1 && folder.startsWith(MediaSetName())
                        && HoldsAlbumWithItsFiles(parent + QLatin1Char('/') + folder)
                        && !QFileInfo::exists(parent + QLatin1Char('/') + folder + QLatin1Char('/')
                                              + kPartialCopyMarkerName);
                };
                for (auto it = before.cbegin(); it != before.cend(); ++it)
                    if (!finishedMedium(it.key()))
                        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                // Room again: the same command is done, whole, nothing of the failed run beside it.
                ASSERT_EQ(::mount("tmpfs", QFile::encodeName(medium).constData(), "tmpfs",
                                  MS_REMOUNT | MS_NOSUID | MS_NODEV, roomy.constData()),
                          0);
                seam.clear();
                seam.answer(MsgResult::Yes);
                EXPECT_TRUE(row().run(*this, root)) << seam.texts().join(QLatin1Char('|')).toStdString();
                expectWholeAndNothingBeside(row(), root);
                ASSERT_LT(room, 4000) << "never done";
                if (HasFailure())
                    break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, OneOwnerPerPlaceOfRow, ::testing::ValuesIn(ownerRowCases()), ownerCaseName);

// The other program of the tests above: runs its row below the root on its medium, killed at its point, or held there
// until told to go on; then writes whether it was told it is done.
class OneOwnerPerPlaceChild : public OneOwnerPerPlace {};

TEST_F(OneOwnerPerPlaceChild, RunsItsRow)
{
    const QString root = qEnvironmentVariable(kOwnerRoot);
    if (root.isEmpty())
        GTEST_SKIP() << "run by the one-owner tests only";
    ASSERT_FALSE(HasFatalFailure());
    const OwnerRow* row = ownerRow(qEnvironmentVariable(kOwnerRow));
    ASSERT_NE(row, nullptr);
    takeTheWaysOf(mediumNamed(qEnvironmentVariable(kOwnerMedium)));
    const QString told = qEnvironmentVariable(kOwnerPoint);
    const bool kill = told.startsWith(QStringLiteral("kill:"));
    const QString point = (kill ? told.mid(5) : told).section(QLatin1Char('#'), 0, 0);
    const int nth = qMax(1, (kill ? told.mid(5) : told).section(QLatin1Char('#'), 1).toInt());
    if (kill) {
        testsupport::killAtFaultPoint(point, nth);
    } else {
        const QByteArray name = point.toLatin1();
        const QString ready = qEnvironmentVariable(kOwnerReady);
        const QString go = qEnvironmentVariable(kOwnerGo);
        auto times = std::make_shared<int>(0);
        setFaultPointHook([name, nth, times, ready, go](const char* reached) {
            if (name != reached || ++*times != nth)
                return;
            testsupport::writeFile(ready, "ready");
            testsupport::waitForFile(go, 120000);
        });
    }
    seam.answer(MsgResult::Yes);
    const bool done = row->run(*this, root);
    testsupport::writeFile(qEnvironmentVariable(kOwnerResult), done ? "done" : "not done");
}

// Two splits of two albums into one folder, the second started while the first is at each point of its way (between
// its media too): the second is refused as in use before it asks anything, and so is a whole backup into the first
// medium, and a delivery export into the folder of the media (which it would take for an empty one); the first writes
// every medium of its own, none of the other album's.
TEST_F(OneOwnerPerPlace, ASplitHoldsItsWholeSetOfMedia)
{
    ASSERT_FALSE(HasFatalFailure());
    const OwnerRow& split = *ownerRow(QStringLiteral("split backup over three media"));
    const char* const inUse = "ほかのプログラムのウィンドウ";
    refusedWhileHeld(
        split, true, QStringLiteral("set"), [](const QString& root) { return root + QStringLiteral("/split"); },
        [this](const QString& root) { deliveryAlbum(root, true); },
        {{"a second split", inUse, [&](const QString& root) { return split.run(*this, root); }},
         {"a whole backup into its first medium", inUse,
          [this](const QString& root) {
              ensurePhotos();
              return BackupAlbumToFolder({albumFile, &album.databaseConnection()},
                                         root + QStringLiteral("/split/Media1"))
                  == BackupEnd::Done;
          }},
         {"a delivery export into the folder of its media", inUse, [this](const QString& root) {
              const std::unique_ptr<Album> delivered = deliveryAlbum(root, false);
              DeliveryExportChoices choices = deliverytest::wholeDeliveryChoices(false, root);
              choices.folder = root + QStringLiteral("/split");
              deliverytest::exportWholeDelivery(*delivered, root + QStringLiteral("/納品元/Album.qma"), choices);
              return seam.texts().contains(ExportRules::kExportDoneQuestion);
          }}});
}

// A folder a delivery export is writing into (the chosen folder, another program's export held at each point of its
// way where it holds it) takes no other replacement meanwhile - a split backup into it, a whole backup into it, the CSV
// export with its photos to a CSV in it, a copy save of an album into it: each is refused before it asks or makes
// anything, and the folder is as the export has it. Once the export goes on it is done, the folder holding its
// delivery and the user's own.
TEST_F(OneOwnerPerPlace, AFolderAnExportIsWritingTakesNoOtherReplacement)
{
    ASSERT_FALSE(HasFatalFailure());
    const OwnerRow& delivery = *ownerRow(QStringLiteral("delivery export into the chosen folder"));
    const auto folder = [&delivery](const QString& root) { return placeOf(delivery, root); };
    const char* const inUse = "ほかのプログラムのウィンドウ";
    refusedWhileHeld(
        delivery, false, QStringLiteral("into"), [](const QString& root) { return deliveryParent(root); },
        [](const QString&) {},
        {{"a split backup into it", inUse,
          [&](const QString& root) {
              ensurePhotos();
              return SplitBackupToFolder({albumFile, &album.databaseConnection()}, folder(root), 1e12, &progress)
                  == BackupEnd::Done;
          }},
         {"a whole backup into it", inUse,
          [&](const QString& root) {
              ensurePhotos();
              return BackupAlbumToFolder({albumFile, &album.databaseConnection()}, folder(root)) == BackupEnd::Done;
          }},
         {"the CSV export with its photos into it", "他のプログラムが書き出し中",
          [&](const QString& root) {
              ensurePhotos();
              seam.answerSave(folder(root) + QStringLiteral("/一覧.csv"));
              return AttributeCsv::ExportBox(kUnsortedBoxKey, *album.photoList(), true);
          }},
         {"a copy save into it", inUse, [&](const QString& root) {
              ensurePhotos();
              AlbumCopyContext context;
              context.connection = &album.databaseConnection();
              return CopyAlbumTo(albumFile, folder(root) + QStringLiteral("/写し.qma"), context)
                  == AlbumCopyResult::Copied;
          }}});
}

// An album another program has open is never set aside by a placement that did not lock it first (a template's, a
// mail's): the placement is refused as in use and nothing moves; the same album closed is replaced.
TEST_F(OneOwnerPerPlace, AnAlbumOpenElsewhereIsNeverSetAside)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir() + QStringLiteral("/open");
    const QString target = root + QStringLiteral("/写し.qma");
    const QString place = root + QStringLiteral("/写し.Files");
    oldAlbum(target);
    ASSERT_FALSE(HasFatalFailure());
    QObject owner;
    auto* holder = new QProcess(&owner);
    QProcessEnvironment env = testsupport::childEnvironment();
    env.insert(QString::fromLatin1(kHolderDatabase), place + QStringLiteral("/写し.db"));
    env.insert(QString::fromLatin1(kHolderAlbum), target);
    env.insert(QString::fromLatin1(kHolderReady), root + QStringLiteral("/held.ready"));
    env.insert(QString::fromLatin1(kHolderGo), root + QStringLiteral("/held.go"));
    env.insert(QString::fromLatin1(kHolderResult), root + QStringLiteral("/held.result"));
    holder->setProcessEnvironment(env);
    holder->setProcessChannelMode(QProcess::MergedChannels);
    holder->start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=HeldAlbumsChild.HoldsTheAlbumOpen")});
    ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/held.ready")));

    const auto placeNew = [&] {
        PartialCopyFolder staging(place);
        EXPECT_TRUE(staging.ok());
        testsupport::writeFile(staging.filePath(QStringLiteral("写し.db")), "a new database");
        testsupport::writeFile(staging.heldFilePath(target), "a new album file");
        return PutAlbumInPlace(staging, place, target);
    };
    const QMap<QString, QByteArray> before = testsupport::treeOf(root);
    EXPECT_EQ(placeNew(), Placing::InUse);
    EXPECT_EQ(testsupport::treeOf(root), before);
    EXPECT_EQ(leftIn(root), QStringList());

    testsupport::writeFile(root + QStringLiteral("/held.go"), "go");
    ASSERT_TRUE(holder->waitForFinished(30000));
    EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/held.result")), QByteArray("ok"));
    EXPECT_EQ(placeNew(), Placing::Done);
    EXPECT_EQ(testsupport::readFile(target), QByteArray("a new album file"));
}

// A session whose album's files folder another program put another album in the place of since its open writes no
// settings file over that album - neither its save nor its close - and says why, naming the folder; its own files
// folder standing, it saves as ever.
TEST_F(OneOwnerPerPlace, ASessionWritesItsSettingsFileOnlyBesideItsOwnFilesFolder)
{
    ASSERT_FALSE(HasFatalFailure());
    const QString root = state.dir() + QStringLiteral("/session");
    const QString target = root + QStringLiteral("/新.qma");
    oldAlbum(target);
    ASSERT_FALSE(HasFatalFailure());
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "files folder replaced" : "its own files folder");
        AlbumSession session;
        session.setTemplateFolder(templateFolder);
        seam.clear();
        ASSERT_EQ(session.openFile(target), AlbumSession::Result::Done) << seam.texts().join('|').toStdString();
        const QString files = AlbumFilesFolder(target, false);
        if (replaced) {
            // Another program's album takes the files folder's name (its own settings file beside it).
            ASSERT_TRUE(QDir().rename(files, root + QStringLiteral("/moved.Files")));
            testsupport::writeFile(files + QStringLiteral("/新.db"), "another album's database");
            testsupport::writeFile(target, "another album's settings");
        }
        const QByteArray settings = testsupport::readFile(target);
        seam.clear();
        EXPECT_EQ(session.save() == AlbumSession::Result::Done, !replaced);
        session.close(true);
        if (replaced) {
            EXPECT_EQ(testsupport::readFile(target), settings);
            EXPECT_TRUE(seam.texts().contains(AlbumSession::ReplacedFilesFolderText(files)))
                << seam.texts().join('|').toStdString();
            DeleteFolderIfExists(files);
            ASSERT_TRUE(QDir().rename(root + QStringLiteral("/moved.Files"), files));
        } else {
            EXPECT_FALSE(seam.texts().contains(AlbumSession::ReplacedFilesFolderText(files)));
        }
    }
}

} // namespace exchange_ReplacementsKeepTheOldTest
using namespace exchange_ReplacementsKeepTheOldTest;
