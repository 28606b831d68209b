#pragma once
// Many strings kept end to end in one text, with where each ends: a string costs its characters and four bytes,
// where a QStringList spends some fifty bytes on each one. For what a reader keeps of a file from outside, whose
// length its limit bounds but not the count of its fields or names.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class PackedStrings {
public:
    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    // String `i` (0 <= i < size()); the view lasts until the list changes.
    QStringView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends.at(i - 1);
        return QStringView(m_text).sliced(start, m_ends.at(i) - start);
    }
    // String `i`; "" for an index outside the list.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i).toString() : QString(); }
    // The position of the first string equal to `s`; -1 when none is.
    qsizetype indexOf(QStringView s) const
    {
        for (qsizetype i = 0; i < size(); ++i) {
            if (at(i) == s)
                return i;
        }
        return -1;
    }
    bool contains(QStringView s) const { return indexOf(s) >= 0; }
    QStringList toList() const
    {
        QStringList out;
        out.reserve(size());
        for (qsizetype i = 0; i < size(); ++i)
            out << at(i).toString();
        return out;
    }

    void append(QStringView s)
    {
        addCharacters(s);
        endString();
    }
    // A string built in parts: its characters, then its end.
    void addCharacters(QStringView part) { m_text.append(part); }
    void addCharacter(QChar c) { m_text.append(c); }
    void endString() { m_ends.append(qint32(m_text.size())); }
    // The characters added since the last end.
    qsizetype openLength() const { return m_text.size() - (m_ends.isEmpty() ? 0 : m_ends.last()); }

    // Keeps the first `count` strings (and drops what was added after them).
    void truncate(qsizetype count)
    {
        if (count >= size())
            return;
        m_text.truncate(count == 0 ? 0 : m_ends.at(count - 1));
        m_ends.resize(count);
    }
    // No strings; the room they took is kept for the next ones (squeeze gives it back).
    void clear()
    {
        m_text.truncate(0);
        m_ends.resize(0);
    }
    // Gives back what was reserved beyond the strings held.
    void squeeze()
    {
        m_text.squeeze();
        m_ends.squeeze();
    }

    friend bool operator==(const PackedStrings& a, const PackedStrings& b)
    {
        return a.m_ends == b.m_ends && a.m_text == b.m_text;
    }

private:
    QString m_text;
    QList<qint32> m_ends;
};
