/*
 * Keeps at most one check window in a function-local QPointer and routes both entry points through
 * loadWindow. loadWindow either reuses the open window or builds, prepares and records a new one.
 * The entry points change a window's scope only while no check is running on it. Command_ToolCheck
 * brings the window forward. RunCheckForExport runs one check and returns its result together with
 * the still-hidden window.
 */
#include "check/DataCheckEntry.h"

#include "album/Album.h"
#include "album/AlbumStore.h"
#include "check/CheckRules.h"
#include "check/frm_Check.h"
#include "ui/FormHelpers.h"

namespace {

QPointer<frm_Check>& openWindow()
{
    // QPointer turns null when its window is destroyed. A closed window deletes itself
    // (WA_DeleteOnClose), so the next call builds a fresh one.
    static QPointer<frm_Check> window;
    return window;
}

// The open window, or a new prepared one (nullptr when its preparation failed).
frm_Check* loadWindow(CheckHooks hooks, Album* album, QWidget* parent)
{
    if (frm_Check* open = openWindow()) {
        // Hooks are replaced only while idle, so a running check keeps the hooks it started with.
        if (!open->check().isRunning())
            open->check().setHooks(DataCheckEntry::WithAlbumDefaults(std::move(hooks), album));
        return open;
    }
    auto* window =
        new frm_Check(CheckEnvironment::current(), DataCheckEntry::WithAlbumDefaults(std::move(hooks), album),
                      DataCheckEntry::MakeCheckRules(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that fails to load is deleted before it is recorded, so openWindow never holds an
    // unprepared window.
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    openWindow() = window;
    return window;
}

} // namespace

namespace DataCheckEntry {

std::unique_ptr<CheckRuleSet> MakeCheckRules()
{
    return std::make_unique<CheckRules>();
}

CheckHooks WithAlbumDefaults(CheckHooks hooks, Album* album)
{
    // A caller-supplied savePhoto is kept. The default resolves the store when it is called and
    // returns false when the album or its store is null.
    if (!hooks.savePhoto)
        hooks.savePhoto = [album](const Photo& photo) {
            AlbumStore* store = album ? album->store() : nullptr;
            return store && store->UpdatePhotoData(photo);
        };
    return hooks;
}

frm_Check* OpenCheckWindow()
{
    return openWindow();
}

frm_Check* Command_ToolCheck(Album* album, const QString& folderKey, CheckHooks hooks, QWidget* parent)
{
    frm_Check* window = loadWindow(std::move(hooks), album, parent);
    if (!window)
        return nullptr;
    // A running check keeps its scope and is only brought forward.
    if (!window->check().isRunning()) {
        window->setIsAllAlbum(true);
        window->setFolderKey(folderKey);
        window->setAlbum(album);
    }
    BringFormForward(window);
    return window;
}

ExportCheck RunCheckForExport(Album* album, bool allAlbum, bool deliveryOnly, CheckHooks hooks, QWidget* parent)
{
    ExportCheck out;
    frm_Check* window = loadWindow(std::move(hooks), album, parent);
    // The caller gets a null window and a default-constructed result.
    if (!window || window->check().isRunning())
        return out;
    window->setIsAllAlbum(allAlbum);
    window->setIsCheckXML(deliveryOnly);
    // Clears any folder left on a reused window by an earlier Command_ToolCheck.
    window->setFolderKey(QString());
    window->setAlbum(album);
    out.window = window;
    out.result = window->runCheck();
    return out;
}

} // namespace DataCheckEntry
