// The windows that stay open beside the main window, each chosen again while it is open: one window, brought in
// front with the work it holds; the master editor coming forward before it asks about its work; and the photos of
// an intake shown at once by the pane that was active when it started. The real start-up and main window,
// offscreen, on an album made in the test.
#include "album/AlbumSessionRules.h"
#include "album/FolderList.h"
#include "album/ReportStyle.h"
#include "attributes/CellGrid.h"
#include "attributes/FolderEdit.h"
#include "attributes/FolderEditRules.h"
#include "attributes/FolderNodeTree.h"
#include "attributes/MasterFolderTree.h"
#include "check/frm_Check.h"
#include "common/DragEntries.h"
#include "common/ProgressSink.h"
#include "common/PrintSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/TreePaste.h"
#include "mainwindow/BackupDialogRules.h"
#include "mainwindow/frm_Backup.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/Batch.h"
#include "printing/Batchlist.h"
#include "printing/DigestPrintUI.h"
#include "mainwindow/AttributeCsv.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/CsvText.h"
#include "platform/TextCodec.h"
#include "delivery/frm_PrintLabel.h"
#include "ui/PdfPrinter.h"
#include "../delivery/LabelRecording.h"
#include "ui/frm_Progress.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/SqlEngine.h"
#include "printing/PrintSettingRules.h"
#include "ui/FormHelpers.h"

#include "AlbumLifecycleFixture.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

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

    // マスタ編集 chosen, and a new master with a folder nobody saved made in the editor.
    QPointer<FolderEdit> openEditorWithUnsavedWork()
    {
        window->menuItem(QStringLiteral("mnuToolFolderEdit"))->trigger();
        QCoreApplication::processEvents();
        const QPointer<FolderEdit> editor = OpenFolderEdit(window.get());
        if (!editor)
            return editor;
        editor->rules().NewMaster();
        EXPECT_FALSE(editor->rules().AddNewFolder(editor->rules().topPath()).isEmpty());
        return editor;
    }

    // A click on the main window: it comes in front of the windows beside it.
    void activateMainWindow()
    {
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window.get());
    }

    // Makes a pane the active one, as a click into it does.
    void activatePane(Pane pane)
    {
        QApplication::setActiveWindow(window.get());
        window->setActivePane(pane);
        QCoreApplication::processEvents();
    }

    // A new album open in the shown main window with `count` photos taken into a folder of its tree (JPEG files
    // "in/<prefix>1.jpg" and on).
    void openAlbumWithShots(const QString& name, const QString& prefix, int count)
    {
        openAlbum(name);
        window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
        activatePane(Pane::SortPhotoFolder);
        seam.answerOpen(writeShots(prefix, count));
        window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
        ASSERT_EQ(window->album()->photoList()->count(), count) << seam.texts().join('\n').toStdString();
    }

    // What follows a way out.
    enum class Done { ProgramEnded, FileDialog, StartMenu, Nothing };
    // A way out of the main window chosen while a long piece of work runs in it: how it is taken, the answer to the
    // question it asks, the question's end, and what follows.
    struct WayOut {
        const char* name;
        std::function<void()> act;
        MsgResult answer;
        QString asks;
        Done done;
    };

    // A call that, the first time it is made, sets `chosen` and takes the way out `act` on the window's next turn.
    std::function<void()> chooseOnce(bool& chosen, const std::function<void()>& act)
    {
        return [this, &chosen, act] {
            if (chosen)
                return;
            chosen = true;
            QTimer::singleShot(0, window.get(), act);
        };
    }

    // Every way out of the main window with the album `name` open.
    std::vector<WayOut> waysOut(const QString& name)
    {
        const auto menu = [this](const char* item) {
            return [this, item] { window->menuItem(QLatin1String(item))->trigger(); };
        };
        const auto button = [this](const char* key) {
            return [this, key] { window->toolButton(QLatin1String(key))->trigger(); };
        };
        const QString closing = QStringLiteral("中止して、") + CloseQuestionText(name + QStringLiteral(".qma"));
        const QString stopping = QStringLiteral("中止してもよろしいですか？");
        return {
            {"close box, はい", [this] { window->close(); }, MsgResult::Yes, closing, Done::ProgramEnded},
            {"close box, いいえ", [this] { window->close(); }, MsgResult::No, closing, Done::Nothing},
            {"ファイル ▸ 終了", menu("mnuFileExit"), MsgResult::Yes, QStringLiteral("中止して終了してもいいですか？"),
             Done::ProgramEnded},
            {"開く", button("FileOpen"), MsgResult::Yes, stopping, Done::FileDialog},
            {"ファイル ▸ 新しいｱﾙﾊﾞﾑ", menu("mnuFileNew"), MsgResult::Yes, closing, Done::StartMenu},
            {"作成", button("FileNew"), MsgResult::Yes, closing, Done::StartMenu},
            {"ファイル ▸ 名前を付けてｱﾙﾊﾞﾑを保存", menu("mnuFileSaveAs"), MsgResult::Yes, stopping, Done::FileDialog},
        };
    }

    // What follows `way` once the work it stopped or let run has ended: the program ends, the open or save dialog
    // shows after the work's own `ownDialogs`, the start menu shows once more than `menusBefore`, or nothing.
    void expectWayFollowed(const WayOut& way, int ownDialogs, int menusBefore)
    {
        switch (way.done) {
        case Done::ProgramEnded:
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
            EXPECT_FALSE(window->isAlbumOpen());
            break;
        case Done::FileDialog:
            EXPECT_TRUE(QTest::qWaitFor([&] { return seam.fileDialogs().size() == ownDialogs + 1; }, 5000));
            break;
        case Done::StartMenu:
            EXPECT_TRUE(QTest::qWaitFor([&] { return menuShown == menusBefore + 1; }, 5000));
            break;
        case Done::Nothing:
            // Nothing follows: whatever the choice left queued is handled, and the album stays open.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->isAlbumOpen());
            break;
        }
        QCoreApplication::processEvents();
    }
};

