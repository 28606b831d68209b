/*
 * Keeps the input history as a list plus a set of case-folded keys, and tracks in m_added the keys
 * added since the last MarkStored. Loading fills a fresh ReInput from usedData.dat in file order
 * and marks it stored. Saving rereads the file inside ChangeUserTextLines, puts this program's
 * additions first and then the file's lines, each once and at most MaxEntries, and rebuilds
 * InputHistory from what was written.
 */
#include "common/ReInput.h"

#include "common/AppState.h"
#include "common/Errors.h"
#include "common/MessageSeam.h"
#include "common/UserTextFile.h"

#include <QFileInfo>

#include <optional>

namespace {

const QString kDuplicateKeyText = QStringLiteral("このキーは既にこのコレクションの要素に割り当てられています。");
// Number appended to the update error message.
constexpr int kErrFileAccess = 75;

bool writeHistory(const QStringList& lines)
{
    QString error;
    if (WriteUserTextLines(ReInputFilePath(), lines, &error))
        return true;
    MsgBox(QStringLiteral("usedData.dat更新エラー　") + error + QLatin1Char(' ') + QString::number(kErrFileAccess));
    return false;
}

} // namespace

QString ReInput::Add(const QString& text)
{
    insertAt(text, Count());
    return text;
}

QString ReInput::Insert(const QString& text, int position)
{
    // Positions below 1 become 1, above Count()+1 become Count()+1; e.g. with 3 entries position 0
    // inserts at index 0, position 9 at index 3.
    insertAt(text, std::clamp(position, 1, Count() + 1) - 1);
    if (Count() > MaxEntries)
        m_keys.remove(keyOf(m_items.takeLast()));
    return text;
}

void ReInput::insertAt(const QString& text, int index)
{
    const QString key = keyOf(text);
    // Checked before any change, so a throw leaves the list as it was.
    if (m_keys.contains(key))
        throw AppError(kErrDuplicateKey, kDuplicateKeyText, QStringLiteral("ReInput"));
    m_items.insert(index, text);
    m_keys.insert(key);
    m_added.insert(key);
}

QStringList ReInput::Added() const
{
    QStringList out;
    for (const QString& t : m_items)
        if (m_added.contains(keyOf(t)))
            out << t;
    return out;
}

bool ReInput::Remove(const QString& text)
{
    const QString key = keyOf(text);
    // Keys are unique, so at most one item matches; m_added is left as it is.
    if (!m_keys.remove(key))
        return false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (keyOf(m_items[i]) == key) {
            m_items.removeAt(i);
            break;
        }
    }
    return true;
}

void ReInput::Clear()
{
    m_items.clear();
    m_keys.clear();
    m_added.clear();
}

void ReInput::Record(const QString& text)
{
    // Removing first lets Insert's duplicate check pass; the entry now has the letter case just
    // typed.
    Remove(text);
    Insert(text, 1);
}

QString ReInputFilePath()
{
    return Glob().DataFolder + QStringLiteral("/usedData.dat");
}

void LoadReInput()
{
    auto history = std::make_shared<ReInput>();
    // A history that is there but cannot be read is said, naming it; the program goes on with none (and its saves
    // are refused naming it too, so that nothing is written over it).
    bool read = true;
    QString why;
    const QStringList lines = ReadUserTextLines(ReInputFilePath(), &read, &why);
    // Refusal is shown only for a path that exists or a dangling link; a missing file just gives
    // an empty history.
    if (!read && (QFileInfo::exists(ReInputFilePath()) || QFileInfo(ReInputFilePath()).isSymLink()))
        ShowUserFileRefusal(why, MB::OKOnly | MB::Exclamation);
    for (const QString& line : lines) {
        // Skipping case-folded duplicates keeps Add from throwing on the file's lines.
        if (!history->Contains(line))
            history->Add(line);
    }
    history->MarkStored();
    Glob().InputHistory = history;
}

bool SaveReInput()
{
    const std::shared_ptr<ReInput> history = Glob().InputHistory;
    const QStringList recorded = history ? history->Added() : QStringList();
    QString error;
    std::optional<QStringList> saved;
    const bool written = ChangeUserTextLines(
        ReInputFilePath(),
        [&](QStringList& lines) {
            ReInput merged;
            // Recorded texts first, then the file's; e.g. recorded {"b"} and file {"a","B"} give
            // {"b","a"}, "B" being the same key. Empty lines are dropped and adding stops at
            // MaxEntries.
            for (const QStringList* texts : {&recorded, &std::as_const(lines)}) {
                for (const QString& t : *texts)
                    if (!t.isEmpty() && !merged.Contains(t) && merged.Count() < ReInput::MaxEntries)
                        merged.Add(t);
            }
            lines = merged.NewEnum();
            // Set only if the change ran, so InputHistory is rebuilt only from lines actually
            // written.
            saved = lines;
        },
        &error);
    if (!written) {
        MsgBox(QStringLiteral("usedData.dat更新エラー　") + error + QLatin1Char(' ') + QString::number(kErrFileAccess));
        return false;
    }
    if (history && saved) {
        // What this program added is in the file now: a later save puts first only what is added after it.
        history->Clear();
        for (const QString& t : *saved)
            history->Add(t);
        history->MarkStored();
    }
    return true;
}

bool ClearReInputFile()
{
    return writeHistory({});
}

QStringList ReInputMatches(const ReInput& history, const QString& typed)
{
    QString t = typed;
    // Only trailing spaces go; e.g. "ab  " matches "abc" but not "Abc".
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    QStringList out;
    for (const QString& entry : history.NewEnum())
        if (entry.startsWith(t, Qt::CaseSensitive))
            out << entry;
    return out;
}

int ReInputListLines(int count)
{
    // E.g. 5 entries give 6 lines; 12 or more give 13.
    return count < 13 ? count + 1 : 13;
}
