// A 12-megapixel camera JPEG read at the sizes the program shows it at - a thumbnail (160 × 120), the photo window
// (600 × 450 inside its 640 × 480), a printed cell (1200 × 900, 1600 × 1200) - by the one reader (the decoder's own
// scaling by an eighth, a quarter or a half, then the band reducer for the rest) beside the standard way (Qt's JPEG
// reader asked for the same size: the decoder's scaling, then Qt's smooth scaling on its threads); and the last step
// alone, the band reducer beside Qt's smooth scaling of the same decoded picture. Each prints the CPU time a picture
// (user and system, every thread of the process), its wall time and the machine's load; the ratio of the reader's
// CPU time to the standard way's is the figure to watch (the aim: at most 1.05). On a shared machine, where the CPU
// time of the same work varies by a tenth from run to run, the instructions a picture are the steadier figure: run one
// size under `valgrind --tool=callgrind` with `--benchmark_repetitions=1` and `=2` (the photos are made once a run)
// and divide the difference of the two totals by the 20 pictures of a repetition.
#include "common/PictureReader.h"
#include "common/ShownImage.h"

#include "BenchMain.h"
#include "CameraJpeg.h"
#include "ProcessStatus.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

const QSize kBoxes[] = {QSize(160, 120), QSize(600, 450), QSize(1200, 900), QSize(1600, 1200)};

const QList<QByteArray>& photos()
{
    static const QList<QByteArray> encoded = bench::cameraJpegs(2);
    return encoded;
}

// Runs `read` for each iteration on the two photos in turn; CPU and wall a picture.
template<typename Read>
void measure(benchmark::State& state, const Read& read)
{
    const QSize box = kBoxes[state.range(0)];
    photos();
    int n = 0;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const QByteArray& bytes = photos().at(n++ % 2);
        const double before = bench::cpuSeconds();
        QElapsedTimer t;
        t.start();
        const QImage image = read(bytes, box);
        const double took = t.nsecsElapsed() / 1e9;
        cpu += bench::cpuSeconds() - before;
        wall += took;
        state.SetIterationTime(took);
        if (image.size() != box) {
            state.SkipWithError("not read at the size asked");
            return;
        }
    }
    state.counters["cpu_ms"] = cpu * 1e3 / n;
    state.counters["wall_ms"] = wall * 1e3 / n;
    state.counters["threads"] = QThreadPool::globalInstance()->maxThreadCount();
    state.counters["load"] = bench::loadAverage();
    state.SetLabel(QStringLiteral("%1x%2").arg(box.width()).arg(box.height()).toStdString());
}

// The one reader: the decoder's scaling, then the band reducer.
void BM_ReaderAtSize(benchmark::State& state)
{
    measure(state, [](const QByteArray& bytes, const QSize& box) {
        return PictureReader::ofBytes(bytes, QStringLiteral("P.JPG")).read([&box](const QSize&) { return box; });
    });
}
BENCHMARK(BM_ReaderAtSize)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The standard way: Qt's JPEG reader asked for the size (the decoder's scaling, then Qt's smooth scaling).
void BM_QtReaderAtSize(benchmark::State& state)
{
    measure(state, [](const QByteArray& bytes, const QSize& box) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QImageReader reader(&buffer, "jpeg");
        reader.setScaledSize(box);
        return reader.read();
    });
}
BENCHMARK(BM_QtReaderAtSize)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The last step alone, from the picture the decoder puts out at the least eighth no smaller than the box.
QImage decodedFor(const QByteArray& bytes, const QSize& box)
{
    int eighths = 8;
    for (const int e : {1, 2, 4})
        if (4000 * e >= box.width() * 8 && 3000 * e >= box.height() * 8) {
            eighths = e;
            break;
        }
    const QSize put(4000 * eighths / 8, 3000 * eighths / 8);
    return PictureReader::ofBytes(bytes, QStringLiteral("P.JPG")).read([&put](const QSize&) { return put; });
}

template<typename Reduce>
void measureStep(benchmark::State& state, const Reduce& reduce)
{
    const QSize box = kBoxes[state.range(0)];
    const QImage decoded[] = {decodedFor(photos().at(0), box), decodedFor(photos().at(1), box)};
    measure(state, [&](const QByteArray& bytes, const QSize&) {
        return reduce(decoded[&bytes == &photos().at(0) ? 0 : 1], box);
    });
    state.SetLabel(QStringLiteral("%1x%2 from %3x%4")
                       .arg(box.width())
                       .arg(box.height())
                       .arg(decoded[0].width())
                       .arg(decoded[0].height())
                       .toStdString());
}

void BM_BandReducerStep(benchmark::State& state)
{
    measureStep(state, [](const QImage& image, const QSize& box) { return ReducedPicture(image, box); });
}
BENCHMARK(BM_BandReducerStep)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_QtSmoothScalingStep(benchmark::State& state)
{
    measureStep(state, [](const QImage& image, const QSize& box) {
        return image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}
BENCHMARK(BM_QtSmoothScalingStep)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
