// The delivery export as a replacement into its output folder, whichever way the folder is named (a new folder made
// below the chosen one with "フォルダ作成", or the chosen folder itself): another export into the same folder - another
// window of this program, another program, naming the folder either way - refused from the folder check to the end,
// in one box naming the folder; what the user put where a dead export's disks stood kept; every file and folder on the
// disk before "納品ｲﾒｰｼﾞを作成しました。" is said, and a file the disk does not take told. What stands in the folder
// afterwards is always one whole delivery - the one a clean export makes - or nothing. (The export is besides two rows
// of the table of every command that writes, tests/exchange/ReplacementsKeepTheOldTest.cpp: another program held at
// each of its writes and points, a kill at each, a file of the user's at each name it uses, a medium that runs out at
// each file, on the system's medium and on the FAT family's, with locks and without.)
#include "album/PartialCopies.h"
#include "common/FileFunctions.h"
#include "delivery/DeliveryExport.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"

#include "DeliveryFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>

namespace delivery_DeliveryStandsWholeTest {

using namespace deliverytest;

const char* const kChildParent = "PICTORUM_TEST_DELIVERY_PARENT"; // the chosen folder of the child's export
const char* const kChildMode = "PICTORUM_TEST_DELIVERY_MODE";     // "new" or "chosen"
const char* const kChildPoint = "PICTORUM_TEST_DELIVERY_POINT";   // "kill:<point>" or the point it is held at
const char* const kChildReady = "PICTORUM_TEST_DELIVERY_READY";
const char* const kChildGo = "PICTORUM_TEST_DELIVERY_GO";
const char* const kChildResult = "PICTORUM_TEST_DELIVERY_RESULT";
// "1": the child's album has a drawing the export converts, on a file system that makes no file without a name.
const char* const kChildConverted = "PICTORUM_TEST_DELIVERY_CONVERTED";

// How the export names its output folder.
enum class Mode {
    NewFolder, // "フォルダ作成": the folder "納品" made below the chosen one
    Chosen,    // the chosen folder itself ("納品", made beforehand, holding the user's own)
};
const Mode kEveryMode[] = {Mode::NewFolder, Mode::Chosen};
const char* modeName(Mode m)
{
    return m == Mode::NewFolder ? "new folder" : "chosen folder";
}

// The points of its own a test stops the export at, between the folder check and its end.
const char* const kExportPoints[] = {"delivery.checked", "delivery.built", "entries.placed", "entries.committed"};

// What the user keeps in a chosen folder: a hidden file and a folder whose name does not begin with "disk".
const QString kUserNote = QStringLiteral(".メモ.txt");
const QString kUserFolder = QStringLiteral("資料");

// What differs between two trees (testsupport::treeOf), one name a line: "+" added, "-" gone, "~" changed; entries
// below a folder named in `besides` are left out. "" when they are the same.
QString changes(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after,
                const QStringList& besides = {})
{
    const auto left = [&besides](const QString& name) {
        return std::any_of(besides.cbegin(), besides.cend(), [&name](const QString& b) {
            return name == b || name.startsWith(b + QLatin1Char('/'));
        });
    };
    QStringList lines;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!left(it.key()) && !after.contains(it.key()))
            lines << QStringLiteral("- ") + it.key();
        else if (!left(it.key()) && after.value(it.key()) != it.value())
            lines << QStringLiteral("~ ") + it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!left(it.key()) && !before.contains(it.key()))
            lines << QStringLiteral("+ ") + it.key();
    return lines.join(QLatin1Char('\n'));
}

class WholeDelivery : public DeliveryTest {
protected:
    void SetUp() override
    {
        DeliveryTest::SetUp();
        installWholeDeliveryTemplate(templates);
        makeAlbum(root, qRgb(30, 90, 160));
    }
    void TearDown() override
    {
        platform::setUnnamedFilesRefused(false);
        delivery::setDeliveryFault({});
        setFaultPointHook({});
        setPlacedSyncObserver({});
        platform::setSyncHook({});
        other.reset();
        DeliveryTest::TearDown();
    }

