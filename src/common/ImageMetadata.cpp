#include "common/ImageMetadata.h"

#include "common/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/PictureFileCheck.h"
#include "common/TiffG4.h"
#include "platform/OutsideFile.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

// Exiv2 0.27 still declares std::auto_ptr in its headers; the readers below hold images in std::unique_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

std::mutex g_xmpMutex;

// Exiv2 parses the XMP packet of a file while it reads the Exif data; its XMP toolkit needs a lock when several
// threads read at once (registered only by the first initialisation).
void xmpLock(void* data, bool lockUnlock)
{
    auto* m = static_cast<std::mutex*>(data);
    if (lockUnlock)
        m->lock();
    else
        m->unlock();
}

// The library's file reader, but for the types it reads whole (a TIFF's directories): it would map the file, and a
// read of a mapped page that fails (a bad sector, a card pulled out) ends the program. Those reads are made here
// from the open descriptor into memory, every read checked; a failed one is the library's read error.
class UnmappedFileIo : public Exiv2::FileIo {
public:
    UnmappedFileIo(const std::string& path, int fd, const ReadFaultAt& fault) : FileIo(path), m_fd(fd), m_fault(fault)
    {
    }
    Exiv2::byte* mmap(bool isWriteable) override
    {
        if (isWriteable)
            throw Exiv2::Error(Exiv2::kerCallFailed, path(), "mmap", "read only");
        if (m_bytes.isEmpty() && ReadWholeFile(m_fd, qint64(size()), m_bytes, m_fault) != 0)
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
        return reinterpret_cast<Exiv2::byte*>(m_bytes.data());
    }
    int munmap() override
    {
        m_bytes.clear();
        return 0;
    }

private:
    int m_fd;
    ReadFaultAt m_fault;
    QByteArray m_bytes;
};

ImagePtr openDescriptor(int fd, const QString& path);

// The file at `path` opened for its metadata (-1 when it cannot be). The library opens files only by name, waiting
// as it must: it is handed the name of the very file the gate let through (a regular file, opened never waiting), so
// that a FIFO, a device or a link swapped in at the name meanwhile holds nothing and is not read. A file of an album
// is opened as the album's files are (PictureFile): a link leading out of its files folder is refused, what it leads
// to never opened. A file of an album held open is the album's whoever asks.
int openGated(const QString& path, ImageFileOf of, QString* refusal)
{
    if (of == ImageFileOf::Album || AlbumFiles::heldFor(path)) {
        PictureFile file(path);
        if (!file.isOpen() && refusal)
            *refusal = file.reason();
        return file.take();
    }
    return platform::openRegularFile(path, false);
}

// The image of a file or of data in memory, its metadata read; nullptr when it cannot be opened. Exceptions of the
// library go to the caller.
ImagePtr openFile(const QString& path, ImageFileOf of = ImageFileOf::Anywhere, QString* refusal = nullptr)
{
    const int fd = openGated(path, of, refusal);
    if (fd < 0)
        return nullptr;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    return openDescriptor(fd, path);
}

// Whether data beginning with `head` is a TIFF: its directories are read by libtiff where they stand (TiffG4::
// ReadDates), where the library would read the whole file into memory to find them (a stored drawing of 248 MB).
bool isTiff(const QByteArray& head)
{
    return head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4));
}

// The image of the file open in `fd` (which stays open, the caller's), its metadata read; `path` its name for the
// read seam.
ImagePtr openDescriptor(int fd, const QString& path)
{
    PrepareMetadataReading();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::BasicIo::AutoPtr io(new UnmappedFileIo(
        std::string(QFile::encodeName(platform::descriptorPath(fd)).constData()), fd, ReadFaultOf(path)));
    ImagePtr image(Exiv2::ImageFactory::open(io).release());
#pragma GCC diagnostic pop
    if (image)
        image->readMetadata();
    return image;
}

ImagePtr openData(const char* data, qsizetype size)
{
    PrepareMetadataReading();
    ImagePtr image(Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data), static_cast<long>(size)).release());
    if (image)
        image->readMetadata();
    return image;
}

QString exifText(Exiv2::Image& image, const char* key)
{
    Exiv2::ExifData& exif = image.exifData();
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString());
}

// Whether an Exif date text begins with a real date: "YYYY:MM:DD" (any separators). Cameras without a clock write
// blanks or "0000:00:00 00:00:00".
bool holdsDate(const QString& text)
{
    if (text.size() < 10)
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return QDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt()).isValid();
}

// The date of DateTimeOriginal's text `original`, else of DateTime's `image`.
QString dateText(const QString& original, const QString& image)
{
    for (const QString& text : {original, image})
        if (holdsDate(text))
            return text;
    return {};
}

QString exifDateText(Exiv2::Image& image)
{
    return dateText(exifText(image, "Exif.Photo.DateTimeOriginal"), exifText(image, "Exif.Image.DateTime"));
}

QString tiffDateText(const TiffG4::Dates& dates)
{
    return dateText(dates.original, dates.image);
}

} // namespace

void PrepareMetadataReading()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmpLock, &g_xmpMutex);
    });
}

QString ReadExifDateText(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return {};
    if (isTiff(QByteArray::fromRawData(data, std::min<qsizetype>(size, 4))))
        return tiffDateText(TiffG4::ReadDates(QByteArray::fromRawData(data, size)));
    try {
        const ImagePtr image = openData(data, size);
        return image ? exifDateText(*image) : QString();
    } catch (const std::exception&) {
        return {};
    }
}

QString ReadExifDateText(const QString& path)
{
    return ReadExifDateText(path, nullptr);
}

