/*
 * Drives the start menu window frm_Menu offscreen: its tabs of standards, the recent album list,
 * opening other files and templates, the catalogue window frm_Choice, closing, sizing and the news
 * panel. The tests click choices and list lines the way a user does, answer the path and message
 * dialogs through the fixture's scripted seam, and then read the StartMenuResult. The result only
 * describes the choice; global state and the AlbumSession change only when ApplyStartMenuResult is
 * called with it. The catalogue tests run their work from a zero-delay timer, because the
 * catalogue is shown modally and blocks the call that opens it.
 */
#include "album/AlbumSession.h"
#include "platform/SettingsStore.h"
#include "startmenu/RecentFiles.h"
#include "startmenu/StartMenu.h"
#include "startmenu/frm_Choice.h"
#include "startmenu/frm_Menu.h"

#include "StartMenuFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace startmenu_StartMenuWindowTest {

using startmenu_test::StartMenuFixture;
using namespace startmenu_test::names;


// ---- the window, driven offscreen ---------------------------------------------------------------------------

class StartMenuWindow : public StartMenuFixture {
protected:
    // Searches the lists of the five tabs for an exact line and returns the first tab that holds
    // it, or -1.
    static int tabOf(frm_Menu& menu, const QString& templateName)
    {
        for (int i = 0; i < 5; ++i)
            if (!menu.lstYoryo[i]->findItems(templateName, Qt::MatchExactly).isEmpty())
                return i;
        return -1;
    }
    // Selects a standard the way the user does: its tab, then its line.
    static void selectStandard(frm_Menu& menu, const QString& templateName)
    {
        const int tab = tabOf(menu, templateName);
        // An assertion inside a void helper returns only from the helper, so the calling test goes
        // on after a failure.
        ASSERT_GE(tab, 0) << templateName.toStdString();
        // The tab is made current before its line is set, so the selected line belongs to the list
        // that is shown.
        menu.VSTab->setCurrentIndex(tab);
        menu.lstYoryo[tab]->setCurrentItem(menu.lstYoryo[tab]->findItems(templateName, Qt::MatchExactly).first());
    }
    // The radio button is clicked rather than checked directly, so the window's click handlers
    // run.
    static void choose(frm_Menu& menu, int k) { menu.opt_Choice[k]->click(); }
};

TEST_F(StartMenuWindow, LoadsTabsRecentListAndCaption)
{
    // These paths do not exist, yet the list still shows them, newest first.
    for (const char* p : {"/gone/a.qma", "/gone/b.qma"})
        SetUsedFileInfo(p);
    frm_Menu menu("");
    menu.show();
    EXPECT_TRUE(menu.opt_Choice[0]->isChecked());
    EXPECT_EQ(menu.VSTab->currentIndex(), 0);
    EXPECT_EQ(menu.lstYoryo[0]->currentItem()->text(), kH28);
    // Tab titles come from the window itself, not from the status file.
    EXPECT_EQ(menu.VSTab->tabText(2), QStringLiteral("都道府県・市"));
    // In the default edition the customer standard is left out of the fifth tab.
    EXPECT_TRUE(menu.lstYoryo[4]->findItems(kCustomer, Qt::MatchExactly).isEmpty());
    EXPECT_EQ(Glob().StandardList.size(), 5);
    EXPECT_EQ(menu.lst_Saved0->count(), 2);
    EXPECT_EQ(menu.lst_Saved0->item(0)->text(), "/gone/b.qma");
    EXPECT_TRUE(menu.windowTitle().endsWith(QStringLiteral(" メニュー")));
    // Under choice 0 the recent list and the file box are disabled. Choosing recent albums enables
    // the list, disables the tabs and unchecks choice 0.
    EXPECT_FALSE(menu.lst_Saved0->isEnabled());
    EXPECT_FALSE(menu.txt_FileName->isEnabled());
    choose(menu, StartChoice::RecentAlbum);
    EXPECT_TRUE(menu.lst_Saved0->isEnabled());
    EXPECT_FALSE(menu.VSTab->isEnabled());
    EXPECT_FALSE(menu.opt_Choice[0]->isChecked());
}