namespace {

// What the user leaves in a window before choosing it again, and how the test sees it is still there.
struct Work {
    std::function<void(QWidget&)> leave;
    std::function<bool(QWidget&)> kept;
};

// Each modeless window a menu item or a button opens, chosen twice with a change of the user's in it between (what
// is typed without a further click too): one window, the same one, in front of the main window, the change still in
// it.
TEST_F(SingleWindows, EachWindowChosenAgainComesForwardWithItsWork)
{
    openAlbum(QStringLiteral("一つ"));
    const QString backupFolder = dir + QStringLiteral("/控え");
    QDir().mkpath(backupFolder);
    // The user's print jobs (registered in earlier runs; their files play no part here).
    Batchlist* jobs = window->batchList();
    ASSERT_NE(jobs, nullptr);
    const auto addJob = [jobs](const QString& name) {
        const BatchPtr job = jobs->Add();
        job->setBatchName(name);
        job->setBatchFileName(job->key() + kBatchFileExtension);
        // In the list file, which the batch print window shows.
        EXPECT_TRUE(jobs->Save());
    };
    // The list file holds these two only (the data folder is this test program's, shared by its tests).
    QFile::remove(jobs->ListFilePath());
    ASSERT_TRUE(jobs->Reload());
    for (const QString& name : {QStringLiteral("一"), QStringLiteral("二")})
        addJob(name);

    const auto menu = [this](const char* item) {
        return [this, item] { window->menuItem(QLatin1String(item))->trigger(); };
    };
    const auto none = Work{};
    struct Row {
        const char* route;
        const char* window;
        std::function<void()> choose;
        Work work;
        // The only box the window may show by itself (the print dialog says that the new album has no photo to
        // print); none when empty.
        QString says;
        // The window made the active one when it is not the window itself (the browser comes beside the editor).
        const char* active = nullptr;
    };
    // The print dialog's first pass is done: its handlers take changes into the album's layout from then on.
    const auto printDialogReady = [](QWidget& w) {
        auto& dialog = static_cast<AlbumPrintSettingUI&>(w);
        return QTest::qWaitFor([&] { return dialog.LoadPhase() == 2; }, 5000);
    };
    int otherFormat = -1;
    const QString header = QStringLiteral("第一工区");
    const QString footer = QStringLiteral("発注者控");
    const QString masterName = QStringLiteral("舗装の写真");
    // The master browser: the second master chosen in its list (a click) and a folder below its top selected.
    QString chosenMaster;
    QString chosenFolder;
    const Work chooseMaster{
        [&](QWidget& w) {
            auto& browser = static_cast<MasterFolderTree&>(w);
            QListWidget* masters = browser.MasterList();
            ASSERT_GE(masters->count(), 2);
            QListWidgetItem* second = masters->item(1);
            QTest::mouseClick(masters->viewport(), Qt::LeftButton, {}, masters->visualItemRect(second).center());
            ASSERT_EQ(masters->currentItem(), second);
            chosenMaster = second->text();
            const QTreeWidgetItem* top = browser.tree()->topLevelItem(0);
            ASSERT_TRUE(top && top->childCount() > 0);
            chosenFolder = FolderNodeTree::pathOf(top->child(0));
            browser.tree()->selectPath(chosenFolder);
            ASSERT_EQ(browser.tree()->selectedPath(), chosenFolder);
        },
        [&](QWidget& w) {
            auto& browser = static_cast<MasterFolderTree&>(w);
            const QListWidgetItem* current = browser.MasterList()->currentItem();
            return current && current->text() == chosenMaster && browser.tree()->selectedPath() == chosenFolder;
        }};
    const QString pixels = QStringLiteral("800");
    const Row rows[] = {
        // The master editor: a new master with a folder nobody saved, its name typed into the name field (no
        // Enter), which names its top folder.
        {"マスタ編集...",
         "FolderEdit",
         menu("mnuToolFolderEdit"),
         {[&](QWidget& w) {
              auto& editor = static_cast<FolderEdit&>(w);
              QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("CmdClear")), Qt::LeftButton);
              QCoreApplication::processEvents();
              ASSERT_FALSE(editor.rules().AddNewFolder(editor.rules().topPath()).isEmpty());
              ASSERT_TRUE(editor.rules().unsaved());
              QLineEdit* name = editor.MasterCombo()->lineEdit();
              name->selectAll();
              testsupport::typeText(name, masterName);
              ASSERT_EQ(editor.rules().nameText(), masterName);
          },
          [&](QWidget& w) {
              auto& editor = static_cast<FolderEdit&>(w);
              return editor.rules().unsaved() && editor.rules().nameText() == masterName
                  && editor.rules().container().SearchFolder(masterName + QStringLiteral("\\新しいフォルダ"))
                  && editor.MasterCombo()->currentText() == masterName;
          }}},
        // The master browser, from the tree's button.
        {"tree 既存マスタ", "MasterFolderTree",
         [this] { window->ocxSortPhotoFolder()->doCommand(QStringLiteral("MasterFolder")); }, chooseMaster},
        // The master browser beside the master editor, both chosen again through マスタ編集.
        {"マスタ編集, the browser beside it", "MasterFolderTree", menu("mnuToolFolderEdit"), chooseMaster, QString(),
         "FolderEdit"},
        // The backup dialog: the folder the user chose for the backup.
        {"バックアップ",
         "frm_Backup",
         menu("mnuFileBackUp"),
         {[&](QWidget& w) { static_cast<frm_Backup&>(w).setFolder(backupFolder); },
          [&](QWidget& w) { return static_cast<frm_Backup&>(w).Dir1->text() == backupFolder; }}},
        // The batch print: the second job unticked (a click on it, then the space bar), and a job registered
        // meanwhile, which comes ticked.
        {"一括印刷",
         "AlbumPrintBatchUI",
         menu("mnuFileBatchPrint"),
         {[&](QWidget& w) {
              QTreeWidget* list = static_cast<AlbumPrintBatchUI&>(w).lvwBatch;
              ASSERT_EQ(list->topLevelItemCount(), 2);
              QTreeWidgetItem* second = list->topLevelItem(1);
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());
              QTest::keyClick(list, Qt::Key_Space);
              ASSERT_EQ(second->checkState(0), Qt::Unchecked);
              addJob(QStringLiteral("三"));
          },
          [](QWidget& w) {
              const QTreeWidget* list = static_cast<AlbumPrintBatchUI&>(w).lvwBatch;
              if (list->topLevelItemCount() != 3)
                  return false;
              const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
              for (int i = 0; i < 3; ++i) {
                  if (list->topLevelItem(i)->checkState(0) != expected[i])
                      return false;
              }
              return list->currentItem() == list->topLevelItem(1) && list->topLevelItem(1)->isSelected()
                  && static_cast<AlbumPrintBatchUI&>(w).cmdBatchDelete->isEnabled();
          }}},
        // The data check: the upper pixel bound typed, nothing clicked after it.
        {"データチェック",
         "frm_Check",
         menu("mnuToolCheck"),
         {[&](QWidget& w) {
              QLineEdit* upper = static_cast<frm_Check&>(w).txtPixel1;
              upper->clear();
              QTest::keyClicks(upper, pixels);
          },
          [&](QWidget& w) { return static_cast<frm_Check&>(w).txtPixel1->text() == pixels; }}},
        {"メール受信", "ReceiveMail", [this] { window->DispatchCommand(QStringLiteral("ToolReceiveMail")); }, none},
        {"小黒板情報連携", "frm_XMP", menu("mnuJpegXMP_Inport"), none},
        // The print dialog: another layout format chosen, the output "PDF出力" chosen, the header ticked and its
        // text typed (typing alone takes nothing into the layout).
        {"印刷プレビュー",
         "AlbumPrintSettingUI",
         menu("mnuFilePrintSetting"),
         {[&](QWidget& w) {
              auto& dialog = static_cast<AlbumPrintSettingUI&>(w);
              ASSERT_TRUE(printDialogReady(w));
              otherFormat = dialog.cmbFomat->currentIndex() == 1 ? 2 : 1;
              dialog.cmbFomat->setCurrentIndex(otherFormat);
              emit dialog.cmbFomat->activated(otherFormat);
              QTest::mouseClick(dialog.optPrint->button(1), Qt::LeftButton);
              dialog.tabSettings->setCurrentWidget(dialog.fraHeaderFooter->parentWidget());
              if (!dialog.Chkheader->isChecked())
                  QTest::mouseClick(dialog.Chkheader, Qt::LeftButton);
              ASSERT_TRUE(dialog.txtheader->isEnabled());
              dialog.txtheader->clear();
              testsupport::typeText(dialog.txtheader, header);
              ASSERT_NE(window->album()->reportStyle()->PhotoTxtHeader, header);
              if (!dialog.Chkfooter->isChecked())
                  QTest::mouseClick(dialog.Chkfooter, Qt::LeftButton);
              ASSERT_TRUE(dialog.txtfooter->isEnabled());
              dialog.txtfooter->clear();
              testsupport::typeText(dialog.txtfooter, footer);
              ASSERT_NE(window->album()->reportStyle()->PhotoTxtFooter, footer);
          },
          [&](QWidget& w) {
              auto& dialog = static_cast<AlbumPrintSettingUI&>(w);
              const ReportStyle& layout = *window->album()->reportStyle();
              return printDialogReady(w) && dialog.cmbFomat->currentIndex() == otherFormat
                  && dialog.optPrint->checkedId() == 1 && dialog.Chkheader->isChecked()
                  && dialog.txtheader->text() == header && layout.PhotoChkheader && layout.PhotoTxtHeader == header
                  && dialog.txtfooter->text() == footer && layout.PhotoChkFooter && layout.PhotoTxtFooter == footer;
          }},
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
        EXPECT_EQ(second.first(), opened.data());
        if (row.active)
            EXPECT_EQ(QApplication::activeWindow()->objectName(), QLatin1String(row.active));
        else
            EXPECT_EQ(QApplication::activeWindow(), second.first());
        if (row.work.kept)
            EXPECT_TRUE(row.work.kept(*second.first()));
        for (const QString& text : seam.texts())
            EXPECT_EQ(text, row.says);
    }

    // The batch print prints what is ticked: the unticked job is not among those it tried (their files are missing,
    // and its one box names them).
    AlbumPrintBatchUI* batch = window->batchPrintWindow();
    seam.clear();
    batch->cmdBatchPrint->trigger();
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral(
                  "次の印刷ジョブはファイルが見つからないか読み込めないため、印刷できませんでした。\r一\r三")});
}

