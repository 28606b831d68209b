// Opening an album of 10,000 photos in 200 sorting folders (1,000 of them with a reference drawing), made with the
// installation's public-works template: the settings file is read, the tree, the photos with their attribute values
// and drawing items and the drawing list are loaded from the database with the progress window shown, and the file
// is rewritten, as every open does. Each iteration opens and closes the album. The album is made by a child process
// of this program, so that the peak memory of this one (run it under /usr/bin/time -v) is that of the opens.
#include "BenchAlbum.h"
#include "BenchMain.h"

#include "album/AlbumDatabasePhotos.h"
#include "common/MessageSeam.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 10000;
constexpr int kTopFolders = 20;
constexpr int kSubFolders = 9; // per top folder: 20 + 20 x 9 = 200 folders
constexpr int kDrawingEvery = 10;
const QString kMakeAlbum = QStringLiteral("--make-album");

QString albumFileIn(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

// The album of the benchmark, made in `folder` (by the child process).
struct AlbumMaker {
    static bool make(const QString& folder)
    {
        bench::useInstallation(folder);
        return bench::makeAlbum(albumFileIn(folder), [](SqlDatabase& db, const PropertyList& attributes) {
            bench::fillSiteAlbum(db, attributes, {kPhotos, kTopFolders, kSubFolders, kDrawingEvery});
        });
    }
};

void BM_OpenAlbum(benchmark::State& state)
{
    QTemporaryDir root;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, root.path()}) != 0) {
        state.SkipWithError("album not made");
        return;
    }
    bench::useInstallation(root.path());
    const QString file = albumFileIn(root.path());
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    for (auto _ : state) {
        Album album;
        // The load shows its progress window, as the main window's open does.
        if (!bench::openAlbum(album, file, &progressWindow) || album.photoList()->count() != kPhotos) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(album.photoList()->count());
        state.PauseTiming();
        album.CloseAlbum();
        state.ResumeTiming();
    }
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_OpenAlbum)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithAlbumMaker(argc, argv, kMakeAlbum, AlbumMaker::make);
}
