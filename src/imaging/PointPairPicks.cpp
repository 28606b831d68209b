/*
 * Holds the pick state and the eight coordinate boxes as text. pointerMoved writes the rounded
 * pointer position into the boxes of the point being picked and arms the next click. clicked fixes
 * that point and moves the state on cyclically. points parses the boxes back into numbers for
 * PointPairJoin.
 */
#include "imaging/PointPairPicks.h"

#include "common/Rounding.h"

#include <cmath>

QString PointPairPicks::prompt() const
{
    static const std::array<QString, 4> prompts = {
        QStringLiteral("左側画像の始点を指定して下さい"), QStringLiteral("左側画像の終点を指定して下さい"),
        QStringLiteral("右側画像の始点を指定して下さい"), QStringLiteral("右側画像の終点を指定して下さい")};
    return prompts[m_state];
}

void PointPairPicks::pointerMoved(Display display, double x, double y, bool rightDown)
{
    // m_state / 2 is 0 for the left start and end (states 0, 1) and 1 for the right ones (2, 3),
    // matching Display Left = 0 and Right = 1.
    if (rightDown || display == Result || m_state / 2 != int(display))
        return;
    m_x[m_state] = QString::number(RoundHalfEven(x));
    m_y[m_state] = QString::number(RoundHalfEven(y));
    m_armed = true;
}

bool PointPairPicks::clicked(Display display, bool rightButton)
{
    // Recorded before the checks, so even a rejected click picks the display for zoom.
    m_lastClicked = display;
    // m_armed makes a click count only after the pointer has moved over the right display since
    // the last fixed point.
    if (rightButton || display == Result || m_state / 2 != int(display) || !m_armed)
        return false;
    m_armed = false;
    // & 3 wraps state 3 back to 0.
    m_state = (m_state + 1) & 3;
    return true;
}

void PointPairPicks::clear()
{
    m_x.fill(QStringLiteral("0"));
    m_y.fill(QStringLiteral("0"));
    m_state = 0;
    m_armed = false;
}

std::optional<PointPairJoin::Points> PointPairPicks::points() const
{
    std::array<QPoint, 4> p;
    for (int k = 0; k < 4; ++k) {
        bool okX = false, okY = false;
        const double x = m_x[k].trimmed().toDouble(&okX);
        const double y = m_y[k].trimmed().toDouble(&okY);
        // The 1e9 bound keeps the rounded values inside int.
        if (!okX || !okY || std::abs(x) > 1e9 || std::abs(y) > 1e9)
            return std::nullopt;
        p[k] = QPoint(RoundHalfEven(x), RoundHalfEven(y));
        if (p[k].isNull())
            return std::nullopt;
    }
    return PointPairJoin::Points{p[0], p[1], p[2], p[3]};
}
