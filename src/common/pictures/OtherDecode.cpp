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

// The Exif orientation of what the reader reads: of the bytes it holds, or of the file where it stands.
int orientationOf(const QImageReader& reader)
{
    if (const auto* device = dynamic_cast<const PictureDevice*>(reader.device())) {
        const PictureData& data = device->data();
        return data.isHeld() ? ReadExifOrientation(data.bytes().constData(), data.bytes().size())
                             : ReadExifOrientation(data.descriptor());
    }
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

// Qt's readers hold every picture to one limit of the whole process (a static of QImageReader). A decode sets the
// limit and decodes under it within one turn, so that a decode on another thread cannot lower it meanwhile and have a
// sound picture refused; the limit it found is put back when it is done.
std::mutex& limitTurn()
{
    static std::mutex turn;
    return turn;
}

class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : m_turn(limitTurn()), m_before(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_before); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    std::lock_guard<std::mutex> m_turn;
    int m_before;
};

// A megabyte more than `bytes`, in megabytes, for a reader's allocation limit (at least its default).
int limitMbFor(qint64 bytes)
{
    return int(std::clamp<qint64>(bytes / (1024 * 1024) + 1, 256, std::numeric_limits<int>::max()));
}

// The Exif orientation of a reader's transformation (as Qt's readers tell the orientation they know).
int orientationOfTransformation(Transformations t)
{
    using H = QImageIOHandler;
    switch (int(t)) {
    case H::TransformationMirror: return 2;
    case H::TransformationRotate180: return 3;
    case H::TransformationFlip: return 4;
    case H::TransformationFlipAndRotate90: return 5;
    case H::TransformationRotate90: return 6;
    case H::TransformationMirrorAndRotate90: return 7;
    case H::TransformationRotate270: return 8;
    default: return 1;
    }
}

// The orientation a picture is shown in, as an Exif orientation: its reader's where the reader knows it (TIFF),
// else the metadata reader's (a PNG carrying an eXIf chunk), none for containers that hold no Exif data. Applied by
// the reader here, after the picture is reduced (Qt's would turn the whole picture, a one-bit page at 32 bits).
int orientationToApply(QImageReader& reader)
{
    if (reader.supportsOption(QImageIOHandler::ImageTransformation))
        return orientationOfTransformation(reader.transformation());
    if (holdsNoExif(reader.format()))
        return 1;
    return orientationOf(reader);
}

// The bytes of a picture of `size` in `format` (32 bits a pixel where the format is not known).
qint64 pictureBytes(const QSize& size, QImage::Format format)
{
    const qint64 bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(size.width()) * bits + 31) / 32 * 4 * size.height();
}

// What a decoder takes beside the picture it makes: its rows, tables and buffers.
constexpr qint64 kDecoderSlack = 4 * 1024 * 1024;

// Qt's reader over a picture's data (held, or read where it stands), its format known by their content.
struct DataReader {
    explicit DataReader(const PictureData& data) : device(data)
    {
        reader.setDevice(&device);
        reader.setDecideFormatFromContent(true);
    }
    PictureDevice device;
    QImageReader reader;
};

Decoded tooLargeDecode()
{
    Decoded decoded;
    decoded.outcome = PictureOutcome::TooLarge;
    decoded.problem = kTooLargePictureText;
    return decoded;
}

// A decoder that failed on a picture its structure let through: unreadable where its structure was walked whole (its
// pieces decoded then), else damaged.
Decoded failedDecode(bool wholeByStructure, const QString& reason)
{
    Decoded decoded;
    decoded.outcome = wholeByStructure ? PictureOutcome::Unreadable : PictureOutcome::Damaged;
    decoded.problem = wholeByStructure ? reason : kDamagedPictureText;
    return decoded;
}

// The most bytes of its rows a source that puts them out a window at a time may hold for a picture of `data`: a
// quarter of what the bound leaves beside what is held of its file (a band at the least), so that the decodes a page
// makes side by side, and a preview drawn meanwhile, may each hold a window at once.
qint64 windowFor(const PictureData& data)
{
    return std::max<qint64>(kBandBytes, (pictureMemoryBound() - data.heldBytes()) / 4);
}

