// The main window's close box in the middle of every long operation of the program, whatever window it runs from (a
// modal one, the delivery export's and the digest's, a window beside the main window, the main window itself): the
// close box pressed as the window system presses it (dropped while a modal window holds the main window back) asks to
// stop the operation naming it; はい stops it at its next safe point, closes the window it runs from and ends the
// program, the album's own close question not asked again; いいえ lets it run to its end and the album stays open.
// Meanwhile the operation's progress window stands over the window it runs from (its owner) and nothing holds it back.
//
// The operations are the program's own inventory: every place of the sources that starts a RunningWork (read from
// src). Each has a row: driven here through its window, the close box pressed as the operation lets the window work
// (the places then running recorded, so that a row proves the place it names was in the middle), or naming why the
// close box cannot come in its middle or which test drives it there. A place without a row fails the test.
#include "AlbumLifecycleFixture.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumFolderBackup.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "check/DataCheck.h"
#include "common/RunningWork.h"
#include "delivery/frm_PrintLabel.h"
#include "mainwindow/AttributeCsv.h"
#include "mainwindow/BackupDialogRules.h"
#include "mainwindow/MainWindowRules.h"
#include "mainwindow/frm_Backup.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "printing/DigestPrintUI.h"
#include "printing/mdl_DigestPrint.h"
#include "ui/FormHelpers.h"
#include "ui/PdfPrinter.h"
#include "ui/frm_Progress.h"

#include "../delivery/LabelRecording.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDirIterator>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <map>
#include <set>

namespace mainwindow_WorkCloseBoxTest {

// A place of the sources that starts a RunningWork: its file (from "src/"), its line, and what it is started with.
struct WorkPlace {
    QString file;
    int line = 0;
    QString argument;
    QString key() const { return file + QStringLiteral(": ") + argument; }
};

// Every place under `root`/src that starts a RunningWork: a local one ("RunningWork work(...)"), one made on the heap
// ("make_unique<RunningWork>(...)"), and a member's initialiser ("RunningWork m_work;" with "m_work(...)").
QList<WorkPlace> workPlacesInSource(const QString& root)
{
    static const QRegularExpression local(QStringLiteral(R"(\bRunningWork\s+\w+\s*\(([^;]*)\)\s*;)"));
    static const QRegularExpression heap(
        QStringLiteral(R"((?:make_unique<RunningWork>|new\s+RunningWork)\s*\(([^;]*)\)\s*;)"));
    static const QRegularExpression member(QStringLiteral(R"(\bRunningWork\s+(m_\w+)\s*;)"));
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*)"));
    QList<WorkPlace> places;
    QDirIterator sources(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        if (path.endsWith(QLatin1String("/common/RunningWork.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Comments blanked, their lines kept.
        QString text = QString::fromUtf8(file.readAll());
        for (auto it = comment.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            text.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), QLatin1Char(' ')));
        }
        const QString relative = QDir(root).relativeFilePath(path);
        const auto lineAt = [&text](qsizetype at) {
            return int(QStringView(text).left(at).count(QLatin1Char('\n'))) + 1;
        };
        for (const QRegularExpression* pattern : {&local, &heap}) {
            for (auto it = pattern->globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                places.append({relative, lineAt(m.capturedStart()), m.captured(1).simplified()});
            }
        }
        for (auto it = member.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            const QRegularExpression init(QStringLiteral(R"(\b)") + name + QStringLiteral(R"(\s*\(([^)]*)\))"));
            for (auto i = init.globalMatch(text); i.hasNext();) {
                const QRegularExpressionMatch m = i.next();
                places.append({relative, lineAt(m.capturedStart()), m.captured(1).simplified()});
            }
        }
    }
    return places;
}

// "src/…:<line>" of a running operation.
QString placeOf(const RunningWork& work)
{
    QString at = work.startedAt();
    const qsizetype src = at.lastIndexOf(QStringLiteral("/src/"));
    return src >= 0 ? at.mid(src + 1) : at;
}

// How a row's operation is reached.
enum class Reach {
    Driven,    // through its window here
    Elsewhere, // driven through its window in the test named, or no way out can come in its middle (said why)
};

