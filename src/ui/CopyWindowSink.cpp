#include "ui/CopyWindowSink.h"

#include "ui/frm_Copy.h"

CopyWindowSink::CopyWindowSink() = default;

CopyWindowSink::~CopyWindowSink() = default;

void CopyWindowSink::begin(const QString& caption, const QString& title)
{
    m_window = std::make_unique<frm_Copy>();
    m_window->begin(caption, title);
}

void CopyWindowSink::setAction(const QString& text)
{
    if (m_window)
        m_window->setAction(text);
}

void CopyWindowSink::end()
{
    if (!m_window)
        return;
    m_window->end();
    m_window.reset();
}
