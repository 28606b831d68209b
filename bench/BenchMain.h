#pragma once
// The main of the benchmarks that show windows and have their album made by a child process of their own (so that
// the measured process's peak memory is its own).
#include "common/MessageSeam.h"

#include <QApplication>
#include <QString>

#include <functional>

#include <benchmark/benchmark.h>

namespace bench {

// The main of a benchmark whose album a child process makes: offscreen windows, a scripted message seam (a
// message would stop the run; none is expected). Called with `makeOption` and a folder, the program makes the album
// there with `make` and ends; otherwise it runs the benchmarks.
inline int runWithAlbumMaker(int argc, char** argv, const QString& makeOption,
                             const std::function<bool(const QString& folder)>& make)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageSeam seam;
    if (make && argc == 3 && QString::fromLocal8Bit(argv[1]) == makeOption)
        return make(QString::fromLocal8Bit(argv[2])) && seam.messages().isEmpty() ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!seam.messages().isEmpty())
        qWarning("%s", qPrintable(seam.texts().join(QLatin1Char('\n'))));
    return 0;
}

// The main of a benchmark that makes its data in its own process: offscreen windows and a scripted message seam.
inline int runOffscreen(int argc, char** argv)
{
    return runWithAlbumMaker(argc, argv, QString(), {});
}

} // namespace bench