// edition is the edition passed to the window; resultEdition is the edition expected in its
// result.
struct NewAlbumCase {
    const char* templateName;
    const char* commandLine;
    const char* edition;
    const char* env;
    bool general;
    const char* resultEdition;
};

class StartMenuNewAlbum : public StartMenuWindow, public ::testing::WithParamInterface<NewAlbumCase> {};

TEST_P(StartMenuNewAlbum, GivesModeEnvironmentAndKind)
{
    const NewAlbumCase& c = GetParam();
    StartMenuContext context;
    context.commandLine = c.commandLine;
    context.editionCode = c.edition;
    frm_Menu menu(context);
    menu.show();
    selectStandard(menu, QString::fromUtf8(c.templateName));
    // The path is answered without an extension, so the result gains .qmb or .qma according to the
    // album's kind.
    seam.answerSave(albums + "/new");
    menu.cmd_OK->click();
    // A successful OK hides the menu.
    ASSERT_FALSE(menu.isVisible());
    const StartMenuResult& r = menu.result();
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.choice, StartChoice::NewAlbum);
    EXPECT_EQ(r.albumOpenMode, 0);
    EXPECT_EQ(r.envFileName, c.env);
    EXPECT_EQ(r.isGeneralAlbum, c.general);
    EXPECT_EQ(r.editionCode, c.resultEdition);
    EXPECT_EQ(r.albumFilePath, albums + (c.general ? "/new.qmb" : "/new.qma"));
    EXPECT_EQ(r.albumTitleName, "new");
    // Nothing is set before the caller applies the answer.
    AlbumSession session;
    // The open mode is set to another value first, so the test can see ApplyStartMenuResult reset
    // it to 0.
    session.setOpenMode(OpenMode::Reenter);
    EXPECT_EQ(Glob().EnvFileName, "");
    EXPECT_EQ(session.albumTitleName(), "");
    ApplyStartMenuResult(r, session);
    EXPECT_EQ(Glob().EnvFileName, c.env);
    EXPECT_EQ(session.isGeneralAlbum(), c.general);
    EXPECT_EQ(session.editionCode(), c.resultEdition);
    EXPECT_EQ(session.openMode(), 0);
    EXPECT_EQ(session.albumTitleName(), "new");
}

// In the last case, edition "11" with the command line ",ZOZUDAZ," gives edition "12" in the
// result.
INSTANTIATE_TEST_SUITE_P(
    Standards, StartMenuNewAlbum,
    ::testing::Values(NewAlbumCase{"国交 H22", "", "0", "OrvaneA.env", false, "0"},
                      NewAlbumCase{"農水 H31", "", "0", "OrvaneB.env", false, "0"},
                      NewAlbumCase{"一般写真アルバム", "", "0", "OrvaneI.env", true, "0"},
                      NewAlbumCase{"Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版", ",ZOZUDAZ,", "11",
                                   "OrvaneC.env", true, "12"}));

TEST_F(StartMenuWindow, CustomerStandardAsksWithItsOwnRequest)
{
    StartMenuContext context;
    context.commandLine = "ZEDEDUZ";
    context.editionCode = "11";
    frm_Menu menu(context);
    selectStandard(menu, kCustomer);
    // For the customer standard, an album file that already exists is still accepted. The typed
    // path becomes the new album request, and the edition stays "11".
    testsupport::writeFile(albums + "/taken.qmb", "x");
    seam.answerSave(albums + "/taken.qmb");
    ASSERT_TRUE(menu.acceptChoice());
    EXPECT_EQ(seam.fileDialogs()[0].title, kNewAlbumRequestTitle);
    EXPECT_EQ(menu.result().newAlbumRequest, albums + "/taken.qmb");
    EXPECT_EQ(menu.result().editionCode, "11");
}

