// What is typed in the photo list and not yet ended with Enter is kept by every command. A title is typed into the
// 写真タイトル cell of a photo of a new album (the editor opened with F2 or a double click, the text typed key by key),
// then a command runs through the window, as a user reaches it: a button, a menu item, a key. Afterwards the photo
// holds the typed text, also once the album is closed and opened again, and no box was shown but the command's own
// question. The photo information window's steps and "閉じる" likewise keep what is typed in its attribute editor.
#include "AlbumLifecycleFixture.h"

#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/MultiLineTextBox.h"
#include "attributes/PhotoPropertyUI.h"
#include "attributes/PropertyCtl.h"
#include "attributes/PropertyListCtl.h"
#include "attributes/PropertyListPanel.h"
#include "attributes/frm_InputEditor.h"
#include "common/CommandTrace.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListRows.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/TempPhotoFolderCtl.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace mainwindow_TypedWorkTest {

const QString kTitle = QStringLiteral("写真タイトル");

// How the cell editor is opened.
enum class Opener { F2, DoubleClick };

class TypedWorkBase : public AlbumLifecycle {
public:
    // The parts the commands of the tables are reached through.
    AlbumUI& mainWindow() const { return *window; }
    ListPhotoFolderCtl* list() const { return window->ocxListPhotoFolder(); }
    CellGrid* grid() const { return list()->grid(); }
    SortPhotoFolderCtl* tree() const { return window->ocxSortPhotoFolder(); }

    // Runs `look` on the modal window that the next command opens, then closes it.
    static void onModal(std::function<void(QWidget&)> look)
    {
        QTimer::singleShot(0, [look] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                look(*modal);
                modal->close();
            }
        });
    }

