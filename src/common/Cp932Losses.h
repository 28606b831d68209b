#pragma once
// The values written to a code page 932 text file that hold characters the code page has no form for (each is
// written as "?", platform::toCp932): noted while the file's text is made, and named in one message once the file
// is written (the first five, the others counted), so that nothing is lost without a word.
#include <QString>
#include <QStringList>
#include <QStringView>

class Cp932Losses {
public:
    // Notes `value` when it holds such a character; `where` names the value for the user (the photo and the
    // column, the section and the key).
    void note(const QString& where, QStringView value);
    // True when no value noted lost a character.
    bool isEmpty() const { return m_entries.isEmpty(); }
    // What the message says of the file `path`: that those characters were written as "?", then each value's place
    // and characters on a line of its own (invisible ones by their code); "" when nothing was lost.
    QString text(const QString& path) const;
    // `message` with that text after it (one box for the whole file); `message` alone when nothing was lost.
    QString appendedTo(const QString& message, const QString& path) const;

private:
    QStringList m_entries;
};
