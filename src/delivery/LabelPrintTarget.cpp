/*
 * Opens the print job lazily on the first label, and opens a new page only when a later label
 * follows a pending page end. m_jobOpen and m_pagePending carry that state between calls.
 */
#include "delivery/LabelPrintTarget.h"

#include "common/RunningWork.h"

#include <QCoreApplication>

LabelCanvas* LabelPrintTarget::BeginLabel()
{
    if (!m_jobOpen) {
        // If the job fails to start, m_jobOpen stays false, so the next label tries to start it
        // again.
        if (!StartJob())
            return nullptr;
        m_jobOpen = true;
        m_pagePending = false;
    } else if (m_pagePending) {
        if (!NewPage())
            return nullptr;
        m_pagePending = false;
    }
    return &Canvas();
}

void LabelPrintTarget::letWindowsWorkBeforeNextPage()
{
    if (m_work && m_jobOpen && m_pagePending)
        QCoreApplication::processEvents();
}

bool LabelPrintTarget::stopsBeforeNextLabel() const
{
    return m_work && m_work->stopAgreed() && (!m_jobOpen || m_pagePending);
}

bool LabelPrintTarget::EndDocument()
{
    // Ending without an open job succeeds without calling EndJob. The flags are cleared first, so
    // the target is closed even when EndJob fails.
    if (!m_jobOpen)
        return true;
    m_jobOpen = false;
    m_pagePending = false;
    return EndJob();
}
