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
#include <functional>
#include <memory>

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

// The delete of one benchmark: given the opened album's photos, shows the pane with the photos to delete selected and
// returns the delete (the question answered Yes), which returns the number of items the pane still shows; an empty
// function when the pane does not show the photos to delete.
using DeleteRun = std::function<std::function<int()>(PhotoList& photos)>;

void runDeletes(benchmark::State& state, bool boxed, const DeleteRun& prepare)
{
    ScriptedMessageSeam seam;
    double cpu = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeleteAlbum made(boxed);
        if (!made.ok) {
            state.SkipWithError("the album could not be made");
            return;
        }
        PhotoList& photos = *made.album.photoList();
        const std::function<int()> remove = prepare(photos);
        if (!remove) {
            state.SkipWithError("the pane does not show the photos to delete");
            return;
        }
        seam.answer(MsgResult::Yes);
        load += bench::loadAverage();
        const double cpuBefore = bench::cpuMs();
        state.ResumeTiming();

        const int left = remove();

        state.PauseTiming();
        cpu += bench::cpuMs() - cpuBefore;
        ++runs;
        if (photos.count() != kPhotos - kDeleted || left != 0)
            state.SkipWithError("not every photo was deleted");
        state.ResumeTiming();
    }
    state.counters["photos"] = kPhotos;
    state.counters["deleted"] = kDeleted;
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
    state.counters["load1"] = runs ? load / runs : 0;
}

void BM_DeleteThousandOfTenThousand(benchmark::State& state)
{
    runDeletes(state, false, [](PhotoList& photos) -> std::function<int()> {
        const QString folderKey = photos.IndexItem(1)->FolderKey();
        auto pane = std::make_shared<ListPhotoFolderCtl>();
        pane->resize(1200, 800);
        pane->setPhotoList(&photos);
        pane->setPaneEnabled(true);
        PhotoListNode node;
        node.FullPath = folderKey;
        node.Key = folderKey;
        node.Text = folderKey;
        pane->setCurrentNode(node);
        pane->show();
        QApplication::processEvents();
        pane->grid()->setActiveCell(3, 1);
        pane->grid()->setSelBlock({-1, 1, -1, pane->RowCount()});
        if (pane->RowCount() != kDeleted)
            return {};
        return [pane] {
            pane->Command_EditDelete(true);
            QApplication::processEvents();
            return pane->RowCount();
        };
    });
}
BENCHMARK(BM_DeleteThousandOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteThousandFromTheBox(benchmark::State& state)
{
    runDeletes(state, true, [](PhotoList& photos) -> std::function<int()> {
        auto box = std::make_shared<TempPhotoFolderCtl>();
        box->resize(300, 800);
        box->setPhotoList(&photos);
        box->setPaneEnabled(true);
        box->RefreshView();
        box->show();
        QApplication::processEvents();
        box->listView()->selectAll();
        if (box->listView()->selectedItems().size() != kDeleted)
            return {};
        return [box] {
            box->Command_EditDelete();
            QApplication::processEvents();
            return box->listView()->count();
        };
    });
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
