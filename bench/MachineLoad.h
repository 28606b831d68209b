#pragma once
// What the benchmarks print beside their times: the machine's load average (others' work shares the cores) and the
// CPU time of this process or of its finished child processes.
#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <sys/resource.h>

namespace bench {

// The load average of the last minute from /proc/loadavg; -1 when it cannot be read.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

// The CPU seconds (user and system, all threads) of this process (RUSAGE_SELF) or of its waited-for children
// (RUSAGE_CHILDREN) so far.
inline double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    if (::getrusage(who, &usage) != 0)
        return 0;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace bench
