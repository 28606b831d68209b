#pragma once
// The input history: texts the user entered into attribute fields, most recent first, kept per user in
// "usedData.dat" of the data folder and offered as completions under the field being edited.
#include <QSet>
#include <QString>
#include <QStringList>

// An ordered list of texts, each text its own key. Keys compare without regard to letter case, so a text that
// differs from an entry only in case cannot be added.
class ReInput {
public:
    // The most entries Insert keeps.
    static constexpr int MaxEntries = 500;

    // Appends `text` and returns it (no limit: the file as read is kept whole); a text already present in any
    // letter case raises AppError 457.
    QString Add(const QString& text);
    // Inserts `text` before the 1-based `position` (appends on an empty list or past the end) and returns it;
    // beyond MaxEntries the last entry is dropped. A text already present raises AppError 457.
    QString Insert(const QString& text, int position);
    // Removes the entry of that key (any letter case); false when there is none.
    bool Remove(const QString& text);
    // The texts in list order.
    const QStringList& NewEnum() const { return m_items; }
    int Count() const { return int(m_items.size()); }
    bool Contains(const QString& text) const { return m_keys.contains(keyOf(text)); }
    void Clear();

    // Records a committed text: removed where it stood, then put first.
    void Record(const QString& text);
    // The texts added (Add, Insert, Record) since the list was made, cleared or marked as stored, in list order: what
    // this program puts first in the history file, whatever another program wrote there meanwhile.
    QStringList Added() const;
    // What the list holds now is what the file holds: nothing is added since.
    void MarkStored() { m_added.clear(); }

private:
    static QString keyOf(const QString& text) { return text.toCaseFolded(); }
    void insertAt(const QString& text, int index);
    QStringList m_items;
    QSet<QString> m_keys;
    QSet<QString> m_added; // keys
};

// Error 457: the key is already in the list.
constexpr int kErrDuplicateKey = 457;

// The history file in the data folder.
QString ReInputFilePath();
// Creates InputHistory and fills it from "usedData.dat" in file order; duplicate lines are skipped; a missing
// or unreadable file leaves the history empty.
void LoadReInput();
// Writes InputHistory's texts into "usedData.dat" as it stands (read holding its lock: what another program wrote
// there meanwhile stays): the texts this program added since it read the file (ReInput::Added, the most recent
// first), then the file's entries in their order, every entry once (letter case ignored), none empty, at most
// MaxEntries. InputHistory becomes that list, marked as stored. False after the message "usedData.dat更新エラー　..." when it cannot be written (the old file stays).
bool SaveReInput();
// Empties "usedData.dat" (the caller clears InputHistory). False after the same message on failure.
bool ClearReInputFile();

// The entries of `history` whose first characters equal `typed` without its trailing blanks (case-sensitive;
// an empty text matches every entry), in list order.
QStringList ReInputMatches(const ReInput& history, const QString& typed);
// Lines of height the completion list gets for `count` entries: one more than the entries, at most 13.
int ReInputListLines(int count);
