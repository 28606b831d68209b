#include "mainwindow/OtherWindows.h"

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
    // windows.unsentMail, mailSettings, receiveMail, xmpDrop: the mail windows and frm_XMP.
    return windows;
}
