/*
 * Now asks the installed function, kept in a function-local static, and falls back to the local
 * system time.
 */
#include "common/Clock.h"

namespace {
std::function<QDateTime()>& clockFn()
{
    static std::function<QDateTime()> f;
    return f;
}
} // namespace

QDateTime Now()
{
    return clockFn() ? clockFn()() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock)
{
    clockFn() = std::move(clock);
}
