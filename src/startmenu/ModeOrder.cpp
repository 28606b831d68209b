/*
 * Builds the rows of the standards-order grid from the status file and the environment folder,
 * lets a row trade places with a neighbour, and writes the rows' order and shown flags back into
 * the status file. LoadRows puts the files the status lines name first, then the folder's other
 * files. Save refuses when no row is shown, and otherwise rewrites the file under its lock through
 * OrderedLines. OrderedLines fills the positions the matched lines already held, so lines without
 * a row keep their text and place.
 */
#include "startmenu/ModeOrder.h"

#include "common/Cp932Losses.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace ModeOrder {

namespace {

const QString kComma = QStringLiteral(",");
const QString kStatusFileName = QStringLiteral("Ystatus.ini");

// True only for the pair edition "0" and kEnvCustomer; both passes of LoadRows skip such a file.
bool leftOut(const QString& file, const QString& editionCode)
{
    return editionCode == QLatin1String("0") && file == kEnvCustomer;
}

// `ok` is false when `file` has a folder part or ReadEnvDefaults fails; the edition it reads is
// dropped.
QString standardName(const QString& envFolder, const QString& file, bool* ok)
{
    QString templateName;
    QString edition;
    *ok = IsBareFileName(file) && ReadEnvDefaults(envFolder + QLatin1Char('/') + file, file, templateName, edition);
    return templateName;
}

// The Row{} placeholders that LoadRows appends have all three fields empty, so they never hold
// data.
bool holdsData(const Row& row)
{
    return !row.name.isEmpty() || !row.flag.isEmpty() || !row.file.isEmpty();
}

} // namespace

QList<Row> LoadRows(const QString& statusFile, const QString& envFolder, const QString& editionCode,
                    QString* errorText)
{
    QList<Row> rows;
    // Every non-empty field 1 goes in here, even when the line is skipped below, so that the
    // folder pass does not add that file again; names are compared exactly.
    QSet<QString> named;
    if (QFileInfo(statusFile).isFile()) {
        bool read = false;
        QString why;
        const QStringList lines = platform::readLinesCp932(statusFile, &read, &why);
        if (!read && errorText)
            *errorText = platform::unreadableUserFileText(statusFile, why);
        for (const QString& line : lines) {
            const QString file = GetField(line, kComma, 1);
            if (file.isEmpty())
                continue;
            named.insert(file);
            // A line naming a path, or a file that is not in the folder, gives no row at all.
            if (!IsBareFileName(file) || !QFileInfo(envFolder + QLatin1Char('/') + file).isFile())
                continue;
            if (leftOut(file, editionCode))
                continue;
            bool ok = false;
            const QString name = standardName(envFolder, file, &ok);
            // An unreadable environment or a blank name still takes its grid place as an empty
            // row. Its file is empty, so OrderedLines leaves that line as it was.
            if (ok && !name.trimmed().isEmpty())
                rows.append({name, GetField(line, kComma, 2), file});
            else
                rows.append(Row{});
        }
    }
    // These rows are sorted by name, hidden files included, and are always shown ("1"). `ok` is
    // ignored, so the name is whatever standardName returned.
    for (const QString& file : QDir(envFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (file == kStatusFileName || named.contains(file) || leftOut(file, editionCode))
            continue;
        bool ok = false;
        rows.append({standardName(envFolder, file, &ok), QStringLiteral("1"), file});
    }
    return rows;
}

int MoveRow(QList<Row>& rows, int row, int direction)
{
    // Example: with four rows where only row 3 is empty, lastWithData is 2. Row 2 may move up to
    // 1, but not down (2 < 2 fails). Row 1 may move down to 2. Any direction other than 0 or 1
    // gives -1.
    int lastWithData = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (holdsData(rows[i]))
            lastWithData = i;
    int target = -1;
    if (direction == 0 && row > 0 && row <= lastWithData)
        target = row - 1;
    else if (direction == 1 && row >= 0 && row < lastWithData)
        target = row + 1;
    if (target < 0)
        return -1;
    rows.swapItemsAt(row, target);
    return target;
}

QStringList OrderedLines(const QStringList& lines, const QList<Row>& rows)
{
    // The places of the lines that a row takes, and the text each row gives, both in order.
    QList<int> places;
    QStringList texts;
    // The flags stop two rows with the same file from claiming one line; each row takes the first
    // unclaimed match.
    QList<bool> taken(lines.size(), false);
    for (const Row& row : rows) {
        if (row.file.isEmpty())
            continue;
        for (int i = 0; i < lines.size(); ++i) {
            if (taken[i] || GetField(lines[i], kComma, 1).compare(row.file, Qt::CaseInsensitive) != 0)
                continue;
            taken[i] = true;
            places << i;
            // The line is rebuilt from its own field 1, the row's flag and its own field 3.
            texts << GetField(lines[i], kComma, 1) + kComma + row.flag + kComma + GetField(lines[i], kComma, 3);
            break;
        }
    }
    std::sort(places.begin(), places.end());
    QStringList result = lines;
    for (int k = 0; k < places.size(); ++k)
        result[places[k]] = texts[k];
    return result;
}

SaveResult Save(const QString& statusFile, const QList<Row>& rows, Cp932Losses* losses, QString* errorText)
{
    // Only a flag of exactly "1" counts as shown.
    const bool anyShown = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.flag == u"1"; });
    if (!anyShown)
        return SaveResult::AllHidden;
    // The file as it stands, read and written holding its lock (platform/UserFile.h).
    QStringList ordered;
    const bool written = platform::ChangeUserFile(
        statusFile,
        [&](const std::optional<QByteArray>& current) {
            // A missing status file is refused rather than created, and `ordered` then stays
            // empty.
            if (!current)
                return platform::UserFileResult::refuse(platform::unreadableUserFileText(
                    statusFile, platform::outsideFileRefusalText(platform::OutsideFileRefusal::Missing)));
            ordered = OrderedLines(platform::linesFromCp932(*current), rows);
            return platform::UserFileResult::write(platform::toCp932(platform::joinCrLf(ordered)));
        },
        errorText);
    if (!written)
        return SaveResult::Failed;
    // Losses are noted only after a successful write, one per written line under its field 1.
    if (losses)
        for (const QString& line : std::as_const(ordered))
            losses->note(GetField(line, kComma, 1), line);
    return SaveResult::Written;
}

} // namespace ModeOrder
