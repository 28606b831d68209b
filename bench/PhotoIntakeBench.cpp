// Taking 200 camera JPEGs (12 megapixels, with an Exif shooting date) into a fresh album, measured against what
// the job cannot avoid: copying each file and decoding it once at thumbnail scale, done one after the other in the
// same run. Counters: baseline_s (copy + scaled decode), intake_s and ratio (intake / baseline; the aim is at most
// 1.5).
#include "CameraJpegs.h"

#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 200;
constexpr int kDistinctImages = 8;

struct Fixture {
    QTemporaryDir root;
    QStringList sources;
    qint64 bytes = 0;

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        QDir().mkpath(root.filePath(QStringLiteral("camera")));
        const QList<QByteArray> encoded = bench::cameraJpegs(kDistinctImages);
        for (int n = 1; n <= kPhotos; ++n) {
            const QString path = root.filePath(QStringLiteral("camera/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')));
            bench::writeCameraJpeg(path, encoded.at(n % kDistinctImages), n);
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

// The unavoidable work: each file copied and decoded once at thumbnail scale, one after the other.
double baselineSeconds(const QString& target)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString& source : fixture().sources) {
        QFile::copy(source, QDir(target).filePath(QFileInfo(source).fileName()));
        QImageReader reader(source);
        reader.setScaledSize(QSize(128, 96));
        benchmark::DoNotOptimize(reader.read());
    }
    return t.nsecsElapsed() / 1e9;
}

// The intake as a pane runs it: the files handed over ahead, then taken in one by one and placed in the unsorted
// box (which raises the list's events).
double intakeSeconds(const QString& albumFolder)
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
    for (const QString& k : bench::kIntakeKeys)
        attributes->Add()->setKey(k);
    photos.setPhotoPropertyList(attributes);
    photos.setPhotoFolder(files + QStringLiteral("/Photo/"));
    photos.setStampFolder(files + QStringLiteral("/Stamp/"));
    PhotoListManager manager;
    manager.setPhotoList(&photos);
    manager.setGetDate(true);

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
    const double seconds = t.nsecsElapsed() / 1e9;
    manager.setPhotoList(nullptr);
    photos.setStore(nullptr);
    if (taken != kPhotos)
        throw std::runtime_error("not every photo was taken in");
    return seconds;
}

void BM_TakeIn200CameraJpegs(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    fixture();
    double baselineTotal = 0;
    double intakeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double baseline = baselineSeconds(work.filePath(QStringLiteral("copies")));
        const double intake = intakeSeconds(work.filePath(QStringLiteral("album")));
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
}
BENCHMARK(BM_TakeIn200CameraJpegs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
