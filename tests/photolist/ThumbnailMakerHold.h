#pragma once
// A thumbnail maker held between its read of a photo and the write of its thumbnail, for the tests of a photo deleted
// while its thumbnail is being made.
#include "platform/FaultPoints.h"

#include <QByteArrayView>
#include <QSemaphore>

#include <memory>

// Holds every thumbnail maker once it has read its photo (the point "stamp.read"), until `go` is released or half a
// second has passed; `read` is released as each is held. At its end the pane goes first (every maker of it ended),
// then the hook.
template <class Pane>
class ThumbnailMakerHold {
public:
    explicit ThumbnailMakerHold(std::unique_ptr<Pane>& pane) : m_pane(pane)
    {
        setFaultPointHook([this](const char* point) {
            if (QByteArrayView(point) == "stamp.read") {
                read.release();
                go.tryAcquire(1, 500);
            }
        });
    }
    ~ThumbnailMakerHold()
    {
        m_pane.reset();
        setFaultPointHook({});
    }
    ThumbnailMakerHold(const ThumbnailMakerHold&) = delete;
    ThumbnailMakerHold& operator=(const ThumbnailMakerHold&) = delete;

    QSemaphore read;
    QSemaphore go;

private:
    std::unique_ptr<Pane>& m_pane;
};