TEST_F(StartMenuWindow, CancelledPathKeepsTheMenuOpen)
{
    frm_Menu menu("");
    menu.show();
    selectStandard(menu, kH22);
    // No save answer is scripted, so nothing is chosen and the menu stays visible.
    menu.cmd_OK->click(); // the path dialog is cancelled
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.result().choice, StartChoice::None);
    // Once the line is deselected, accepting again is refused with the no-standard message.
    menu.lstYoryo[0]->clearSelection();
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts(), QStringList({kNoStandardText}));
}

TEST_F(StartMenuWindow, RecentAlbum)
{
    const QString current = currentAlbum("site.qma");
    const QString general = album("gen.qmb", "Version=\"16.0.1\"");
    const QString old = album("old.qma", "TemplateName=\"x\"");
    // The newest entry comes first, so the rows are current (0), general (1) and old (2).
    for (const QString& p : {old, general, current})
        SetUsedFileInfo(p);
    frm_Menu menu("");
    menu.show();
    choose(menu, StartChoice::RecentAlbum);

    menu.lst_Saved0->setCurrentRow(2); // old.qma
    // An album whose root carries only a template name and no version is refused with the
    // old-format message.
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts(), QStringList({kOldFormatText}));

    menu.lst_Saved0->setCurrentRow(1); // gen.qmb
    ASSERT_TRUE(menu.acceptChoice());
    // Open mode 1 means an existing album. The general album's environment is Orvane2.env.
    EXPECT_EQ(menu.result().albumOpenMode, 1);
    EXPECT_EQ(menu.result().envFileName, "Orvane2.env");
    EXPECT_TRUE(menu.result().isGeneralAlbum);
    EXPECT_EQ(menu.result().albumFilePath, general);
    EXPECT_EQ(menu.result().albumTitleName, "gen");

    // A second window starts from the saved list. The mode file from the album's standard
    // definition is set only when the result is applied.
    frm_Menu again("");
    choose(again, StartChoice::RecentAlbum);
    again.lst_Saved0->setCurrentRow(0); // site.qma, with its standard definition
    ASSERT_TRUE(again.acceptChoice());
    EXPECT_FALSE(again.result().isGeneralAlbum);
    EXPECT_EQ(Glob().KensaModeFile, "");
    AlbumSession session;
    EXPECT_TRUE(ApplyStartMenuResult(again.result(), session));
    EXPECT_EQ(Glob().KensaModeFile, "MLIT_A.xml");
    EXPECT_EQ(Glob().EnvFileName, "Orvane2.env");
    EXPECT_EQ(session.openMode(), 1);
}

