// The start of the program for the command-line CSV import: the control file checked over the shown window, the
// environment of its standard opened without the start menu, the album built and opened through the real open, and
// the print key of its mode dispatched.
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumSession.h"
#include "album/PhotoList.h"
#include "app/OrvaneMain.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/AlbumLifecycle.h"
#include "mainwindow/AlbumUI.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "platform/Paths.h"
#include "ui/frm_Progress.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace app_CsvImportStartTest {

class CsvImportStart : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QString src;
    QString control;
    QStringList dispatched;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
        src = state.dir() + "/src";
        QDir().mkpath(src);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (const char* name : {"a.JPG", "b.jpg", "c.jpeg"})
            ASSERT_TRUE(image.save(src + "/" + name, "JPEG"));
        QDir().mkpath(state.dir() + "/out");
        control = state.dir() + "/ctl.csv";
    }
    void TearDown() override
    {
        setDriveFreeSpaceProbe({});
        mdl_Zelkor::State() = mdl_Zelkor::ImportState{};
        CloseDiagnosticLog();
    }

    QString albumFor(const QString& name) const { return state.dir() + "/out/" + name + ".qma"; }
    void writeControl(const QString& album, const QString& mode, const QString& code = "2")
    {
        testsupport::writeCp932(control, QStringList{album, mode, code, "フォルダ,ファイル,写真タイトル", "写真タイトル",
                                                     src + ",a.JPG,一", src + ",b.jpg,二", src + ",c.jpeg,三"}
                                                 .join("\r\n")
                                             + "\r\n");
    }
    // The print keys are recorded instead of printing.
    void record(AlbumUI& w)
    {
        for (const QString key : {"FilePrint", "FilePrintDirect"})
            w.dispatcher().setAction(key, [this, key] { dispatched << key; });
    }
};

TEST_F(CsvImportStart, TheAlbumIsOpenedAndTheModeDispatchesItsKey)
{
    struct Case {
        QString mode;
        QStringList keys;
    };
    const Case cases[] = {{"preview", {"FilePrint"}}, {"PRINT", {"FilePrintDirect"}}, {"Read", {}}};
    for (const Case& c : cases) {
        ScriptedMessageSeam seam;
        dispatched.clear();
        const QString album = albumFor(c.mode);
        writeControl(album, c.mode);
        AlbumUI w;
        record(w);
        bool menuShown = false;
        w.setStartMenuRunner([&](const QString&) {
            menuShown = true;
            StartMenuResult quit;
            quit.quit = true;
            return quit;
        });
        EXPECT_EQ(OrvaneMain::Main(w, "/c " + control), OrvaneMain::StartResult::MainLoop) << c.mode.toStdString();
        EXPECT_FALSE(menuShown);
        EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join("|").toStdString();
        ASSERT_TRUE(w.isAlbumOpen()) << c.mode.toStdString();
        EXPECT_EQ(w.session().albumFilePath(), album);
        EXPECT_EQ(w.session().editionCode(), "2");
        EXPECT_EQ(w.album()->TemplateName(), mdl_Zelkor::StandardNameForCode("2"));
        EXPECT_EQ(w.album()->photoList()->count(), 3);
        for (const char* stamp : {"P0000001.BMP", "P0000002.BMP", "P0000003.BMP"})
            EXPECT_TRUE(QFileInfo(state.dir() + "/out/" + c.mode + ".Files/Stamp/" + stamp).isFile()) << stamp;
        // The photo files follow the album's rule; the unsorted box shows every photo once the window is there.
        for (const char* photo : {"P0000001.JPG", "P0000002.JPG", "P0000003.JPEG"})
            EXPECT_TRUE(QFileInfo(state.dir() + "/out/" + c.mode + ".Files/Photo/" + photo).isFile()) << photo;
        QStringList boxed = w.ocxTempPhotoFolder()->itemKeys();
        boxed.sort();
        EXPECT_EQ(boxed, QStringList({"P0000001", "P0000002", "P0000003"})) << c.mode.toStdString();
        EXPECT_FALSE(QFileInfo::exists(control));
        EXPECT_EQ(dispatched, c.keys) << c.mode.toStdString();
    }
}

// A conversion that fails (a file stands where the files folder goes) leaves no album open, keeps the control file
// and dispatches nothing; the window stays.
TEST_F(CsvImportStart, AFailedConversionLeavesNoAlbumOpen)
{
    ScriptedMessageSeam seam;
    const QString album = albumFor("site");
    testsupport::writeFile(state.dir() + "/out/site.Files", "in the way");
    writeControl(album, "PRINT");
    AlbumUI w;
    record(w);
    EXPECT_EQ(OrvaneMain::Main(w, "/c" + control), OrvaneMain::StartResult::MainLoop);
    EXPECT_FALSE(w.isAlbumOpen());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(QFileInfo(control).isFile());
    EXPECT_TRUE(dispatched.isEmpty());
    // One box, saying what failed; no album was there, so nothing is said of one.
    ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join("|").toStdString();
    EXPECT_TRUE(seam.texts()[0].startsWith("アルバムフォルダ")) << seam.texts()[0].toStdString();
    EXPECT_EQ(seam.messages()[0].title, "ConvDataZelkorCSVto5");
}

