#include "delivery/AlbumPersisterHtml.h"

#include "album/AlbumLimits.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "platform/OutsideFile.h"

#include <utility>

namespace {

void readError(const QString& description)
{
    MsgBox(QStringLiteral("PHOTO.HTML 読込みエラー (") + description + QLatin1Char(')'), MB::OKOnly | MB::Exclamation);
}

} // namespace

QString AlbumPersisterHtml::LoneLineFeedText()
{
    return QStringLiteral("行の区切りが CR LF ではありません。改行が LF だけの一覧は読めません");
}

QString AlbumPersisterHtml::TooManyPhotosText()
{
    return QStringLiteral("写真が %L1 枚を超えています。一度に取り込める写真は %L1 枚までです")
        .arg(kLargestAlbumPhotos);
}

QString AlbumPersisterHtml::NoTitleText()
{
    return QStringLiteral("一覧のタイトル行 (<TITLE>Orvane...) がありません");
}

QString AlbumPersisterHtml::NoImageLineText(int photo)
{
    return QString::number(photo) + QStringLiteral("枚目の写真に画像の行 (<IMG SRC=...) がありません");
}

bool AlbumPersisterHtml::openAlbum(Album& album)
{
    return HTMLOpen(album);
}

bool AlbumPersisterHtml::saveAlbum(Album&)
{
    return false;
}

bool AlbumPersisterHtml::InitSave(Album&)
{
    return false;
}

bool AlbumPersisterHtml::SavePro(Album&, qint16)
{
    return false;
}

QString AlbumListing::text(int photo, QStringView key) const
{
    for (qsizetype i = 0; i < attributeCount(photo); ++i) {
        if (this->key(photo, i) == key)
            return value(photo, i).toString();
    }
    return QString();
}

bool AlbumPersisterHtml::HTMLOpen(Album& album)
{
    AlbumListing listing;
    const bool read = ReadListing(listing);
    // The photos read, as far as the listing could be read. A photo whose block names the keys of the block before it,
    // in the same order (every block of a listing the program wrote), shares one list of those items with the photos
    // of that run and keeps only its values, as the photos of an open album do.
    PhotoList& photos = *album.photoList();
    const auto sameKeys = [&listing](int a, int b) {
        if (listing.attributeCount(a) != listing.attributeCount(b))
            return false;
        for (qsizetype i = 0; i < listing.attributeCount(a); ++i) {
            if (listing.key(a, i) != listing.key(b, i))
                return false;
        }
        return true;
    };
    std::shared_ptr<PropertyList> items; // the items of the run the photo belongs to
    for (int i = 0; i < listing.count(); ++i) {
        const qsizetype count = listing.attributeCount(i);
        if (i == 0 || !sameKeys(i - 1, i)) {
            items.reset();
        } else if (!items) {
            items = std::make_shared<PropertyList>();
            for (qsizetype a = 0; a < count; ++a)
                items->Add()->setKey(listing.key(i, a).toString());
        }
        const PhotoPtr photo = photos.Add();
        if (items) {
            QList<QVariant> values;
            values.reserve(count);
            for (qsizetype a = 0; a < count; ++a)
                values << QVariant(listing.value(i, a).toString());
            photo->setPropertyList(PropertyList::WithValues(items, values));
            continue;
        }
        PropertyListPtr attributes = photo->propertyList();
        if (!attributes) {
            attributes = std::make_shared<PropertyList>();
            photo->setPropertyList(attributes);
        }
        for (qsizetype a = 0; a < count; ++a) {
            const PropertyPtr attribute = attributes->Add();
            attribute->setKey(listing.key(i, a).toString());
            attribute->setValue(listing.value(i, a).toString());
        }
    }
    return read;
}

bool AlbumPersisterHtml::ReadListing(AlbumListing& listing)
{
    // A listing from outside: only a regular file of a sane size (never a device or a FIFO) is read.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(m_path, &refusal, platform::OutsideFileLimits{kMaxFileBytes});
    if (!bytes) {
        readError(platform::outsideFileRefusalText(refusal));
        return false;
    }
    // The lines end with CR LF, and a lone LF belongs to its line (a value may hold one): a file whose lines end with
    // LF alone would be one line, its title and photos never found. It is refused with that reason.
    if (bytes->contains('\n') && !bytes->contains("\r\n")) {
        readError(LoneLineFeedText());
        return false;
    }
    // Every key and value is a line: one longer than any item holds refuses the listing before a photo is made.
    // A photo is made for every block, its file there or not: a listing of more than the largest album holds is
    // refused before one is made.
    {
        platform::Cp932Lines lines(*bytes, platform::LineEnds::CrLf);
        int blocks = 0;
        for (QString line; lines.next(line);) {
            if (line.size() > kLongestValue) {
                readError(kValueTooLongText);
                return false;
            }
            if (line == QStringLiteral("<P>") && ++blocks > kLargestAlbumPhotos) {
                readError(TooManyPhotosText());
                return false;
            }
        }
    }
    m_lines = std::make_unique<platform::Cp932Lines>(*bytes, platform::LineEnds::CrLf);
    m_ahead.reset();
    m_formatError.clear();

    bool ok = CheckHtmlTitle();
    while (ok) {
        const int result = ReadHtmlPhoto(listing);
        if (result == 0)
            break;
        ok = result == 1;
    }
    m_lines.reset();
    m_ahead.reset();
    if (!ok) {
        MsgBox(QStringLiteral("ファイル形式が違います"), MB::OKOnly | MB::Exclamation);
        readError(m_formatError);
    }
    return ok;
}

bool AlbumPersisterHtml::atEnd()
{
    if (!m_ahead) {
        QString line;
        if (!m_lines || !m_lines->next(line))
            return true;
        m_ahead = std::move(line);
    }
    return false;
}

QString AlbumPersisterHtml::nextLine()
{
    if (atEnd())
        return QString();
    QString line = std::move(*m_ahead);
    m_ahead.reset();
    return line;
}

bool AlbumPersisterHtml::CheckHtmlTitle()
{
    static const QString title = QStringLiteral("<TITLE>");
    while (!atEnd()) {
        const QString line = nextLine();
        if (line.startsWith(title)) {
            if (line.mid(title.size()).startsWith(QStringLiteral("Orvane")))
                return true;
            m_formatError = NoTitleText();
            return false;
        }
    }
    m_formatError = NoTitleText();
    return false;
}

int AlbumPersisterHtml::ReadHtmlPhoto(AlbumListing& listing)
{
    while (!atEnd() && nextLine() != QStringLiteral("<P>")) {
    }
    if (atEnd())
        return 0;
    for (;;) {
        if (atEnd()) {
            m_formatError = NoImageLineText(listing.count() + 1);
            return -1;
        }
        if (nextLine().trimmed().startsWith(QStringLiteral("<IMG SRC=")))
            break;
    }
    // Key and value lines by turns; a key without its value line has an empty value.
    PackedStrings& lines = listing.m_lines;
    bool pending = false;
    while (!atEnd()) {
        const QString line = nextLine();
        if (line == QStringLiteral("</P>"))
            break;
        if (line.trimmed().startsWith(QLatin1Char('<')))
            continue;
        lines.append(line);
        pending = !pending;
    }
    if (pending)
        lines.append(QString());
    listing.m_photoEnds.append(qint32(lines.size()));
    return atEnd() ? 0 : 1;
}