struct Row {
    const char* name;   // the operation as the question names it
    QStringList places; // the keys of the places it starts (WorkPlace::key)
    Reach reach = Reach::Driven;
    // Starts the operation from its window and returns once it has ended; `form` is set to the window it runs from
    // (the main window when none other).
    std::function<void(QPointer<QWidget>& form)> run;
    QString why;        // Reach::Elsewhere: where, or why
    bool works = false; // run on the album of the works standard
};

// The key of every place, by "src/…:<line>".
std::map<QString, QString> keysOfPlaces(const QList<WorkPlace>& places)
{
    std::map<QString, QString> keyOfPlace;
    for (const WorkPlace& p : places)
        keyOfPlace[p.file + QLatin1Char(':') + QString::number(p.line)] = p.key();
    return keyOfPlace;
}

// Whether one of the row's places is running now.
bool rowRunning(const Row& row, const std::map<QString, QString>& keyOfPlace)
{
    for (const RunningWork* work : RunningWork::running()) {
        const auto key = keyOfPlace.find(placeOf(*work));
        if (key != keyOfPlace.end() && row.places.contains(key->second))
            return true;
    }
    return false;
}

class WorkCloseBox : public AlbumLifecycle {
protected:
    QString site;
    QString works; // an album of the works standard, which prints media labels
    QString out;

    void SetUp() override
    {
        AlbumLifecycle::SetUp();
        site = dir + QStringLiteral("/途中.qma");
        out = dir + QStringLiteral("/書出し");
        // The album: eight photos in a folder of the tree, each in the digest.
        menuSteps << newAlbum(site);
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        ASSERT_NO_FATAL_FAILURE(showFirstUserFolder());
        seam.answerOpen(writeShots(QStringLiteral("w"), 8));
        window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
        ASSERT_EQ(window->album()->photoList()->count(), 8);
        ASSERT_EQ(putEveryPhotoInTheDigest(), 8);
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
        works = dir + QStringLiteral("/工事.qma");
        ASSERT_NO_FATAL_FAILURE(makeWorksAlbum(works));
        seam.clear();
    }

