// Importing another album of 2,000 photos (1280 × 960 JPEGs of site-photo grain, the size the delivery standard
// asks of site photographs, with their thumbnails and a drawing for every tenth photo, in 20 folders of 4
// sub-folders) into an empty album of the same standard as the menu's command does it (the file chosen in its
// dialog, the header checked, the import under its progress window), against `cp -r` of the other album's photo,
// thumbnail and drawing folders followed by `sync`, so that the copies are on the disk as the import leaves them
// (aim: at most 1.5 times). Each part starts after the file system has written out what the one before left; the
// parts take turns at going first.
// Counters: import_s (the whole import: its folders, rows, objects and files, on the disk), cp_s, ratio (wall:
// import / cp and sync), import_cpu_s and cp_cpu_s (CPU of this process and of the cp child), photos and MB (the
// files' size), load (the machine's load average at the end).
//
// The save as of the same album (2,000 photos with their thumbnails and drawings): the copy of the open album that
// the menu's save as and album copy make (CopyAlbumTo with the album's connection, which keeps its lock), against
// `cp -r` of its files folder and album file followed by `sync` (aim: at most 1.5 times). Counters: copy_s, cp_s,
// ratio (wall), copy_cpu_s and cp_cpu_s (CPU of this process and of the cp child), load.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CameraJpeg.h"
#include "ProcessStatus.h"

#include "album/AlbumBackup.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "mainwindow/AlbumImportCommand.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kPhotos = 2000;
constexpr int kDistinct = 8;

struct Fixture {
    QTemporaryDir root;
    QString other;      // the album file to import
    QStringList files;  // every file of its files folder that the import copies
    qint64 bytes = 0;

    Fixture()
    {
        bench::useInstallation(root.path());
        other = root.filePath(QStringLiteral("他現場/Other.qma"));
        QDir().mkpath(QFileInfo(other).absolutePath());
        const bench::SiteAlbumShape shape{kPhotos, 20, 4, 10};
        if (!bench::makeAlbum(other, [&shape](SqlDatabase& db, const PropertyList& attributes) {
                bench::fillSiteAlbum(db, attributes, shape);
            }))
            throw std::runtime_error("the other album");
        const QString folder = AlbumFilesFolder(other, false) + QLatin1Char('/');
        QList<QByteArray> photos;
        for (int i = 0; i < kDistinct; ++i) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            bench::cameraImage(i).copy(0, 0, 1280, 960).save(&buffer, "JPG", 92);
            photos << jpeg;
        }
        QByteArray stamp;
        {
            QBuffer buffer(&stamp);
            buffer.open(QIODevice::WriteOnly);
            bench::cameraImage(0).scaled(85, 64).save(&buffer, "BMP");
        }
        const QByteArray drawing = photos.first().left(200 * 1024);
        auto write = [this](const QString& path, const QByteArray& data) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
                throw std::runtime_error("fixture file");
            files << path;
            bytes += data.size();
        };
        for (int n = 1; n <= kPhotos; ++n) {
            const QString key = QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
            write(folder + QStringLiteral("Photo/") + key + QStringLiteral(".JPG"), photos.at(n % kDistinct));
            write(folder + QStringLiteral("Stamp/") + key + QStringLiteral(".BMP"), stamp);
        }
        for (int d = 1; d <= kPhotos / shape.drawingEvery; ++d)
            write(folder + QStringLiteral("Draft/D%1.JPG").arg(d, 7, 10, QLatin1Char('0')), drawing);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The baseline: `cp -r` of the other album's photo, thumbnail and drawing folders into `target`, then `sync`, so
// that the copies are on the disk as the import leaves them. Its seconds and the CPU seconds of the cp child.
std::pair<double, double> copySeconds(const QString& target)
{
    const QString from = AlbumFilesFolder(fixture().other, false) + QLatin1Char('/');
    QDir().mkpath(target);
    QStringList arguments{QStringLiteral("-r")};
    for (const char* sub : {"Photo", "Stamp", "Draft"})
        arguments << from + QLatin1String(sub);
    arguments << target;
    ::sync();
    const double children = bench::cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    if (QProcess::execute(QStringLiteral("cp"), arguments) != 0)
        throw std::runtime_error("cp");
    ::sync();
    return {t.nsecsElapsed() / 1e9, bench::cpuSeconds(RUSAGE_CHILDREN) - children};
}

