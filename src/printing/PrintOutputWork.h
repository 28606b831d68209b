#pragma once
// An output of the album print dialog running (print, PDF, Word, print job): a way out (close, open ...) chosen
// meanwhile asks naming it, and a stop agreed to ends the renderer's run before its next page.
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "printing/AlbumPageRenderer.h"

class PrintOutputWork {
public:
    PrintOutputWork(AlbumPageRenderer& renderer, const QString& name)
        : m_renderer(renderer), m_work(name), m_before(renderer.work)
    {
        m_renderer.work = &m_work;
    }
    ~PrintOutputWork() { m_renderer.work = m_before; }
    PrintOutputWork(const PrintOutputWork&) = delete;
    PrintOutputWork& operator=(const PrintOutputWork&) = delete;

    RunningWork& work() { return m_work; }
    // Stopped for a way out: says what was not made, and true.
    bool stoppedForWayOut(const QString& notMade) const
    {
        if (!m_work.stopAgreed())
            return false;
        MsgBox(WorkStoppedText(m_work.operation(), notMade), MB::OKOnly | MB::Exclamation);
        return true;
    }

private:
    AlbumPageRenderer& m_renderer;
    RunningWork m_work;
    RunningWork* m_before;
};
