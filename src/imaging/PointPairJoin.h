#pragma once
// The join of the point-pair joined-photo editor: the right photo turned, scaled and moved so that its start and end
// points land on the left photo's start and end points (a similarity transform), both drawn on a white result that
// is the bounding box of the two, the left photo over the right one. The left photo keeps its scale.
#include <QImage>
#include <QPoint>
#include <QTransform>

#include <functional>
#include <optional>

class PointPairJoin {
public:
    // The largest result: a side of 32,767 pixels and 200 million pixels in all.
    static constexpr int kMaxSide = 32767;
    static constexpr qint64 kMaxPixels = 200000000;

    struct Points {
        QPoint leftStart, leftEnd, rightStart, rightEnd;
    };
    // Where the two photos go in the result.
    struct Layout {
        QSize size;          // the result's pixel size
        QPoint leftOffset;   // the left photo's top-left corner in the result
        QTransform right;    // right-photo pixel coordinates → result coordinates
    };

    // The layout for photos of these sizes; none for a point pair of zero length or a result too large.
    static std::optional<Layout> layout(const QSize& left, const QSize& right, const Points& points);
    // The joined image (24 bits, white background); a null image when the layout fails. `progress` hears 0 to 100.
    static QImage join(const QImage& left, const QImage& right, const Points& points,
                       const std::function<void(int)>& progress = {});
};
