// The windows that stay open beside the main window, each chosen again while it is open: one window, brought in
// front with the work it holds; the master editor coming forward before it asks about its work; and the photos of
// an intake shown at once by the pane that was active when it started. The real start-up and main window,
// offscreen, on an album made in the test.
#include "album/AlbumSessionRules.h"
#include "attributes/FolderEdit.h"
#include "attributes/FolderEditRules.h"
#include "attributes/FolderNodeTree.h"
#include "common/DragEntries.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/frm_Backup.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "printing/AlbumPrintSettingUI.h"

#include "AlbumLifecycleFixture.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

class SingleWindows : public AlbumLifecycle {
protected:
    // A new album open in the shown main window.
    void openAlbum(const QString& name)
    {
        menuSteps << newAlbum(dir + QLatin1Char('/') + name + QStringLiteral(".qma"));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        window->show();
        QCoreApplication::processEvents();
    }

    // The shown windows of that object name.
    static QList<QWidget*> shownWindows(const char* name)
    {
        QList<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                found << w;
        return found;
    }

    // A click on the main window: it comes in front of the windows beside it.
    void activateMainWindow()
    {
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window.get());
    }

    // JPEG files to take in, "in/<prefix>1.jpg" and on.
    QStringList writeShots(const QString& prefix, int count) const
    {
        QStringList files;
        QDir().mkpath(dir + QStringLiteral("/in"));
        for (int i = 1; i <= count; ++i) {
            const QString jpeg = dir + QStringLiteral("/in/") + prefix + QString::number(i) + QStringLiteral(".jpg");
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            if (!image.save(jpeg, "JPG"))
                ADD_FAILURE() << jpeg.toStdString();
            files << jpeg;
        }
        return files;
    }
};