    // Every operation of the sources' inventory: each row starts its operation through its window, or says which test
    // drives it or why no way out can come in its middle.
    std::vector<Row> operations(labeltest::RecordingLabelTarget& labels)
    {
        // The backup window (modeless), to back up into `out`.
        const auto openBackup = [this]() -> frm_Backup* {
            window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
            for (frm_Backup* backup : window->findChildren<frm_Backup*>())
                if (backup->isVisible()) {
                    backup->setFolder(out);
                    return backup;
                }
            return nullptr;
        };
        return {
            {"納品作成",
             {QStringLiteral("src/delivery/DeliveryExport.cpp: ExportRules::kExportDoneTitle")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 seam.answer(MsgResult::No); // the folder made is not opened
                 inModalWindow([&](QDialog& d) {
                     auto* dialog = qobject_cast<AlbumExportXML*>(&d);
                     ASSERT_TRUE(dialog);
                     form = dialog;
                     dialog->setFolderPath(out);
                     dialog->ChkImage->setChecked(false);
                     dialog->txtMakeFol->setText(QStringLiteral("納品"));
                     dialog->cmdOK_Click();
                 });
                 window->DispatchCommand(QStringLiteral("FileExportXML"));
             }},
            {"ダイジェスト版作成",
             {QStringLiteral("src/printing/DigestPrintUI.cpp: mdl_DigestPrint::kDigestWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 seam.answerSave(out + QStringLiteral("/ダイジェスト.xlsx"));
                 inModalWindow([&](QDialog& d) {
                     auto* digest = qobject_cast<DigestPrintUI*>(&d);
                     ASSERT_TRUE(digest);
                     form = digest;
                     digest->print_daigest->click();
                 });
                 window->menuItem(QStringLiteral("mnuToolPrintDigest"))->trigger();
             }},
            {"分割バックアップ",
             {QStringLiteral("src/album/AlbumFolderBackup.cpp: kSplitBackupWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 frm_Backup* backup = openBackup();
                 ASSERT_TRUE(backup);
                 form = backup;
                 backup->opt_BackWay->button(int(BackupWay::BySize))->click();
                 backup->txt_DSize->setText(QStringLiteral("5"));
                 backup->cmb_Backup->click();
             }},
            {"アルバム　バックアップ",
             {QStringLiteral("src/ui/frm_Copy.cpp: caption, WorkSite::here()")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 frm_Backup* backup = openBackup();
                 ASSERT_TRUE(backup);
                 form = backup;
                 backup->opt_BackWay->button(int(BackupWay::Whole))->click();
                 backup->cmb_Backup->click();
             }},
            {"納品データチェック",
             {QStringLiteral("src/check/DataCheck.cpp: kCheckWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 window->toolButton(QStringLiteral("ToolCheck"))->trigger();
                 const QPointer<frm_Check> check = qobject_cast<frm_Check*>(shownWindow("frm_Check").data());
                 ASSERT_TRUE(check);
                 form = check.data();
                 check->chkXML[1]->setChecked(true);
                 check->check().progress().setYieldInterval(0);
                 QTest::mouseClick(check->cmd_Check, Qt::LeftButton);
             }},
            {"CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ",
             {QStringLiteral("src/mainwindow/AttributeCsv.cpp: kCsvExportWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 form = window.get();
                 window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
                 seam.answerSave(out + QStringLiteral("/写真.csv"));
                 window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"))->trigger();
             }},
            {"写真の取込み",
             {QStringLiteral("src/photolist/ArrivalLoops.cpp: kPhotoIntakeWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 form = window.get();
                 window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
                 seam.answerOpen(writeShots(QStringLiteral("t"), 8));
                 window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
             }},
            {"ラベル印刷",
             {QStringLiteral("src/delivery/PrintLabelRules.cpp: kLabelPrintWorkName")},
             Reach::Driven,
             [this, &labels, openBackup](QPointer<QWidget>& form) {
                 // Three CD labels, two to a sheet: two pages.
                 inModalWindow([&](QDialog& d) {
                     auto* labelWindow = qobject_cast<frm_PrintLabel*>(&d);
                     ASSERT_TRUE(labelWindow);
                     form = labelWindow;
                     labels.jobs.clear();
                     labeltest::printThreeCdLabels(*labelWindow, labels);
                 });
                 window->menuItem(QStringLiteral("mnuLabel"))->trigger();
             },
             {},
             true},
            {"印刷, PDF出力, Word出力, 一括印刷登録",
             {QStringLiteral("src/printing/PrintOutputWork.h: name")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the print dialog, beside the main window: SingleWindowsTest "
                            "AWayOutInTheMiddleOfAnOutputStopsItFirst")},
            {"印刷 (ｱﾙﾊﾞﾑ)",
             {QStringLiteral("src/mainwindow/AlbumUICommands.cpp: kPrintWorkName")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the main window: SingleWindowsTest AWayOutInTheMiddleOfAnOutputStopsItFirst")},
            {"一括印刷",
             {QStringLiteral("src/printing/AlbumPrintBatchUI.cpp: kCaption")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the batch print window, beside the main window: SingleWindowsTest "
                            "AWayOutInTheMiddleOfALongOperationStopsItFirst")},
            {"写真の削除",
             {QStringLiteral("src/photolist/ArrivalLoops.cpp: kPhotoDeleteWorkName")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the main window: SingleWindowsTest AWayOutInTheMiddleOfALongOperationStopsItFirst")},
            {"写真の登録",
             {QStringLiteral("src/photolist/ArrivalLoops.cpp: kPhotoDropWorkName")},
             Reach::Elsewhere,
             {},
             QStringLiteral("a drop on the main window: SingleWindowsTest AWayOutInTheMiddleOfAnIntakeStopsItFirst")},
            {"the tree's imports, pastes and folder delete",
             {QStringLiteral("src/mainwindow/SortPhotoFolderCtl.cpp: workName"),
              QStringLiteral("src/mainwindow/SortPhotoFolderCtl.cpp: kPhotoPasteWorkName"),
              QStringLiteral("src/mainwindow/SortPhotoFolderCtl.cpp: kFolderPasteWorkName"),
              QStringLiteral("src/mainwindow/SortPhotoFolderCtl.cpp: kFolderDeleteWorkName")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the main window's tree: SingleWindowsTest AWayOutInTheMiddleOfALongOperationStopsItFirst "
                            "(CSVﾃﾞｰﾀのｲﾝﾎﾟｰﾄ), TreePasteTest, TreeImportTest")},
            {"アルバムの保存",
             {QStringLiteral("src/album/AlbumSession.cpp: QStringLiteral(\"アルバムの保存\")")},
             Reach::Elsewhere,
             {},
             QStringLiteral("the main window's save, which cannot stop part-way: AlbumCloseTest")},
            {"つなぎ写真の作成",
             {QStringLiteral("src/imaging/PhotoJoinCommand.cpp: QStringLiteral(\"つなぎ写真の作成\")")},
             Reach::Elsewhere,
             {},
             QStringLiteral("its windows are the user's questions (the two photos, the way to join them, the editor), "
                            "modal as questions are")},
            {"管理情報の編集",
             {QStringLiteral("src/exchange/IndexDataExchange.cpp: QStringLiteral(\"管理情報の編集\")")},
             Reach::Elsewhere,
             {},
             QStringLiteral("an outside program the main window waits for: IndexDataExchangeTest")},
            {"見積連携",
             {QStringLiteral("src/exchange/mdl_Eq.cpp: QStringLiteral(\"見積連携\")")},
             Reach::Elsewhere,
             {},
             QStringLiteral("an outside provider the main window waits for")},
            {"(what a progress window shows)",
             {QStringLiteral("src/common/ProgressState.cpp: *this")},
             Reach::Elsewhere,
             {},
             QStringLiteral("every yield of a progress window: inside each operation above")},
        };
    }

    // Acts in the modal window the next command shows, once it shows; a window still open after `act` (its operation
    // run to its end) is closed as the user closes it.
    static void inModalWindow(const std::function<void(QDialog&)>& act)
    {
        QTimer::singleShot(0, [act] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            act(*form);
            if (form->isVisible())
                form->reject();
        });
    }
};

TEST_F(WorkCloseBox, TheMainWindowsCloseBoxAsksToStopEveryLongOperationWhateverWindowItRunsFrom)
{
    QDir().mkpath(out);
    setPrinterInstalledProbe([] { return true; });
    const auto printers = qScopeGuard([] { setPrinterInstalledProbe({}); });
    labeltest::RecordingLabelTarget labels;
    const std::vector<Row> rows = operations(labels);

    // Every place of the sources has its row, and every row's places are there.
    const QList<WorkPlace> places = workPlacesInSource(testsupport::sourceFolder());
    ASSERT_GE(places.size(), 10);
    const std::map<QString, QString> keyOfPlace = keysOfPlaces(places);
    std::set<QString> keys;
    for (const WorkPlace& p : places)
        keys.insert(p.key());
    std::set<QString> rowKeys;
    for (const Row& row : rows)
        for (const QString& key : row.places)
            rowKeys.insert(key);
    for (const QString& key : keys)
        EXPECT_TRUE(rowKeys.count(key)) << "a long operation without a row: " << key.toStdString();
    for (const QString& key : rowKeys)
        EXPECT_TRUE(keys.count(key)) << "a row of no operation of the sources: " << key.toStdString();

    for (const Row& row : rows) {
        if (row.reach == Reach::Elsewhere)
            continue;
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            SCOPED_TRACE(std::string(row.name) + (answer == MsgResult::Yes ? " / はい" : " / いいえ"));
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            const QString album = row.works ? works : site;
            ASSERT_NO_FATAL_FAILURE(startShownOn(album));
            seam.clear();
            seam.answer(answer);

            // The close box is pressed at the first turn the operation gives the window.
            bool pressed = false;
            qsizetype boxesBeforePress = 0; // the boxes of the operation itself before the press (its own questions)
            bool taken = false;
            QStringList runningAtPress;
            bool mainHeldBack = true;
            QStringList progressNotOver;
            QPointer<QWidget> form;
            QTimer watch;
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* progress = qobject_cast<frm_Progress*>(w))
                        progress->state().setYieldInterval(0);
                if (pressed)
                    return;
                if (!rowRunning(row, keyOfPlace))
                    return;
                pressed = true;
                boxesBeforePress = seam.texts().size();
                for (const RunningWork* work : RunningWork::running())
                    runningAtPress << placeOf(*work);
                mainHeldBack = heldBack(window->windowHandle());
                // Each progress window shown stands over the window the operation runs from, held back by none.
                const QWindow* owner =
                    form && form->window()->windowHandle() ? form->window()->windowHandle() : window->windowHandle();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    auto* progress = qobject_cast<frm_Progress*>(w);
                    if (!progress || !progress->isVisible())
                        continue;
                    if (!progress->windowHandle() || progress->windowHandle()->transientParent() != owner
                        || heldBack(progress->windowHandle()))
                        progressNotOver << progress->state().operation();
                }
                taken = pressCloseBox(window.get());
            });
            watch.start();
            row.run(form);
            ASSERT_FALSE(HasFatalFailure());
            const QStringList texts = seam.texts();
            ASSERT_TRUE(pressed) << "the operation gave the window no turn: " << texts.join('|').toStdString();
            SCOPED_TRACE("running then: " + runningAtPress.join(QStringLiteral(", ")).toStdString());
            EXPECT_TRUE(taken) << "the close box was dropped: a window held the main window back";
            EXPECT_FALSE(mainHeldBack);
            EXPECT_TRUE(progressNotOver.isEmpty()) << progressNotOver.join('|').toStdString();
            // The first box after the press is the question to stop.
            ASSERT_GT(texts.size(), boxesBeforePress);
            const QString question = WorkStopQuestionText(QString::fromUtf8(row.name), WorkStopThen::CloseAlbum,
                                                          QFileInfo(album).fileName());
            EXPECT_EQ(texts.at(boxesBeforePress), question) << texts.join('|').toStdString();
            EXPECT_EQ(texts.count(question), 1) << texts.join('|').toStdString();
            EXPECT_FALSE(texts.contains(CloseQuestionText(QFileInfo(album).fileName())))
                << texts.join('|').toStdString();
            if (answer == MsgResult::Yes) {
                // The operation stopped (or, one that cannot stop part-way, ended), the window it ran from closed,
                // and the program ended.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
                EXPECT_FALSE(window->isAlbumOpen());
                EXPECT_TRUE(!form || !form->isVisible());
            } else {
                QCoreApplication::processEvents();
                EXPECT_TRUE(window->isVisible());
                EXPECT_TRUE(window->isAlbumOpen());
            }
            watch.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != window.get() && w->isVisible() && !qobject_cast<frm_Progress*>(w))
                    w->close();
            if (window->isAlbumOpen()) {
                seam.answer(MsgResult::Yes);
                EXPECT_TRUE(window->Command_FileClose());
            }
        }
    }
}

// A window's own record of whether a mouse press reached it (after every filter of the application).
class PressSeen : public QObject {
public:
    explicit PressSeen(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// What an action is called in a failure.
QString actionName(const QAction* action)
{
    return action->objectName().isEmpty() ? action->text() : action->objectName();
}

// The shortcuts of every action of the window (its menus', tool bar's and its own) and the keys of its menu bar's menus.
QList<QKeySequence> keysOfTheWindow(const QMainWindow& window)
{
    QList<QKeySequence> keys;
    for (const QAction* action : window.findChildren<QAction*>())
        keys << action->shortcuts();
    for (const QAction* menu : window.menuBar()->actions())
        if (const QKeySequence key = QKeySequence::mnemonic(menu->text()); !key.isEmpty())
            keys << key;
    return keys;
}

// In the middle of every operation driven through its window, the main window takes none of the user's input: none of
// its actions is triggered by its shortcut, by a click on its menu bar (no menu comes up) or on its tool bar's buttons,
// and a click or a double click on its photo list changes nothing; the window the operation runs from takes its click
// when it was shown modal, and the operation's stop (its progress window's 中止, the check window's own) its press.
// Once the operation has ended, the main window takes input again: a shortcut of its own triggers, its menu comes up
// and its photo list selects.
TEST_F(WorkCloseBox, InTheMiddleOfEveryOperationOnlyItsOwnWindowsTakeInput)
{
    QDir().mkpath(out);
    setPrinterInstalledProbe([] { return true; });
    const auto printers = qScopeGuard([] { setPrinterInstalledProbe({}); });
    labeltest::RecordingLabelTarget labels;
    const std::vector<Row> rows = operations(labels);
    const std::map<QString, QString> keyOfPlace = keysOfPlaces(workPlacesInSource(testsupport::sourceFolder()));
    for (const Row& row : rows) {
        if (row.reach == Reach::Elsewhere)
            continue;
        SCOPED_TRACE(row.name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        ASSERT_NO_FATAL_FAILURE(startShownOn(row.works ? works : site));
        window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
        // The photo list as it shows: its grid, or its thumbnails.
        QAbstractItemView* list = window->ocxListPhotoFolder()->grid();
        if (!list->isVisible())
            list = window->ocxListPhotoFolder()->listView();
        ASSERT_TRUE(list && list->model() && list->selectionModel());
        if (!QTest::qWaitFor([list] { return list->model()->rowCount() >= 2; }, 2000)) {
            // The album of the works standard has no photos of its own yet.
            seam.answerOpen(writeShots(QStringLiteral("r"), 2));
            window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
        }
        ASSERT_GE(list->model()->rowCount(), 2);
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        seam.clear();
        // A command of the main window's own, to press once the operation has ended.
        auto* probe = new QAction(QStringLiteral("確かめ"), window.get());
        probe->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
        window->addAction(probe);
        int probed = 0;
        // Every action of the main window: those the user's input triggered in the middle of the operation.
        QObject listening;
        bool sending = false;
        QStringList triggered;
        for (QAction* action : window->findChildren<QAction*>())
            QObject::connect(action, &QAction::triggered, &listening, [&, action] {
                if (sending)
                    triggered << actionName(action);
                if (action == probe)
                    ++probed;
            });

        bool pressed = false;
        bool mainActive = false;
        int keysSent = 0;
        int menusClicked = 0;
        int toolButtonsClicked = 0;
        QStringList menusShown;
        QModelIndexList selectionBefore;
        QModelIndexList selectionAfter;
        bool formTookClick = false;
        bool formShownModal = false; // by ShowModal, lifted for the operation
        QStringList stopsMissed;
        int stopsPressed = 0;
        QPointer<QWidget> form;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<frm_Progress*>(w))
                    progress->state().setYieldInterval(0);
            if (pressed || !rowRunning(row, keyOfPlace))
                return;
            pressed = true;
            // The user comes back to the main window and uses it as when no operation runs.
            window->activateWindow();
            QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 1000);
            mainActive = QApplication::activeWindow() == window.get();
            sending = true;
            QWidget* focus = window->focusWidget() ? window->focusWidget() : window.get();
            for (const QKeySequence& keys : keysOfTheWindow(*window)) {
                QTest::keySequence(focus, keys);
                ++keysSent;
            }
            QMenuBar* bar = window->menuBar();
            for (QAction* menu : bar->actions()) {
                if (!menu->isVisible() || bar->actionGeometry(menu).isEmpty())
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
                ++menusClicked;
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    menusShown << menu->text();
                    popup->close();
                }
            }
            for (QToolBar* toolbar : window->findChildren<QToolBar*>())
                for (QAction* action : toolbar->actions())
                    if (QWidget* button = toolbar->widgetForAction(action); button && button->isVisible()) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        ++toolButtonsClicked;
                    }
            selectionBefore = list->selectionModel()->selectedIndexes();
            const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
            selectionAfter = list->selectionModel()->selectedIndexes();
            sending = false;
            // What the operation runs from takes the user's press: its window shown modal, and its stop (taken back at once, so
            // that the operation runs on).
            if (form && form->window() != window.get()) {
                auto* seen = new PressSeen(form);
                QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(1, 1));
                formTookClick = seen->seen;
                formShownModal = ModalFormsShown();
                delete seen;
            }
            const auto pressStop = [&](QAbstractButton* stop, ProgressState& state) {
                QTest::mouseClick(stop, Qt::LeftButton);
                ++stopsPressed;
                if (!state.stopRequested())
                    stopsMissed << stop->window()->objectName();
                state.clearStopRequest();
            };
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<frm_Progress*>(w); progress && progress->isVisible())
                    pressStop(progress->Cmd_Cancel, progress->state());
            if (auto* check = qobject_cast<frm_Check*>(form.data()))
                pressStop(check->cmd_Check, check->check().progress());
        });
        watch.start();
        row.run(form);
        watch.stop();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(pressed) << "the operation gave the window no turn";
        EXPECT_TRUE(mainActive);
        EXPECT_GT(keysSent, 0);
        EXPECT_TRUE(triggered.isEmpty()) << triggered.join('|').toStdString();
        EXPECT_GT(menusClicked, 0);
        EXPECT_TRUE(menusShown.isEmpty()) << menusShown.join('|').toStdString();
        EXPECT_GT(toolButtonsClicked, 0);
        EXPECT_EQ(selectionAfter, selectionBefore);
        // The window it runs from takes the click when it is the operation's own (shown modal); a window beside the main
        // window (the backup's, the check's) waits with the others, its stop excepted.
        EXPECT_EQ(formTookClick, formShownModal);
        EXPECT_TRUE(stopsMissed.isEmpty()) << stopsMissed.join('|').toStdString();
        SCOPED_TRACE("stops pressed: " + std::to_string(stopsPressed));

        // Ended: the main window takes input again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && !qobject_cast<frm_Progress*>(w))
                w->close();
        ASSERT_FALSE(RunningWork::anyRunning());
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 1000));
        QTest::keySequence(window->focusWidget() ? window->focusWidget() : window.get(), probe->shortcut());
        EXPECT_EQ(probed, 1);
        QMenuBar* bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_TRUE(popup);
        if (popup)
            popup->close();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        EXPECT_TRUE(list->selectionModel()->isSelected(list->model()->index(1, 0)));
        if (window->isAlbumOpen()) {
            seam.answer(MsgResult::Yes);
            EXPECT_TRUE(window->Command_FileClose());
        }
    }
}

