#pragma once
// Values taken in that hold half of a surrogate pair without its other half (a text cut between the two halves by
// another program, or put on the clipboard so): noted where they are taken, each half replaced by U+FFFD
// (ReplaceLoneSurrogates), and named in one message (the first five, the others counted), so that no such half
// reaches the album, where it could only be written as a silent "?".
#include <QString>
#include <QStringList>
#include <QStringView>

class LoneSurrogates {
public:
    // `value` with its lone halves replaced; `where` (the photo and the column, the item) is noted for the message
    // when it held any.
    QString take(const QString& where, const QString& value);
    // True when no value taken held a lone half.
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The message: that the halves were taken as U+FFFD, then each value's place and halves on a line of its own;
    // "" when there were none.
    QString text() const;

private:
    QStringList m_entries;
};
