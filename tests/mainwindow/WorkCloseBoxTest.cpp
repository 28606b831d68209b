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
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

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

TEST_F(WorkCloseBox, TheMainWindowsCloseBoxAsksToStopEveryLongOperationWhateverWindowItRunsFrom)
{
    QDir().mkpath(out);
    setPrinterInstalledProbe([] { return true; });
    const auto printers = qScopeGuard([] { setPrinterInstalledProbe({}); });
    labeltest::RecordingLabelTarget labels;
    // The backup window (modeless), to back up into `out`.
    const auto openBackup = [&]() -> frm_Backup* {
        window->menuItem(QStringLiteral("mnuFileBackUp"))->trigger();
        for (frm_Backup* backup : window->findChildren<frm_Backup*>())
            if (backup->isVisible()) {
                backup->setFolder(out);
                return backup;
            }
        return nullptr;
    };
    const std::vector<Row> rows = {
        {"納品作成",
         {QStringLiteral("src/delivery/DeliveryExport.cpp: ExportRules::kExportDoneTitle")},
         Reach::Driven,
         [&](QPointer<QWidget>& form) {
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
         [&](QPointer<QWidget>& form) {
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
         [&](QPointer<QWidget>& form) {
             frm_Backup* backup = openBackup();
             ASSERT_TRUE(backup);
             form = backup;
             backup->opt_BackWay->button(int(BackupWay::BySize))->click();
             backup->txt_DSize->setText(QStringLiteral("5"));
             backup->cmb_Backup->click();
         }},
        {"アルバム　バックアップ",
         {QStringLiteral("src/ui/frm_Copy.cpp: caption, std::source_location::current()")},
         Reach::Driven,
         [&](QPointer<QWidget>& form) {
             frm_Backup* backup = openBackup();
             ASSERT_TRUE(backup);
             form = backup;
             backup->opt_BackWay->button(int(BackupWay::Whole))->click();
             backup->cmb_Backup->click();
         }},
        {"納品データチェック",
         {QStringLiteral("src/check/DataCheck.cpp: kCheckWorkName")},
         Reach::Driven,
         [&](QPointer<QWidget>& form) {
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
         [&](QPointer<QWidget>& form) {
             form = window.get();
             window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
             seam.answerSave(out + QStringLiteral("/写真.csv"));
             window->menuItem(QStringLiteral("mnuFileExportCsvPlusJpg"))->trigger();
         }},
        {"写真の取込み",
         {QStringLiteral("src/photolist/ArrivalLoops.cpp: kPhotoIntakeWorkName")},
         Reach::Driven,
         [&](QPointer<QWidget>& form) {
             form = window.get();
             window->ocxSortPhotoFolder()->changeCurrentFolder(firstUserFolder());
             seam.answerOpen(writeShots(QStringLiteral("t"), 8));
             window->ocxListPhotoFolder()->Command_EditPhotoInportFile();
         }},
        {"ラベル印刷",
         {QStringLiteral("src/delivery/PrintLabelRules.cpp: kLabelPrintWorkName")},
         Reach::Driven,
         [&](QPointer<QWidget>& form) {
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
         QStringLiteral(
             "the print dialog, beside the main window: SingleWindowsTest AWayOutInTheMiddleOfAnOutputStopsItFirst")},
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

    // Every place of the sources has its row, and every row's places are there.
    const QList<WorkPlace> places = workPlacesInSource(testsupport::sourceFolder());
    ASSERT_GE(places.size(), 10);
    std::map<QString, QString> keyOfPlace; // "file:line" -> key
    std::set<QString> keys;
    for (const WorkPlace& p : places) {
        keyOfPlace[p.file + QLatin1Char(':') + QString::number(p.line)] = p.key();
        keys.insert(p.key());
    }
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
                bool inRow = false;
                for (const RunningWork* work : RunningWork::running()) {
                    const auto key = keyOfPlace.find(placeOf(*work));
                    inRow = inRow || (key != keyOfPlace.end() && row.places.contains(key->second));
                }
                if (!inRow)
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

} // namespace mainwindow_WorkCloseBoxTest