    // The whole-delivery album below `folder`, its photos of `colour`, as the test's `album`.
    void makeAlbum(const QString& folder, QRgb colour) { album = wholeDeliveryAlbum(templates, folder, colour); }

    // A drawing of the last photo that the export converts (a PNG, coded as a JPEG into a file of its own beside the
    // delivery before it is copied onto its disk); the other program of the test is given one too.
    bool converted = false;
    void addConvertedDrawing()
    {
        converted = true;
        testsupport::writeFile(album->photoList()->DraftFolder() + QStringLiteral("D0000002.png"),
                               encodeImage(colourImage(40, 30, qRgb(20, 160, 90)), "PNG"));
        addDrawing(album->photoList()->items().last(), 2, QStringLiteral("D0000002.png"), QStringLiteral("断面図"));
    }

    // A second album, of other photos, for the second program of a test.
    std::unique_ptr<Album> other;
    void makeOther()
    {
        std::unique_ptr<Album> mine = std::move(album);
        makeAlbum(root + QStringLiteral("/other"), qRgb(200, 40, 40));
        other = std::move(album);
        album = std::move(mine);
    }

    static QString deliveryIn(const QString& parent) { return parent + QStringLiteral("/納品"); }

    // The export dialog's OK on `which` (the test's album by default) into "納品" of `parent`.
    DeliveryExport::Outcome exportInto(Mode mode, const QString& parent, Album* which = nullptr)
    {
        return exportWholeDelivery(which ? *which : *album, root + QStringLiteral("/Album.qma"),
                                   wholeDeliveryChoices(mode == Mode::NewFolder, parent));
    }

    // The chosen folder as the user has it before an export: made, holding the user's own (chosen mode); nothing
    // (new-folder mode).
    static void prepare(Mode mode, const QString& parent)
    {
        QDir().mkpath(parent);
        if (mode == Mode::Chosen) {
            testsupport::writeFile(deliveryIn(parent) + QLatin1Char('/') + kUserNote, "the user's note");
            testsupport::writeFile(deliveryIn(parent) + QLatin1Char('/') + kUserFolder + QStringLiteral("/図.txt"),
                                   "the user's own");
        }
    }
    // What of the user's stands in the chosen folder.
    static QMap<QString, QByteArray> usersOwn(Mode mode)
    {
        if (mode == Mode::NewFolder)
            return {};
        return {{kUserNote, "the user's note"},
                {kUserFolder, "<folder>"},
                {kUserFolder + QStringLiteral("/図.txt"), "the user's own"}};
    }
    // What stands in the output folder below `parent`, the user's own left out; nothing at all when there is no folder.
    static QMap<QString, QByteArray> deliveryTree(Mode mode, const QString& parent)
    {
        QMap<QString, QByteArray> tree = testsupport::treeOf(deliveryIn(parent));
        const QMap<QString, QByteArray> own = usersOwn(mode);
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (tree.value(it.key()) == it.value())
                tree.remove(it.key());
        return tree;
    }
    // The user's own as it was, and nothing else beside the output folder (in new-folder mode, nothing at all when
    // `none`).
    static void expectUsersOwnAndNothingBeside(Mode mode, const QString& parent)
    {
        const QMap<QString, QByteArray> tree = testsupport::treeOf(deliveryIn(parent));
        const QMap<QString, QByteArray> own = usersOwn(mode);
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            EXPECT_EQ(tree.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QDir(deliveryIn(parent)).exists() ? QStringList{QStringLiteral("納品")} : QStringList());
    }

