// Windows where the eye is: with an album open on a 1024 × 768 screen, every menu item that opens a window is
// chosen; each window is measured the moment it shows (its frame wholly on the screen, its centre on the main
// window's) and closed again. The windows a rule places beside another (the master browser and editor) are kept on
// the screen only. The progress window, a message box without an owner and the point-pair joined-photo editor
// (laid out larger than this screen) go over the main window as well.
#include "album/FolderList.h"
#include "imaging/PhotoJoinDialogs.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "printing/AlbumPrintSettingUI.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include "AlbumLifecycleFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace mainwindow_WindowPlacementTest {

const QSize kScreen(1024, 768);

struct Seen {
    QString window;
    QString via;
    QRect frame;
};

class WindowPlacementWalk : public AlbumLifecycle {
protected:
    QList<Seen> seen;
    QSet<QWidget*> known;

    // Notes and closes every top-level window shown since the last look.
    void collect(const QString& via)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == window.get() || known.contains(w) || !w->isVisible() || !w->isWindow()
                || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
                continue;
            known.insert(w);
            seen.append({w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                         via, w->frameGeometry()});
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal())
                dialog->reject();
            else
                w->close();
        }
    }

    // Chooses the item; a window it holds open (modal) is measured and closed from the event loop.
    void choose(const QString& item)
    {
        QAction* action = window->menuItem(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        if (!action->isEnabled() || !action->isVisible())
            return;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this, item] { collect(item); });
        watch.start();
        action->trigger();
        QCoreApplication::processEvents();
        collect(item);
        watch.stop();
        known.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                known.insert(w);
    }
};

TEST_F(WindowPlacementWalk, EveryWindowOpensWhollyOnTheScreenOverTheMainWindow)
{
    if (QGuiApplication::primaryScreen()->geometry().size() != kScreen) {
        if (testsupport::onScreenChild())
            GTEST_SKIP() << "the offscreen platform did not take the screen size";
        // The walk runs again on an offscreen screen of 1024 × 768.
        const QString failed = testsupport::runOnScreen(
            kScreen, QStringLiteral("WindowPlacementWalk.EveryWindowOpensWhollyOnTheScreenOverTheMainWindow"));
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return;
    }

    PlaceWindowsOnShow();
    menuSteps << newAlbum(dir + QStringLiteral("/配置.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->setGeometry(screen.adjusted(0, 0, 0, -40));
    window->show();
    QCoreApplication::processEvents();
    collect(QStringLiteral("start")); // what the start left open (the master browser beside the tree)
    seen.clear();

    for (const char* item :
         {"mnuAbout", "mnuRevision", "mnuSettei", "mnuFilePropEdit", "mnuFileExportXml", "mnuToolCheck",
          "mnuFileBackUp", "mnuFilePrintSetting", "mnuFilePrintPhoto", "mnuFileBatchPrint", "mnuToolPrintDigest",
          "mnuToolPropertyEdit", "mnuKijunSettei", "mnuPhotoFolderKeySettei", "mnuToolPropertyMail", "mnuLabel",
          "mnuEditSort", "mnuToolFolderEdit", "mnuCSVFolder", "mnuJpegXMP_Inport"})
        choose(QLatin1String(item));

    // The point-pair joined-photo editor, laid out larger than this screen: shrunk to it, its status line (the
    // prompt of the first point) in sight at the foot of the window.
    {
        PhotoJoinDialogs windows(window.get());
        const std::unique_ptr<PhotoJoinEditor> editor = windows.editor(false);
        QRect prompt;
        QRect inside;
        QTimer::singleShot(50, [this, &prompt, &inside] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                inside = dialog->rect();
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->isVisible() && label->text() == QStringLiteral("左側画像の始点を指定して下さい"))
                        prompt = QRect(label->mapTo(dialog, QPoint(0, 0)), label->size());
            }
            collect(QStringLiteral("join editor"));
        });
        editor->showModal();
        EXPECT_FALSE(prompt.isEmpty()) << "the status line is not shown";
        EXPECT_TRUE(inside.contains(prompt)) << prompt.y() << "+" << prompt.height() << " in " << inside.height();
    }

    // The progress window of an intake and a message box without an owner.
    {
        frm_Progress progress;
        progress.begin(QStringLiteral("写真を登録中です"), 10);
        QCoreApplication::processEvents();
        collect(QStringLiteral("progress"));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("確認"), QStringLiteral("写真を登録できませんでした"));
        QTimer::singleShot(50, [this] { collect(QStringLiteral("message box")); });
        box.exec();
    }

    QStringList names;
    for (const Seen& s : seen)
        names << s.window;
    for (const char* expected : {"frm_Progress", "AlbumExportXML", "frm_Backup", "PhotoJoinPhotoUI", "QMessageBox"})
        EXPECT_TRUE(names.contains(QLatin1String(expected))) << expected << " not seen: " << names.join(' ').toStdString();
    EXPECT_GE(seen.size(), 10) << names.join(' ').toStdString();

    const QPoint ownerCentre = window->frameGeometry().center();
    for (const Seen& s : seen) {
        const std::string what = s.window.toStdString() + " (" + s.via.toStdString() + ")";
        EXPECT_TRUE(screen.contains(s.frame)) << what << " at " << s.frame.x() << "," << s.frame.y() << " "
                                              << s.frame.width() << "x" << s.frame.height();
        // Windows placed beside another by their own rule, and those as large as the screen, are only kept on it.
        if (s.window == QLatin1String("MasterFolderTree") || s.window == QLatin1String("FolderEdit") || s.window == QLatin1String("frm_XMP")
            || s.window == QLatin1String("CSVFolderTree") || s.frame.width() >= screen.width()
            || s.frame.height() >= screen.height())
            continue;
        const QPoint d = s.frame.center() - ownerCentre;
        EXPECT_LE(std::abs(d.x()), 2) << what;
        EXPECT_LE(std::abs(d.y()), 2) << what;
    }
}

