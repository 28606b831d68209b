#include "mainwindow/AttributeCsv.h"

#include "album/PartialCopies.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/Cp932Losses.h"
#include "common/CsvText.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoArrivals.h"
#include "platform/FaultPoints.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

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

// The most a file name may hold on the media the "_JPG" folder goes to: 255 bytes here, 255 UTF-16 units there.
constexpr qsizetype kMostFileNameLength = 255;

// Whether `name` is a device's name where the folder is read ("CON", "NUL", "COM1" ... before its first ".", case
// and blanks before the extension ignored): opened there, it is that device, never the file.
bool isDeviceName(const QString& name)
{
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                     QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (devices.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem.at(3) >= QLatin1Char('0') && stem.at(3) <= QLatin1Char('9');
}

// The name of a photo's copy in the "_JPG" folder. The row's fifth column names it when it holds a file name of
// that photo: a bare name with none of the characters a file name cannot hold, something before its extension, and
// the photo's own picture extension (case ignored), short enough for a file name and no device's. Any other value (in most albums the column holds another item,
// often empty) gives the photo's own file name. A name already given to another copy (case ignored, as the media
// the folder goes to compare them) falls back to the photo's own file name, and that one, when taken too, gets
// "_2", "_3" ... before its extension, so that no two photos are copied onto one name. `taken` holds the names given
// so far (lower case) and gains the one returned.
QString photoCopyName(const QString& column5, const QString& photoFileName, QSet<QString>& taken)
{
    const QString extension = QFileInfo(photoFileName).suffix();
    const QFileInfo asName(column5);
    const bool isFileName = !column5.isEmpty() && IsBareFileName(column5) && ToSafeFileName(column5) == column5
        && column5.trimmed() == column5 && !asName.completeBaseName().isEmpty() && !extension.isEmpty()
        && asName.suffix().compare(extension, Qt::CaseInsensitive) == 0 && column5.size() <= kMostFileNameLength
        && QFile::encodeName(column5).size() <= kMostFileNameLength && !isDeviceName(column5);
    QString name = isFileName && !taken.contains(column5.toLower()) ? column5 : photoFileName;
    const QString stem = QFileInfo(photoFileName).completeBaseName();
    QString dotExtension;
    if (!extension.isEmpty())
        dotExtension = QStringLiteral(".") + extension;
    for (int n = 2; taken.contains(name.toLower()); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + dotExtension;
    taken.insert(name.toLower());
    return name;
}

// Why a file of the album could not be copied to `target` (named where the export puts it): the source named with
// its reason when it was refused or could not be read, else the target with the reason of its write (a full medium
// said as such).
QString copyFailure(const QString& source, const QString& target, const CopySourceRefusal& refused, int error)
{
    if (!refused.reason.isEmpty())
        return QDir::toNativeSeparators(source) + QStringLiteral(" をコピーできません。") + QStringLiteral("\r\n")
            + refused.reason;
    return platform::writeFailureMessage(target, error);
}

bool holdsFiles(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

const QString kDrawingFolderName = QStringLiteral("DRA");

// Whether `entry` is a file an export into its folder writes: a "*.JPG" photo at the top of the export folder (the
// letter case aside), any file of its "DRA" folder.
bool exportWrites(const QFileInfo& entry, bool inDrawings)
{
    return entry.isFile() && !entry.isSymLink()
        && (inDrawings || entry.suffix().compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0);
}

// Moves what of the export folder `from` an export does not write - everything but its "*.JPG" files and its "DRA"
// folder's files: the user's own files, folders and hidden files - into the new export folder `to`. False when
// something could not move (it stays in `from`).
bool carryUnwritten(const QString& from, const QString& to, bool inDrawings = false)
{
    bool all = true;
    const bool rest = CarryEntries(from, to, [&](const QFileInfo& entry) {
        if (!inDrawings && entry.fileName() == kDrawingFolderName && entry.isDir() && !entry.isSymLink()) {
            // Its files go with the old folder; what else it holds goes into the new "DRA".
            const QString target = to + QLatin1Char('/') + entry.fileName();
            const bool made = !QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && QDir().mkdir(target);
            all = QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()
                && carryUnwritten(entry.filePath(), target, true) && all;
            if (made)
                QDir().rmdir(target); // only when empty
            return true;
        }
        return exportWrites(entry, inDrawings);
    });
    return rest && all;
}

// Whether the folder `folder` holds a file an export writes at its top (a "*.JPG" photo) or in its "DRA" folder: an
// earlier export folder, as one an export set aside holds.
bool holdsExportFiles(const QString& folder)
{
    const auto writes = [](const QString& in, bool inDrawings) {
        const QFileInfoList entries = QDir(in).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        return std::any_of(entries.cbegin(), entries.cend(),
                           [inDrawings](const QFileInfo& entry) { return exportWrites(entry, inDrawings); });
    };
    const QFileInfo drawings(folder + QLatin1Char('/') + kDrawingFolderName);
    return writes(folder, false) || (drawings.isDir() && !drawings.isSymLink() && writes(drawings.filePath(), true));
}

// Puts the export folder built in `staging` in the place `place`. An export folder there gives its place up only to
// the complete new one - in one step where the file system can exchange two folders, so that a kill leaves one of
// them at the name; elsewhere (exFAT, vfat) it is first set aside marked, so that a kill before the new one stands
// leaves it to be put back by the next export or open there - and goes after what the export did not write of it
// moved into the new one (it stays, holding what could not move). False when the new folder could not take the
// place (another program's export there under way among the reasons): the old one is as it was. `placeFile` puts the
// CSV file the new folder holds beside it as soon as the folder stands, before anything of the old one goes (false:
// the folder stays marked with the file in it, for the next export or settle to finish). What stays beside it
// (what could not move) is added to `kept`.
bool placeExportFolder(PartialCopyFolder& staging, const QString& place, QStringList* kept,
                       const std::function<bool()>& placeFile)
{
    // Never over another program's export into that folder while it is under way (its folders are its own).
    if (ReplacementUnderWay(place))
        return false;
    const QFileInfo old(place);
    if (!old.exists() && !old.isSymLink()) {
        if (!staging.moveMarked(place))
            return false;
        ReachFaultPoint("export.placed");
        // Marked until the CSV file it holds stands beside it: a kill in between leaves it to be finished.
        if (!placeFile())
            return false;
        staging.finish();
        return true;
    }
    if (old.isSymLink() || !old.isDir())
        return false;
    if (staging.exchangeWith(place)) {
        // The old folder stands where the new one was built, and is removed with that folder unless something of it
        // stays.
        ReachFaultPoint("export.placed");
        if (!placeFile())
            return false;
        if (!carryUnwritten(staging.path(), place)) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                const QString at = place + QStringLiteral(".old-") + platform::randomTag();
                if (staging.moveTo(at)) {
                    *kept << at; // kept, with what could not move
                    break;
                }
            }
        }
        return true;
    }
    // Set aside under the new folder's tag, and the new folder stays marked until the old one is gone or kept: a
    // process killed in between leaves the proof that the folder in the place is the one that replaced it.
    SetAsideFolder aside(place, AsideKind::Held, staging.tag());
    if (!aside.ok())
        return false;
    ReachFaultPoint("export.set-aside");
    if (!staging.moveMarked(place)) {
        aside.putBack();
        return false;
    }
    ReachFaultPoint("export.placed");
    if (!placeFile())
        return false;
    if (carryUnwritten(aside.path(), place)) {
        if (!aside.remove())
            return true; // both stay marked: the next export removes the rest on the same proof
    } else {
        *kept << aside.path();
        aside.keep(); // kept, with what could not move
    }
    staging.finish();
    return true;
}

} // namespace

