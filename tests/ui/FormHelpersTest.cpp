// The form helpers: the screen font, its dialog, placement, minimum size, closing windows by name, control arrays.
#include "ui/FormHelpers.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/Twips.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"
#include "ui/PanelWidgets.h"
#include "ui/ProgramIcon.h"
#include "ui/frm_Progress.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace ui_FormHelpersTest {

TEST(ScreenFont, FromTheFourSettings)
{
    QFont base(QStringLiteral("Sans"), 9);
    struct Case {
        const char* bold;
        const char* italic;
        const char* name;
        const char* size;
        bool wantBold;
        bool wantItalic;
        const char* wantFamily;
        int wantSize;
    };
    const Case cases[] = {
        {"0", "0", "Serif", "11", false, false, "Serif", 11},
        {"True", "False", "Serif", "12", true, false, "Serif", 12},
        {"true", "TRUE", "", "12", true, true, "Sans", 12},
        {"1", "-1", "Serif", "10.6", true, true, "Serif", 11},
        {"abc", "", " Mono ", "x", false, false, "Mono", 9},
        {"False", "0", "Serif", "0", false, false, "Serif", 9},
        {"", "", "", "-3", false, false, "Sans", 9},
        // The default setting names a Windows face: the Japanese face installed in its place.
        {"0", "0", "ＭＳ Ｐゴシック", "11", false, false, "IPAPGothic", 11},
    };
    for (const Case& c : cases) {
        const QFont f = ScreenFont(QLatin1String(c.bold), QLatin1String(c.italic), QString::fromUtf8(c.name),
                                   QLatin1String(c.size), base);
        EXPECT_EQ(f.bold(), c.wantBold) << c.bold;
        EXPECT_EQ(f.italic(), c.wantItalic) << c.italic;
        EXPECT_EQ(f.family(), QLatin1String(c.wantFamily)) << c.name;
        EXPECT_EQ(f.pointSize(), c.wantSize) << c.size;
    }
}

// A window with one control of each kind the screen font treats differently.
struct SampleForm {
    QWidget form;
    QPushButton* button;
    QLabel* label;
    QLineEdit* edit;
    QTableView* grid;
    QStatusBar* status;
    QToolBar* toolbar;
    QMenuBar* menuBar;
    QProgressBar* progress;
    ImageLabel* caption;
    FlatComboBox* combo;
    Border* border;
    QLineEdit* inBorder;
    QWidget* child;

    SampleForm()
    {
        auto* layout = new QVBoxLayout(&form);
        menuBar = new QMenuBar(&form);
        layout->setMenuBar(menuBar);
        toolbar = new QToolBar(&form);
        toolbar->addAction("x");
        auto* group = new QGroupBox("g", &form);
        auto* inner = new QVBoxLayout(group);
        button = new QPushButton("b", group);
        edit = new QLineEdit(group);
        progress = new QProgressBar(group);
        inner->addWidget(button);
        inner->addWidget(edit);
        inner->addWidget(progress);
        label = new QLabel("l", &form);
        grid = new QTableView(&form);
        status = new QStatusBar(&form);
        caption = new ImageLabel(&form);
        combo = new FlatComboBox(&form);
        border = new Border(&form);
        inBorder = new QLineEdit(border);
        child = new QWidget(&form, Qt::Window); // another window: applies the font itself
        for (QWidget* w : std::initializer_list<QWidget*>{toolbar, group, label, grid, status, caption, combo, border})
            layout->addWidget(w);
    }
};