// The master editor behind the main window with work nobody saved: the album's end asks it about its work, and it
// is in front, the active window, when its question shows.
TEST_F(SingleWindows, TheMasterEditorComesForwardBeforeItAsks)
{
    openAlbum(QStringLiteral("前へ"));
    const QPointer<FolderEdit> editor = openEditorWithUnsavedWork();
    ASSERT_TRUE(editor);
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

// The print dialog chosen again by every way to it while it is open, each time with a header typed just before and
// not ended by a click (typing alone takes nothing into the layout): the one dialog, in front, for the target of the
// way, the typed header in its box and in the album's layout, the output chosen at the start still chosen, the pages
// of the new target cut; a choice made while the preview renders waits for the render to stop. The direct print
// with the dialog open prints with the typed header and leaves the dialog as it is.
TEST_F(SingleWindows, ThePrintDialogChosenAgainByEveryWayKeepsWhatWasTyped)
{
    openAlbum(QStringLiteral("印刷"));
    SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
    ListPhotoFolderCtl* list = window->ocxListPhotoFolder();
    // Four photos taken into a folder of the tree.
    const QString folder = firstUserFolder();
    ASSERT_FALSE(folder.isEmpty());
    tree->changeCurrentFolder(folder);
    activatePane(Pane::SortPhotoFolder);
    seam.answerOpen(writeShots(QStringLiteral("p"), 4));
    window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
    ASSERT_EQ(window->album()->photoList()->count(), 4) << seam.texts().join('\n').toStdString();

    window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
    const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
    QTest::mouseClick(dialog->optPrint->button(1), Qt::LeftButton); // "PDF出力"
    dialog->tabSettings->setCurrentWidget(dialog->fraHeaderFooter->parentWidget());
    QTest::mouseClick(dialog->Chkheader, Qt::LeftButton);
    ASSERT_TRUE(dialog->txtheader->isEnabled());
    const ReportStyle& layout = *window->album()->reportStyle();

    struct Way {
        const char* name;
        std::function<void()> choose;
        bool allAlbum;
        QString target;
    };
    const auto menu = [this](const char* item) {
        return [this, item] { window->menuItem(QLatin1String(item))->trigger(); };
    };
    const Way ways[] = {
        {"印刷プレビュー", menu("mnuFilePrintSetting"), true, QString()},
        {"tree 印刷",
         [&] {
             tree->changeCurrentFolder(folder);
             tree->doCommand(QStringLiteral("PopupPrint"));
         },
         false, folder},
        {"印刷 button", [this] { window->toolButton(QStringLiteral("FilePrintSetting"))->trigger(); }, true, QString()},
        {"photo list 印刷",
         [&] {
             tree->changeCurrentFolder(folder);
             ASSERT_GE(list->RowCount(), 2);
             list->grid()->setActiveCell(3, 1);
             list->grid()->setSelBlock({-1, 1, -1, 2});
             list->doCommand(QStringLiteral("PopupPrint"));
         },
         false, QString()},
        // The drop-down entry chosen while the preview renders its last page (the choice comes in the render's
        // middle).
        {"ｱﾙﾊﾞﾑ(ﾌﾟﾚﾋﾞｭｰ) during a render",
         [&] {
             QTimer::singleShot(0, window.get(), [this] {
                 window->toolEntry(QStringLiteral("FilePrintSetting"), QStringLiteral("FilePrintSetting"))->trigger();
             });
             dialog->RunToolbarCommand(QStringLiteral("PreviewLast"));
         },
         true, QString()},
    };
    int typed = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString header = QStringLiteral("第%1工区").arg(++typed);
        dialog->txtheader->clear();
        testsupport::typeText(dialog->txtheader, header);
        ASSERT_NE(layout.PhotoTxtHeader, header);
        activateMainWindow();
        seam.clear();

        way.choose();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog && layout.PhotoTxtHeader == header; }, 5000));
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(shownWindows("AlbumPrintSettingUI").size(), 1);
        EXPECT_EQ(window->printDialog(), dialog.data());
        EXPECT_EQ(QApplication::activeWindow(), dialog.data());
        EXPECT_EQ(dialog->IsAllAlbum(), way.allAlbum);
        EXPECT_EQ(dialog->TargetFolder(), way.target);
        EXPECT_EQ(dialog->txtheader->text(), header);
        EXPECT_TRUE(layout.PhotoChkheader);
        EXPECT_EQ(dialog->optPrint->checkedId(), 1);
        EXPECT_GE(dialog->PageTotal(), 1);
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();
    }

    // The direct print, the dialog open with a header typed.
    const QString header = QStringLiteral("直接印刷の工区");
    dialog->txtheader->clear();
    testsupport::typeText(dialog->txtheader, header);
    const QString pdf = dir + QStringLiteral("/direct.pdf");
    seam.clear();
    seam.answerPrinterDialog([pdf](QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    });
    window->menuItem(QStringLiteral("mnuFilePrintDirect"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seam.printerDialogs().isEmpty(); }, 5000));
    EXPECT_EQ(seam.printerDialogs().size(), 1);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('\n').toStdString();
    EXPECT_GE(testsupport::pdfPageCount(pdf), 1);
    EXPECT_EQ(layout.PhotoTxtHeader, header);
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->txtheader->text(), header);
    EXPECT_EQ(dialog->optPrint->checkedId(), 1);
}

