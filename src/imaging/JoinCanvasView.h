#pragma once
// The canvas view of the move-and-rotate joined-photo editor: the canvas at the zoom, the selected photo's outline
// with its red corner grips and the trim's rubber band painted over it (never into the canvas). Pointer positions
// go to the rules in display twips.
#include <QWidget>

class MoveRotateJoin;

class JoinCanvasView : public QWidget {
    Q_OBJECT
public:
    JoinCanvasView(MoveRotateJoin& join, double screenTpp, QWidget* parent = nullptr);
    // Takes the canvas's size at the join's zoom and repaints.
    void refresh();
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
    MoveRotateJoin& m_join;
    double m_tpp;
};
