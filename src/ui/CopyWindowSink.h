#pragma once
// The copy window (frm_Copy) as the copy sink of code below the windows (album copies, user templates): a window is
// made when a copy begins and goes when it ends, so that it is the current copy window only while a copy runs.
#include "common/ProgressSink.h"

#include <memory>

class frm_Copy;

class CopyWindowSink : public CopySink {
public:
    CopyWindowSink();
    ~CopyWindowSink() override;

    void begin(const QString& caption, const QString& title) override;
    void setAction(const QString& text) override;
    void end() override;

    // The window of the copy running now; nullptr between copies.
    frm_Copy* window() const { return m_window.get(); }

private:
    std::unique_ptr<frm_Copy> m_window;
};
