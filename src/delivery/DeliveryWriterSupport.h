#pragma once
// What the PHOTO.XML writers of both kinds (documents and text) share: the item names they replace, their
// messages and status texts, the order and scope of the photos, the delivered shooting date, and the DTD and
// style-sheet copies of every disk.
#include "album/Photo.h"
#include "common/XmlHelpers.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QtGlobal>

class Album;
class DeliveryExportState;
struct DeliveryWriterOptions;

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
inline const QString kItemMediaNumber = QStringLiteral("メディア番号");

// Why a writer could not write the delivery (`text`: the file and the reason, in the user's words), in a message
// box with the exclamation icon titled "電子納品ﾌｧｲﾙ作成エラー", its paths as the user will find them
// (DeliveryExportState::shownText). Nothing when the text is empty (the step that failed has said why).
void ShowWriterError(const DeliveryExportState& state, const QString& text);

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

// A DTDFile setting: a plain file name of the folder "DTDFiles", or three fields separated by ";": a sub-folder of
// "DTDFiles", the file in it, and the name the copy bears and the document type names.
struct DtdFileSetting {
    QString subFolder; // "" for a plain name
    QString source;    // the file in "DTDFiles" (or in its sub-folder)
    QString name;      // the name as written in the setting

    static DtdFileSetting parse(const QString& dtdFile);
    // Where the DTD is copied from: "DTDFiles", the sub-folder (unless `ignoreSubFolder`), the source file.
    QString sourcePath(bool ignoreSubFolder = false) const;
};

// Copies the DTD `dtdSource` into `folder` as `dtdName` upper-cased. An AppError naming the source when it is
// missing, a DeliveryWriteError when the copy cannot be written.
void CopyDtd(const QString& folder, const QString& dtdSource, const QString& dtdName);
// CopyDtd, and, when `withStyleSheet` and the style sheet exists in the folder "DTDFiles", the style sheet
// `styleSheet` as its name upper-cased. An AppError or a DeliveryWriteError as CopyDtd raises them.
void CopyDtdAndStyleSheet(const QString& folder, const QString& dtdSource, const QString& dtdName,
                          const QString& styleSheet, bool withStyleSheet);

// How SaveNohinXML writes the delivery files of an export: the export's style-sheet and line-format choices, the
// "explanation" of the settings file read last, and UTF-8 when the album's template asks for it.
NohinSaveSettings DeliverySaveSettings(const DeliveryWriterOptions& options, const DeliveryExportState& state);

// Writes the delivery XML file `path` as SaveNohinXML would (its declaration, document type and style-sheet lines,
// the style sheet copied beside it when used), the document being the bytes of `body` (from its start), as
// DeliveryXmlStream wrote them. The file is replaced whole. A DeliveryWriteError when it cannot be written, an
// AppError when the style sheet is missing.
void SaveNohinStream(const QString& path, QIODevice& body, const QString& rootName, const QString& dtdFile,
                     const QString& styleSheetFile, const NohinSaveSettings& settings);
// SaveNohinXML for the files of a delivery export: the same file, but a failure is not shown here: a
// DeliveryWriteError when a file cannot be written, an AppError when the style sheet is missing.
void SaveDeliveryXml(const QString& path, const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                     const QString& styleSheetFile, const NohinSaveSettings& settings);

} // namespace delivery
