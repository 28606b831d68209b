// The album print preview of an album of 1,500 photos ("3Photos" with six attributes, every tenth photo with a
// drawing beside it), the photos distinct camera JPEGs of 4000 × 3000 pixels read from the disk the first time (each
// a file of its own, dropped from the page cache before every run): how long after the album print dialog is shown
// page 1 is shown (aim: under 300 ms, with the first pass, the store, the pagination and the save), split into its
// steps, and how long a further page takes when the user flips through without a pause (aim: under 200 ms). The album is made once, by a child process. Each
// benchmark reports the load average beside its figures.
#include "BenchMain.h"
#include "PrintBenchAlbum.h"
#include "ProcessStatus.h"

#include "common/PagePainter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 1500;
const QString kMakeAlbum = QStringLiteral("--make-album");

bool makeAlbum(const QString& folder)
{
    return bench::makePrintAlbum(folder, kPhotos, true);
}

// The album's folder, made once for all benchmarks.
class AlbumFolder {
public:
    static const QString& path(benchmark::State& state)
    {
        static AlbumFolder folder;
        if (!folder.m_made)
            state.SkipWithError("album not made");
        return folder.m_path;
    }

private:
    AlbumFolder()
        : m_path(m_root.path())
    {
        m_made = QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, m_path}) == 0;
    }
    QTemporaryDir m_root;
    QString m_path;
    bool m_made = false;
};

// The album settings file's persister, timing its silent save.
class TimedPersister : public AlbumPersisterQma {
public:
    explicit TimedPersister(QElapsedTimer& clock, qint64& start, qint64& end) : m_clock(clock), m_start(start), m_end(end) {}
    bool SavePro(Album& album, qint16 saveType) override
    {
        m_start = m_clock.nsecsElapsed();
        const bool saved = AlbumPersisterQma::SavePro(album, saveType);
        m_end = m_clock.nsecsElapsed();
        return saved;
    }

private:
    QElapsedTimer& m_clock;
    qint64& m_start;
    qint64& m_end;
};

// The open album with its print data, and a dialog opened on it as the print-settings command opens it.
class Preview {
public:
    bool open(benchmark::State& state)
    {
        const QString& folder = AlbumFolder::path(state);
        if (folder.isEmpty() || !QFileInfo::exists(bench::printAlbumFile(folder)))
            return false;
        if (!m_album.open(folder) || int(m_album.data().PrintPhotoList.size()) < kPhotos) {
            state.SkipWithError("album not opened");
            return false;
        }
        dropPictures();
        return true;
    }

    // Every photo and drawing is read from the disk at its next use.
    void dropPictures()
    {
        bench::dropFolderFromPageCache(m_album.photoFolder());
        bench::dropFolderFromPageCache(m_album.drawingFolder());
    }

    std::unique_ptr<AlbumPrintSettingUI> dialog(QElapsedTimer& clock, qint64& saveStart, qint64& saveEnd)
    {
        return m_album.dialog([&clock, &saveStart, &saveEnd](const QString& path) -> std::unique_ptr<AlbumPersister> {
            auto persister = std::make_unique<TimedPersister>(clock, saveStart, saveEnd);
            persister->setConnectionString(path);
            return persister;
        });
    }

