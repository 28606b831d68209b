/*
 * Copies an original image's metadata onto a newly encoded JPEG. Segments() reads the original's
 * Exif, IPTC, XMP and comment with Exiv2 and updates orientation, pixel dimensions and thumbnail
 * for the new picture. It then has Exiv2 write the result into a small cached carrier JPEG and
 * cuts out that carrier's metadata segments as ready bytes. JpegMetadataSplicer is the device the
 * encoder writes to: it holds the stream back until the header up to the first scan is complete.
 * It then puts those bytes after any leading APP0 segments in place of the stream's own metadata,
 * and passes everything after that straight to the target.
 */
#include "imaging/JpegMetadataCopy.h"

#include "common/Errors.h"
#include "common/ImageMetadata.h"
#include "photolist/PhotoImaging.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QList>

// Exiv2 0.27 still declares std::auto_ptr in its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    std::string xmpPacket;
    std::string comment;

    // Empty means there is nothing to copy.
    bool empty() const { return exif.empty() && iptc.empty() && xmpPacket.empty() && comment.empty(); }
};

bool readMetadata(const QByteArray& bytes, Metadata& out)
{
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                               static_cast<long>(bytes.size()));
        // Bytes whose format Exiv2 does not recognise give no image and count as unreadable.
        if (!image.get())
            return false;
        image->readMetadata();
        out.exif = image->exifData();
        out.iptc = image->iptcData();
        out.xmpPacket = image->xmpPacket();
        out.comment = image->comment();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Sets a tag the Exif already has; a tag it lacks is not added.
template <typename T>
void replaceIfPresent(Exiv2::ExifData& exif, const char* key, T value)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end())
        *it = value;
}

void fitToNewPicture(Exiv2::ExifData& exif, const QSize& size)
{
    // Only tags already present are changed, so a dimension tag the original lacked stays absent;
    // the embedded thumbnail is erased.
    replaceIfPresent(exif, "Exif.Image.Orientation", uint16_t(1));
    replaceIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(size.width()));
    replaceIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(size.height()));
    Exiv2::ExifThumb(exif).erase();
}

constexpr uchar kApp0 = 0xE0;
constexpr uchar kApp1 = 0xE1;  // Exif, XMP
constexpr uchar kApp13 = 0xED; // IPTC
constexpr uchar kComment = 0xFE;
constexpr uchar kStartOfScan = 0xDA;

bool isMetadataMarker(uchar marker)
{
    // APP0 is not counted here, so the encoder's own APP0 segments are kept.
    return marker == kApp1 || marker == kApp13 || marker == kComment;
}

// A marker segment of a JPEG stream: [start, end) from its 0xFF to the end of its data.
struct Segment {
    uchar marker;
    qsizetype start;
    qsizetype end;
};

// The segments between the start-of-image marker and the first scan, and where the scan starts.
struct Header {
    // The default is only a starting value; readHeader sets Incomplete before it looks at any
    // byte.
    enum State { Complete, Incomplete, Malformed } state = Malformed;
    QList<Segment> segments;
    qsizetype scan = 0;
};

Header readHeader(QByteArrayView jpeg)
{
    Header header;
    const auto* d = reinterpret_cast<const uchar*>(jpeg.data());
    const qsizetype size = jpeg.size();
    header.state = Header::Incomplete;
    // With fewer than two bytes nothing can be judged yet, so the splicer waits for more.
    if (size < 2)
        return header;
    if (d[0] != 0xFF || d[1] != 0xD8) {
        header.state = Header::Malformed;
        return header;
    }
    qsizetype i = 2;
    while (i < size) {
        if (d[i] != 0xFF) {
            header.state = Header::Malformed;
            return header;
        }
        qsizetype m = i;
        // Any run of 0xFF before a marker byte is skipped as fill.
        while (m < size && d[m] == 0xFF)
            ++m;
        if (m >= size)
            return header;
        const uchar marker = d[m];
        // The scan's segment is not recorded; scan points at its first 0xFF, and everything from
        // there on is copied unchanged.
        if (marker == kStartOfScan) {
            header.state = Header::Complete;
            header.scan = i;
            return header;
        }
        if (m + 2 >= size)
            return header;
        // A big-endian length that counts its own two bytes but not the marker: 0x00 0x10 gives
        // 16, so the segment ends at m+17.
        const qsizetype length = (d[m + 1] << 8) | d[m + 2];
        if (length < 2) {
            header.state = Header::Malformed;
            return header;
        }
        // A segment not yet wholly buffered leaves the header incomplete.
        if (m + 1 + length > size)
            return header;
        // start is i, so any fill bytes before the marker belong to the segment.
        header.segments.append({marker, i, m + 1 + length});
        i = m + 1 + length;
    }
    return header;
}

// A small JPEG that Exiv2 writes the metadata into; its metadata segments are then taken over as they are, so the
// cost does not grow with the picture.
const QByteArray& carrier()
{
    // Built once, on first use, and reused for every copy; a function-local static is initialised
    // only once, even across threads.
    static const QByteArray bytes = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(image);
        return encoded;
    }();
    return bytes;
}