ReplacementPlan CsvExportReplacementOf(const QString& csvPath, bool withFiles)
{
    return {QFileInfo(csvPath).absolutePath() + QLatin1Char('/') + QFileInfo(csvPath).completeBaseName()
                + QStringLiteral("_JPG"),
            csvPath, QString(), withFiles};
}

QString ExportInUseText(const QString& csvPath)
{
    return QDir::toNativeSeparators(csvPath) + QStringLiteral(" は他のプログラムが書き出し中のため、書き出せません。");
}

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

void SettleKilledExport(const QString& photoFolder, QStringList* kept)
{
    RemoveDeadPartialCopies(QFileInfo(photoFolder).absolutePath());
    // An export killed once its complete folder stood, before the CSV file it held went beside it: the CSV goes now,
    // the two standing together as that export made them.
    const QString folderName = QFileInfo(photoFolder).fileName();
    FinishHeldFile(photoFolder, [&folderName](const QString& name) {
        return QFileInfo(name).completeBaseName() + QStringLiteral("_JPG") == folderName;
    });
    FinishHeldSetAsides(
        photoFolder, [](const QString& from, const QString& to) { return carryUnwritten(from, to); },
        holdsExportFiles, kept);
}

bool ExportBox(const QString& target, const PhotoList& photos, bool withFiles, ProgressSink* progress)
{
    if (target.isEmpty()) {
        MsgBox(QStringLiteral("作成する対象フォルダが指定されていません。"), MB::Information, QStringLiteral("確認"));
        return false;
    }
    MsgBox(target + QStringLiteral(" フォルダの書き出しを行います。"), MB::OKOnly);
    const QString csvPath = AskExportCsvPath();
    if (csvPath.isEmpty())
        return false;
    RunningWork work(kCsvExportWorkName);
    const QString photoFolder = QFileInfo(csvPath).absolutePath() + QLatin1Char('/')
        + QFileInfo(csvPath).completeBaseName() + QStringLiteral("_JPG");

    // The CSV file and its photo folder are one replacement: their place held from here until both stand (another
    // program's export to the same CSV refused), what killed exports left there undone first.
    Replacement replacement(CsvExportReplacementOf(csvPath, withFiles));
    switch (replacement.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + platform::linkRefusalText(replacement.refused()) + QLatin1Char(')'),
               MB::Exclamation);
        return false;
    case Replacement::Start::InUse:
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + ExportInUseText(csvPath) + QLatin1Char(')'), MB::Exclamation);
        return false;
    case Replacement::Start::Failed:
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + replacement.refused() + QLatin1Char(')'), MB::Exclamation);
        return false;
    }

    QList<PhotoPtr> inBox;
    const QString prefix = target + QLatin1Char('\\');
    for (int i = 1; i <= photos.count(); ++i) {
        PhotoPtr photo = photos.IndexItem(i);
        if (photo->FolderKey() == target || photo->FolderKey().startsWith(prefix))
            inBox << photo;
    }
    const ExportTable table = BuildExportTable(inBox);

    // What an earlier export killed while it replaced the folder left comes back first: the folder set aside in its
    // place, or what of it is the user's into the folder that took its place; and its dead partial folders go.
    QStringList keptBefore;
    if (withFiles && !platform::isLinkPath(photoFolder))
        SettleKilledExport(photoFolder, &keptBefore);
    if (withFiles && FolderExists(photoFolder) && holdsFiles(photoFolder)) {
        const QString question = QDir::toNativeSeparators(photoFolder)
            + QStringLiteral(" にはファイルがあります。\r中のファイルを削除して書き出しますか？");
        if (MsgBox(question, MB::YesNo | MB::Question) != MsgResult::Yes)
            return false;
    }

    // Nothing is written through a link at the folder's name, nor over what is no folder.
    if (withFiles && platform::isLinkPath(photoFolder)) {
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + platform::linkRefusalText(photoFolder) + QLatin1Char(')'),
               MB::Exclamation);
        return false;
    }
    if (withFiles && QFileInfo::exists(photoFolder) && !QFileInfo(photoFolder).isDir()) {
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + QDir::toNativeSeparators(photoFolder)
                   + QStringLiteral(" を作成できません。)"),
               MB::Exclamation);
        return false;
    }

    // The photos and drawings are copied into a folder built beside the "_JPG" folder, which takes its place only
    // once everything is written: a failed export leaves the folder and the CSV file of the last one as they were,
    // and nothing of its own.
    std::unique_ptr<PartialCopyFolder> staging;
    const auto fail = [&](const QString& why) {
        staging.reset();
        MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + why + QLatin1Char(')'), MB::Exclamation);
        return false;
    };

    // What an export killed in this folder left goes first: its partial folders (by their markers, never a live
    // export's) and the CSV file's temporaries.
    const QString csvFolder = QFileInfo(csvPath).absolutePath();
    platform::SweepDeadTemporaries(csvFolder, QFileInfo(csvPath).fileName());
    if (withFiles) {
        staging = std::make_unique<PartialCopyFolder>(photoFolder);
        const QString copies = staging->path();
        const QString drawingCopies = copies + QLatin1Char('/') + kDrawingFolderName;
        if (!staging->ok() || !QDir().mkpath(drawingCopies))
            return fail(QDir::toNativeSeparators(photoFolder + QLatin1Char('/') + kDrawingFolderName)
                        + QStringLiteral(" を作成できません。"));
        QSet<QString> copyNames;
        ProgressState quiet;
        ProgressState& state = progress ? progress->begin() : quiet;
        const auto shown = qScopeGuard([progress] {
            if (progress)
                progress->end();
        });
        state.setOperation(QStringLiteral("写真ファイルをコピー中"));
        state.setMaximum(int(table.rows.size()));
        work.follow(&state);
        for (int r = 0; r < table.rows.size(); ++r) {
            if (progress && !state.keepGoing() && StopConfirmed(state)) {
                staging.reset();
                MsgBox(WorkStoppedText(kCsvExportWorkName, QStringLiteral("CSVﾌｧｲﾙと写真ﾌｧｲﾙは書き出されていません。")),
                       MB::OKOnly | MB::Exclamation);
                return false;
            }
            state.step(inBox[r]->PhotoFileName(), r + 1);
            const QString source = inBox[r]->PhotoFullPath();
            const QString name = photoCopyName(table.rows[r].value(4), inBox[r]->PhotoFileName(), copyNames);
            if (!insideFolder(copies, name))
                return fail(QStringLiteral("写真ファイル名が不正です：") + name);
            // The album's files as the album's: nothing a link out of the album leads to is copied (named with why).
            CopySourceRefusal refused;
            int error = 0;
            if (!CopyAlbumFileSilent(source, QDir(copies).filePath(name), CopyDurability::Cached, &refused, &error))
                return fail(copyFailure(source, QDir(photoFolder).filePath(name), refused, error));
            for (const QString& drawing : table.drawingFiles[r]) {
                const QString from = FileInFolder(photos.DraftFolder(), drawing);
                if (from.isEmpty() || !FileExists(from))
                    continue; // a drawing without its file has nothing to copy
                if (!CopyAlbumFileSilent(from, QDir(drawingCopies).filePath(drawing), CopyDurability::Cached, &refused,
                                         &error))
                    return fail(copyFailure(
                        from, photoFolder + QLatin1Char('/') + kDrawingFolderName + QLatin1Char('/') + drawing, refused,
                        error));
            }
        }
        if (!FlushFileSystem(copies))
            return fail(QDir::toNativeSeparators(photoFolder) + QStringLiteral(" に書き込めません。"));
        QDir().rmdir(drawingCopies); // only when empty
        ReachFaultPoint("export.copied");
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
    // With the photos the CSV file is written whole inside their new folder and goes beside it as the folder takes
    // its place: the two stand together, or neither does.
    const QString csvWritten = withFiles ? staging->heldFilePath(csvPath) : csvPath;
    if (!platform::writeTextCp932(csvWritten, platform::joinCrLf(lines), &why))
        return fail(QDir::toNativeSeparators(csvPath) + QStringLiteral(" に書き込めません。") + QStringLiteral("\r\n")
                    + why);
    QStringList kept = keptBefore;
    bool csvPlaced = !withFiles;
    bool csvTried = false;
    const auto placeCsv = [&] {
        csvTried = true;
        // Held by the new folder, which stands in the place now.
        const QString held = photoFolder + QLatin1Char('/') + QFileInfo(csvWritten).fileName();
        csvPlaced = ::rename(QFile::encodeName(held).constData(), QFile::encodeName(csvPath).constData()) == 0;
        return csvPlaced;
    };
    if (withFiles && !placeExportFolder(*staging, photoFolder, &kept, placeCsv)) {
        staging.reset();
        if (csvTried && !csvPlaced) // it stands with the CSV in it: the next export finishes it
            MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + QDir::toNativeSeparators(csvPath)
                       + QStringLiteral(" を置き換えできません。)"),
                   MB::Exclamation);
        else
            MsgBox(QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + QDir::toNativeSeparators(photoFolder)
                       + QStringLiteral(" を置き換えできません。)"),
                   MB::Exclamation);
        return false;
    }
    // The folder and the CSV file in their places are on the disk before the export says it is done.
    if (!SyncPlaced({withFiles ? photoFolder : QString(), csvPath}))
        return fail(QDir::toNativeSeparators(withFiles ? photoFolder : csvPath) + QStringLiteral(" に書き込めません。"));
    // A folder of an earlier export kept beside it (what could not move into the new one, or what an export killed
    // on the way left beside a folder made again there) is named: it is the user's from now on.
    // (Only what this export set aside or proved its own: never a folder of the user's named so.)
    if (withFiles)
        for (const QString& aside : KeptSetAsidesOf(photoFolder, {staging->tag()}, holdsExportFiles))
            if (!kept.contains(aside))
                kept << aside;
    MsgBox(losses.appendedTo(QStringLiteral("正常に出力しました") + KeptSetAsidesText(kept), csvPath),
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
