#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageForm.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "ui/FormHelpers.h"
#include "ui/M000F.h"
#include "ui/frm_Copy.h"
#include "ui/frm_Progress.h"

#include "TestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

TEST(ProgressState, ShowsWhatTheLoopSetsAndStopsOnRequest)
{
    ProgressState s;
    QSignalSpy changed(&s, &ProgressState::changed);
    s.setOperation(QStringLiteral("フォルダー情報を取得中です"));
    s.setMaximum(10);
    s.step(QStringLiteral("A"), 3);
    EXPECT_EQ(changed.count(), 3);
    s.setValue(42);  // beyond the maximum
    EXPECT_EQ(s.value(), 10);
    s.setMaximum(4);
    EXPECT_EQ(s.value(), 4);

    EXPECT_TRUE(s.keepGoing());
    s.requestStop();
    EXPECT_TRUE(s.stopRequested());
    EXPECT_FALSE(s.keepGoing());
    EXPECT_FALSE(s.keepGoing());
    s.reset();
    EXPECT_FALSE(s.stopRequested());
    EXPECT_TRUE(s.item().isEmpty());
    EXPECT_TRUE(s.keepGoing());
}

// What runs while an operation lets the window work knows it is in the operation's middle, the inner operation last;
// a stop agreed to there is a stop request the loops need not ask about, and taking the request back takes both.
TEST(ProgressState, TheOperationsLettingTheWindowWorkAreKnown)
{
    ProgressState outer;
    ProgressState inner;
    QList<QList<ProgressState*>> seen;
    EXPECT_TRUE(ProgressState::yielding().isEmpty());
    QTimer::singleShot(0, [&] {
        seen << ProgressState::yielding();
        QTimer::singleShot(0, [&] { seen << ProgressState::yielding(); });
        inner.yieldNow();
    });
    outer.yieldNow();
    EXPECT_EQ(seen, (QList<QList<ProgressState*>>{{&outer}, {&outer, &inner}}));
    EXPECT_TRUE(ProgressState::yielding().isEmpty());

    EXPECT_FALSE(outer.stopAgreed());
    outer.requestAgreedStop();
    EXPECT_TRUE(outer.stopRequested());
    EXPECT_TRUE(outer.stopAgreed());
    EXPECT_FALSE(outer.keepGoing());
    outer.clearStopRequest();
    EXPECT_FALSE(outer.stopRequested() || outer.stopAgreed());
    outer.requestStop(); // the user's own "中止" is asked about
    EXPECT_FALSE(outer.stopAgreed());
}

// Every long operation holds a RunningWork while it runs, and a loop yielding through its progress state holds one
// while it yields: what the window does meanwhile sees them all, named by the outermost one with a name (an output's
// own, else what its progress window shows); one stop reaches each of them and their progress states, without a
// question. A progress window used again for the next operation starts without that stop.
TEST(RunningWork, EveryRunningOperationIsKnownAndStopsTogether)
{
    EXPECT_FALSE(RunningWork::anyRunning());
    ProgressState progress;
    progress.setOperation(QStringLiteral("文書生成中   1/3"));
    QStringList named;
    QList<qsizetype> running;
    {
        RunningWork output(QStringLiteral("PDF出力"));
        QTimer::singleShot(0, [&] {
            named << RunningWork::runningOperation();
            running << RunningWork::running().size();
            RunningWork::stopAll();
        });
        progress.yieldNow();
        EXPECT_TRUE(output.stopAgreed());
        EXPECT_TRUE(progress.stopAgreed());
        EXPECT_FALSE(progress.keepGoing());
    }
    EXPECT_EQ(named, QStringList{QStringLiteral("PDF出力")});
    EXPECT_EQ(running, QList<qsizetype>{2});
    EXPECT_FALSE(RunningWork::anyRunning());
    {
        ProgressState check;
        check.setOperation(QStringLiteral("データチェック中"));
        RunningWork unnamed(check);
        EXPECT_EQ(RunningWork::runningOperation(), QStringLiteral("データチェック中"));
    }
    EXPECT_EQ(RunningWork::runningOperation(), QString());
    EXPECT_EQ(WorkStoppedText(QStringLiteral("PDF出力"), QStringLiteral("PDFファイルは作成されていません。")),
              QStringLiteral("「PDF出力」を中止しました。\rPDFファイルは作成されていません。"));

    // The copy window's copy (album copies, backups) is running work from its begin to its end.
    {
        frm_Copy copy;
        copy.begin(QStringLiteral("アルバム　バックアップ"), QStringLiteral("アルバム　バックアップ中･･･"), QString());
        EXPECT_EQ(RunningWork::runningOperation(), QStringLiteral("アルバム　バックアップ"));
        copy.end();
        EXPECT_FALSE(RunningWork::anyRunning());
    }

    frm_Progress window;
    window.state().requestAgreedStop();
    window.begin(QStringLiteral("次の処理"), 10);
    EXPECT_FALSE(window.Cyushi());
    window.state().requestStop(); // the user's own "中止" stays until the loop has seen it
    window.begin(QStringLiteral("次の処理"), 10);
    EXPECT_TRUE(window.Cyushi());
    window.end();
}