AppError metadataError(const QString& detail = QString())
{
    // A detail, such as Exiv2's message, goes in parentheses after the fixed text.
    return AppError(481, QStringLiteral("ピクチャが不正です。") + (detail.isEmpty() ? QString() : QLatin1Char('(') + detail + QLatin1Char(')')));
}

QByteArray writeIntoCarrier(const Metadata& metadata)
{
    const QByteArray& base = carrier();
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(base.constData()),
                                           static_cast<long>(base.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed);
    image->setExifData(metadata.exif);
    image->setIptcData(metadata.iptc);
    if (!metadata.xmpPacket.empty()) {
        // A packet the XMP toolkit cannot parse cannot be written either; the rest is kept all the same.
        try {
            image->setXmpPacket(metadata.xmpPacket);
            // With the flag true, writeMetadata writes the packet as given instead of rebuilding
            // XMP from parsed data.
            image->writeXmpFromPacket(true);
        } catch (const Exiv2::AnyError&) {
            image->clearXmpPacket();
        }
    }
    image->setComment(metadata.comment);
    // Exiv2 rewrites the carrier in its in-memory io, which is then read back whole.
    image->writeMetadata();

    Exiv2::BasicIo& io = image->io();
    // Opening or reading failures are thrown as Exiv2 errors, which Segments turns into an
    // AppError.
    if (io.open() != 0)
        throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed);
    QByteArray written(static_cast<qsizetype>(io.size()), Qt::Uninitialized);
    const long read = io.read(reinterpret_cast<Exiv2::byte*>(written.data()), static_cast<long>(written.size()));
    io.close();
    // A short read counts as a failure rather than giving a truncated block.
    if (read != static_cast<long>(written.size()))
        throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    return written;
}

} // namespace

namespace JpegMetadataCopy {

QByteArray Segments(const QByteArray& original, const QSize& size)
{
    PrepareMetadataReading();
    Metadata metadata;
    // No bytes, unreadable bytes or no metadata give an empty block; the splicer then only drops
    // the new stream's own metadata segments.
    if (original.isEmpty() || !readMetadata(original, metadata) || metadata.empty())
        return {};
    fitToNewPicture(metadata.exif, size);
    QByteArray written;
    try {
        written = writeIntoCarrier(metadata);
    } catch (const std::exception& e) {
        // Any Exiv2 failure becomes one AppError carrying Exiv2's message.
        throw metadataError(QString::fromLocal8Bit(e.what()));
    }
    const Header header = readHeader(written);
    // The carrier Exiv2 wrote must parse up to its scan, or its segments cannot be cut out.
    if (header.state != Header::Complete)
        throw metadataError();
    QByteArray block;
    for (const Segment& segment : header.segments) {
        // Only the metadata segments are taken; the carrier's APP0 and its other header segments
        // are left behind.
        if (isMetadataMarker(segment.marker))
            block.append(QByteArrayView(written).sliced(segment.start, segment.end - segment.start));
    }
    return block;
}

} // namespace JpegMetadataCopy

JpegMetadataSplicer::JpegMetadataSplicer(QIODevice* target, const QByteArray& segments, QObject* parent)
    : QIODevice(parent), m_target(target), m_segments(segments)
{
    open(QIODevice::WriteOnly);
}

qint64 JpegMetadataSplicer::writeData(const char* data, qint64 length)
{
    // Once spliced, bytes go straight through; a partial write to the target reports -1.
    if (m_passing)
        return m_target->write(data, length) == length ? length : -1;
    // Bytes pile up until the header up to the scan is complete.
    m_head.append(data, length);
    const Header header = readHeader(m_head);
    if (header.state == Header::Incomplete)
        return length;
    if (header.state == Header::Malformed)
        return -1;

    // The start-of-image marker, the JFIF segments, the metadata, the stream's other header segments, the rest.
    const QByteArrayView head(m_head);
    QByteArray spliced;
    spliced.reserve(m_head.size() + m_segments.size());
    // The first two bytes, the start-of-image marker, come first.
    spliced.append(head.first(2));
    bool inserted = false;
    for (const Segment& segment : header.segments) {
        // The block goes in before the first non-APP0 segment: APP0, DQT becomes APP0, metadata,
        // DQT.
        if (!inserted && segment.marker != kApp0) {
            spliced.append(m_segments);
            inserted = true;
        }
        // The stream's own metadata segments are dropped, so only the copied ones remain.
        if (!isMetadataMarker(segment.marker))
            spliced.append(head.sliced(segment.start, segment.end - segment.start));
    }
    // If every header segment was APP0, the block goes after all of them.
    if (!inserted)
        spliced.append(m_segments);
    // From the scan's first byte to whatever has arrived so far.
    spliced.append(head.sliced(header.scan));
    m_head.clear();
    m_passing = true;
    // The caller's full length is reported once the spliced header is written, even though more
    // bytes go out than came in.
    return m_target->write(spliced) == spliced.size() ? length : -1;
}
