/*
 * Writes a CSV of the album's folder tree with one line per photo, or one per empty folder. The
 * line holds the folder's level names padded to ten columns, then the photo's attribute columns,
 * each field always quoted. CollectFolderLines walks the tree depth-first into BoxEntry lines,
 * FolderListCsvLines joins the photos to them by folder key, and the text is written as CP932 with
 * CRLF line ends. Characters CP932 cannot hold are noted and reported after the write.
 */
#include "mainwindow/FolderListCsv.h"

#include "common/Cp932Losses.h"
#include "common/CsvText.h"
#include "common/MessageSeam.h"
#include "mainwindow/AttributeCsv.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QHash>

namespace FolderListCsv {

namespace {

constexpr int kPaddedLevels = 10;
const QString kDeliveryCaption = QStringLiteral("電子納品");
const QString kDeliveryYes = QStringLiteral("する");

// The path is built with backslashes like a photo's folder key, so photos can be matched to it.
// Children get the unpadded level list, so each child repeats its parent's names and adds its own.
// Padding only fills up to ten, so a box deeper than ten levels keeps all its level columns.
void collect(const FolderList& box, const QString& pathSoFar, const QStringList& levelsSoFar, QList<BoxEntry>& out)
{
    const QString path = pathSoFar.isEmpty() ? box.key() : pathSoFar + QLatin1Char('\\') + box.key();
    QStringList levels = levelsSoFar;
    levels << CsvField(box.key(), CsvQuoting::Always);
    QStringList padded = levels;
    while (padded.size() < kPaddedLevels)
        padded << CsvField(QString(), CsvQuoting::Always);
    out.append({box.FolNumber(), path, padded.join(QLatin1Char(','))});
    for (const FolderListPtr& child : box)
        collect(*child, path, levels, out);
}

// The positions of the attribute columns in a photo's attribute list, in list order.
QList<int> attributeColumns(const Photo& photo)
{
    QList<int> columns;
    if (!photo.propertyList())
        return columns;
    const QList<PropertyPtr>& items = photo.propertyList()->items();
    for (int i = 0; i < items.size(); ++i) {
        // The column order follows the attribute list, not AttributeCaptions, and only captions in
        // that fixed list are exported.
        if (AttributeCaptions().contains(items[i]->Caption()))
            columns << i;
    }
    return columns;
}

bool markedForDelivery(const Photo& photo)
{
    if (!photo.propertyList())
        return false;
    // Only the first item captioned "電子納品" decides; any text other than "する", and a photo without
    // that item, count as not marked.
    for (const PropertyPtr& p : photo.propertyList()->items()) {
        if (p->Caption() == kDeliveryCaption)
            return p->text() == kDeliveryYes;
    }
    return false;
}

} // namespace

const QStringList& AttributeCaptions()
{
    static const QStringList captions{
        QStringLiteral("写真ファイル名"), QStringLiteral("写真ファイル日本語名"), QStringLiteral("メディア番号"),
        QStringLiteral("写真：大分類"),   QStringLiteral("写真区分"),             QStringLiteral("工種"),
        QStringLiteral("種別"),           QStringLiteral("細別"),                 QStringLiteral("写真タイトル"),
        QStringLiteral("工種区分予備"),   QStringLiteral("撮影箇所"),             QStringLiteral("撮影年月日"),
        QStringLiteral("代表写真"),       QStringLiteral("施工管理値"),           QStringLiteral("請負者説明文")};
    return captions;
}

QList<BoxEntry> CollectFolderLines(const FolderList& root)
{
    QList<BoxEntry> out;
    // The root itself gives no line; its top-level boxes start the paths.
    for (const FolderListPtr& top : root)
        collect(*top, QString(), QStringList(), out);
    return out;
}

QStringList FolderListCsvLines(const QList<BoxEntry>& boxes, const QList<PhotoPtr>& photos, Mode mode,
                               Cp932Losses* losses)
{
    // The columns are found on the first photo; every photo of an album shares its attribute layout.
    const QList<int> columns = photos.isEmpty() ? QList<int>() : attributeColumns(*photos.first());
    // Grouping keeps each folder's photos in list order, so a box's lines follow the photo list's
    // order.
    QHash<QString, QList<const Photo*>> byFolder;
    for (const PhotoPtr& photo : photos)
        byFolder[photo->FolderKey()].append(photo.get());

    QStringList lines;
    for (const BoxEntry& box : boxes) {
        // The folder path is noted too, so a path CP932 cannot hold is reported like an attribute
        // value.
        if (losses)
            losses->note(box.path, box.path);
        bool written = false;
        for (const Photo* photo : byFolder.value(box.path)) {
            if (mode == Mode::DeliveryOnly && !markedForDelivery(*photo))
                continue;
            QString line = box.line;
            const QList<PropertyPtr> items = photo->propertyList() ? photo->propertyList()->items()
                                                                   : QList<PropertyPtr>();
            for (int c : columns) {
                // A photo with fewer items than the first photo gets empty fields for the missing
                // columns, so every line has the same width.
                const QString value = c < items.size() ? items[c]->text() : QString();
                if (losses && c < items.size())
                    losses->note(photo->PhotoFileName() + QLatin1Char(' ') + items[c]->Caption(), value);
                line += QLatin1Char(',') + CsvField(value, CsvQuoting::Always);
            }
            lines << line;
            written = true;
        }
        // A box with no photos, or in DeliveryOnly mode none marked, still gets one line with as
        // many empty fields as there are attribute columns.
        if (!written) {
            QStringList empties;
            for (int i = 0; i < columns.size(); ++i)
                empties << CsvField(QString(), CsvQuoting::Always);
            lines << box.line + QLatin1Char(',') + empties.join(QLatin1Char(','));
        }
    }
    return lines;
}

bool WriteFolderListCsv(const QString& path, const QStringList& lines, QString* errorText)
{
    return platform::writeTextCp932(path, platform::joinCrLf(lines), errorText);
}

bool ExportFolderListCsv(const FolderList& root, const PhotoList& photos, Mode mode)
{
    const QString path = AttributeCsv::AskExportCsvPath();
    // An empty path means the file choice was cancelled; nothing is written.
    if (path.isEmpty())
        return false;
    QList<PhotoPtr> all;
    // IndexItem is used 1-based here, from 1 to count().
    for (int i = 1; i <= photos.count(); ++i)
        all << photos.IndexItem(i);
    Cp932Losses losses;
    QString why;
    if (!WriteFolderListCsv(path, FolderListCsvLines(CollectFolderLines(root), all, mode, &losses), &why)) {
        MsgBox(AttributeCsv::ExportErrorText(QDir::toNativeSeparators(path) + QStringLiteral(" に書き込めません。")
                                             + QStringLiteral("\r\n") + why),
               MB::Exclamation);
        return false;
    }
    // The success message lists any CP932 losses after it and becomes a warning when there are
    // some.
    MsgBox(losses.appendedTo(QStringLiteral("正常に出力しました"), path),
           losses.isEmpty() ? MB::OKOnly : MB::OKOnly | MB::Exclamation);
    return true;
}

} // namespace FolderListCsv
