// Opening an album of 1,000, 10,000 or 50,000 photos in 200 sorting folders (every tenth photo with a reference
// drawing), made with the installation's public-works template: the settings file is read, the tree, the photos with
// their attribute values and drawing items and the drawing list are loaded from the database with the progress
// window shown, and the file is rewritten, as every open does.
//
// BM_FirstOpen: the first open of a fresh process, as a user meets it after starting the program. Each iteration
// starts a child process that opens the album once and reports its open time, its peak memory (VmHWM) and how much
// its resident memory grew by the open, per photo. BM_RepeatedOpen: the later opens within one process.
// The albums are made by child processes too, so that no process measured has made one.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "ProcessStatus.h"

#include "common/MessageSeam.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubFolders = 9; // per top folder: 20 + 20 x 9 = 200 folders
constexpr int kDrawingEvery = 10;
const QString kMakeAlbum = QStringLiteral("--make-album");
const QString kOpenOnce = QStringLiteral("--open-once");

QString albumFileIn(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

bool makeAlbumIn(const QString& folder, int photos)
{
    bench::useInstallation(folder);
    return bench::makeAlbum(albumFileIn(folder), [photos](SqlDatabase& db, const PropertyList& attributes) {
        bench::fillSiteAlbum(db, attributes, {photos, kTopFolders, kSubFolders, kDrawingEvery});
    });
}

bool openInto(Album& album, const QString& file, frm_Progress& progressWindow, int photos)
{
    // The load shows its progress window, as the main window's open does.
    return bench::openAlbum(album, file, &progressWindow) && album.photoList()->count() == photos;
}

// The child's part of BM_FirstOpen: one open, then "milliseconds peak-KiB growth-KiB" on standard output.
int openOnce(const QString& folder, int photos)
{
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    const qint64 before = bench::statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    Album album;
    if (!openInto(album, albumFileIn(folder), progressWindow, photos))
        return 1;
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 after = bench::statusKiB("VmRSS");
    std::printf("%.3f %lld %lld\n", ms, static_cast<long long>(bench::statusKiB("VmHWM")),
                static_cast<long long>(after - before));
    return 0;
}

// The album of each size, made once per run by a child process.
QString albumFolder(int photos)
{
    static QHash<int, std::shared_ptr<QTemporaryDir>> made;
    auto& dir = made[photos];
    if (!dir) {
        dir = std::make_shared<QTemporaryDir>();
        if (QProcess::execute(QCoreApplication::applicationFilePath(),
                              {kMakeAlbum, dir->path(), QString::number(photos)})
            != 0)
            return {};
    }
    return dir->path();
}

void BM_FirstOpen(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString folder = albumFolder(photos);
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return;
    }
    double peakKiB = 0;
    double growthKiB = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kOpenOnce, folder, QString::number(photos)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("open failed");
            return;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 3) {
            state.SkipWithError("no figures");
            return;
        }
        state.SetIterationTime(figures[0].toDouble() / 1000);
        peakKiB = std::max(peakKiB, figures[1].toDouble());
        growthKiB += figures[2].toDouble();
        ++runs;
    }
    state.counters["photos"] = photos;
    state.counters["peak_MiB"] = peakKiB / 1024;
    state.counters["KiB_per_photo"] = growthKiB / runs / photos;
}
BENCHMARK(BM_FirstOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_RepeatedOpen(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString folder = albumFolder(photos);
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return;
    }
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    {
        // The first open of this process is BM_FirstOpen's.
        Album album;
        if (!openInto(album, albumFileIn(folder), progressWindow, photos)) {
            state.SkipWithError("open failed");
            return;
        }
        album.CloseAlbum();
    }
    for (auto _ : state) {
        Album album;
        if (!openInto(album, albumFileIn(folder), progressWindow, photos)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(album.photoList()->count());
        state.PauseTiming();
        album.CloseAlbum();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
}
BENCHMARK(BM_RepeatedOpen)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    auto photosIn = [](const QStringList& arguments) { return arguments.size() == 2 ? arguments.at(1).toInt() : 0; };
    return bench::runWithChildModes(
        argc, argv,
        {{kMakeAlbum, [&](const QStringList& a) { return photosIn(a) > 0 && makeAlbumIn(a.at(0), photosIn(a)); }},
         {kOpenOnce, [&](const QStringList& a) { return photosIn(a) > 0 && openOnce(a.at(0), photosIn(a)) == 0; }}});
}