// A run onto an album that is there (its question answered yes) that the user stops with "中止" in the progress
// window, or that fails on a photo that cannot be read, leaves that album as it was: it opens with its own photos.
TEST_F(CsvImportStart, AStoppedOrFailedRunOntoAnAlbumLeavesItWhole)
{
    const QString album = albumFor("site");
    writeControl(album, "READ");
    {
        ScriptedMessageSeam seam;
        AlbumUI first;
        ASSERT_EQ(OrvaneMain::Main(first, "/c " + control), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(first.isAlbumOpen());
        first.session().closeSilently();
    }
    const QString photos = state.dir() + "/out/site.Files/Photo";
    const QByteArray firstPhoto = testsupport::readFile(photos + "/P0000001.JPG");
    ASSERT_FALSE(firstPhoto.isEmpty());
    const QByteArray albumBytes = testsupport::readFile(album);

    enum class Way { Stop, Failure };
    for (const Way way : {Way::Stop, Way::Failure}) {
        SCOPED_TRACE(way == Way::Stop ? "stop" : "failure");
        // Other photos this time, the first one yellow.
        QImage other(64, 48, QImage::Format_RGB32);
        other.fill(Qt::yellow);
        ASSERT_TRUE(other.save(src + "/a.JPG", "JPEG"));
        writeControl(album, "READ");
        ScriptedMessageSeam seam;
        seam.answer(MsgResult::Yes); // replace the album
        AlbumUI w;
        record(w);
        // "中止" is clicked as soon as the progress window shows; or the second photo is no file by then.
        QTimer clicker;
        bool clicked = false;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<frm_Progress*>(top);
                if (progress && progress->isVisible() && !clicked) {
                    clicked = true;
                    if (way == Way::Stop)
                        progress->Cmd_Cancel->click();
                    else
                        QFile::rename(src + "/b.jpg", src + "/b.away") && QDir().mkpath(src + "/b.jpg");
                }
            }
        });
        clicker.start(0);
        EXPECT_EQ(OrvaneMain::Main(w, "/c " + control), OrvaneMain::StartResult::MainLoop);
        clicker.stop();
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(w.isAlbumOpen());
        if (way == Way::Stop) { // a stop says nothing but the question asked before
            EXPECT_EQ(seam.texts(), QStringList{mdl_Zelkor::OverwriteQuestion(album)});
        } else {
            // One box after the question: the photo that could not be read, and that the album is unchanged; never
            // that the album is damaged.
            ASSERT_EQ(seam.texts().size(), 2) << seam.texts().join("|").toStdString();
            const QString told = seam.texts()[1];
            EXPECT_TRUE(told.startsWith("写真ファイル") && told.contains("b.jpg")) << told.toStdString();
            EXPECT_TRUE(told.endsWith("\r\n" + mdl_Zelkor::UnchangedAlbumText(album))) << told.toStdString();
            EXPECT_FALSE(told.contains("壊れています")) << told.toStdString();
            QDir(src + "/b.jpg").removeRecursively();
            QFile::rename(src + "/b.away", src + "/b.jpg");
        }
        EXPECT_TRUE(QFileInfo(control).isFile());
        EXPECT_EQ(testsupport::readFile(album), albumBytes);
        EXPECT_EQ(testsupport::readFile(photos + "/P0000001.JPG"), firstPhoto);
        QStringList beside = QDir(state.dir() + "/out").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        beside.sort();
        EXPECT_EQ(beside, (QStringList{"site.Files", "site.qma"}));
    }
}

// The program ends after a refused control file, and when no offered environment has the file's standard.
TEST_F(CsvImportStart, RefusalsEndTheProgram)
{
    struct Case {
        QString mode;
        QString code;
        QString message;
        QString title;
    };
    const QString standard3 = mdl_Zelkor::StandardNameForCode("3");
    const Case cases[] = {
        {"SHOW", "2", mdl_Zelkor::kBadModeText, ""},
        {"READ", "3", EnvironmentMissingText(standard3), "Orvane"},
    };
    for (const Case& c : cases) {
        ScriptedMessageSeam seam;
        writeControl(albumFor("site"), c.mode, c.code);
        AlbumUI w;
        bool shownAtMessage = false;
        seam.watchMessages([&](const MessageRequest&) { shownAtMessage = w.isVisible(); });
        EXPECT_EQ(OrvaneMain::Main(w, "/c " + control), OrvaneMain::StartResult::Quit) << c.code.toStdString();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(shownAtMessage);
        ASSERT_EQ(seam.texts(), QStringList{c.message});
        if (!c.title.isEmpty())
            EXPECT_EQ(seam.messages().first().title, c.title);
        EXPECT_TRUE(QFileInfo(control).isFile());
    }
}

// Once for real: "pictorum /c <control file>" offscreen builds and opens the album (its thumbnails are made by the
// open) and deletes the control file. The program stays open in "READ" and is ended by the test.
TEST_F(CsvImportStart, EndToEnd)
{
    const QString album = albumFor("e2e");
    writeControl(album, "READ");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = state.dir() + "/home";
    QDir().mkpath(home);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TEMP", "TMP"})
        env.insert(name, home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PICTORUM_TEST_PROGRAM_DIR "/pictorum"), {"/c", control});
    ASSERT_TRUE(p.waitForStarted(10000));
    const QString lastStamp = state.dir() + "/out/e2e.Files/Stamp/P0000003.BMP";
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(lastStamp).isFile() && p.state() == QProcess::Running && waited.elapsed() < 30000)
        QThread::msleep(50);
    const bool opened = QFileInfo(lastStamp).isFile();
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(10000);
    EXPECT_TRUE(opened) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(running);
    EXPECT_TRUE(QFileInfo(album).isFile());
    EXPECT_TRUE(QFileInfo(state.dir() + "/out/e2e.Files/Photo/P0000003.JPEG").isFile());
    EXPECT_FALSE(QFileInfo::exists(control));
}

} // namespace app_CsvImportStartTest
using namespace app_CsvImportStartTest;
