// The photo list pane with a large folder, shown in a window of 1200 by 800 pixels: a folder of 5,000 photos with 40
// visible attributes entering the grid (rows filled, laid out and the first screen painted; the thumbnails of the
// rows shown come afterwards, off the main thread), one photo appended to it, and a folder of 10,000 photos (and of
// 2,000, to show the growth) entering the thumbnail view (the first screen painted at once, its thumbnails loaded
// behind it, read from their files or remade from the photos) and scrolled page by page. In the thumbnail view every
// photo has a thumbnail file of its own with a picture of its own, as an album has them; the grid's photos share
// one. Aims: the grid under 200 ms, an appended photo the cost of a row, the thumbnail view without a stall.
// Counters: cpu_ms (this process, all threads: the loading threads included) and load1 (the one-minute load
// average) beside the wall time.
#include "ProcessStatus.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoThumbnailModel.h"
#include "photolist/ThumbnailCache.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

const QString kFolder = QStringLiteral("工事\\舗装工");
constexpr int kAttributes = 40;

// How the photos' thumbnails are there: one file all share (the grid's benchmarks), or a file of its own for each
// photo with a picture of its own, each photo file a link to one JPEG (the thumbnail view's).
enum class Stamps { Shared, Distinct };

// An album's photos in a temporary folder: `count` photos in the folder shown, each with 40 visible attributes of
// the lengths a site fills in.
struct Album {
    QTemporaryDir dir;
    PhotoList photos;

    Album(int count, Stamps stamps = Stamps::Shared)
    {
        const QString photoFolder = dir.path() + "/Photo/";
        const QString stampFolder = dir.path() + "/Stamp/";
        QDir().mkpath(photoFolder);
        QDir().mkpath(stampFolder);
        photos.setPhotoFolder(photoFolder);
        photos.setStampFolder(stampFolder);
        auto items = std::make_shared<PropertyList>();
        items->Add()->setKey(QStringLiteral("写真ファイル名"));
        items->Add()->setKey(QStringLiteral("写真タイトル"));
        for (int i = 2; i < kAttributes; ++i)
            items->Add()->setKey(QStringLiteral("項目%1").arg(i));
        for (const PropertyPtr& p : *items)
            p->setCaption(p->key());
        photos.setPhotoPropertyList(items);

        QImage photo(1600, 1200, QImage::Format_RGB32);
        photo.fill(QColor(90, 120, 60));
        photo.save(photoFolder + "shared.JPG", "JPEG", 90);
        PhotoImaging::SaveStampFile(PhotoImaging::MakeStamp(photo, 128), stampFolder + "shared.BMP");

        const QStringList words = {QStringLiteral("施工状況写真"), QStringLiteral("舗装工"),
                                   QStringLiteral("表層"),         QStringLiteral("2024-05-17"),
                                   QStringLiteral("する"),         QStringLiteral("県道12号 No.35+10 付近")};
        for (int n = 1; n <= count; ++n)
            add(n, words, stamps);
    }

    PhotoPtr add(int n, const QStringList& words, Stamps stamps = Stamps::Shared)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->setStampFileName(stamps == Stamps::Shared ? QStringLiteral("shared.BMP") : p->key() + ".BMP");
        if (stamps != Stamps::Shared)
            QFile::link(photos.PhotoFolder() + "shared.JPG", photos.PhotoFolder() + p->key() + ".JPG");
        if (stamps == Stamps::Distinct) {
            // A picture of its own: a colour and a band that differ from photo to photo.
            QImage stamp(128, 96, QImage::Format_RGB32);
            stamp.fill(QColor::fromHsv(n % 360, 80 + n % 150, 90 + n % 160));
            for (int y = n % 80; y < n % 80 + 12; ++y)
                for (int x = 0; x < 128; ++x)
                    stamp.setPixel(x, y, qRgb((x * n) & 255, (y * 7 + n) & 255, (n >> 3) & 255));
            PhotoImaging::SaveStampFile(stamp, photos.StampFolder() + p->StampFileName());
        }
        int i = 0;
        for (const PropertyPtr& item : *p->propertyList()) {
            if (i++ > 0)
                item->setValue(words[(n + i) % words.size()] + QString::number(n * kAttributes + i));
        }
        p->setIsRemake(true);
        p->setFolderKey(kFolder);
        p->setIsRemake(false);
        return p;
    }
};

PhotoListNode folderNode()
{
    PhotoListNode node;
    node.FullPath = kFolder;
    node.Key = kFolder;
    node.Text = QStringLiteral("舗装工");
    node.Children = {{kFolder + "\\表層", "表層"}, {kFolder + "\\基層", "基層"}};
    return node;
}

struct ShownPane {
    ListPhotoFolderCtl pane;
    explicit ShownPane(PhotoList& photos)
    {
        pane.resize(1200, 800);
        pane.show();
        pane.setPhotoList(&photos);
        pane.setPaneEnabled(true);
        QApplication::processEvents();
    }
    // The folder shown, laid out and painted.
    void showFolder()
    {
        pane.setCurrentNode(folderNode());
        QApplication::processEvents();
        pane.grid()->viewport()->repaint();
    }
};

