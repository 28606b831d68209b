#pragma once
// Pictures of a page decoded ahead of their page, side by side on the thread pool: while the preview shows a page,
// the pictures of the next page are read from the disk and decoded, and the page painter takes them from here when
// that page is painted (waiting for one still being decoded) instead of decoding them again. A picture is looked up
// by its file and quality and taken when it was decoded at least at the size its box needs on the device; a picture
// held in any other size is decoded afresh by the painter. The most recent pictures are kept, the older let go.
#include "common/PageDocument.h"

#include <QImage>

#include <memory>
#include <vector>

class PictureCache {
public:
    // Keeps at most `capacity` decoded pictures.
    explicit PictureCache(int capacity = 16);
    // Waits for the decodes still running.
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // Starts decoding `pictures` for a device of `dpiX` × `dpiY` (PagePainter::DecodePicture), each on the thread
    // pool, unless it is held or being decoded already at least at that size.
    void prefetch(const std::vector<PicturePageOp>& pictures, double dpiX, double dpiY);
    // The picture of `op` for a device of `dpiX` × `dpiY` when it is held (or being decoded: then it waits for it)
    // at least at the size its box needs there; a null image otherwise.
    QImage find(const PicturePageOp& op, double dpiX, double dpiY) const;
    // Lets every picture go (a page model whose files may have changed).
    void clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
