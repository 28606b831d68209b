#pragma once
// Carries the metadata of a JPEG file over to the newly encoded stream of its edited picture, so that an edit keeps
// the shooting data and the electronic-blackboard record: Exif, XMP (its packet byte for byte), IPTC and the
// comment. The Exif is brought in line with the new picture: Orientation 1 (the picture is stored upright),
// PixelXDimension and PixelYDimension the new size, and no embedded thumbnail (it would show the old picture).
//
// The metadata is written once into JPEG segments of its own, and the new stream is written through a device that
// puts those segments into its header on the way to the file: nothing proportional to the picture is copied.
#include <QByteArray>
#include <QIODevice>
#include <QSize>

namespace JpegMetadataCopy {

// The metadata of `original` (a whole JPEG file) as JPEG segments for a picture of `size`; empty when the
// original carries none or its metadata cannot be read. Throws AppError when the metadata cannot be written.
QByteArray Segments(const QByteArray& original, const QSize& size);

} // namespace JpegMetadataCopy

// A write-only device that passes a JPEG stream on to `target` with `segments` put in its header: after the
// start-of-image marker and JFIF segments, in place of any metadata segments (Exif, XMP, IPTC, comment) of the
// stream's own. The header is held until it is complete; the rest passes straight through.
class JpegMetadataSplicer : public QIODevice {
    Q_OBJECT
public:
    JpegMetadataSplicer(QIODevice* target, const QByteArray& segments, QObject* parent = nullptr);
    // True once the whole header has gone to the target: a stream that ended before it did is no JPEG.
    bool headerWritten() const { return m_passing; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice* m_target;
    QByteArray m_segments;
    QByteArray m_head;
    bool m_passing = false;
};
