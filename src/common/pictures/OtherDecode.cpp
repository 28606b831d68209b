// Pictures of other types than JPEG, for the reader (PictureReader): judged by their own structure against what
// their headers claim, then decoded by Qt's readers (libtiff's for a TIFF), upright whatever their container.
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/TiffG4.h"
#include "common/pictures/PictureChecks.h"
#include "platform/OutsideFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <limits>
#include <mutex>

namespace pictures {

// Named, not anonymous: the sources of this library are compiled in batches.
namespace otherdecode {

using Transformations = QImageIOHandler::Transformations;

// The Exif orientation of what the reader reads: the bytes of its buffer.
int orientationOf(const QImageReader& reader)
{
    if (const auto* buffer = qobject_cast<const QBuffer*>(reader.device()))
        return ReadExifOrientation(buffer->data().constData(), buffer->data().size());
    return 1;
}

// Containers that hold no Exif data, whose orientation is not looked for (the thumbnail files are BMPs, read in
// their hundreds).
bool holdsNoExif(const QByteArray& format)
{
    static const QSet<QByteArray> formats = {"bmp", "cur",  "gif", "ico",  "pbm", "pgm", "ppm",
                                             "svg", "svgz", "tga", "wbmp", "xbm", "xpm"};
    return formats.contains(format);
}

// What the reader leaves undone: it applies the Exif orientation of the formats whose reader knows it (TIFF) and
// of no other, so a PNG carrying one (an eXIf chunk) would come out sideways. Those take the orientation the
// metadata reader finds, applied after decoding; the reader's own is never applied twice. As an Exif orientation.
int leftToApply(QImageReader& reader)
{
    if (reader.supportsOption(QImageIOHandler::ImageTransformation) || holdsNoExif(reader.format()))
        return 1;
    return orientationOf(reader);
}

bool turned(Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// Drawings rather than pictures (SVG): Qt's reader of them opens and decodes, by name and unjudged, whatever other
// file an image of theirs names (a FIFO that holds the reader for ever, a file outside the album). No picture of this
// program is one, and no reader here decodes them.
bool namesOtherFiles(const QByteArray& format)
{
    return format == "svg" || format == "svgz";
}

QString unreadable(const QImageReader& reader)
{
    return kUnreadablePictureText + QLatin1Char('(') + reader.errorString() + QLatin1Char(')');
}

// A megabyte more than `bytes`, in megabytes, for a reader's allocation limit (at least its default).
// Qt's readers hold every picture to one limit of the whole process (a static of QImageReader). A decode sets the
// limit and decodes under it within one turn, so that a decode on another thread cannot lower it meanwhile and have a
// sound picture refused.
std::mutex& limitTurn()
{
    static std::mutex turn;
    return turn;
}

int limitMbFor(qint64 bytes)
{
    return int(std::clamp<qint64>(bytes / (1024 * 1024) + 1, 256, std::numeric_limits<int>::max()));
}

// Qt's reader over a picture's bytes in memory, its format known by their content.
struct BytesReader {
    explicit BytesReader(const QByteArray& bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setDecideFormatFromContent(true);
    }
    QBuffer buffer;
    QImageReader reader;
};

} // namespace otherdecode

QByteArray otherFormat(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

QString otherStructureProblem(const QByteArray& bytes, const QString& path, bool& known, bool& bounded,
                              bool& wholeByStructure)
{
    known = true;
    bounded = true;
    wholeByStructure = false;
    if (bytes.startsWith("BM")) {
        if (!bmpPixelsThere(bytes))
            return kDamagedPictureText;
    } else if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        if (!pngThere(bytes))
            return kDamagedPictureText;
    } else if (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4))) {
        switch (TiffG4::DecodeWhole(bytes)) {
        case TiffG4::Decoding::Whole: break;
        case TiffG4::Decoding::Damaged: return kDamagedPictureText;
        case TiffG4::Decoding::TooLarge: return kTooLargePictureText;
        }
        wholeByStructure = true;
    } else if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        if (!gifBlocksThere(bytes))
            return kDamagedPictureText;
    } else if (isTga(bytes, path)) {
        if (!tgaPixelsThere(bytes))
            return kDamagedPictureText;
        wholeByStructure = true;
    } else {
        bounded = false;
    }
    otherdecode::BytesReader opened(bytes);
    QImageReader& reader = opened.reader;
    if (reader.format().isEmpty()) {
        known = false;
        return otherdecode::unreadable(reader);
    }
    if (otherdecode::namesOtherFiles(reader.format())) {
        known = false;
        return kUnreadablePictureText;
    }
    return QString();
}

