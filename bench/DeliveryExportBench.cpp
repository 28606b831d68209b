// The delivery export of a whole album of 2,000 JPEGs of about 1 MB (no split), measured against a plain byte
// copy of the same files (read and written in blocks of 1 MiB, no reflink) into the same file system, alternating
// (the one that goes first changes every round), three runs each; every run starts after the previous output was
// removed and the disk caught up. The JPEGs are
// made once and kept in the build folder. Counters: copy_s and export_s (medians), ratio (export / copy; the aim
// is at most 1.1), cpu_ratio (the same for the processor time), photo_xml_bytes, status_texts (texts the status
// bar received) and MB.
#include "album/Album.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "delivery/AlbumPersisterXml.h"
#include "delivery/DeliveryExportState.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPhotos = 2000;
constexpr int kDistinctImages = 8;
const QSize kImageSize(1824, 1368);
const QString kTemplate = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

QString cacheFolder()
{
    return QStringLiteral(PICTORUM_BENCH_CACHE_DIR) + QStringLiteral("/delivery-jpegs");
}

QString photoName(int n)
{
    return QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
}

// A noisy picture whose JPEG comes to about 1 MB.
QByteArray megabyteJpeg(int seed)
{
    QImage image(kImageSize, QImage::Format_RGB32);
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

// The photos, made once: each a distinct JPEG followed by a few bytes of its own after the end of the image.
qint64 ensurePhotos()
{
    const QString folder = cacheFolder();
    const QString done = folder + QStringLiteral("/complete-%1x%2").arg(kImageSize.width()).arg(kImageSize.height());
    if (!QFile::exists(done)) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QList<QByteArray> images;
        for (int i = 0; i < kDistinctImages; ++i)
            images << megabyteJpeg(i);
        for (int n = 1; n <= kPhotos; ++n) {
            QFile f(folder + QLatin1Char('/') + photoName(n));
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the photos");
            f.write(images.at(n % kDistinctImages));
            f.write(QByteArray::number(n).rightJustified(16, ' '));
        }
        QFile(done).open(QIODevice::WriteOnly);
    }
    qint64 bytes = 0;
    for (int n = 1; n <= kPhotos; ++n)
        bytes += QFileInfo(folder + QLatin1Char('/') + photoName(n)).size();
    return bytes;
}

// Reads every photo once, so that both measurements start from the same cache.
void readAll()
{
    std::vector<char> buffer(1 << 20);
    for (int n = 1; n <= kPhotos; ++n) {
        const int fd = ::open(QFile::encodeName(cacheFolder() + QLatin1Char('/') + photoName(n)).constData(), O_RDONLY);
        while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
}

// The plain copy: every photo read and written in blocks of 1 MiB into one folder.
double copySeconds(const QString& target)
{
    QElapsedTimer t;
    t.start();
    QDir().mkpath(target);
    std::vector<char> buffer(1 << 20);
    for (int n = 1; n <= kPhotos; ++n) {
        const int in = ::open(QFile::encodeName(cacheFolder() + QLatin1Char('/') + photoName(n)).constData(), O_RDONLY);
        const int out = ::open(QFile::encodeName(target + QLatin1Char('/') + photoName(n)).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            throw std::runtime_error("plain copy");
        ssize_t got = 0;
        while ((got = ::read(in, buffer.data(), buffer.size())) > 0)
            if (::write(out, buffer.data(), size_t(got)) != got)
                throw std::runtime_error("plain copy");
        ::close(in);
        ::close(out);
    }
    return t.nsecsElapsed() / 1e9;
}

struct ExportRun {
    double seconds = 0;
    qint64 photoXmlBytes = 0;
    int statusTexts = 0;
};

ExportRun exportSeconds(Album& album, const QString& target)
{
    QDir().mkpath(target);
    DeliveryExportState state;
    state.setMediaCapacity(DeliveryExportState::kNoSplit);
    DeliveryWriterOptions options;
    options.indent = true;
    ExportRun run;
    AlbumPersisterXml persister(state, options, [&run](const QString&) { ++run.statusTexts; });
    persister.setConnectionString(target);
    persister.setIsAllAlbum(true);
    QElapsedTimer t;
    t.start();
    const bool ok = album.saveAlbum(persister);
    run.seconds = t.nsecsElapsed() / 1e9;
    if (!ok)
        throw std::runtime_error("the export failed");
    run.photoXmlBytes = QFileInfo(target + QStringLiteral("/disk1/PHOTO/PHOTO.XML")).size();
    return run;
}

// The album: 2,000 photos in one folder with the attributes a site photo carries.
std::unique_ptr<Album> makeAlbum()
{
    auto album = std::make_unique<Album>();
    album->setTemplateFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR) + QStringLiteral("/Template/"));
    if (!album->CreateAlbum(kTemplate))
        throw std::runtime_error("album");
    PhotoList& photos = *album->photoList();
    photos.setPhotoFolder(cacheFolder() + QLatin1Char('/'));
    for (int n = 1; n <= kPhotos; ++n) {
        const PhotoPtr p = photos.Add();
        p->setKey(photoName(n).chopped(4));
        p->setPhotoFileName(photoName(n));
        const auto set = [&p](const QString& key, const QString& value) {
            if (const PropertyPtr prop = p->propertyList()->Item(key))
                prop->setValue(value);
        };
        set(QStringLiteral("写真区分"), QStringLiteral("施工状況写真"));
        set(QStringLiteral("工種"), QStringLiteral("道路土工"));
        set(QStringLiteral("種別"), QStringLiteral("掘削工"));
        set(QStringLiteral("写真タイトル"), QStringLiteral("掘削状況 %1").arg(n));
        set(QStringLiteral("撮影年月日"), QStringLiteral("20200430"));
        p->setFolderKey(QStringLiteral("施工状況写真"));
    }
    return album;
}

