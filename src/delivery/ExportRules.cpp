/*
 * Decision helpers for the delivery export dialog: they turn the dialog's choices into a capacity
 * in bytes or a refusal, derive and check the output folder, and build message texts. Capacity()
 * chooses between MediaCapacityAt's table, SplitCapacity's parse of a typed MB value, and
 * kNoSplit. ChooseOutputFolder first derives the folder from the names alone with OutputFolderOf,
 * and only then looks at the disk through HoldsOutput, so a bad name is reported before any disk
 * access. The remaining functions only join fixed texts with the lists they are given; StoppedText
 * and FailedText share disksText.
 */
#include "delivery/ExportRules.h"

#include "common/Addition.h"
#include "common/Errors.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <cmath>

namespace ExportRules {

namespace {

// The capacities of the media list's positions, in bytes (585, 630, 207, 576, 1,080 and 4,377 MiB).
constexpr std::array<double, 6> kMediaCapacities = {613416960.0, 660602880.0,  217055232.0,
                                                    603979776.0, 1132462080.0, 4589617152.0};
// Bytes per MB as the dialog counts it (binary megabytes).
constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kNoSplit = 1; // the capacity that stands for no split
// A typed capacity must round to more than this many MB.
constexpr double kSmallestCapacity = 4;
// The code carried by the AppError that HoldsOutput raises for an unreadable folder.
constexpr int kErrPermission = 70;

const QString kNotEmptyText = QStringLiteral("空のフォルダを指定してください。");
const QString kAlreadyMadeText =
    QStringLiteral("指定したフォルダは既に作成されています。\r別の空のフォルダを指定してください。");
const QString kNoNameText =
    QStringLiteral("フォルダ名が入力されていないので納品作成を中止します。\rフォルダ名を指定して作成してください。");
const QString kBadNameText =
    QStringLiteral("フォルダ名に使用できない文字が含まれています。\r別のフォルダ名を指定してください。");

// The folder path without blanks around it and without a trailing separator; the root stays the root.
QString withoutSeparator(const QString& folder)
{
    QString path = folder;
    // Backslashes are changed to slashes first, so Path_No_En sees only one kind of separator.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString trimmed = Path_No_En(path);
    // A path that is not blank but trims to nothing is treated as the root and returned as "/".
    if (trimmed.isEmpty() && !path.trimmed().isEmpty())
        return QStringLiteral("/");
    return trimmed;
}

} // namespace

std::optional<double> MediaCapacityAt(int position)
{
    // Any position outside 0 to 5 gives nothing, and the caller then keeps its previous capacity.
    if (position < 0 || position >= int(kMediaCapacities.size()))
        return std::nullopt;
    return kMediaCapacities[size_t(position)];
}

std::optional<double> SplitCapacity(const QString& megabytes)
{
    bool ok = false;
    // The C locale always uses "." as the decimal point, whatever the user's locale. Infinity and
    // NaN are refused along with unparsable text.
    const double value = QLocale::c().toDouble(megabytes.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    if (std::nearbyint(value) <= kSmallestCapacity) // the current rounding mode: halves to the even neighbour
        return std::nullopt;
    // The unrounded value is the one multiplied: "5.5" rounds to 6 and passes, giving 5.5 ×
    // 1,048,576 = 5,767,168 bytes.
    return value * kMegabyte;
}

std::optional<double> Capacity(int split, double mediaCapacity, const QString& typedMegabytes)
{
    // split is the dialog's choice index; any value other than 0 or 1 means no split.
    if (split == 0)
        return mediaCapacity;
    if (split == 1)
        return SplitCapacity(typedMegabytes);
    return kNoSplit;
}

QString CapacityRefusedText()
{
    return QStringLiteral("分割容量の設定が不正です。\r正しい整数値を入力してください。");
}

bool HoldsOutput(const QString& folder)
{
    const QDir dir(folder);
    // A folder that does not exist counts as empty, so the export may create it.
    if (!dir.exists())
        return false;
    // Readability is checked before listing, because an unreadable folder would otherwise list as
    // empty and be accepted.
    if (!QFileInfo(folder).isReadable())
        throw AppError(kErrPermission,
                       QStringLiteral("フォルダの内容を読み取れません。(") + QDir::toNativeSeparators(folder)
                           + QLatin1Char(')'));
    // Without QDir::Hidden this listing skips hidden files, so a hidden file alone does not block
    // the folder.
    if (!dir.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        return true;
    // This second listing includes hidden and system entries and folders, so a hidden "disk…"
    // folder still counts.
    const QStringList all = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : all)
        if (name.startsWith(QLatin1String("disk"), Qt::CaseInsensitive))
            return true;
    return false;
}

OutputFolder OutputFolderOf(const QString& chosenFolder, bool newFolderTicked, const QString& newFolderName)
{
    OutputFolder out;
    const QString chosen = withoutSeparator(chosenFolder);
    // A name left in the box switches to new-folder mode even when the box is unticked.
    if (newFolderTicked || !newFolderName.isEmpty()) {
        const QString name = newFolderName.trimmed();
        // The Critical style and the title are set before the checks, so either refusal below
        // returns with them.
        out.style = MB::OKOnly | MB::Critical;
        out.title = kQuestionTitle;
        if (name.isEmpty()) {
            out.refusal = kNoNameText;
            return out;
        }
        // A lone "." is refused here explicitly, in addition to IsBareFileName's test.
        if (!IsBareFileName(name) || name == QLatin1String(".")) {
            out.refusal = kBadNameText;
            return out;
        }
        // cleanPath removes a doubled separator: with the root "/" and the name "job1", "//job1"
        // becomes "/job1".
        out.baseFolder = QDir::cleanPath(chosen + QLatin1Char('/') + name);
        return out;
    }
    out.baseFolder = chosen;
    return out;
}

OutputFolder ChooseOutputFolder(const QString& chosenFolder, bool newFolderTicked, const QString& newFolderName)
{
    OutputFolder out = OutputFolderOf(chosenFolder, newFolderTicked, newFolderName);
    // A name refusal is returned unchanged, and the disk is looked at only for an accepted folder.
    // HoldsOutput may throw from here.
    if (!out.accepted() || !HoldsOutput(out.baseFolder))
        return out;
    const bool newFolder = newFolderTicked || !newFolderName.isEmpty();
    out.refusal = newFolder ? kAlreadyMadeText : kNotEmptyText;
    out.style = newFolder ? MB::OKOnly | MB::Critical : MB::OKOnly;
    // A refused result carries no folder, so baseFolder is set only when accepted() is true.
    out.baseFolder.clear();
    return out;
}

QString OutputInUseText(const QString& folder)
{
    return QDir::toNativeSeparators(folder) + QStringLiteral(" は、ほかのプログラムのウィンドウが書き込み中です。\r")
        + QStringLiteral("終わるのを待つか、別のフォルダを指定してください。");
}

QString StoredStartFolder(const QString& stored)
{
    const QFileInfo info(stored);
    // An empty, relative or non-directory path gives "".
    if (stored.isEmpty() || info.isRelative() || !info.isDir())
        return QString();
    return stored;
}

bool FitsVolume(qint64 albumBytes, qint64 freeBytes)
{
    // The test is strict: an album exactly as large as the free space does not fit.
    return albumBytes < freeBytes;
}

QString FindingsQuestion(int findings, const QStringList& named)
{
    QString text = QStringLiteral("データチェックで") + QString::number(findings)
        + QStringLiteral("件のエラーを発見しました。\r\n");
    for (const QString& line : named)
        text += QStringLiteral("・") + line + QStringLiteral("\r\n");
    // The rest count is added only when some findings are named. For example, 8 findings with 5
    // named adds "ほか3件".
    if (!named.isEmpty() && findings > named.size())
        text += QStringLiteral("ほか") + QString::number(findings - named.size()) + QStringLiteral("件\r\n");
    return text + QStringLiteral("イメージ作成処理を続行しますか？");
}

QString FindingLine(const std::array<QString, 7>& cells)
{
    QStringList parts;
    const auto add = [&parts](const QString& text) {
        if (!text.trimmed().isEmpty())
            parts << text.trimmed();
    };
    // Photo rows are recognised by their first cell; cells 4 and 5 are not read for them.
    if (cells[0] == QStringLiteral("写真情報")) { // title, file, item, -, -, message
        add(cells[1]);
        // add() drops blank text, so an empty cell leaves out the whole part, brackets or colon
        // included.
        add(cells[2].isEmpty() ? QString() : QLatin1Char('(') + cells[2] + QLatin1Char(')'));
        add(cells[3].isEmpty() ? QString() : cells[3] + QLatin1Char(':'));
        add(cells[6]);
    } else { // document, -, item, ordinal, kind, message
        add(cells[0]);
        add(cells[2].isEmpty() ? QString() : cells[2] + QLatin1Char(':'));
        add(cells[5]);
    }
    return parts.join(QLatin1Char(' '));
}

namespace {

QString disksText(const QStringList& removedDisks, const QStringList& leftDisks)
{
    QString text;
    // Each list, when not empty, starts on a new line after the text before it.
    if (!removedDisks.isEmpty())
        text += QStringLiteral("\r\n作成途中のフォルダを削除しました。\r\n") + removedDisks.join(QStringLiteral("\r\n"));
    if (!leftDisks.isEmpty())
        text += QStringLiteral("\r\n次の作成途中のフォルダが残っています。削除してください。\r\n")
            + leftDisks.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace

QString StoppedText(const QStringList& removedDisks, const QStringList& leftDisks)
{
    return kExportStoppedText + disksText(removedDisks, leftDisks);
}

QString FailedText(const QStringList& removedDisks, const QStringList& leftDisks)
{
    return kExportFailedText + disksText(removedDisks, leftDisks);
}

QString IncompleteCheckQuestion()
{
    return QStringLiteral("データチェックが最後まで行われていません。\r\nイメージ作成処理を続行しますか？");
}

QString UndeliverableFilesText(const QStringList& files)
{
    return QStringLiteral("次のファイルは電子納品データに書き出せないため、納品イメージを作成できません。\r\n")
        + VisibleNamesWithRest(files, kNamedFindings, QStringLiteral("\r\n"))
        + QStringLiteral("\r\nデータチェックの結果を表示します。ファイルを直してから作成してください。");
}

QString MissingStyleSheetQuestion()
{
    return QStringLiteral(
        "スタイルシートファイルが存在しません。\r\nスタイルシートの無い状態でイメージ作成処理を続行しますか？");
}

} // namespace ExportRules