// "中止" pressed while a loop runs: the loop, which only yields to the event loop, stops at its next check;
// the window stays until the caller closes it.
TEST(frm_Progress, StopButtonEndsTheRunningLoop)
{
    frm_Progress progress;
    EXPECT_FALSE(progress.Cyushi());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("処理状況表示"));
    EXPECT_EQ(progress.Cmd_Cancel->text(), QStringLiteral("中止"));
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(progress.isModal());

    constexpr int total = 5000;
    progress.begin(QStringLiteral("写真を取り込み中です"), total);
    EXPECT_TRUE(progress.isVisible());
    QTimer::singleShot(30, progress.Cmd_Cancel, [&] { QTest::mouseClick(progress.Cmd_Cancel, Qt::LeftButton); });
    int done = 0;
    for (int i = 0; i < total; ++i) {
        progress.state().step(QStringLiteral("IMG_%1.JPG").arg(i), i + 1);
        if (!progress.state().keepGoing())
            break;
        QThread::usleep(200);
        ++done;
    }
    EXPECT_TRUE(progress.Cyushi());
    EXPECT_LT(done, total);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.Label2->text(), QStringLiteral("写真を取り込み中です"));
    EXPECT_EQ(progress.Label1->text(), QStringLiteral("IMG_%1.JPG").arg(done));
    EXPECT_EQ(progress.ProgressBar1->maximum(), total);
    EXPECT_EQ(progress.ProgressBar1->value(), done + 1);

    // Escape does not close it; the program does.
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible());
    progress.close();
    EXPECT_FALSE(progress.isVisible());

    // A new window starts without a stop request.
    frm_Progress next;
    EXPECT_FALSE(next.Cyushi());
}

// The progress window and the run-time message dialog have the screen font as every window does; the message
// dialog grows with a font larger than its design font, so that no text is cut.
TEST(ScreenFontOfTheSmallWindows, ProgressAndMessageWindows)
{
    testsupport::CleanState state;
    auto& settings = Glob().SystemSettings;
    settings[Setting::FontName] = QStringLiteral("Serif");
    settings[Setting::FontSize] = QStringLiteral("14");
    frm_Progress progress;
    EXPECT_EQ(progress.Label1->font().pointSize(), 14);
    EXPECT_EQ(progress.Label2->font().pointSize(), 14);
    EXPECT_TRUE(progress.Label2->font().bold());
    EXPECT_EQ(progress.Cmd_Cancel->font().family(), ScreenFont().family());

    MessageFormRequest request;
    request.messages = QStringLiteral("自動アップデートの設定をします。");
    request.buttons = QStringLiteral("-保存\r終了");
    settings[Setting::FontSize] = QStringLiteral("9"); // the design font
    M000F design;
    design.build(request);
    settings[Setting::FontName] = QStringLiteral("IPAPGothic");
    settings[Setting::FontSize] = QStringLiteral("18");
    M000F large;
    large.build(request);
    EXPECT_EQ(large.lbl.at(0)->font().pointSize(), 18);
    EXPECT_EQ(large.size(), design.size() * 2);
    EXPECT_EQ(large.cmd.at(0)->geometry(),
              QRect(design.cmd.at(0)->geometry().topLeft() * 2, design.cmd.at(0)->geometry().size() * 2));
    const QLabel* text = large.lbl.at(0);
    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), text->width());
}