    // The delivery a clean export of the test's album makes (names and bytes of every file and folder).
    QMap<QString, QByteArray> reference;
    void makeReference()
    {
        const QString parent = root + QStringLiteral("/reference");
        QDir().mkpath(parent);
        ASSERT_EQ(exportInto(Mode::NewFolder, parent), DeliveryExport::Outcome::Close);
        ASSERT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion}));
        seam.clear();
        reference = testsupport::treeOf(deliveryIn(parent));
        // Two disks, each with its PHOTO.XML of every photo, its index file and their DTDs; the photos and the drawing
        // as they are in the album.
        ASSERT_TRUE(reference.contains(QStringLiteral("disk2/PHOTO/DRA/D0000001.JPG")))
            << QStringList(reference.keys()).join(QLatin1Char(' ')).toStdString();
        for (int disk : {1, 2})
            for (const char* file : {"PHOTO/PHOTO.XML", "PHOTO/PHOTO05.DTD", "INDEX_C.XML", "INDE_C05.DTD"})
                ASSERT_TRUE(reference.contains(QStringLiteral("disk%1/").arg(disk) + QLatin1String(file)))
                    << disk << file;
        for (int n = 1; n <= 4; ++n)
            ASSERT_EQ(reference.value(QStringLiteral("disk%1/PHOTO/PIC/P%2.JPG").arg(n <= 3 ? 1 : 2).arg(n, 7, 10, QLatin1Char('0'))),
                      testsupport::readFile(album->photoList()->items().at(n - 1)->PhotoFullPath()));
        ASSERT_EQ(reference.value(QStringLiteral("disk1/PHOTO/PHOTO.XML")),
                  reference.value(QStringLiteral("disk2/PHOTO/PHOTO.XML")));
    }

    // Calls `reached` once, when the export comes to its point `point`.
    static void atPoint(const QString& point, const std::function<void()>& reached)
    {
        auto done = std::make_shared<bool>(false);
        const QByteArray name = point.toLatin1();
        setFaultPointHook([=](const char* at) {
            if (name == at && !*done) {
                *done = true;
                reached();
            }
        });
    }

    // Another program of this test running the same export into "納品" of `parent`, killed at `point` ("kill:…") or
    // held there until told to go on.
    QProcess* startOther(Mode mode, const QString& parent, const QString& point, QObject* owner)
    {
        auto* child = new QProcess(owner);
        QProcessEnvironment env = testsupport::childEnvironment();
        env.insert(QString::fromLatin1(kChildParent), parent);
        env.insert(QString::fromLatin1(kChildMode), mode == Mode::NewFolder ? QStringLiteral("new") : QStringLiteral("chosen"));
        env.insert(QString::fromLatin1(kChildPoint), point);
        env.insert(QString::fromLatin1(kChildReady), root + QStringLiteral("/other.ready"));
        env.insert(QString::fromLatin1(kChildGo), root + QStringLiteral("/other.go"));
        env.insert(QString::fromLatin1(kChildResult), root + QStringLiteral("/other.result"));
        env.insert(QString::fromLatin1(kChildConverted), converted ? QStringLiteral("1") : QString());
        QFile::remove(root + QStringLiteral("/other.ready"));
        QFile::remove(root + QStringLiteral("/other.go"));
        QFile::remove(root + QStringLiteral("/other.result"));
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=WholeDeliveryChild.RunsTheExport")});
        return child;
    }
};

// ---- A second program into the same folder ------------------------------------------------------------------------

