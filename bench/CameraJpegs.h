#pragma once
// 200 camera JPEGs (12 megapixels, with an Exif shooting date) made once per run for the intake benchmarks, and the
// fresh album database they are taken into.
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <memory>
#include <random>
#include <stdexcept>

namespace camera_bench {

constexpr int kPhotos = 200;
constexpr int kDistinctImages = 8;
const QSize kCameraSize(4000, 3000);

const QStringList kKeys = {"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象", "写真-大分類", "工種",
                           "写真タイトル", "工種区分予備001", "撮影箇所", "撮影年月日", "代表写真", "提出頻度写真",
                           "施工管理値", "請負者説明文", "作業内容"};

// Something like a site photograph: broad gradients and shapes with sensor-like noise, so the JPEG is of camera
// size (a few megabytes) rather than a flat file that decodes in no time.
inline QImage cameraImage(int seed)
{
    QImage image(kCameraSize, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int band = ((x / 250 + y / 180 + seed) % 4) * 30;
            const int r = qBound(0, 60 + x * 120 / image.width() + band + noise(rng), 255);
            const int g = qBound(0, 80 + y * 100 / image.height() + noise(rng), 255);
            const int b = qBound(0, 140 - band / 2 + ((x ^ y) & 15) + noise(rng), 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

inline QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

struct Fixture {
    QTemporaryDir root;
    QStringList sources;
    qint64 bytes = 0;

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        QDir().mkpath(root.filePath(QStringLiteral("camera")));
        QList<QByteArray> encoded;
        for (int i = 0; i < kDistinctImages; ++i)
            encoded << jpegOf(cameraImage(i));
        for (int n = 1; n <= kPhotos; ++n) {
            const QString path = root.filePath(QStringLiteral("camera/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(encoded.at(n % kDistinctImages));
            f.close();
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            image->exifData()["Exif.Photo.DateTimeOriginal"] =
                QStringLiteral("2019:07:04 10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')).toStdString();
            image->writeMetadata();
            sources << path;
            bytes += QFileInfo(path).size();
        }
    }
};

inline Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A fresh album in `albumFolder`: its database, the photo list over its store with the attributes of a public-works
// template, and its photo and thumbnail folders.
struct FreshAlbum {
    DbHandle connection;
    std::unique_ptr<AlbumDatabaseStore> store;
    PhotoList photos;

    explicit FreshAlbum(const QString& albumFolder)
    {
        const QString albumFile = albumFolder + QStringLiteral("/Album.qma");
        const QString files = AlbumFilesFolder(albumFile, false);
        QDir().mkpath(files + QStringLiteral("/Photo"));
        QDir().mkpath(files + QStringLiteral("/Stamp"));
        if (!CreateAlbumDatabase(AlbumDatabasePath(albumFile, false))
            || !ConnectDB(AlbumDatabasePath(albumFile, false), connection, albumFile))
            throw std::runtime_error("album database");
        store = std::make_unique<AlbumDatabaseStore>(connection);
        photos.setStore(store.get());
        auto attributes = std::make_shared<PropertyList>();
        for (const QString& k : kKeys)
            attributes->Add()->setKey(k);
        photos.setPhotoPropertyList(attributes);
        photos.setPhotoFolder(files + QStringLiteral("/Photo/"));
        photos.setStampFolder(files + QStringLiteral("/Stamp/"));
    }
    ~FreshAlbum() { photos.setStore(nullptr); }
};

// The intake as a pane runs it, into a fresh album in `albumFolder`: the files handed over ahead, then taken in one by
// one and placed in the unsorted box (which raises the list's events). The seconds it took.
inline double intakeSeconds(const QString& albumFolder)
{
    FreshAlbum album(albumFolder);
    PhotoListManager manager;
    manager.setPhotoList(&album.photos);
    manager.setGetDate(true);
    QElapsedTimer t;
    t.start();
    manager.PrepareFiles(fixture().sources);
    int taken = 0;
    for (const QString& source : fixture().sources) {
        if (const PhotoPtr p = manager.AddPhotoFromFile(source)) {
            p->setFolderKey(kUnsortedBoxKey);
            ++taken;
        }
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    manager.setPhotoList(nullptr);
    if (taken != kPhotos)
        throw std::runtime_error("not every photo was taken in");
    return seconds;
}

} // namespace camera_bench