protected:
    QString site;
    QString user;     // the folder the photo list shows
    QStringList keys; // its photos, in the order taken in ("a", "b")

    // A new album, shown, whose first user folder holds the photos "a" and "b" taken in by the photo list's import.
    void openAlbumWithTwoPhotos()
    {
        site = dir + QStringLiteral("/現場T.qma");
        menuSteps << newAlbum(site);
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        window->show();
        for (const FolderListPtr& f : *tree()->folderList()) {
            if (f->FolderType() == FolderType::User) {
                user = f->key();
                break;
            }
        }
        ASSERT_FALSE(user.isEmpty());
        tree()->changeCurrentFolder(user);
        QStringList files;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QDir().mkpath(dir + QStringLiteral("/in"));
        for (const char* name : {"a", "b"}) {
            files << dir + QStringLiteral("/in/") + QLatin1String(name) + QStringLiteral(".jpg");
            ASSERT_TRUE(image.save(files.last(), "JPG"));
        }
        seam.answerOpen(files);
        list()->Command_EditPhotoInportFile();
        keys = list()->shownPhotoKeys();
        ASSERT_EQ(keys.size(), 2);
        ASSERT_EQ(title(keys[0]), QStringLiteral("a"));
        seam.clear();
    }

    // Back from a window the last command opened (or the import's progress window), the user is in the main window
    // again.
    void activate()
    {
        if (QApplication::activeWindow() == window.get())
            return;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QString title(const QString& key) const
    {
        const PhotoPtr photo = window->album()->photoList()->Item(key);
        return photo ? photo->propertyList()->Item(kTitle)->text() : QStringLiteral("(no photo %1)").arg(key);
    }

    // The title cell of the photo's row gets an editor (F2 or a double click), in which `text` is typed without
    // Enter.
    void typeTitle(const QString& key, const QString& text, Opener opener = Opener::F2)
    {
        const int row = list()->rows().FindPhotoRow(key);
        ASSERT_GT(row, 0);
        activate();
        if (HasFatalFailure())
            return;
        // A click on the cell chooses the photo (its commands are offered once the press has settled); on the cell
        // already chosen it would start an edit of its own.
        const QPoint cell =
            grid()->viewport()->mapFrom(grid(), grid()->cellRect(PhotoListColumns::kTitleCol, row).center());
        if (grid()->ActiveRow() != row || grid()->ActiveCol() != PhotoListColumns::kTitleCol) {
            QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(grid()->ActiveRow(), row);
        if (opener == Opener::F2)
            QTest::keyClick(grid(), Qt::Key_F2);
        else
            QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QCoreApplication::processEvents();
        ASSERT_TRUE(grid()->EditMode());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && grid()->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        ASSERT_EQ(grid()->EditText(), text);
        ASSERT_NE(title(key), text); // nothing stored yet
    }

    // The album closed with saving and opened again.
    void saveAndReopen()
    {
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
        window->Command_FileOpen(site);
        ASSERT_TRUE(window->isAlbumOpen());
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Commands run with their work

struct CommandRow {
    const char* name;
    int typedPhoto; // 0 "a", 1 "b"
    Opener opener;
    // Runs the command; `shown` may report what a window showed of the typed title.
    std::function<void(TypedWorkBase&, QString& shown)> run;
    // The boxes the command asks itself (answered Yes).
    QStringList boxes;
    // Whether a window opened by the command must show the typed title.
    bool showsTitle = false;
};

class TypedWork : public TypedWorkBase, public ::testing::WithParamInterface<CommandRow> {};

void trigger(QAction* action)
{
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
}

// A command that opens a modal window of its own: the window is closed at once.
void triggerClosingItsWindow(QAction* action)
{
    TypedWorkBase::onModal([](QWidget&) {});
    trigger(action);
}

// An item of the photo list's context menu chosen.
void chooseFromListMenu(ListPhotoFolderCtl* list, const QString& item)
{
    list->setContextMenuRunner([list, item](QMenu&, const QPoint&) { return list->menuItem(item); });
    list->popUpMenu(QPoint());
}

// A button of the photo list's toolbar clicked.
void listButton(TypedWorkBase& t, const char* key)
{
    trigger(t.list()->toolButton(QLatin1String(key)));
}

const QString kSortQuestion = QStringLiteral("並び替え（昇順）を実行しますか？");

const CommandRow kCommands[] = {
    {"PhotoInformationButton",
     0,
     Opener::F2,
     [](TypedWorkBase& t, QString& shown) {
         // The window shows the typed title; its "閉じる" leaves it in the list.
         TypedWorkBase::onModal([&shown](QWidget& w) {
             auto* info = qobject_cast<PhotoPropertyUI*>(&w);
             if (!info)
                 return;
             shown = info->visit().clone()->Item(kTitle)->text();
             QTest::mouseClick(info->cmdClose, Qt::LeftButton);
         });
         listButton(t, "EditPhotoProperty");
     },
     {},
     true},
    {"MoveDown", 0, Opener::DoubleClick, [](TypedWorkBase& t, QString&) { listButton(t, "MoveDown"); }, {}},
    {"MoveUp", 1, Opener::F2, [](TypedWorkBase& t, QString&) { listButton(t, "MoveUp"); }, {}},
    {"ThumbnailView",
     1,
     Opener::DoubleClick,
     [](TypedWorkBase& t, QString& shown) {
         listButton(t, "StampView");
         PhotoThumbnailModel* items = t.list()->thumbnails();
         shown = items->text(items->rowOf(t.list()->shownPhotoKeys().value(1)));
         listButton(t, "ReportView");
     },
     {},
     true},
    {"SmallPictures", 0, Opener::F2, [](TypedWorkBase& t, QString&) { listButton(t, "ViewSmallIcon"); }, {}},
    {"Blackboards", 1, Opener::F2, [](TypedWorkBase& t, QString&) { listButton(t, "ViewBoard"); }, {}},
    {"Thumbnails",
     0,
     Opener::DoubleClick,
     [](TypedWorkBase& t, QString&) {
         // From the small pictures: the button changes the rows.
         t.list()->toolButton(QStringLiteral("ViewSmallIcon"))->setChecked(true);
         listButton(t, "ViewThumb");
     },
     {}},
    {"SortAscendingFromTheMenu",
     1,
     Opener::F2,
     // The sort asks first (the one box); which order it makes: TheMoveAndTheSortTakeTheTypedTitle.
     [](TypedWorkBase& t, QString&) { chooseFromListMenu(t.list(), QStringLiteral("mnuSortASC")); },
     {kSortQuestion}},
    {"SortWindowFromTheToolbar",
     0,
     Opener::F2,
     [](TypedWorkBase& t, QString&) { triggerClosingItsWindow(t.mainWindow().toolButton(QStringLiteral("EditSort"))); },
     {}},
    {"SaveFromTheToolbar",
     1,
     Opener::DoubleClick,
     [](TypedWorkBase& t, QString&) { trigger(t.mainWindow().toolButton(QStringLiteral("FileSave"))); },
     {}},
    {"SaveKey",
     0,
     Opener::F2,
     [](TypedWorkBase& t, QString&) {
         // The save item is not shown in the menu; its key saves all the same, from inside the cell being edited.
         t.mainWindow().album()->Dirty(true);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
         EXPECT_FALSE(t.mainWindow().album()->IsDirty());
     },
     {}},
    {"SortWindowFromTheMenu",
     0,
     Opener::F2,
     [](TypedWorkBase& t, QString&) {
         triggerClosingItsWindow(t.mainWindow().menuItem(QStringLiteral("mnuEditSort")));
     },
     {}},
    {"OpenKeyWithTheDialogCancelled",
     0,
     Opener::DoubleClick,
     [](TypedWorkBase&, QString&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier); },
     {}},
    {"SearchFromTheTree",
     1,
     Opener::F2,
     [](TypedWorkBase& t, QString&) {
         triggerClosingItsWindow(t.tree()->toolButton(QStringLiteral("EditFolderSearch")));
     },
     {}},
    {"AnotherFolderShownByTheWindow",
     0,
     Opener::F2,
     [](TypedWorkBase& t, QString&) { t.tree()->changeCurrentFolder(QStringLiteral("未整理箱")); },
     {}},
    {"SearchStepKey",
     1,
     Opener::DoubleClick,
     [](TypedWorkBase&, QString&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3); },
     {}},
};

TEST_P(TypedWork, TheTypedTitleIsKept)
{
    const CommandRow& row = GetParam();
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    const QString key = keys[row.typedPhoto];
    const QString typed = QStringLiteral("GRID%1").arg(row.typedPhoto + 2);
    typeTitle(key, typed, row.opener);
    if (HasFatalFailure())
        return;
    for (qsizetype i = 0; i < row.boxes.size(); ++i)
        seam.answer(MsgResult::Yes);
    QString shown;
    row.run(*this, shown);
    if (HasFatalFailure())
        return;
    QCoreApplication::processEvents();
    EXPECT_EQ(title(key), typed);
    EXPECT_FALSE(grid()->EditMode());
    if (row.showsTitle)
        EXPECT_EQ(shown, typed);
    // The list shows it wherever the photo's row now stands.
    if (list()->ReportViewActive() && list()->CurrentNode() && list()->CurrentNode()->FullPath == user) {
        const int at = list()->rows().FindPhotoRow(key);
        ASSERT_GT(at, 0);
        EXPECT_EQ(grid()->text(PhotoListColumns::kTitleCol, at), typed);
    }
    EXPECT_EQ(seam.texts(), row.boxes);

    saveAndReopen();
    EXPECT_EQ(title(key), typed);
}

INSTANTIATE_TEST_SUITE_P(Commands, TypedWork, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandRow>& info) { return std::string(info.param.name); });

