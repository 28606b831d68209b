// The delivery export through the export dialog's OK (DeliveryExport::Run: the settings save, the export, the index
// of the standard's works file) measured against `cp -r` of the album's Photo and Draft folders into the same file
// system, for two albums opened from disk as the program opens them, every tenth photo with a drawing:
// - Site: 2,000 site JPEGs of about 0.5 MB (about 1 GB in all);
// - Camera: 200 camera JPEGs of 12 megapixels with their Exif (bench/CameraJpegs.h), some 1 GB as well.
// The whole benchmark runs on two cores (PICTORUM_BENCH_CPUS, a list such as "6,7"; the last two of the machine by
// default), as an office computer has them: the export's copy threads share them with its writer, and `cp` runs on
// the same two. Each album is measured warm (every file in the cache, as after the album was just used) and cold
// (the system's caches dropped before every run: as root only, else the cold runs are skipped). The export and
// `cp -r` run interleaved, the order turning from round to round, seven rounds by default
// (PICTORUM_BENCH_ROUNDS for more); PICTORUM_BENCH_CHECK=1 adds a third side, the export with the dialog's data
// check. Every run starts after the previous output was removed and the disk caught up. Each album is made once and
// kept in bench/cache of the build folder.
//
// A third album, Camera100 (100 camera JPEGs of 12 megapixels, every tenth with a drawing), is measured warm as the
// user exports it, the dialog's data check ticked (as it is by default), with a third side: the decode of every
// file's scan alone (as the export decodes what it hands out), spread over as many threads as the export copies on;
// counters decode_s and goal_ratio, the rounds' median of export with its check / (copy + decode) (aim: at most
// 1.2).
//
// Printed per run: wall and processor time of each side and the load average; counters: the medians of the wall
// times (copy_s, export_s), the median of the rounds' ratios export / copy (ratio; aim: at most 1.1) with the lowest
// and highest round (ratio_min, ratio_max), the same of processor time (cpu_ratio), the load average over the runs
// (load_min, load_max), the peak memory the export added (export_peak_MiB, VmHWM reset before each export) and the
// megabytes copied.
#include "BenchAlbum.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"
#include "ScanDecode.h"
#include "TwoCores.h"

#include "check/mdl_StrConv.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "delivery/DeliveryExport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// One album of the benchmark.
struct AlbumKind {
    const char* folder; // in bench/cache
    int photos;
    bool cameraSize; // 12-megapixel camera JPEGs with Exif, else site JPEGs of about 0.5 MB
};
constexpr AlbumKind kSiteAlbum{"delivery-album", 2000, false};
constexpr AlbumKind kCameraAlbum{"delivery-camera-album", 200, true};
constexpr AlbumKind kCamera100Album{"delivery-camera100-album", 100, true};
constexpr int kDrawingEvery = 10;
constexpr int kDistinctImages = 8;
const QSize kImageSize(1280, 960);

QString cacheFolder(const AlbumKind& kind)
{
    return QStringLiteral(PICTORUM_BENCH_CACHE_DIR) + QLatin1Char('/') + QLatin1String(kind.folder);
}

QString albumFile(const AlbumKind& kind)
{
    return cacheFolder(kind) + QStringLiteral("/現場写真.qma");
}