// In the middle of the delivery export its own window's OK and キャンセル start nothing: OK pressed again makes no
// second export inside the first, and キャンセル does not close the window under it. Pressed through the window.
TEST_F(WorkCloseBox, InTheMiddleOfTheExportItsWindowsButtonsStartNothing)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    labeltest::RecordingLabelTarget labels;
    const std::vector<Row> rows = operations(labels);
    const auto row = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.name == QByteArray("納品作成"); });
    ASSERT_NE(row, rows.end());
    const std::map<QString, QString> keyOfPlace = keysOfPlaces(workPlacesInSource(testsupport::sourceFolder()));
    ASSERT_NO_FATAL_FAILURE(startShownOn(site));
    seam.clear();
    const auto exportsRunning = [&] {
        int n = 0;
        for (const RunningWork* work : RunningWork::running())
            if (const auto key = keyOfPlace.find(placeOf(*work)); key != keyOfPlace.end() && row->places.contains(key->second))
                ++n;
        return n;
    };
    bool pressed = false;
    bool openAfterThePresses = false;
    int mostAtOnce = 0;
    QPointer<QWidget> form;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<frm_Progress*>(w))
                progress->state().setYieldInterval(0);
        mostAtOnce = std::max(mostAtOnce, exportsRunning());
        auto* dialog = qobject_cast<AlbumExportXML*>(form.data());
        if (pressed || !dialog || !rowRunning(*row, keyOfPlace))
            return;
        pressed = true;
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        openAfterThePresses = form && form->isVisible();
    });
    watch.start();
    row->run(form);
    watch.stop();
    ASSERT_TRUE(pressed) << "the export gave the window no turn";
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(openAfterThePresses);
    EXPECT_FALSE(RunningWork::anyRunning());
}

} // namespace mainwindow_WorkCloseBoxTest