// The move puts the photo with its typed title where it asks, and the sort orders by the title just typed: "0"
// typed over "zdown" sorts the photo before "b".
TEST_F(TypedWorkBase, TheMoveAndTheSortTakeTheTypedTitle)
{
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    typeTitle(keys[0], QStringLiteral("zdown"));
    list()->toolButton(QStringLiteral("MoveDown"))->trigger();
    EXPECT_EQ(list()->shownPhotoKeys(), (QStringList{keys[1], keys[0]}));
    EXPECT_EQ(grid()->text(PhotoListColumns::kTitleCol, 2), QStringLiteral("zdown"));

    typeTitle(keys[0], QStringLiteral("0"));
    seam.answer(MsgResult::Yes);
    chooseFromListMenu(list(), QStringLiteral("mnuSortASC"));
    EXPECT_EQ(list()->shownPhotoKeys(), (QStringList{keys[0], keys[1]}));
    EXPECT_EQ(seam.texts(), QStringList{kSortQuestion});
}

// The unsorted box shows what the photo list does to its photos: a title typed into the list and ended with Enter,
// and one typed and then moved with the list's button, are the captions of the box, in their order, soon after.
TEST_F(TypedWorkBase, TheUnsortedBoxFollowsTitlesTypedAndPhotosMovedInTheList)
{
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    // Three photos in the box, shown by the photo list.
    tree()->changeCurrentFolder(QStringLiteral("未整理箱"));
    QStringList files;
    for (const char* name : {"c", "d", "e"}) {
        files << dir + QStringLiteral("/in/") + QLatin1String(name) + QStringLiteral(".jpg");
        ASSERT_TRUE(QFile::copy(dir + QStringLiteral("/in/a.jpg"), files.last()));
    }
    seam.answerOpen(files);
    list()->Command_EditPhotoInportFile();
    const QStringList box = list()->shownPhotoKeys();
    ASSERT_EQ(box.size(), 3);
    QListWidget* items = window->ocxTempPhotoFolder()->listView();
    const auto captions = [items] {
        QStringList out;
        for (int i = 0; i < items->count(); ++i)
            out << items->item(i)->text();
        return out;
    };
    ASSERT_EQ(captions(), (QStringList{"c", "d", "e"}));
    seam.clear();

    typeTitle(box[0], QStringLiteral("z"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(title(box[0]), QStringLiteral("z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return captions() == QStringList{"d", "e", "z"};
        },
        2000))
        << captions().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(window->ocxTempPhotoFolder()->itemKeys(), (QStringList{box[1], box[2], box[0]}));

    typeTitle(box[2], QStringLiteral("a"));
    list()->toolButton(QStringLiteral("MoveUp"))->trigger();
    EXPECT_EQ(list()->shownPhotoKeys(), (QStringList{box[0], box[2], box[1]}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return captions() == QStringList{"a", "d", "z"};
        },
        2000))
        << captions().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(window->ocxTempPhotoFolder()->itemKeys(), (QStringList{box[2], box[1], box[0]}));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
}

