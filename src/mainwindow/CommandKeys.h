#pragma once
// The main window's command keys and what they are bound to: the pane an edit key goes to, the menu item and
// the toolbar button or drop-down entry whose state follows a key, the album commands, and the menus and the
// toolbar themselves. Plain tables; the window is built from them and tests read them without a screen.
//
// Keys are case-sensitive strings ("FileNew", "EditPhotoInportFile", "ToolCheck").
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The three panes, by the names the active-pane state uses.
enum class Pane { TempPhotoFolder, SortPhotoFolder, ListPhotoFolder };

// "TempPhotoFolder", "SortPhotoFolder" or "ListPhotoFolder".
QString PaneName(Pane pane);
std::optional<Pane> PaneFromName(const QString& name);

// A set of panes.
using PaneSet = unsigned;
constexpr PaneSet PaneBit(Pane pane)
{
    return 1u << unsigned(pane);
}
constexpr PaneSet kAllPanes = PaneBit(Pane::TempPhotoFolder) | PaneBit(Pane::SortPhotoFolder) | PaneBit(Pane::ListPhotoFolder);

// The panes the dispatcher forwards a key to (when one of them is the active pane); 0 for keys it runs itself.
PaneSet DispatchForwardPanes(const QString& key);
// The panes a menu item forwards its key to: the dispatcher's, and "EditRename" (all three), "EditFolderCopy"
// and "EditFolderPaste" (the tree), which only their menu items forward.
PaneSet MenuForwardPanes(const QString& key);
// Every key the dispatcher forwards, in table order.
QStringList DispatchForwardKeys();

// The menu item (object name) whose state follows a key; empty for keys without one.
QString MenuItemForKey(const QString& key);

// The ten album commands: enabled while an album is open.
const QStringList& AlbumCommandKeys();
// The state of each album command: all `albumOpen`. The two print keys need no printer queue: without one the PDF
// output stands in for the default printer (ui/PdfPrinter.h).
QList<std::pair<QString, bool>> AlbumCommandStates(bool albumOpen);

// ---------------------------------------------------------------------------------------------------------------
// Toolbar

struct ToolEntrySpec {
    QString caption;
    QString key;
};

struct ToolButtonSpec {
    QString caption;
    QString key;
    QString tooltip;
    QString image;
    QString description;
    QList<ToolEntrySpec> entries; // a drop-down button when not empty
    bool checkButton = false;
    bool separatorBefore = false;
};

// The main toolbar's buttons, in order.
const QList<ToolButtonSpec>& MainToolbarSpec();

// A toolbar target: a button (entry -1) or one drop-down entry of a button.
struct ButtonTarget {
    int button = -1;
    int entry = -1;
    bool operator==(const ButtonTarget&) const = default;
};

// What SetButtonEnabled changes for a key: going through the buttons in order, the first entry of that key of
// every button with another key, up to the first button of that key itself, which ends the walk (its own entries
// stay as they are).
QList<ButtonTarget> ButtonTargetsForKey(const QList<ToolButtonSpec>& buttons, const QString& key);

// ---------------------------------------------------------------------------------------------------------------
// Menus

// What a menu item does when chosen.
enum class MenuRoute {
    Submenu,  // opens its items
    Dispatch, // its key goes through the dispatcher
    Forward,  // its key goes straight to the active pane (MenuForwardPanes), without the dispatcher
    Direct,   // runs its own action, named by the item
    None,     // nothing
};

// What a menu item does before its action.
enum class MenuPreStep {
    CloseBoth,       // close the floating photo window and the XMP drop window
    Nothing,         // act at once
    PhotoWindowOnly, // close the floating photo window only
};

enum class Separator { None, Shown, Hidden };

struct MenuItemSpec {
    QString name;   // object name, "mnuFileNew"
    QString parent; // the menu it stands in; empty for the menu bar
    QString caption;
    QKeySequence shortcut;
    MenuRoute route = MenuRoute::None;
    QString key; // for Dispatch and Forward
    MenuPreStep preStep = MenuPreStep::CloseBoth;
    bool hidden = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    Separator separatorAfter = Separator::None;
};

// What the dispatcher does before a key: the new album and the open close only the photo window, since the XMP drop
// window works on the album and goes with it once the close question has been answered Yes; every other key closes
// both.
MenuPreStep DispatchPreStep(const QString& key);

// Every menu and menu item of the main window, each after the menu it stands in, in order.
const QList<MenuItemSpec>& MainMenuSpec();
// The item of that name; nullptr when there is none.
const MenuItemSpec* FindMenuItem(const QString& name);
// The object name of the separator after a menu item.
QString SeparatorName(const QString& itemName);
