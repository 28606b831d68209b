// The settings store written as the settings commands, the start menu's choice and each delivery export's start
// write it (SaveSystemSettings: the 15 system values in one change), against the same 15 values written one change
// each. Every change waits for its copy to be on the medium, so the store is kept on the disk of the working folder
// (not a memory file system): run it from a Release build in a folder on the disk the settings live on.
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A store folder of its own on the working folder's disk, the values set as a user's.
struct StoreFolder {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/settings-bench-XXXXXX")};
    StoreFolder()
    {
        platform::SettingsStore::setBaseFolder(dir.path());
        for (int i = 0; i < 15; ++i)
            Glob().SystemSettings[i] = QStringLiteral("value %1").arg(i);
    }
    ~StoreFolder() { platform::SettingsStore::setBaseFolder(QString()); }
};

void BM_SaveSystemSettings(benchmark::State& state)
{
    StoreFolder folder;
    for (auto _ : state) {
        if (!SaveSystemSettings())
            state.SkipWithError("the store was not written");
    }
}
BENCHMARK(BM_SaveSystemSettings)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The 15 values one change each, as every value was written before they went together.
void BM_FifteenChangesOfOneValue(benchmark::State& state)
{
    StoreFolder folder;
    platform::SettingsStore store(RegistryAppName());
    for (auto _ : state) {
        for (int i = 0; i < 15; ++i)
            if (!store.write(kSystemSection, SettingValueName(i), Glob().SystemSettings[i]))
                state.SkipWithError("the store was not written");
    }
}
BENCHMARK(BM_FifteenChangesOfOneValue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedMessageSeam seam; // a failed save would ask a box: none is expected
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return seam.messages().isEmpty() ? 0 : 1;
}