// A right-click inside the title cell's open editor opens the editor's menu alone, the typed text kept; a right-click
// on another cell opens the photo list's menu, once.
TEST_F(TypedWorkBase, ARightClickInsideTheCellEditorOpensOneMenu)
{
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    typeTitle(keys[0], QStringLiteral("right"));
    if (HasFatalFailure())
        return;
    int listMenus = 0;
    list()->setContextMenuRunner([&listMenus](QMenu&, const QPoint&) -> QAction* {
        ++listMenus;
        return nullptr;
    });
    int editorMenus = 0;
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && grid()->isAncestorOf(editor));
    // The window system's order: the press, the release, then the menu's event, to the widget under the pointer (the
    // text area of a multi-line editor); the editor's menu closes again.
    QWidget* under = editor;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(editor))
        under = area->viewport();
    const QPoint inside = under->rect().center();
    QTimer looking; // a menu that comes up is counted and closed, whether it waits for its choice or not
    looking.setInterval(10);
    QObject::connect(&looking, &QTimer::timeout, [&editorMenus] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++editorMenus;
            popup->close();
        }
    });
    looking.start();
    QTest::mousePress(under, Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(under, Qt::RightButton, Qt::NoModifier, inside);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inside, under->mapToGlobal(inside));
    QApplication::sendEvent(under, &menuEvent);
    EXPECT_TRUE(QTest::qWaitFor([&editorMenus] { return editorMenus > 0; }, 5000));
    looking.stop();
    EXPECT_EQ(editorMenus, 1);
    EXPECT_EQ(listMenus, 0);
    EXPECT_TRUE(grid()->EditMode());
    EXPECT_EQ(grid()->EditText(), QStringLiteral("right"));

    const int row = list()->rows().FindPhotoRow(keys[1]);
    const QPoint other =
        grid()->viewport()->mapFrom(grid(), grid()->cellRect(PhotoListColumns::kTitleCol, row).center());
    QTest::mouseClick(grid()->viewport(), Qt::RightButton, Qt::NoModifier, other);
    EXPECT_TRUE(QTest::qWaitFor([&listMenus] { return listMenus > 0; }, 5000));
    EXPECT_EQ(listMenus, 1);
}