// With 印刷プレビュー open, no window is kept above the others: the preview stands over the main window that opened
// it, the windows its own commands open over it, and every window the main window's menus open then over the main
// window, in front of it (their owner is their transient parent) - none hidden behind the preview. The progress
// window of an intake taken in with the preview open stands over the main window's middle, below its menus and
// toolbar.
TEST_F(WindowPlacementWalk, WithThePreviewOpenEveryWindowComesInFrontOfItsOwner)
{
    PlaceWindowsOnShow();
    menuSteps << newAlbum(dir + QStringLiteral("/重なり.qma"));
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    ASSERT_TRUE(window->isAlbumOpen());
    window->show();
    QCoreApplication::processEvents();
    QWindow* main = window->windowHandle();
    ASSERT_NE(main, nullptr);
    QObject looking; // the looks scheduled below go with the test

    struct Look {
        QString window;
        QString via;
        bool keptAbove = false;
        bool overOwner = false;
        QRect frame;
    };
    QList<Look> looks;
    QSet<QWidget*> before;
    const auto snapshot = [&] {
        before.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
    };
    // Every window shown now: whether one is kept above all; the new ones, whether they stand over `owner`, closed.
    const auto look = [&](const QString& via, QWidget* owner) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
                continue;
            const QString name =
                w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
            EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                << name.toStdString() << " kept above all, seen with " << via.toStdString();
            if (before.contains(w))
                continue;
            before.insert(w);
            const QWindow* handle = w->windowHandle();
            looks.append({name, via, w->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                          handle && handle->transientParent() == owner->windowHandle(), w->frameGeometry()});
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isModal())
                dialog->reject();
            else
                w->close();
        }
    };

    // The preview, over the main window.
    window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
    QCoreApplication::processEvents();
    const QPointer<AlbumPrintSettingUI> preview = window->printDialog();
    ASSERT_TRUE(preview && preview->isVisible());
    EXPECT_FALSE(preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(preview->windowHandle(), nullptr);
    EXPECT_EQ(preview->windowHandle()->transientParent(), main);

    // A photo taken in by the photo list with the preview open: its progress window.
    ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
    const QString shot = writeShot();
    ASSERT_FALSE(shot.isEmpty());
    snapshot();
    before.insert(preview);
    // Where the progress window stood when it went.
    class HideWatch : public QObject {
    public:
        QRect frame;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && watched->objectName() == QLatin1String("frm_Progress")
                && frame.isNull())
                frame = static_cast<QWidget*>(watched)->frameGeometry();
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    seam.answerOpen({shot});
    window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
    qApp->removeEventFilter(&watch);
    const QRect progress = watch.frame;
    ASSERT_FALSE(progress.isNull()) << "no progress window seen";
    const QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("ocxToolbarWizard"));
    ASSERT_NE(bar, nullptr);
    const int belowBars = std::max(bar->mapToGlobal(QPoint(0, bar->height())).y(),
                                   window->menuBar()->mapToGlobal(QPoint(0, window->menuBar()->height())).y());
    EXPECT_GT(progress.top(), belowBars) << progress.top();
    const QPoint offCentre = progress.center() - window->frameGeometry().center();
    EXPECT_LE(std::abs(offCentre.x()), 2);
    EXPECT_LE(std::abs(offCentre.y()), 2);

    // The preview's page chooser, over the preview.
    snapshot();
    QTimer::singleShot(50, &looking, [&] { look(QStringLiteral("SelectPage"), preview); });
    preview->RunToolbarCommand(QStringLiteral("SelectPage"));
    // The main window's windows reachable with the preview open, over the main window.
    for (const char* item : {"mnuImage", "mnuFileBatchPrint", "mnuFilePrintPhoto", "mnuFileBackUp", "mnuSettei"}) {
        QAction* action = window->menuItem(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        if (!action->isEnabled() || !action->isVisible())
            continue;
        snapshot();
        QTimer::singleShot(50, &looking, [&, item] { look(QLatin1String(item), window.get()); });
        action->trigger();
        QCoreApplication::processEvents();
        look(QLatin1String(item), window.get());
    }

    QStringList names;
    for (const Look& l : looks)
        names << l.window + QStringLiteral(" (") + l.via + QLatin1Char(')');
    EXPECT_GE(looks.size(), 4) << names.join(' ').toStdString();
    EXPECT_TRUE(names.filter(QStringLiteral("SelectPage")).size() == 1) << names.join(' ').toStdString();
    for (const Look& l : looks) {
        EXPECT_FALSE(l.keptAbove) << l.window.toStdString();
        EXPECT_TRUE(l.overOwner) << l.window.toStdString() << " (" << l.via.toStdString() << ") not over its owner";
    }
    EXPECT_TRUE(preview && preview->isVisible());
}

} // namespace mainwindow_WindowPlacementTest
using namespace mainwindow_WindowPlacementTest;