namespace {

// What the user leaves in a window before choosing it again, and how the test sees it is still there.
struct Work {
    std::function<void(QWidget&)> leave;
    std::function<bool(QWidget&)> kept;
};

// Each modeless window a menu item or a button opens, chosen twice with a change of the user's in it between: one
// window, the same one, in front of the main window, the change still in it.
TEST_F(SingleWindows, EachWindowChosenAgainComesForwardWithItsWork)
{
    openAlbum(QStringLiteral("一つ"));
    const QString backupFolder = dir + QStringLiteral("/控え");
    QDir().mkpath(backupFolder);

    const auto menu = [this](const char* item) {
        return [this, item] { window->menuItem(QLatin1String(item))->trigger(); };
    };
    const auto none = Work{};
    struct Row {
        const char* route;
        const char* window;
        std::function<void()> choose;
        Work work;
        // The print dialog shows the scope chosen last: a second choice collects its print data anew and shows them
        // in a dialog made for them, in place of the first, with the layout the user set in the first.
        bool sameWindow = true;
        // The only box the window may show by itself (the print dialog says that the new album has no photo to
        // print); none when empty.
        QString says;
    };
    // The print dialog's first pass is done: its handlers take changes into the album's layout from then on.
    const auto printDialogReady = [](QWidget& w) {
        auto& dialog = static_cast<AlbumPrintSettingUI&>(w);
        return QTest::qWaitFor([&] { return dialog.LoadPhase() == 2; }, 5000);
    };
    int otherFormat = -1;
    const Row rows[] = {
        // The master editor: a new master with a folder nobody saved, the name field holding its name.
        {"マスタ編集...",
         "FolderEdit",
         menu("mnuToolFolderEdit"),
         {[](QWidget& w) {
              auto& editor = static_cast<FolderEdit&>(w);
              QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("CmdClear")), Qt::LeftButton);
              QCoreApplication::processEvents();
              ASSERT_FALSE(editor.rules().AddNewFolder(editor.rules().topPath()).isEmpty());
              ASSERT_TRUE(editor.rules().unsaved());
          },
          [](QWidget& w) {
              auto& editor = static_cast<FolderEdit&>(w);
              return editor.rules().unsaved()
                  && editor.rules().container().SearchFolder(QStringLiteral("新しいマスタ\\新しいフォルダ"))
                  && editor.MasterCombo()->currentText() == QStringLiteral("新しいマスタ");
          }}},
        // The master browser, from the tree's button.
        {"tree 既存マスタ", "MasterFolderTree",
         [this] { window->ocxSortPhotoFolder()->doCommand(QStringLiteral("MasterFolder")); }, none},
        // The backup dialog: the folder the user chose for the backup.
        {"バックアップ",
         "frm_Backup",
         menu("mnuFileBackUp"),
         {[&](QWidget& w) { static_cast<frm_Backup&>(w).setFolder(backupFolder); },
          [&](QWidget& w) { return static_cast<frm_Backup&>(w).Dir1->text() == backupFolder; }}},
        {"一括印刷", "AlbumPrintBatchUI", menu("mnuFileBatchPrint"), none},
        {"データチェック", "frm_Check", menu("mnuToolCheck"), none},
        {"メール受信", "ReceiveMail", [this] { window->DispatchCommand(QStringLiteral("ToolReceiveMail")); }, none},
        {"小黒板情報連携", "frm_XMP", menu("mnuJpegXMP_Inport"), none},
        // The print dialog: another layout format chosen.
        {"印刷プレビュー",
         "AlbumPrintSettingUI",
         menu("mnuFilePrintSetting"),
         {[&](QWidget& w) {
              auto& dialog = static_cast<AlbumPrintSettingUI&>(w);
              ASSERT_TRUE(printDialogReady(w));
              otherFormat = dialog.cmbFomat->currentIndex() == 1 ? 2 : 1;
              dialog.cmbFomat->setCurrentIndex(otherFormat);
              emit dialog.cmbFomat->activated(otherFormat);
          },
          [&](QWidget& w) {
              return printDialogReady(w)
                  && static_cast<AlbumPrintSettingUI&>(w).cmbFomat->currentIndex() == otherFormat;
          }},
         false,
         QStringLiteral("印刷対象の写真がありません。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.route);
        seam.clear();
        row.choose();
        QCoreApplication::processEvents();
        const QList<QWidget*> first = shownWindows(row.window);
        ASSERT_EQ(first.size(), 1);
        const QPointer<QWidget> opened = first.first();
        if (row.work.leave)
            row.work.leave(*opened);
        ASSERT_FALSE(HasFatalFailure());
        activateMainWindow();

        row.choose();
        QCoreApplication::processEvents();
        const QList<QWidget*> second = shownWindows(row.window);
        ASSERT_EQ(second.size(), 1);
        if (row.sameWindow) {
            EXPECT_EQ(second.first(), opened.data());
            EXPECT_EQ(QApplication::activeWindow(), second.first());
        }
        if (row.work.kept)
            EXPECT_TRUE(row.work.kept(*second.first()));
        if (!row.sameWindow)
            second.first()->close();
        for (const QString& text : seam.texts())
            EXPECT_EQ(text, row.says);
    }
}

// The master editor behind the main window with work nobody saved: the album's end asks it about its work, and it
// is in front, the active window, when its question shows.
TEST_F(SingleWindows, TheMasterEditorComesForwardBeforeItAsks)
{
    openAlbum(QStringLiteral("前へ"));
    window->menuItem(QStringLiteral("mnuToolFolderEdit"))->trigger();
    QCoreApplication::processEvents();
    const QPointer<FolderEdit> editor = OpenFolderEdit(window.get());
    ASSERT_TRUE(editor);
    editor->rules().NewMaster();
    ASSERT_FALSE(editor->rules().AddNewFolder(editor->rules().topPath()).isEmpty());
    activateMainWindow();

    const QString discard = QStringLiteral("フォルダの変更が無効になります。よろしいですか？");
    QWidget* activeAtQuestion = nullptr;
    seam.watchMessages([&](const MessageRequest& request) {
        if (request.text != discard)
            return;
        // What the box's own event loop would do first: the activation asked for is carried out.
        QCoreApplication::processEvents();
        activeAtQuestion = QApplication::activeWindow();
    });
    seam.answer(MsgResult::Yes); // the album's close question
    seam.answer(MsgResult::No);  // the editor keeps its work
    EXPECT_FALSE(window->close());
    EXPECT_EQ(seam.texts(), (QStringList{CloseQuestionText(QStringLiteral("前へ.qma")), discard}));
    EXPECT_EQ(activeAtQuestion, editor.data());
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_TRUE(editor->rules().unsaved());
    seam.watchMessages({});
}

// Photos taken into the unsorted box while its own pane is the active one: the pane lists each new photo with its
// thumbnail at once, intake after intake (several files, then a few more, as a user takes in a day's photos), by
// every way the box takes photos in from its own pane; the tree counts them.
TEST_F(SingleWindows, TheBoxPaneShowsTheIntakesPhotosAtOnce)
{
    openAlbum(QStringLiteral("取込"));
    TempPhotoFolderCtl* box = window->ocxTempPhotoFolder();
    struct Way {
        const char* name;
        std::function<void(const QStringList& files)> take;
    };
    const Way ways[] = {
        {"取込",
         [&](const QStringList& files) {
             seam.answerOpen(files);
             window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
         }},
        {"drop of files",
         [&](const QStringList& files) {
             QList<DragEntry> entries;
             for (const QString& f : files)
                 entries << DragEntry::file(f);
             box->Drop(entries);
         }},
    };
    int batch = 0;
    int expected = 0;
    for (const Way& way : ways) {
        for (const int count : {5, 2, 2}) {
            SCOPED_TRACE(std::string(way.name) + " of " + std::to_string(count));
            // The pane is the active one: a click into its list.
            QApplication::setActiveWindow(window.get());
            QTest::mouseClick(box->listView()->viewport(), Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_EQ(window->ActivePane(), QStringLiteral("TempPhotoFolder"));

            way.take(writeShots(QStringLiteral("s") + QString::number(++batch) + QLatin1Char('_'), count));
            QCoreApplication::processEvents();
            expected += count;
            EXPECT_EQ(window->album()->photoList()->count(QStringLiteral("未整理箱")), expected);
            const QStringList shown = box->itemKeys();
            EXPECT_EQ(shown.size(), expected);
            for (const PhotoPtr& p : *window->album()->photoList()) {
                const QListWidgetItem* item = box->item(p->key());
                ASSERT_NE(item, nullptr) << p->key().toStdString();
                EXPECT_FALSE(item->icon().isNull()) << p->key().toStdString();
            }
            EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();
        }
    }
}

} // namespace