// A caption typed under a thumbnail (F2) is the photo's title for the window's commands and the view buttons too.
TEST_F(TypedWorkBase, TheCaptionTypedUnderAThumbnailIsKept)
{
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    activate();
    list()->toolButton(QStringLiteral("StampView"))->trigger();
    QListView* view = list()->listView();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"CaptionSaved", [this] { mainWindow().toolButton(QStringLiteral("FileSave"))->trigger(); }},
        {"CaptionGrid", [this] { list()->toolButton(QStringLiteral("ReportView"))->trigger(); }},
    };
    for (const auto& [typed, run] : commands) {
        const QModelIndex item = list()->thumbnails()->index(list()->thumbnails()->rowOf(keys[1]));
        view->setFocus();
        view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && view->isAncestorOf(editor)) << typed;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromUtf8(typed));
        ASSERT_NE(title(keys[1]), QString::fromUtf8(typed));
        run();
        EXPECT_EQ(title(keys[1]), QString::fromUtf8(typed));
    }
    EXPECT_TRUE(list()->ReportViewActive());
    EXPECT_EQ(grid()->text(PhotoListColumns::kTitleCol, list()->rows().FindPhotoRow(keys[1])),
              QStringLiteral("CaptionGrid"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();

    saveAndReopen();
    EXPECT_EQ(title(keys[1]), QStringLiteral("CaptionGrid"));
}

// ---------------------------------------------------------------------------------------------------------------
// Every command of the window with a typed title

// Every enabled command of the main window (menus, toolbar, drop-down entries), of the tree (menu, toolbar), of the
// photo list (its command buttons, its context menu) and of the unsorted box is run while a title is being typed;
// where the command's work would begin (kept from being done), the photo holds the typed text and no editor is open.
class TypedWorkWalk : public TypedWorkBase {
protected:
    struct Command {
        QString where;
        std::function<void()> run;
    };
    QList<Command> commands;
    QStringList misses; // commands whose work began before the typed title was stored
    QStringList reached;
    QString typedKey;
    QString typed;

    void TearDown() override
    {
        CommandTrace::setProbe({});
        TypedWorkBase::TearDown();
    }

    static bool shown(const QAction* a) { return a->isVisible() && !a->isSeparator(); }

    void addMenu(QMenu* menu, const QString& where, const std::function<void(QAction*)>& run)
    {
        for (QAction* a : menu->actions()) {
            if (!shown(a) || !a->isEnabled())
                continue;
            const QString name = where + QLatin1Char('>') + (a->objectName().isEmpty() ? a->text() : a->objectName());
            if (a->menu())
                addMenu(a->menu(), name, run);
            else
                commands.append({name, [run, a] { run(a); }});
        }
    }

    static void triggerKeepingCheck(QAction* a)
    {
        const bool checked = a->isChecked();
        a->trigger();
        a->setChecked(checked);
    }

    void collect()
    {
        for (QAction* top : window->menuBar()->actions()) {
            if (shown(top) && top->isEnabled())
                addMenu(top->menu(), top->objectName(), &triggerKeepingCheck);
        }
        QToolBar* bar = window->ocxToolbarWizard();
        for (QAction* button : bar->actions()) {
            if (!shown(button) || !button->isEnabled())
                continue;
            auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(button));
            if (tb && tb->popupMode() != QToolButton::InstantPopup)
                commands.append(
                    {QStringLiteral("toolbar ") + button->objectName(), [button] { triggerKeepingCheck(button); }});
            if (tb && tb->menu())
                addMenu(tb->menu(), QStringLiteral("toolbar ") + button->objectName(), &triggerKeepingCheck);
        }
        addMenu(tree()->contextMenu(), QStringLiteral("tree"), [this](QAction* a) {
            a->trigger();
            tree()->runPendingPopupCommand();
        });
        for (QAction* button : tree()->findChild<QToolBar*>(QStringLiteral("ocxToolbar"))->actions()) {
            if (shown(button) && button->isEnabled())
                commands.append(
                    {QStringLiteral("tree toolbar ") + button->objectName(), [button] { button->trigger(); }});
        }
        for (const char* key : {"EditPhotoProperty", "EditPhotoImage", "SelCheck", "MoveUp", "MoveDown"}) {
            QAction* button = list()->toolButton(QLatin1String(key));
            if (button->isEnabled())
                commands.append(
                    {QStringLiteral("list toolbar ") + QLatin1String(key), [button] { button->trigger(); }});
        }
        // The menus of the panes run their choice once they have closed.
        addMenu(list()->contextMenu(), QStringLiteral("list"), [this](QAction* a) {
            list()->setContextMenuRunner([a](QMenu&, const QPoint&) { return a; });
            list()->popUpMenu(QPoint());
        });
        TempPhotoFolderCtl* box = window->ocxTempPhotoFolder();
        for (QAction* button : box->toolbar()->actions()) {
            if (shown(button) && button->isEnabled())
                commands.append(
                    {QStringLiteral("box toolbar ") + button->objectName(), [button] { button->trigger(); }});
        }
        addMenu(box->contextMenu(), QStringLiteral("box"), [box](QAction* a) {
            box->setContextMenuRunner([a](QMenu&, const QPoint&) { return a; });
            box->popUpMenu(QPoint());
        });
    }
};

