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
#include "platform/DiskSync.h"
#include "platform/FaultPoints.h"
#include "platform/OutsideFile.h"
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

// The first line of the list of what an export wrote: no user's file begins so.
const QByteArray kExportedFilesHeader = QByteArrayLiteral("Pictorum CSV export, files written:");

// Whether `name` is a name the list may hold: a file directly in the export folder, or in its "DRA" folder.
bool listableName(const QString& name)
{
    const QString bare = name.startsWith(kDrawingFolderName + QLatin1Char('/'))
        ? name.mid(kDrawingFolderName.size() + 1)
        : name;
    return !bare.isEmpty() && bare != QLatin1String(".") && IsBareFileName(bare) && !bare.contains(QChar(0));
}

// What of the export folder `from` is what an export writes: the files its own list names and those the list of the
// new folder `to` names (the export about to stand there writes them: the user agreed to the files going), and the
// list itself. What else it holds is the user's.
QSet<QString> writtenNames(const QString& from, const QString& to)
{
    QSet<QString> written = ExportedFilesOf(to).value_or(QSet<QString>());
    if (const std::optional<QSet<QString>> earlier = ExportedFilesOf(from)) {
        written.unite(*earlier);
        written.insert(kExportedFilesName);
    }
    return written;
}

// Moves what of the folder `from` (of the export folder when `prefix` is empty, else of its "DRA" folder) is not in
// `written` - a regular file, no link, at a name it holds - into `to`. False when something could not move (it stays
// in `from`).
bool carryInto(const QString& from, const QString& to, const QSet<QString>& written, const QString& prefix)
{
    bool all = true;
    const bool rest = CarryEntries(from, to, [&](const QFileInfo& entry) {
        if (prefix.isEmpty() && entry.fileName() == kDrawingFolderName && entry.isDir() && !entry.isSymLink()) {
            // Its files the export wrote go with the old folder; what else it holds goes into the new "DRA".
            const QString target = to + QLatin1Char('/') + entry.fileName();
            const bool made = !QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && QDir().mkdir(target);
            all = QFileInfo(target).isDir() && !QFileInfo(target).isSymLink()
                && carryInto(entry.filePath(), target, written, kDrawingFolderName + QLatin1Char('/')) && all;
            if (made)
                QDir().rmdir(target); // only when empty
            return true;
        }
        return entry.isFile() && !entry.isSymLink() && written.contains(prefix + entry.fileName());
    });
    return rest && all;
}

// Moves what of the export folder `from` an export did not write - everything but the files the lists of the two
// folders name - into the new export folder `to`. False when something could not move (it stays in `from`).
bool carryUnwritten(const QString& from, const QString& to)
{
    return carryInto(from, to, writtenNames(from, to), QString());
}

// Whether the folder `folder` is an export folder: it holds the list of what an export wrote, as one an export set
// aside does.
bool holdsExportFiles(const QString& folder)
{
    return ExportedFilesOf(folder).has_value();
}

// Moves the folder `staging` holds now (the old export folder exchanged out of its place) beside the place as
// "<place>.old-<tag>", unmarked: the user's from then on (added to `kept`). Where it can take no such name it stays
// where it is, marked, as a kill leaves it: the next export carries the user's files from it.
void keepBeside(PartialCopyFolder& staging, const QString& place, QStringList* kept)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString at = place + QStringLiteral(".old-") + (attempt == 0 ? staging.tag() : platform::randomTag());
        if (staging.moveTo(at)) {
            *kept << at;
            return;
        }
    }
    staging.leave();
}

