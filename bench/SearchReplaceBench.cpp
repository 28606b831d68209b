// Search and replace over 10,000 photos with 30 attributes, against a real album database: a search of three
// conditions ("And" before "Or") building its result list and showing the first hit (aim: under 200 ms), and a
// replace-all that changes one value of every photo, each photo's row written as it changes.
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumDatabaseStore.h"
#include "album/PhotoList.h"
#include "attributes/SearchPhotoMod.h"
#include "common/MessageSeam.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "TemplateDatabase.h"

namespace {

constexpr int kPhotoCount = 10000;
constexpr int kAttributeCount = 30;

// 10,000 photos spread over 20 folders, each with a row; attribute k of photo n holds "k:n" and a kind of work.
struct SearchAlbum {
    QTemporaryDir dir;
    DbHandle db;
    std::unique_ptr<AlbumDatabaseStore> store;
    PhotoList photos;

    SearchAlbum()
    {
        db = bench::templateDatabase(dir.filePath(QStringLiteral("Search.db")));
        store = std::make_unique<AlbumDatabaseStore>(db, true);
        photos.setStore(store.get());
        auto items = std::make_shared<PropertyList>();
        items->Add()->setKey(kPhotoFileNameKey);
        for (int k = 1; k < kAttributeCount; ++k)
            items->Add()->setKey(QStringLiteral("属性%1").arg(k));
        photos.setPhotoPropertyList(items);
        const QStringList works = {QStringLiteral("土工"), QStringLiteral("舗装工"), QStringLiteral("橋梁上部工"),
                                   QStringLiteral("法面工"), QStringLiteral("仮設工")};
        SqlTransaction transaction(*db);
        for (int n = 1; n <= kPhotoCount; ++n) {
            PhotoPtr p = photos.Add();
            p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
            p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
            for (int k = 1; k < kAttributeCount; ++k)
                p->propertyList()
                    ->Item(QStringLiteral("属性%1").arg(k))
                    ->setValue(QStringLiteral("%1:%2").arg(k).arg(n));
            p->propertyList()
                ->Item(QStringLiteral("属性2"))
                ->setValue(works.at(n % works.size()) + QStringLiteral(" 旧"));
            p->setIsRemake(true);
            p->setFolderKey(QStringLiteral("工事\\区間%1").arg(n % 20));
            p->setIsRemake(false);
            if (!AddPhotoDataToFolder(*db, *p, 2, n))
                throw DbError(1, QStringLiteral("insert failed"));
        }
        transaction.commit();
    }
};

SearchAlbum& album()
{
    static SearchAlbum made;
    return made;
}

void BM_SearchThreeConditions(benchmark::State& state)
{
    SearchAlbum& a = album();
    ScriptedMessageSeam seam;
    SearchPhotoMod search;
    search.setSourcePhotoList(&a.photos);
    // "舗装工" on all attributes And "7" on the fourth visible attribute, Or "29:99" on all.
    search.SearchText = {QStringLiteral("舗装工"), QStringLiteral("7"), QStringLiteral("29:99")};
    search.SearchProperty = {0, 4, 0};
    search.SearchAndOr = {SearchPhotoMod::And, SearchPhotoMod::Or};
    qint64 found = 0;
    for (auto _ : state) {
        PhotoPtr photo;
        PropertyPtr property;
        const auto result = search.SearchNext(true, photo, property);
        found = result ? result->count() : 0;
        benchmark::DoNotOptimize(photo);
    }
    state.counters["photos"] = kPhotoCount;
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchThreeConditions)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReplaceAllTenThousandValues(benchmark::State& state)
{
    SearchAlbum& a = album();
    ScriptedMessageSeam seam;
    SearchPhotoMod search;
    search.setSourcePhotoList(&a.photos);
    bool forward = true;
    int changed = 0;
    for (auto _ : state) {
        search.SearchText = {forward ? QStringLiteral("旧") : QStringLiteral("新"), QString(), QString()};
        search.SearchReplaceText = forward ? QStringLiteral("新") : QStringLiteral("旧");
        PhotoPtr photo;
        PropertyPtr property;
        changed = search.changePhotoModule(photo, property);
        forward = !forward;
    }
    state.counters["changed"] = changed;
}
BENCHMARK(BM_ReplaceAllTenThousandValues)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
