#pragma once
// What the PHOTO.XML writers of both kinds (documents and text) share: the item names they replace, their
// messages and status texts, the order and scope of the photos, the delivered shooting date, and the DTD and
// style-sheet copies of every disk.
#include "album/Photo.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class Album;

namespace delivery {

// Error numbers the writers raise.
constexpr int kErrFileNotFound = 53;
constexpr int kErrPathAccess = 75;

// The photo items the writers replace or look at.
inline const QString kItemSerialNumber = QStringLiteral("シリアル番号");
inline const QString kItemPhotoFileName = QStringLiteral("写真ファイル名");
inline const QString kItemShootingDate = QStringLiteral("撮影年月日");
inline const QString kItemDrawingFile = QStringLiteral("参考図ファイル名");
inline const QString kItemMediaReserve = QStringLiteral("媒体情報予備");
inline const QString kItemTitle = QStringLiteral("写真タイトル");

// "XML作成エラー[" writer "] (" text ")".
QString WriterErrorText(const QString& writer, const QString& text);
// That text in a message box with the exclamation icon, titled with the program's title.
void ShowWriterError(const QString& writer, const QString& text);

// The texts of the main window's status bar during a writer run.
QString StartStatusText(int total);
// For the count-th of `total` photos, with the photo's 写真タイトル.
QString PhotoStatusText(int count, int total, const Photo& photo);

// The photos in scope, in the order of the album database (folders in tree order, photos by list number): the
// album's photo list is sorted so once per opening of the export dialog, and kept as it is when no album database
// is open.
QList<PhotoPtr> DeliveryPhotos(Album& album, bool wholeAlbum, bool allPhotosOfScope);

// The shooting date as delivered: eight digits yyyymmdd become yyyy-mm-dd when the album records a version;
// anything else stays as it is.
QString DeliveryShootingDate(const QString& value, const Album& album);

// Copies the DTD `dtdSource` into `folder` as `dtdName` upper-cased, and, when `withStyleSheet` and the style sheet
// exists in the folder "DTDFiles", the style sheet `styleSheet` as its name upper-cased. An AppError when the DTD
// cannot be copied.
void CopyDtdAndStyleSheet(const QString& folder, const QString& dtdSource, const QString& dtdName,
                          const QString& styleSheet, bool withStyleSheet);

} // namespace delivery
