#pragma once
// Where a print run of media labels goes: print jobs of pages, each page a label canvas. The run draws label after
// label; a job starts with the first label drawn, and a new page starts only when a further label comes after a
// finished page, so that no job ends with a blank page. The one-by-one mode ends the job after every page.
//
// The printer's own target is delivery/PrinterLabelTarget.h; the tests record what is drawn.
#include <QPointF>
#include <QString>

class LabelCanvas;
class RunningWork;

class LabelPrintTarget {
public:
    virtual ~LabelPrintTarget() = default;

    // Prepares the printer for labels (A4 portrait, one copy); false after its own message when it cannot.
    virtual bool SetUp() { return true; }
    // The printer's offsets in centimetres (its unprintable left and top margins cut to whole millimetres); the
    // CD label centres are given less these.
    virtual QPointF Offsets() const { return {}; }
    // The printer's name, for messages.
    virtual QString PrinterName() const { return {}; }

    // The canvas of the page the next label goes on: a job is started when none is open, a new page when the
    // last one is finished. Null when the printer refuses the job.
    LabelCanvas* BeginLabel();
    // The page is finished: a further label goes on a new page.
    void FinishPage() { m_pagePending = m_jobOpen; }
    // Ends the open job (the printer takes it); nothing when none is open. False when the printer reports an
    // error.
    bool EndDocument();
    // True while a job is open.
    bool jobOpen() const { return m_jobOpen; }
    // The run's running work, while the run holds it: a way out agreed to stops the run before its next page.
    void setWork(const RunningWork* work) { m_work = work; }
    // Whether the next label would start a job or a page while a way out agreed to asks the run to stop.
    bool stopsBeforeNextLabel() const;
    // Before the next label: when it starts a new page of the open job, the windows work for a moment, as between the
    // steps of every long operation, so that a way out of the main window chosen meanwhile stops the run there.
    void letWindowsWorkBeforeNextPage();
    // The run has ended its last job and is about to say it is done: what was printed is put where it belongs (a
    // PDF file printed in place of a printer into the place of the chosen file). False, after its own message,
    // when it cannot be; the run then does not say it is done.
    virtual bool Deliver() { return true; }
    // After the target refused a job or a page: the message saying why when its output file refused the writes (a
    // full medium), that file given up; "" otherwise.
    virtual QString RefusalText() { return {}; }

protected:
    virtual bool StartJob() = 0;
    virtual bool NewPage() = 0;
    virtual bool EndJob() = 0;
    // The canvas of the current page of the open job.
    virtual LabelCanvas& Canvas() = 0;

private:
    const RunningWork* m_work = nullptr;
    bool m_jobOpen = false;
    bool m_pagePending = false;
};
