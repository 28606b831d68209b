#include "ui/CopyWindowSink.h"

#include "ui/FormHelpers.h"
#include "ui/frm_Copy.h"

#include <QWindow>

CopyWindowSink::CopyWindowSink() = default;

CopyWindowSink::~CopyWindowSink() = default;

void CopyWindowSink::begin(const QString& caption, const QString& title)
{
    m_window = std::make_unique<frm_Copy>();
    // In front of the window that began the copy and over it, as its dialogs are; no window is kept above all.
    if (const QWidget* owner = QuestionOwner(); owner && owner->window()->windowHandle()) {
        m_window->winId();
        m_window->windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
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
