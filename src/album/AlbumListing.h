#pragma once
// The photos of an album listing ("photo.html" of a received mail, a "PHOTO.HTML" the user picks) as its reader
// (delivery/AlbumPersisterHtml) reads them, held packed: every key and value line end to end (PackedStrings), so that
// a listing at its limit takes a few times its size in memory however short its lines. The mail-data import takes
// its photos one at a time, the received-mail window shows them and its drop takes one.
#include "album/PropertyList.h"
#include "common/PackedStrings.h"

#include <QList>
#include <QString>
#include <QStringView>

class AlbumListing {
public:
    // The photos, one per block.
    int count() const { return int(m_photoEnds.size()); }
    // The attributes of photo `photo` (from 0), in the order of its block: their number, key and value of each.
    qsizetype attributeCount(int photo) const { return (m_photoEnds.at(photo) - first(photo)) / 2; }
    QStringView key(int photo, qsizetype attribute) const { return m_lines.at(first(photo) + 2 * attribute); }
    QStringView value(int photo, qsizetype attribute) const { return m_lines.at(first(photo) + 2 * attribute + 1); }
    // The value of the first attribute `key` of photo `photo`; "" when it has none.
    QString text(int photo, QStringView key) const;
    // The attributes of photo `photo` as a list of their own: each key with its value, in the order of its block.
    PropertyListPtr attributes(int photo) const;

    // Filled as the listing is read: the key and value lines of a photo by turns, then its end.
    void addLine(QStringView line) { m_lines.append(line); }
    void endPhoto() { m_photoEnds.append(qint32(m_lines.size())); }

private:
    qsizetype first(int photo) const { return photo == 0 ? 0 : m_photoEnds.at(photo - 1); }

    PackedStrings m_lines;     // key, value, key, value ... of every photo in turn
    QList<qint32> m_photoEnds; // per photo: the lines up to its end
};
