/*
 * Calculates the largest whole percentage at which the image fits the view, then steps through
 * ZoomSteps from that point. fit stores that percentage and resets the zoom to it. m_index tracks
 * the last step below the fit value, so zoomIn and zoomOut move from the fit value to the steps
 * around it.
 */
#include "imaging/EditorZoom.h"

#include <cmath>

int EditorZoom::FitZoomFor(const QSize& view, const QSize& image)
{
    const double W = view.width();
    const double H = view.height();
    const double w = image.width();
    const double h = image.height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return 100;
    // Example: for an 800x600 view and a 1600x1600 image, 800 is more than 600, so the height
    // limits the zoom: floor(37.5) gives 37.
    if (W * h / w <= H)
        return static_cast<int>(std::floor(100.0 * W / w));
    return static_cast<int>(std::floor(100.0 * H / h));
}

void EditorZoom::fit(const QSize& view, const QSize& image)
{
    m_fitZoom = qMax(1, FitZoomFor(view, image));
    zoomOff();
}

void EditorZoom::zoomOff()
{
    m_zoom = m_fitZoom;
    indexBelowFit();
}

void EditorZoom::indexBelowFit()
{
    m_index = 0;
    for (int i = 0; i < int(ZoomSteps.size()); ++i) {
        if (ZoomSteps[i] < m_fitZoom)
            m_index = i;
    }
}

void EditorZoom::zoomIn()
{
    const int last = int(ZoomSteps.size()) - 1;
    if (m_index >= last)
        return;
    ++m_index;
    // When the fit value lands exactly on the next step, that step is skipped so that zooming in
    // always changes the zoom.
    if (m_zoom == ZoomSteps[m_index] && m_index < last)
        ++m_index;
    m_zoom = ZoomSteps[m_index];
}

void EditorZoom::zoomOut()
{
    // Starting from a fit value between two steps, the index is not decreased, so zooming out goes
    // to the step just below it.
    if (m_index > 0 && m_zoom == ZoomSteps[m_index])
        --m_index;
    m_zoom = ZoomSteps[m_index];
}

QString EditorZoom::statusText() const
{
    return QStringLiteral("表示倍率 = ") + QString::number(m_zoom) + QStringLiteral(" %");
}
