#pragma once
// The import of delivery data ("電子納品ﾃﾞｰﾀ..."): every 写真情報 of a PHOTO.XML becomes a new photo of the open album,
// with the photo file from the folder "PIC" and the drawings from "DRA" beside it. Attribute values come from the
// elements named like the attribute keys; the photo goes into the folder its values name on the album's automatic
// sorting levels (made when missing), otherwise into a collecting folder "未自動振分XMLフォルダ"(n), which is removed
// again when it stays empty. No widgets: the command hands in the progress window.
//
// Each photo is taken in whole or not at all (photolist/OutsidePhoto.h). Names of files in the XML are followed only
// when they are bare file names inside PIC or DRA with a plain extension; a photo whose names are not is reported
// and skipped, and so is a photo of a type the album does not take.
#include "mainwindow/TreeImports.h"

#include "album/AlbumLimits.h"
#include "album/PropertyList.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class ProgressSink;
class ProgressState;

// What the import works on besides the tree's import context.
struct DeliveryXmlImportContext : TreeImportContext {
    PropertyListPtr sortLevels; // the automatic-sorting items: caption and level (1 ... 10, "0" or "" unused)
    QString albumVersion;       // the album's Version ("" for an album of the old format)
};

// The sorting levels: (caption, level) for the levels 1 to 10 in turn, within a level in the list's order.
QList<QPair<QString, int>> SortLevelList(const PropertyList* sortLevels);

// The collecting folder's name for number n: "未自動振分XMLフォルダ" and n, without a number for 0.
QString CollectingFolderName(int n);

// How an import ended.
struct DeliveryXmlOutcome {
    bool completed = false;   // every photo element was handled (taken or reported)
    bool stopped = false;     // the user stopped it; the photos taken until then stay
    int imported = 0;         // photos taken in
    int unsorted = 0;         // of those, photos in the collecting folder
    QStringList refused;      // photo elements reported and skipped
    QString collectingFolder; // its name ("" when it could not be made)
};

// The largest PHOTO.XML read: that of the largest delivery a disk holds. The largest medium of the media list, a DVD
// of 4,377 MiB, holds some 45,000 photos of 100 KB (a photo of the standard's size, about a million pixels, is
// larger), whose PHOTO.XML takes about 750 bytes a photo: 34 MB; twice that leaves room for drawings and long
// texts. The file is held in memory while its photos are taken; its photo elements are read from it one at a time.
inline constexpr qint64 kMaxDeliveryXmlBytes = 64 * 1024 * 1024;

// The most photos one import takes: the largest album the program is built for (kLargestAlbumPhotos). Every photo
// element becomes a photo row, whether its file is there or not, so the file's size does not bound the rows: a
// PHOTO.XML of more photo elements is refused (TooManyPhotosText) before anything is added.
inline constexpr int kMaxDeliveryXmlPhotos = kLargestAlbumPhotos;

// A PHOTO.XML taken for the import: its bytes, read whole once and found well-formed, free of entities, of the
// present standard and without a value longer than an item holds, and the number of its photo elements.
struct DeliveryXml {
    QString path;
    QByteArray bytes;
    int photos = 0;
};

// Reads and checks the PHOTO.XML at `path`; nothing, with the message to show in `refusalText`, when it is not
// taken: refused by the gate (larger than kMaxDeliveryXmlBytes, not a regular file ...), holding a value longer
// than any item holds or more than kMaxDeliveryXmlPhotos photo elements (UnreadableXmlText with the reason), not well-formed or declaring an entity
// (MalformedXmlText), of the old standard (OldStandardXmlText: document type with the system identifier
// "PHOTO.DTD").
std::optional<DeliveryXml> ReadDeliveryXml(const QString& path, QString* refusalText = nullptr);

// ImportXMLPhotoData: the photo elements of `xml` into the album, read from it one at a time. `folder` is the folder
// of the PHOTO.XML (ending with a separator). `progress` shows "n枚中 i枚目の写真をインポート中･･･" and can stop the
// import. Without photo elements: "XML内に写真情報がありません。" and nothing changes. The photos' rows are committed a
// batch at a time (OutsidePhotoBatch). A failed row or folder write ends the import after its message (the photos
// taken before stay, each whole). A level whose text is longer than any
// value an item holds names no folder (the photo is collected).
DeliveryXmlOutcome ImportXMLPhotoData(const DeliveryXmlImportContext& context, const DeliveryXml& xml,
                                      const QString& folder, ProgressState& progress);

// The command after the file choice: `path` is the chosen PHOTO.XML. A file that ReadDeliveryXml does not take is
// refused with its message before the window opens; otherwise the window is shown while ImportXMLPhotoData runs.
// True when the import completed.
bool ImportDeliveryXmlFile(const DeliveryXmlImportContext& context, const QString& path, ProgressSink& window);

// The messages.
QString NoPhotoElementsText();
QString OldStandardXmlText();
QString MalformedXmlText(const QString& path);
// "指定された" + path (its control characters shown) + "を読み込めません。(" + reason + ")"
QString UnreadableXmlText(const QString& path, const QString& reason);
QString UnsortedPhotosText(int count, const QString& folderName);
// The reason of a PHOTO.XML of more than kMaxDeliveryXmlPhotos photo elements.
QString TooManyPhotosText();
