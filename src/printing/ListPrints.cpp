/*
 * Each function opens a print window on the open album and returns once it is done: the photo list
 * and the digest run their windows modally, while the album information sheet is printed straight
 * away.
 */
#include "printing/ListPrints.h"

#include "album/Album.h"
#include "printing/DigestPrintUI.h"
#include "printing/PhotoPrintSettingUI.h"
#include "ui/FormHelpers.h"

void ShowPhotoListPrint(Album& album, const QString& folderKey, QWidget* parent)
{
    PhotoPrintSettingUI window(parent);
    window.setTargetFolder(folderKey);
    window.setAlbum(&album, 0);
    window.exec();
}

void PrintAlbumInformation(Album& album, QWidget* parent)
{
    PhotoPrintSettingUI window(parent);
    window.setAlbum(&album, 1);
    // AlbumPrint is called without exec, so the window itself is never shown.
    window.AlbumPrint();
}

void ShowDigestPrint(Album& album, QWidget* parent)
{
    DigestPrintUI window(parent);
    window.setAlbum(&album, 0);
    window.setPhotoPropertyList(album.photoList()->PhotoPropertyList());
    // Modal, but not while it makes the workbook (DigestPrintUI::MakeDigest).
    ShowModal(window);
}