Decoded decodeOtherPicture(const QByteArray& bytes, const PictureSizeFor& sizeFor, bool bounded, bool wholeByStructure)
{
    Decoded decoded;
    otherdecode::BytesReader opened(bytes);
    QImageReader& reader = opened.reader;
    reader.setAutoTransform(true);
    const int extra = otherdecode::leftToApply(reader);
    const QSize stored = reader.size();
    const bool rotated = otherdecode::turned(reader.transformation()) || turnedByOrientation(extra);
    const QSize shown = rotated ? stored.transposed() : stored;
    const QSize wanted = sizeFor && stored.isValid() ? sizeFor(shown) : QSize();
    DecodeMemory memory;
    int limit = allocationLimitMb(bytes.size());
    if (stored.isValid()) {
        // What it claims, decoded whole at the depth its reader makes, and what it is reduced to.
        const QImage::Format made = reader.imageFormat();
        const qint64 bits = made == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(made).bitsPerPixel();
        const qint64 need = (qint64(stored.width()) * bits + 31) / 32 * 4 * stored.height()
            + (wanted.isEmpty() ? 0 : qint64(wanted.width()) * wanted.height() * 4);
        if (!memory.claim(need)) {
            decoded.outcome = PictureOutcome::TooLarge;
            decoded.problem = kTooLargePictureText;
            return decoded;
        }
        // A picture its structure has bounded is decoded as large as it claims; any other within the default. Qt's
        // readers hold a picture to the limit at four bytes a pixel whatever they make of it (a one-bit page too),
        // so the limit allows that much.
        const qint64 checked = qint64(stored.width()) * 4 * stored.height()
            + (wanted.isEmpty() ? 0 : qint64(wanted.width()) * wanted.height() * 4);
        limit = bounded ? otherdecode::limitMbFor(std::max(need, checked)) : allocationLimitMb(bytes.size());
    }
    // Taken after the memory is claimed (a large decode waits there for another first), held to the end of the read.
    const std::lock_guard<std::mutex> turn(otherdecode::limitTurn());
    QImageReader::setAllocationLimit(limit);
    QImage image;
    if (!stored.isValid()) {
        // A format that tells its size only by decoding: decode, then reduce.
        image = turnedUpright(reader.read(), extra);
        const QSize late = image.isNull() || !sizeFor ? QSize() : sizeFor(image.size());
        if (!late.isEmpty() && late != image.size())
            image = image.scaled(late, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        if (!wanted.isEmpty() && wanted != shown) {
            // The reader reduces before it applies the orientation: ask in the stored orientation.
            reader.setScaledSize(rotated ? wanted.transposed() : wanted);
            reader.setQuality(100); // smooth reduction after the decoder's own scaling
        }
        image = turnedUpright(reader.read(), extra);
    }
    if (image.isNull()) {
        if (wholeByStructure) {
            decoded.outcome = PictureOutcome::Unreadable;
            decoded.problem = otherdecode::unreadable(reader);
        } else {
            decoded.outcome = PictureOutcome::Damaged;
            decoded.problem = kDamagedPictureText;
        }
        return decoded;
    }
    decoded.image = std::move(image);
    return decoded;
}

PictureHeader otherHeader(const QByteArray& bytes)
{
    PictureHeader header;
    otherdecode::BytesReader opened(bytes);
    QImageReader& reader = opened.reader;
    reader.setAutoTransform(true);
    header.format = reader.format();
    if (header.format.isEmpty() || otherdecode::namesOtherFiles(header.format))
        return header;
    const int extra = otherdecode::leftToApply(reader);
    header.stored = reader.size();
    header.pixelFormat = reader.imageFormat();
    if (!header.stored.isValid()) {
        if (!reader.canRead())
            return header;
        // A format that tells its size only by decoding: its picture within the default limit.
        QImage image;
        {
            const std::lock_guard<std::mutex> turn(otherdecode::limitTurn());
            QImageReader::setAllocationLimit(256);
            image = reader.read();
        }
        header.stored = image.size();
        header.pixelFormat = image.format();
        header.shown = turnedUpright(image, extra).size();
    } else {
        header.shown = otherdecode::turned(reader.transformation()) || turnedByOrientation(extra)
            ? header.stored.transposed()
            : header.stored;
    }
    header.ok = header.stored.isValid();
    return header;
}

} // namespace pictures
