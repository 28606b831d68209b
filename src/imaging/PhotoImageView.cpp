/*
 * Draws the editor's image in a scroll area and hands the mouse to the editor. Each imageChanged
 * or viewChanged signal from the editor recomputes the scroll ranges and repaints. After each
 * range update and each scroll, the bars' values go back to the editor as its scroll offset, so
 * the editor's mapping and the bars agree. Painting asks the editor for its mapping, image, region
 * and rubber band. Below 100 % it draws from a reduced copy that is kept until the image or the
 * zoom changes.
 */
#include "imaging/PhotoImageView.h"

#include "imaging/PhotoImageEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

PhotoImageView::PhotoImageView(PhotoImageEditor* editor, QWidget* parent)
    : QAbstractScrollArea(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("ocxLead"));
    setFrameShape(QFrame::NoFrame);
    // With tracking off, move events reach mouseMoveEvent only while a button is held.
    viewport()->setMouseTracking(false);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    connect(editor, &PhotoImageEditor::imageChanged, this, [this] { imageChanged(); });
    connect(editor, &PhotoImageEditor::viewChanged, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
}

void PhotoImageView::imageChanged()
{
    updateScrollBars();
    viewport()->update();
}

void PhotoImageView::updateScrollBars()
{
    const QRectF display = m_editor->mapping().display();
    // Rounded up so a fractional size still reaches its last pixel: a display 400.4 wide counts as
    // 401.
    const QSize shown(int(std::ceil(display.width())), int(std::ceil(display.height())));
    // Without scroll bars the view has its whole inner area: an image that fits it shows none (a bar shown for an
    // earlier zoom would otherwise narrow the area and keep itself and the other bar).
    const QSize whole = maximumViewportSize();
    const bool fits = shown.width() <= whole.width() && shown.height() <= whole.height();
    // An image that does not fit is measured against the viewport as it is now, with the bars
    // already taken out. For example, with a whole area of 500×400 and an image of 600×300, the
    // horizontal range is 600 minus the viewport width.
    const QSize area = fits ? whole : viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    // Clamped at 0: an image 800 wide in an area 500 wide scrolls over 0..300, and one narrower
    // than the area does not scroll.
    horizontalScrollBar()->setRange(0, qMax(0, shown.width() - area.width()));
    verticalScrollBar()->setRange(0, qMax(0, shown.height() - area.height()));
    // setRange pulls each bar's value into its new range, so the offset handed on here is already
    // valid for the new zoom.
    m_editor->setScrollOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

void PhotoImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // Emitted only after the bars match the new size, so a receiver sees the updated mapping.
    emit resized();
}

// The viewport's pixels are not shifted here. Everything is positioned through the editor's
// mapping, so the new offset goes to the editor and the whole viewport is repainted.
void PhotoImageView::scrollContentsBy(int, int)
{
    m_editor->setScrollOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    viewport()->update();
}

// Below 100 % the whole image is reduced once with smoothing; at 100 % and above the pixels are drawn as they are.
const QImage& PhotoImageView::shownImage()
{
    const QImage& image = m_editor->image();
    const int zoom = m_editor->zoom().zoom();
    if (zoom >= 100 || image.isNull())
        return image;
    // cacheKey changes whenever the image is altered or replaced, so an edit or a new zoom
    // rebuilds the copy. For example, a 1000×800 image at 25 % becomes 250×200.
    if (m_reducedKey != image.cacheKey() || m_reducedZoom != zoom) {
        // Kept at least one pixel: an image 3 wide at 10 % gives lround(0.3) = 0, which becomes 1.
        const QSize size(qMax(1, int(std::lround(image.width() * zoom / 100.0))),
                         qMax(1, int(std::lround(image.height() * zoom / 100.0))));
        m_reduced = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_reducedKey = image.cacheKey();
        m_reducedZoom = zoom;
    }
    return m_reduced;
}

void PhotoImageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QImage& image = m_editor->image();
    if (image.isNull())
        return;
    const ViewMapping mapping = m_editor->mapping();
    const QRectF display = mapping.display();
    const QImage& shown = shownImage();
    // The part of the image under the exposed area, drawn without smoothing.
    const QRectF target = display.intersected(QRectF(event->rect()));
    if (!target.isEmpty()) {
        // The exposed part in display coordinates, moved so that it is relative to the image's
        // top-left corner.
        const QRectF source = QRectF(target.topLeft() - display.topLeft(), target.size());
        // Turns display distances into pixels of the drawn image. A 1000-pixel image at 200 % has
        // a display 2000 wide, so the scale is 0.5. Below 100 % the reduced copy is about the
        // display's size, so the scale is near 1.
        const double scale = double(shown.width()) / display.width();
        painter.drawImage(target, shown,
                          QRectF(source.x() * scale, source.y() * scale, source.width() * scale,
                                 source.height() * scale));
    }

    // The marked region (or the one being marked) and the figure being dragged.
    auto frame = [&painter](const QRectF& rect) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        // Shrunk by one so a 1-pixel pen stays inside the rectangle. The dashed black line over
        // the solid white leaves white in its gaps, so the frame shows on both light and dark
        // pixels.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    };
    // A region still being marked is drawn in place of the one already marked.
    if (const std::optional<QRect> marking = m_editor->markingRegion())
        frame(mapping.toView(QRectF(*marking)));
    else if (m_editor->region())
        frame(mapping.toView(QRectF(*m_editor->region())));
    if (const auto band = m_editor->rubberBand()) {
        // XOR with white inverts the pixels under the figure. A rounded rectangle is dragged as a
        // plain rectangle.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF rect = QRectF(band->from, band->to).normalized();
        switch (band->kind) {
        case FigureKind::Line: painter.drawLine(band->from, band->to); break;
        case FigureKind::Rectangle:
        case FigureKind::RoundedRectangle: painter.drawRect(rect); break;
        case FigureKind::Ellipse: painter.drawEllipse(rect); break;
        }
    }
}

void PhotoImageView::mousePressEvent(QMouseEvent* event)
{
    // Positions are in viewport coordinates, and the editor maps them. Press and release pass the
    // button that changed, while move passes every held button.
    m_editor->mousePress(event->position(), event->button());
}

void PhotoImageView::mouseMoveEvent(QMouseEvent* event)
{
    m_editor->mouseMove(event->position(), event->buttons());
}

void PhotoImageView::mouseReleaseEvent(QMouseEvent* event)
{
    m_editor->mouseRelease(event->position(), event->button());
}
