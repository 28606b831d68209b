// Every file the program writes goes one way, and a file name that is a symbolic link is refused there: each output
// of an open album, run as the user runs it, meets its file made a link to a file elsewhere. What the link leads to
// keeps its bytes and its time, the link stays a link, and the refusal is said once, naming the file.
#include "album/AlbumSessionRules.h"
#include "album/IntakeLeftovers.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DataFolder.h"
#include "common/FileFunctions.h"
#include "delivery/DeliveryCopyQueue.h"
#include "photolist/PhotoListManager.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "ui/PdfPrinter.h"

#include "AlbumLifecycleFixture.h"
#include "LinkedOutput.h"
#include "TestSupport.h"

#include <QAction>
#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace mainwindow_LinkedOutputsTest {

class LinkedOutputs : public AlbumLifecycle {
protected:
    QString site;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        site = dir + QStringLiteral("/現場K.qma");
        menuSteps << newAlbum(site);
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
    }

    // The texts the seam was asked to show, less the command's own words around the refusal (a notice before the
    // file is asked for, a completion, the save command's own failure line).
    QStringList said(const QStringList& commandsOwn = {}) const
    {
        QStringList texts = seam.texts();
        for (const QString& text : commandsOwn)
            EXPECT_TRUE(texts.removeOne(text)) << text.toStdString();
        return texts;
    }
};

struct Output {
    const char* name;
    // The file the output writes.
    std::function<QString()> file;
    // Runs the output as the user does; what was said (the boxes shown, or the reason a writer gave its caller).
    std::function<QStringList(const QString& file)> run;
};

// No printer queue: the prints go to a PDF file.
struct NoPrinter {
    NoPrinter()
    {
        setPrinterInstalledProbe([] { return false; });
    }
    ~NoPrinter() { setPrinterInstalledProbe({}); }
};

TEST_F(LinkedOutputs, EveryOutputRefusesALinkOnceNamingIt)
{
    const Output outputs[] = {
        {"album information print to PDF", [this] { return dir + QStringLiteral("/アルバム情報.PDF"); },
         [this](const QString& file) {
             NoPrinter noPrinter;
             seam.answerSave(file);
             window->DispatchCommand(QStringLiteral("FilePrintAlbum"));
             return said();
         }},
        {"attribute CSV", [this] { return dir + QStringLiteral("/属性.csv"); },
         [this](const QString& file) {
             const QString box = QStringLiteral("未整理箱");
             window->menuItem(QStringLiteral("mnuFileExportCsv"))->setData(box);
             seam.answerSave(file);
             window->DispatchCommand(QStringLiteral("FileExportCsv"));
             return said({box + QStringLiteral(" フォルダの書き出しを行います。")});
         }},
        {"box list CSV", [this] { return dir + QStringLiteral("/一覧.csv"); },
         [this](const QString& file) {
             seam.answerSave(file);
             window->DispatchCommand(QStringLiteral("ToolIchiranCSVAll"));
             return said();
         }},
        // The writer's refusal alone: the save command adds no box of its own to a failure told.
        {"album settings file", [this] { return site; },
         [this](const QString&) {
             window->DispatchCommand(QStringLiteral("FileSave"));
             return said();
         }},
        {"settings store", [] { return platform::SettingsStore(RegistryAppName()).fileName(); },
         [this](const QString&) {
             window->DispatchCommand(QStringLiteral("TmpVisible"));
             return said();
         }},
        // A damaged list is written anew.
        {"deployment list",
         [] {
             const QString list = Glob().DataFolder + QStringLiteral("/QuillonFiles.xml");
             testsupport::writeFile(list, "<damaged");
             return list;
         },
         [this](const QString&) {
             SetQuillonFolder();
             return said();
         }},
        {"intake JPEG",
         [this] {
             return NativePath(window->album()->photoList()->PhotoFolder())
                 + StagedIntakeName(QStringLiteral("P0000001.JPG"));
         },
         [this](const QString& staged) {
             QImage image(40, 30, QImage::Format_RGB32);
             image.fill(Qt::darkGreen);
             EXPECT_FALSE(window->photoListManager()->AddPhotoFromLead(image));
             EXPECT_EQ(window->album()->photoList()->count(), 0);
             // The refusal names the photo's own file, never the hidden name it is staged under.
             QStringList told = said();
             const QString photo =
                 NativePath(window->album()->photoList()->PhotoFolder()) + QStringLiteral("P0000001.JPG");
             EXPECT_TRUE(!told.isEmpty() && told.first().contains(platform::linkRefusalText(photo)))
                 << told.join(QStringLiteral(" | ")).toStdString();
             if (!told.isEmpty())
                 told.first().replace(photo, staged);
             return told;
         }},
        {"copy of the album database", [this] { return dir + QStringLiteral("/写し/現場K.m00"); },
         [this](const QString& file) {
             try {
                 window->album()->database()->copyTo(file, AlbumDatabasePassword());
             } catch (const DbError& e) {
                 return QStringList{e.description()};
             }
             return QStringList();
         }},
        {"delivery copy of a photo", [this] { return dir + QStringLiteral("/納品/PIC/P0000001.JPG"); },
         [this](const QString& file) {
             const QString source = writeShot();
             DeliveryCopyQueue queue(1);
             queue.copy(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC), file, source);
             queue.finish();
             QStringList reasons;
             for (const DeliveryCopyQueue::Failure& f : queue.failures())
                 reasons << f.reason;
             return reasons;
         }},
        {"file made whole beside its place", [this] { return dir + QStringLiteral("/置換.bin"); },
         [](const QString& file) {
             FileWriteFailure failure;
             if (ReplaceFileWith(
                     file, [](QFile& out) { return out.write("new") == 3; }, &failure))
                 return QStringList();
             return QStringList{failure.reason(file)};
         }},
        // Save as writes the recent list twice: for the album left behind and for the copy.
        {"recent albums", [] { return Glob().DataFolder + QStringLiteral("/usedfile.ini"); },
         [this](const QString&) {
             seam.answerSave(dir + QStringLiteral("/写しK.qma"));
             window->DispatchCommand(QStringLiteral("FileSaveAs"));
             EXPECT_EQ(session().albumFilePath(), dir + QStringLiteral("/写しK.qma"));
             return said({QStringLiteral("保存しました。")});
         }},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        const testsupport::LinkedOutput link(output.file(), dir + QStringLiteral("/elsewhere"));
        seam.clear();
        link.expectRefusedOnce(output.run(link.path()));
    }
}

