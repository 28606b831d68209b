#pragma once
// The rules of the folder tree pane that need no screen: which of its commands are possible (the two enabling
// tables), the default name of a new folder, the name checks of a rename and the menu item of each command key.
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One command key and its new state, in the order the pane sends them.
using CommandStates = QList<std::pair<QString, bool>>;

// What SetCommandState decides from.
struct TreeCommandInputs {
    bool enabled = false;        // E: the pane is enabled (an album is open)
    bool focused = false;        // F: the tree has the focus with a node selected (the routine's argument)
    bool userFolder = false;     // U: the selected folder is of type "User"
    bool hasPhotos = false;      // P: the selected folder or a folder below it holds a photo
    bool unsortedBox = false;    // N: the selected node is the unsorted box
    bool focusInPane = false;    // A: the focus stayed inside the pane
    bool currentNode = false;    // K: the pane has a current node (the target of a photo paste)
    bool photoClipboard = false; // the photo clipboard holds a key
    bool folderClipboard = false; // the folder clipboard holds a path
};

// SetCommandState: the states of the tree's commands after a click, a focus change or a folder command.
CommandStates TreeCommandStates(const TreeCommandInputs& in);
// Enabled (Let): the states sent when the pane is enabled or disabled (uses E, F, U, P and the photo clipboard).
CommandStates TreeEnabledStates(const TreeCommandInputs& in);

// The items of the tree's context menu whose state follows a key; empty for other keys.
QStringList TreeMenuItemsForKey(const QString& key);

// ---- Folder names

// A free folder name: `base`, else `base` followed by "(1)", "(2)", ..., the first for which `taken` answers false.
// Gives up after 10,000,000 candidates and answers the last one.
template <typename Taken>
QString FreeFolderName(const QString& base, Taken taken)
{
    QString candidate = base;
    for (int n = 1; n <= 10'000'000 && taken(candidate); ++n)
        candidate = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
    return candidate;
}

// A free numbered name: `nameOf(0)`, `nameOf(1)`, ..., the first for which `taken` answers false; "" when the first
// 1,000,001 are all taken.
template <typename NameOf, typename Taken>
QString FreeNumberedName(NameOf nameOf, Taken taken)
{
    for (int n = 0; n <= 1'000'000; ++n) {
        QString candidate = nameOf(n);
        if (!taken(candidate))
            return candidate;
    }
    return QString();
}

// The default name of a new folder: "新しいフォルダ", else "新しいフォルダ(1)", "(2)", ... (FreeFolderName).
template <typename Taken>
QString DefaultFolderName(Taken taken)
{
    return FreeFolderName(QStringLiteral("新しいフォルダ"), taken);
}

// Whether a folder name reads as a number ("123", " -4.5 ", "1,000", "1e3", "&H1F"; full-width digits count).
bool FolderNameIsNumeric(const QString& name);
// The eleven characters a folder name may not contain, in order: \ / : , ; * ? " < > |
const QString& ForbiddenFolderNameCharacters();
// Whether the name contains one of them.
bool HasForbiddenFolderNameCharacter(const QString& name);

// The outcome of the checks of a rename.
enum class RenameCheck {
    Ok,         // rename
    Unchanged,  // the text did not change: no rename, no message
    Numeric,    // "数字のみのフォルダ名は利用できません"
    Forbidden,  // the eleven characters
    Exists,     // a folder with the new path exists
    Empty,      // the new text is empty
};
// Checks a new name in the order of the rename: numeric, forbidden characters, existing path, empty.
// `oldName` is the node's text, `pathExists` answers whether a folder with the new full path exists.
template <typename PathExists>
RenameCheck CheckFolderRename(const QString& oldName, const QString& newName, PathExists pathExists)
{
    if (newName == oldName)
        return RenameCheck::Unchanged;
    if (FolderNameIsNumeric(newName))
        return RenameCheck::Numeric;
    if (HasForbiddenFolderNameCharacter(newName))
        return RenameCheck::Forbidden;
    if (pathExists())
        return RenameCheck::Exists;
    if (newName.isEmpty())
        return RenameCheck::Empty;
    return RenameCheck::Ok;
}
// The message of a refused rename (empty for Ok and Unchanged); shown with the error icon and RenameErrorTitle.
QString RenameCheckMessage(RenameCheck check);
QString RenameErrorTitle();
// The new full path of a renamed node: the new text for a top-level node, else the parent's path, "\" and the text.
QString RenamedPath(const QString& parentPath, const QString& newName);
