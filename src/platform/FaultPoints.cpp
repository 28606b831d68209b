/*
 * Keeps one process-wide hook, which ReachFaultPoint calls with the point's name only when one is
 * set.
 */
#include "platform/FaultPoints.h"

namespace {

FaultPointHook& installedHook()
{
    static FaultPointHook hook;
    return hook;
}

} // namespace

void setFaultPointHook(FaultPointHook hook)
{
    installedHook() = std::move(hook);
}

void ReachFaultPoint(const char* point)
{
    if (const FaultPointHook& hook = installedHook())
        hook(point);
}