// Puts the export folder built in `staging` in the place `place`. An export folder there gives its place up only to
// the complete new one - in one step where the file system can exchange two folders, so that a kill leaves one of
// them at the name; elsewhere (exFAT, vfat) it is first set aside marked, so that a kill before the new one stands
// leaves it to be put back by the next export or open there - and goes after what the export did not write of it
// moved into the new one (it stays, holding what could not move). `placeFile` puts the CSV file the new folder holds
// beside it as soon as the folder stands (false: the folder stays marked with the file in it, for the next export or
// settle to finish: Placing::FileFailed); `synced` forces the two to the disk before anything of the old one goes
// (false: Placing::NotSynced, the old folder kept whole beside the new one, unmarked). Placing::FolderFailed when the
// new folder could not take the place (another program's export there under way among the reasons): the old one is
// as it was. What stays beside it is added to `kept`.
Placing placeExportFolder(PartialCopyFolder& staging, const QString& place, QStringList* kept,
                          const std::function<bool()>& placeFile, const std::function<bool()>& synced)
{
    // Never over another program's export into that folder while it is under way (its folders are its own).
    if (ReplacementUnderWay(place))
        return Placing::FolderFailed;
    const QFileInfo old(place);
    if (!old.exists() && !old.isSymLink()) {
        if (!staging.moveMarked(place))
            return Placing::FolderFailed;
        ReachFaultPoint("export.placed");
        // Marked until the CSV file it holds stands beside it: a kill in between leaves it to be finished.
        if (!placeFile())
            return Placing::FileFailed;
        const bool onDisk = synced();
        staging.finish();
        return onDisk ? Placing::Done : Placing::NotSynced;
    }
    if (old.isSymLink() || !old.isDir())
        return Placing::FolderFailed;
    if (staging.exchangeWith(place)) {
        // The old folder stands where the new one was built, and is removed with that folder unless something of it
        // stays.
        ReachFaultPoint("export.placed");
        if (!placeFile()) {
            // The old folder, with the user's files no export wrote, stays marked beside the new one as a kill here
            // leaves them: the next export puts the CSV beside its folder and carries the user's files into it.
            staging.leave();
            return Placing::FileFailed;
        }
        // Not on the disk: nothing of the old one goes; it stays whole beside the new one.
        if (!synced()) {
            keepBeside(staging, place, kept);
            return Placing::NotSynced;
        }
        ReachFaultPoint("export.in-place");
        if (!carryUnwritten(staging.path(), place))
            keepBeside(staging, place, kept); // kept, with what could not move
        return Placing::Done;
    }
    // Set aside under the new folder's tag, and the new folder stays marked until the old one is gone or kept: a
    // process killed in between leaves the proof that the folder in the place is the one that replaced it.
    SetAsideFolder aside(place, AsideKind::Held, staging.tag());
    if (!aside.ok())
        return Placing::FolderFailed;
    ReachFaultPoint("export.set-aside");
    if (!staging.moveMarked(place)) {
        aside.putBack();
        return Placing::FolderFailed;
    }
    ReachFaultPoint("export.placed");
    if (!placeFile())
        return Placing::FileFailed;
    if (!synced()) {
        *kept << aside.path();
        aside.keep();
        staging.finish();
        return Placing::NotSynced;
    }
    ReachFaultPoint("export.in-place");
    if (carryUnwritten(aside.path(), place)) {
        if (!aside.remove())
            return Placing::Done; // both stay marked: the next export removes the rest on the same proof
    } else {
        *kept << aside.path();
        aside.keep(); // kept, with what could not move
    }
    staging.finish();
    return Placing::Done;
}

} // namespace

ReplacementPlan CsvExportReplacementOf(const QString& csvPath, bool withFiles)
{
    ReplacementPlan plan{QFileInfo(csvPath).absolutePath() + QLatin1Char('/') + QFileInfo(csvPath).completeBaseName()
                             + QStringLiteral("_JPG"),
                         csvPath, QString(), withFiles};
    // Besides the photos and drawings it copies, the folder holds the list of what the export wrote.
    if (withFiles)
        plan.within = {kExportedFilesName};
    return plan;
}

QString ExportInUseText(const QString& csvPath)
{
    return QDir::toNativeSeparators(csvPath) + QStringLiteral(" は他のプログラムが書き出し中のため、書き出せません。");
}

QString ExportErrorText(const QString& why)
{
    return QStringLiteral("CSVﾃﾞｰﾀExportエラー（") + why + QStringLiteral("）");
}

bool WriteExportedFiles(const QString& folder, const QStringList& names, QString* why)
{
    QByteArray text = kExportedFilesHeader + '\n';
    for (const QString& name : names) {
        if (!listableName(name)) {
            if (why)
                *why = QStringLiteral("写真ファイル名が不正です：") + name;
            return false;
        }
        text += name.toUtf8() + '\n';
    }
    return platform::writeFileAtomic(folder + QLatin1Char('/') + kExportedFilesName, text, why);
}

