#include "imaging/JpegMetadataCopy.h"

#include "common/Errors.h"
#include "photolist/PhotoImaging.h"

// Exiv2 0.27 still declares std::auto_ptr in its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace JpegMetadataCopy {

namespace {

struct Metadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    std::string xmpPacket;
    std::string comment;

    bool empty() const { return exif.empty() && iptc.empty() && xmpPacket.empty() && comment.empty(); }
};

bool readMetadata(const QByteArray& bytes, Metadata& out)
{
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                               static_cast<long>(bytes.size()));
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
    replaceIfPresent(exif, "Exif.Image.Orientation", uint16_t(1));
    replaceIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(size.width()));
    replaceIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(size.height()));
    Exiv2::ExifThumb(exif).erase();
}

} // namespace

QByteArray Apply(const QByteArray& original, const QByteArray& encoded, const QSize& size)
{
    PhotoImaging::PrepareMetadataReading();
    Metadata metadata;
    if (original.isEmpty() || !readMetadata(original, metadata) || metadata.empty())
        return encoded;
    fitToNewPicture(metadata.exif, size);
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()),
                                               static_cast<long>(encoded.size()));
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed);
        image->setExifData(metadata.exif);
        image->setIptcData(metadata.iptc);
        if (!metadata.xmpPacket.empty()) {
            // A packet the XMP toolkit cannot parse cannot be written either; the rest is kept all the same.
            try {
                image->setXmpPacket(metadata.xmpPacket);
                image->writeXmpFromPacket(true);
            } catch (const Exiv2::AnyError&) {
                image->clearXmpPacket();
            }
        }
        image->setComment(metadata.comment);
        image->writeMetadata();

        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed);
        QByteArray result(static_cast<qsizetype>(io.size()), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte*>(result.data()), static_cast<long>(result.size()));
        io.close();
        if (read != static_cast<long>(result.size()))
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
        return result;
    } catch (const std::exception& e) {
        throw AppError(481, QStringLiteral("ピクチャが不正です。(") + QString::fromLocal8Bit(e.what())
                           + QLatin1Char(')'));
    }
}

} // namespace JpegMetadataCopy