TEST(frm_Copy, ShowsOnTopAndClosesWhenTheCallerSays)
{
    EXPECT_EQ(frm_Copy::current(), nullptr);
    frm_Copy::setCurrentAction(QStringLiteral("nobody listens"));  // harmless without a window
    {
        frm_Copy copy;
        EXPECT_EQ(copy.windowTitle(), QStringLiteral("アルバム　バックアップ"));
        EXPECT_EQ(copy.Label1->text(), QStringLiteral("アルバム　バックアップ中･･･"));
        EXPECT_EQ(copy.size(), QSize(312, 110));
        EXPECT_EQ(copy.Animation1->geometry(), QRect(8, 4, 293, 41));
        EXPECT_EQ(copy.lbl_Action->geometry(), QRect(12, 72, 289, 29));
        EXPECT_FALSE(copy.windowFlags() & Qt::WindowStaysOnTopHint); // in front of its owner, above none
        EXPECT_FALSE(copy.windowFlags() & Qt::WindowCloseButtonHint);

        copy.begin(QStringLiteral("アルバムのインポート"), QStringLiteral("アルバムをインポート中･･･"));
        EXPECT_TRUE(copy.isVisible());
        EXPECT_FALSE(copy.isModal());
        EXPECT_TRUE(copy.Animation1->isPlaying());
        EXPECT_EQ(copy.windowTitle(), QStringLiteral("アルバムのインポート"));
        EXPECT_TRUE(copy.lbl_Action->text().isEmpty());

        EXPECT_EQ(frm_Copy::current(), &copy);
        frm_Copy::setCurrentAction(QStringLiteral("仕分け箱の情報をインポート中･･･"));
        EXPECT_EQ(copy.lbl_Action->text(), QStringLiteral("仕分け箱の情報をインポート中･･･"));

        QTest::keyClick(&copy, Qt::Key_Escape);
        EXPECT_TRUE(copy.isVisible());

        copy.end();
        EXPECT_FALSE(copy.isVisible());
        EXPECT_FALSE(copy.Animation1->isPlaying());
    }
    EXPECT_EQ(frm_Copy::current(), nullptr);
}

// The progress window of an operation started from a pane of the main window stands over the middle of the main
// window: also when the window system first puts it somewhere else as it maps it (at the screen's top-left corner,
// as some do), and whether it is shown for the first time or again. A move of the user's later on is left alone.
// The window is as high from its show as its first texts make it: a window that grew after the window system had
// mapped it was moved to the screen's corner by some window managers. Every line of the texts an operation shows
// (Japanese, a file name, a count) fits the height it had before them, the reused window's too.
TEST(frm_Progress, KeepsItsSizeWhenItsFirstTextsCome)
{
    testsupport::CleanState clean;
    // The program's screen font as it comes.
    Glob().SystemSettings[Setting::FontName] = QStringLiteral("IPAPGothic");
    Glob().SystemSettings[Setting::FontSize] = QStringLiteral("11");
    QWidget owner;
    owner.setGeometry(300, 200, 900, 700);
    owner.show();
    frm_Progress progress(&owner);
    progress.Cmd_Cancel->hide(); // as the album's load shows it
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "shown again" : "shown the first time");
        progress.begin(QString(), 100);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        QCoreApplication::sendPostedEvents(); // its layout's requests
        const QSize shown = progress.size();
        // The intake's texts, as its loop sets them.
        for (int i = 1; i <= 3; ++i) {
            progress.state().setOperation(QStringLiteral("写真ファイル取得中   %1/20").arg(i));
            progress.state().setItem(QStringLiteral("w1_%1.jpgを取り込み中").arg(i));
            progress.state().yieldNow();
        }
        QCoreApplication::sendPostedEvents(); // the layout's requests the new texts made
        EXPECT_EQ(progress.sizeHint().height(), shown.height());
        EXPECT_EQ(progress.size(), shown);
        progress.end();
    }
}

