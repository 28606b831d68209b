// Showing a 12-megapixel camera JPEG in the floating photo window (640 × 480): the design text built, read by the
// viewer, the photo decoded at the window's size and shown. The aim is under 60 ms a photo, so that stepping through
// the photo list with the window open keeps up. Two photos alternate, so that each showing decodes anew.
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/SettingsStore.h"
#include "ui/PhotoViewer.h"
#include "ui/PhotoWindow.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "CameraJpeg.h"
#include "ProcessStatus.h"

namespace {

void BM_ShowTwelveMegapixelPhoto(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    QTemporaryDir root;
    platform::SettingsStore::setBaseFolder(root.filePath(QStringLiteral("settings")));
    const QString photos[] = {bench::cameraJpeg(root.filePath(QStringLiteral("P0000001.JPG")), 1),
                              bench::cameraJpeg(root.filePath(QStringLiteral("P0000002.JPG")), 2)};
    platform::SettingsStore(RegistryAppName())
        .write(QStringLiteral("system"), kPhotoWindowPlacementValue, QStringLiteral("100,100,640,480"));
    int n = 0;
    // The CPU time of every thread of the process (the reduction's helpers too), which the table's own CPU column
    // (this thread's) leaves out.
    const double cpuBefore = bench::cpuSeconds();
    for (auto _ : state) {
        if (!ShowPhotoWindow(photos[n++ % 2], QString(), QStringLiteral("写真"))) {
            state.SkipWithError("not shown");
            return;
        }
        benchmark::DoNotOptimize(PhotoWindowViewer()->image().constBits());
    }
    state.counters["process_cpu_ms"] = (bench::cpuSeconds() - cpuBefore) * 1e3 / std::max(n, 1);
    state.counters["load"] = bench::loadAverage();
    state.counters["decoded_w"] = PhotoWindowViewer()->image().width();
    ClosePhotoWindow();
    platform::SettingsStore::setBaseFolder(QString());
}
BENCHMARK(BM_ShowTwelveMegapixelPhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
