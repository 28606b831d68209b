// Taking 200 camera JPEGs (12 megapixels, with an Exif shooting date) into an album, empty or already holding
// 10,000 photos, measured against what the job cannot avoid: copying each file as cp does (the kernel's copy, no
// flush) and decoding it once at thumbnail scale, done one after the other in the same run. Counters: baseline_s
// (copy + scaled decode), intake_s and ratio (intake / baseline; the aims: at most 0.5 on 8 cores, 1.5 on one core
// - run under taskset -c 0 -, and the full album within 10 % of the empty one).
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <random>

#include <unistd.h>

namespace {

constexpr int kPhotos = 200;
constexpr int kDistinctImages = 8;
const QSize kCameraSize(4000, 3000);

const QStringList kKeys = {"写真ファイル名", "印刷対象", "電子納品対象", "ダイジェスト対象", "写真-大分類", "工種",
                           "写真タイトル", "工種区分予備001", "撮影箇所", "撮影年月日", "代表写真", "提出頻度写真",
                           "施工管理値", "請負者説明文", "作業内容"};

// Something like a site photograph: broad gradients and shapes with sensor-like noise, so the JPEG is of camera
// size (a few megabytes) rather than a flat file that decodes in no time.
QImage cameraImage(int seed)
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

QByteArray jpegOf(const QImage& image)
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

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A copy as cp makes it: the kernel copies between the two files, nothing is forced to the disk.
void copyAsCpDoes(const QString& source, const QString& target)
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

// The unavoidable work: each file copied and decoded once at thumbnail scale, one after the other.
double baselineSeconds(const QString& target)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString& source : fixture().sources) {
        copyAsCpDoes(source, QDir(target).filePath(QFileInfo(source).fileName()));
        QImageReader reader(source);
        reader.setScaledSize(QSize(128, 96));
        benchmark::DoNotOptimize(reader.read());
    }
    return t.nsecsElapsed() / 1e9;
}

// Photos already in the album: their rows (in one transaction) and their photos in the list.
void fillAlbum(PhotoList& photos, AlbumStore& store, int count)
{
    if (count == 0)
        return;
    store.BeginTrans();
    for (int n = 0; n < count; ++n) {
        const PhotoPtr p = photos.Add();
        p->setKey(photos.GetNewKey());
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        p->setStampFileName(StampFileNameForKey(p->key()));
        p->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("配筋状況 No.%1").arg(n));
        if (!store.AddPhotoData(*p))
            throw std::runtime_error("album rows");
        p->setIsRemake(true);
        p->setFolderKey(kUnsortedBoxKey);
        p->setIsRemake(false);
    }
    store.CommitTrans();
}

// The intake as a pane runs it: the files handed over ahead, then taken in one by one and placed in the unsorted
// box (which raises the list's events), the batch ended.
double intakeSeconds(const QString& albumFolder, int photosBefore)
{
    const QString albumFile = albumFolder + QStringLiteral("/Album.qma");
    const QString files = AlbumFilesFolder(albumFile, false);
    QDir().mkpath(files + QStringLiteral("/Photo"));
    QDir().mkpath(files + QStringLiteral("/Stamp"));
    DbHandle connection;
    if (!CreateAlbumDatabase(AlbumDatabasePath(albumFile, false))
        || !ConnectDB(AlbumDatabasePath(albumFile, false), connection, albumFile))
        throw std::runtime_error("album database");
    AlbumDatabaseStore store(connection);

    PhotoList photos(&store);
    auto attributes = std::make_shared<PropertyList>();
    for (const QString& k : kKeys)
        attributes->Add()->setKey(k);
    photos.setPhotoPropertyList(attributes);
    photos.setPhotoFolder(files + QStringLiteral("/Photo/"));
    photos.setStampFolder(files + QStringLiteral("/Stamp/"));
    PhotoListManager manager;
    manager.setPhotoList(&photos);
    manager.setGetDate(true);
    fillAlbum(photos, store, photosBefore);

    QElapsedTimer t;
    t.start();
    manager.PrepareFiles(fixture().sources);
    int taken = 0;
    for (const QString& source : fixture().sources) {
        const PhotoPtr p = manager.AddPhotoFromFile(source);
        if (p) {
            p->setFolderKey(kUnsortedBoxKey);
            ++taken;
        }
    }
    manager.DiscardPrepared();
    const double seconds = t.nsecsElapsed() / 1e9;
    manager.setPhotoList(nullptr);
    photos.setStore(nullptr);
    if (taken != kPhotos || photos.count() != photosBefore + kPhotos)
        throw std::runtime_error("not every photo was taken in");
    return seconds;
}

void BM_TakeIn200CameraJpegs(benchmark::State& state)
{
    const int photosBefore = int(state.range(0));
    ScriptedMessageSeam seam;
    fixture();
    double baselineTotal = 0;
    double intakeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double baseline = baselineSeconds(work.filePath(QStringLiteral("copies")));
        const double intake = intakeSeconds(work.filePath(QStringLiteral("album")), photosBefore);
        state.SetIterationTime(intake);
        baselineTotal += baseline;
        intakeTotal += intake;
        ++runs;
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["baseline_s"] = baselineTotal / runs;
    state.counters["intake_s"] = intakeTotal / runs;
    state.counters["ratio"] = intakeTotal / baselineTotal;
    state.counters["MB"] = fixture().bytes / 1e6;
    state.counters["threads"] = QThread::idealThreadCount();
    state.counters["photos_before"] = photosBefore;
}
BENCHMARK(BM_TakeIn200CameraJpegs)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