// A folder of 5,000 photos with 40 visible attributes entering the grid: rows filled, laid out, the first screen
// painted. The thumbnails of the rows shown arrive afterwards ("pictures_ms", not in the time).
void BM_ShowFolderInGrid(benchmark::State& state)
{
    Album album(int(state.range(0)));
    ShownPane shown(album.photos);
    double pictures = 0;
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        shown.pane.setCurrentNode(std::nullopt);
        QApplication::processEvents();
        status.start();
        state.ResumeTiming();
        shown.showFolder();
        state.PauseTiming();
        status.stop();
        QElapsedTimer t;
        t.start();
        shown.pane.pictures()->waitForIdle();
        pictures = double(t.elapsed());
        state.ResumeTiming();
    }
    int drawn = 0;
    for (int r = 1; r <= 12; ++r)
        drawn += shown.pane.pictures()->contains(ThumbnailCache::Kind::Stamp, shown.pane.rows().PhotoKey(r)) ? 1 : 0;
    state.counters["thumbnails_loaded"] = drawn;
    state.counters["rows"] = shown.pane.RowCount();
    state.counters["cols"] = shown.pane.grid()->MaxCols();
    state.counters["pictures_ms"] = pictures;
    status.report(state);
}
BENCHMARK(BM_ShowFolderInGrid)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

// One photo entering the folder shown (its AppendPhoto): one row more, laid out and painted. The same in a folder of
// 10 photos shows that the cost does not grow with the folder.
void BM_AppendPhotoToFolder(benchmark::State& state)
{
    const int count = int(state.range(0));
    Album album(count);
    const PhotoPtr extra = album.add(count + 1, {QStringLiteral("追加")});
    extra->setIsRemake(true);
    extra->setFolderKey(QStringLiteral("未整理箱"));
    extra->setIsRemake(false);
    ShownPane shown(album.photos);
    shown.showFolder();
    bench::PartStatus status;
    for (auto _ : state) {
        status.start();
        extra->setFolderKey(kFolder);
        QApplication::processEvents();
        shown.pane.grid()->viewport()->repaint();
        state.PauseTiming();
        status.stop();
        if (shown.pane.RowCount() != count + 3)
            state.SkipWithError("the photo was not appended");
        extra->setFolderKey(QStringLiteral("未整理箱"));
        QApplication::processEvents();
        shown.pane.grid()->viewport()->repaint();
        state.ResumeTiming();
    }
    status.report(state);
}
BENCHMARK(BM_AppendPhotoToFolder)->Arg(10)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(200);

constexpr int kThumbnailPhotos = 10000;
// The thumbnails missing in the runs that remake them: more than the first screen shows.
constexpr int kRemadeThumbnails = 200;

// A folder of 10,000 photos (and of 2,000: the time should grow no faster than the folder) entering the thumbnail
// view: the first screen painted (the items' pictures are asked for while it is drawn and load behind it).
// "first_screen_loaded_ms": until the thumbnails of that screen are there, read from their files (each photo's own)
// or, with the second argument 1, remade from the photos: the thumbnail files of the first 200 photos are gone, those
// of the others are there.
void BM_EnterThumbnailView(benchmark::State& state)
{
    const bool remade = state.range(1) == 1;
    Album album(int(state.range(0)), Stamps::Distinct);
    ShownPane shown(album.photos);
    shown.showFolder();
    double loaded = 0;
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        shown.pane.Command_ReportView();
        if (remade) {
            // The thumbnails of the first screens are gone; the folder keeps those of the other photos.
            for (int n = 1; n <= kRemadeThumbnails; ++n)
                QFile::remove(album.photos.StampFolder() + QStringLiteral("P%1.BMP").arg(n, 7, 10, QLatin1Char('0')));
        }
        QApplication::processEvents();
        status.start();
        state.ResumeTiming();
        shown.pane.Command_StampView();
        QApplication::processEvents();
        shown.pane.listView()->viewport()->repaint();
        state.PauseTiming();
        status.stop();
        QElapsedTimer t;
        t.start();
        shown.pane.pictures()->waitForIdle();
        loaded = double(t.elapsed());
        state.ResumeTiming();
    }
    state.counters["items"] = shown.pane.thumbnails()->rowCount();
    state.counters["first_screen_loaded_ms"] = loaded;
    status.report(state);
}
BENCHMARK(BM_EnterThumbnailView)->Args({2000, 0})->Args({kThumbnailPhotos, 0})->Args({kThumbnailPhotos, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

// One page down in the thumbnail view of 10,000 photos, painted: the main thread's time per page while the page's
// thumbnails load behind it (reported per page; "behind_ms" is how long the last page's thumbnails took to come).
void BM_ScrollThumbnailPage(benchmark::State& state)
{
    Album album(kThumbnailPhotos, Stamps::Distinct);
    ShownPane shown(album.photos);
    shown.showFolder();
    shown.pane.Command_StampView();
    QApplication::processEvents();
    QListView* view = shown.pane.listView();
    QScrollBar* bar = view->verticalScrollBar();
    double behind = 0;
    bench::PartStatus status;
    for (auto _ : state) {
        status.start();
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum()) {
            state.PauseTiming();
            next = 0;
            shown.pane.pictures()->clear();
            state.ResumeTiming();
        }
        bar->setValue(next);
        view->viewport()->repaint();
        state.PauseTiming();
        status.stop();
        QElapsedTimer t;
        t.start();
        shown.pane.pictures()->waitForIdle();
        behind = double(t.elapsed());
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pages"] = double(bar->maximum()) / std::max(1, bar->pageStep());
    state.counters["behind_ms"] = behind;
    status.report(state);
}
BENCHMARK(BM_ScrollThumbnailPage)->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The installation's pictures and placeholder.
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
