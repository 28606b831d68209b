// Deleting 1,000 photos of a site album of 10,000 (ten folders of 1,000, every photo with a reference drawing, the
// photo, thumbnail and drawing files on the disk): every photo with its row, its files and its drawing (row and
// file), as the user deletes them, the question answered Yes and the progress window shown:
// - BM_DeleteThousandOfTenThousand: the photo list's delete of one folder's photos;
// - BM_DeleteThousandFromTheBox: the unsorted box's delete of its photos.
// Aim: each under 2 s. Counters: cpu_ms and load1 (the one-minute load average at the start) beside the wall time.
// The files are hard links of one photo file: a delete removes names.
#include "ProcessStatus.h"
#include "BenchAlbum.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "common/MessageSeam.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/TempPhotoFolderCtl.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

#include <unistd.h>

namespace {

constexpr int kPhotos = 10000;
constexpr int kFolders = 10;
constexpr int kDeleted = kPhotos / kFolders;

// A site album of `kPhotos` photos in `kFolders` folders, each with a drawing, their files on the disk; with
// `boxed` the photos of the first folder lie in the unsorted box.
bool makeDeleteAlbum(const QString& file, bool boxed)
{
    bench::SiteAlbumShape shape;
    shape.photos = kPhotos;
    shape.topFolders = kFolders;
    shape.drawingEvery = 1;
    if (!bench::makeAlbum(file, [&](SqlDatabase& db, const PropertyList& attributes) {
            bench::fillSiteAlbum(db, attributes, shape);
            if (boxed)
                db.execute(QStringLiteral("UPDATE PHOTOT SET FolderNo = 1 WHERE FolderNo = 2"));
        }))
        return false;
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString shared = QFileInfo(file).absolutePath() + "/shared.JPG";
    if (!image.save(shared, "JPEG"))
        return false;
    const auto link = [&](const QString& to) {
        return ::link(QFile::encodeName(shared).constData(), QFile::encodeName(to).constData()) == 0;
    };
    for (int n = 1; n <= kPhotos; ++n) {
        if (!link(files + QStringLiteral("Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0')))
            || !link(files + QStringLiteral("Stamp/P%1.BMP").arg(n, 7, 10, QLatin1Char('0')))
            || !link(files + QStringLiteral("Draft/D%1.JPG").arg(n, 7, 10, QLatin1Char('0'))))
            return false;
    }
    return true;
}

// The album made and opened, in a folder of its own.
struct DeleteAlbum {
    QTemporaryDir dir;
    Album album;
    bool ok = false;

    explicit DeleteAlbum(bool boxed)
    {
        bench::useInstallation(dir.path());
        const QString file = dir.path() + "/現場/Site.qma";
        QDir().mkpath(dir.path() + "/現場");
        ok = makeDeleteAlbum(file, boxed) && bench::openAlbum(album, file) && album.photoList()->count() == kPhotos;
    }
    ~DeleteAlbum() { album.CloseAlbum(); }
};

void report(benchmark::State& state, double cpu, double load, int runs)
{
    state.counters["photos"] = kPhotos;
    state.counters["deleted"] = kDeleted;
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
    state.counters["load1"] = runs ? load / runs : 0;
}

void BM_DeleteThousandOfTenThousand(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    double cpu = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteAlbum made(false);
        if (!made.ok) {
            state.SkipWithError("the album could not be made");
            return;
        }
        PhotoList& photos = *made.album.photoList();
        const QString folderKey = photos.IndexItem(1)->FolderKey();
        ListPhotoFolderCtl pane;
        pane.resize(1200, 800);
        pane.setPhotoList(&photos);
        pane.setPaneEnabled(true);
        PhotoListNode node;
        node.FullPath = folderKey;
        node.Key = folderKey;
        node.Text = folderKey;
        pane.setCurrentNode(node);
        pane.show();
        QApplication::processEvents();
        pane.grid()->setActiveCell(3, 1);
        pane.grid()->setSelBlock({-1, 1, -1, pane.RowCount()});
        if (pane.RowCount() != kDeleted) {
            state.SkipWithError("the folder does not hold its photos");
            return;
        }
        seam.answer(MsgResult::Yes);
        load += bench::loadAverage();
        const double cpuBefore = bench::cpuMs();
        state.ResumeTiming();

        pane.Command_EditDelete(true);
        QApplication::processEvents();

        state.PauseTiming();
        cpu += bench::cpuMs() - cpuBefore;
        ++runs;
        if (photos.count() != kPhotos - kDeleted || pane.RowCount() != 0)
            state.SkipWithError("not every photo was deleted");
        state.ResumeTiming();
    }
    report(state, cpu, load, runs);
}
BENCHMARK(BM_DeleteThousandOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteThousandFromTheBox(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    double cpu = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteAlbum made(true);
        if (!made.ok) {
            state.SkipWithError("the album could not be made");
            return;
        }
        PhotoList& photos = *made.album.photoList();
        TempPhotoFolderCtl box;
        box.resize(300, 800);
        box.setPhotoList(&photos);
        box.setPaneEnabled(true);
        box.RefreshView();
        box.show();
        QApplication::processEvents();
        box.listView()->selectAll();
        if (box.listView()->selectedItems().size() != kDeleted) {
            state.SkipWithError("the box does not hold its photos");
            return;
        }
        seam.answer(MsgResult::Yes);
        load += bench::loadAverage();
        const double cpuBefore = bench::cpuMs();
        state.ResumeTiming();

        box.Command_EditDelete();
        QApplication::processEvents();

        state.PauseTiming();
        cpu += bench::cpuMs() - cpuBefore;
        ++runs;
        if (photos.count() != kPhotos - kDeleted || box.listView()->count() != 0)
            state.SkipWithError("not every photo was deleted");
        state.ResumeTiming();
    }
    report(state, cpu, load, runs);
}
BENCHMARK(BM_DeleteThousandFromTheBox)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