QString ReadExifDateText(const QString& path, MetadataReadFailure* failure, ImageFileOf of)
{
    QString refusal;
    const auto failed = [&](int number) {
        if (failure)
            *failure = {number,
                        QStringLiteral("写真ファイルの撮影情報を読み込めません: ") + path
                            + (refusal.isEmpty() ? QString() : QStringLiteral(" (") + refusal + QLatin1Char(')'))};
        return QString();
    };
    try {
        const int fd = openGated(path, of, &refusal);
        if (fd < 0)
            return failed(0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        char head[4] = {};
        if (::pread(fd, head, sizeof head, 0) == qint64(sizeof head) && isTiff(QByteArray(head, sizeof head))) {
            const TiffG4::Dates dates = TiffG4::ReadDates(fd, ReadFaultOf(path));
            return dates.ok ? tiffDateText(dates) : failed(Exiv2::kerFailedToReadImageData);
        }
        const ImagePtr image = openDescriptor(fd, path);
        return image ? exifDateText(*image) : failed(0);
    } catch (const Exiv2::AnyError& e) {
        return failed(e.code());
    } catch (const std::exception&) {
        return failed(0);
    }
}

namespace {

int exifOrientation(const ImagePtr& image)
{
    if (!image)
        return 1;
    Exiv2::ExifData& exif = image->exifData();
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (it == exif.end() || it->count() < 1)
        return 1;
    const long value = it->toLong();
    return value >= 1 && value <= 8 ? int(value) : 1;
}

} // namespace

int ReadExifOrientation(const QString& path)
{
    try {
        return exifOrientation(openFile(path));
    } catch (const std::exception&) {
        return 1;
    }
}

int ReadExifOrientation(int fd)
{
    try {
        return fd >= 0 ? exifOrientation(openDescriptor(fd, QString())) : 1;
    } catch (const std::exception&) {
        return 1;
    }
}

int ReadExifOrientation(const char* data, qsizetype size)
{
    if (!data || size <= 0)
        return 1;
    try {
        return exifOrientation(openData(data, size));
    } catch (const std::exception&) {
        return 1;
    }
}

namespace {

QDateTime shootingTime(const ImagePtr& image)
{
    if (!image)
        return {};
    const QString text = exifText(*image, "Exif.Photo.DateTimeOriginal").trimmed();
    // "YYYY:MM:DD HH:MM:SS"
    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return dt.isValid() ? dt : QDateTime();
}

} // namespace

QDateTime ReadExifShootingTime(const QString& path, ImageFileOf of)
{
    try {
        return shootingTime(openFile(path, of));
    } catch (const std::exception&) {
        return {};
    }
}

QDateTime ReadExifShootingTime(int fd, const QString& path)
{
    try {
        return fd >= 0 ? shootingTime(openDescriptor(fd, path)) : QDateTime();
    } catch (const std::exception&) {
        return {};
    }
}

QString ReadExifVersion(const QString& path, ImageFileOf of)
{
    try {
        const ImagePtr image = openFile(NativePath(path), of);
        if (!image)
            return {};
        Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion"));
        if (it == exif.end() || it->size() == 0)
            return {};
        // Four bytes of undefined type ("0230"), taken as characters.
        Exiv2::DataBuf buf(static_cast<long>(it->size()));
        it->copy(buf.pData_, Exiv2::invalidByteOrder);
        const QByteArray bytes(reinterpret_cast<const char*>(buf.pData_), qsizetype(qMin<long>(buf.size_, 4)));
        return QString::fromLatin1(bytes);
    } catch (const std::exception&) {
        return {};
    }
}

GpsPositionText ReadGpsPosition(const QString& path, ImageFileOf of)
{
    GpsPositionText out;
    try {
        const ImagePtr image = openFile(NativePath(path), of);
        if (!image)
            return out;
        Exiv2::ExifData& exif = image->exifData();
        const auto first = [&exif](const char* key) {
            const auto it = exif.findKey(Exiv2::ExifKey(key));
            return it == exif.end() || it->count() == 0 ? QString() : QString::fromStdString(it->toString(0));
        };
        out.latitude = first("Exif.GPSInfo.GPSLatitude");
        out.longitude = first("Exif.GPSInfo.GPSLongitude");
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

QString ReadXmpPacket(const QString& imagePath, ImageFileOf of)
{
    try {
        const ImagePtr image = openFile(NativePath(imagePath), of);
        if (!image)
            return {};
        // The packet as stored, not as Exiv2 would write it again.
        image->writeXmpFromPacket(true);
        return QString::fromStdString(image->xmpPacket());
    } catch (const std::exception&) {
        return {};
    }
}

CameraInfo ReadCameraInfo(const QString& imagePath, ImageFileOf of)
{
    CameraInfo info;
    try {
        const ImagePtr image = openFile(NativePath(imagePath), of);
        if (!image)
            return info;
        info.maker = exifText(*image, "Exif.Image.Make").trimmed();
        info.model = exifText(*image, "Exif.Image.Model").trimmed();
        info.width = qint64(image->pixelWidth());
        info.height = qint64(image->pixelHeight());
        info.hasGps = !exifText(*image, "Exif.GPSInfo.GPSLatitude").isEmpty()
            && !exifText(*image, "Exif.GPSInfo.GPSLongitude").isEmpty();
        info.ok = true;
    } catch (const std::exception&) {
        return CameraInfo();
    }
    return info;
}

QByteArray ExifDateSegment(const QString& exifDateText)
{
    if (exifDateText.isEmpty())
        return {};
    try {
        PrepareMetadataReading();
        Exiv2::ExifData exif;
        const std::string date = exifDateText.toStdString();
        exif["Exif.Photo.DateTimeOriginal"] = date;
        exif["Exif.Image.DateTime"] = date;
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
        if (blob.empty() || blob.size() + 8 > 0xFFFF)
            return {};
        return QByteArray("Exif\0\0", 6) + QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception&) {
        return {};
    }
}

