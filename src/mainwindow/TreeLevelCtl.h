#pragma once
// The folder-level attribute fill: a photo placed in a sorting folder takes attribute values from the folder path.
// Every operation that puts a photo into a folder calls SetTreeLevelProperty, which fills the bound attributes and
// then sets the photo's folder key (raising the photo list's events).
//
// Ordinary editions: the album's automatic-sorting settings bind photo attributes to folder levels (1 = the first
// name of the path, 2 = the second, ...; "0" = not bound); a bound attribute is filled when it is empty, or always
// when the move switch is on. Customer edition (edition code beginning with "1"): a photo put into a third-level
// folder takes "作業内容" from that folder's name and "工種" from its parent's, when they are empty, and
// "中間検査" is looked up from the two in the customer list data.
#include "common/AppState.h"

#include <QList>
#include <QString>

class Album;
class FolderList;
class Photo;
class PropertyList;

// What the fill reads besides the photo and the folder. The album's automatic-sorting settings and the edition come
// from the album (its SetFolder, its edition); the customer list from the process-wide state.
struct TreeLevelSettings {
    // One property per photo attribute: key = the attribute, value = its folder level as text ("0" unbound).
    // nullptr or an empty list binds nothing.
    const PropertyList* levels = nullptr;
    // SetFolderMoveEnabled: bound attributes are overwritten even when they already hold a value.
    bool moveEnabled = false;
    // The edition code; one beginning with "1" is the customer edition.
    QString editionCode;
    // The customer edition's work types with their items and check values.
    QList<CustomerComboEntry> customerComboList;

    // The levels, the switch and the edition given, with the customer list of the process-wide state.
    static TreeLevelSettings Make(const PropertyList* levels, bool moveEnabled, const QString& editionCode);
    // The same with the album's automatic-sorting settings (its SetFolder) and edition; nothing bound without an
    // album.
    static TreeLevelSettings FromAlbum(const Album* album);
};

// The depth of a folder key: the number of "\" in it (a top-level folder has depth 0).
int FolderDepth(const QString& folderKey);

// Fills the photo's attributes bound to the levels of `newFolderKey`, then sets its folder key to `newFolderKey`.
// `folder` is the folder the photo goes to (a rename passes the renamed folder for the photos of its sub-folders
// too); the customer edition walks up from it. It may be nullptr (nothing is taken from folder names then).
void SetTreeLevelProperty(Photo& photo, const QString& newFolderKey, const FolderList* folder,
                          const TreeLevelSettings& settings);

// Only the attribute fill of SetTreeLevelProperty, without the folder-key change.
void FillTreeLevelAttributes(Photo& photo, const QString& newFolderKey, const FolderList* folder,
                             const TreeLevelSettings& settings);
