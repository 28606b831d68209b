#pragma once
// PHOTO.XML of the standards whose DTD version is 03, 04 or 05, built as an XML document: every photo in scope
// copied into "PIC" and every drawing into "DRA" of the disk the allocator names, then the DTD, the style sheet
// when used and the same PHOTO.XML into every disk folder. Three builders form one family: BuildPhotoXml05 (the
// PHOTO05 standards), BuildPhotoXml (PHOTO03 and PHOTO04) and BuildPhotoXmlHighway (the expressway standards of
// 平成24年 on); CreatePXml4, CreatePXml5 and CreatePXml6 are the entry points the delivery persister calls.
#include "delivery/DeliveryOptions.h"

#include <QString>

class Album;
class DeliveryExportState;
struct DeliverySettings;

// The files of one build.
struct PhotoXmlBuildFiles {
    QString dtdName;        // the DTD's name in the document type and on every disk ("PHOTO05.DTD")
    QString dtdSource;      // where the DTD is copied from
    QString styleSheet;     // the style sheet's name (the export's XslFileName)
    QString photoXmlFolder; // the genre folder of the disk that was current when the build started
};

// How a build ended.
struct PhotoXmlBuildResult {
    enum Status { Done = 0, NoPhotos = 1, NoSerialNumber = 2, Stopped = 3 };
    Status status = Done;
    QString failureText; // why, in the user's words: the file and the reason ("" when the step that failed said it)
    bool filesFailed = false; // a photo or drawing could not be written: no PHOTO.XML was written
};

// The failure texts of the builders.
inline const QString kNoDeliveryPhotosText = QStringLiteral("電子納品対象のファイルがありません");
inline const QString kNoSerialNumberText = QStringLiteral("シリアル番号がないため電子納品ファイルが作成できません。");

// The builders: true when every disk folder holds PHOTO.XML, its DTD and, when used, its style sheet, and every
// photo and drawing was written. PHOTO.XML is written element by element while the files are copied, and placed
// on the disks last. A photo or drawing that cannot be read, converted or copied does not stop the build (a full
// medium does): the files are named together in `result.failureText` at its end, no PHOTO.XML is placed and the
// answer is false. The user's stop (through the export state's progress) ends it with the status Stopped.
bool BuildPhotoXml05(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                     DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                     PhotoXmlBuildResult& result);
bool BuildPhotoXml(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                   DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                   PhotoXmlBuildResult& result);
bool BuildPhotoXmlHighway(Album& album, const PhotoXmlBuildFiles& files, bool wholeAlbum, DeliverySettings& settings,
                          DeliveryExportState& state, const DeliveryWriterOptions& options, DeliveryStatusSink& status,
                          PhotoXmlBuildResult& result);

// The entry points: the PHOTO.XML folder of the current disk, the DTD of the settings (from the folder "DTDFiles",
// its sub-folder "003201207JH" for the expressway standards, or "sub-folder;source;name"), then the builder; a
// failure is shown with its failure text, the file and why (ShowWriterError). `diskFolder` is not read.
bool CreatePXml4(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options,
                 const DeliveryStatusCallback& status);
bool CreatePXml5(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options,
                 const DeliveryStatusCallback& status);
bool CreatePXml6(Album& album, const QString& diskFolder, bool wholeAlbum, DeliverySettings& settings,
                 DeliveryExportState& state, const DeliveryWriterOptions& options,
                 const DeliveryStatusCallback& status);
