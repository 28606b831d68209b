/*
 * Keeps one probe in a function-local static; with none installed, reached answers true for every
 * command.
 */
#include "common/CommandTrace.h"

namespace CommandTrace {

namespace {

Probe& probe()
{
    static Probe p;
    return p;
}

} // namespace

bool reached(const QString& table, const QString& command)
{
    const Probe& p = probe();
    return !p || p(table, command);
}

void setProbe(Probe p)
{
    probe() = std::move(p);
}

} // namespace CommandTrace