// The picture of `rows` at `storedWanted` (its own size when empty), reduced a band at a time as it is decoded, then
// turned by `orientation`; its memory (with what is held of its file, `fileBytes`) weighed first.
Decoded decodeRows(RowSource& rows, const QSize& storedWanted, int orientation, bool wholeByStructure,
                   qint64 fileBytes)
{
    const QSize made = storedWanted.isEmpty() ? rows.size : storedWanted;
    const qint64 turning =
        orientation == 1 ? 0 : pictureBytes(made, storedWanted.isEmpty() ? rows.format : QImage::Format_RGB32);
    DecodeMemory memory;
    if (!memory.claimBounded(bandDecodeNeed(rows, storedWanted) + turning + kDecoderSlack + fileBytes))
        return tooLargeDecode();
    Decoded decoded;
    bool damaged = false;
    try {
        decoded.image = decodedInBands(rows, storedWanted, damaged);
    } catch (const std::bad_alloc&) {
        return tooLargeDecode();
    }
    if (damaged)
        return failedDecode(wholeByStructure, kUnreadablePictureText);
    if (decoded.image.isNull())
        return tooLargeDecode();
    decoded.image = turnedUpright(std::move(decoded.image), orientation);
    if (decoded.image.isNull())
        return tooLargeDecode();
    return decoded;
}

} // namespace otherdecode

QByteArray otherFormat(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

bool readByRows(const QByteArray& head)
{
    return head.startsWith("BM") || head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith(QByteArray("II*\0", 4))
        || head.startsWith(QByteArray("MM\0*", 4));
}

QString otherStructureProblem(const PictureData& data, const QString& path, bool& known, bool& bounded,
                              bool& wholeByStructure)
{
    known = true;
    bounded = true;
    wholeByStructure = false;
    const QByteArray head = data.read(0, 8);
    // The types read by rows are judged where their file stands; the others' are held (PictureData of the reader).
    const QByteArray& bytes = data.bytes();
    if (head.startsWith("BM")) {
        if (!bmpPixelsThere(data))
            return kDamagedPictureText;
    } else if (head.startsWith("\x89PNG\r\n\x1a\n")) {
        if (!pngThere(data))
            return kDamagedPictureText;
    } else if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) {
        switch (TiffG4::DecodeWhole(data)) {
        case TiffG4::Decoding::Whole: break;
        case TiffG4::Decoding::Damaged: return kDamagedPictureText;
        case TiffG4::Decoding::TooLarge: return kTooLargePictureText;
        }
        wholeByStructure = true;
    } else if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) {
        if (!gifBlocksThere(bytes))
            return kDamagedPictureText;
    } else if (isTga(bytes, path)) {
        if (!tgaPixelsThere(bytes))
            return kDamagedPictureText;
        wholeByStructure = true;
    } else {
        bounded = false;
    }
    otherdecode::DataReader opened(data);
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