// Under a real window manager: the window system moving the window in the first moment after its show (here at a
// client's request, as a window manager's placement comes), is answered at the operation's next yields by centring
// it again; a move once the window has stood a while is the user's and stays. Runs with the xcb
// platform under a window manager (tests/ui/under-window-manager.sh); skipped elsewhere.
TEST(frm_Progress, StandsOverItsOwnerUnderARealWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs the xcb platform under a window manager, and xdotool";
    PlaceWindowsOnShow();
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("持ち主"));
    owner.setGeometry(300, 200, 900, 700);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ASSERT_TRUE(QTest::qWaitFor([&owner] { return owner.windowHandle()->frameMargins().top() > 0; }, 5000));
    const auto offCentre = [&owner](const QWidget& w) {
        const QPoint d = w.frameGeometry().center() - owner.frameGeometry().center();
        return std::max(std::abs(d.x()), std::abs(d.y()));
    };
    // Moved by the window system, which has done so when this returns.
    const auto windowSystemMoves = [](const QWidget& w, int x, int y) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                                  QString::number(w.winId()), QString::number(x), QString::number(y)});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    frm_Progress progress(&owner);
    ProgressState& state = progress.state();
    QElapsedTimer shown;
    shown.start();
    progress.begin(QStringLiteral("写真を登録中です"), 40);
    int steps = 0;
    const auto runSteps = [&state, &steps](int count) {
        for (const int end = steps + count; steps < end;) {
            QThread::msleep(25);
            ++steps;
            state.step(QStringLiteral("写真%1.jpg").arg(steps), steps);
            state.yieldNow();
        }
    };
    // Mapped and framed, then put at the corner while the operation runs (as a window manager answers a resize
    // before it framed the window), after the first look the window's show makes.
    while (shown.elapsed() < 250)
        runSteps(1);
    ASSERT_TRUE(windowSystemMoves(progress, 0, 0));
    runSteps(8);
    EXPECT_LE(offCentre(progress), 2) << "at " << progress.frameGeometry().x() << "," << progress.frameGeometry().y();
    // Later, once the moment of its placement is over, the user moves it aside: it stays.
    ASSERT_TRUE(QTest::qWaitFor([&progress] { return !IsBeingPlaced(&progress); }, 5000));
    ASSERT_TRUE(windowSystemMoves(progress, 40, 50));
    runSteps(8);
    EXPECT_GT(offCentre(progress), 100);
    progress.end();
}

