#include "mainwindow/AttributeCsv.h"

#include "album/PropertyList.h"
#include "check/CheckResults.h"

#include <QMap>

#include <algorithm>

namespace AttributeCsv {

namespace {

constexpr int kDrawingFields = 6;

// The stem and instance of a drawing item's key ("参考図タイトル002" -> ("参考図タイトル", 2)); instance 0 for any
// other item.
std::pair<QString, int> drawingItem(const QString& key)
{
    if (key.size() <= 3)
        return {QString(), 0};
    const QString stem = key.left(key.size() - 3);
    bool ok = false;
    const int instance = key.right(3).toInt(&ok);
    if (!ok || instance < 1 || !DrawingGroupStems().contains(stem))
        return {QString(), 0};
    return {stem, instance};
}

// A photo's items split into those before the drawing items, the drawing instances and those after them.
struct PhotoColumns {
    QStringList before, beforeCaptions, after, afterCaptions;
    // instance -> six values and six captions in group order
    QMap<int, QStringList> groups, groupCaptions;
};

PhotoColumns splitPhoto(const Photo& photo)
{
    PhotoColumns c;
    if (!photo.propertyList())
        return c;
    bool seenDrawing = false;
    for (const PropertyPtr& p : photo.propertyList()->items()) {
        const auto [stem, instance] = drawingItem(p->key());
        if (instance > 0) {
            seenDrawing = true;
            QStringList& values = c.groups[instance];
            QStringList& captions = c.groupCaptions[instance];
            if (values.isEmpty()) {
                values = QStringList(kDrawingFields, QString());
                captions = QStringList(kDrawingFields, QString());
            }
            const int at = DrawingGroupStems().indexOf(stem);
            values[at] = p->text();
            captions[at] = p->Caption();
        } else if (seenDrawing) {
            c.after << p->text();
            c.afterCaptions << p->Caption();
        } else {
            c.before << p->text();
            c.beforeCaptions << p->Caption();
        }
    }
    return c;
}

} // namespace

const QStringList& DrawingGroupStems()
{
    static const QStringList stems{QStringLiteral("記録形式"),       QStringLiteral("参考図ファイル名"),
                                   QStringLiteral("参考図ファイル日本語名"), QStringLiteral("参考図タイトル"),
                                   QStringLiteral("参考図-MIME"),    QStringLiteral("付加情報予備")};
    return stems;
}

ExportTable BuildExportTable(const QList<PhotoPtr>& photos)
{
    ExportTable table;
    QList<PhotoColumns> split;
    int headerSource = -1;
    for (const PhotoPtr& photo : photos) {
        split << splitPhoto(*photo);
        const int groups = static_cast<int>(split.last().groups.size());
        if (headerSource < 0 || groups > table.groups) {
            table.groups = groups;
            headerSource = static_cast<int>(split.size()) - 1;
        }
    }
    table.groups = std::max(table.groups, 1);
    if (headerSource < 0)
        return table;

    const PhotoColumns& source = split[headerSource];
    table.header = source.beforeCaptions;
    for (int g = 1; g <= table.groups; ++g)
        table.header << source.groupCaptions.value(g, QStringList(kDrawingFields, QString()));
    table.header << source.afterCaptions;

    for (const PhotoColumns& c : std::as_const(split)) {
        QStringList row = c.before;
        QStringList files;
        for (int g = 1; g <= table.groups; ++g) {
            const QStringList group = c.groups.value(g, QStringList(kDrawingFields, QString()));
            row << group;
            // A drawing is there when all but its spare item are filled.
            if (std::all_of(group.begin(), group.begin() + 5, [](const QString& v) { return !v.isEmpty(); }))
                files << group[1];
        }
        row << c.after;
        table.rows << row;
        table.drawingFiles << files;
    }
    return table;
}

bool IsImportHeader(const QStringList& header, const QStringList& photoItemCaptions)
{
    return photoItemCaptions.size() == kImportColumns && header.size() >= kImportColumns
        && header.mid(0, kImportColumns) == photoItemCaptions;
}

ImportLine ReadImportLine(const QStringList& fields)
{
    constexpr int kFirstGroup = 22; // 0-based start of the first drawing group
    QStringList padded = fields;
    while (padded.size() < kImportColumns)
        padded << QString();
    // Whole groups only; a trailing part of a group is filled up.
    while ((padded.size() - kFirstGroup) % kDrawingFields != 0)
        padded << QString();
    ImportLine line;
    line.values = padded.mid(0, kImportColumns);
    line.photoFile = padded[2];
    for (int at = kFirstGroup; at < padded.size(); at += kDrawingFields)
        line.drawingGroups << padded.mid(at, kDrawingFields);
    return line;
}

QList<QStringList> ParseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool any = false; // the current record has content
    const auto endField = [&] {
        fields << field;
        field.clear();
    };
    const auto endRecord = [&] {
        if (any) {
            endField();
            records << fields;
        }
        fields.clear();
        field.clear();
        any = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            endField();
            any = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRecord();
        } else {
            field += ch;
            any = true;
        }
    }
    endRecord();
    return records;
}

QString JoinCsvLine(const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields)
        out << CsvField(f);
    return out.join(QLatin1Char(','));
}

} // namespace AttributeCsv
