#include "common/ShownImage.h"

#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/ImageMetadata.h"
#include "common/PictureFileCheck.h"
#include "platform/OutsideFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTransform>

#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

#include <unistd.h>

namespace {

// ---- The decoder's damage reports ------------------------------------------------------------------------------
// Qt's JPEG reader hands libjpeg's warnings to the message handler under its own logging category. While a
// DecodeDamage lives on a thread, the handler below keeps those warnings for it instead of printing them.

const char* const kJpegCategory = "qt.gui.imageio.jpeg";
thread_local QStringList* t_capture = nullptr;
std::atomic<QtMessageHandler> g_previousHandler{nullptr};

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (t_capture && context.category && std::strcmp(context.category, kJpegCategory) == 0) {
        t_capture->append(message);
        return;
    }
    if (const QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, message);
}

void installCaptureHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = qInstallMessageHandler(captureHandler); });
}

using Transformations = QImageIOHandler::Transformations;

bool turned(Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

// An Exif orientation as the reader's transformations (as Qt maps it for the formats it applies it to).
Transformations transformationOf(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

// The Exif orientation of what the reader reads: the file `path` it reads, the file it has open (read through its
// descriptor, never by its name again), or the bytes of its buffer.
int orientationOf(const QImageReader& reader, const QString& path)
{
    if (!path.isEmpty())
        return ReadExifOrientation(path);
    if (const auto* file = qobject_cast<const QFile*>(reader.device()); file && file->handle() >= 0)
        return ReadExifOrientation(platform::descriptorPath(file->handle()));
    if (!reader.fileName().isEmpty())
        return ReadExifOrientation(reader.fileName());
    if (const auto* buffer = qobject_cast<const QBuffer*>(reader.device()))
        return ReadExifOrientation(buffer->data().constData(), buffer->data().size());
    return 1;
}

// Containers that hold no Exif data, whose orientation is not looked for (the thumbnail files are BMPs, read in
// their hundreds).
bool holdsNoExif(const QByteArray& format)
{
    static const QSet<QByteArray> formats = {"bmp", "cur", "gif", "ico", "pbm", "pgm", "ppm",
                                             "svg", "svgz", "tga", "wbmp", "xbm", "xpm"};
    return formats.contains(format);
}

// What the reader leaves undone: it applies the Exif orientation of the formats whose reader knows it (JPEG, TIFF)
// and of no other, so a PNG carrying one (an eXIf chunk) would come out sideways. Those take the orientation the
// metadata reader finds, applied after decoding; the reader's own is never applied twice.
Transformations leftToApply(QImageReader& reader, const QString& path)
{
    if (reader.supportsOption(QImageIOHandler::ImageTransformation) || holdsNoExif(reader.format()))
        return QImageIOHandler::TransformationNone;
    return transformationOf(orientationOf(reader, path));
}

// The image turned as `t` says: mirrored first, then turned a quarter clockwise, as the reader does it.
QImage applied(QImage image, Transformations t)
{
    if (image.isNull() || t == QImageIOHandler::TransformationNone)
        return image;
    image = std::move(image).mirrored(t.testFlag(QImageIOHandler::TransformationMirror),
                                      t.testFlag(QImageIOHandler::TransformationFlip));
    if (turned(t))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

QSize shownSize(QImageReader& reader, const QString& path)
{
    reader.setAutoTransform(true);
    const Transformations extra = leftToApply(reader, path);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return reader.canRead() ? applied(reader.read(), extra).size() : QSize();
    return turned(reader.transformation() | extra) ? stored.transposed() : stored;
}

QImage readShown(QImageReader& reader, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                 QString* errorText, const QString& path);

} // namespace

bool OpenImageFile(const QString& path, QFile& file, QString* errorText, ImageFileOf of)
{
    // A file of an album held open is the album's whoever asks: a link out of the album reads nothing there.
    if (of == ImageFileOf::Album || AlbumFiles::heldFor(path)) {
        PictureFile picture(path);
        const int fd = picture.isOpen() ? picture.take() : -1;
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        if (fd >= 0)
            ::close(fd);
        if (errorText)
            *errorText = fd >= 0 ? ReadFailureReason(EIO) : picture.reason();
        return false;
    }
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    if (platform::openOutsideFile(NativePath(path), file, &refusal, {std::numeric_limits<qint64>::max(), false}))
        return true;
    if (errorText)
        *errorText = platform::outsideFileRefusalText(refusal);
    return false;
}

QSize ShownImageSize(const QString& path, ImageFileOf of)
{
    QFile file;
    if (!OpenImageFile(NativePath(path), file, nullptr, of))
        return QSize();
    QImageReader reader(&file);
    return shownSize(reader, QString());
}

QImage ReadShownImage(const QString& path, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                      QString* errorText, ImageFileOf of)
{
    QFile file;
    if (!OpenImageFile(NativePath(path), file, errorText, of))
        return QImage();
    QImageReader reader(&file);
    return readShown(reader, sizeFor, errorText, QString());
}

QImage ReadShownImage(const QByteArray& encoded, const std::function<QSize(const QSize& shownSize)>& sizeFor)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadShownImage(reader, sizeFor, nullptr);
}

QImage ReadShownImage(QImageReader& reader, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                      QString* errorText)
{
    return readShown(reader, sizeFor, errorText, QString());
}

namespace {

// ReadShownImage of a reader that reads the file `path` ("": its own file or buffer).
QImage readShown(QImageReader& reader, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                 QString* errorText, const QString& path)
{
    reader.setAutoTransform(true);
    const Transformations extra = leftToApply(reader, path);
    const auto done = [&](QImage image) {
        if (image.isNull() && errorText)
            *errorText = reader.errorString();
        return image;
    };
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        // A format that tells its size only by decoding: decode, then reduce.
        QImage image = applied(reader.read(), extra);
        if (image.isNull() || !sizeFor)
            return done(image);
        const QSize wanted = sizeFor(image.size());
        if (wanted.isEmpty() || wanted == image.size())
            return image;
        return image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const bool rotated = turned(reader.transformation() | extra);
    const QSize shown = rotated ? stored.transposed() : stored;
    const QSize wanted = sizeFor ? sizeFor(shown) : QSize();
    if (!wanted.isEmpty() && wanted != shown) {
        // The reader reduces before it applies the orientation: ask in the stored orientation.
        reader.setScaledSize(rotated ? wanted.transposed() : wanted);
        reader.setQuality(100); // smooth reduction after the decoder's own scaling
    }
    return done(applied(reader.read(), extra));
}

} // namespace

DecodeDamage::DecodeDamage()
{
    installCaptureHandler();
    m_previous = t_capture;
    t_capture = &m_messages;
}

DecodeDamage::~DecodeDamage()
{
    t_capture = m_previous;
}

QStringList DecodeDamage::reports() const
{
    return m_messages;
}

QImage ReadOutputPicture(const QString& storedPath, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                         QString* problem)
{
    problem->clear();
    PictureRead read(storedPath);
    QImage image;
    // The file's verdict is asked before it is decoded: a picture its file cannot hold is never made.
    if (*problem = read.problemBeforeDecode(); !problem->isEmpty())
        return QImage();
    if (read.device()) {
        QImageReader reader(read.device());
        reader.setDecideFormatFromContent(true);
        const DecodeDamage damage;
        image = ReadShownImage(reader, sizeFor);
        *problem = read.problem();
        if (problem->isEmpty() && !damage.reports().isEmpty())
            *problem = kDamagedPictureText;
    } else {
        *problem = read.problem();
    }
    if (image.isNull() && problem->isEmpty())
        *problem = kUnreadablePictureText;
    return problem->isEmpty() ? image : QImage();
}

QImage ReadOutputPicture(const QByteArray& encoded, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                         QString* problem)
{
    problem->clear();
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const DecodeDamage damage;
    const QImage image = ReadShownImage(reader, sizeFor);
    if (!damage.reports().isEmpty())
        *problem = kDamagedPictureText;
    else if (image.isNull())
        *problem = kUnreadablePictureText;
    return problem->isEmpty() ? image : QImage();
}
