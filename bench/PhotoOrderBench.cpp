// Moving and sorting photos in a folder of 5,000 photos with 40 attributes, against a real album database: one move
// of a photo by one row in the photo list's grid (the rows re-ordered, the folder's list numbers rewritten in one
// transaction, the rows on screen rewritten), and a sort by three attributes (sorted in memory, the folder numbered
// in one transaction), alone and as the grid's column-header sort with its refill. Aims: a move under 50 ms, a sort
// by three keys under 0.5 s.
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/PhotoSortRules.h"
#include "common/MessageSeam.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "TemplateDatabase.h"

namespace {

const QString kFolder = QStringLiteral("工事\\舗装工");
constexpr int kPhotos = 5000;
constexpr int kAttributes = 40;

// An album database made from the template's statements, with one row per photo.
struct OrderAlbum {
    QTemporaryDir dir;
    DbHandle db;
    std::unique_ptr<AlbumDatabaseStore> store;
    PhotoList photos;

    OrderAlbum()
    {
        const QString path = dir.filePath(QStringLiteral("Bench.db"));
        db = bench::templateDatabase(path);
        store = std::make_unique<AlbumDatabaseStore>(db, true);
        photos.setStore(store.get());
        auto items = std::make_shared<PropertyList>();
        items->Add()->setKey(QStringLiteral("写真ファイル名"));
        items->Add()->setKey(QStringLiteral("写真タイトル"));
        for (int i = 2; i < kAttributes; ++i)
            items->Add()->setKey(QStringLiteral("項目%1").arg(i));
        for (const PropertyPtr& p : *items)
            p->setCaption(p->key());
        photos.setPhotoPropertyList(items);

        // Values of the kinds a site enters: kinds of work repeating, numbers, dates.
        const QStringList kinds = {QStringLiteral("舗装工"), QStringLiteral("排水工"), QStringLiteral("擁壁工"),
                                   QStringLiteral("区画線工")};
        SqlTransaction transaction(*db);
        for (int n = 1; n <= kPhotos; ++n) {
            PhotoPtr p = photos.Add();
            p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
            p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
            int i = 0;
            for (const PropertyPtr& item : *p->propertyList()) {
                if (i > 1)
                    item->setValue(QStringLiteral("値%1-%2").arg(n).arg(i));
                ++i;
            }
            p->propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("施工状況 %1").arg(n));
            p->propertyList()->Item(QStringLiteral("項目2"))->setValue(kinds[(n * 7) % kinds.size()]);
            p->propertyList()->Item(QStringLiteral("項目3"))->setValue(QString::number((n * 37) % 101));
            p->propertyList()
                ->Item(QStringLiteral("項目4"))
                ->setValue(QStringLiteral("2024-%1-%2")
                               .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
                               .arg(1 + n % 28, 2, 10, QLatin1Char('0')));
            p->setIsRemake(true);
            p->setFolderKey(kFolder);
            p->setIsRemake(false);
            if (!AddPhotoDataToFolder(*db, *p, 2, n))
                throw DbError(1, QStringLiteral("insert failed"));
        }
        transaction.commit();
    }
};

PhotoListNode folderNode()
{
    PhotoListNode node;
    node.FullPath = kFolder;
    node.Key = kFolder;
    node.Text = QStringLiteral("舗装工");
    return node;
}

// The photo list pane showing the folder, laid out.
struct ShownFolder {
    ListPhotoFolderCtl pane;
    explicit ShownFolder(PhotoList& photos)
    {
        pane.resize(1200, 800);
        pane.show();
        pane.setPhotoList(&photos);
        pane.setPaneEnabled(true);
        pane.setCurrentNode(folderNode());
        QApplication::processEvents();
    }
};

// One photo in the middle of the folder moved up by one row, then down again: each iteration is one move.
void BM_MovePhotoOneRow(benchmark::State& state)
{
    OrderAlbum album;
    ShownFolder shown(album.photos);
    ListPhotoFolderCtl& pane = shown.pane;
    CellGrid* grid = pane.grid();
    bool up = true;
    for (auto _ : state) {
        grid->setActiveCell(3, up ? kPhotos / 2 : kPhotos / 2 - 1);
        if (!pane.SwapSpreadRow(up ? MoveDirection::Up : MoveDirection::Down, 1))
            state.SkipWithError("the photo did not move");
        up = !up;
    }
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_MovePhotoOneRow)->Unit(benchmark::kMillisecond)->Iterations(20);

// A sort of the folder by three attributes, alternately ascending and descending (so that every run re-orders).
void BM_SortByThreeKeys(benchmark::State& state)
{
    OrderAlbum album;
    bool ascending = true;
    for (auto _ : state) {
        const QList<PhotoSortKey> keys = {{QStringLiteral("項目2"), ascending},
                                          {QStringLiteral("項目3"), !ascending},
                                          {QStringLiteral("項目4"), ascending}};
        if (SortPhotos(album.photos, keys, kFolder, {}) != PhotoSortOutcome::Sorted)
            state.SkipWithError("nothing sorted");
        ascending = !ascending;
    }
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_SortByThreeKeys)->Unit(benchmark::kMillisecond)->Iterations(10);

// The grid's column-header sort: the question answered, the folder sorted and numbered, the rows refilled and the
// columns fitted to their texts.
void BM_HeaderSortWithRefill(benchmark::State& state)
{
    OrderAlbum album;
    ScriptedMessageSeam seam;
    ShownFolder shown(album.photos);
    ListPhotoFolderCtl& pane = shown.pane;
    const int column = pane.columns().ColumnOfKey(QStringLiteral("項目3"));
    bool ascending = true;
    for (auto _ : state) {
        seam.answer(MsgResult::Yes);
        pane.PhotoSort(column, 0, ascending);
        pane.grid()->viewport()->repaint();
        ascending = !ascending;
    }
    state.counters["photos"] = kPhotos;
}
BENCHMARK(BM_HeaderSortWithRefill)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
