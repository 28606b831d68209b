// The unsorted box's import (写真の取込み ▸ ファイルから) through its pane, as the user runs it: the files chosen in
// the open dialog are taken into the box of a fresh album with the progress window shown, each new photo getting its
// item in the box (captioned with its title, the file name, and kept in title order).
// - BM_ImportIntoTheUnsortedBox: 1,000, 10,000 and 20,000 small JPEGs (made in the set-up). The rows per second
//   should not fall with the count (aim: at 20,000 within 1.3 times those at 1,000), and the memory the box keeps
//   after the import should not grow with its photos' thumbnails. Counters: rows_per_s, kept_kib_per_photo (the
//   resident size after the import, less that before, per photo), cpu_ms and load1 (the one-minute load average)
//   beside the wall time.
// - BM_OpenWithTheUnsortedBox: the user's open of an album (the main window's "開く" with the album chosen, the
//   window shown, the panes filled and laid out) whose 3,000, 10,000 or 20,000 photos lie in the unsorted box, against
//   the same photos in 200 sorting folders, each open in a child process of its own, the two taken by turns in five
//   rounds. Aim: the box within 1.5 times the CPU time and the peak of the folders. Counters (medians of the rounds):
//   folders_ and box_ wall_ms, cpu_ms and peak_MiB (the child's peak), cpu_ratio and peak_ratio (box over folders),
//   over_ratio (the same of the peaks over the process before the open), load1.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

#include "album/Photo.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "mainwindow/AlbumUI.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

namespace {

using namespace bench;

// `count` small JPEGs in a folder of `root` (a few distinct pictures, each written under many names).
QStringList smallJpegs(const QString& root, int count)
{
    QList<QByteArray> encoded;
    for (int n = 0; n < 8; ++n) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(n * 40, 160, 200));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
        painter.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
        encoded << buffer.data();
    }
    const QString folder = root + QStringLiteral("/shots");
    QDir().mkpath(folder);
    QStringList files;
    for (int n = 1; n <= count; ++n) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(n, 5, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(encoded.at(n % encoded.size())) < 0)
            throw std::runtime_error("the files could not be written");
        files << path;
    }
    return files;
}

void BM_ImportIntoTheUnsortedBox(benchmark::State& state)
{
    const int count = int(state.range(0));
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    ScriptedMessageSeam seam;
    PartStatus status;
    double seconds = 0;
    double keptKib = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        const QStringList files = smallJpegs(work.path(), count);
        auto album = std::make_unique<FreshAlbum>(work.filePath(QStringLiteral("album")));
        auto manager = std::make_unique<PhotoListManager>();
        manager->setPhotoList(&album->photos);
        manager->setGetDate(false);
        auto box = std::make_unique<TempPhotoFolderCtl>();
        box->resize(300, 800);
        box->setPhotoListManager(manager.get());
        PhotoArrivalSteps steps;
        steps.titleDefaults = [](Photo& photo, const QString&, const QString& fileName) {
            photo.propertyList()->Item(QStringLiteral("写真タイトル"))->setValue(fileName);
        };
        box->setArrivalSteps(steps);
        box->setPhotoList(&album->photos);
        box->setPaneEnabled(true);
        box->show();
        QApplication::processEvents();
        Glob().PhotoBusy = false;
        seam.answerOpen(files);
        malloc_trim(0);
        const qint64 before = statusKiB("VmRSS");
        status.start();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        box->doCommand(QStringLiteral("EditPhotoInportFile"));
        QApplication::processEvents();
        const double run = t.nsecsElapsed() / 1e9;

        state.PauseTiming();
        status.stop();
        malloc_trim(0);
        keptKib += double(statusKiB("VmRSS") - before) / count;
        seconds += run;
        ++runs;
        const bool allShown = box->listView()->count() == count && album->photos.count() == count;
        box.reset();
        manager->setPhotoList(nullptr);
        manager.reset();
        album.reset();
        if (!allShown) {
            state.SkipWithError("not every file came into the box");
            return;
        }
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = runs * count / seconds;
    state.counters["kept_kib_per_photo"] = keptKib / runs;
    status.report(state);
}
BENCHMARK(BM_ImportIntoTheUnsortedBox)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1);

const QString kMakeSiteAlbum = QStringLiteral("--make-site-album");
const QString kOpenInWindow = QStringLiteral("--open-in-window");

SiteAlbumShape openShape(int photos, bool inBox)
{
    SiteAlbumShape shape{photos, 20, 9, 10};
    shape.unsortedBox = inBox;
    return shape;
}

// The child that makes the album: its rows and its files (hard links of one small picture).
bool makeSiteAlbum(const QString& folder, int photos, bool inBox)
{
    const QString file = siteAlbumFile(folder);
    const SiteAlbumShape shape = openShape(photos, inBox);
    return makeAlbum(file,
                     [&](SqlDatabase& db, const PropertyList& attributes) { fillSiteAlbum(db, attributes, shape); })
        && linkSiteAlbumFiles(file, shape);
}