TEST_F(TypedWorkWalk, EveryCommandFindsTheTypedTitleStored)
{
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    typedKey = keys[0];
    // The photo is chosen (typeTitle clicks its row first), so that the photo commands are offered.
    typeTitle(typedKey, QStringLiteral("T0"));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(list()->commandEnabled(QStringLiteral("EditPhotoProperty")));
    collect();
    // The walk takes the commands a user meets with a photo chosen.
    QStringList names;
    for (const Command& c : std::as_const(commands))
        names << c.where;
    for (const char* where : {"mnuFile>mnuFileOpen", "toolbar FileSave", "toolbar EditSort", "mnuEdit>mnuEditSort",
                              "tree toolbar EditFolderSearch", "tree>mnuCheck", "list toolbar EditPhotoProperty",
                              "list toolbar MoveDown", "list>mnuSortASC", "list>mnuEditPhotoCopy"})
        EXPECT_TRUE(names.contains(QLatin1String(where))) << where;

    // The input editor is no keyed command: it shows what the cell holds, which is the typed text.
    list()->setInputEditorRunner([this](frm_InputEditor& editor) {
        reached << QStringLiteral("ListPhotoFolder:mnuInputEditor");
        if (editor.txtEditor()->Text() != typed || grid()->EditMode())
            misses << QStringLiteral("ListPhotoFolder:mnuInputEditor");
    });
    CommandTrace::setProbe([this](const QString& table, const QString& command) {
        reached << table + QLatin1Char(':') + command;
        if (title(typedKey) != typed || grid()->EditMode())
            misses << table + QLatin1Char(':') + command;
        return false;
    });
    int n = 0;
    for (const Command& c : std::as_const(commands)) {
        typed = QStringLiteral("T%1").arg(++n);
        typeTitle(typedKey, typed, n % 2 ? Opener::F2 : Opener::DoubleClick);
        if (HasFatalFailure())
            return;
        reached.clear();
        // The work of every command is kept from being done: a window that opens all the same is closed and named.
        onModal([this](QWidget& w) { misses << QStringLiteral("window:") + w.objectName(); });
        c.run();
        // Every command the walk runs reaches its work (the view buttons are the table above).
        EXPECT_FALSE(reached.isEmpty()) << c.where.toStdString();
        EXPECT_EQ(title(typedKey), typed) << c.where.toStdString();
        EXPECT_FALSE(grid()->EditMode()) << c.where.toStdString();
    }
    EXPECT_TRUE(misses.isEmpty()) << misses.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    CommandTrace::setProbe({});

    saveAndReopen();
    EXPECT_EQ(title(typedKey), typed);
}

