/*
 * Supplies what both kinds of PHOTO.XML writer call: the status-bar texts, the filtered and
 * ordered photo list, the delivered form of a shooting date, the parsing of a DTDFile setting, and
 * the DTD and style-sheet copies. Both save functions follow one order. They copy the style sheet
 * beside the target first and then write the XML file through WriteDeliveryFile, so a missing
 * style sheet raises before the XML file is touched.
 */
#include "delivery/DeliveryWriterSupport.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumTemplate.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "delivery/DeliveryAddition.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliveryOptions.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"

#include <QFile>
#include <QFileInfo>

namespace delivery {

void ShowWriterError(const DeliveryExportState& state, const QString& text)
{
    if (!text.isEmpty())
        MsgBox(state.shownText(text), MB::OKOnly | MB::Exclamation, ExportRules::kExportFailedTitle);
}

namespace {
QString twoDigits(int n)
{
    // Pads to at least two digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString StartStatusText(int total)
{
    // The count always starts at 00, e.g. "(00/25)" for 25 photos.
    return QStringLiteral("電子納品データ作成開始...(") + twoDigits(0) + QLatin1Char('/') + QString::number(total)
        + QLatin1Char(')');
}

QString PhotoStatusText(int count, int total, const Photo& photo)
{
    // A photo with no property list, or with no title item, gets an empty title instead of a null
    // dereference.
    const PropertyPtr item = photo.propertyList() ? photo.propertyList()->Item(kItemTitle) : nullptr;
    const QString title = item ? item->text() : QString();
    return QStringLiteral("電子納品データ作成中...(") + twoDigits(count) + QLatin1Char('/') + QString::number(total)
        + QStringLiteral(") 写真タイトル:【") + title + QStringLiteral("】");
}

QList<PhotoPtr> DeliveryPhotos(Album& album, bool wholeAlbum, bool allPhotosOfScope)
{
    // Sorts the album's own photo list in place, so the new order outlasts this call. With no open
    // database, the list keeps its current order.
    if (const DbHandle& db = album.database())
        SortPhotoListByDB(*db, *album.photoList());
    QList<PhotoPtr> photos;
    for (const PhotoPtr& p : *album.photoList())
        if (IsExportPhoto(*p, wholeAlbum, allPhotosOfScope))
            photos << p;
    return photos;
}

QString DeliveryShootingDate(const QString& value, const Album& album)
{
    // Three conditions must hold: the album records a version, the value has exactly eight
    // characters, and every character is an ASCII digit. "12345678" becomes "1234-56-78", while
    // "1234567" or "1234/567" comes back unchanged.
    if (album.Version().isEmpty() || value.size() != 8)
        return value;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return value;
    return value.left(4) + QLatin1Char('-') + value.mid(4, 2) + QLatin1Char('-') + value.mid(6, 2);
}

DtdFileSetting DtdFileSetting::parse(const QString& dtdFile)
{
    DtdFileSetting s;
    // Without a separator, the whole text is both the file to copy and the name it bears, with no
    // sub-folder.
    if (!dtdFile.contains(QLatin1Char(';'))) {
        s.source = dtdFile;
        s.name = dtdFile;
        return s;
    }
    const QString separator = QStringLiteral(";");
    // The fields are taken as GetField numbers them, 1 to 3.
    s.subFolder = GetField(dtdFile, separator, 1);
    s.source = GetField(dtdFile, separator, 2);
    s.name = GetField(dtdFile, separator, 3);
    return s;
}

QString DtdFileSetting::sourcePath(bool ignoreSubFolder) const
{
    // With subFolder "003201207JH" and source S, the path is the DTDFiles folder, then
    // 003201207JH/, then S. ignoreSubFolder drops the middle part.
    const QString sub = subFolder.isEmpty() || ignoreSubFolder ? QString() : subFolder + QLatin1Char('/');
    return DtdFilesFolder() + QLatin1Char('/') + sub + source;
}

void CopyDtd(const QString& folder, const QString& dtdSource, const QString& dtdName)
{
    const QString source = NativePath(dtdSource);
    // Checks the name and the source before any copy, so a missing DTD raises an AppError and
    // nothing is written.
    if (dtdName.isEmpty() || GetFileName(dtdSource).isEmpty() || !FileExists(source))
        throw AppError(kErrFileNotFound,
                       QStringLiteral("DTDファイルが見つかりません。(") + dtdSource + QLatin1Char(')'));
    // Only the file-name part of dtdName is used, upper-cased.
    CopyDeliveryFile(source, folder + QLatin1Char('/') + GetFileName(dtdName).toUpper());
}

void CopyDtdAndStyleSheet(const QString& folder, const QString& dtdSource, const QString& dtdName,
                          const QString& styleSheet, bool withStyleSheet)
{
    CopyDtd(folder, dtdSource, dtdName);
    // Unlike the DTD, an absent style sheet is skipped without error.
    if (!withStyleSheet || styleSheet.isEmpty())
        return;
    const QString xslSource = NativePath(DtdFilesFolder() + QLatin1Char('/') + styleSheet);
    if (FileExists(xslSource))
        CopyDeliveryFile(xslSource, folder + QLatin1Char('/') + GetFileName(styleSheet).toUpper());
}

namespace {

// Copies the style sheet that the delivery XML file `target` names beside it, when the style sheet is used.
void copyStyleSheetBeside(const QString& target, const QString& rootName, const QString& styleSheetFile,
                          const NohinSaveSettings& settings)
{
    const NohinStyleSheet sheet = NohinStyleSheetOf(rootName, styleSheetFile, settings);
    if (!sheet.used)
        return;
    // A style sheet that is used but has no name or source raises an error before the XML file is
    // written.
    if (sheet.name.isEmpty() || sheet.source.isEmpty())
        throw AppError(kErrFileNotFound, QStringLiteral("スタイルシート : ") + kSourceNotFoundText);
    CopyDeliveryFile(sheet.source, QFileInfo(target).absolutePath() + QLatin1Char('/') + sheet.name);
}

} // namespace

void SaveNohinStream(const QString& path, QIODevice& body, const QString& rootName, const QString& dtdFile,
                     const QString& styleSheetFile, const NohinSaveSettings& settings)
{
    const QString target = NativePath(path);
    copyStyleSheetBeside(target, rootName, styleSheetFile, settings);
    const QByteArray head = NohinXmlPrologue(rootName, dtdFile, styleSheetFile, settings);
    WriteDeliveryFile(target, [&](QFile& file) {
        // A short write of the head, or a failed seek back to the start, returns false, which
        // WriteDeliveryFile turns into a DeliveryWriteError.
        if (file.write(head) != head.size() || !body.seek(0))
            return false;
        QByteArray chunk;
        // Copies the body in pieces of 1 << 20 = 1048576 bytes until read gives an empty array.
        while (!(chunk = body.read(1 << 20)).isEmpty())
            if (file.write(chunk) != chunk.size())
                return false;
        return true;
    });
}

void SaveDeliveryXml(const QString& path, const XmlDocument& document, const QString& rootName, const QString& dtdFile,
                     const QString& styleSheetFile, const NohinSaveSettings& settings)
{
    const QString target = NativePath(path);
    copyStyleSheetBeside(target, rootName, styleSheetFile, settings);
    // NohinXmlBytes produces the whole file in memory, and it is handed over in one write.
    WriteDeliveryFile(target, NohinXmlBytes(document, rootName, dtdFile, styleSheetFile, settings));
}

NohinSaveSettings DeliverySaveSettings(const DeliveryWriterOptions& options, const DeliveryExportState& state)
{
    NohinSaveSettings save;
    save.useStyleSheet = options.useStyleSheet;
    save.explanation = state.ExplanationNode;
    // UTF-8 follows the program-wide encoding setting, not the writer options.
    save.utf8 = AlbumTemplate::DeliversUtf8(Glob().NohinEncoding);
    save.indent = options.indent;
    return save;
}

} // namespace delivery