// "最近開いたファイルを開く" offers OK only once a line is chosen: without one there is nothing to open and nothing
// to say about a file; the other choices keep it.
TEST_F(StartMenuWindow, RecentAlbumWithoutALineOffersNoOk)
{
    const QString current = currentAlbum("site.qma");
    SetUsedFileInfo(current);
    frm_Menu menu("");
    menu.show();
    // OK starts enabled under choice 0 and is disabled once recent albums is chosen with no line
    // selected.
    EXPECT_TRUE(menu.cmd_OK->isEnabled());
    choose(menu, StartChoice::RecentAlbum);
    EXPECT_FALSE(menu.cmd_OK->isEnabled());
    // Neither the mouse nor the Return key reaches OK while it is disabled, so no message and no
    // choice result.
    QTest::mouseClick(menu.cmd_OK, Qt::LeftButton);
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_EQ(menu.result().choice, StartChoice::None);

    // A line chosen with a click: OK opens it.
    const QRect line = menu.lst_Saved0->visualItemRect(menu.lst_Saved0->item(0));
    // A click at the centre of the first line selects it.
    QTest::mouseClick(menu.lst_Saved0->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    EXPECT_TRUE(menu.cmd_OK->isEnabled());
    // Its selection taken away again (Ctrl+click): no OK.
    QTest::mouseClick(menu.lst_Saved0->viewport(), Qt::LeftButton, Qt::ControlModifier, line.center());
    EXPECT_FALSE(menu.cmd_OK->isEnabled());
    // Any other choice enables OK again whatever the recent list holds.
    choose(menu, StartChoice::OtherFile);
    EXPECT_TRUE(menu.cmd_OK->isEnabled());
    choose(menu, StartChoice::RecentAlbum);
    QTest::mouseClick(menu.lst_Saved0->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    ASSERT_TRUE(menu.cmd_OK->isEnabled());
    QTest::mouseClick(menu.cmd_OK, Qt::LeftButton);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_EQ(menu.result().albumFilePath, current);
}

TEST_F(StartMenuWindow, RecentEntryWhoseFileIsGone)
{
    const QString current = currentAlbum("site.qma");
    // The entry added last, the current album, sits at row 0, so the missing file sits at row 1.
    SetUsedFileInfo(albums + "/gone.qma");
    SetUsedFileInfo(current);
    frm_Menu menu("");
    menu.show();
    choose(menu, StartChoice::RecentAlbum);
    menu.lst_Saved0->setCurrentRow(1);
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts(), QStringList({kRecentMissingText}));

    // Clicking it offers to remove it; No keeps it, Yes removes it from the list and the file.
    seam.clear();
    seam.answer(MsgResult::No);
    // The click is emitted directly, so the removal question is asked even though no real mouse
    // event takes place.
    emit menu.lst_Saved0->itemClicked(menu.lst_Saved0->item(1));
    EXPECT_EQ(menu.lst_Saved0->count(), 2);
    seam.answer(MsgResult::Yes);
    emit menu.lst_Saved0->itemClicked(menu.lst_Saved0->item(1));
    // Both answers asked the same question under the "確認" title. Only Yes removed the line from
    // the window and from the list file.
    EXPECT_EQ(seam.texts(), QStringList({kRemoveRecentQuestion, kRemoveRecentQuestion}));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
    ASSERT_EQ(menu.lst_Saved0->count(), 1);
    EXPECT_EQ(menu.lst_Saved0->item(0)->text(), current);
    EXPECT_FALSE(testsupport::readFile(UsedFilePath()).contains("gone"));
    // An existing file asks nothing.
    seam.clear();
    // A line whose file exists is opened without any question.
    emit menu.lst_Saved0->itemClicked(menu.lst_Saved0->item(0));
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(StartMenuWindow, ClearHistory)
{
    SetUsedFileInfo("/x/a.qma");
    SetUsedFileInfo("/x/b.qma");
    frm_Menu menu("");
    seam.answer(MsgResult::No);
    // The clear link asks first. No keeps both lines, and Yes empties the window's list and leaves
    // the list file empty.
    emit menu.lbl_Clear0->linkActivated("clear");
    EXPECT_EQ(menu.lst_Saved0->count(), 2);
    seam.answer(MsgResult::Yes);
    emit menu.lbl_Clear0->linkActivated("clear");
    EXPECT_EQ(seam.texts(), QStringList({kClearRecentQuestion, kClearRecentQuestion}));
    EXPECT_EQ(menu.lst_Saved0->count(), 0);
    EXPECT_TRUE(testsupport::readFile(UsedFilePath()).isEmpty());
}

TEST_F(StartMenuWindow, OtherAlbumFile)
{
    const QString general = album("gen.qmb", "Version=\"16.0.1\"");
    const QString customer = album("c.qma", "Version=\"1\" TemplateName=\"" + kCustomer + "\"");
    frm_Menu menu("");
    menu.show();
    choose(menu, StartChoice::OtherFile);
    EXPECT_TRUE(menu.txt_FileName->isEnabled());

    seam.answerOpen({general});
    // The browse button opens the album dialog and writes the chosen file into the box.
    menu.cmd_Ref->click();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("アルバムを開く"));
    EXPECT_EQ(menu.txt_FileName->text(), general);

    // An album of the customer standard is refused in every edition.
    menu.txt_FileName->setText(customer);
    // A customer-standard album is refused even though the file reads correctly.
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts(), QStringList({kCustomerFileText}));

    // The leading space is dropped: the result holds the path without it.
    menu.txt_FileName->setText(" " + general);
    menu.cmd_OK->click();
    ASSERT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.result().choice, StartChoice::OtherFile);
    EXPECT_EQ(menu.result().albumOpenMode, 1);
    EXPECT_EQ(menu.result().envFileName, "Orvane2.env");
    EXPECT_TRUE(menu.result().isGeneralAlbum);
    EXPECT_EQ(menu.result().albumFilePath, general);
}

