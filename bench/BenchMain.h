#pragma once
// The main of the benchmarks that show windows and have their album made by a child process of their own (so that
// the measured process's peak memory is its own).
#include "common/MessageSeam.h"

#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include <benchmark/benchmark.h>

namespace bench {

// The main of a benchmark with child modes (a child process of it makes an album, or opens one to be measured):
// offscreen windows, a scripted message seam (a message would stop the run; none is expected). Called with one of
// the options of `modes` followed by its arguments, the program runs that mode and ends (0 when it succeeded and
// showed no message); otherwise it runs the benchmarks.
using ChildModes = QHash<QString, std::function<bool(const QStringList& arguments)>>;
inline int runWithChildModes(int argc, char** argv, const ChildModes& modes)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageSeam seam;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 2 && modes.contains(arguments.at(1)))
        return modes.value(arguments.at(1))(arguments.mid(2)) && seam.messages().isEmpty() ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!seam.messages().isEmpty())
        qWarning("%s", qPrintable(seam.texts().join(QLatin1Char('\n'))));
    return 0;
}

// Runs this program again in a child mode (`arguments`: the mode's option and its arguments; in
// `workingDirectory` when one is given) and gives the `count` numbers of the one line the child printed; empty when
// the child failed, did not end in time or printed another count of numbers.
inline QList<double> childFigures(const QStringList& arguments, int count, int timeoutMsecs = 3600000,
                                  const QString& workingDirectory = QString())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workingDirectory.isEmpty())
        child.setWorkingDirectory(workingDirectory);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(timeoutMsecs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != count)
        return {};
    QList<double> figures;
    for (const QByteArray& w : words)
        figures << w.toDouble();
    return figures;
}

// The main of a benchmark whose album a child process makes: called with `makeOption` and a folder, the program
// makes the album there with `make` and ends.
inline int runWithAlbumMaker(int argc, char** argv, const QString& makeOption,
                             const std::function<bool(const QString& folder)>& make)
{
    ChildModes modes;
    if (make) {
        modes.insert(makeOption, [make](const QStringList& arguments) {
            return arguments.size() == 1 && make(arguments.at(0));
        });
    }
    return runWithChildModes(argc, argv, modes);
}

// The main of a benchmark that makes its data in its own process: offscreen windows and a scripted message seam.
inline int runOffscreen(int argc, char** argv)
{
    return runWithAlbumMaker(argc, argv, QString(), {});
}

} // namespace bench
