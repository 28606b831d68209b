// Drops on the photo list's grid, the pane's drop handler called as Qt's drop event calls it:
// - BM_Drop200CameraJpegsOnTheList: 200 camera JPEGs (12 megapixels, made in the set-up) dropped from the disk,
//   measured against taking the same files in through the intake as the intake benchmark does, in the same run. The
//   drop keeps the list's folder-change events off while the photos arrive and fills its rows once at the end.
//   Counters: intake_s, drop_s and ratio (drop / intake; the aim is at most 1.1).
// - BM_MovePhotosFromTheBoxOntoTheList: photos of the unsorted box (shown beside the list, as the user has it)
//   dragged onto the list showing a folder of 1,000 photos, in a site album opened from the disk with its files:
//   300 and 1,000 of a 10,000-photo album, and 1,000 of a 2,000-photo one (the time should not grow with the
//   album). Their rows are committed in batches. Aim: 1,000 photos under 1 s. Counters: cpu_ms and load1 (the
//   one-minute load average) beside the wall time.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "ProcessStatus.h"
#include "CameraJpegs.h"

#include "album/FolderList.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

const QString kFolderName = QStringLiteral("工事");

// The drop on the grid's empty area of a pane showing the album's one folder.
double dropSeconds(const QString& albumFolder)
{
    FreshAlbum album(albumFolder);
    PhotoListManager manager;
    manager.setPhotoList(&album.photos);
    manager.setGetDate(true);
    FolderList folders(album.store.get());
    const FolderListPtr folder = folders.Add();
    folder->setKey(kFolderName);
    folder->setFolderType(QStringLiteral("User"));
    folder->setFolNumber(2);
    album.store->InsertFolderData(FolderRow{2, kFolderName, QStringLiteral("User"), -1, 1});

    ListPhotoFolderCtl pane;
    pane.resize(900, 600);
    pane.setPhotoListManager(&manager);
    pane.setPhotoList(&album.photos);
    pane.setPaneEnabled(true);
    pane.setCurrentFolder(folder.get());
    PhotoListNode node;
    node.FullPath = kFolderName;
    node.Key = kFolderName;
    node.Text = kFolderName;
    pane.setCurrentNode(node);
    QList<DragEntry> entries;
    for (const QString& source : fixture().sources)
        entries << DragEntry::file(source);

    QElapsedTimer t;
    t.start();
    pane.GridDrop(entries, pane.grid()->width() / 2, pane.grid()->height() - 5);
    const double seconds = t.nsecsElapsed() / 1e9;
    int placed = 0;
    for (const PhotoPtr& p : album.photos)
        placed += p->FolderKey() == kFolderName;
    pane.setPhotoList(nullptr);
    manager.setPhotoList(nullptr);
    if (placed != kPhotos)
        throw std::runtime_error("not every photo was dropped");
    return seconds;
}

void BM_Drop200CameraJpegsOnTheList(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    fixture();
    double intakeTotal = 0;
    double dropTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double intake = intakeSeconds(work.filePath(QStringLiteral("intake")), fixture().sources);
        const double drop = dropSeconds(work.filePath(QStringLiteral("drop")));
        state.SetIterationTime(drop);
        intakeTotal += intake;
        dropTotal += drop;
        ++runs;
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["intake_s"] = intakeTotal / runs;
    state.counters["drop_s"] = dropTotal / runs;
    state.counters["ratio"] = dropTotal / intakeTotal;
}
BENCHMARK(BM_Drop200CameraJpegsOnTheList)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

constexpr int kBoxPhotos = 1000;

// A site album of `photos` photos in folders of kBoxPhotos with their files, the first folder's photos in the
// unsorted box, opened; the box and the list of another folder of it shown side by side.
struct BoxAndList {
    QTemporaryDir dir;
    Album album;
    PhotoListManager manager;
    TempPhotoFolderCtl box;
    ListPhotoFolderCtl list;
    QString target;
    bool ok = false;

    explicit BoxAndList(int photos)
    {
        const QString file = bench::siteAlbumFile(dir.path());
        bench::SiteAlbumShape shape;
        shape.photos = photos;
        shape.topFolders = photos / kBoxPhotos;
        shape.drawingEvery = 10;
        if (!bench::makeAlbum(file,
                              [&](SqlDatabase& db, const PropertyList& attributes) {
                                  bench::fillSiteAlbum(db, attributes, shape);
                                  db.execute(QStringLiteral("UPDATE PHOTOT SET FolderNo = 1 WHERE FolderNo = 2"));
                              })
            || !bench::linkSiteAlbumFiles(file, shape) || !bench::openAlbum(album, file))
            return;
        PhotoList& albumPhotos = *album.photoList();
        manager.setPhotoList(&albumPhotos);
        box.resize(300, 800);
        box.setPhotoListManager(&manager);
        box.setPhotoList(&albumPhotos);
        box.setPaneEnabled(true);
        box.RefreshView();
        box.show();
        target = albumPhotos.IndexItem(1)->FolderKey();
        FolderList* folder = album.folderList()->SearchFolder(target).get();
        if (!folder)
            return;
        list.resize(1200, 800);
        list.setPhotoListManager(&manager);
        list.setPhotoList(&albumPhotos);
        list.setPaneEnabled(true);
        list.setCurrentFolder(folder);
        PhotoListNode node;
        node.FullPath = target;
        node.Key = target;
        node.Text = target;
        list.setCurrentNode(node);
        list.show();
        QApplication::processEvents();
        ok = box.listView()->count() == kBoxPhotos && list.RowCount() == kBoxPhotos;
    }
    ~BoxAndList()
    {
        list.setPhotoList(nullptr);
        box.setPhotoList(nullptr);
        manager.setPhotoList(nullptr);
        album.CloseAlbum();
    }
    // The photos in the box still, by their rows.
    qint64 boxedRows() const
    {
        return album.database()->scalar(QStringLiteral("SELECT COUNT(*) FROM PHOTOT WHERE FolderNo = 1")).toLongLong();
    }
};

void BM_MovePhotosFromTheBoxOntoTheList(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const int moved = int(state.range(1));
    ScriptedMessageSeam seam;
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<BoxAndList>(photos);
        BoxAndList& shown = *made;
        if (!shown.ok) {
            state.SkipWithError("the album could not be made and shown");
            return;
        }
        // What the box's drag carries: its selected photos, in the box's order.
        QList<DragEntry> entries;
        for (int i = 0; i < moved; ++i)
            entries << DragEntry::photo(shown.box.listView()->item(i)->data(Qt::UserRole).toString());
        status.start();
        state.ResumeTiming();

        shown.list.GridDrop(entries, shown.list.grid()->width() / 2, shown.list.grid()->height() - 5);
        QApplication::processEvents();

        state.PauseTiming();
        status.stop();
        if (shown.list.RowCount() != kBoxPhotos + moved || shown.box.listView()->count() != kBoxPhotos - moved
            || shown.boxedRows() != kBoxPhotos - moved) {
            state.SkipWithError("not every photo was moved");
            return;
        }
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
        made.reset(); // the panes, the album and its folder go outside the time
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["moved"] = moved;
    status.report(state);
}
BENCHMARK(BM_MovePhotosFromTheBoxOntoTheList)
    ->Args({10000, 300})
    ->Args({10000, 1000})
    ->Args({2000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
