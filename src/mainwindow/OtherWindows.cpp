#include "mainwindow/OtherWindows.h"

#include "album/Album.h"
#include "album/PhotoList.h"
#include "attributes/PhotoFolderKey.h"
#include "common/AppState.h"
#include "platform/Paths.h"
#include "printing/ListPrints.h"
#include "startmenu/frm_ModeOrder.h"

// The one place where the windows of other parts of the program are given to the main window. An entry left empty
// keeps its commands disabled.
OtherWindows DefaultOtherWindows()
{
    OtherWindows windows;
    // windows.albumProperty: album information entry (AlbumPropertyUI).
    // windows.templateItems: template item editor (PropertyEdit); the main window applies its grids.
    // windows.masterEditor: master editor and browser (FolderEdit, MasterFolderTree).
    windows.standardsOrder = [](const QString& editionCode, QWidget* parent) {
        frm_ModeOrder order(Glob().DataFolder + QStringLiteral("/Env/Ystatus.ini"),
                            platform::programFolder() + QStringLiteral("/Env"), editionCode, parent);
        order.exec();
    };
    windows.folderNameSettings = [](Album& album, const std::function<bool()>& saveSettings, QWidget* parent) {
        PhotoFolderKey window(album.setFolder(), album.photoList()->PhotoPropertyList(),
                              [&album, &saveSettings](const std::shared_ptr<SetFolder>& settings) {
                                  album.setSetFolder(settings);
                                  return saveSettings();
                              },
                              parent);
        window.exec();
    };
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
