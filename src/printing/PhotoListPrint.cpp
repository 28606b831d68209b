/*
 * Builds the photo list and the album information sheet from an album's photos and attributes.
 * TargetPhotos picks the photos and ListColumns the columns. ColumnWidths measures them in the
 * table font, and GroupColumns splits them into groups that each fit between the margins.
 * BuildPhotoListDocument then prints one PageTable per group. The same columns and photos also
 * give the CSV lines, and BuildAlbumInfoDocument prints a two-column table of attribute captions
 * and values.
 */
#include "printing/PhotoListPrint.h"

#include "common/CsvText.h"
#include "common/PageTable.h"

#include <algorithm>

namespace PhotoListPrint {

PageFont TableFont()
{
    return PageFont{QStringLiteral("ＭＳ Ｐゴシック"), 9};
}

bool IsTargetPhoto(const QString& folderKey, int option, const QString& targetFolder)
{
    switch (option) {
    case FolderOnly: return folderKey == targetFolder;
    // The "\" after the key keeps a sibling out: for target "A", key "A\B" is taken but "AB" is
    // not.
    case FolderAndBelow: return folderKey == targetFolder || folderKey.startsWith(targetFolder + QLatin1Char('\\'));
    // WholeAlbum and any other option value take every photo.
    default: return true;
    }
}

QList<PhotoPtr> TargetPhotos(const PhotoList& photos, int option, const QString& targetFolder)
{
    QList<PhotoPtr> taken;
    for (const PhotoPtr& p : photos)
        if (IsTargetPhoto(p->FolderKey(), option, targetFolder))
            taken << p;
    return taken;
}

QList<ListColumn> ListColumns(const PropertyList& choice, const PropertyList& photoModel)
{
    QString titleCaption = kPhotoTitleKey;
    if (const PropertyPtr t = choice.Item(kPhotoTitleKey))
        titleCaption = t->Caption();
    else if (const PropertyPtr m = photoModel.Item(kPhotoTitleKey))
        titleCaption = m->Caption();
    // The first column has an empty key and caption and holds the running number; the title always
    // comes second.
    QList<ListColumn> columns{{QString(), QString()}, {kPhotoTitleKey, titleCaption}};
    for (const PropertyPtr& p : choice) {
        // A chosen attribute is listed only when it is visible and its text, trimmed, is exactly
        // "1".
        if (p->key() == kPhotoTitleKey || !p->Visible() || p->text().trimmed() != u"1")
            continue;
        columns << ListColumn{p->key(), p->Caption()};
    }
    return columns;
}

QString PhotoValue(const Photo& photo, const QString& key)
{
    const PropertyPtr p = photo.propertyList() ? photo.propertyList()->Item(key) : nullptr;
    return p ? p->text() : QString();
}

QList<double> ColumnWidths(const QList<ListColumn>& columns, const QList<PhotoPtr>& photos, const PageFont& font)
{
    QList<double> widths;
    // The number column starts at 0 and is given its width only once there are photos.
    for (int c = 0; c < columns.size(); ++c)
        widths << (c == 0 ? 0.0 : PageTextWidth(font, columns[c].caption) * 1.2 + 100);
    if (photos.isEmpty() || columns.isEmpty())
        return widths;
    widths[0] = std::max(widths[0], PageTextWidth(font, QStringLiteral("0000")) + 100);
    for (const PhotoPtr& photo : photos) {
        for (int c = 1; c < columns.size(); ++c) {
            const double candidate = PageTextWidth(font, PhotoValue(*photo, columns[c].key)) * 1.2 + 100;
            // A value widens its column to at most kMostValueWidth. A caption already wider keeps
            // its width: a caption width of 6000 stays 6000 even when a value would need 9000.
            if (candidate > widths[c])
                widths[c] = std::max(widths[c], std::min(candidate, kMostValueWidth));
        }
    }
    return widths;
}

QList<ColumnGroup> GroupColumns(const QList<double>& widths, double available)
{
    QList<ColumnGroup> groups;
    if (widths.size() < 2)
        return groups;
    // With only number and title columns, one group holds them and no attribute column.
    if (widths.size() == 2)
        return {ColumnGroup{true, {}}};
    int c = 2;
    while (c < widths.size()) {
        ColumnGroup group;
        double sum = widths[0] + widths[1];
        // A column that does not fit beside number and title drops the title from its group and is
        // taken anyway. With widths {1000, 2000, 5000} and 6000 available, 3000 + 5000 exceeds
        // 6000, so the group is {withTitle false, [2]} with a sum of 6000.
        if (sum + widths[c] > available) {
            group.withTitle = false;
            sum = widths[0];
        }
        group.columns << c;
        sum += widths[c++];
        while (c < widths.size() && sum + widths[c] <= available) {
            group.columns << c;
            sum += widths[c++];
        }
        groups << group;
    }
    return groups;
}

QString PhotoListTitle(const QString& albumName)
{
    return QStringLiteral("Orvane ") + kPhotoListName + QStringLiteral("     ") + albumName;
}

QString AlbumInfoTitle(const QString& albumName)
{
    return QStringLiteral("Orvane ") + kAlbumInfoName + QStringLiteral("     ") + albumName;
}

QString PdfFileName(const QString& albumName, const QString& printName)
{
    const QString album = albumName.trimmed();
    // The name is trimmed first, so "  橋梁 " gives "橋梁_写真情報一覧.PDF".
    return (album.isEmpty() ? printName : album + QLatin1Char('_') + printName) + QStringLiteral(".PDF");
}

namespace {

double availableWidth(const PageDocument& document)
{
    return document.paperSize.width() - document.margins.left() - document.margins.right();
}

} // namespace

void BuildPhotoListDocument(PageDocument& document, const QList<ListColumn>& columns, const QList<PhotoPtr>& photos,
                            const QString& albumName)
{
    if (photos.isEmpty() || columns.size() < 2)
        return;
    const PageFont font = TableFont();
    const QList<double> widths = ColumnWidths(columns, photos, font);
    for (const ColumnGroup& group : GroupColumns(widths, availableWidth(document))) {
        PageTable table;
        table.font = font;
        table.title = PhotoListTitle(albumName);
        table.rightAligned = {0};
        table.header << QStringLiteral("  ");
        // The number column gets another 100 on top of its measured width.
        table.widths << widths[0] + 100;
        if (group.withTitle) {
            table.header << columns[1].caption;
            table.widths << widths[1];
        }
        for (int c : group.columns) {
            table.header << columns[c].caption;
            table.widths << widths[c];
        }
        table.rows.reserve(photos.size());
        // The count restarts for each group, so every group's pages number the photos from 1.
        int number = 0;
        for (const PhotoPtr& photo : photos) {
            QStringList row{QString::number(++number)};
            if (group.withTitle)
                row << PhotoValue(*photo, kPhotoTitleKey);
            for (int c : group.columns)
                row << PhotoValue(*photo, columns[c].key);
            table.rows << row;
        }
        PrintPageTable(document, table);
    }
}

QList<double> AlbumInfoWidths(double available)
{
    // Both branches give 2500 and 5000 at exactly 7500; below it, 6000 splits into 2000 and 4000.
    if (available > 7500)
        return {2500, 5000};
    return {available / 3, available * 2 / 3};
}

void BuildAlbumInfoDocument(PageDocument& document, const PropertyList& albumAttributes, const QString& albumName)
{
    PageTable table;
    table.font = TableFont();
    table.title = AlbumInfoTitle(albumName);
    table.header = {QStringLiteral("項目名"), QStringLiteral("項目値")};
    table.widths = AlbumInfoWidths(availableWidth(document));
    for (const PropertyPtr& p : albumAttributes)
        table.rows << QStringList{p->Caption(), p->text()};
    PrintPageTable(document, table);
}

QStringList PhotoListCsvLines(const QList<ListColumn>& columns, const QList<PhotoPtr>& photos)
{
    QStringList lines;
    // Every field is always quoted; the number column's header is a single space.
    QStringList header{CsvField(QStringLiteral(" "), CsvQuoting::Always)};
    for (int c = 1; c < columns.size(); ++c)
        header << CsvField(columns[c].caption, CsvQuoting::Always);
    lines << header.join(QLatin1Char(','));
    int number = 0;
    for (const PhotoPtr& photo : photos) {
        QStringList fields{CsvField(QString::number(++number), CsvQuoting::Always)};
        for (int c = 1; c < columns.size(); ++c)
            fields << CsvField(PhotoValue(*photo, columns[c].key), CsvQuoting::Always);
        lines << fields.join(QLatin1Char(','));
    }
    return lines;
}

} // namespace PhotoListPrint