TEST_F(StartMenuWindow, TemplateFile)
{
    const QString templ = album("user.qmt", "Version=\"16.0.1\" TemplateName=\"国交 H22\"");
    frm_Menu menu("");
    choose(menu, StartChoice::Template);
    seam.answerOpen({});
    // An empty open answer cancels the dialog; the box stays empty, and accepting asks for a file
    // name.
    menu.cmd_Ref->click(); // cancelled: the box stays empty
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("テンプレートを開く"));
    EXPECT_TRUE(seam.fileDialogs()[0].filter.contains("*.qmt"));
    EXPECT_EQ(menu.txt_FileName->text(), "");
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("ファイル名を指定してください。")}));

    menu.txt_FileName->setText(templ);
    ASSERT_TRUE(menu.acceptChoice());
    // Open mode 2 means a template. It is not a general album, and its environment is Orvane2.env.
    EXPECT_EQ(menu.result().albumOpenMode, 2);
    EXPECT_EQ(menu.result().envFileName, "Orvane2.env");
    EXPECT_FALSE(menu.result().isGeneralAlbum);
    EXPECT_EQ(menu.result().albumFilePath, templ);
}

// Choice 3 opens the catalogue at once; the test works the catalogue window while it is shown modally.
TEST_F(StartMenuWindow, StandardsCatalogue)
{
    frm_Menu menu("");
    menu.show();
    bool seen = false;
    // The timer fires inside the modal loop that the catalogue choice starts, so the catalogue is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* choice = qobject_cast<frm_Choice*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        // seen proves the lambda ran; without it a missing dialog would pass silently.
        seen = true;
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("新規作成　適用要領・基準選択"));
        EXPECT_EQ(choice->lst_Category->count(), 2);
        EXPECT_EQ(choice->lst_Section->currentItem()->text(), QStringLiteral("土木工事"));
        // The item without a template of an offered environment is listed too.
        ASSERT_EQ(choice->lst_Item->count(), 2);
        EXPECT_EQ(choice->lst_Item->item(0)->text(), QStringLiteral("国交 工事 H22"));
        // The set button stays disabled until an item is clicked.
        EXPECT_FALSE(choice->cmd_Set->isEnabled());
        emit choice->lst_Item->itemClicked(choice->lst_Item->item(0));
        EXPECT_TRUE(choice->cmd_Set->isEnabled());
        // The first set has no save answer, so it is cancelled. The second has an answer and
        // closes both windows.
        choice->cmd_Set->click(); // the path dialog is cancelled: the catalogue stays
        EXPECT_TRUE(choice->isVisible());
        seam.answerSave(albums + "/catalogue");
        choice->cmd_Set->click();
    });
    choose(menu, StartChoice::Catalogue);
    ASSERT_TRUE(seen);
    ASSERT_FALSE(menu.isVisible());
    const StartMenuResult& r = menu.result();
    EXPECT_EQ(r.choice, StartChoice::Catalogue);
    EXPECT_EQ(r.albumOpenMode, 0);
    EXPECT_EQ(r.envFileName, "OrvaneA.env");
    EXPECT_FALSE(r.isGeneralAlbum);
    EXPECT_EQ(r.albumFilePath, albums + "/catalogue.qma");
    // The result carries the probed definition. Applying it sets the mode file, the kind and the
    // photo standard from that definition.
    ASSERT_TRUE(r.probe.definition);
    AlbumSession session;
    EXPECT_TRUE(ApplyStartMenuResult(r, session));
    EXPECT_EQ(Glob().KensaModeFile, "MLIT_A.xml");
    EXPECT_EQ(Glob().KensaKind, "koji");
    EXPECT_EQ(Glob().KensaPhotoStandard, "YORYO_PHOTO_A.xml");
    EXPECT_EQ(Glob().EnvFileName, "OrvaneA.env");
    EXPECT_EQ(r.newAlbumRequest, albums + "/catalogue");
    EXPECT_EQ(session.albumTitleName(), "catalogue");
}

