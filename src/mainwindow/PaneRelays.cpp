/*
 * Forwards what one pane reports to the targets the window handed in. Every forward goes through
 * call, so an empty target turns its relay into a no-op. The tree's node change becomes the photo
 * list's folder and node, and the list's folder change becomes the tree's current folder. The two
 * jumps select the photo's folder in the tree, then the photo and its attribute in the list. Both
 * SetSubject relays share subject(), which decides whether any subject is sent at all.
 */
#include "mainwindow/PaneRelays.h"

#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/Branding.h"

namespace {

// Calls f with the arguments only when it holds a function. Calling an empty std::function would
// throw std::bad_function_call; this way a missing pane simply gets nothing.
template <typename F, typename... Args>
void call(const F& f, Args&&... args)
{
    if (f)
        f(std::forward<Args>(args)...);
}

} // namespace

void PaneRelays::treeChangeCurrentNode(const QString& nodeKey, FolderList* folder)
{
    // The list gets its folder first and its node second; each of the two targets may be missing
    // on its own.
    call(m_targets.listSetCurrentFolder, folder);
    call(m_targets.listSetCurrentNode, nodeKey);
}

QString PaneRelays::CustomerSubject(bool halFilenameCheck, const QString& halFilename)
{
    return halFilenameCheck ? halFilename : QString();
}

// nullopt means nothing is sent at all: the edition target is missing or it says no. An empty
// string is still sent.
std::optional<QString> PaneRelays::subject() const
{
    // Other editions have no mail subject.
    if (!m_targets.customerEdition || !m_targets.customerEdition())
        return std::nullopt;
    // Customer edition but no album target: an empty subject is sent rather than none.
    if (!m_targets.albumHalFilename)
        return QString();
    // For example, {true, "A"} gives "A" and {false, "A"} gives "".
    const auto [check, name] = m_targets.albumHalFilename();
    return CustomerSubject(check, name);
}

void PaneRelays::treeSetSubject()
{
    if (const auto s = subject())
        call(m_targets.treeSetSubject, *s);
}

void PaneRelays::treeListPhotoFolderRefreshView()
{
    call(m_targets.listRefreshView, false);
}

void PaneRelays::treeShowFolderEditTree()
{
    call(m_targets.showMasterBrowser);
}

void PaneRelays::listChangeCurrentFolder(const QString& folderKey)
{
    call(m_targets.treeChangeCurrentFolder, folderKey);
}

void PaneRelays::listSetSubject()
{
    if (const auto s = subject())
        call(m_targets.listSetSubject, *s);
}

void PaneRelays::changeStatusBar(const QString& text)
{
    call(m_targets.statusText, text);
}

void PaneRelays::changeCommandEnabled(const QString& key, bool enabled)
{
    call(m_targets.setCommandEnabled, key, enabled);
}

void PaneRelays::ActivePhotoProperty(const QString& photoKey, const QString& attributeKey)
{
    PhotoList* photos = m_targets.albumPhotos ? m_targets.albumPhotos() : nullptr;
    // A missing photo-list target, no open album or a key that is not in the list all end here,
    // and no pane is touched.
    const PhotoPtr photo = photos ? photos->Item(photoKey) : nullptr;
    if (!photo)
        return;
    call(m_targets.treeChangeCurrentFolder, photo->FolderKey());
    call(m_targets.listChangeCurrentPhoto, photo);
    call(m_targets.listActivePhotoAttr, photo, attributeKey);
    // The photo's edit command runs as well only when the entry-form setting equals
    // EntryFormValue::Card; otherwise the jump stops at the attribute.
    if (Glob().SystemSettings[Setting::EntryForm] == EntryFormValue::Card)
        call(m_targets.listEditPhotoProperty, photo, attributeKey);
}

// Unlike ActivePhotoProperty, this jump starts from a photo object and does not open the edit
// command, whatever the entry-form setting.
void PaneRelays::SearchActivePhotoProperty(const PhotoPtr& photo, const PropertyPtr& property)
{
    if (!photo)
        return;
    call(m_targets.treeChangeCurrentFolder, photo->FolderKey());
    call(m_targets.listChangeCurrentPhoto, photo);
    call(m_targets.listSearchActivePhotoAttr, photo, property);
}
