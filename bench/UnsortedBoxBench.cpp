// The unsorted box's import (写真の取込み ▸ ファイルから) through its pane, as the user runs it: the files chosen in
// the open dialog are taken into the box of a fresh album with the progress window shown, each new photo getting its
// item in the box (captioned with its title, the file name, and kept in title order).
// - BM_ImportIntoTheUnsortedBox: 1,000, 10,000 and 20,000 small JPEGs (made in the set-up). The rows per second
//   should not fall with the count (aim: at 20,000 within 1.3 times those at 1,000), and the memory the box keeps
//   after the import should not grow with its photos' thumbnails. Counters: rows_per_s, kept_kib_per_photo (the
//   resident size after the import, less that before, per photo), cpu_ms and load1 (the one-minute load average)
//   beside the wall time.
#include "BenchMain.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

#include "album/Photo.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListManager.h"
#include "photolist/TempPhotoFolderCtl.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