// The catalogue's lists show their longest names whole, also those of a category not shown first: no name runs
// under the list's edge or needs its horizontal scroll bar.
TEST_F(StartMenuWindow, TheCatalogueListsShowTheirLongestNamesWhole)
{
    const QString longSection = QStringLiteral("農業農村整備事業（農地整備・水利施設）業務");
    const QString longItem = QStringLiteral("農林水産省 農業農村整備事業 工事完成図書の電子納品要領 平成31年3月版");
    // A definition with a long display name is written so the item list must widen to show it.
    definition("MAFF_LONG.xml", "koji", longItem, "<photo>YORYO_PHOTO_B.xml</photo>");
    modeList(QStringLiteral("<ModeList><Category Name=\"国土交通省\"><Section Name=\"土木工事\">"
                            "<Item Offered=\"1\" EnvFile=\"MLIT_A.xml\"/></Section></Category>"
                            "<Category Name=\"農林水産省\"><Section Name=\"%1\">"
                            "<Item Offered=\"1\" EnvFile=\"MAFF_B.xml\"/><Item Offered=\"1\" EnvFile=\"MAFF_LONG.xml\"/>"
                            "</Section></Category></ModeList>")
                 .arg(longSection));
    frm_Menu menu("");
    menu.show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* choice = qobject_cast<frm_Choice*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        seen = true;
        // The second category is chosen after the window is open, and the pending events are
        // processed so its lists refill and resize before being measured.
        choice->lst_Category->setCurrentRow(1);
        QCoreApplication::processEvents();
        ASSERT_EQ(choice->lst_Item->count(), 2);
        for (const auto& [list, text] : {std::pair{choice->lst_Section, longSection}, std::pair{choice->lst_Item, longItem}}) {
            // Each list's viewport is at least as wide as the text's advance in the list's own
            // font, and no horizontal scroll bar shows.
            EXPECT_GE(list->viewport()->width(), QFontMetrics(list->font()).horizontalAdvance(text)) << text.toStdString();
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << text.toStdString();
        }
        // Closing the catalogue ends its modal loop, so choose returns.
        choice->cmd_Close->click();
    });
    choose(menu, StartChoice::Catalogue);
    EXPECT_TRUE(seen);
}

TEST_F(StartMenuWindow, ClosingTheCatalogueKeepsTheMenu)
{
    frm_Menu menu("");
    menu.show();
    QTimer::singleShot(0, [&] {
        auto* choice = qobject_cast<frm_Choice*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        // Closing the catalogue without a choice keeps the menu shown with no choice.
        choice->cmd_Close->click();
    });
    choose(menu, StartChoice::Catalogue);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.result().choice, StartChoice::None);

    // A catalogue that does not load keeps the menu open after the reader's message.
    testsupport::writeFile(data + "/Def/ModeList.xml", "<broken");
    seam.clear();
    // The catalogue choice is still selected, so accepting reads the broken file again and gives
    // the reader's single message.
    EXPECT_FALSE(menu.acceptChoice());
    EXPECT_EQ(seam.texts().size(), 1);
}