// Every way out with the master editor behind the main window and work nobody saved in it: the editor is brought
// forward and its question belongs to it, not to the main window that was the active one until then (a question of
// that window would stand over it and bring it back in front of the editor). The question is asked at once, before
// the window system has made the editor the active window; the editor is the active one while it shows. Its No
// keeps everything.
TEST_F(SingleWindows, TheMasterEditorsQuestionStandsOverItByEveryWayOut)
{
    openAlbum(QStringLiteral("上に"));
    const QPointer<FolderEdit> editor = openEditorWithUnsavedWork();
    ASSERT_TRUE(editor);

    const QString discard = QStringLiteral("フォルダの変更が無効になります。よろしいですか？");
    const QString albumQuestion = CloseQuestionText(QStringLiteral("上に.qma"));
    struct Way {
        const char* name;
        std::function<void()> act;
        bool albumAsks; // the album's own close question comes first
    };
    const Way ways[] = {
        {"ファイル ▸ 終了", [this] { window->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, false},
        {"close box", [this] { window->close(); }, true},
        {"作成", [this] { window->toolButton(QStringLiteral("FileNew"))->trigger(); }, true},
        {"新しいｱﾙﾊﾞﾑ", [this] { window->menuItem(QStringLiteral("mnuFileNew"))->trigger(); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        activateMainWindow();
        QWidget* owner = nullptr;
        QWidget* activeWhileShown = nullptr;
        seam.watchMessages([&](const MessageRequest& request) {
            if (request.text != discard)
                return;
            owner = QuestionOwner();
            // What the question's own event loop lets happen while it shows.
            QCoreApplication::processEvents();
            activeWhileShown = QApplication::activeWindow();
        });
        seam.clear();
        if (way.albumAsks)
            seam.answer(MsgResult::Yes);
        seam.answer(MsgResult::No);
        way.act();
        QCoreApplication::processEvents();
        seam.watchMessages({});
        EXPECT_EQ(seam.texts(), way.albumAsks ? (QStringList{albumQuestion, discard}) : QStringList{discard});
        EXPECT_EQ(owner, editor.data());
        EXPECT_EQ(activeWhileShown, editor.data());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isAlbumOpen());
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_TRUE(editor->rules().unsaved());
    }
}

// The ways that end the album or the program chosen in the middle of an intake (the close box, "終了", "開く", "名前を
// 付けてｱﾙﾊﾞﾑを保存"): the question says that the intake is running and what follows its stop; No lets the intake take
// every photo and keeps everything, Yes stops the intake at the photo it is at (nobody is asked again), which says
// so, and then the way is carried out: the program ends, the album saved with the photos taken until the stop, every
// one of them with its file, or the open or save dialog shows. The question and the stop name the command, not the
// photo the intake is at. Nothing is closed under the running intake.
TEST_F(SingleWindows, AWayOutInTheMiddleOfAnIntakeStopsItFirst)
{
    const QString name = QStringLiteral("途中");
    const QString site = dir + QLatin1Char('/') + name + QStringLiteral(".qma");
    enum class End { Program, Album };
    struct Way {
        const char* name;
        Pane intake; // the pane whose intake runs
        std::function<void()> act;
        MsgResult answer;
        QString asks; // the question's end
        End end;
    };
    const QString closing = QStringLiteral("中止して、") + CloseQuestionText(name + QStringLiteral(".qma"));
    // The intake of the unsorted box, and the tree's intake into a folder.
    const Way ways[] = {
        {"close box, はい", Pane::TempPhotoFolder, [this] { window->close(); }, MsgResult::Yes, closing, End::Program},
        {"close box, いいえ", Pane::TempPhotoFolder, [this] { window->close(); }, MsgResult::No, closing, End::Album},
        {"close box, はい, the tree's intake", Pane::SortPhotoFolder, [this] { window->close(); }, MsgResult::Yes,
         closing, End::Program},
        {"ファイル ▸ 終了", Pane::TempPhotoFolder,
         [this] { window->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, MsgResult::Yes,
         QStringLiteral("中止して終了してもいいですか？"), End::Program},
        {"開く, the tree's intake", Pane::SortPhotoFolder,
         [this] { window->toolButton(QStringLiteral("FileOpen"))->trigger(); }, MsgResult::Yes,
         QStringLiteral("中止してもよろしいですか？"), End::Album},
        {"ファイル ▸ 名前を付けてｱﾙﾊﾞﾑを保存", Pane::TempPhotoFolder,
         [this] { window->menuItem(QStringLiteral("mnuFileSaveAs"))->trigger(); }, MsgResult::Yes,
         QStringLiteral("中止してもよろしいですか？"), End::Album},
    };
    constexpr int kShots = 20;
    int row = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        window = makeWindow();
        if (row == 0)
            menuSteps << newAlbum(site);
        ASSERT_EQ(start(row == 0 ? QString() : QStringLiteral(",,RELATION,") + site),
                  OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        window->show();
        QCoreApplication::processEvents();
        const int before = window->album()->photoList()->count();
        const QStringList files = writeShots(QStringLiteral("w") + QString::number(++row) + QLatin1Char('_'), kShots);
        if (way.intake == Pane::SortPhotoFolder)
            window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
        activatePane(way.intake);

        // The way is chosen while the intake lets the window work, after its second photo.
        // Until the window has had its turn, each photo waits longer than the intake's yield interval, so that
        // a fast machine cannot end the intake before the way is chosen.
        int taken = 0;
        bool chosen = false;
        window->photoListManager()->setFileIntakeHook([&](const Photo&, const QString&) {
            if (++taken == 2)
                QTimer::singleShot(0, window.get(), [&] {
                    chosen = true;
                    way.act();
                });
            if (taken >= 2 && !chosen)
                QThread::msleep(40);
        });
        seam.clear();
        seam.answerOpen(files);
        seam.answer(way.answer);
        window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
        // The way is carried out once the intake has ended: "開く" asks for its album.
        const bool stopped = way.answer == MsgResult::Yes;
        const int dialogs = way.end == End::Album && stopped ? 2 : 1;
        if (way.end == End::Program)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return seam.fileDialogs().size() == dialogs; }, 5000));
        QCoreApplication::processEvents();

        ASSERT_EQ(seam.messages().size(), stopped ? 2 : 1) << seam.texts().join('\n').toStdString();
        EXPECT_EQ(seam.texts().first(), QStringLiteral("「写真の取込み」の途中です。\r") + way.asks);
        if (stopped)
            EXPECT_EQ(seam.texts()[1], WorkStoppedText(QStringLiteral("写真の取込み"),
                                                        QStringLiteral("残りの写真は取り込まれていません。")));
        EXPECT_EQ(seam.fileDialogs().size(), dialogs);
        if (way.end == End::Program) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_FALSE(window->isAlbumOpen());
            // The album as it was saved: the photos taken until the stop, each with its file.
            window = makeWindow();
            seam.clear();
            ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
            ASSERT_TRUE(window->isAlbumOpen());
        } else {
            EXPECT_TRUE(window->isVisible());
            ASSERT_TRUE(window->isAlbumOpen());
        }
        const PhotoList& photos = *window->album()->photoList();
        const int added = photos.count() - before;
        if (stopped) {
            EXPECT_GE(added, 2);
            EXPECT_LT(added, kShots);
        } else {
            EXPECT_EQ(added, kShots);
        }
        for (const PhotoPtr& p : photos)
            EXPECT_TRUE(QFileInfo(p->PhotoFullPath()).isFile()) << p->key().toStdString();
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
    }
}