// ---------------------------------------------------------------------------------------------------------------
// The photo information window

struct StepRow {
    const char* name;
    int photo;          // the photo the window opens on
    const char* button; // "next", "prev", "close"
};

class TypedWorkInformation : public TypedWorkBase, public ::testing::WithParamInterface<StepRow> {};

const StepRow kSteps[] = {
    {"Next", 0, "next"},
    {"Previous", 1, "prev"},
    {"Close", 1, "close"},
};

TEST_P(TypedWorkInformation, TheTitleTypedInTheWindowIsKept)
{
    const StepRow& row = GetParam();
    openAlbumWithTwoPhotos();
    if (HasFatalFailure())
        return;
    const QString key = keys[row.photo];
    const QString typed = QStringLiteral("Info%1").arg(row.name);
    bool typedInWindow = false;
    QString shownAfter;
    QTimer::singleShot(0, [&] {
        auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
        if (!info)
            return;
        PropertyListCtl* editors = info->ocxViewPort->list();
        for (int i = 1; i <= editors->editorCount(); ++i) {
            PropertyCtl* e = editors->editor(i);
            if (e->getProperty()->key() != kTitle)
                continue;
            QWidget* box = e->valueControl();
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
            typedInWindow = e->TextValue() == typed;
        }
        QPushButton* button = QLatin1String(row.button) == QLatin1String("next") ? info->cmdNext
            : QLatin1String(row.button) == QLatin1String("prev")                 ? info->cmdPrev
                                                                                 : info->cmdClose;
        QTest::mouseClick(button, Qt::LeftButton);
        if (info->isVisible()) {
            shownAfter = info->Photo() ? info->Photo()->key() : QString();
            QTest::mouseClick(info->cmdClose, Qt::LeftButton);
        }
    });
    list()->Command_EditPhotoProperty(window->album()->photoList()->Item(key), QString());
    EXPECT_TRUE(typedInWindow);
    EXPECT_EQ(title(key), typed);
    if (QLatin1String(row.button) != QLatin1String("close"))
        EXPECT_EQ(shownAfter, keys[1 - row.photo]); // the window stepped to the other photo
    const int at = list()->rows().FindPhotoRow(key);
    ASSERT_GT(at, 0);
    EXPECT_EQ(grid()->text(PhotoListColumns::kTitleCol, at), typed);
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();

    saveAndReopen();
    EXPECT_EQ(title(key), typed);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TypedWorkInformation, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepRow>& info) { return std::string(info.param.name); });

} // namespace mainwindow_TypedWorkTest
using namespace mainwindow_TypedWorkTest;
