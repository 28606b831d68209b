// The photo loop of the delivery data check over 2,000 camera JPEGs (4000 × 3000, with an Exif block of camera
// tags, shooting time, Exif version, GPS position and a thumbnail) with the window's pixel and Exif tests ticked,
// against the same loop without them. The tests read the files' headers only. Aim: under 2 s with the tests.
#include "BenchMain.h"
#include "CheckBenchAlbum.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

constexpr int kPhotos = 2000;
// One shooting time, written into all three Exif time tags and set as every photo file's
// modification time.
const QDateTime kShot(QDate(2024, 5, 17), QTime(9, 30, 0));

// Encodes the image as JPEG in memory through a QBuffer at the given quality. It serves both the
// full picture and its thumbnail.
QByteArray jpegOf(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

// One photograph as a camera writes it.
void writeCameraJpeg(const QString& path)
{
    // Gradients plus a block pattern keep the JPEG from shrinking to almost nothing. For example,
    // at x = 3999, y = 2999 red is 60 + 119 + ((15 + 16) % 4) × 20 = 239 and green is 80 + 99 =
    // 179, so every channel stays within 0–255.
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // In Format_RGB32 each pixel is one 32-bit QRgb, so the scan line can be written as an
        // array of them.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] =
                qRgb(60 + x * 120 / 4000 + ((x / 250 + y / 180) % 4) * 20, 80 + y * 100 / 3000, 140 + ((x ^ y) & 15));
    }
    // The pixels are written and the file closed first, because Exiv2 reopens the same path and
    // adds the metadata to the finished file.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpegOf(image, 85));
    file.close();

    // Metadata must be read before exifData() is changed, and writeMetadata() rewrites the file on
    // the disk.
    auto jpeg = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    jpeg->readMetadata();
    Exiv2::ExifData& exif = jpeg->exifData();
    exif["Exif.Image.Make"] = "Camera Maker";
    exif["Exif.Image.Model"] = "Site Camera 12";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.DateTime"] = kShot.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    exif["Exif.Photo.DateTimeOriginal"] = kShot.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    exif["Exif.Photo.DateTimeDigitized"] = kShot.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
    exif["Exif.Photo.ExifVersion"] = "48 50 51 48";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(45, 10);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "35/1 40/1 1234/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "139/1 45/1 5678/100";
    // At 160 × 120 the thumbnail keeps the picture's 4:3 shape.
    const QByteArray thumbnail = jpegOf(image.scaled(160, 120), 80);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()),
                                            long(thumbnail.size()));
    jpeg->writeMetadata();
}

// Builds the check album once: a camera file, then a copy of it for every photo, then prepare()
// after all photos exist. bytes holds the size of that single camera file.
struct Fixture : bench::CheckBenchAlbum {
    qint64 bytes = 0;

    Fixture()
        : CheckBenchAlbum(QStringLiteral("<Property Key=\"写真ファイル名\" Caption=\"写真ファイル名\" DataType=\"4;\" "
                                         "Length=\"12\" Essential=\"True\" ExportXML=\"True\"/>\r\n"
                                         "<Property Key=\"写真タイトル\" Caption=\"写真タイトル\" DataType=\"3;\" "
                                         "Length=\"127\" Essential=\"True\" ExportXML=\"True\"/>\r\n"),
                          QStringLiteral("<Check><Pixel Value=\"100\"/></Check>"))
    {
        const QString camera = dir.path() + QStringLiteral("/camera.jpg");
        writeCameraJpeg(camera);
        bytes = QFileInfo(camera).size();
        for (int n = 1; n <= kPhotos; ++n) {
            const PhotoPtr photo = addPhoto(n, QStringLiteral("施工状況写真"));
            photo->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("掘削完了 全景"));
            const QString path = photoPath(photo);
            QFile::copy(camera, path);
            QFile file(path);
            // setFileTime works only on an open file, hence the open in ReadWrite.
            file.open(QIODevice::ReadWrite);
            file.setFileTime(kShot, QFileDevice::FileModificationTime);
        }
        prepare();
    }
};

// The function-local static is built on the first call, in runLoop before the timed loop. Both
// benchmarks share it, so its set-up is never measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void runLoop(benchmark::State& state, bool fileTests)
{
    Fixture& f = fixture();
    // Both tests are switched together by fileTests. The pixel bounds are set in either case, so
    // only the tick boxes differ between the two benchmarks.
    CheckOptions& options = f.check->options();
    options.pixel = fileTests;
    options.pixelLower = QStringLiteral("100");
    options.pixelUpper = QStringLiteral("2000");
    options.exif = fileTests;
    int findings = 0;
    for (auto _ : state) {
        // The results are cleared before each pass, so findings counts the last pass alone and not
        // the sum of the passes.
        f.check->results().clear();
        f.check->CheckPhoto();
        findings = f.check->results().count();
    }
    state.counters["photos"] = kPhotos;
    state.counters["findings"] = findings;
    // Reports the size of one photo file, for example 3,145,728 bytes / 1024 = 3072 KB.
    state.counters["file_KB"] = double(f.bytes) / 1024.0;
}

void BM_PhotoLoopWithPixelAndExifTests(benchmark::State& state)
{
    runLoop(state, true);
}
// Iterations(3) fixes the pass count, so the 2,000 files are checked exactly three times per
// benchmark.
BENCHMARK(BM_PhotoLoopWithPixelAndExifTests)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhotoLoopWithoutFileTests(benchmark::State& state)
{
    runLoop(state, false);
}
BENCHMARK(BM_PhotoLoopWithoutFileTests)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