Decoded decodeOtherPicture(const PictureData& data, const PictureSizeFor& sizeFor, bool bounded, bool wholeByStructure)
{
    Decoded decoded;
    const auto tooLarge = [&decoded] {
        decoded.image = QImage();
        decoded.outcome = PictureOutcome::TooLarge;
        decoded.problem = kTooLargePictureText;
        return decoded;
    };
    otherdecode::DataReader opened(data);
    QImageReader& reader = opened.reader;
    // Decoded at its own size and depth (Qt's readers of these types cannot reduce while they decode, and would
    // reduce or turn a one-bit or grey picture through a copy of it at 32 bits), then reduced in bands and turned.
    reader.setAutoTransform(false);
    const int orientation = otherdecode::orientationToApply(reader);
    const bool rotated = turnedByOrientation(orientation);
    const QSize stored = reader.size();
    const QSize shown = rotated ? stored.transposed() : stored;
    const QSize wanted = sizeFor && stored.isValid() ? sizeFor(shown) : QSize();
    const QSize storedWanted = wanted.isEmpty() || wanted == shown ? QSize() : rotated ? wanted.transposed() : wanted;
    // One of one bit or grey decoded a band at a time, never held whole at its own size unless wanted so.
    if (stored.isValid()) {
        if (const std::unique_ptr<RowSource> rows = rowSourceOf(data, otherdecode::windowFor(data));
            rows && rows->size == stored) {
            Decoded banded =
                otherdecode::decodeRows(*rows, storedWanted, orientation, wholeByStructure, data.heldBytes());
            // A picture whose structure is whole that its rows' decoder fails on: Qt's reader decodes it whole (within
            // the bound), or says why it cannot.
            if (banded.outcome != PictureOutcome::Unreadable)
                return banded;
        }
    }
    DecodeMemory memory;
    int limit = allocationLimitMb(data.size());
    if (stored.isValid()) {
        // What it claims, decoded whole at the depth its reader makes; what it is reduced to; and the picture turned.
        const QImage::Format made = reader.imageFormat();
        const qint64 whole = otherdecode::pictureBytes(stored, made);
        const bool narrow = made == QImage::Format_Mono || made == QImage::Format_Grayscale8;
        const qint64 turned = storedWanted.isEmpty()
            ? whole
            : qint64(storedWanted.width()) * storedWanted.height() * (narrow ? 1 : 4);
        const qint64 turning = orientation == 1 ? 0 : turned;
        const qint64 need =
            whole + reductionNeed(stored, made, storedWanted) + turning + otherdecode::kDecoderSlack;
        if (!memory.claimBounded(need + data.heldBytes()))
            return tooLarge();
        // A picture its structure has bounded is decoded as large as it claims; any other within the default. Qt's
        // readers hold a picture to the limit at four bytes a pixel whatever they make of it (a one-bit page too),
        // so the limit allows that much.
        const qint64 checked = qint64(stored.width()) * 4 * stored.height();
        limit = bounded ? otherdecode::limitMbFor(std::max(need, checked)) : allocationLimitMb(data.size());
        // One its structure does not bound, larger than that default allows: a limit of this reader, no damage.
        if (!bounded && checked > (qint64(limit) << 20))
            return tooLarge();
    }
    QImage image;
    {
        // Taken after the memory is claimed (a large decode waits there for another first), held to the end of the
        // read.
        const otherdecode::AllocationLimit allowed(limit);
        image = reader.read();
    }
    if (image.isNull()) {
        // A sound picture whose decode this machine cannot hold is too large, never damaged nor unreadable.
        if (stored.isValid() && QImage(stored, reader.imageFormat() == QImage::Format_Invalid
                                                   ? QImage::Format_ARGB32
                                                   : reader.imageFormat())
                                    .isNull())
            return tooLarge();
        if (wholeByStructure) {
            decoded.outcome = PictureOutcome::Unreadable;
            decoded.problem = otherdecode::unreadable(reader);
        } else {
            decoded.outcome = PictureOutcome::Damaged;
            decoded.problem = kDamagedPictureText;
        }
        return decoded;
    }
    try {
        if (stored.isValid()) {
            if (!storedWanted.isEmpty())
                image = reducedInBands(image, storedWanted);
        } else {
            // A format that tells its size only by decoding: decoded, then reduced.
            const QSize upright = rotated ? image.size().transposed() : image.size();
            QSize late = sizeFor ? sizeFor(upright) : QSize();
            if (!late.isEmpty() && late != upright)
                image = reducedInBands(image, rotated ? late.transposed() : late);
        }
    } catch (const std::bad_alloc&) {
        return tooLarge();
    }
    if (image.isNull())
        return tooLarge();
    image = turnedUpright(std::move(image), orientation);
    if (image.isNull())
        return tooLarge();
    decoded.image = std::move(image);
    return decoded;
}

