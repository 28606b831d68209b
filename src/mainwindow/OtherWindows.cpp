#include "mainwindow/OtherWindows.h"

#include "album/Album.h"
#include "exchange/MailSettings.h"
#include "exchange/PropertyMail.h"
#include "exchange/ReceiveMail.h"
#include "exchange/fHalMisousin.h"
#include "printing/ListPrints.h"

// The one place where the windows of other parts of the program are given to the main window. An entry left empty
// keeps its commands disabled.
OtherWindows DefaultOtherWindows()
{
    OtherWindows windows;
    // windows.albumProperty: album information entry (AlbumPropertyUI).
    // windows.templateItems: template item editor (PropertyEdit); the main window applies its grids.
    // windows.masterEditor: master editor and browser (FolderEdit, MasterFolderTree).
    // windows.standardsOrder: frm_ModeOrder.    windows.folderNameSettings: PhotoFolderKey.
    windows.listPrint = [](Album& album, const QString& targetFolder, bool albumSheet, QWidget* parent) {
        if (albumSheet)
            PrintAlbumInformation(album, parent);
        else
            ShowPhotoListPrint(album, targetFolder, parent);
    };
    windows.digestPrint = [](Album& album, QWidget* parent) { ShowDigestPrint(album, parent); };
    // windows.xmpDrop: frm_XMP.
    const auto customer = [](const MailWindowContext& c) { return c.editionCode.startsWith(QLatin1Char('1')); };
    windows.mailSettings = [customer](const MailWindowContext& c) {
        PropertyMail window(MailSettings(c.dataFolder, c.filesFolder, customer(c)), customer(c), c.parent);
        window.exec();
    };
    windows.unsentMail = [](const MailWindowContext& c) {
        UnsentMail::SendContext send;
        send.photos = c.album ? c.album->photoList().get() : nullptr;
        send.subject = c.album ? c.album->HalFilename() : QString();
        send.editionCode = c.editionCode;
        send.filesFolder = c.filesFolder;
        send.store = c.album ? c.album->store() : nullptr;
        send.refreshList = c.refreshList;
        send.parent = c.parent;
        fHalMisousin window(send, c.parent);
        window.exec();
    };
    windows.receiveMail = [](const MailWindowContext& c) -> QWidget* {
        auto* window = new ReceiveMail(c.dataFolder, c.filesFolder, c.parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setAlbum(c.album);
        window->setRecMailList(c.recMailList);
        window->setListSink(c.keepRecMailList);
        window->setDraggedMail(c.draggedMail);
        window->ResetReceiveMail();
        return window;
    };
    return windows;
}