TEST(ScreenFont, AppliedByKindOfControl)
{
    testsupport::CleanState state;
    auto& s = Glob().SystemSettings;
    s[Setting::FontBold] = "True";
    s[Setting::FontItalic] = "False";
    s[Setting::FontName] = "Serif";
    s[Setting::FontSize] = "11";
    SampleForm f;
    ApplyScreenFont(&f.form);
    const QFont screen = ScreenFont();
    for (QWidget* w : std::initializer_list<QWidget*>{f.button, f.label, f.edit, f.grid, f.status, f.inBorder}) {
        EXPECT_EQ(w->font().pointSize(), 11) << w->metaObject()->className();
        EXPECT_TRUE(w->font().bold()) << w->metaObject()->className();
        EXPECT_EQ(w->font().family(), screen.family()) << w->metaObject()->className();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{f.toolbar, f.menuBar, f.progress, f.caption, f.combo})
        EXPECT_EQ(w->font(), QApplication::font(w)) << w->metaObject()->className();
    // The combo box inside the flat combo box follows its host, not the screen font.
    EXPECT_FALSE(f.combo->list()->font().bold());
    EXPECT_NE(f.child->font(), screen);
    // A grid's header and rows are the font size + 10 pixels high.
    EXPECT_EQ(f.grid->verticalHeader()->defaultSectionSize(), 21);
    EXPECT_EQ(f.grid->horizontalHeader()->height(), 21);
}

class FontDialog : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    void SetUp() override
    {
        auto& s = Glob().SystemSettings;
        s[Setting::FontBold] = "0";
        s[Setting::FontItalic] = "0";
        s[Setting::FontName] = "Sans";
        s[Setting::FontSize] = "11";
    }
};

TEST_F(FontDialog, CancelChangesNothing)
{
    QLabel window("x");
    const auto before = Glob().SystemSettings;
    bool asked = false;
    QFont initial;
    SelectScreenFont(&window, [&](const QFont& f, QWidget*) {
        asked = true;
        initial = f;
        return std::optional<QFont>();
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(initial.pointSize(), 11);
    EXPECT_EQ(Glob().SystemSettings, before);
    EXPECT_TRUE(seam.texts().isEmpty());
    platform::SettingsStore store(RegistryAppName());
    EXPECT_EQ(store.read(kSystemSection, "FontSize"), "");
}

TEST_F(FontDialog, StoresAppliesAndSaves)
{
    QWidget window;
    auto* label = new QLabel("x", &window);
    window.show();
    QFont chosen(QStringLiteral("Serif"), 15);
    chosen.setItalic(true);
    SelectScreenFont(&window, [&](const QFont&, QWidget*) { return std::optional<QFont>(chosen); });
    ASSERT_EQ(seam.texts(), QStringList{QStringLiteral("子ウインドウの文字は、再表示後に反映されます。")});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
    const auto& s = Glob().SystemSettings;
    EXPECT_EQ(s[Setting::FontBold], "False");
    EXPECT_EQ(s[Setting::FontItalic], "True");
    EXPECT_EQ(s[Setting::FontName], chosen.family());
    EXPECT_EQ(s[Setting::FontSize], "15");
    EXPECT_EQ(label->font().pointSize(), 15); // every open window follows
    EXPECT_TRUE(label->font().italic());
    platform::SettingsStore store(RegistryAppName());
    EXPECT_EQ(store.read(kSystemSection, "FontItalic"), "True");
    EXPECT_EQ(store.read(kSystemSection, "FontSize"), "15");
}

TEST_F(FontDialog, FailedSaveIsReportedAndTheFontStays)
{
    testsupport::writeFile(state.dir() + "/blocker", "x");
    platform::SettingsStore::setBaseFolder(state.dir() + "/blocker/settings");
    QLabel window("x");
    SelectScreenFont(&window, [](const QFont&, QWidget*) { return std::optional<QFont>(QFont("Serif", 13)); });
    const QString store = platform::SettingsStore(RegistryAppName()).fileName();
    EXPECT_EQ(seam.texts(),
              (QStringList{QStringLiteral("子ウインドウの文字は、再表示後に反映されます。"),
                           RegistryFaultText(platform::writeFailureMessage(store, ENOTDIR))}));
    EXPECT_EQ(Glob().SystemSettings[Setting::FontSize], "13");
}

TEST(FormPlacement, PositionCentreAndMinimumSize)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRect screen = form.screen()->geometry();
    const QSize outer = form.frameGeometry().size();

    PositionForm(&form, 2, 2);
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + screen.width() - outer.width() - twips::toPixels(100));
    EXPECT_EQ(form.frameGeometry().top(), screen.top() + screen.height() - outer.height() - twips::toPixels(600));
    PositionForm(&form, 0, 0);
    EXPECT_EQ(form.frameGeometry().topLeft(), screen.topLeft() + QPoint(twips::toPixels(100), twips::toPixels(100)));
    CenterForm(&form);
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + (screen.width() - outer.width()) / 2);
    EXPECT_EQ(form.frameGeometry().top(), screen.top() + (screen.height() - outer.height()) / 2);

    // Minimum 7000 x 6000 twips: the window grows, and Qt keeps it from getting smaller.
    EnsureMinFormSize(&form, 7000, 6000);
    EXPECT_GE(form.frameGeometry().height(), twips::toPixels(7000) - 1);
    EXPECT_GE(form.frameGeometry().width(), twips::toPixels(6000) - 1);
    form.resize(10, 10);
    EXPECT_EQ(form.size(), form.minimumSize());
}

