/*
 * Installs on the photo list pane an opener that, on each call, builds a PhotoPropertyUI, runs it
 * and reports the visit's outcome. The window's hooks are bound to the pane, the intake service
 * and the owner window. The album is asked anew on every open, so the window always sees the album
 * open at that moment. The outcome tells the pane whether the visit committed nothing and whether
 * the window's template is dirty.
 */
#include "mainwindow/PhotoPropertyOpener.h"

#include "attributes/PhotoPropertyUI.h"
#include "exchange/BlackboardSearch.h"
#include "exchange/fBoard.h"
#include "exchange/frm_FileProperty.h"
#include "imaging/ImageEditing.h"
#include "photolist/PhotoListManager.h"

#include "album/Album.h"
#include "album/PhotoList.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"

#include <QPointer>

void ConnectPhotoPropertyWindow(ListPhotoFolderCtl* pane, std::function<Album*()> album, PhotoListManager* intake,
                                QWidget* owner, PhotoPropertyRunner runner)
{
    // A QPointer to the pane turns null when the pane is deleted. Both the opener and the nextKey
    // hook test it instead of holding a dangling pointer.
    QPointer<ListPhotoFolderCtl> list(pane);
    pane->setPhotoPropertyOpener([list, album, intake, owner, runner](const PhotoPtr& photo, const QString& attribute) {
        // This default outcome is returned unchanged when there is no photo, no open album or the
        // pane is gone.
        PhotoPropertyOutcome outcome;
        Album* open = album ? album() : nullptr;
        if (!photo || !open || !list)
            return outcome;
        PhotoPropertyHooks hooks;
        // The window steps through the photos in the pane's order; once the pane is gone, the next
        // key is empty.
        hooks.nextKey = [list](const QString& key, const QString& mode) {
            return list ? list->GetNextKey(key, mode) : QString();
        };
        hooks.editImage = [owner](const QString& title, const QString& path) {
            return ImageEditing::EditImageFile(path, title, owner);
        };
        // The thumbnail is remade from the photo file with native paths. An AppError from that is
        // shown in a message box and does not escape the window.
        hooks.remakeStamp = [](const Photo& p) {
            try {
                PhotoListManager::MakeStampFile(NativePath(p.PhotoFullPath()), NativePath(p.StampFullPath()));
            } catch (const AppError& e) {
                MsgBox(QStringLiteral("イメージファイル取得エラー（") + e.description() + QStringLiteral("）"),
                       MB::Exclamation);
            }
        };
        // The photo's folder key is announced through its own photo list, when the photo has one.
        hooks.announceFolder = [](const Photo& p) {
            if (PhotoList* photos = p.Parent())
                photos->changeFolderKey(p.FolderKey());
        };
        // The folder the intake service last read from; empty without the service.
        hooks.readPath = [intake] { return intake ? intake->ReadPath() : QString(); };
        // No recogniser, no blackboard window: its button stays disabled.
        if (BoardClusterLoaded())
            hooks.blackboard = [owner](const Photo& p) {
                fBoard window(NativePath(p.PhotoFullPath()), p.PhotoFolder(), p.key(), owner);
                window.exec();
            };
        hooks.fileProperties = [owner](const QString& path, const QString& japaneseName, const QString& title) {
            frm_FileProperty::Show(path, japaneseName, title, owner);
        };
        PhotoPropertyUI window(std::move(hooks), owner);
        // The album's kind is set before the active attribute and the photo: whether it has a
        // version, whether it is a general album, and its edition code.
        window.setAlbumKind(!open->Version().isEmpty(), open->isGeneralAlbum(), open->editionCode());
        window.activeAttr = attribute;
        window.setPhoto(photo);
        // A runner replaces the modal exec, so the caller decides how the window runs; the outcome
        // is read the same way afterwards.
        if (runner)
            runner(window);
        else
            window.exec();
        outcome.canceled = !window.visit().Committed(); // a step committed the photo left, even when the close box ends the visit
        // dirtyTemplate is read from the window after it has finished.
        outcome.dirtyTemplate = window.DirtyTemplate();
        return outcome;
    });
}