// "終了", Escape and the window's close box all end the program.
TEST_F(StartMenuWindow, EndEscapeAndCloseBox)
{
    frm_Menu ended("");
    ended.show();
    ended.cmdEnd->click();
    EXPECT_FALSE(ended.isVisible());
    EXPECT_TRUE(ended.result().quit);

    frm_Menu escaped("");
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_TRUE(escaped.result().quit);

    frm_Menu closed("");
    closed.show();
    // The window offers a close box, and close() is accepted, giving a quit result like "終了".
    EXPECT_TRUE(closed.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(closed.close());
    EXPECT_TRUE(closed.result().quit);
}

// The menu is as large as its content within the screen: every standard's name whole, all five tabs in sight; when
// the screen is too short the content scrolls and OK and "終了" stay inside the window.
TEST_F(StartMenuWindow, FitsItsContentIntoTheScreen)
{
    for (const char* size : {"11", "24"}) {
        // Two font sizes are tried, so the same checks cover both a small layout and a large one.
        Glob().SystemSettings[Setting::FontSize] = QLatin1String(size);
        frm_Menu menu("");
        menu.show();
        // Waiting for the window to be exposed lets the geometry settle before it is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const QRect screen = menu.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(menu.frameGeometry())) << size;
        for (QWidget* button : std::initializer_list<QWidget*>{menu.cmd_OK, menu.cmdEnd, menu.chk}) {
            // Each button's rectangle is mapped into the menu's coordinates before being compared
            // with the menu's rectangle.
            const QRect r(button->mapTo(&menu, QPoint(0, 0)), button->size());
            EXPECT_TRUE(menu.rect().contains(r)) << size;
        }
        QTabBar* tabs = menu.VSTab->tabBar();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << size << " tab " << i;
        for (int i = 0; i < 5; ++i) {
            // Each tab is made current and the pending events processed, so its list has a real
            // viewport width. sizeHintForColumn(0) is the width of the list's widest line.
            menu.VSTab->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QListWidget* list = menu.lstYoryo[i];
            EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << size << " tab " << i;
        }
    }
}

TEST_F(StartMenuWindow, NewsPanelSetting)
{
    // Without a news address the panel is no empty box, whatever the setting.
    {
        // With no news server set, the panel stays hidden and the checkbox stays unchecked.
        frm_Menu bare("");
        bare.show();
        EXPECT_FALSE(bare.chk->isChecked());
        EXPECT_FALSE(bare.Frame4->isVisible());
    }
    platform::SettingsStore("orv16").write("system", kNewsServerValue, "https://news.invalid/info");
    frm_Menu shown("");
    shown.show();
    EXPECT_FALSE(shown.chk->isChecked());
    EXPECT_TRUE(shown.Frame4->isVisible());
    const int fullHeight = shown.height();

    // Checking the box hides the panel, shrinks the window and stores "1" both in the global
    // settings and under OnlineChk in the settings store.
    shown.chk->click();
    EXPECT_FALSE(shown.Frame4->isVisible());
    EXPECT_LT(shown.height(), fullHeight);
    EXPECT_EQ(Glob().SystemSettings[Setting::NewsPanelHidden], "1");
    EXPECT_EQ(platform::SettingsStore("orv16").read("system", "OnlineChk"), "1");

    // A new window reads the stored setting, so it starts checked, without the panel and at the
    // shrunk height.
    frm_Menu hidden("");
    hidden.show();
    EXPECT_TRUE(hidden.chk->isChecked());
    EXPECT_FALSE(hidden.Frame4->isVisible());
    EXPECT_EQ(hidden.height(), shown.height());

    // The panel shows a page as text only: nothing the page refers to is loaded.
    EXPECT_FALSE(shown.WebBrowser->openLinks());
    // A request for a local image gives an invalid value, so the panel does not load it.
    EXPECT_FALSE(shown.WebBrowser->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
    // The page address is formed from the server value, and an empty server value gives an empty
    // address.
    EXPECT_EQ(NewsPageUrl(), "https://news.invalid/info/news.aspx");
    platform::SettingsStore("orv16").write("system", kNewsServerValue, "");
    EXPECT_EQ(NewsPageUrl(), "");
}

} // namespace startmenu_StartMenuWindowTest
using namespace startmenu_StartMenuWindowTest;