TEST(frm_Progress, StandsOverItsOwnerWhereverTheWindowSystemPutsIt)
{
    PlaceWindowsOnShow();
    QWidget owner;
    auto* pane = new QWidget(&owner);
    pane->setGeometry(10, 10, 200, 200);
    owner.setGeometry(300, 200, 900, 700);
    owner.show();
    QCoreApplication::processEvents();
    const auto offCentre = [&owner](const QWidget& w) {
        const QPoint d = w.frameGeometry().center() - owner.frameGeometry().center();
        return std::max(std::abs(d.x()), std::abs(d.y()));
    };
    // Shown, and framed by the window system where there is one, and standing over the middle of its owner.
    const bool framedBySystem = QGuiApplication::platformName() == QLatin1String("xcb");
    const auto standsCentred = [&](const frm_Progress& w) {
        return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed()
            && (!framedBySystem || w.windowHandle()->frameMargins().top() > 0) && offCentre(w) <= 2;
    };
    frm_Progress reused(pane);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "shown again" : "shown the first time");
        for (const bool movedBySystem : {false, true}) {
            std::unique_ptr<frm_Progress> fresh;
            frm_Progress* progress = &reused;
            if (!again) {
                fresh = std::make_unique<frm_Progress>(pane);
                progress = fresh.get();
            }
            progress->begin(QStringLiteral("写真を登録中です"), 10);
            if (movedBySystem)
                progress->move(0, 0); // where the window system put it as it mapped it
            EXPECT_TRUE(QTest::qWaitFor([&] { return standsCentred(*progress); }, 5000))
                << "at " << progress->frameGeometry().x() << "," << progress->frameGeometry().y();
            // Once the moment of its placement is over, the user moves it aside: the window system puts its frame
            // there, and there it stays.
            ASSERT_TRUE(QTest::qWaitFor([progress] { return !IsBeingPlaced(progress); }, 5000));
            progress->move(20, 30);
            EXPECT_TRUE(QTest::qWaitFor(
                [progress] { return progress->windowHandle()->frameGeometry().topLeft() == QPoint(20, 30); }, 5000))
                << "at " << progress->windowHandle()->frameGeometry().x() << ","
                << progress->windowHandle()->frameGeometry().y();
            EXPECT_EQ(progress->pos(), QPoint(20, 30));
            progress->end();
        }
    }
}

namespace ui_ProgressWindowTest_modal {

// The client windows from the bottom of the window manager's stack to its top.
QList<WId> stackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000))
        return {};
    QList<WId> order;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QString& id : text.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        order << WId(id.trimmed().toULongLong(nullptr, 16));
    return order;
}

bool runTool(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Under a real window manager: while a modal window's long operation runs (its modality lifted for that time, as
// ダイジェスト版作成 does), the operation's progress window stands over it, also after the user brought the window
// forward, and the window holds its owner back no more: the owner's close box reaches the owner. Runs with the xcb
// platform under a window manager (tests/ui/under-window-manager.sh); skipped elsewhere.
TEST(frm_Progress, StandsOverTheModalWindowWhoseWorkItShowsUnderARealWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty()
        || QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "needs the xcb platform under a window manager, xdotool and xprop";
    PlaceWindowsOnShow();
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("持ち主"));
    owner.setGeometry(200, 150, 1000, 700);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QDialog form(&owner);
    form.setWindowTitle(QStringLiteral("ダイジェスト版作成"));
    form.resize(600, 450);
    bool looked = false;
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_NE(QGuiApplication::modalWindow(), nullptr);
        {
            ModalityLifted lifted(&form);
            frm_Progress progress(&form);
            progress.begin(QStringLiteral("ダイジェスト版作成中です"), 10);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&progress));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            // The owner is held back by no window now.
            EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
            // The user brings the window forward (clicks it).
            EXPECT_TRUE(runTool(QStringLiteral("xdotool"),
                                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(form.winId())}));
            EXPECT_TRUE(runTool(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(form.winId())}));
            for (int i = 0; i < 10; ++i) {
                progress.state().step(QStringLiteral("写真%1").arg(i), i);
                progress.state().yieldNow();
                QThread::msleep(30);
            }
            const QList<WId> order = stackingOrder();
            const qsizetype formAt = order.indexOf(form.winId());
            const qsizetype progressAt = order.indexOf(progress.winId());
            EXPECT_GE(formAt, 0);
            EXPECT_GT(progressAt, formAt) << "the progress window is under the window whose work it shows";
            progress.end();
            looked = true;
        }
        // Modal again once the work has ended.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(QGuiApplication::modalWindow(), form.windowHandle());
        form.done(QDialog::Accepted);
    });
    ShowModal(form);
    EXPECT_TRUE(looked);
}

} // namespace ui_ProgressWindowTest_modal
using namespace ui_ProgressWindowTest_modal;
