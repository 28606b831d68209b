#pragma once
// The sheet picture of the position editor: the printable A4 area (Shape3, white) with the red hatched circle of
// label 1 (Shape1) and the green hatched circle of label 2 (Shape2). Positions are the editor's twips (15 to the
// pixel); pointer presses, moves and releases are reported in them.
#include "delivery/LabelPositions.h"

#include <QPointF>
#include <QWidget>

#include <array>

class LabelSheetView : public QWidget {
    Q_OBJECT
public:
    explicit LabelSheetView(QWidget* parent = nullptr);

    // The circles' diameter in twips.
    static constexpr double kCircleTwips = 2556;

    const PositionSheet& sheet() const { return m_sheet; }
    // The top left corner of label 1's or label 2's circle (index 0 or 1), in twips.
    QPointF shape(int index) const { return m_shapes[size_t(index)]; }
    void setShapeLeft(int index, double left);
    void setShapeTop(int index, double top);
    bool shapeVisible(int index) const { return m_visible[size_t(index)]; }
    void setShapeVisible(int index, bool visible);
    // True when `point` (twips) lies inside the circle (nearer its centre than its radius).
    bool insideShape(int index, const QPointF& point) const;

signals:
    void pressed(const QPointF& twips);
    void moved(const QPointF& twips);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PositionSheet m_sheet;
    std::array<QPointF, 2> m_shapes{};
    std::array<bool, 2> m_visible{true, true};
};