// Processor time of the process (user and system), in seconds: less disturbed by other work on the machine than
// the elapsed time, which the aim is about.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Export2000Jpegs(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    const qint64 bytes = ensurePhotos();
    QTemporaryDir work(QStringLiteral(PICTORUM_BENCH_CACHE_DIR) + QStringLiteral("/work-XXXXXX"));
    Glob().DataFolder = work.filePath(QStringLiteral("data"));
    QDir().mkpath(Glob().DataFolder);
    std::unique_ptr<Album> album = makeAlbum();
    readAll();

    // Three rounds; a busy machine may ask for more (PICTORUM_BENCH_ROUNDS) to steady the medians.
    const int rounds = std::max(3, qEnvironmentVariableIntValue("PICTORUM_BENCH_ROUNDS"));
    std::vector<double> copies;
    std::vector<double> exports;
    std::vector<double> copyCpu;
    std::vector<double> exportCpu;
    ExportRun last;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // Which of the two goes first alternates from round to round.
            for (int turn = 0; turn < 2; ++turn) {
                ::sync();
                const double cpu = cpuSeconds();
                if ((round + turn) % 2 == 0) {
                    const QString target = work.filePath(QStringLiteral("copy"));
                    copies.push_back(copySeconds(target));
                    copyCpu.push_back(cpuSeconds() - cpu);
                    QDir(target).removeRecursively();
                } else {
                    const QString target = work.filePath(QStringLiteral("export"));
                    last = exportSeconds(*album, target);
                    exportCpu.push_back(cpuSeconds() - cpu);
                    exports.push_back(last.seconds);
                    QDir(target).removeRecursively();
                    QFile::remove(Glob().DataFolder + QStringLiteral("/OVDOLOG.LOG"));
                }
            }
        }
        state.SetIterationTime(median(exports));
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    // Every run, for a look at the spread.
    for (size_t i = 0; i < copies.size(); ++i)
        std::fprintf(stderr, "round %zu: copy %.3f s (cpu %.3f), export %.3f s (cpu %.3f)\n", i + 1, copies[i],
                     copyCpu[i], exports[i], exportCpu[i]);
    state.counters["copy_s"] = median(copies);
    state.counters["export_s"] = median(exports);
    state.counters["ratio"] = median(exports) / median(copies);
    state.counters["cpu_ratio"] = median(exportCpu) / median(copyCpu);
    state.counters["photo_xml_bytes"] = double(last.photoXmlBytes);
    state.counters["status_texts"] = last.statusTexts;
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_Export2000Jpegs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
