// In the middle of ダイジェスト版作成 the main window's close box asks to stop the making, as it does in the middle of
// the main window's own long operations: はい stops it at its next picture, says it was not made, closes the digest
// window and ends the program; いいえ lets it make the workbook and the digest window stays. Meanwhile the progress
// window stands over the digest window. Through the windows: the close as the window system's close box reaches a
// window (Qt drops it while a modal window holds the window back), the boxes asked, the workbook on the disk.
#include "AlbumLifecycleFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "printing/DigestPrintUI.h"
#include "printing/mdl_DigestPrint.h"
#include "common/RunningWork.h"
#include "ui/frm_Progress.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace mainwindow_DigestCloseTest {

class DigestClose : public AlbumLifecycle {
protected:
    QString out;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        out = dir + QStringLiteral("/書出し");
        QDir().mkpath(out);
        menuSteps << newAlbum(dir + QStringLiteral("/ダイジェスト.qma"));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
        seam.answerOpen(writeShots(QStringLiteral("d"), 6));
        window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
        ASSERT_EQ(window->album()->photoList()->count(), 6);
        // Every photo in the digest.
        ASSERT_EQ(putEveryPhotoInTheDigest(), 6);
        // Saved and opened again, as the user finds it.
        const QString site = dir + QStringLiteral("/ダイジェスト.qma");
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
        window = makeWindow();
        seam.clear();
        ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop)
            << seam.texts().join('|').replace('\r', '/').replace('\n', '/').toStdString();
        window->show();
        ASSERT_EQ(window->album()->photoList()->count(), 6) << seam.texts().join('\n').toStdString();
        seam.clear();
    }

    // The progress window of the making once it has shown its first picture (it yields at every step from then on).
    static frm_Progress* makingUnderWay()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<frm_Progress*>(w);
            if (!progress || !progress->isVisible())
                continue;
            progress->state().setYieldInterval(0);
            return progress->state().value() < 1 ? nullptr : progress;
        }
        return nullptr;
    }
};

TEST_F(DigestClose, TheMainWindowsCloseBoxAsksToStopTheMakingAndTheProgressWindowStandsOverTheDigest)
{
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "はい" : "いいえ");
        const QString workbook = out + QStringLiteral("/ダイジェスト.xlsx");
        QFile::remove(workbook);
        QPointer<DigestPrintUI> digest;
        bool closeBoxPressed = false;
        bool progressOverDigest = false;
        bool digestHeldBack = true;
        // The close box is pressed as the progress window shows its first picture.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!digest) {
                digest = qobject_cast<DigestPrintUI*>(QApplication::activeModalWidget());
                if (!digest)
                    return;
                seam.answerSave(workbook);
                seam.answer(answer);
                QTimer::singleShot(0, digest, [&] {
                    digest->print_daigest->click();
                    // Made whole before the close box came: the window is closed, the test fails below.
                    if (!closeBoxPressed && digest)
                        digest->reject();
                });
                return;
            }
            if (closeBoxPressed) {
                // いいえ: the making has ended and the digest window stays; it is closed here.
                if (!RunningWork::anyRunning() && digest->isVisible())
                    digest->reject();
                return;
            }
            if (frm_Progress* progress = makingUnderWay()) {
                closeBoxPressed = true;
                // The progress window is the digest window's own: the window system keeps it over its owner.
                progressOverDigest = progress->windowHandle() && digest->windowHandle()
                    && progress->windowHandle()->transientParent() == digest->windowHandle()
                    && !heldBack(progress->windowHandle());
                digestHeldBack = heldBack(window->windowHandle());
                pressCloseBox(window.get());
                return;
            }
        });
        watch.start();
        seam.clear();
        window->menuItem(QStringLiteral("mnuToolPrintDigest"))->trigger();
        watch.stop();
        ASSERT_TRUE(closeBoxPressed) << "the making was not seen: " << seam.texts().join('\n').toStdString();
        EXPECT_TRUE(progressOverDigest);
        EXPECT_FALSE(digestHeldBack) << "the main window is held back in the middle of the making";

        const QStringList texts = seam.texts();
        ASSERT_GE(texts.size(), 1);
        EXPECT_EQ(texts.first(),
                  WorkStopQuestionText(mdl_DigestPrint::kDigestWorkName, WorkStopThen::CloseAlbum,
                                       QStringLiteral("ダイジェスト.qma")));
        if (answer == MsgResult::Yes) {
            EXPECT_EQ(texts.mid(1), QStringList{WorkStoppedText(mdl_DigestPrint::kDigestWorkName,
                                                                QStringLiteral("ダイジェスト版は作成されていません。"))});
            EXPECT_FALSE(QFileInfo::exists(workbook));
            // The digest window went first, then the program ended.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
            EXPECT_FALSE(window->isAlbumOpen());
            EXPECT_FALSE(digest);
        } else {
            EXPECT_EQ(texts.mid(1), QStringList{QStringLiteral("ダイジェスト版を出力しました。")});
            EXPECT_TRUE(QFileInfo(workbook).size() > 0);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->isAlbumOpen());
        }
    }
}

// In the middle of the making the digest window's own buttons start nothing: its making button pressed again asks for
// no second workbook and makes none inside the first, and its close does not close the window under the making. Once
// the making has ended they work again. Pressed through the window, as a user presses them.
TEST_F(DigestClose, InTheMiddleOfTheMakingTheDigestWindowsButtonsStartNothing)
{
    const QString workbook = out + QStringLiteral("/ダイジェスト.xlsx");
    QFile::remove(workbook);
    QPointer<DigestPrintUI> digest;
    bool pressed = false;
    bool openDuringTheMaking = false;
    bool openAfterTheMaking = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!digest) {
            digest = qobject_cast<DigestPrintUI*>(QApplication::activeModalWidget());
            if (!digest)
                return;
            seam.answerSave(workbook);
            seam.answerSave(out + QStringLiteral("/二度目.xlsx"));
            QTimer::singleShot(0, digest, [&] {
                digest->print_daigest->click();
                openAfterTheMaking = digest && digest->isVisible();
                if (digest)
                    digest->reject();
            });
            return;
        }
        if (pressed)
            return;
        if (makingUnderWay()) {
            pressed = true;
            QTest::mouseClick(digest->print_daigest, Qt::LeftButton);
            QTest::mouseClick(digest->cmdClose, Qt::LeftButton);
            openDuringTheMaking = digest && digest->isVisible();
            return;
        }
    });
    watch.start();
    seam.clear();
    window->menuItem(QStringLiteral("mnuToolPrintDigest"))->trigger();
    watch.stop();
    ASSERT_TRUE(pressed) << "the making was not seen: " << seam.texts().join('\n').toStdString();
    EXPECT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("ダイジェスト版を出力しました。")});
    EXPECT_TRUE(openDuringTheMaking);
    EXPECT_TRUE(openAfterTheMaking);
    EXPECT_TRUE(QFileInfo(workbook).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/二度目.xlsx")));
}

} // namespace mainwindow_DigestCloseTest
using namespace mainwindow_DigestCloseTest;