std::optional<QSet<QString>> ExportedFilesOf(const QString& folder)
{
    // From anywhere: a folder received, copied or made by hand may hold any file at that name.
    const std::optional<QByteArray> text = platform::readOutsideFile(
        folder + QLatin1Char('/') + kExportedFilesName, nullptr,
        platform::OutsideFileLimits{kMostExportedFilesBytes, true});
    if (!text || !text->startsWith(kExportedFilesHeader + '\n'))
        return std::nullopt;
    QSet<QString> names;
    qsizetype at = kExportedFilesHeader.size() + 1;
    // Only whole lines: a name cut short names nothing.
    for (qsizetype end = text->indexOf('\n', at); end >= 0; at = end + 1, end = text->indexOf('\n', at)) {
        const QString name = QString::fromUtf8(text->constData() + at, end - at);
        if (listableName(name))
            names.insert(name);
    }
    return names;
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
        MsgBox(ExportErrorText(platform::linkRefusalText(replacement.refused())), MB::Exclamation);
        return false;
    case Replacement::Start::InUse:
        MsgBox(ExportErrorText(ExportInUseText(csvPath)), MB::Exclamation);
        return false;
    case Replacement::Start::Failed:
        MsgBox(ExportErrorText(replacement.refused()), MB::Exclamation);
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
        MsgBox(ExportErrorText(platform::linkRefusalText(photoFolder)), MB::Exclamation);
        return false;
    }
    if (withFiles && QFileInfo::exists(photoFolder) && !QFileInfo(photoFolder).isDir()) {
        MsgBox(ExportErrorText(QDir::toNativeSeparators(photoFolder) + QStringLiteral(" を作成できません。")),
               MB::Exclamation);
        return false;
    }

    // The photos and drawings are copied into a folder built beside the "_JPG" folder, which takes its place only
    // once everything is written: a failed export leaves the folder and the CSV file of the last one as they were,
    // and nothing of its own.
    std::unique_ptr<PartialCopyFolder> staging;
    const auto fail = [&](const QString& why) {
        staging.reset();
        MsgBox(ExportErrorText(why), MB::Exclamation);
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
        QSet<QString> copyNames{kExportedFilesName.toLower()}; // the list's name is no photo's
        QStringList written; // what the folder lists as the export's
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
            written << name;
            for (const QString& drawing : table.drawingFiles[r]) {
                const QString from = FileInFolder(photos.DraftFolder(), drawing);
                if (from.isEmpty() || !FileExists(from))
                    continue; // a drawing without its file has nothing to copy
                if (!CopyAlbumFileSilent(from, QDir(drawingCopies).filePath(drawing), CopyDurability::Cached, &refused,
                                         &error))
                    return fail(copyFailure(
                        from, photoFolder + QLatin1Char('/') + kDrawingFolderName + QLatin1Char('/') + drawing, refused,
                        error));
                written << kDrawingFolderName + QLatin1Char('/') + drawing;
            }
        }
        written.removeDuplicates(); // a drawing several photos name is one file
        QString why;
        if (!WriteExportedFiles(copies, written, &why))
            return fail(QDir::toNativeSeparators(photoFolder) + QStringLiteral(" に書き込めません。") + QStringLiteral("\r\n")
                        + why);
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
    // Why the disk did not take what stands in place (told as the export's failure).
    platform::SyncFailure notSynced;
    const auto synced = [&](const QStringList& placed) {
        if (SyncPlaced(placed))
            return true;
        notSynced = platform::lastSyncFailure();
        return false;
    };
    const auto notOnDisk = [&](const QString& placed) {
        return ExportErrorText(QDir::toNativeSeparators(placed) + QStringLiteral(" の書き込みを完了できませんでした。")
                               + QStringLiteral("\r\n") + platform::syncFailureText(notSynced));
    };
    if (withFiles) {
        const auto placeCsv = [&] {
            // Held by the new folder, which stands in the place now.
            const QString held = photoFolder + QLatin1Char('/') + QFileInfo(csvWritten).fileName();
            return ::rename(QFile::encodeName(held).constData(), QFile::encodeName(csvPath).constData()) == 0;
        };
        const QString tag = staging->tag();
        // The folder and the CSV file in their places are on the disk before anything of the old folder goes.
        const Placing placing = placeExportFolder(*staging, photoFolder, &kept, placeCsv,
                                                  [&] { return synced({photoFolder, csvPath}); });
        // The old folder exchanged out of the place goes with it (unless kept), and the new folder's marker.
        staging.reset();
        switch (placing) {
        case Placing::Done: break;
        case Placing::NotSynced:
            // What it replaced stays whole beside it, named: nothing for a later export to settle.
            MsgBox(notOnDisk(photoFolder) + KeptSetAsidesText(kept), MB::Exclamation);
            return false;
        case Placing::FileFailed: // it stands with the CSV in it: the next export finishes it
            MsgBox(ExportErrorText(QDir::toNativeSeparators(csvPath) + QStringLiteral(" を置き換えできません。")),
                   MB::Exclamation);
            return false;
        default:
            MsgBox(ExportErrorText(QDir::toNativeSeparators(photoFolder) + QStringLiteral(" を置き換えできません。")),
                   MB::Exclamation);
            return false;
        }
        // The removal of the old one too (the new one is on the disk already: a power cut that loses the removal
        // leaves the old one marked beside it, for the next export to settle).
        SyncPlaced({photoFolder});
        // A folder of an earlier export kept beside it (what could not move into the new one, or what an export
        // killed on the way left beside a folder made again there) is named: it is the user's from now on.
        // (Only what this export set aside or proved its own: never a folder of the user's named so.)
        for (const QString& aside : KeptSetAsidesOf(photoFolder, {tag}, holdsExportFiles))
            if (!kept.contains(aside))
                kept << aside;
    } else if (!synced({csvPath})) {
        MsgBox(notOnDisk(csvPath), MB::Exclamation);
        return false;
    }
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