// A failure of the medium is told once, naming the file and giving the medium's reason: the save of the album file
// (through the toolbar's save), and a save as or an album copy whose photo the medium refuses (the album file saved
// first, as each does), which leaves the album open as it was and no copy.
TEST_F(LinkedOutputs, AFullMediumIsToldOnceNamingTheFileAndWhy)
{
    const auto boxes = [this] {
        QStringList texts;
        for (const MessageRequest& m : seam.messages())
            if ((m.style & MB::ButtonMask) == MB::OKOnly)
                texts << m.text;
        return texts;
    };
    seam.clear();
    testsupport::withFileSizeLimit(64, [this] { window->DispatchCommand(QStringLiteral("FileSave")); });
    ASSERT_EQ(boxes().size(), 1) << seam.texts().join('|').toStdString();
    EXPECT_TRUE(boxes()[0].contains(QDir::toNativeSeparators(site) + QStringLiteral(" : ")
                                    + platform::writeFailureText(site, EFBIG)))
        << boxes()[0].toStdString();

    const QString photo = NativePath(window->album()->photoList()->PhotoFolder()) + QStringLiteral("P0000009.JPG");
    testsupport::writeFile(photo, QByteArray(512 * 1024, 'p'));
    QDir().mkpath(dir + QStringLiteral("/写し"));
    struct Copy {
        const char* name;
        std::function<void()> run;
    };
    const Copy copies[] = {
        {"save as", [this] { window->DispatchCommand(QStringLiteral("FileSaveAs")); }},
        {"album copy", [this] { window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger(); }},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        const QString target =
            dir + QStringLiteral("/写し/") + QString::fromUtf8(copy.name).replace(' ', '_') + QStringLiteral(".qma");
        seam.clear();
        seam.answerSave(target);
        testsupport::withFileSizeLimit(256 * 1024, copy.run);
        ASSERT_EQ(boxes().size(), 1) << seam.texts().join('|').toStdString();
        const QString told = boxes()[0];
        EXPECT_TRUE(told.contains(QStringLiteral("（写真ファイルのコピーに失敗しました。）"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(photo) + QStringLiteral(" : ")
                                  + platform::writeFailureText(photo, EFBIG)))
            << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(window->isAlbumOpen());
        EXPECT_EQ(window->session().albumFilePath(), site);
    }
}

} // namespace mainwindow_LinkedOutputsTest
using namespace mainwindow_LinkedOutputsTest;
