#include "delivery/LabelPrintTarget.h"

LabelCanvas* LabelPrintTarget::BeginLabel()
{
    if (!m_jobOpen) {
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

bool LabelPrintTarget::EndDocument()
{
    if (!m_jobOpen)
        return true;
    m_jobOpen = false;
    m_pagePending = false;
    return EndJob();
}