Decoded otherPictureToSink(const PictureData& data, bool bounded, bool wholeByStructure, RowSink& sink)
{
    std::unique_ptr<RowSource> rows;
    {
        otherdecode::DataReader opened(data);
        opened.reader.setAutoTransform(false);
        const QSize stored = opened.reader.size();
        if (stored.isValid()) {
            // Its stored rows turned upright as they come, a window of them at a time where they must be.
            const qint64 window = otherdecode::windowFor(data) / 2;
            rows = uprightRowsOf([data, window, stored]() -> std::unique_ptr<RowSource> {
                auto made = rowSourceOf(data, window);
                return made && made->size == stored ? std::move(made) : nullptr;
            }, otherdecode::orientationToApply(opened.reader), window);
        }
    }
    if (!rows)
        return decodedToSink(decodeOtherPicture(data, {}, bounded, wholeByStructure), sink, true, data.heldBytes());
    // A band at a time from its decoder to the sink: neither holds the picture (a few of the encoder's rows of blocks,
    // each 16 rows).
    const int bandRows = int(std::clamp<qint64>(kBandBytes / std::max<qint64>(1, rows->band(1).bytesPerLine()), 1,
                                                std::min(64, rows->size.height())));
    DecodeMemory memory;
    const qint64 need = otherdecode::pictureBytes(QSize(rows->size.width(), bandRows), rows->format) + rows->holds
        + sink.need(rows->size) + otherdecode::kDecoderSlack + data.heldBytes();
    if (!memory.claimBounded(need))
        return otherdecode::tooLargeDecode();
    sink.allow(pictureMemoryBound() - need);
    Decoded decoded;
    try {
        QImage band = rows->band(bandRows);
        if (band.isNull())
            return otherdecode::tooLargeDecode();
        if (!sink.begin(rows->size, rows->dotsPerMeterX, rows->dotsPerMeterY)) {
            decoded.sinkStopped = !sink.ranOutOfMemory();
            return decoded.sinkStopped ? decoded : otherdecode::tooLargeDecode();
        }
        for (int y = 0; y < rows->size.height(); y += bandRows) {
            const int n = std::min(bandRows, rows->size.height() - y);
            for (int i = 0; i < n; ++i)
                if (!rows->nextRow(band.scanLine(i)))
                    return otherdecode::failedDecode(wholeByStructure, kUnreadablePictureText);
            if (!sink.take(band, 0, n)) {
                decoded.sinkStopped = !sink.ranOutOfMemory();
                return decoded.sinkStopped ? decoded : otherdecode::tooLargeDecode();
            }
        }
        if (!sink.end()) {
            decoded.sinkStopped = !sink.ranOutOfMemory();
            return decoded.sinkStopped ? decoded : otherdecode::tooLargeDecode();
        }
    } catch (const std::bad_alloc&) {
        return otherdecode::tooLargeDecode();
    }
    return decoded;
}

PictureHeader otherHeader(const PictureData& data)
{
    PictureHeader header;
    otherdecode::DataReader opened(data);
    QImageReader& reader = opened.reader;
    reader.setAutoTransform(false);
    header.format = reader.format();
    if (header.format.isEmpty() || otherdecode::namesOtherFiles(header.format))
        return header;
    const int extra = otherdecode::orientationToApply(reader);
    header.stored = reader.size();
    header.pixelFormat = reader.imageFormat();
    if (!header.stored.isValid()) {
        if (!reader.canRead())
            return header;
        // A format that tells its size only by decoding: its picture within the default limit.
        QImage image;
        {
            const otherdecode::AllocationLimit allowed(256);
            image = reader.read();
        }
        header.stored = image.size();
        header.pixelFormat = image.format();
        header.shown = turnedUpright(image, extra).size();
    } else {
        header.shown = turnedByOrientation(extra) ? header.stored.transposed()
            : header.stored;
    }
    header.ok = header.stored.isValid();
    return header;
}

} // namespace pictures
