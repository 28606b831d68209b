// Taking 200 camera JPEGs (12 megapixels, with an Exif shooting date) into an album, empty or already holding
// 10,000 photos, measured against what the job cannot avoid: copying each file as cp does (the kernel's copy, no
// flush) and decoding it once at thumbnail scale, done one after the other in the same run. Counters: baseline_s
// (copy + scaled decode), intake_s and ratio (intake / baseline; the aims: at most 0.5 on 8 cores, 1.5 on one core
// - run under taskset -c 0 -, and the full album within 10 % of the empty one).
#include "CameraJpegs.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "photolist/PhotoListManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

void BM_TakeIn200CameraJpegs(benchmark::State& state)
{
    const int photosBefore = int(state.range(0));
    ScriptedMessageSeam seam;
    fixture();
    double baselineTotal = 0;
    double intakeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double baseline =
            baselineSeconds(work.filePath(QStringLiteral("copies")), fixture().sources, QSize(128, 96));
        const double intake = intakeSeconds(work.filePath(QStringLiteral("album")), fixture().sources, photosBefore);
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
    state.counters["photos_before"] = photosBefore;
}
BENCHMARK(BM_TakeIn200CameraJpegs)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
