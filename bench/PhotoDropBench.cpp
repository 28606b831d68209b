// Dropping 200 camera JPEGs (12 megapixels, made in the set-up) on the photo list's grid, measured against taking
// the same files in through the intake as the intake benchmark does, in the same run. The drop keeps the list's
// folder-change events off while the photos arrive and fills its rows once at the end. Counters: intake_s, drop_s
// and ratio (drop / intake; the aim is at most 1.1).
#include "BenchMain.h"
#include "CameraJpegs.h"

#include "album/FolderList.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"

#include <QApplication>
#include <QElapsedTimer>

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

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