// The tree's photo paste and folder paste stopped by the close box (はい): the question names the command, never what
// its progress window shows, and once the paste has ended its box says what it kept - the photos pasted, or the new
// folder by its name and how many of all the photos it holds - before the program ends. The album then holds just
// that.
TEST_F(SingleWindows, ATreePasteStoppedByTheCloseBoxNamesItsCommandAndWhatItKept)
{
    const QString name = QStringLiteral("貼付");
    const QString site = dir + QLatin1Char('/') + name + QStringLiteral(".qma");
    constexpr int kShots = 12;
    ASSERT_NO_FATAL_FAILURE(openAlbumWithShots(name, QStringLiteral("p"), kShots));
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    const QString closing = QStringLiteral("中止して、") + CloseQuestionText(name + QStringLiteral(".qma"));
    const struct {
        const char* name;
        QString command;
        QString work;
        QRegularExpression kept; // what the stop says it kept, the number of photos last
    } pastes[] = {
        {"photos", QStringLiteral("EditPhotoPaste"), kPhotoPasteWorkName,
         QRegularExpression(QStringLiteral("^()([0-9]+)枚の写真を貼り付けました（全12枚中）。\r残りの写真は貼り付けられていません。$"))},
        {"folder", QStringLiteral("EditFolderPaste"), kFolderPasteWorkName,
         QRegularExpression(QStringLiteral("^作成したフォルダ\\[(.+)\\]に写真を([0-9]+)枚貼り付けました（全12枚中）。\r"
                                           "残りのフォルダと写真は貼り付けられていません。$"))},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.name);
        ASSERT_NO_FATAL_FAILURE(startShownOn(site));
        SortPhotoFolderCtl* tree = window->ocxSortPhotoFolder();
        // The twelve photos of the first user folder, pasted into another one.
        const QString source = firstUserFolder();
        QString into = source;
        for (const FolderListPtr& f : *tree->folderList())
            if (f->FolderType() == FolderType::User && f->key() != source
                && !f->key().startsWith(source + QLatin1Char('\\')) && into == source)
                into = f->key();
        ASSERT_NE(into, source);
        const int before = window->album()->photoList()->count();
        if (paste.command == QStringLiteral("EditPhotoPaste")) {
            QStringList keys;
            for (const PhotoPtr& p : *window->album()->photoList())
                if (p->FolderKey() == source)
                    keys << p->key();
            ASSERT_EQ(keys.size(), kShots);
            Glob().PhotoClipboard = keys;
        } else {
            Glob().FolderClipboard = {source};
        }
        tree->changeCurrentFolder(into);
        activatePane(Pane::SortPhotoFolder);

        // The close box is chosen while the paste lets the window work, after its second copy; until the window has
        // had its turn, each copy waits a little, so that a fast machine cannot end the paste first.
        int copies = 0;
        bool chosen = false;
        window->photoListManager()->setFileIntakeHook([&](const Photo&, const QString&) {
            if (++copies == 2)
                QTimer::singleShot(0, window.get(), [&] {
                    chosen = true;
                    window->close();
                });
            if (copies >= 2 && !chosen)
                QThread::msleep(40);
        });
        seam.clear();
        seam.answer(MsgResult::Yes);
        tree->doCommand(paste.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
        window->photoListManager()->setFileIntakeHook({});
        QCoreApplication::processEvents();

        ASSERT_EQ(seam.messages().size(), 2) << seam.texts().join('\n').toStdString();
        EXPECT_EQ(seam.texts()[0], QStringLiteral("「") + paste.work + QStringLiteral("」の途中です。\r") + closing);
        const QString stopped = WorkStoppedText(paste.work, QString());
        ASSERT_TRUE(seam.texts()[1].startsWith(stopped)) << seam.texts()[1].toStdString();
        const QRegularExpressionMatch said = paste.kept.match(seam.texts()[1].mid(stopped.size()));
        ASSERT_TRUE(said.hasMatch()) << seam.texts()[1].toStdString();
        const int kept = said.captured(2).toInt();
        EXPECT_GE(kept, 2);
        EXPECT_LT(kept, kShots);

        // The album as it was saved holds what the box said.
        ASSERT_NO_FATAL_FAILURE(startShownOn(site));
        const PhotoList& photos = *window->album()->photoList();
        EXPECT_EQ(photos.count(), before + kept);
        if (!said.captured(1).isEmpty()) {
            const QString made = into + QLatin1Char('\\') + said.captured(1);
            EXPECT_EQ(photos.count(made, true), kept) << made.toStdString();
        }
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
    }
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

// A progress sink standing in for the print dialog's progress window: it shows nothing, and `changed` sees every
// change of what the window would show.
class QuietProgress : public ProgressSink {
public:
    ProgressState state;
    ProgressState& begin() override
    {
        state.reset();
        return state;
    }
    void end() override {}
};

// The ways that end the album or the program (the close box, "終了", "開く", "新しいｱﾙﾊﾞﾑ", "作成", "名前を付けてｱﾙﾊﾞﾑを
// 保存"), each chosen in the middle of each output of the print dialog (印刷, PDF出力, Word出力, 一括印刷登録) while it
// goes on page after page: the question names the output and what follows its stop; はい stops it before its next
// page, and it says it was not made and leaves no file (the print job is not registered), then the way is carried
// out; いいえ lets it make its whole output. Nothing is freed under the running output.
TEST_F(SingleWindows, AWayOutInTheMiddleOfAnOutputStopsItFirst)
{
    const QString name = QStringLiteral("出力");
    const QString site = dir + QLatin1Char('/') + name + QStringLiteral(".qma");
    const QString out = dir + QStringLiteral("/出力先");
    ASSERT_TRUE(QDir().mkpath(out));
    // The album: photos over several pages, in a folder of the tree.
    ASSERT_NO_FATAL_FAILURE(openAlbumWithShots(name, QStringLiteral("o"), 8));
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());

    const std::vector<WayOut> ways = waysOut(name);

    struct Output {
        const char* name; // as the question names it
        int option;       // of the output buttons
        QString file;     // what it makes ("" for the print job: its file goes to the job folder)
        QString notMade;  // said when stopped
        QString made;     // said at its end ("" for the print: nothing)
        bool wordHold;    // held in the middle of its cells (Word), else after its first page
        bool direct = false; // ファイル ▸ 印刷 ▸ ｱﾙﾊﾞﾑ, without the dialog: held from its printer dialog on
    };
    const Output outputs[] = {
        {"PDF出力", 1, out + QStringLiteral("/写真帳.PDF"), kPdfNotMadeText, kPdfDoneText, false},
        {"印刷", 0, out + QStringLiteral("/印刷.pdf"), kPrintNotMadeText, QString(), false},
        {"Word出力", 2, out + QStringLiteral("/写真帳.docx"), kWordNotMadeText, kWordDoneText, true},
        {"一括印刷登録", 3, QString(), kBatchNotMadeText, kBatchRegisteredText, false},
        {"印刷", 0, out + QStringLiteral("/直接.pdf"), kPrintNotMadeText, QString(), false, true},
    };

    QuietProgress progress;
    for (const Output& output : outputs) {
        for (const WayOut& way : ways) {
            SCOPED_TRACE(std::string(output.direct ? "ｱﾙﾊﾞﾑ" : output.name) + " / " + way.name);
            ASSERT_NO_FATAL_FAILURE(startShownOn(site));
            Batchlist* jobs = window->batchList();
            ASSERT_NE(jobs, nullptr);
            const int jobsBefore = jobs->Count();
            const QStringList jobFilesBefore = QDir(jobs->BatchFolder()).entryList(QDir::Files);

            // The way is chosen while the output lets the window work: after its first page, after the second cell
            // of the Word document, or (the print without the dialog) as its pages are being made.
            bool chosen = false;
            const auto choose = chooseOnce(chosen, way.act);
            QPointer<AlbumPrintSettingUI> dialog;
            if (!output.direct) {
                window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
                dialog = window->printDialog();
                ASSERT_TRUE(dialog);
                ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
                ASSERT_GE(dialog->PageTotal(), 2);
                dialog->setProgressSink(&progress);
                dialog->setBatchNamer([](const QString&, const Batchlist&) { return QStringLiteral("途中の印刷"); });
                QTest::mouseClick(dialog->optPrint->button(output.option), Qt::LeftButton);
                dialog->renderer().yield = [&] {
                    if (!output.wordHold && !dialog->RenderToPreview() && dialog->offscreenDocument().pageCount() >= 1)
                        choose();
                    QCoreApplication::processEvents();
                };
            }
            int cells = 0;
            QObject row;
            QObject::connect(&progress.state, &ProgressState::changed, &row, [&] {
                if (output.wordHold && progress.state.operation().startsWith(QStringLiteral("Word文書生成中"))
                    && ++cells == 2)
                    choose();
            });

            seam.clear();
            if (output.option == 0) {
                const QString pdf = output.file;
                const bool direct = output.direct;
                seam.answerPrinterDialog([pdf, direct, &choose](QPrinter& printer) {
                    printer.setOutputFileName(pdf);
                    if (direct)
                        choose();
                    return true;
                });
            } else if (!output.file.isEmpty()) {
                seam.answerSave(output.file);
            }
            seam.answer(way.answer);
            const int menusBefore = menuShown;
            if (output.direct)
                window->menuItem(QStringLiteral("mnuFilePrintDirect"))->trigger();
            else
                QTest::mouseClick(dialog->ocxCommandPrint, Qt::LeftButton);
            EXPECT_TRUE(chosen);
            const bool stopped = way.answer == MsgResult::Yes;

            // The output has ended; the way follows.
            const int outputDialogs = output.option == 0 ? 0 : (output.option == 3 ? 0 : 1);
            expectWayFollowed(way, outputDialogs, menusBefore);

            const QStringList texts = seam.texts();
            ASSERT_GE(texts.size(), 1);
            EXPECT_EQ(texts.first(),
                      QStringLiteral("「") + QString::fromUtf8(output.name) + QStringLiteral("」の途中です。\r")
                          + way.asks);
            // One question: the album's own is not asked again once the way follows.
            EXPECT_FALSE(texts.contains(CloseQuestionText(name + QStringLiteral(".qma")))) << texts.join('\n').toStdString();
            if (stopped) {
                ASSERT_GE(texts.size(), 2);
                EXPECT_EQ(texts[1], WorkStoppedText(QString::fromUtf8(output.name), output.notMade));
                if (!output.made.isEmpty())
                    EXPECT_FALSE(texts.contains(output.made));
                // No file, not even a part of one, nor a print job.
                EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty())
                    << QDir(out).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
                EXPECT_EQ(jobs->Count(), jobsBefore);
                EXPECT_EQ(QDir(jobs->BatchFolder()).entryList(QDir::Files), jobFilesBefore);
            } else {
                EXPECT_EQ(texts.size(), output.made.isEmpty() ? 1 : 2) << texts.join('\n').toStdString();
                if (!output.made.isEmpty())
                    EXPECT_EQ(texts.last(), output.made);
                if (!output.file.isEmpty())
                    EXPECT_TRUE(QFileInfo(output.file).isFile());
                else
                    EXPECT_EQ(jobs->Count(), jobsBefore + 1);
            }
            // Back to the start for the next row: no file, the album saved and closed.
            if (dialog) {
                dialog->renderer().yield = [] { QCoreApplication::processEvents(); };
                dialog->setProgressSink(nullptr);
            }
            for (const QString& f : QDir(out).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(out + QLatin1Char('/') + f);
            if (window->isAlbumOpen()) {
                seam.answer(MsgResult::Yes);
                EXPECT_TRUE(window->Command_FileClose());
            }
        }
    }
}

