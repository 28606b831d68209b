#pragma once
// Pictures of pages decoded ahead of their pages, side by side on the thread pool: while the preview shows a page,
// the pictures of the next pages are read from the disk and decoded, and the page painter takes them from here when
// such a page is painted (waiting for one still being decoded) instead of decoding them again. The decodes ahead wait
// behind every other task of the pool, so that the pictures of the page being painted go first, those still waiting
// in the queue among them. A picture is looked up by its file and quality and taken when it was decoded at least at
// the size its box needs on the device; one held smaller is decoded afresh. The most recent pictures are kept, the
// older let go.
#include "common/PageDocument.h"

#include <QImage>

#include <memory>
#include <vector>

class PictureCache {
public:
    // Keeps at most `capacity` decoded pictures.
    explicit PictureCache(int capacity = 16);
    // Takes back the decodes still waiting in the pool's queue and waits for those running.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Starts decoding `pictures` for a device of `dpiX` × `dpiY` (PagePainter::DecodePicture), each on the thread
    // pool, unless it is held or being decoded already at least at that size.
    void prefetch(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY);
    // The pictures of a page about to be painted, in order: those held or on their way (a decode still waiting in
    // the queue goes first), the others decoded now side by side ahead of every decode ahead; each waited for. A
    // null image for one that cannot be read.
    std::vector<QImage> pagePictures(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY) const;
    // The picture of `op` for a device of `dpiX` × `dpiY` when it is held (or being decoded: then it waits for it)
    // at least at the size its box needs there; a null image otherwise.
    QImage find(const PicturePageOp& op, double dpiX, double dpiY) const;
    // Lets every picture go (a page model whose files may have changed), the decodes still waiting taken back.
    void clear();

private:
    struct State;
    class Decode;
    // Starts decoding those of `pictures` not held (or held smaller) at `priority` in the pool's queue, and moves
    // those still waiting there up to it.
    void start(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY, int priority) const;
    // Takes the decodes still waiting in the pool's queue back, with their entries (the lock held).
    void cancelQueued();
    std::shared_ptr<State> m_state;
};
