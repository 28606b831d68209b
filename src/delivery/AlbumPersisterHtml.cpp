#include "delivery/AlbumPersisterHtml.h"

#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"

#include <algorithm>

namespace {

void readError(const QString& description)
{
    MsgBox(QStringLiteral("PHOTO.HTML 読込みエラー (") + description + QLatin1Char(')'),
           MB::OKOnly | MB::Exclamation);
}

} // namespace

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

bool AlbumPersisterHtml::HTMLOpen(Album& album)
{
    // A listing from outside: only a regular file of a sane size (never a device or a FIFO) is read.
    bool read = false;
    QString refusal;
    QString text = platform::readTextCp932(m_path, &read, &refusal, kMaxFileBytes);
    if (!read) {
        readError(refusal);
        return false;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    text.clear();
    // The last line end does not open another line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    // Every key and value is a line: one longer than any item holds refuses the listing before a photo is made.
    if (std::any_of(m_lines.cbegin(), m_lines.cend(), [](const QString& l) { return l.size() > kLongestValue; })) {
        m_lines.clear();
        readError(kValueTooLongText);
        return false;
    }
    m_next = 0;

    bool ok = CheckHtmlTitle();
    while (ok) {
        const int result = ReadHtmlPhoto(album);
        if (result == 0)
            break;
        ok = result == 1;
    }
    m_lines.clear();
    if (!ok) {
        MsgBox(QStringLiteral("ファイル形式が違います"), MB::OKOnly | MB::Exclamation);
        readError(QString());
    }
    return ok;
}

bool AlbumPersisterHtml::CheckHtmlTitle()
{
    static const QString title = QStringLiteral("<TITLE>");
    while (!atEnd()) {
        const QString& line = nextLine();
        if (line.startsWith(title))
            return line.mid(title.size()).startsWith(QStringLiteral("Orvane"));
    }
    return false;
}

int AlbumPersisterHtml::ReadHtmlPhoto(Album& album)
{
    while (!atEnd() && nextLine() != QStringLiteral("<P>")) {
    }
    if (atEnd())
        return 0;
    for (;;) {
        if (atEnd())
            return -1;
        if (nextLine().trimmed().startsWith(QStringLiteral("<IMG SRC=")))
            break;
    }
    const PhotoPtr photo = album.photoList()->Add();
    PropertyListPtr attributes = photo->propertyList();
    if (!attributes) {
        attributes = std::make_shared<PropertyList>();
        photo->setPropertyList(attributes);
    }
    PropertyPtr pending;
    while (!atEnd()) {
        const QString& line = nextLine();
        if (line == QStringLiteral("</P>"))
            break;
        if (line.trimmed().startsWith(QLatin1Char('<')))
            continue;
        if (pending) {
            pending->setValue(line);
            pending.reset();
        } else {
            pending = attributes->Add();
            pending->setKey(line);
        }
    }
    if (pending)
        pending->setValue(QString());
    return atEnd() ? 0 : 1;
}