// A print sink that prints nothing and calls `page` before each page it is sent.
class HookedSink : public PrintSink {
public:
    std::function<void()> page;
    int jobs = 0;
    int pages = 0;
    bool StartJob(const PageDocument&) override
    {
        ++jobs;
        return true;
    }
    bool PrintPage(const PageDocument&, int) override
    {
        ++pages;
        if (page)
            page();
        return true;
    }
    bool EndJob() override { return true; }
    QString PrinterName() const override { return QStringLiteral("試験プリンタ"); }
};

// The same ways out, each chosen in the middle of the other long operations that let the window work while they run
// (the delivery data check, the batch print): the question names the operation and what follows its stop; はい stops
// it at its next step, its own stop box is shown, and only then is the way carried out (the program ends, the open
// or save dialog or the start menu shows); いいえ lets it run to its end. Nothing is closed under the running
// operation.
TEST_F(SingleWindows, AWayOutInTheMiddleOfALongOperationStopsItFirst)
{
    const QString name = QStringLiteral("長い処理");
    const QString site = dir + QLatin1Char('/') + name + QStringLiteral(".qma");
    // The album: photos over several pages, in a folder of the tree, and print jobs registered from it.
    ASSERT_NO_FATAL_FAILURE(openAlbumWithShots(name, QStringLiteral("l"), 8));
    {
        window->menuItem(QStringLiteral("mnuFilePrintSetting"))->trigger();
        const QPointer<AlbumPrintSettingUI> dialog = window->printDialog();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->LoadPhase() == 2; }, 5000));
        // Only the jobs made here are listed (the tests before may have left theirs).
        Batchlist* list = window->batchList();
        QStringList earlier;
        for (const BatchPtr& job : list->items())
            earlier << job->key();
        for (const QString& key : earlier)
            list->Remove(key);
        ASSERT_TRUE(list->Save());
        const int before = list->Count();
        int job = 0;
        dialog->setBatchNamer([&job](const QString&, const Batchlist&) {
            return QStringLiteral("ジョブ") + QString::number(++job);
        });
        QTest::mouseClick(dialog->optPrint->button(3), Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog->ocxCommandPrint, Qt::LeftButton);
        ASSERT_EQ(window->batchList()->Count(), before + 3) << seam.texts().join('\n').toStdString();
        dialog->close();
    }
    // Every photo in the digest.
    {
        SqlStatement photoRows = session().database()->prepare(QStringLiteral("SELECT PhotoNo FROM PHOTOT"));
        QList<qint32> numbers;
        while (photoRows.next())
            numbers << qint32(photoRows.integer(0));
        for (const qint32 number : numbers)
            InsertDigestRow(*session().database(), number);
    }
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    const QString out = dir + QStringLiteral("/書出し");
    ASSERT_TRUE(QDir().mkpath(out));
    // An album of the works standard, which prints media labels.
    const QString works = dir + QStringLiteral("/工事.qma");
    ASSERT_NO_FATAL_FAILURE(makeWorksAlbum(works));
    setPrinterInstalledProbe([] { return true; });
    const auto printers = qScopeGuard([] { setPrinterInstalledProbe({}); });

    const std::vector<WayOut> ways = waysOut(name);

    // Calls `choose` once the progress window of the operation shows its `step`th item; the window lets the main
    // window work at each of its steps.
    const auto atProgressStep = [this](int step, const std::function<void()>& choose) {
        auto* watch = new QTimer(window.get());
        watch->setInterval(0);
        QObject::connect(watch, &QTimer::timeout, watch, [watch, step, choose] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<frm_Progress*>(w);
                if (!progress || !progress->isVisible())
                    continue;
                progress->state().setYieldInterval(0);
                if (progress->state().value() >= step) {
                    watch->stop();
                    watch->deleteLater();
                    choose();
                }
                return;
            }
        });
        watch->start();
    };

    HookedSink printer;
    int csvPhotosBefore = 0;
    int deleteRound = 0;
    int boxPhotosBefore = 0;
    // The labels' printer: the way comes as its first page begins.
    class HookedLabels : public labeltest::RecordingLabelTarget {
    public:
        std::function<void()> firstPage;

    protected:
        bool StartJob() override
        {
            if (jobs.empty() && firstPage)
                firstPage();
            return labeltest::RecordingLabelTarget::StartJob();
        }
    } labels;
    struct Operation {
        const char* name; // as the question names it
        // Starts the operation from its window; `choose` is to be called at its midpoint (the way follows when the
        // window works next), `now` where it lets no window work (the way is taken at once, as a window system's
        // request to close would be).
        std::function<void(const std::function<void()>& choose, const std::function<void()>& now)> run;
        QString stopped;  // its box after a stop
        QString ended;    // the start of its box after a run to its end ("" when it says nothing)
        int saidBefore = 0;  // its own boxes before the way is chosen
        int ownDialogs = 0;  // its own file dialogs
        // What it left, looked at: after a stop, or after a run to its end.
        std::function<void(bool stopped)> left = [](bool) {};
        QString album; // the album it runs on, when not `site`
        MsgResult answerBefore = MsgResult::Ok; // the answer to each of its own boxes before the way is chosen
    };
    const Operation operations[] = {
        {"納品データチェック",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             window->toolButton(QStringLiteral("ToolCheck"))->trigger();
             const QPointer<frm_Check> check = qobject_cast<frm_Check*>(shownWindow("frm_Check").data());
             ASSERT_TRUE(check);
             check->chkXML[1]->setChecked(true);
             // Every photo is a step at which the window works.
             check->check().progress().setYieldInterval(0);
             // The way is chosen as the second photo is checked (the main window's status bar says so).
             QObject::connect(window->ocxStatusBar(), &QStatusBar::messageChanged, check, [choose](const QString& text) {
                 if (text.startsWith(QStringLiteral("写真チェック中...(02/")))
                     choose();
             });
             QTest::mouseClick(check->cmd_Check, Qt::LeftButton);
         },
         QStringLiteral("納品データチェックを中止しました。"), QStringLiteral("納品データチェックが終了しました。")},
        {"一括印刷",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             window->menuItem(QStringLiteral("mnuFileBatchPrint"))->trigger();
             AlbumPrintBatchUI* batch = window->batchPrintWindow();
             ASSERT_TRUE(batch && batch->isVisible());
             batch->setPrintSink(&printer);
             printer.jobs = 0;
             printer.pages = 0;
             printer.page = [&printer, choose] {
                 if (printer.pages == 1)
                     choose();
             };
             batch->cmdBatchPrint->trigger();
         },
         WorkStoppedText(QStringLiteral("一括印刷"), kBatchRestNotPrintedText), QString(),
         0, 0,
         // A stop comes before the next job: the first is printed whole, the others not at all.
         [&](bool stopped) { EXPECT_EQ(printer.jobs, stopped ? 1 : window->batchList()->Count()); }},
        {"分割バックアップ",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
             frm_Backup* backup = nullptr;
             for (frm_Backup* b : window->findChildren<frm_Backup*>())
                 if (b->isVisible())
                     backup = b;
             ASSERT_TRUE(backup);
             backup->setFolder(out);
             backup->opt_BackWay->button(int(BackupWay::BySize))->click();
             backup->txt_DSize->setText(QStringLiteral("5"));
             atProgressStep(2, choose);
             backup->cmb_Backup->click();
         },
         QStringLiteral("バックアップ処理を中断しました。"), QStringLiteral("アルバムのバックアップが終了しました。")},
        {"ダイジェスト版作成",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             // The digest window is modal: it is worked in once it shows.
             QTimer::singleShot(0, window.get(), [&, choose] {
                 auto* digest = qobject_cast<DigestPrintUI*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(digest);
                 seam.answerSave(out + QStringLiteral("/ダイジェスト.xlsx"));
                 // The way is chosen as its progress window shows (it lets the window work then).
                 choose();
                 digest->print_daigest->click();
                 QTimer::singleShot(300, digest, [digest] { digest->reject(); });
             });
             window->menuItem(QStringLiteral("mnuToolPrintDigest"))->trigger();
         },
         WorkStoppedText(QStringLiteral("ダイジェスト版作成"), QStringLiteral("ダイジェスト版は作成されていません。")),
         QStringLiteral("ダイジェスト版を出力しました。"), 0, 1,
         [&](bool stopped) {
             EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/ダイジェスト.xlsx")), !stopped);
         }},
        {"CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
             seam.answerSave(out + QStringLiteral("/写真.csv"));
             atProgressStep(2, choose);
             window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"))->trigger();
         },
         WorkStoppedText(QStringLiteral("CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ"), QStringLiteral("CSVﾌｧｲﾙと写真ﾌｧｲﾙは書き出されていません。")),
         QStringLiteral("正常に出力しました"), 1, 1,
         [&](bool stopped) {
             // Stopped, nothing of it is there: neither the file nor the photos' folder, nor a part of it.
             EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/写真.csv")), !stopped);
             EXPECT_EQ(QDir(out + QStringLiteral("/写真_JPG")).entryList(QDir::Files).size(), stopped ? 0 : 8);
             if (stopped)
                 EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                     << QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
         }},
        {"CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             // The album's photo items made the import's layout (no shipped template has it): 22 items, the photo's
             // file name the third, and the drawing group.
             auto layout = std::make_shared<PropertyList>();
             for (int i = 1; i <= 22; ++i) {
                 PropertyPtr p = layout->Add();
                 p->setKey(i == 3 ? kPhotoFileNameKey : QStringLiteral("K%1").arg(i));
                 p->setCaption(i == 3 ? QStringLiteral("写真ファイル名") : QStringLiteral("項目%1").arg(i));
             }
             for (const QString& stem : AttributeCsv::DrawingGroupStems()) {
                 PropertyPtr p = layout->Add();
                 p->setKey(stem + QStringLiteral("001"));
                 p->setCaption(stem == QStringLiteral("記録形式") ? QStringLiteral("図の形式") : stem);
             }
             window->album()->photoList()->setPhotoPropertyList(layout);
             // The CSV of eight photos beside them.
             const QString csv = out + QStringLiteral("/取込.csv");
             QStringList captions;
             for (const PropertyPtr& p : layout->items())
                 captions << p->Caption();
             QStringList text{JoinCsvLine(captions)};
             QDir().mkpath(out + QStringLiteral("/取込_JPG"));
             for (int n = 1; n <= 8; ++n) {
                 const QString photo = QStringLiteral("c%1.jpg").arg(n);
                 QImage image(64, 48, QImage::Format_RGB32);
                 image.fill(QColor::fromHsv((n * 41) % 360, 200, 200));
                 ASSERT_TRUE(image.save(out + QStringLiteral("/取込_JPG/") + photo, "JPG"));
                 QStringList fields;
                 for (int m = 1; m <= 22; ++m)
                     fields << (m == 3 ? photo : QStringLiteral("値%1").arg(m));
                 fields << QStringList(6, QString());
                 text << JoinCsvLine(fields);
             }
             ASSERT_TRUE(platform::writeTextCp932(csv, platform::joinCrLf(text)));
             window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
             csvPhotosBefore = window->album()->photoList()->count();
             seam.answerOpen({csv});
             atProgressStep(2, choose);
             window->menuItem(QStringLiteral("mnuFileInportCsv"))->trigger();
         },
         // A stopped import says so: the photos taken until then stay, each whole.
         WorkStoppedText(QStringLiteral("CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ"), QStringLiteral("残りの写真は取り込まれていません。")),
         QStringLiteral("正常に入力しました"), 0, 1,
         [&](bool stopped) {
             if (!window->isAlbumOpen())
                 return;
             const int taken = window->album()->photoList()->count() - csvPhotosBefore;
             if (stopped) {
                 EXPECT_GE(taken, 1);
                 EXPECT_LT(taken, 8);
             } else {
                 EXPECT_EQ(taken, 8);
             }
         }},
        {"ラベル印刷",
         [&](const std::function<void()>&, const std::function<void()>& now) {
             // The label window is modal: it is worked in once it shows. Three CD labels, two to a sheet: two pages.
             QTimer::singleShot(0, window.get(), [&, now] {
                 auto* labelWindow = qobject_cast<frm_PrintLabel*>(QApplication::activeModalWidget());
                 ASSERT_TRUE(labelWindow);
                 labels.jobs.clear();
                 labels.firstPage = now;
                 labeltest::printThreeCdLabels(*labelWindow, labels);
                 QTimer::singleShot(300, labelWindow, [labelWindow] { labelWindow->reject(); });
             });
             window->menuItem(QStringLiteral("mnuLabel"))->trigger();
         },
         WorkStoppedText(QStringLiteral("ラベル印刷"), QStringLiteral("残りのラベルは印刷されていません。")),
         QStringLiteral("印刷を終了しました"), 0, 0,
         // Stopped before its second page.
         [&](bool stopped) { EXPECT_EQ(labels.pageCount(), stopped ? 1 : 2); }, works},
        {"写真の削除",
         [&](const std::function<void()>& choose, const std::function<void()>&) {
             // Eight photos taken into the unsorted box, all of them deleted from it after the question.
             activatePane(Pane::TempPhotoFolder);
             seam.answerOpen(writeShots(QStringLiteral("d%1_").arg(++deleteRound), 8));
             window->toolEntry(QStringLiteral("EditPhotoInportFile"), QStringLiteral("EditPhotoInportFile"))->trigger();
             TempPhotoFolderCtl* box = window->ocxTempPhotoFolder();
             // A click on the first photo, then every photo of the box selected.
             QListWidget* list = box->listView();
             ASSERT_GE(list->count(), 8);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
             list->selectAll();
             QCoreApplication::processEvents();
             boxPhotosBefore = int(box->itemKeys().size());
             ASSERT_GE(boxPhotosBefore, 8);
             atProgressStep(2, choose);
             QAction* remove = window->toolButton(QStringLiteral("EditDelete"));
             ASSERT_TRUE(remove && remove->isEnabled());
             remove->trigger();
         },
         WorkStoppedText(QStringLiteral("写真の削除"), QStringLiteral("残りの写真は削除されていません。")), QString(), 1, 1,
         // Stopped, the photos not reached yet stay, each whole.
         [&](bool stopped) {
             if (!window->isAlbumOpen())
                 return;
             const int left = int(window->ocxTempPhotoFolder()->itemKeys().size());
             if (stopped) {
                 EXPECT_GE(left, 1);
                 EXPECT_LT(left, boxPhotosBefore);
             } else {
                 EXPECT_EQ(left, 0);
             }
         },
         QString(), MsgResult::Yes},
    };

    for (const Operation& operation : operations) {
        for (const WayOut& way : ways) {
            SCOPED_TRACE(std::string(operation.name) + " / " + way.name);
            const QString album = operation.album.isEmpty() ? site : operation.album;
            ASSERT_NO_FATAL_FAILURE(startShownOn(album));

            bool chosen = false;
            const auto choose = chooseOnce(chosen, way.act);
            seam.clear();
            for (int i = 0; i < operation.saidBefore; ++i)
                seam.answer(operation.answerBefore);
            seam.answer(way.answer);
            const int menusBefore = menuShown;
            const auto now = [&] {
                if (!std::exchange(chosen, true))
                    way.act();
            };
            operation.run(choose, now);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(chosen);
            const bool stopped = way.answer == MsgResult::Yes;
            expectWayFollowed(way, operation.ownDialogs, menusBefore);

            const QStringList texts = seam.texts().mid(operation.saidBefore);
            ASSERT_GE(texts.size(), 1);
            const QString albumName = QFileInfo(album).fileName();
            EXPECT_EQ(texts.first(),
                      QStringLiteral("「") + QString::fromUtf8(operation.name) + QStringLiteral("」の途中です。\r")
                          + QString(way.asks).replace(name + QStringLiteral(".qma"), albumName));
            if (stopped) {
                EXPECT_EQ(texts.mid(1), operation.stopped.isEmpty() ? QStringList() : QStringList{operation.stopped})
                    << texts.join('\n').toStdString();
            } else {
                EXPECT_EQ(texts.size(), operation.ended.isEmpty() ? 1 : 2) << texts.join('\n').toStdString();
                if (!operation.ended.isEmpty())
                    EXPECT_TRUE(texts.last().startsWith(operation.ended)) << texts.last().toStdString();
            }
            operation.left(stopped);
            EXPECT_FALSE(texts.contains(CloseQuestionText(albumName))) << texts.join('\n').toStdString();
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frm_Check"))
                    w->close();
            if (window->isAlbumOpen()) {
                seam.answer(MsgResult::Yes);
                EXPECT_TRUE(window->Command_FileClose());
            }
        }
    }
}

} // namespace