TEST(FormPlacement, MaximisedFormsStayPut)
{
    QWidget form;
    form.resize(300, 200);
    form.move(40, 50);
    form.showMaximized();
    const QPoint before = form.pos();
    PositionForm(&form, 0, 0);
    EXPECT_EQ(form.pos(), before);
}

// Every window opens centred on the window it belongs to and wholly on the screen, placed at the size it shows at.
class WindowPlacement : public ::testing::Test {
protected:
    QWidget owner;
    QRect area;

    void SetUp() override
    {
        PlaceWindowsOnShow();
        area = owner.screen()->availableGeometry();
        owner.resize(400, 300);
        owner.move(area.topLeft() + QPoint(60, 40));
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    static void expectOnScreen(const QWidget& w, const QRect& area)
    {
        EXPECT_TRUE(area.contains(w.frameGeometry()))
            << "frame " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width()
            << "x" << w.frameGeometry().height();
    }
    static void expectCentredOn(const QWidget& w, const QWidget& on)
    {
        const QPoint d = w.frameGeometry().center() - on.frameGeometry().center();
        EXPECT_LE(d.manhattanLength(), 2) << d.x() << "," << d.y();
    }
};

TEST_F(WindowPlacement, DialogsAndModelessWindowsCentreOnTheirOwner)
{
    // A dialog that asks for the centre before its layout has given it its size.
    QDialog dialog(&owner);
    CenterForm(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("大きな内容"), &dialog);
    label->setMinimumSize(260, 180);
    layout->addWidget(label);
    dialog.show();
    QCoreApplication::processEvents();
    expectCentredOn(dialog, owner);
    expectOnScreen(dialog, area);

    // A window of its own that never placed itself: on the owner it has, not at the screen's corner.
    QWidget tool(&owner, Qt::Window);
    tool.resize(200, 120);
    tool.show();
    QCoreApplication::processEvents();
    expectCentredOn(tool, owner);

    // Hidden and shown again where the user left it.
    tool.hide();
    tool.move(area.topLeft() + QPoint(5, 5));
    tool.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tool.frameGeometry().topLeft(), area.topLeft() + QPoint(5, 5));
}

TEST_F(WindowPlacement, KeptWhollyOnTheScreen)
{
    // An owner in the screen's lower right corner: the window centred on it would stick out.
    owner.move(area.right() - 150, area.bottom() - 100);
    QCoreApplication::processEvents();
    QDialog dialog(&owner);
    dialog.resize(300, 260);
    dialog.show();
    QCoreApplication::processEvents();
    expectOnScreen(dialog, area);

    // A window that placed itself off the screen comes back onto it.
    QWidget moved(nullptr, Qt::Window);
    moved.resize(200, 100);
    moved.move(area.left() - 500, area.bottom() + 50);
    moved.show();
    QCoreApplication::processEvents();
    expectOnScreen(moved, area);
    MoveForm(&moved, QPoint(area.right() - 20, area.top() - 80));
    expectOnScreen(moved, area);

    // Larger than the screen: made as large as the screen holds.
    QWidget large(nullptr, Qt::Window);
    large.resize(area.width() + 300, area.height() + 200);
    large.show();
    QCoreApplication::processEvents();
    expectOnScreen(large, area);
    EXPECT_LE(large.frameGeometry().height(), area.height());
}

