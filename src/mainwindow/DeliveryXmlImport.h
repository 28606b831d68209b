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

#include "album/PropertyList.h"
#include "common/XmlDocument.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// ImportXMLPhotoData: the photo elements of `root` into the album. `folder` is the folder of the PHOTO.XML
// (ending with a separator). `progress` shows "n枚中 i枚目の写真をインポート中･･･" and can stop the import.
// Without photo elements: "XML内に写真情報がありません。" and nothing changes. A failed row or folder write ends the
// import after its message (the photos taken before stay, each whole).
DeliveryXmlOutcome ImportXMLPhotoData(const DeliveryXmlImportContext& context, const XmlNode& root,
                                      const QString& folder, ProgressState& progress);

// The command after the file choice: `path` is the chosen PHOTO.XML. A file that does not load, or one of the old
// standard (document type with the system identifier "PHOTO.DTD"), is refused with its message before the window
// opens; otherwise the window is shown while ImportXMLPhotoData runs. True when the import completed.
bool ImportDeliveryXmlFile(const DeliveryXmlImportContext& context, const QString& path, ProgressSink& window);

// The messages.
QString NoPhotoElementsText();
QString OldStandardXmlText();
QString MalformedXmlText(const QString& path);
QString UnsortedPhotosText(int count, const QString& folderName);
