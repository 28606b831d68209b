#include "delivery/LabelCanvas.h"

#include <QFontMetricsF>

// PageFont::font() is sized one twip to the pixel, so its metrics are twips whatever the device.

double LabelCanvas::textWidth(const QString& text) const
{
    return QFontMetricsF(m_font.font()).horizontalAdvance(text);
}

double LabelCanvas::textHeight(const QString& text) const
{
    const QFontMetricsF metrics(m_font.font());
    const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
    return metrics.height() * double(lines);
}

bool LabelCanvas::printText(const QString& text)
{
    const QPointF at = m_current;
    if (!drawText(at, text))
        return false;
    m_current = QPointF(0, at.y() + textHeight(text));
    return true;
}
