// Taking 200 camera JPEGs (12 megapixels, with an Exif shooting date) into a fresh album, measured against what
// the job cannot avoid: copying each file and decoding it once at thumbnail scale, done one after the other in the
// same run. Counters: baseline_s (copy + scaled decode), intake_s and ratio (intake / baseline; the aim is at most
// 1.5).
#include "CameraJpegs.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace camera_bench;

// The unavoidable work: each file copied and decoded once at thumbnail scale, one after the other.
double baselineSeconds(const QString& target)
{
    QDir().mkpath(target);
    QElapsedTimer t;
    t.start();
    for (const QString& source : fixture().sources) {
        QFile::copy(source, QDir(target).filePath(QFileInfo(source).fileName()));
        QImageReader reader(source);
        reader.setScaledSize(QSize(128, 96));
        benchmark::DoNotOptimize(reader.read());
    }
    return t.nsecsElapsed() / 1e9;
}

void BM_TakeIn200CameraJpegs(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    fixture();
    double baselineTotal = 0;
    double intakeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double baseline = baselineSeconds(work.filePath(QStringLiteral("copies")));
        const double intake = intakeSeconds(work.filePath(QStringLiteral("album")));
        state.SetIterationTime(intake);
        baselineTotal += baseline;
        intakeTotal += intake;
        ++runs;
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["baseline_s"] = baselineTotal / runs;
    state.counters["intake_s"] = intakeTotal / runs;
    state.counters["ratio"] = intakeTotal / baselineTotal;
    state.counters["MB"] = fixture().bytes / 1e6;
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_TakeIn200CameraJpegs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
