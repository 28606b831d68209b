#pragma once
// The main window's relays between its panes: the three panes do not know each other, so the window passes what
// one reports to another. The folder chosen in the tree becomes the photo list's folder, a folder opened in the
// photo list becomes the tree's current folder, status texts go to the status bar, command states to the menus and
// toolbar, and the tree's request for the master browser opens it. ActivePhotoProperty and
// SearchActivePhotoProperty jump to a photo and one of its attributes for the check results and the search.
//
// No widgets here: the window hands in what each relay reaches (PaneRelayTargets); a target left empty is a pane
// or window that is not there yet, and its relay does nothing.
#include "album/Photo.h"
#include "album/Property.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class FolderList;
class PhotoList;

struct PaneRelayTargets {
    // ---- the photo list pane
    std::function<void(FolderList* folder)> listSetCurrentFolder;   // CurrentFolder :=
    std::function<void(const QString& nodeKey)> listSetCurrentNode; // CurrentNode := (empty: none)
    std::function<void(bool)> listRefreshView;                       // RefreshView
    std::function<void(const PhotoPtr&)> listChangeCurrentPhoto;     // changeCurrentPhoto
    std::function<void(const PhotoPtr&, const QString& attributeKey)> listActivePhotoAttr;
    std::function<void(const PhotoPtr&, const PropertyPtr&)> listSearchActivePhotoAttr;
    std::function<void(const PhotoPtr&, const QString& attributeKey)> listEditPhotoProperty; // Command_EditPhotoProperty
    std::function<void(const QString&)> listSetSubject;              // Subject :=
    // ---- the folder tree pane
    std::function<void(const QString& folderKey)> treeChangeCurrentFolder;
    std::function<void(const QString&)> treeSetSubject;              // Subject :=
    // ---- the main window
    std::function<void(const QString&)> statusText;                   // the status bar's simple text
    std::function<void(const QString& key, bool enabled)> setCommandEnabled;
    std::function<void()> showMasterBrowser;                          // the master browser beside the photo list
    // ---- the open album
    std::function<PhotoList*()> albumPhotos;                          // its photo list; nullptr when none is open
    // The album's HalFilenameCheck and HalFilename ("工事件名org" followed by "請負者名org").
    std::function<std::pair<bool, QString>()> albumHalFilename;
    // ---- the album session
    std::function<bool()> customerEdition;                            // the customer edition (edition code "1...")
};

class PaneRelays {
public:
    explicit PaneRelays(PaneRelayTargets targets = {}) : m_targets(std::move(targets)) {}
    PaneRelayTargets& targets() { return m_targets; }

    // ---- Events of the tree
    // changeCurrentNode: the photo list's folder, then its node.
    void treeChangeCurrentNode(const QString& nodeKey, FolderList* folder);
    // SetSubject: the customer edition's mail subject for the tree.
    void treeSetSubject();
    // ListPhotoFolderRefreshView: the photo list redraws without reloading.
    void treeListPhotoFolderRefreshView();
    // ShowFolderEditTree: the master browser.
    void treeShowFolderEditTree();

    // ---- Events of the photo list
    // changeCurrentFolder: the tree selects that folder (and reports it back as its current node).
    void listChangeCurrentFolder(const QString& folderKey);
    // SetSubject: the customer edition's mail subject for the photo list.
    void listSetSubject();

    // ---- Events of every pane
    // changeStatusBar: the status bar's text (an empty text clears it).
    void changeStatusBar(const QString& text);
    // changeCommandEnabled: the menu item and toolbar button of the key.
    void changeCommandEnabled(const QString& key, bool enabled);

    // ---- Jumps to a photo
    // The photo with that key: the tree selects its folder, the list the photo and the attribute; with the entry
    // form setting "0" (table form) the photo information window opens at the attribute too. A key that is not in
    // the album does nothing.
    void ActivePhotoProperty(const QString& photoKey, const QString& attributeKey);
    // The same for a photo object and one of its attributes (the search); nothing for a null photo.
    void SearchActivePhotoProperty(const PhotoPtr& photo, const PropertyPtr& property);

    // The customer edition's subject: the album's HalFilename when its check holds, else empty.
    static QString CustomerSubject(bool halFilenameCheck, const QString& halFilename);

private:
    std::optional<QString> subject() const;

    PaneRelayTargets m_targets;
};