    // A dialog shown, past its first pass, page 1 shown.
    std::unique_ptr<AlbumPrintSettingUI> shownDialog()
    {
        m_clock.start();
        std::unique_ptr<AlbumPrintSettingUI> d = dialog(m_clock, m_saveStart, m_saveEnd);
        bool shown = false;
        const QMetaObject::Connection c =
            QObject::connect(d.get(), &AlbumPrintSettingUI::previewShown, [&shown] { shown = true; });
        d->show();
        while ((d->LoadPhase() != 2 || !shown) && m_clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(c);
        QCoreApplication::processEvents();
        return d;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_saveStart = 0;
    qint64 m_saveEnd = 0;
    bench::PrintBenchAlbum m_album;
};

double ms(qint64 nsecs)
{
    return double(nsecs) / 1e6;
}

// From the window's show to page 1 painted in the preview, with its split: the wait for the first pass, the store
// and pagination, the save, the page model of page 1, and the painting (the pictures decoded at screen size).
void BM_FirstPageShown(benchmark::State& state)
{
    Preview preview;
    if (!preview.open(state))
        return;
    double wait = 0, renew = 0, save = 0, model = 0, paint = 0;
    for (auto _ : state) {
        preview.dropPictures();
        QElapsedTimer clock;
        qint64 renewStart = 0, saveStart = 0, saveEnd = 0, modelDone = 0, shown = 0;
        clock.start();
        std::unique_ptr<AlbumPrintSettingUI> d = preview.dialog(clock, saveStart, saveEnd);
        QObject::connect(d.get(), &AlbumPrintSettingUI::previewRefreshRequested, [&] {
            if (!renewStart)
                renewStart = clock.nsecsElapsed();
        });
        d->renderer().pageFinished = [&](PageTarget&, int) { modelDone = clock.nsecsElapsed(); };
        QObject::connect(d.get(), &AlbumPrintSettingUI::previewShown, [&] { shown = clock.nsecsElapsed(); });
        d->show();
        while (!shown && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!shown || d->previewDocument().pageCount() != 1) {
            state.SkipWithError("page 1 not shown");
            break;
        }
        state.SetIterationTime(double(shown) / 1e9);
        wait += ms(renewStart);
        renew += ms(saveStart - renewStart);
        save += ms(saveEnd - saveStart);
        model += ms(modelDone - saveEnd);
        paint += ms(shown - modelDone);
    }
    const double n = double(state.iterations());
    state.counters["1_wait_ms"] = wait / n;
    state.counters["2_store_paginate_ms"] = renew / n;
    state.counters["3_save_ms"] = save / n;
    state.counters["4_page_model_ms"] = model / n;
    state.counters["5_paint_ms"] = paint / n;
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A further page: "PreviewNext" renders the page model and paints it into the preview, its photos read from the disk
// the first time; the user flips through the pages without a pause, each pressed as soon as the page before is shown
// (from page 1 just shown), the page drawn on the screen. The mean of the pages, the first (page 2, pressed the moment
// page 1 is shown) and the slowest of the others.
void BM_NextPageShown(benchmark::State& state)
{
    Preview preview;
    if (!preview.open(state))
        return;
    std::unique_ptr<AlbumPrintSettingUI> d = preview.shownDialog();
    double first = 0;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        d->RunToolbarCommand(d->CurrentPage() < d->PageTotal() ? QStringLiteral("PreviewNext") : QStringLiteral("PreviewTop"));
        QCoreApplication::processEvents(); // the page drawn on the screen
        benchmark::DoNotOptimize(d->CurrentPage());
        const double page = ms(clock.nsecsElapsed());
        if (first == 0)
            first = page;
        else
            slowest = std::max(slowest, page);
    }
    state.counters["pages"] = d->PageTotal();
    state.counters["first_ms"] = first;
    state.counters["slowest_after_first_ms"] = slowest;
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_NextPageShown)->Unit(benchmark::kMillisecond)->Iterations(30);

// For comparison: decoding the three photos of a page one after the other at the size of their box on the screen.
void BM_DecodeThreePhotosAtScreenSize(benchmark::State& state)
{
    Preview preview;
    if (!preview.open(state))
        return;
    std::unique_ptr<AlbumPrintSettingUI> d = preview.shownDialog();
    std::vector<PicturePageOp> photos;
    for (const PageOp& op : d->previewDocument().pages.at(0).ops) {
        if (const auto* p = std::get_if<PicturePageOp>(&op); p && p->file.contains(QLatin1String("/Photo/")))
            photos.push_back(*p);
    }
    for (auto _ : state) {
        state.PauseTiming();
        preview.dropPictures();
        state.ResumeTiming();
        for (const PicturePageOp& p : photos)
            benchmark::DoNotOptimize(PagePainter::DecodePicture(p, 96, 96));
    }
    state.counters["photos"] = double(photos.size());
}
BENCHMARK(BM_DecodeThreePhotosAtScreenSize)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithAlbumMaker(argc, argv, kMakeAlbum, makeAlbum);
}
