#pragma once
// How code below the windows shows a long operation: it reports to a sink its caller hands in. The windows
// library's progress and copy windows (ui/frm_Progress.h, ui/frm_Copy.h) are such sinks; without one nothing is
// shown and the work runs the same.
#include <QString>

class ProgressState;

// A long operation with a bar: begin() shows it and gives the state to report to until end().
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual ProgressState& begin() = 0;
    virtual void end() = 0;
};

// A long copy that shows what it copies: a caption, a title line and one line of progress.
class CopySink {
public:
    virtual ~CopySink() = default;
    virtual void begin(const QString& caption, const QString& title) = 0;
    virtual void setAction(const QString& text) = 0;
    virtual void end() = 0;
};
