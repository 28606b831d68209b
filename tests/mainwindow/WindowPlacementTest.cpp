// Windows where the eye is: with an album open on a 1024 × 768 screen, every menu item that opens a window is
// chosen; each window is measured the moment it shows (its frame wholly on the screen, its centre on the main
// window's) and closed again. The windows a rule places beside another (the master browser and editor) are kept on
// the screen only. The progress window, a message box without an owner and the point-pair joined-photo editor
// (laid out larger than this screen) go over the main window as well.
#include "imaging/PhotoJoinDialogs.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

#include "AlbumLifecycleFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTimer>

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

} // namespace mainwindow_WindowPlacementTest
using namespace mainwindow_WindowPlacementTest;
