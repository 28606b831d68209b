#include "mainwindow/AttributeCsv.h"

#include "album/PropertyList.h"
#include "album/PhotoList.h"
#include "common/Cp932Losses.h"
#include "common/CsvText.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>

#include <QMap>

#include <algorithm>

namespace AttributeCsv {

namespace {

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
                values = QStringList(kGroupColumns, QString());
                captions = QStringList(kGroupColumns, QString());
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

// True when `name` is a file directly inside `folder` once resolved.
bool insideFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty() || !IsBareFileName(name) || name == QLatin1String("."))
        return false;
    const QString resolved = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
    return QFileInfo(resolved).absolutePath() == QDir::cleanPath(QDir(folder).absolutePath());
}

bool holdsFiles(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

// Empties what an earlier export wrote: its photos ("*.JPG" and the like) and its "DRA" folder's files.
void emptyExportFolder(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        DeleteFileForce(QDir(folder).filePath(name));
    const QDir dra(QDir(folder).filePath(QStringLiteral("DRA")));
    for (const QString& name : dra.entryList(QDir::Files))
        DeleteFileForce(dra.filePath(name));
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
        table.header << source.groupCaptions.value(g, QStringList(kGroupColumns, QString()));
    table.header << source.afterCaptions;

    for (const PhotoColumns& c : std::as_const(split)) {
        QStringList row = c.before;
        QStringList files;
        for (int g = 1; g <= table.groups; ++g) {
            const QStringList group = c.groups.value(g, QStringList(kGroupColumns, QString()));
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

QString AskExportCsvPath()
{
    FileDialogRequest dialog;
    dialog.title = QStringLiteral("CSVﾃﾞｰﾀのｴｸｽﾎﾟｰﾄ");
    dialog.filter = QStringLiteral("CSVﾃﾞｰﾀ (*.csv)");
    return messageSeam().saveFile(dialog).trimmed();
}

bool ExportBox(const QString& target, const PhotoList& photos, bool withFiles)
{
    if (target.isEmpty()) {
        MsgBox(QStringLiteral("作成する対象フォルダが指定されていません。"), MB::Information, QStringLiteral("確認"));
        return false;
    }
    MsgBox(target + QStringLiteral(" フォルダの書き出しを行います。"), MB::OKOnly);
    const QString csvPath = AskExportCsvPath();
    if (csvPath.isEmpty())
        return false;

    QList<PhotoPtr> inBox;
    const QString prefix = target + QLatin1Char('\\');
    for (int i = 1; i <= photos.count(); ++i) {
        PhotoPtr photo = photos.IndexItem(i);
        if (photo->FolderKey() == target || photo->FolderKey().startsWith(prefix))
            inBox << photo;
    }
    const ExportTable table = BuildExportTable(inBox);

    const QString photoFolder = QFileInfo(csvPath).absolutePath() + QLatin1Char('/')
        + QFileInfo(csvPath).completeBaseName() + QStringLiteral("_JPG");
    const QString drawingFolder = photoFolder + QStringLiteral("/DRA");
    const bool folderExisted = FolderExists(photoFolder);
    if (withFiles && folderExisted && holdsFiles(photoFolder)) {
        const QString question = QDir::toNativeSeparators(photoFolder)
            + QStringLiteral(" にはファイルがあります。\r中のファイルを削除して書き出しますか？");
        if (MsgBox(question, MB::YesNo | MB::Question) != MsgResult::Yes)
            return false;
        emptyExportFolder(photoFolder);
    }

    QStringList written; // the files this export made, removed again on failure
    const auto fail = [&](const QString& why) {
        for (const QString& path : std::as_const(written))
            DeleteFileForce(path);
        if (withFiles) {
            QDir().rmdir(drawingFolder);
            if (!folderExisted)
                QDir().rmdir(photoFolder);
        }
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + why + QLatin1Char(')'), MB::Exclamation);
        return false;
    };

    if (withFiles) {
        if (!QDir().mkpath(drawingFolder))
            return fail(QDir::toNativeSeparators(drawingFolder) + QStringLiteral(" を作成できません。"));
        for (int r = 0; r < table.rows.size(); ++r) {
            const QString source = inBox[r]->PhotoFullPath();
            const QString name = ToSafeFileName(table.rows[r].value(4));
            if (!insideFolder(photoFolder, name))
                return fail(QStringLiteral("写真ファイル名が不正です：") + table.rows[r].value(4));
            const QString targetPath = QDir(photoFolder).filePath(name);
            // The album's files as the album's: nothing a link out of the album leads to is copied (named with why).
            CopySourceRefusal refused;
            if (!CopyAlbumFileSilent(source, targetPath, CopyDurability::Cached, &refused))
                return fail(QDir::toNativeSeparators(source) + QStringLiteral(" をコピーできません。")
                            + (refused.reason.isEmpty() ? QString() : QStringLiteral("\r\n") + refused.reason));
            written << targetPath;
            for (const QString& drawing : table.drawingFiles[r]) {
                const QString from = FileInFolder(photos.DraftFolder(), drawing);
                if (from.isEmpty() || !FileExists(from))
                    continue; // a drawing without its file has nothing to copy
                const QString to = QDir(drawingFolder).filePath(drawing);
                if (!CopyAlbumFileSilent(from, to, CopyDurability::Cached, &refused))
                    return fail(QDir::toNativeSeparators(from) + QStringLiteral(" をコピーできません。")
                                + (refused.reason.isEmpty() ? QString() : QStringLiteral("\r\n") + refused.reason));
                written << to;
            }
        }
    }

    QStringList lines{JoinCsvLine(table.header)};
    Cp932Losses losses;
    for (const QString& caption : table.header)
        losses.note(QStringLiteral("見出し ") + caption, caption);
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        for (int c = 0; c < row.size(); ++c)
            losses.note(inBox[r]->PhotoFileName() + QLatin1Char(' ') + table.header.value(c), row[c]);
        lines << JoinCsvLine(row);
    }
    QString why;
    if (!platform::writeTextCp932(csvPath, platform::joinCrLf(lines), &why))
        return fail(QDir::toNativeSeparators(csvPath) + QStringLiteral(" に書き込めません。") + QStringLiteral("\r\n")
                    + why);
    if (withFiles)
        QDir().rmdir(drawingFolder); // only when empty
    MsgBox(losses.appendedTo(QStringLiteral("正常に出力しました"), csvPath),
           losses.isEmpty() ? MB::OKOnly : MB::OKOnly | MB::Exclamation);
    return true;
}

bool IsImportHeader(const QStringList& header, const QStringList& photoItemCaptions)
{
    return photoItemCaptions.size() == kImportColumns && header.size() >= kImportColumns
        && header.mid(0, kImportColumns) == photoItemCaptions;
}

qsizetype ImportLine::groupCount() const
{
    const qsizetype columns = qMax<qsizetype>(fields.size(), kImportColumns) - kFirstGroupColumn;
    return (columns + kGroupColumns - 1) / kGroupColumns;
}

QStringList ImportLine::group(qsizetype g) const
{
    QStringList out;
    for (int k = 0; k < kGroupColumns; ++k)
        out << fields.value(kFirstGroupColumn + g * kGroupColumns + k);
    return out;
}

ImportLine ReadImportLine(PackedStrings fields)
{
    ImportLine line;
    for (int m = 0; m < kImportColumns; ++m)
        line.values << fields.value(m);
    line.photoFile = fields.value(2);
    line.fields = std::move(fields);
    return line;
}

ImportLine ReadImportLine(const QStringList& fields)
{
    PackedStrings packed;
    for (const QString& f : fields)
        packed.append(f);
    return ReadImportLine(std::move(packed));
}

} // namespace AttributeCsv