// Another export into the output folder while this one runs - held at each point of its own from the folder check to
// its end, both ways of naming the folder - is refused before it makes, asks or removes anything: one box naming the
// folder, the window left open, nothing of the folder touched. This export goes on and is the one told done, its
// delivery whole. (The second runs in this process, another window of it, from the point the first is held at; the
// table of every command that writes holds another program at each of its writes too.)
TEST_F(WholeDelivery, ASecondExportIntoTheFolderIsRefusedAtEveryPoint)
{
    makeReference();
    ASSERT_FALSE(HasFatalFailure());
    makeOther();
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const Mode first : kEveryMode) {
        for (const Mode second : kEveryMode) {
            for (const char* const own : kExportPoints) {
                const QString point = QLatin1String(own);
                SCOPED_TRACE(std::string(modeName(first)) + " / the second by " + modeName(second) + " / at "
                             + point.toStdString());
                const QString parent = root + QStringLiteral("/race%1").arg(++n);
                prepare(first, parent);
                bool reached = false;
                atPoint(point, [&] {
                    reached = true;
                    // What the first writes meanwhile in its building folder (its copies go on) is its own.
                    const QStringList building =
                        QStringList(testsupport::treeOf(parent).keys()).filter(QStringLiteral(".納品.part-"));
                    const QMap<QString, QByteArray> before = testsupport::treeOf(parent);
                    const qsizetype boxes = seam.messages().size();
                    EXPECT_EQ(exportInto(second, parent, other.get()), DeliveryExport::Outcome::Stay);
                    const QList<MessageRequest> asked = seam.messages().mid(boxes);
                    ASSERT_EQ(asked.size(), 1) << seam.texts().mid(boxes).join(QLatin1Char('|')).toStdString();
                    EXPECT_EQ(asked.first().text, ExportRules::OutputInUseText(deliveryIn(parent)));
                    EXPECT_EQ(asked.first().style & MB::ButtonMask, MB::OKOnly);
                    EXPECT_EQ(changes(before, testsupport::treeOf(parent), building), QString());
                });
                seam.clear();
                EXPECT_EQ(exportInto(first, parent), DeliveryExport::Outcome::Close);
                delivery::setDeliveryFault({});
                setFaultPointHook({});
                EXPECT_TRUE(reached);
                EXPECT_EQ(seam.texts().filter(ExportRules::kExportDoneQuestion).size(), 1)
                    << seam.texts().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(changes(reference, deliveryTree(first, parent)), QString());
                expectUsersOwnAndNothingBeside(first, parent);
            }
        }
    }
}

// The same with the second export in another program, the first held in a process of its own: refused while the
// first holds the folder, the first told done once it goes on, and the folder holds its delivery whole.
TEST_F(WholeDelivery, AnotherProgramsExportIntoTheFolderIsRefusedWhileOneRuns)
{
    makeReference();
    ASSERT_FALSE(HasFatalFailure());
    makeOther();
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const char* point : {"delivery.checked", "entries.placed"}) {
        for (const Mode second : kEveryMode) {
            SCOPED_TRACE(std::string("held at ") + point + " / the second by " + modeName(second));
            const QString parent = root + QStringLiteral("/program%1").arg(++n);
            prepare(Mode::NewFolder, parent);
            QObject owner;
            QProcess* first = startOther(Mode::NewFolder, parent, QLatin1String(point), &owner);
            ASSERT_TRUE(testsupport::waitForFile(root + QStringLiteral("/other.ready"), 60000))
                << "the other program never reached " << point;
            const QMap<QString, QByteArray> before = testsupport::treeOf(parent);
            seam.clear();
            EXPECT_EQ(exportInto(second, parent, other.get()), DeliveryExport::Outcome::Stay);
            EXPECT_EQ(seam.texts(), QStringList({ExportRules::OutputInUseText(deliveryIn(parent))}));
            EXPECT_EQ(changes(before, testsupport::treeOf(parent)), QString());
            testsupport::writeFile(root + QStringLiteral("/other.go"), "go");
            ASSERT_TRUE(first->waitForFinished(60000));
            EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/other.result")), QByteArray("done"));
            EXPECT_EQ(changes(reference, deliveryTree(Mode::NewFolder, parent)), QString());
        }
    }
}

// ---- A killed export ----------------------------------------------------------------------------------------------

