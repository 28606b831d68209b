#include "common/ShownImage.h"

#include "common/FileFunctions.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool turned(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

QSize ShownImageSize(const QString& path)
{
    QImageReader reader(NativePath(path));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return reader.canRead() ? reader.read().size() : QSize();
    return turned(reader.transformation()) ? stored.transposed() : stored;
}

namespace {

QImage readShown(QImageReader& reader, const std::function<QSize(const QSize& shownSize)>& sizeFor)
{
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that tells its size only by decoding: decode, then reduce.
        QImage image = reader.read();
        if (image.isNull() || !sizeFor)
            return image;
        const QSize wanted = sizeFor(image.size());
        if (wanted.isEmpty() || wanted == image.size())
            return image;
        return image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const bool rotated = turned(reader.transformation());
    const QSize shown = rotated ? stored.transposed() : stored;
    const QSize wanted = sizeFor ? sizeFor(shown) : QSize();
    if (!wanted.isEmpty() && wanted != shown) {
        // The reader reduces before it applies the orientation: ask in the stored orientation.
        reader.setScaledSize(rotated ? wanted.transposed() : wanted);
        reader.setQuality(100); // smooth reduction after the decoder's own scaling
    }
    return reader.read();
}

} // namespace

QImage ReadShownImage(const QString& path, const std::function<QSize(const QSize& shownSize)>& sizeFor)
{
    QImageReader reader(NativePath(path));
    return readShown(reader, sizeFor);
}

QImage ReadShownImage(const QByteArray& encoded, const std::function<QSize(const QSize& shownSize)>& sizeFor)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readShown(reader, sizeFor);
}
