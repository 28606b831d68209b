/*
 * Draws the label into an off-screen image only when redraw is called, and paints that image with
 * a border in paint events. The canvas maps the box's 6600 scale units onto its logical size.
 */
#include "delivery/LabelPreviewBox.h"

#include "delivery/PainterLabelCanvas.h"

#include "common/Twips.h"

#include <QPainter>

LabelPreviewBox::LabelPreviewBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pic_Preview"));
    const int side = twips::toPixels(kSizeTwips);
    setFixedSize(side, side);
    setAutoFillBackground(false);
}

void LabelPreviewBox::redraw(const std::function<void(LabelCanvas&)>& draw)
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels and carries the device pixel ratio, so drawing in
    // logical coordinates stays sharp. At ratio 2, for example, it has four times the pixels.
    m_picture = QImage(size() * ratio, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::white);
    {
        QPainter painter(&m_picture);
        const QRectF box(QPointF(0, 0), QSizeF(size()));
        PainterLabelCanvas canvas(painter, PainterLabelCanvas::BoxTransform(box, kScaleUnits, kScaleUnits));
        if (draw)
            draw(canvas);
    }
    update();
}

void LabelPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        painter.drawImage(QPointF(0, 0), m_picture);
    // The border is drawn over the picture and inset by one pixel, so that its right and bottom
    // edges fall inside the widget.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