TEST(Forms, UnloadByNameAndAll)
{
    QWidget a, b, c;
    a.setObjectName("frm_XMP");
    b.setObjectName("frm_xmp");
    c.setObjectName("Other");
    for (QWidget* w : {&a, &b, &c})
        w->show();
    EXPECT_TRUE(UnloadFormByName("frm_XMP"));
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(UnloadFormByName("NoSuchForm"));
    UnloadAllForms(&c);
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(c.isVisible());
}

TEST(Forms, StatusBarText)
{
    QStatusBar bar;
    WriteSbBar(&bar, "ready", 0);
    EXPECT_EQ(bar.currentMessage(), "ready");
    WriteSbBar(&bar, "panel", 2);
    EXPECT_EQ(bar.currentMessage(), "ready");
    WriteSbBar(&bar, "", 0);
    EXPECT_EQ(bar.currentMessage(), "");
}

TEST(ControlArrays, CheckMasksAndOptions)
{
    QWidget host;
    QButtonGroup checks;
    checks.setExclusive(false);
    for (int i = 0; i < 3; ++i)
        checks.addButton(new QCheckBox(&host), i);
    checks.button(1)->setChecked(true);
    SetCheckMask(checks, 5);
    EXPECT_TRUE(checks.button(0)->isChecked());
    EXPECT_FALSE(checks.button(1)->isChecked());
    EXPECT_TRUE(checks.button(2)->isChecked());
    EXPECT_EQ(GetCheckMask(checks), 5);
    SetCheckMask(checks, 0);
    EXPECT_EQ(GetCheckMask(checks), 0);

    // Elements 0 and 2 exist, 1 is missing.
    QButtonGroup options;
    options.addButton(new QRadioButton(&host), 0);
    options.addButton(new QRadioButton(&host), 2);
    EXPECT_EQ(GetOptionIndex(options), -1);
    SetOptionIndex(options, 2);
    EXPECT_EQ(GetOptionIndex(options), 2);
    SetOptionIndex(options, 1); // no such element
    EXPECT_EQ(GetOptionIndex(options), 2);
    SetOptionIndex(options, 0);
    EXPECT_EQ(GetOptionIndex(options), 0);
}

TEST(Grids, FindRowByFirstColumn)
{
    QStandardItemModel model(3, 2);
    model.setItem(0, 0, new QStandardItem(" a "));
    model.setItem(1, 0, new QStandardItem("b"));
    model.setItem(2, 0, new QStandardItem("b"));
    QTableView grid;
    grid.setModel(&model);
    EXPECT_EQ(FindSpreadRow(&grid, "b "), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
    EXPECT_EQ(FindSpreadRow(&grid, "a"), 1);
    EXPECT_EQ(FindSpreadRow(&grid, "c"), 0);
    EXPECT_EQ(grid.currentIndex().row(), 2);
}

TEST(FormHelpers, AutoScrollNearTheEdges)
{
    struct Case {
        int y, height, lines, pause;
    };
    for (const Case& c : {Case{0, 200, 0, 0}, Case{10, 200, -1, 5}, Case{100, 200, 0, 0}, Case{196, 200, 1, 2},
                          Case{200, 200, 0, 0}, Case{3, 4, 0, 0}}) {
        const auto step = AutoScrollDecision(c.y, c.height);
        EXPECT_EQ(step.lines, c.lines) << c.y << "/" << c.height;
        EXPECT_EQ(step.pauseMs, c.pause) << c.y << "/" << c.height;
    }
}

} // namespace ui_FormHelpersTest
using namespace ui_FormHelpersTest;

