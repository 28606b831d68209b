#pragma once
// Camera JPEGs for the intake benchmarks: 12-megapixel pictures like site photographs, encoded once each, written as
// many files with an Exif shooting date; the 200 of them the intake and drop benchmarks share (made once per run); a
// fresh public-works album they are taken into, and the intake as a pane runs it.
#include "CameraJpeg.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace bench {

// The photo attributes of the album the photos are taken into.
inline const QStringList kIntakeKeys = {"写真ファイル名", "印刷対象",     "電子納品対象", "ダイジェスト対象", "写真-大分類",
                                        "工種",           "写真タイトル", "工種区分予備001", "撮影箇所",        "撮影年月日",
                                        "代表写真",       "提出頻度写真", "施工管理値",   "請負者説明文",     "作業内容"};

// Writes `jpeg` at `path` with the Exif shooting date of photo number `n` (a minute of 2019-07-04 10:00).
inline void writeCameraJpeg(const QString& path, const QByteArray& jpeg, int n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(jpeg);
    f.close();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] =
        QStringLiteral("2019:07:04 10:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')).toStdString();
    image->writeMetadata();
}

constexpr int kPhotos = 200;
constexpr int kDistinctImages = 8;

// The 200 camera JPEGs of the intake and drop benchmarks, in one folder.
struct Fixture {
    QTemporaryDir root;
    QStringList sources;
    qint64 bytes = 0;

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        QDir().mkpath(root.filePath(QStringLiteral("camera")));
        const QList<QByteArray> encoded = cameraJpegs(kDistinctImages);
        for (int n = 1; n <= kPhotos; ++n) {
            const QString path = root.filePath(QStringLiteral("camera/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')));
            writeCameraJpeg(path, encoded.at(n % kDistinctImages), n);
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
        for (const QString& k : kIntakeKeys)
            attributes->Add()->setKey(k);
        photos.setPhotoPropertyList(attributes);
        photos.setPhotoFolder(files + QStringLiteral("/Photo/"));
        photos.setStampFolder(files + QStringLiteral("/Stamp/"));
    }
    ~FreshAlbum() { photos.setStore(nullptr); }

    // Photos already in the album: their rows (in one transaction) and their photos in the list.
    void fill(int count)
    {
        if (count == 0)
            return;
        store->BeginTrans();
        for (int n = 0; n < count; ++n) {
            const PhotoPtr p = photos.Add();
            p->setKey(photos.GetNewKey());
            p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
            p->setStampFileName(StampFileNameForKey(p->key()));
            p->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("配筋状況 No.%1").arg(n));
            if (!store->AddPhotoData(*p))
                throw std::runtime_error("album rows");
            p->setIsRemake(true);
            p->setFolderKey(kUnsortedBoxKey);
            p->setIsRemake(false);
        }
        store->CommitTrans();
    }
};

// The intake as a pane runs it, into a fresh album in `albumFolder` that already holds `photosBefore` photos: the
// files handed over ahead, then taken in one by one and placed in the unsorted box (which raises the list's events),
// the batch ended. The seconds it took.
inline double intakeSeconds(const QString& albumFolder, const QStringList& sources, int photosBefore = 0)
{
    FreshAlbum album(albumFolder);
    album.fill(photosBefore);
    PhotoListManager manager;
    manager.setPhotoList(&album.photos);
    manager.setGetDate(true);
    QElapsedTimer t;
    t.start();
    manager.PrepareFiles(sources);
    int taken = 0;
    for (const QString& source : sources) {
        if (const PhotoPtr p = manager.AddPhotoFromFile(source)) {
            p->setFolderKey(kUnsortedBoxKey);
            ++taken;
        }
    }
    manager.DiscardPrepared();
    const double seconds = t.nsecsElapsed() / 1e9;
    manager.setPhotoList(nullptr);
    if (taken != sources.size() || album.photos.count() != photosBefore + sources.size())
        throw std::runtime_error("not every photo was taken in");
    return seconds;
}

// A copy as cp makes it: the kernel copies between the two files, nothing is forced to the disk.
inline void copyAsCpDoes(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("baseline copy");
    qint64 left = in.size();
    while (left > 0) {
        const ssize_t n = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, size_t(left), 0);
        if (n <= 0)
            throw std::runtime_error("baseline copy");
        left -= n;
    }
}

// The unavoidable work of taking photos in: each file copied into `target` and decoded once at `thumbnail` scale,
// one after the other. The seconds it took.
inline double baselineSeconds(const QString& target, const QStringList& sources, const QSize& thumbnail)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString& source : sources) {
        copyAsCpDoes(source, QDir(target).filePath(QFileInfo(source).fileName()));
        QImageReader reader(source);
        reader.setScaledSize(thumbnail);
        const QImage decoded = reader.read();
        if (decoded.isNull())
            throw std::runtime_error("baseline decode");
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace bench