// A noisy picture like a site photograph: its JPEG comes to about 0.5 MB.
QByteArray cameraJpeg(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-24, 24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int band = ((x / 200 + y / 150 + seed) % 4) * 30;
            line[x] = qRgb(qBound(0, 60 + band + noise(rng), 255), qBound(0, 90 + y / 12 + noise(rng), 255),
                           qBound(0, 140 - band / 2 + noise(rng), 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the album's files");
    f.write(bytes);
    f.write(QByteArray::number(n).rightJustified(16, ' ')); // each file its own
}

// The album, made once: its database filled as a site album's, its photos and drawings written into its folders.
void ensureAlbum(const AlbumKind& kind)
{
    const QString done = cacheFolder(kind) + QStringLiteral("/complete-%1").arg(kind.photos);
    if (QFile::exists(done))
        return;
    QDir(cacheFolder(kind)).removeRecursively();
    QDir().mkpath(cacheFolder(kind));
    bench::SiteAlbumShape shape;
    shape.photos = kind.photos;
    shape.topFolders = 4;
    shape.subFolders = 3;
    shape.drawingEvery = kDrawingEvery;
    if (!bench::makeAlbum(albumFile(kind), [&shape](SqlDatabase& db, const PropertyList& attributes) {
            bench::fillSiteAlbum(db, attributes, shape);
        }))
        throw std::runtime_error("cannot make the album");
    const QString files = AlbumFilesFolder(albumFile(kind), false);
    QList<QByteArray> images;
    if (kind.cameraSize) {
        images = bench::cameraJpegs(kDistinctImages);
    } else {
        for (int i = 0; i < kDistinctImages; ++i)
            images << cameraJpeg(i, kImageSize);
    }
    const QByteArray drawing = cameraJpeg(99, QSize(900, 640));
    for (int n = 1; n <= kind.photos; ++n) {
        const QString path = files + QStringLiteral("/Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
        if (kind.cameraSize)
            bench::writeCameraJpeg(path, images.at(n % kDistinctImages), n); // each its own shooting time
        else
            writeFile(path, images.at(n % kDistinctImages), n);
    }
    for (int d = 1; d <= kind.photos / kDrawingEvery; ++d)
        writeFile(files + QStringLiteral("/Draft/D%1.JPG").arg(d, 7, 10, QLatin1Char('0')), drawing, d);
    QFile(done).open(QIODevice::WriteOnly);
}

qint64 folderBytes(const QString& folder)
{
    qint64 bytes = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        bytes += f.size();
    return bytes;
}

// Reads every file once, so that every side starts from the same cache.
void readAll(const QStringList& folders)
{
    for (const QString& folder : folders)
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
            QFile in(f.filePath());
            if (in.open(QIODevice::ReadOnly))
                while (!in.read(1 << 20).isEmpty()) {
                }
        }
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing copyWithCp(const QString& files, const QString& target)
{
    QDir().mkpath(target);
    const double cpu = bench::cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(
        QStringLiteral("cp"),
        {QStringLiteral("-r"), files + QStringLiteral("/Photo"), files + QStringLiteral("/Draft"), target});
    Timing out{t.nsecsElapsed() / 1e9, bench::cpuSeconds(RUSAGE_CHILDREN) - cpu};
    if (rc != 0)
        throw std::runtime_error("cp failed");
    return out;
}

// Decodes the scan of every file of `folders` (DecodeJpegFile, nothing written) on as many threads as the export
// copies on.
Timing decodeAlone(const QStringList& folders)
{
    QStringList paths;
    for (const QString& folder : folders)
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            paths << f.filePath();
    const int threads = std::clamp(QThread::idealThreadCount() / 2, 2, 4); // as DeliveryCopyQueue
    const double cpu = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    const int damaged = bench::scanDecodeFailures(paths, threads);
    Timing out{t.nsecsElapsed() / 1e9, bench::cpuSeconds(RUSAGE_SELF) - cpu};
    if (damaged != 0)
        throw std::runtime_error("a file of the album does not decode");
    return out;
}

Timing exportThroughOk(const AlbumKind& kind, Album& album, const QString& target, bool dataCheck, qint64* peakKiB)
{
    QDir().mkpath(target);
    AlbumExportContext context = AlbumExportContext::current(albumFile(kind));
    context.openFolder = [](const QString&) {};
    context = context.withDefaults();
    DeliveryExportChoices choices;
    choices.folder = target;
    choices.newFolderTicked = false;
    choices.dataCheck = dataCheck;
    choices.split = 2;
    const qint64 before = bench::statusKiB("VmRSS");
    bench::resetPeak();
    const double cpu = bench::cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    const DeliveryExport::Outcome outcome = DeliveryExport::Run(album, context, true, choices);
    Timing out{t.nsecsElapsed() / 1e9, bench::cpuSeconds(RUSAGE_SELF) - cpu};
    *peakKiB = std::max(*peakKiB, bench::statusKiB("VmHWM") - before);
    if (outcome != DeliveryExport::Outcome::Close
        || !QFileInfo::exists(target + QStringLiteral("/disk1/PHOTO/PHOTO.XML")))
        throw std::runtime_error("the export failed");
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Whether the files are read from the disk (the caches dropped before every run) or from memory.
enum class Cache { Warm, Cold };

// Writes what is held back to the disks and, for a cold run, drops the system's page, inode and directory caches;
// false when they cannot be dropped (not root).
bool settle(Cache cache)
{
    ::sync();
    if (cache == Cache::Warm)
        return true;
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2 && drop.flush();
}

// One side's runs.
struct Runs {
    std::vector<double> wall, cpu;
};

void exportAgainstCopy(benchmark::State& state, const AlbumKind& kind, Cache cache, bool decodeSide = false)
{
    ScriptedMessageSeam seam; // every question takes its default: go on, and the folder "opened" does nothing
    QDir().mkpath(QStringLiteral(PICTORUM_BENCH_CACHE_DIR));
    QTemporaryDir work(QStringLiteral(PICTORUM_BENCH_CACHE_DIR) + QStringLiteral("/work-XXXXXX"));
    bench::useInstallation(work.path());
    Glob().DataFolder = work.filePath(QStringLiteral("data"));
    QDir().mkpath(Glob().DataFolder + QStringLiteral("/IniFiles"));
    QFile::copy(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/IniFiles/SConvert.ini"),
                StrConvFilePath(Glob().DataFolder));
    ensureAlbum(kind);
    if (!settle(cache)) {
        state.SkipWithError("the caches cannot be dropped (not root)");
        return;
    }
    Album album;
    if (!bench::openAlbum(album, albumFile(kind)) || album.photoList()->count() != kind.photos) {
        state.SkipWithError("the album does not open");
        return;
    }
    const QString files = AlbumFilesFolder(albumFile(kind), false);
    const QStringList folders = {files + QStringLiteral("/Photo"), files + QStringLiteral("/Draft")};
    const qint64 bytes = folderBytes(folders[0]) + folderBytes(folders[1]);

    const int rounds = std::max(7, qEnvironmentVariableIntValue("PICTORUM_BENCH_ROUNDS"));
    // The sides: 0 `cp -r`, 1 the export, 2 the export with the data check or the decode alone.
    const int sides = qEnvironmentVariableIntValue("PICTORUM_BENCH_CHECK") == 1 || decodeSide ? 3 : 2;
    Runs copy, plain, check;
    std::vector<double> ratios, cpuRatios, checkRatios, goalRatios, loads;
    qint64 peakKiB = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Timing times[3];
            for (int turn = 0; turn < sides; ++turn) {
                const int side = (round + turn) % sides;
                const QString target = work.filePath(QStringLiteral("out%1").arg(side));
                if (cache == Cache::Warm)
                    readAll(folders); // what the previous run pushed out comes back
                settle(cache);
                const double load = bench::loadAverage();
                loads.push_back(load);
                Timing& t = times[side];
                if (side == 0)
                    t = copyWithCp(files, target);
                else if (side == 2 && decodeSide)
                    t = decodeAlone(folders);
                else
                    t = exportThroughOk(kind, album, target, decodeSide || side == 2, &peakKiB);
                Runs& runs = side == 0 ? copy : side == 1 ? plain : check;
                runs.wall.push_back(t.wall);
                runs.cpu.push_back(t.cpu);
                std::fprintf(stderr, "%s %s round %d %-13s wall %.3f s  cpu %.3f s  load %.2f\n", kind.folder,
                             cache == Cache::Warm ? "warm" : "cold", round + 1,
                             side == 0        ? "cp -r"
                                 : decodeSide ? (side == 1 ? "export+check" : "decode")
                                 : side == 1  ? "export"
                                              : "export+check",
                             t.wall, t.cpu, load);
                QDir(target).removeRecursively();
                QFile::remove(Glob().DataFolder + QStringLiteral("/OVDOLOG.LOG"));
            }
            ratios.push_back(times[1].wall / times[0].wall);
            cpuRatios.push_back(times[1].cpu / times[0].cpu);
            if (sides == 3 && !decodeSide)
                checkRatios.push_back(times[2].wall / times[0].wall);
            if (decodeSide)
                goalRatios.push_back(times[1].wall / (times[0].wall + times[2].wall));
            std::fprintf(stderr, "%s %s round %d ratio %.3f  cpu ratio %.3f\n", kind.folder,
                         cache == Cache::Warm ? "warm" : "cold", round + 1, ratios.back(), cpuRatios.back());
        }
        state.SetIterationTime(median(plain.wall));
    }
    if (seam.texts().filter(QStringLiteral("エラー")).size() > 0)
        std::fprintf(stderr, "messages: %s\n", qPrintable(seam.texts().mid(0, 6).join(QStringLiteral(" / "))));
    state.counters["copy_s"] = median(copy.wall);
    state.counters["export_s"] = median(plain.wall);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio"] = median(cpuRatios);
    if (!checkRatios.empty())
        state.counters["ratio_check"] = median(checkRatios);
    if (!goalRatios.empty()) {
        state.counters["decode_s"] = median(check.wall);
        state.counters["goal_ratio"] = median(goalRatios);
        state.counters["goal_ratio_min"] = *std::min_element(goalRatios.begin(), goalRatios.end());
        state.counters["goal_ratio_max"] = *std::max_element(goalRatios.begin(), goalRatios.end());
    }
    state.counters["load_min"] = *std::min_element(loads.begin(), loads.end());
    state.counters["load_max"] = *std::max_element(loads.begin(), loads.end());
    state.counters["export_peak_MiB"] = peakKiB / 1024.0;
    state.counters["MB"] = bytes / 1e6;
}

void BM_Export2000SitePhotosWarm(benchmark::State& state)
{
    exportAgainstCopy(state, kSiteAlbum, Cache::Warm);
}
BENCHMARK(BM_Export2000SitePhotosWarm)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export2000SitePhotosCold(benchmark::State& state)
{
    exportAgainstCopy(state, kSiteAlbum, Cache::Cold);
}
BENCHMARK(BM_Export2000SitePhotosCold)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export200CameraPhotosWarm(benchmark::State& state)
{
    exportAgainstCopy(state, kCameraAlbum, Cache::Warm);
}
BENCHMARK(BM_Export200CameraPhotosWarm)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export200CameraPhotosCold(benchmark::State& state)
{
    exportAgainstCopy(state, kCameraAlbum, Cache::Cold);
}
BENCHMARK(BM_Export200CameraPhotosCold)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export100CameraPhotosAgainstCopyAndDecodeWarm(benchmark::State& state)
{
    exportAgainstCopy(state, kCamera100Album, Cache::Warm, true);
}
BENCHMARK(BM_Export100CameraPhotosAgainstCopyAndDecodeWarm)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::pinToTwoCores(); // before any thread is made
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the data check's window
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
