#pragma once
// The points of the point-pair joined-photo editor: the start and end points on the left and the right photo, the
// pick cycle (left start, left end, right start, right end, and round again), and the eight point boxes that follow
// the pointer until a click fixes a point. The user may also type into the boxes.
#include "imaging/PointPairJoin.h"

#include <QString>

#include <array>
#include <optional>

class PointPairPicks {
public:
    enum Display { Left = 0, Right = 1, Result = 2 };

    PointPairPicks() { clear(); }

    // The pick state: the point the next accepted click sets (0 left start, 1 left end, 2 right start, 3 right end).
    int pickState() const { return m_state; }
    // A double click on point box k: that point is picked next.
    void setPickState(int k) { m_state = k & 3; }
    // The prompt of the status bar.
    QString prompt() const;

    // The pointer over a display at image coordinates (x, y): the boxes of the point being picked follow it when the
    // display takes part in the current pick. Nothing with the right button down.
    void pointerMoved(Display display, double x, double y, bool rightDown);
    // A click on a display; true when it fixed a point (the pick moves on).
    bool clicked(Display display, bool rightButton);
    // The display clicked last (-1 none): the toolbar's zoom acts on it.
    int lastDisplayClicked() const { return m_lastClicked; }
    void forgetLastClicked() { m_lastClicked = -1; }

    // "座標クリア": all boxes "0", the pick back to the left start.
    void clear();
    // The boxes: X and Y of point k.
    QString x(int k) const { return m_x[k]; }
    QString y(int k) const { return m_y[k]; }
    void setX(int k, const QString& text) { m_x[k] = text; }
    void setY(int k, const QString& text) { m_y[k] = text; }
    // The four points when every box holds a number and no point stands at (0, 0), which counts as unset.
    std::optional<PointPairJoin::Points> points() const;

private:
    int m_state = 0;
    bool m_armed = false;
    int m_lastClicked = -1;
    std::array<QString, 4> m_x, m_y;
};