namespace ui_FormHelpersTest {

// F1 goes to the help hook and is taken; other keys go on to the window.
TEST(FormHelpers, HelpKeyIsTakenOtherKeysAreNot)
{
    QWidget form;
    const QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(HandleHelpKey(&form, &f1));
    EXPECT_FALSE(HandleHelpKey(&form, &enter));
}

} // namespace ui_FormHelpersTest
using namespace ui_FormHelpersTest;

namespace ui_FormHelpersTest {

// A key pressed with Alt, Ctrl or the system key types nothing into any kind of box, while what it commands still
// runs: a button's mnemonic (Alt+Y for "はい(&Y)"), a menu's shortcut, and the box's own standard editing keys. A letter
// alone types as before.
TEST(FormHelpers, AChordTypesNothingIntoAnyBoxAndItsCommandsStillRun)
{
    KeepChordsUntyped();
    struct Box {
        const char* name;
        std::function<QWidget*(QWidget* parent)> make;
        std::function<QString(QWidget*)> text;
    };
    const Box boxes[] = {
        {"QLineEdit", [](QWidget* p) { return new QLineEdit(p); },
         [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
        {"QPlainTextEdit", [](QWidget* p) { return new QPlainTextEdit(p); },
         [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
        {"QTextEdit", [](QWidget* p) { return new QTextEdit(p); },
         [](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText(); }},
        {"QComboBox",
         [](QWidget* p) {
             auto* combo = new QComboBox(p);
             combo->setEditable(true);
             return combo;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"QSpinBox",
         [](QWidget* p) {
             auto* spin = new QSpinBox(p);
             spin->setRange(0, 99999);
             return spin;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
    };
    const struct {
        const char* name;
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
    } chords[] = {
        {"Alt+Q", Qt::Key_Q, "q", Qt::AltModifier},
        {"Alt+5", Qt::Key_5, "5", Qt::AltModifier},
        {"Alt+Shift+Q", Qt::Key_Q, "Q", Qt::AltModifier | Qt::ShiftModifier},
        {"Ctrl+Alt+5", Qt::Key_5, "5", Qt::ControlModifier | Qt::AltModifier},
        {"Meta+5", Qt::Key_5, "5", Qt::MetaModifier},
        {"Ctrl+5 on the keypad", Qt::Key_5, "5", Qt::ControlModifier | Qt::KeypadModifier},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        QWidget* box = b.make(&form);
        auto* yes = new QPushButton(QStringLiteral("はい(&Y)"), &form);
        layout->addWidget(box);
        layout->addWidget(yes);
        QAction command(QStringLiteral("command"), &form);
        command.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7));
        form.addAction(&command);
        int pressed = 0;
        int commanded = 0;
        QObject::connect(yes, &QPushButton::clicked, [&pressed] { ++pressed; });
        QObject::connect(&command, &QAction::triggered, [&commanded] { ++commanded; });
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));

        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); // over what the box shows at first (a spin box's 0)
        QTest::keyClicks(box, "12");
        ASSERT_EQ(b.text(box), QStringLiteral("12"));
        for (const auto& chord : chords) {
            SCOPED_TRACE(chord.name);
            QTest::sendKeyEvent(QTest::Click, box, chord.key, QString::fromLatin1(chord.text), chord.modifiers);
            EXPECT_EQ(b.text(box), QStringLiteral("12"));
        }
        // The mnemonic and the shortcut run, typing nothing.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Y, QStringLiteral("y"), Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&pressed] { return pressed == 1; }, 2000)); // a mnemonic's click is animated
        QTest::keyClick(box, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(commanded, 1);
        EXPECT_EQ(b.text(box), QStringLiteral("12"));
        // The box's own editing keys: all selected and cut, then pasted back.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(b.text(box).isEmpty() || b.text(box) == QStringLiteral("0")) << b.text(box).toStdString();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(b.text(box), QStringLiteral("12"));
    }
}

// While an operation runs, the user's input reaches only what belongs to it: the window ShowModal showed (lifted
// for the operation) with what it holds and owns, its progress window, a control marked usable, and a window shown
// modal; the main window, its menus, its controls, its actions and its shortcuts take none, also when the key is pressed
// in a window that takes input. Before the operation and after it everything takes input.
TEST(FormHelpers, WhileAnOperationRunsOnlyItsOwnWindowsTakeInput)
{
    HoldInputWhileWorkRuns();
    QMainWindow main;
    QMenu* menu = main.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    QAction* command = menu->addAction(QStringLiteral("削除"));
    command->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8));
    command->setShortcutContext(Qt::ApplicationShortcut); // it would match whatever window is active
    auto* centre = new QWidget(&main);
    auto* layout = new QVBoxLayout(centre);
    auto* mainButton = new QPushButton(QStringLiteral("実行"), centre);
    auto* mainList = new QListWidget(centre);
    mainList->addItems({QStringLiteral("一"), QStringLiteral("二")});
    mainList->setCurrentRow(0);
    auto* stop = new QPushButton(QStringLiteral("中止"), centre);
    SetUsableInWork(stop);
    auto* beside = new QPushButton(QStringLiteral("閉じる"), centre); // no longer usable
    SetUsableInWork(beside);
    SetUsableInWork(beside, false);
    for (QWidget* w : std::initializer_list<QWidget*>{mainButton, mainList, stop, beside})
        layout->addWidget(w);
    main.setCentralWidget(centre);
    QShortcut mainKey(QKeySequence(Qt::Key_F9), &main, nullptr, nullptr, Qt::ApplicationShortcut);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    QDialog form(&main);
    auto* formButton = new QPushButton(QStringLiteral("OK"), &form);
    QAction formAction(QStringLiteral("実行"), &form);
    form.addAction(&formAction);
    QDialog owned(&form);         // a window the form owns
    QMenu popup(&form);           // a pop-up of the form
    frm_Progress progress(&main); // the operation's progress window
    QDialog question(&main);      // a question asked meanwhile
    question.setWindowModality(Qt::ApplicationModal);
    QDialog other(&main); // a window beside the main window

    const struct {
        const char* name;
        const QObject* receiver;
        bool taken; // while the operation runs
    } cases[] = {
        {"the main window", &main, false},
        {"a button of the main window", mainButton, false},
        {"the main window's list", mainList->viewport(), false},
        {"the main window's menu bar", main.menuBar(), false},
        {"the main window's menu", menu, false},
        {"an action of the main window's menu", command, false},
        {"a shortcut of the main window", &mainKey, false},
        {"a window beside the main window", &other, false},
        {"a control no longer marked usable", beside, false},
        {"a control marked usable", stop, true},
        {"the form", &form, true},
        {"a button of the form", formButton, true},
        {"an action of the form", &formAction, true},
        {"a window the form owns", &owned, true},
        {"a pop-up of the form", &popup, true},
        {"the progress window", &progress, true},
        {"the progress window's stop", progress.Cmd_Cancel, true},
        {"a modal question", &question, true},
    };
    int mainClicks = 0;
    int formClicks = 0;
    int stopClicks = 0;
    int commands = 0;
    int mainKeys = 0;
    QObject::connect(mainButton, &QPushButton::clicked, [&] { ++mainClicks; });
    QObject::connect(formButton, &QPushButton::clicked, [&] { ++formClicks; });
    QObject::connect(stop, &QPushButton::clicked, [&] { ++stopClicks; });
    QObject::connect(command, &QAction::triggered, [&] { ++commands; });
    QObject::connect(&mainKey, &QShortcut::activated, [&] { ++mainKeys; });
    const auto clickRow = [mainList](int row) {
        QTest::mouseClick(mainList->viewport(), Qt::LeftButton, {},
                          mainList->visualItemRect(mainList->item(row)).center());
    };

    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        for (const auto& c : cases)
            EXPECT_TRUE(TakesInputNow(c.receiver)) << "before: " << c.name;
        {
            RunningWork work(QStringLiteral("書出し"));
            EXPECT_EQ(form.windowModality(), Qt::NonModal);
            // The form lifted: nothing holds the main window back, and a window is active for the shortcuts to match.
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            for (const auto& c : cases)
                EXPECT_EQ(TakesInputNow(c.receiver), c.taken) << c.name;
            // Through the windows.
            QTest::mouseClick(mainButton, Qt::LeftButton);
            clickRow(1);
            QTest::mouseClick(main.menuBar(), Qt::LeftButton, {},
                              main.menuBar()->actionGeometry(menu->menuAction()).center());
            EXPECT_FALSE(QApplication::activePopupWidget());
            QTest::keyClick(mainButton, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
            QTest::keyClick(formButton, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier); // pressed in the form
            QTest::keyClick(formButton, Qt::Key_F9);
            QTest::mouseClick(formButton, Qt::LeftButton);
            QTest::mouseClick(stop, Qt::LeftButton);
            QTest::mouseClick(progress.Cmd_Cancel, Qt::LeftButton);
            EXPECT_EQ(mainClicks, 0);
            EXPECT_EQ(mainList->currentRow(), 0);
            EXPECT_EQ(commands, 0);
            EXPECT_EQ(mainKeys, 0);
            EXPECT_EQ(formClicks, 1);
            EXPECT_EQ(stopClicks, 1);
            EXPECT_TRUE(progress.state().stopRequested());
        }
        EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
        for (const auto& c : cases)
            EXPECT_TRUE(TakesInputNow(c.receiver)) << "after: " << c.name;
        form.done(QDialog::Accepted);
    });
    progress.show();
    ShowModal(form);
    EXPECT_TRUE(ran);
    // Once it has ended, the main window takes the user's input again.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(mainButton, Qt::LeftButton);
    clickRow(1);
    QTest::keyClick(mainButton, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(mainButton, Qt::Key_F9);
    EXPECT_EQ(mainClicks, 1);
    EXPECT_EQ(mainList->currentRow(), 1);
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(mainKeys, 1);
}

// A question asked while an operation runs takes the user's input in the pop-ups it opens too: the list a name box
// offers as the user types (the completion of a file dialog's name, a pop-up of no parent that the keys reach first)
// and a choice box's list. Typed through the question's window, as a user types, each key reaches the box, and
// Escape closes the pop-up; were they dropped the question could not be answered and the operation would wait on it
// for ever.
TEST(FormHelpers, AQuestionAskedWhileAnOperationRunsTakesInputInItsPopUps)
{
    HoldInputWhileWorkRuns();
    QMainWindow main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    enum class Kind { Completion, ChoiceList };
    for (const Kind kind : {Kind::Completion, Kind::ChoiceList}) {
        SCOPED_TRACE(kind == Kind::Completion ? "completion" : "choice list");
        QDialog question(&main);
        auto* layout = new QVBoxLayout(&question);
        auto* name = new QLineEdit(&question);
        auto* completer = new QCompleter(QStringList{QStringLiteral("abc"), QStringLiteral("abd")}, name);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        name->setCompleter(completer);
        auto* choice = new QComboBox(&question);
        choice->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
        layout->addWidget(name);
        layout->addWidget(choice);
        bool ran = false;
        QString typed;
        int chosen = -1;
        bool popUpLeft = true;
        QTimer::singleShot(0, [&] {
            ran = true;
            QWindow* window = question.windowHandle();
            if (!QTest::qWaitForWindowActive(&question) || !window) {
                ADD_FAILURE() << "the question is not active";
                question.reject();
                return;
            }
            if (kind == Kind::Completion) {
                name->setFocus();
                QTest::keyClick(window, Qt::Key_A);
                QTest::qWait(50);
                EXPECT_TRUE(completer->popup()->isVisible()); // the keys reach it first from now on
                QTest::keyClick(window, Qt::Key_B);
                QTest::keyClick(window, Qt::Key_D);
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                choice->setFocus();
                choice->showPopup();
                QTest::qWait(50);
                EXPECT_TRUE(QApplication::activePopupWidget());
                QTest::keyClick(window, Qt::Key_Down);
                QTest::keyClick(window, Qt::Key_Return);
            }
            QTest::qWait(50);
            typed = name->text();
            chosen = choice->currentIndex();
            popUpLeft = QApplication::activePopupWidget() != nullptr;
            if (QWidget* popUp = QApplication::activePopupWidget())
                popUp->close();
            question.reject();
        });
        {
            RunningWork work(QStringLiteral("書出し"));
            ShowModal(question);
        }
        EXPECT_TRUE(ran);
        EXPECT_FALSE(popUpLeft);
        if (kind == Kind::Completion)
            EXPECT_EQ(typed, QStringLiteral("abd"));
        else
            EXPECT_EQ(chosen, 1);
    }
}

// The space bar with Ctrl is the selection key and nothing else: in a list that selects many items it takes the
// current item into the selection and out of it again (the tick of a checkable item untouched), while a list that
// selects one keeps its choice, and a button, a check box, an option button and a box with a tick are not pressed;
// with Alt or the system key it does nothing anywhere. The space bar alone still presses and ticks.
TEST(FormHelpers, CtrlSpaceSelectsInAListAndPressesNothing)
{
    KeepChordsUntyped();
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* many = new QListWidget(&form);
    many->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* one = new QListWidget(&form);
    for (QListWidget* list : {many, one})
        for (const char* text : {"一", "二", "三"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(text), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    auto* button = new QPushButton(QStringLiteral("実行"), &form);
    auto* check = new QCheckBox(QStringLiteral("確認"), &form);
    auto* option = new QRadioButton(QStringLiteral("選択"), &form);
    auto* group = new QGroupBox(QStringLiteral("枠"), &form);
    group->setCheckable(true);
    group->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{many, one, button, check, option, group})
        layout->addWidget(w);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // A selection of many: the first item chosen, the current moved to the second with Ctrl+Down (not chosen), then
    // Ctrl+Space twice.
    many->setFocus();
    many->setCurrentRow(0);
    QTest::keyClick(many, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(many->currentRow(), 1);
    ASSERT_EQ(many->selectedItems().size(), 1);
    QTest::keyClick(many, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(many->selectedItems().size(), 2);
    EXPECT_TRUE(many->item(1)->isSelected());
    QTest::keyClick(many, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(many->selectedItems().size(), 1);
    EXPECT_FALSE(many->item(1)->isSelected());
    for (const Qt::KeyboardModifiers chord :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
          Qt::ControlModifier | Qt::AltModifier})
        QTest::keyClick(many, Qt::Key_Space, chord);
    EXPECT_EQ(many->selectedItems().size(), 1);
    for (int r = 0; r < many->count(); ++r)
        EXPECT_EQ(many->item(r)->checkState(), Qt::Unchecked) << r;

    // A selection of one: its choice stays.
    one->setFocus();
    one->setCurrentRow(2);
    for (const Qt::KeyboardModifiers chord :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier})
        QTest::keyClick(one, Qt::Key_Space, chord);
    EXPECT_EQ(one->selectedItems(), QList<QListWidgetItem*>{one->item(2)});
    EXPECT_EQ(one->item(2)->checkState(), Qt::Unchecked);

    // Pressed, ticked, chosen nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{button, check, option, group}) {
        w->setFocus();
        for (const Qt::KeyboardModifiers chord :
             {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier,
              Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier)})
            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Select})
                QTest::keyClick(w, key, chord);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(option->isChecked());
    EXPECT_FALSE(group->isChecked());

    // The space bar alone, as before.
    check->setFocus();
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
}

} // namespace ui_FormHelpersTest
using namespace ui_FormHelpersTest;

// The program's icon is the picture installed with it, drawn at the usual sizes; without the file there is none.
TEST(ProgramIconTest, DrawnFromTheInstalledPicture)
{
    testsupport::CleanState state;
    platform::setProgramFolder(testsupport::builtProgramFolder());
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_FALSE(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8).alpha() == 0);
    platform::setProgramFolder(state.dir());
    EXPECT_TRUE(ProgramIcon().isNull());
}
