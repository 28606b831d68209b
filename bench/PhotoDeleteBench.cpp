// Deleting 1,000 photos of a site album of 10,000 (ten folders of 1,000) and of 2,000 (two folders of 1,000; the
// time of the delete should not grow with the album), every photo with a reference drawing and every other one with
// a blackboard picture, the photo, thumbnail, drawing and blackboard files on the disk: every photo with its row,
// its files and its drawing (row and file), as the user deletes them, the question answered Yes and the progress
// window shown:
// - BM_DeleteThousandFromTheList: the photo list's delete of one folder's photos;
// - BM_DeleteThousandFromTheBox: the unsorted box's delete of its photos.
// Aim: each under 2 s. Counters: cpu_ms and load1 (the one-minute load average at the start) beside the wall time.
// The files are hard links of one photo file: a delete removes names.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "ProcessStatus.h"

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

namespace {

constexpr int kDeleted = 1000;

// A site album of `photos` photos in folders of kDeleted, each photo with a drawing, their files on the disk; with
// `boxed` the photos of the first folder lie in the unsorted box.
bool makeDeleteAlbum(const QString& file, int photos, bool boxed)
{
    bench::SiteAlbumShape shape;
    shape.photos = photos;
    shape.topFolders = photos / kDeleted;
    shape.drawingEvery = 1;
    return bench::makeAlbum(file,
                            [&](SqlDatabase& db, const PropertyList& attributes) {
                                bench::fillSiteAlbum(db, attributes, shape);
                                if (boxed)
                                    db.execute(QStringLiteral("UPDATE PHOTOT SET FolderNo = 1 WHERE FolderNo = 2"));
                            })
        && bench::linkSiteAlbumFiles(file, shape, {0, 2});
}

// The album made and opened, in a folder of its own.
struct DeleteAlbum {
    QTemporaryDir dir;
    Album album;
    bool ok = false;

    DeleteAlbum(int photos, bool boxed)
    {
        const QString file = bench::siteAlbumFile(dir.path());
        ok = makeDeleteAlbum(file, photos, boxed) && bench::openAlbum(album, file)
            && album.photoList()->count() == photos;
    }
    ~DeleteAlbum() { album.CloseAlbum(); }
};

// The delete of one benchmark: given the opened album's photos, shows the pane with the photos to delete selected and
// returns the delete (the question answered Yes), which returns the number of items the pane still shows; an empty
// function when the pane does not show the photos to delete.
using DeleteRun = std::function<std::function<int()>(PhotoList& photos)>;

void runDeletes(benchmark::State& state, bool boxed, const DeleteRun& prepare)
{
    const int albumPhotos = int(state.range(0));
    ScriptedMessageSeam seam;
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<DeleteAlbum>(albumPhotos, boxed);
        if (!made->ok) {
            state.SkipWithError("the album could not be made");
            return;
        }
        PhotoList& photos = *made->album.photoList();
        std::function<int()> remove = prepare(photos);
        if (!remove) {
            state.SkipWithError("the pane does not show the photos to delete");
            return;
        }
        seam.answer(MsgResult::Yes);
        status.start();
        state.ResumeTiming();

        const int left = remove();

        state.PauseTiming();
        status.stop();
        if (photos.count() != albumPhotos - kDeleted || left != 0)
            state.SkipWithError("not every photo was deleted");
        // The pane, then its album and folder go outside the time.
        remove = {};
        made.reset();
        state.ResumeTiming();
    }
    state.counters["photos"] = albumPhotos;
    state.counters["deleted"] = kDeleted;
    status.report(state);
}

void BM_DeleteThousandFromTheList(benchmark::State& state)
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
BENCHMARK(BM_DeleteThousandFromTheList)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_DeleteThousandFromTheBox)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
