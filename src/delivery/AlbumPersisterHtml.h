#pragma once
// The reader of an album listing ("photo.html" of a received mail, a "PHOTO.HTML" the user picks): one photo per
// block of the page, with the attributes written in it. It only reads; the album's HTMLOpen calls it.
//
// The listing, CP932 text read line by line (lines end with CR LF; a lone CR or LF is part of its line, as in a name
// that holds one): a title line beginning with "<TITLE>" followed by the product name "Orvane" (lines before it are
// ignored); photo blocks opened by a line that is exactly "<P>" and closed by "</P>" (or the end of the file). In a block the lines up to the image line ("<IMG SRC=" once trimmed) are
// skipped; after it, every line that does not begin with "<" once trimmed is in turn an attribute key and its
// value, taken whole and untrimmed (an empty line counts too); lines beginning with "<" are skipped without
// disturbing the alternation.
#include "album/Album.h"
#include "album/AlbumPersister.h"
#include "common/PackedStrings.h"
#include "platform/TextCodec.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The photos of a listing as read, held packed: every key and value line end to end (PackedStrings), so that a listing
// at its limit takes a few times its size in memory however short its lines.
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

private:
    friend class AlbumPersisterHtml;
    qsizetype first(int photo) const { return photo == 0 ? 0 : m_photoEnds.at(photo - 1); }

    PackedStrings m_lines;     // key, value, key, value ... of every photo in turn
    QList<qint32> m_photoEnds; // per photo: the lines up to its end
};

class AlbumPersisterHtml : public AlbumPersister, public AlbumListingReader {
public:
    // The largest listing read: a mail's listing of a few hundred photos is well under a MiB. It is held while it is
    // read, a line at a time.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // The same as HTMLOpen.
    bool openAlbum(Album& album) override;
    // Nothing is written: false.
    bool saveAlbum(Album& album) override;
    QString getConnectionString() const override { return m_path; }
    void setConnectionString(const QString& path) override { m_path = path; }
    bool InitSave(Album& album) override;
    bool SavePro(Album& album, qint16 saveType) override;

    // Reads the listing into the album's photo list. False after "ファイル形式が違います" and
    // "PHOTO.HTML 読込みエラー (...)" with the reason for a wrong title or a broken block (the photos read so far
    // stay), after the second message alone with the reason when the file cannot be read (larger than kMaxFileBytes
    // among others), its lines end with LF alone or a value is longer than an item holds (kLongestValue; nothing is
    // read then).
    bool HTMLOpen(Album& album) override;
    // The same read into `listing` (the photos HTMLOpen would append), for a reader that takes the photos one at a
    // time: the same messages, and after a broken block the photos before it stay.
    bool ReadListing(AlbumListing& listing);

    // The reasons of the read error: lines that end with LF alone (the listing's end with CR LF, so the file would be
    // one line), no title line, a photo block without its image line (`photo` counted from 1).
    static QString LoneLineFeedText();
    // More photo blocks than the largest album holds (kLargestAlbumPhotos): nothing is read.
    static QString TooManyPhotosText();
    static QString NoTitleText();
    static QString NoImageLineText(int photo);

private:
    // Whether the title line is there and right; reading goes on after it.
    bool CheckHtmlTitle();
    // One block: 1 read and more may follow, 0 read up to the end (or no more blocks), -1 a format error.
    int ReadHtmlPhoto(AlbumListing& listing);
    // The lines of the listing being read, with one looked at ahead.
    bool atEnd();
    QString nextLine();

    QString m_path;
    std::unique_ptr<platform::Cp932Lines> m_lines;
    std::optional<QString> m_ahead;
    QString m_formatError; // why the listing is not one
};
