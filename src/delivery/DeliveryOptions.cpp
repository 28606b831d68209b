/*
 * Throttles status texts: show always forwards a text and restarts the timer, while progress
 * forwards one only 100 ms after the last.
 */
#include "delivery/DeliveryOptions.h"

namespace {
constexpr qint64 kMinimumInterval = 100; // milliseconds between two progress texts
}

void DeliveryStatusSink::show(const QString& text)
{
    m_sinceShown.start();
    if (m_callback)
        m_callback(text);
}

void DeliveryStatusSink::progress(const QString& text)
{
    // An unstarted timer is invalid, so the first progress text always passes.
    if (m_sinceShown.isValid() && m_sinceShown.elapsed() < kMinimumInterval)
        return;
    show(text);
}
