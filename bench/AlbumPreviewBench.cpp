// The album print preview of an album of 2,000 photos ("3Photos" with six attributes, every tenth photo with a
// drawing beside it), the photos camera JPEGs of 4000 × 3000 pixels: how long after the album print dialog opens
// page 1 is shown (aim: under 300 ms, with the 100 ms first pass, the store, the pagination and the save), split into
// its steps, and how long a further page takes (aim: under 200 ms). The album is made by a child process.
#include "BenchAlbum.h"
#include "BenchMain.h"

#include "common/PagePainter.h"
#include "printing/AlbumPrintDataReader.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/mdl_PrintSetting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 2000;
const QString kMakeAlbum = QStringLiteral("--make-album");

QString albumFileIn(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

// A camera-like photo: smooth light with fine grain, saved as a JPEG of a camera's size (about 4 MB).
void writeCameraJpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            line[x] = qRgb(std::clamp(x * 200 / width + 30 + grain, 0, 255),
                           std::clamp(y * 180 / height + 40 + grain, 0, 255),
                           std::clamp((x + y) * 120 / (width + height) + 80 + grain, 0, 255));
        }
    }
    image.save(path, "JPEG", 92);
}

struct AlbumMaker {
    static bool make(const QString& folder)
    {
        bench::useInstallation(folder);
        const QString file = albumFileIn(folder);
        if (!bench::makeAlbum(file, [](SqlDatabase& db, const PropertyList& attributes) {
                bench::fillSiteAlbum(db, attributes, {kPhotos, 10, 4, 10});
            }))
            return false;
        // Every photo's file is the same camera JPEG, every drawing the same drawing.
        const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
        const QString photo = folder + QStringLiteral("/camera.jpg");
        const QString drawing = folder + QStringLiteral("/drawing.jpg");
        writeCameraJpeg(photo, 4000, 3000);
        writeCameraJpeg(drawing, 1600, 1200);
        for (int n = 1; n <= kPhotos; ++n) {
            if (!QFile::link(photo, files + QStringLiteral("Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0'))))
                return false;
            if (n % 10 == 0)
                QFile::link(drawing, files + QStringLiteral("Draft/D%1.JPG").arg(n / 10, 7, 10, QLatin1Char('0')));
        }
        return true;
    }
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
        if (QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, m_root.path()}) != 0) {
            state.SkipWithError("album not made");
            return false;
        }
        bench::useInstallation(m_root.path());
        m_file = albumFileIn(m_root.path());
        if (!bench::openAlbum(m_album, m_file)) {
            state.SkipWithError("album not opened");
            return false;
        }
        ReportStyle& r = *m_album.reportStyle();
        r.FormatName = LayoutFormat::ThreePhotos;
        r.PhotoCountVertical = 3;
        r.PhotoCountHorizontal = 1;
        r.PhotoPropertyListEnabled = true;
        r.DraftEnabled = true;
        r.DraftLarge = false;
        auto chosen = m_album.photoList()->PhotoPropertyList()->Clone();
        const QStringList keys = {QStringLiteral("写真区分"), QStringLiteral("工種"),     QStringLiteral("種別"),
                                  QStringLiteral("写真タイトル"), QStringLiteral("撮影箇所"), QStringLiteral("撮影年月日")};
        for (const PropertyPtr& p : *chosen)
            p->setValue(keys.contains(p->key()) ? QStringLiteral("1") : QStringLiteral("0"));
        r.setPhotoPropertyList(chosen);
        AlbumPrintDataReader reader(*m_album.database());
        return mdl_PrintSetting::GetAlbumPrintData(reader, m_data, -999) && m_data.PrintPhotoList.size() >= kPhotos;
    }

    std::unique_ptr<AlbumPrintSettingUI> dialog(QElapsedTimer& clock, qint64& saveStart, qint64& saveEnd)
    {
        AlbumPrintContext context;
        context.albumFilePath = m_file;
        context.database = m_album.database();
        auto d = std::make_unique<AlbumPrintSettingUI>(context);
        d->setPersisterFactory([&clock, &saveStart, &saveEnd](const QString& path) -> std::unique_ptr<AlbumPersister> {
            auto persister = std::make_unique<TimedPersister>(clock, saveStart, saveEnd);
            persister->setConnectionString(path);
            return persister;
        });
        d->setTargetFolder(QString());
        d->setIsAllAlbum(true);
        d->setVsPrinter(d->printer());
        d->setPhotoPropertyList(m_album.photoList()->PhotoPropertyList());
        d->setReportStyle(m_album.reportStyle());
        d->setPrintData(&m_data);
        d->setAlbum(&m_album);
        return d;
    }

    // A dialog shown, past its first pass.
    std::unique_ptr<AlbumPrintSettingUI> shownDialog()
    {
        m_clock.start();
        std::unique_ptr<AlbumPrintSettingUI> d = dialog(m_clock, m_saveStart, m_saveEnd);
        d->show();
        while (d->LoadPhase() != 2 && m_clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        return d;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_saveStart = 0;
    qint64 m_saveEnd = 0;
    QTemporaryDir m_root;
    QString m_file;
    Album m_album;
    PrintData m_data;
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
}
BENCHMARK(BM_FirstPageShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A further page: "PreviewNext" renders the page model and paints it into the preview.
void BM_NextPageShown(benchmark::State& state)
{
    Preview preview;
    if (!preview.open(state))
        return;
    std::unique_ptr<AlbumPrintSettingUI> d = preview.shownDialog();
    for (auto _ : state) {
        d->RunToolbarCommand(d->CurrentPage() < d->PageTotal() ? QStringLiteral("PreviewNext") : QStringLiteral("PreviewTop"));
        benchmark::DoNotOptimize(d->CurrentPage());
    }
    state.counters["pages"] = d->PageTotal();
}
BENCHMARK(BM_NextPageShown)->Unit(benchmark::kMillisecond)->Iterations(20);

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
        for (const PicturePageOp& p : photos)
            benchmark::DoNotOptimize(PagePainter::DecodePicture(p, 96, 96));
    }
    state.counters["photos"] = double(photos.size());
}
BENCHMARK(BM_DecodeThreePhotosAtScreenSize)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithAlbumMaker(argc, argv, kMakeAlbum, AlbumMaker::make);
}
