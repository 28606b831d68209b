#pragma once
// The canvas view of the move-and-rotate joined-photo editor: the canvas at the zoom, the selected photo's outline
// with its red corner grips and the trim's rubber band painted over it (never into the canvas). Pointer positions
// go to the rules in display twips. While a drag runs only narrow bands along the old and the new outline (and
// rubber band) are painted again, so a pointer move costs the outline's length, not the view's area.
#include <QPolygonF>
#include <QRegion>
#include <QWidget>

class MoveRotateJoin;

class JoinCanvasView : public QWidget {
    Q_OBJECT
public:
    JoinCanvasView(MoveRotateJoin& join, double screenTpp, QWidget* parent = nullptr);
    // Takes the canvas's size at the join's zoom and repaints.
    void refresh();
    // Repaints what a change of the outline or the rubber band touches (a pointer move during a drag).
    void outlineChanged();
    // The region painted by the last outlineChanged(), in widget pixels.
    const QRegion& lastOutlineRegion() const { return m_lastRegion; }
    QPointF toDisplay(QPointF pixel) const { return pixel * m_tpp; }

signals:
    void leftPressed(QPointF display);
    void moved(QPointF display, bool leftDown);
    void leftReleased(QPointF display);
    void rightPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The outline and the rubber band as drawn, in widget pixels.
    QPolygonF shownOutline() const;
    QPolygonF shownBand() const;
    // Narrow bands along the edges of a closed polygon (the grips included).
    QRegion bandsAlong(const QPolygonF& polygon) const;

    MoveRotateJoin& m_join;
    double m_tpp;
    QPolygonF m_drawnOutline;
    QPolygonF m_drawnBand;
    QRegion m_lastRegion;
};
