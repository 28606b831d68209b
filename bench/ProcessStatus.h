#pragma once
// The memory figures of this process, for the benchmarks that measure their peak in a child process of their own;
// the CPU time of this process and the machine's load average, printed beside the wall time.
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>

#include <ctime>

#include <sys/resource.h>

namespace bench {

// A figure of this process from /proc/self/status, in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the peak (VmHWM) again from the present resident size, so that a later peak is that of the work after
// this call; false when the system does not allow it.
inline bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The CPU time this process has used, in milliseconds (all its threads).
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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

// The machine's one-minute load average (/proc/loadavg); -1 when it cannot be read.
inline double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// The CPU time and the load average of a benchmark's timed parts: start() as each begins, stop() as it ends;
// report() puts "cpu_ms" (this process, all threads, the mean of a part) and "load1" (the mean one-minute load
// average as the parts began) into the benchmark's counters.
class PartStatus {
public:
    void start()
    {
        m_load += loadAverage();
        m_before = cpuMs();
    }
    void stop()
    {
        m_cpu += cpuMs() - m_before;
        ++m_parts;
    }
    template <class State>
    void report(State& state) const
    {
        state.counters["cpu_ms"] = m_parts ? m_cpu / m_parts : 0;
        state.counters["load1"] = m_parts ? m_load / m_parts : 0;
    }

private:
    double m_before = 0;
    double m_cpu = 0;
    double m_load = 0;
    int m_parts = 0;
};

} // namespace bench
