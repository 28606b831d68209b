// The delivery export through the export dialog's OK (DeliveryExport::Run: the settings save, the export, the index
// of the standard's works file) without and with the dialog's default data check, measured against `cp -r` of the
// album's Photo and Draft folders into the same file system, for two albums opened from disk as the program opens
// them, every tenth photo with a drawing:
// - Site: 2,000 site JPEGs of about 0.5 MB (about 1 GB in all);
// - Camera: 200 camera JPEGs of 12 megapixels with their Exif (bench/CameraJpegs.h), some 1 GB as well.
// The three run interleaved (the order turns from round to round), five rounds by default (PICTORUM_BENCH_ROUNDS for
// more); every run starts after the previous output was removed and the disk caught up. Each album is made once and
// kept in bench/cache of the build folder.
//
// Printed per run: wall and processor time of each side and the load average; counters: the medians of the wall
// times (copy_s, export_s, export_check_s), the ratios to the copy (aims: at most 1.1 without the check, 1.3 with
// it), the same in processor time, the peak memory the export added (export_peak_MiB, VmHWM reset before each
// export) and the megabytes copied.
#include "BenchAlbum.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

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

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
    const int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), files + QStringLiteral("/Photo"),
                                                            files + QStringLiteral("/Draft"), target});
    Timing out{t.nsecsElapsed() / 1e9, bench::cpuSeconds(RUSAGE_CHILDREN) - cpu};
    if (rc != 0)
        throw std::runtime_error("cp failed");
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
    if (outcome != DeliveryExport::Outcome::Close || !QFileInfo::exists(target + QStringLiteral("/disk1/PHOTO/PHOTO.XML")))
        throw std::runtime_error("the export failed");
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void exportAgainstCopy(benchmark::State& state, const AlbumKind& kind)
{
    ScriptedMessageSeam seam; // every question takes its default: go on, and the folder "opened" does nothing
    QDir().mkpath(QStringLiteral(PICTORUM_BENCH_CACHE_DIR));
    QTemporaryDir work(QStringLiteral(PICTORUM_BENCH_CACHE_DIR) + QStringLiteral("/work-XXXXXX"));
    bench::useInstallation(work.path());
    Glob().DataFolder = work.filePath(QStringLiteral("data"));
    QDir().mkpath(Glob().DataFolder + QStringLiteral("/IniFiles"));
    QFile::copy(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/IniFiles/SConvert.ini"), StrConvFilePath(Glob().DataFolder));
    ensureAlbum(kind);
    Album album;
    if (!bench::openAlbum(album, albumFile(kind)) || album.photoList()->count() != kind.photos) {
        state.SkipWithError("the album does not open");
        return;
    }
    const QString files = AlbumFilesFolder(albumFile(kind), false);
    const qint64 bytes = folderBytes(files + QStringLiteral("/Photo")) + folderBytes(files + QStringLiteral("/Draft"));
    readAll({files + QStringLiteral("/Photo"), files + QStringLiteral("/Draft")});

    const int rounds = std::max(5, qEnvironmentVariableIntValue("PICTORUM_BENCH_ROUNDS"));
    std::vector<double> copyWall, copyCpu, plainWall, plainCpu, checkWall, checkCpu;
    qint64 peakKiB = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                const int side = (round + turn) % 3;
                const QString target = work.filePath(QStringLiteral("out%1").arg(side));
                ::sync();
                Timing t;
                if (side == 0) {
                    t = copyWithCp(files, target);
                    copyWall.push_back(t.wall);
                    copyCpu.push_back(t.cpu);
                } else {
                    t = exportThroughOk(kind, album, target, side == 2, &peakKiB);
                    (side == 1 ? plainWall : checkWall).push_back(t.wall);
                    (side == 1 ? plainCpu : checkCpu).push_back(t.cpu);
                }
                std::fprintf(stderr, "round %d %-18s wall %.3f s  cpu %.3f s  load %s\n", round + 1,
                             side == 0 ? "cp -r" : side == 1 ? "export" : "export+check", t.wall, t.cpu,
                             qPrintable(QString::number(bench::loadAverage())));
                QDir(target).removeRecursively();
                QFile::remove(Glob().DataFolder + QStringLiteral("/OVDOLOG.LOG"));
            }
        }
        state.SetIterationTime(median(plainWall));
    }
    if (seam.texts().filter(QStringLiteral("エラー")).size() > 0)
        std::fprintf(stderr, "messages: %s\n", qPrintable(seam.texts().mid(0, 6).join(QStringLiteral(" / "))));
    state.counters["copy_s"] = median(copyWall);
    state.counters["export_s"] = median(plainWall);
    state.counters["export_check_s"] = median(checkWall);
    state.counters["ratio"] = median(plainWall) / median(copyWall);
    state.counters["ratio_check"] = median(checkWall) / median(copyWall);
    state.counters["cpu_ratio"] = median(plainCpu) / median(copyCpu);
    state.counters["cpu_ratio_check"] = median(checkCpu) / median(copyCpu);
    state.counters["export_peak_MiB"] = peakKiB / 1024.0;
    state.counters["MB"] = bytes / 1e6;
}
void BM_Export2000SitePhotos(benchmark::State& state)
{
    exportAgainstCopy(state, kSiteAlbum);
}
BENCHMARK(BM_Export2000SitePhotos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_Export200CameraPhotos(benchmark::State& state)
{
    exportAgainstCopy(state, kCameraAlbum);
}
BENCHMARK(BM_Export200CameraPhotos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the data check's window
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