// The child that opens it: the main window shown without an album, then "開く" with the album chosen in the open
// dialog, and the events handled until the window is idle (the panes laid out and painted). Prints "wall-ms cpu-ms
// peak-KiB base-KiB box-items".
bool openInWindow(const QString& folder, int photos, bool inBox)
{
    const QString file = siteAlbumFile(folder);
    AlbumUI window;
    window.resize(1200, 800);
    window.show();
    window.session().setTemplateFolder(templateFolder());
    QApplication::processEvents();
    auto* seam = dynamic_cast<ScriptedMessageSeam*>(&messageSeam());
    malloc_trim(0);
    const qint64 base = statusKiB("VmRSS");
    resetPeak();
    const double cpuBefore = cpuMs();
    QElapsedTimer clock;
    clock.start();
    window.Command_FileOpen(file);
    QApplication::processEvents();
    QApplication::processEvents();
    const double wall = clock.nsecsElapsed() / 1e6;
    const double cpu = cpuMs() - cpuBefore;
    const qint64 peak = statusKiB("VmHWM");
    const int items = window.ocxTempPhotoFolder()->listView()->count();
    const bool opened = window.isAlbumOpen() && window.session().album()
        && window.session().album()->photoList()->count() == photos && items == (inBox ? photos : 0);
    if (!opened) {
        std::fprintf(stderr, "open-in-window: not opened as expected (%d items in the box)%s\n", items,
                     seam ? qPrintable(QLatin1Char(' ') + seam->texts().join(QLatin1Char('\n'))) : "");
        return false;
    }
    std::printf("%.3f %.3f %lld %lld %d\n", wall, cpu, static_cast<long long>(peak), static_cast<long long>(base),
                items);
    std::fflush(stdout);
    // The close and its save are not measured.
    std::_Exit(seam && !seam->messages().isEmpty() ? 1 : 0);
}

// The median of `values` (not empty).
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void BM_OpenWithTheUnsortedBox(benchmark::State& state)
{
    constexpr int kRounds = 5;
    const QString photos = QString::number(state.range(0));
    QTemporaryDir inFolders;
    QTemporaryDir inBox;
    const QStringList folders = {inFolders.path(), photos, QStringLiteral("0")};
    const QStringList box = {inBox.path(), photos, QStringLiteral("1")};
    for (const QStringList& album : {folders, box}) {
        if (QProcess::execute(QCoreApplication::applicationFilePath(), QStringList{kMakeSiteAlbum} + album) != 0) {
            state.SkipWithError("an album could not be made");
            return;
        }
    }
    struct Opens {
        QList<double> wall, cpu, peak, over;
    };
    Opens opens[2];
    double load = 0;
    for (auto _ : state) {
        // The two opens taken by turns, so that both meet the same load.
        for (int round = 0; round < kRounds; ++round) {
            load += loadAverage();
            for (int which = 0; which < 2; ++which) {
                const QList<double> figures =
                    childFigures(QStringList{kOpenInWindow} + (which ? box : folders), 5, 1800000);
                if (figures.isEmpty()) {
                    state.SkipWithError("an open did not complete");
                    return;
                }
                opens[which].wall << figures[0];
                opens[which].cpu << figures[1];
                opens[which].peak << figures[2] / 1024;
                opens[which].over << (figures[2] - figures[3]) / 1024;
            }
        }
        state.SetIterationTime(median(opens[1].wall) / 1000);
    }
    state.counters["folders_wall_ms"] = median(opens[0].wall);
    state.counters["box_wall_ms"] = median(opens[1].wall);
    state.counters["folders_cpu_ms"] = median(opens[0].cpu);
    state.counters["box_cpu_ms"] = median(opens[1].cpu);
    state.counters["cpu_ratio"] = median(opens[1].cpu) / median(opens[0].cpu);
    state.counters["folders_peak_MiB"] = median(opens[0].peak);
    state.counters["box_peak_MiB"] = median(opens[1].peak);
    state.counters["peak_ratio"] = median(opens[1].peak) / median(opens[0].peak);
    state.counters["over_ratio"] = median(opens[1].over) / median(opens[0].over);
    state.counters["load1"] = load / kRounds;
}
BENCHMARK(BM_OpenWithTheUnsortedBox)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const auto album = [](const QStringList& a, const std::function<bool(const QString&, int, bool)>& run) {
        return a.size() == 3 && a.at(1).toInt() > 0 && run(a.at(0), a.at(1).toInt(), a.at(2) == QLatin1String("1"));
    };
    return bench::runWithChildModes(argc, argv,
                                    {{kMakeSiteAlbum, [&](const QStringList& a) { return album(a, makeSiteAlbum); }},
                                     {kOpenInWindow, [&](const QStringList& a) { return album(a, openInWindow); }}});
}