// The import into a new empty album in `folder` as the menu's command runs it: the file chosen in its dialog, the
// other album's header read and checked, the import under its progress window, the message that it is done.
// Its seconds and CPU seconds.
std::pair<double, double> importSeconds(const QString& folder)
{
    const QString file = folder + QStringLiteral("/Album.qma");
    QDir().mkpath(folder);
    if (!bench::makeAlbum(file))
        throw std::runtime_error("the open album");
    Album album;
    if (!bench::openAlbum(album, file))
        throw std::runtime_error("open");
    ScriptedMessageSeam seam;
    seam.answerOpen({fixture().other});
    AlbumImportCommandContext context;
    context.album = &album;
    ::sync();
    const double cpu = bench::cpuSeconds();
    QElapsedTimer t;
    t.start();
    ImportOtherAlbum(context);
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpuSeconds = bench::cpuSeconds() - cpu;
    // Done, and nothing else said.
    if (seam.messages().size() != 1 || seam.messages().first().title != AlbumImportTexts::DoneTitle()
        || album.photoList()->count() != kPhotos)
        throw std::runtime_error(("import: " + seam.texts().join(QLatin1Char('/'))).toStdString());
    album.CloseAlbum();
    return {seconds, cpuSeconds};
}

void BM_ImportAlbumOf2000Photos(benchmark::State& state)
{
    fixture();
    double copyTotal = 0;
    double copyCpu = 0;
    double importTotal = 0;
    double importCpu = 0;
    int runs = 0;
    for (auto _ : state) {
        // Nothing is removed between the two parts, and they take turns at going first: the file system makes new
        // files more slowly just after many were removed, which neither part should bear alone.
        QTemporaryDir work;
        std::pair<double, double> copyPart;
        std::pair<double, double> importPart;
        if (runs % 2 == 0) {
            copyPart = copySeconds(work.filePath(QStringLiteral("copy")));
            importPart = importSeconds(work.filePath(QStringLiteral("album")));
        } else {
            importPart = importSeconds(work.filePath(QStringLiteral("album")));
            copyPart = copySeconds(work.filePath(QStringLiteral("copy")));
        }
        const auto [copy, copyCpuSeconds] = copyPart;
        const auto [import, importCpuSeconds] = importPart;
        state.SetIterationTime(import);
        copyTotal += copy;
        copyCpu += copyCpuSeconds;
        importTotal += import;
        importCpu += importCpuSeconds;
        ++runs;
    }
    state.counters["cp_s"] = copyTotal / runs;
    state.counters["import_s"] = importTotal / runs;
    state.counters["ratio"] = importTotal / copyTotal;
    state.counters["cp_cpu_s"] = copyCpu / runs;
    state.counters["import_cpu_s"] = importCpu / runs;
    state.counters["photos"] = kPhotos;
    state.counters["MB"] = double(fixture().bytes) / (1024 * 1024);
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_ImportAlbumOf2000Photos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(4);

void BM_SaveAsAlbumOf2000Photos(benchmark::State& state)
{
    fixture();
    const QString source = fixture().other;
    const QString files = AlbumFilesFolder(source, false);
    double copyTotal = 0;
    double cpTotal = 0;
    double copyCpu = 0;
    double cpCpu = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        // The baseline: cp's copy of the files folder and the album file, then everything on the disk.
        QDir().mkpath(work.filePath(QStringLiteral("cp")));
        ::sync();
        double children = bench::cpuSeconds(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), files, source, work.filePath(QStringLiteral("cp"))}) != 0)
            throw std::runtime_error("cp");
        ::sync();
        const double cp = t.nsecsElapsed() / 1e9;
        cpCpu += bench::cpuSeconds(RUSAGE_CHILDREN) - children;
        QDir(work.filePath(QStringLiteral("cp"))).removeRecursively();

        // The save as: the open album copied through its own connection, flushed once, put in place.
        Album album;
        if (!bench::openAlbum(album, source))
            throw std::runtime_error("open");
        AlbumCopyContext context;
        context.connection = &album.databaseConnection();
        const QString target = work.filePath(QStringLiteral("copy/Copy.qma"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ::sync();
        const double cpu = bench::cpuSeconds();
        t.start();
        if (CopyAlbumTo(source, target, context) != AlbumCopyResult::Copied)
            throw std::runtime_error("save as");
        const double copy = t.nsecsElapsed() / 1e9;
        copyCpu += bench::cpuSeconds() - cpu;
        album.CloseAlbum();
        state.SetIterationTime(copy);
        copyTotal += copy;
        cpTotal += cp;
        ++runs;
    }
    state.counters["copy_s"] = copyTotal / runs;
    state.counters["cp_s"] = cpTotal / runs;
    state.counters["ratio"] = copyTotal / cpTotal;
    state.counters["copy_cpu_s"] = copyCpu / runs;
    state.counters["cp_cpu_s"] = cpCpu / runs;
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_SaveAsAlbumOf2000Photos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
