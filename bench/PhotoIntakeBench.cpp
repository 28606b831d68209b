// Taking 200 camera JPEGs (12 megapixels, with an Exif shooting date) into an album made from the shipped
// public-works template (27 photo attributes, 44 items with the album's and the base ones), empty or already holding
// 10,000 photos, the way the photo panes' import takes them: the files handed to the intake ahead, then each through
// the arrival steps (admission, intake, the new photo's title defaults as the main window gives them to the unsorted
// box, the row at the end of the box, the folder key) inside the panes' fence, the batch's photo copies flushed once
// before its rows commit. Measured against what the job cannot avoid: copying each file as cp does (the kernel's
// copy, no flush) and decoding it once at thumbnail scale, one after the other in the same run.
// Counters: baseline_s and intake_s (wall), ratio (wall: intake / baseline; aims at most 0.5 on 8 cores and 1.5 on
// one core - run under taskset -c 0 -, the full album within 10 % of the empty one), baseline_cpu_s, intake_cpu_s
// and cpu_ratio (CPU time of all threads: under load the one-thread baseline is starved more than the intake's
// threads, and the wall ratio flatters the intake), threads and load (the machine's load average).
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

#include "album/Album.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "delivery/DeliveryAddition.h"
#include "photolist/ArrivalLoops.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoListManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

struct Timed {
    double wall = 0;
    double cpu = 0;
};

// The panes' import into a new album in `albumFolder` holding `photosBefore` photos (rows only), into the unsorted
// box.
Timed paneIntake(const QString& albumFolder, const QStringList& sources, int photosBefore, int* attributes)
{
    const QString file = albumFolder + QStringLiteral("/Album.qma");
    QDir().mkpath(albumFolder);
    const SiteAlbumShape shape{photosBefore, 20, 4, 10};
    const bool made = photosBefore == 0
        ? makeAlbum(file)
        : makeAlbum(file, [&shape](SqlDatabase& db, const PropertyList& attributes) { fillSiteAlbum(db, attributes, shape); });
    Album album;
    if (!made || !openAlbum(album, file))
        throw std::runtime_error("the album");
    PhotoList& photos = *album.photoList();
    *attributes = photos.PhotoPropertyList() ? int(photos.PhotoPropertyList()->items().size()) : 0;
    PhotoListManager manager;
    manager.setPhotoList(&photos);
    manager.setGetDate(true);
    bool paneBusy = false;
    Timed timed;
    {
        const double cpu = cpuSeconds();
        QElapsedTimer t;
        t.start();
        PhotoWorkFence fence(photos, paneBusy);
        PhotoArrivalSteps boxSteps;
        boxSteps.titleDefaults = &SetNewPhotoTitle;
        PhotoArrivals arrivals(manager, boxSteps, QStringLiteral("0"));
        RunImportFiles(nullptr, manager, sources, sources,
                       [&](const QString& path) { return arrivals.TakeFile(path, {kUnsortedBoxKey, 1}); });
        fence.restoreEvents();
        AnnounceFolders(photos, arrivals.touchedFolders() + QStringList{kUnsortedBoxKey});
        fence.release();
        timed.wall = t.nsecsElapsed() / 1e9;
        timed.cpu = cpuSeconds() - cpu;
    }
    manager.setPhotoList(nullptr);
    const int count = photos.count();
    album.CloseAlbum();
    if (count != photosBefore + sources.size())
        throw std::runtime_error("not every photo was taken in");
    return timed;
}

void BM_TakeIn200CameraJpegs(benchmark::State& state)
{
    const int photosBefore = int(state.range(0));
    ScriptedMessageSeam seam;
    fixture();
    static QTemporaryDir installation;
    useInstallation(installation.path());
    Timed baselineTotal;
    Timed intakeTotal;
    int runs = 0;
    int attributes = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        Timed baseline;
        const double cpu = cpuSeconds();
        baseline.wall = baselineSeconds(work.filePath(QStringLiteral("copies")), fixture().sources, QSize(128, 96));
        baseline.cpu = cpuSeconds() - cpu;
        const Timed intake = paneIntake(work.filePath(QStringLiteral("album")), fixture().sources, photosBefore, &attributes);
        state.SetIterationTime(intake.wall);
        baselineTotal.wall += baseline.wall;
        baselineTotal.cpu += baseline.cpu;
        intakeTotal.wall += intake.wall;
        intakeTotal.cpu += intake.cpu;
        ++runs;
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["baseline_s"] = baselineTotal.wall / runs;
    state.counters["intake_s"] = intakeTotal.wall / runs;
    state.counters["ratio"] = intakeTotal.wall / baselineTotal.wall;
    state.counters["baseline_cpu_s"] = baselineTotal.cpu / runs;
    state.counters["intake_cpu_s"] = intakeTotal.cpu / runs;
    state.counters["cpu_ratio"] = intakeTotal.cpu / baselineTotal.cpu;
    state.counters["MB"] = fixture().bytes / 1e6;
    state.counters["threads"] = QThread::idealThreadCount();
    state.counters["photos_before"] = photosBefore;
    state.counters["attributes"] = attributes;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_TakeIn200CameraJpegs)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The intake's loop shows its progress window: offscreen windows, a scripted message seam.
    return bench::runOffscreen(argc, argv);
}