// The proof a killed export's leftovers are taken back by: a folder of the user's put where a disk of the dead
// export stood, and a file of the user's of the name of a file it placed, are no leftovers of its - they stay, and the
// export after refuses the folder that holds them.
TEST_F(WholeDelivery, WhatTheUserPutWhereADeadExportsDisksStoodStays)
{
    const QString parent = root + QStringLiteral("/users");
    prepare(Mode::NewFolder, parent);
    QObject owner;
    QProcess* dead = startOther(Mode::NewFolder, parent, QStringLiteral("kill:entries.placed"), &owner);
    ASSERT_TRUE(dead->waitForFinished(60000));
    ASSERT_EQ(dead->exitStatus(), QProcess::CrashExit);
    const QString delivery = deliveryIn(parent);
    ASSERT_TRUE(QFileInfo(delivery + QStringLiteral("/disk1")).isDir());
    // The user moves the dead export's first disk away and puts a folder of the same name there.
    ASSERT_TRUE(QDir().rename(delivery + QStringLiteral("/disk1"), parent + QStringLiteral("/moved")));
    testsupport::writeFile(delivery + QStringLiteral("/disk1/メモ.txt"), "the user's disk1");
    seam.clear();
    EXPECT_EQ(exportInto(Mode::NewFolder, parent), DeliveryExport::Outcome::Stay);
    EXPECT_EQ(seam.messages().size(), 1) << messages();
    EXPECT_EQ(testsupport::treeOf(delivery),
              (QMap<QString, QByteArray>{{QStringLiteral("disk1"), "<folder>"},
                                         {QStringLiteral("disk1/メモ.txt"), "the user's disk1"}}));
}

// A drawing the export converts, on a file system that makes no file without a name (FAT, exFAT; the seam refuses it
// as they do): its JPEG is coded into a file made under the program's mark beside the delivery and unnamed at once,
// and the delivery is the one a clean export makes, nothing of that file left. An export killed while the file still
// has its name leaves it, marked, in its building folder, which the same export run again takes away with the rest.
TEST_F(WholeDelivery, AConvertedDrawingWhereNoFileWithoutANameIsMadeLeavesNothing)
{
    addConvertedDrawing();
    makeReference();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(QStringList(reference.keys()).filter(QStringLiteral("/PHOTO/DRA/D0000002.JPG")).size(), 1)
        << QStringList(reference.keys()).join(QLatin1Char(' ')).toStdString();
    platform::setUnnamedFilesRefused(true);
    int marked = 0;
    setFaultPointHook([&marked](const char* point) { marked += QByteArray(point) == "unnamed.marked"; });
    const QString parent = root + QStringLiteral("/marked");
    prepare(Mode::NewFolder, parent);
    seam.clear();
    EXPECT_EQ(exportInto(Mode::NewFolder, parent), DeliveryExport::Outcome::Close);
    setFaultPointHook({});
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion})) << messages();
    EXPECT_EQ(changes(reference, deliveryTree(Mode::NewFolder, parent)), QString());
    expectUsersOwnAndNothingBeside(Mode::NewFolder, parent);

    const QString killed = root + QStringLiteral("/killed");
    prepare(Mode::NewFolder, killed);
    QObject owner;
    QProcess* dead = startOther(Mode::NewFolder, killed, QStringLiteral("kill:unnamed.marked"), &owner);
    ASSERT_TRUE(dead->waitForFinished(60000));
    ASSERT_EQ(dead->exitStatus(), QProcess::CrashExit) << "not killed with the marked file named";
    const QStringList left = QStringList(testsupport::treeOf(killed).keys()).filter(platform::kMarkedTemporaryPrefix);
    // The file at its marked name and, beside it, the mark that proves it the program's own.
    const QStringList ofDrawing = left.filter(QStringLiteral("D0000002.JPG"));
    ASSERT_EQ(ofDrawing.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(ofDrawing.filter(QRegularExpression(QStringLiteral("\\.own$"))).size(), 1)
        << left.join(QLatin1Char(' ')).toStdString();
    seam.clear();
    EXPECT_EQ(exportInto(Mode::NewFolder, killed), DeliveryExport::Outcome::Close);
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion})) << messages();
    EXPECT_EQ(changes(reference, deliveryTree(Mode::NewFolder, killed)), QString());
    expectUsersOwnAndNothingBeside(Mode::NewFolder, killed);
}

// ---- On the disk before it is said ----------------------------------------------------------------------------

