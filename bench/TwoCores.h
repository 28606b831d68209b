#pragma once
// Benchmarks that stand for an office computer run on two cores: the measured process and every thread and child
// it starts.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <sched.h>
#include <vector>

namespace bench {

// Keeps this process and every thread and child it starts on two cores: PICTORUM_BENCH_CPUS ("6,7"), else the last
// two of those it may use. Called before any thread is made.
inline void pinToTwoCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    std::vector<int> chosen;
    for (const QByteArray& cpu : qgetenv("PICTORUM_BENCH_CPUS").split(','))
        if (!cpu.trimmed().isEmpty())
            chosen.push_back(cpu.trimmed().toInt());
    if (chosen.empty())
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && chosen.size() < 2; --cpu)
            if (CPU_ISSET(cpu, &allowed))
                chosen.push_back(cpu);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int cpu : chosen)
        CPU_SET(cpu, &pinned);
    if (::sched_setaffinity(0, sizeof pinned, &pinned) != 0)
        std::perror("sched_setaffinity");
    std::fprintf(stderr, "pinned to %d cores\n", CPU_COUNT(&pinned));
}

} // namespace bench