// Before "納品ｲﾒｰｼﾞを作成しました。" every file and folder of every disk, the files beside them and the folder holding
// them are forced to the disk by their descriptors, after the last of them took its name.
TEST_F(WholeDelivery, EveryFileAndFolderIsOnTheDiskBeforeDoneIsSaid)
{
    makeReference();
    ASSERT_FALSE(HasFatalFailure());
    int n = 0;
    for (const Mode mode : kEveryMode) {
        SCOPED_TRACE(modeName(mode));
        const QString parent = root + QStringLiteral("/sync%1").arg(++n);
        prepare(mode, parent);
        QStringList synced;
        setPlacedSyncObserver([&](const QString& path) {
            if (!seam.texts().contains(ExportRules::kExportDoneQuestion))
                synced << path;
        });
        seam.clear();
        EXPECT_EQ(exportInto(mode, parent), DeliveryExport::Outcome::Close);
        setPlacedSyncObserver({});
        ASSERT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion}));
        const QString delivery = deliveryIn(parent);
        EXPECT_TRUE(synced.contains(delivery));
        for (const QString& entry : reference.keys())
            EXPECT_TRUE(synced.contains(delivery + QLatin1Char('/') + entry)) << entry.toStdString();
    }
}

// A file whose sync the disk refuses: the export says which and why, and nothing of it stays in the folder.
TEST_F(WholeDelivery, ADeliveryTheDiskDoesNotTakeIsNotSaidDone)
{
    int n = 0;
    for (const Mode mode : kEveryMode) {
        for (const char* failing : {"disk2/PHOTO/PHOTO.XML", "disk1/PHOTO/PIC/P0000003.JPG", "disk1"}) {
            SCOPED_TRACE(std::string(modeName(mode)) + " / " + failing);
            const QString parent = root + QStringLiteral("/unsynced%1").arg(++n);
            prepare(mode, parent);
            const QString file = deliveryIn(parent) + QLatin1Char('/') + QLatin1String(failing);
            QString failed;
            testsupport::failFirstSyncWhere([&](const QString& path) { return path == file; }, &failed);
            seam.clear();
            EXPECT_EQ(exportInto(mode, parent), DeliveryExport::Outcome::Close);
            platform::setSyncHook({});
            EXPECT_EQ(failed, file);
            ASSERT_EQ(seam.messages().size(), 2) << messages();
            EXPECT_EQ(seam.texts().first(), platform::syncFailureText({file, EIO}));
            EXPECT_TRUE(seam.texts().last().startsWith(ExportRules::kExportFailedText)) << messages();
            EXPECT_EQ(changes({}, deliveryTree(mode, parent)), QString());
            expectUsersOwnAndNothingBeside(mode, parent);
        }
    }
}

// ---- The other program of the tests above -------------------------------------------------------------------------

class WholeDeliveryChild : public WholeDelivery {};

TEST_F(WholeDeliveryChild, RunsTheExport)
{
    const QString parent = qEnvironmentVariable(kChildParent);
    if (parent.isEmpty())
        GTEST_SKIP() << "run by the tests of the whole delivery only";
    ASSERT_FALSE(HasFatalFailure());
    const Mode mode = qEnvironmentVariable(kChildMode) == QLatin1String("new") ? Mode::NewFolder : Mode::Chosen;
    const QString point = qEnvironmentVariable(kChildPoint);
    if (qEnvironmentVariable(kChildConverted) == QLatin1String("1")) {
        addConvertedDrawing();
        platform::setUnnamedFilesRefused(true);
    }
    if (point.startsWith(QStringLiteral("kill:"))) {
        atPoint(point.mid(5), [] { std::raise(SIGKILL); });
    } else {
        const QString ready = qEnvironmentVariable(kChildReady);
        const QString go = qEnvironmentVariable(kChildGo);
        atPoint(point, [ready, go] {
            testsupport::writeFile(ready, "ready");
            testsupport::waitForFile(go, 60000);
        });
    }
    exportInto(mode, parent);
    testsupport::writeFile(qEnvironmentVariable(kChildResult),
                           seam.texts().contains(ExportRules::kExportDoneQuestion) ? "done" : "not done");
}

} // namespace delivery_DeliveryStandsWholeTest
using namespace delivery_DeliveryStandsWholeTest;
