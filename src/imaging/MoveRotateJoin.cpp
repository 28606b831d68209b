/*
 * Keeps two photos on one white canvas and turns pointer and command input into changes of each
 * photo's Placement (centre, angle and scale in twips); pointer drags are committed at release.
 * setPhotos places both photos; a move only shifts a photo's rect, while a turn or a scaling
 * re-renders its bitmap from the source in render. Tunagi_Draw then composes both rendered bitmaps
 * onto the canvas, and DstZahyo recomputes the display corners that the hit tests read.
 * Before-states are stored in m_slot[0] when an edit starts; undo first copies the current state
 * into m_slot[1] so redo can return to it, and m_lastEdit tells DrawUndo which kind of edit to
 * reverse.
 */
#include "imaging/MoveRotateJoin.h"

#include "common/MessageSeam.h"
#include "common/Rounding.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The program has always turned degrees into radians with this value of π; the outlines and the hit tests keep it.
constexpr double kPi = 3.1415;

// The corners run top-left, top-right, bottom-right, bottom-left around the centre, the order
// IsShasin walks; for w = 300, h = 150 they are x {-150, 150, 150, -150} and y {-75, -75, 75, 75}.
MoveRotateJoin::Corners cornersOf(double w, double h)
{
    MoveRotateJoin::Corners c;
    c.x = {-w / 2, w / 2, w / 2, -w / 2};
    c.y = {-h / 2, -h / 2, h / 2, h / 2};
    return c;
}

// The size of a w × h image turned by `degrees` and enlarged to hold all of it.
QSizeF turnedSize(double w, double h, double degrees)
{
    if (degrees == 0)
        return {w, h};
    QTransform t;
    t.rotate(degrees);
    // mapRect returns the axis-aligned box that holds the turned rectangle: 100 × 50 turned by 90
    // degrees gives 50 × 100, turned by 45 degrees about 106.07 × 106.07.
    const QRectF r = t.mapRect(QRectF(0, 0, w, h));
    return {r.width(), r.height()};
}

int wholePixels(double value)
{
    // Rounds up, but a value within 1e-6 above a whole number (floating error from the turn) stays
    // at it: 106.07 gives 107, 200.0000001 gives 200; never below 1.
    return std::max(1, int(std::ceil(value - 1e-6)));
}

} // namespace

MoveRotateJoin::MoveRotateJoin(double tpp) : m_tpp(tpp) {}

void MoveRotateJoin::setPhotos(const QImage& photo0, const QImage& photo1)
{
    // Held at 3 bytes a pixel as the canvas is; an upright, unscaled photo is drawn from its source itself.
    m_source = {photo0.convertToFormat(QImage::Format_RGB888), photo1.convertToFormat(QImage::Format_RGB888)};
    // Sizes in twips at m_tpp per pixel; photo 1's top-left sits on photo 0's bottom-right corner.
    // With 640 × 480 and 800 × 600 pixels at 15 tpp the canvas is 1440 × 1080 pixels and photo 1's
    // centre is (15600, 11700) twips, pixel (1040, 780).
    const double w0 = photo0.width() * m_tpp, h0 = photo0.height() * m_tpp;
    const double w1 = photo1.width() * m_tpp, h1 = photo1.height() * m_tpp;
    setCanvas(w0 + w1, h0 + h1);
    placePhoto(0, m_source[0], w0 / 2, h0 / 2);
    placePhoto(1, m_source[1], w1 / 2 + w0, h1 / 2 + h0);
    m_layer = 0;
    m_selected = -1;
    // The canvas is composed first, then the display corners are computed for the current zoom;
    // tool modes, the saved flag and undo and redo all start cleared.
    Tunagi_Draw();
    refreshDisplay();
    m_trimArmed = m_rotateArmed = m_scaleGrip = m_dragging = false;
    m_saved = false;
    m_lastEdit = Edit::None;
    m_undoEnabled = m_redoEnabled = false;
}

// Starts the photo upright at scale 1 with its rendered bitmap equal to the source and its rect
// centred on (centreX, centreY); offsets are set only here and stay the unscaled, unturned source
// corners.
void MoveRotateJoin::placePhoto(int index, const QImage& source, double centreX, double centreY)
{
    Placement& p = m_place[index];
    m_rendered[index] = source.convertToFormat(QImage::Format_RGB888);
    p.renderedW = source.width() * m_tpp;
    p.renderedH = source.height() * m_tpp;
    p.offsets = cornersOf(p.renderedW, p.renderedH);
    p.centreX = centreX;
    p.centreY = centreY;
    p.scale = 1;
    p.angle = 0;
    p.rect = QRectF(centreX - p.renderedW / 2, centreY - p.renderedH / 2, p.renderedW, p.renderedH);
}

void MoveRotateJoin::setCanvas(double widthTwips, double heightTwips)
{
    // Twips are rounded half-even to whole pixels (at least 1), and m_canvasW/H are stored back
    // from those pixels, so the canvas size in twips is a multiple of tpp: 1000 twips at 15 tpp
    // gives 67 pixels and 1005 twips.
    const int w = std::max(1, RoundHalfEven(widthTwips / m_tpp));
    const int h = std::max(1, RoundHalfEven(heightTwips / m_tpp));
    m_canvas = QImage(w, h, QImage::Format_RGB888);
    m_canvas.fill(Qt::white);
    m_canvasW = w * m_tpp;
    m_canvasH = h * m_tpp;
}

void MoveRotateJoin::Tunagi_Draw()
{
    if (m_canvas.isNull())
        return;
    m_canvas.fill(Qt::white);
    QPainter painter(&m_canvas);
    // Source mode copies the bitmap's pixels as they are, without blending, so the photo drawn
    // second covers the first where they overlap; m_layer 0 draws photo 0 then photo 1, putting
    // photo 1 on top.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const std::array<int, 2> order = m_layer == 0 ? std::array<int, 2>{0, 1} : std::array<int, 2>{1, 0};
    for (int i : order) {
        const QRectF& r = m_place[i].rect;
        // Only the rect's top-left is used, rounded to pixels; the rendered bitmap already carries
        // the turn and the scale, so it is drawn unscaled.
        painter.drawImage(QPoint(RoundHalfEven(r.left() / m_tpp), RoundHalfEven(r.top() / m_tpp)), m_rendered[i]);
    }
}

void MoveRotateJoin::refreshDisplay()
{
    // The display corners depend on the zoom factor, so each zoom change refreshes both placements
    // before the hit tests run again.
    for (Placement& p : m_place)
        p.display = DstZahyo(p, m_factor);
}

void MoveRotateJoin::setZoom(double percent)
{
    m_factor = percent / 100.0;
    refreshDisplay();
}

MoveRotateJoin::Corners MoveRotateJoin::DstZahyo(const Placement& p, double factor)
{
    // The angle in radians, narrowed to float; for angle 0 the corners are not turned.
    const double a = float(p.angle * kPi / 180.0);
    Corners out;
    for (int k = 0; k < 4; ++k) {
        double x = p.offsets.x[k], y = p.offsets.y[k];
        if (a != 0) {
            // x' = x·cos − y·sin, y' = x·sin + y·cos, clockwise on screen where y grows downward:
            // corner (−150, −75) at 90 degrees, scale 1, centre (1000, 500) and factor 0.5 goes to
            // about (75, −150), then (1075, 350), then (537.5, 175).
            x = p.offsets.x[k] * std::cos(a) - p.offsets.y[k] * std::sin(a);
            y = p.offsets.x[k] * std::sin(a) + p.offsets.y[k] * std::cos(a);
        }
        out.x[k] = (x * p.scale + p.centreX) * factor;
        out.y[k] = (y * p.scale + p.centreY) * factor;
    }
    return out;
}

QPolygonF MoveRotateJoin::canvasCorners(int index) const
{
    // Factor 1 gives canvas twips; the placement's stored display corners are left untouched.
    const Corners c = DstZahyo(m_place[index], 1.0);
    QPolygonF poly;
    for (int k = 0; k < 4; ++k)
        poly << QPointF(c.x[k], c.y[k]);
    return poly;
}

QPolygonF MoveRotateJoin::outline() const
{
    if (m_selected < 0 || !m_outlineShown)
        return {};
    // Built from the current placement rather than p.display, which a drag does not update, so the
    // outline follows the centre, angle or scale while the drag runs; it is empty while
    // m_outlineShown is false.
    QPolygonF poly = canvasCorners(m_selected);
    for (QPointF& pt : poly)
        pt *= m_factor;
    return poly;
}

QRectF MoveRotateJoin::rubberBand() const
{
    if (!m_trimArmed || !m_dragging)
        return {};
    return QRectF(m_press, m_current).normalized();
}

int MoveRotateJoin::SenBun(double xa, double xb, double ya, double yb, double px, double py)
{
    // The sign of a cross product: a = (0, 0), b = (10, 0), p = (5, 5) gives v = 10 × 5 = 50 and
    // so 1; a point on the line through a and b gives 0.
    const double v = (ya - yb) * px + (xb - xa) * py + (xa * yb - xb * ya);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int MoveRotateJoin::IsShasin(const Corners& c, double px, double py)
{
    // Walks each edge from corner k back to corner k − 1 (3→2, 2→1, 1→0, 0→3). For corners in
    // cornersOf's order the centre gives −1 on every edge and a point above the top edge gives 1
    // on it, so side 1 of any edge means outside, while 0 (on an edge) counts as inside.
    for (int k = 3; k >= 0; --k) {
        const int j = k == 0 ? 3 : k - 1;
        if (SenBun(c.x[k], c.x[j], c.y[k], c.y[j], px, py) == 1)
            return 0;
    }
    return 1;
}

bool MoveRotateJoin::IsScale(const Corners& c, double px, double py)
{
    for (int k = 0; k < 4; ++k) {
        // A square of ±100 display twips around each corner, so its size on screen does not change
        // with the zoom; hovered also requires the point inside the photo, which leaves only the
        // part of each square inside it.
        if (c.x[k] - 100 <= px && px <= c.x[k] + 100 && c.y[k] - 100 <= py && py <= c.y[k] + 100)
            return true;
    }
    return false;
}

// ---- The pointer

void MoveRotateJoin::leftPressed(QPointF point)
{
    if (m_canvas.isNull())
        return;
    // m_last is the reference point of the incremental moves and turns in moved; m_press is the
    // fixed one of scaling and trimming.
    m_press = m_last = m_current = point;
    m_dragging = true;
    m_outlineShown = true;
    // A trim drag only records its start here; leftReleased does the trim.
    if (m_trimArmed)
        return;
    if (m_rotateArmed && m_selected >= 0) {
        // The angle before the turn, which undo restores; m_edited is the photo that undo acts on.
        m_slot[0].angle = m_place[m_selected].angle;
        m_edited = m_selected;
        return;
    }
    if (m_scaleGrip && m_selected >= 0) {
        m_slot[0].scale = m_place[m_selected].scale;
        m_edited = m_selected;
        return;
    }
    // leftReleased compares with this point to tell a click from a move.
    m_moveStart = point;
    // A press beyond the displayed canvas, to its right or below it, deselects.
    if (point.x() > displayedWidth() || point.y() > displayedHeight()) {
        deselect();
        return;
    }
    // The photo on top is tested first, so a press where both overlap picks the one seen: with
    // m_layer 0 photo 1 is on top.
    const std::array<int, 2> topFirst = m_layer == 0 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
    int hit = -1;
    for (int i : topFirst) {
        if (IsShasin(m_place[i].display, point.x(), point.y()) == 1) {
            hit = i;
            break;
        }
    }
    if (hit < 0) {
        deselect();
        return;
    }
    // select redraws and clears undo, so pressing the photo already selected keeps its undo.
    if (hit != m_selected)
        select(hit);
    // The centre before the move, for undo.
    m_slot[0].centreX = m_place[hit].centreX;
    m_slot[0].centreY = m_place[hit].centreY;
    m_edited = hit;
}

void MoveRotateJoin::moved(QPointF point)
{
    if (!m_dragging)
        return;
    // m_current feeds the trim rubber band even when nothing is selected.
    m_current = point;
    if (m_trimArmed || m_selected < 0)
        return;
    Placement& p = m_place[m_selected];
    if (m_rotateArmed) {
        // A horizontal travel equal to the photo's displayed width turns it 180 degrees: rect
        // width 6000 twips at factor 0.5 shows 3000, so 1500 display twips to the right add 90
        // degrees and to the left subtract them.
        p.angle += (point.x() - m_last.x()) / (p.rect.width() * m_factor) * 180.0;
        m_last = point;
        return;
    }
    if (m_scaleGrip) {
        const double shown = p.rect.width() * m_factor;
        // Measured from the press point, not incrementally, and doubled since both sides move;
        // outside the photo's corners as they were at the press the photo grows, inside it
        // shrinks. Shown 3000 with the pointer 600 from the press outside gives (3000 + 1200) /
        // 3000 = 1.4, which becomes the scale outright.
        const double dx = 2 * std::abs(point.x() - m_press.x());
        const bool inside = IsShasin(p.display, point.x(), point.y()) == 1;
        const double factor = (shown + (inside ? -dx : dx)) / shown;
        // A factor of 0 or less hides the outline and keeps the last positive scale.
        m_outlineShown = factor > 0;
        if (factor > 0)
            p.scale = factor;
        return;
    }
    // Moves only while the pointer is strictly inside the displayed canvas; outside, m_last is not
    // updated, so coming back in moves the photo by the whole distance from the last inside point.
    // Dividing by m_factor turns display twips into canvas twips.
    if (point.x() > 0 && point.x() < displayedWidth() && point.y() > 0 && point.y() < displayedHeight()) {
        p.centreX += (point.x() - m_last.x()) / m_factor;
        p.centreY += (point.y() - m_last.y()) / m_factor;
        m_last = point;
    }
}

MoveRotateJoin::Pointer MoveRotateJoin::hovered(QPointF point)
{
    // Cleared on every hover, so the grip holds only while the pointer rests on a corner;
    // leftPressed reads it at the next press.
    m_scaleGrip = false;
    if (m_trimArmed || m_rotateArmed || m_selected < 0)
        return Pointer::Default;
    const Corners& c = m_place[m_selected].display;
    if (IsShasin(c, point.x(), point.y()) == 1 && IsScale(c, point.x(), point.y())) {
        m_scaleGrip = true;
        return Pointer::Sizing;
    }
    return Pointer::Default;
}

void MoveRotateJoin::leftReleased(QPointF point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_outlineShown = true;
    m_current = point;
    if (m_trimArmed) {
        // A band with no width or no height trims nothing and leaves trim armed.
        if (point.x() == m_press.x() || point.y() == m_press.y())
            return;
        trim(point);
        return;
    }
    if (m_selected < 0)
        return;
    if (m_rotateArmed) {
        // The turn is rendered only now; during the drag only the angle and the outline changed.
        DrawKaiten(m_edited);
        m_rotateArmed = false;
        editDone(Edit::Rotate);
        return;
    }
    if (m_scaleGrip) {
        DrawScale(m_edited);
        m_scaleGrip = false;
        editDone(Edit::Scale);
        return;
    }
    // A release at the press point is a click and records no edit.
    if (point == m_moveStart)
        return;
    // Commits the centre changed during the drag into the rect, the display corners and the
    // canvas.
    DrawMove(m_selected);
    editDone(Edit::Move);
}

bool MoveRotateJoin::rightPressed()
{
    if (!m_undoEnabled)
        return false;
    undo();
    return true;
}

// ---- Edits

void MoveRotateJoin::editDone(Edit kind)
{
    // Only one level: a new edit replaces the last one and turns redo off.
    m_lastEdit = kind;
    m_saved = false;
    enableUndo();
}

void MoveRotateJoin::select(int index)
{
    m_selected = index;
    // Selecting another photo clears undo and redo, as deselect does.
    Tunagi_Draw();
    disableUndoRedo();
}

void MoveRotateJoin::deselect()
{
    m_selected = -1;
    disableUndoRedo();
}

void MoveRotateJoin::disableUndoRedo()
{
    m_undoEnabled = m_redoEnabled = false;
}

void MoveRotateJoin::enableUndo()
{
    m_undoEnabled = true;
    m_redoEnabled = false;
}

void MoveRotateJoin::DrawMove(int index)
{
    Placement& p = m_place[index];
    // The rect keeps its size and is re-centred on the new centre.
    p.rect.moveTopLeft(QPointF(p.centreX - p.rect.width() / 2, p.centreY - p.rect.height() / 2));
    p.display = DstZahyo(p, m_factor);
    Tunagi_Draw();
}

void MoveRotateJoin::DrawKaiten(int index)
{
    render(index, true);
}

void MoveRotateJoin::DrawScale(int index)
{
    render(index, false);
}

void MoveRotateJoin::render(int index, bool scaleFirst)
{
    Placement& p = m_place[index];
    // The extent of the outline before the new bitmap is made; the bitmap's top-left is placed at
    // its smallest x and y rather than re-centred on centreX and centreY.
    const QPolygonF corners = canvasCorners(index);
    double minX = std::numeric_limits<double>::max(), minY = minX;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        minY = std::min(minY, c.y());
    }
    const QImage& src = m_source[index];
    const double w = src.width(), h = src.height();
    // The angle in hundredths of a degree, as the turn has always been given; a whole turn is no turn.
    const double degrees = (RoundHalfEven(p.angle * 100) % 36000) / 100.0;
    double sx, sy;
    QSize target;
    // Turning: the source is first scaled to whole pixels, then the box of the turned, scaled size
    // is rounded up; 640 × 480 at scale 0.5 and 90 degrees gives 320 × 240, turned 240 × 320,
    // target 240 × 320, sx = sy = 0.5.
    if (scaleFirst) {
        const double sw = std::max(1, RoundHalfEven(w * p.scale)), sh = std::max(1, RoundHalfEven(h * p.scale));
        sx = sw / w;
        sy = sh / h;
        const QSizeF turned = turnedSize(sw, sh, degrees);
        target = QSize(wholePixels(turned.width()), wholePixels(turned.height()));
    } else {
        const QSizeF turned = turnedSize(w, h, degrees);
        target = QSize(std::max(1, RoundHalfEven(turned.width() * p.scale)),
                       std::max(1, RoundHalfEven(turned.height() * p.scale)));
        sx = target.width() / turned.width();
        sy = target.height() / turned.height();
    }
    // The last rendering is not needed to make the next one (that starts from the source): let it go first.
    m_rendered[index] = QImage();
    // An upright bitmap at the source's size is the source itself, converted, not redrawn.
    if (degrees == 0 && target == src.size()) {
        m_rendered[index] = src.convertToFormat(QImage::Format_RGB888);
    } else {
        QImage out(target, QImage::Format_RGB888);
        out.fill(Qt::white);
        QTransform t;
        // QTransform applies the last call first: a source point is moved so the source's centre
        // is at the origin, then scaled and turned in the order chosen above, then moved to the
        // target's centre.
        t.translate(target.width() / 2.0, target.height() / 2.0);
        if (scaleFirst) {
            t.rotate(degrees);
            t.scale(sx, sy);
        } else {
            t.scale(sx, sy);
            t.rotate(degrees);
        }
        t.translate(-w / 2, -h / 2);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(t);
        painter.drawImage(QPointF(0, 0), src);
        painter.end();
        m_rendered[index] = out;
    }
    // The rect takes the new bitmap's size; offsets and scale stay as they are.
    p.renderedW = m_rendered[index].width() * m_tpp;
    p.renderedH = m_rendered[index].height() * m_tpp;
    p.rect = QRectF(minX, minY, p.renderedW, p.renderedH);
    p.display = DstZahyo(p, m_factor);
    Tunagi_Draw();
}

void MoveRotateJoin::trim(QPointF release)
{
    // The rectangle within the canvas; one lying wholly outside cuts nothing.
    const QRectF band = QRectF(m_press, release).normalized();
    // The band is turned from display into canvas twips and clipped to the canvas.
    const QRectF inCanvas = QRectF(band.left() / m_factor, band.top() / m_factor, band.width() / m_factor,
                                   band.height() / m_factor)
                                .intersected(QRectF(0, 0, m_canvasW, m_canvasH));
    // Less than one pixel either way: trim is disarmed and no edit is recorded.
    if (inCanvas.width() < m_tpp || inCanvas.height() < m_tpp) {
        m_trimArmed = false;
        return;
    }
    Slot& s = m_slot[0];
    // The canvas size and both centres before the trim, for undo.
    s.canvasW = m_canvasW;
    s.canvasH = m_canvasH;
    for (int i = 0; i < 2; ++i) {
        s.centresX[i] = m_place[i].centreX;
        s.centresY[i] = m_place[i].centreY;
    }
    setCanvas(inCanvas.width(), inCanvas.height());
    // The photos shift by the band's top-left, truncated to whole twips, so what lay under the
    // band starts at the new origin: a band from (1500.7, 300) shifts them by (1500, 300).
    const double dx = std::trunc(inCanvas.left()), dy = std::trunc(inCanvas.top());
    for (Placement& p : m_place) {
        p.centreX -= dx;
        p.centreY -= dy;
        // The rect is rebuilt around the shifted centre with the rendered size.
        p.rect.moveTopLeft(QPointF(p.centreX - p.renderedW / 2, p.centreY - p.renderedH / 2));
    }
    refreshDisplay();
    Tunagi_Draw();
    m_trimArmed = false;
    editDone(Edit::Trim);
}

void MoveRotateJoin::armRotate()
{
    // Needs a selected photo and turns trim off; with the last edit set to None, DrawUndo has
    // nothing to take back.
    if (m_selected < 0)
        return;
    m_rotateArmed = true;
    m_trimArmed = false;
    m_lastEdit = Edit::None;
    m_undoEnabled = false;
}

void MoveRotateJoin::armTrim()
{
    // The canvas is redrawn without a selection and undo is switched off before trim is armed.
    m_selected = -1;
    Tunagi_Draw();
    m_lastEdit = Edit::None;
    m_undoEnabled = false;
    m_trimArmed = true;
    m_rotateArmed = false;
}

void MoveRotateJoin::swapLayers()
{
    if (m_canvas.isNull())
        return;
    // Toggling is its own inverse, which DrawUndo uses for both undo and redo.
    m_layer = 1 - m_layer;
    Tunagi_Draw();
    editDone(Edit::Layer);
}

void MoveRotateJoin::moveBy(Arrow arrow, const QString& amount)
{
    if (m_selected < 0)
        return;
    bool ok = false;
    const double value = amount.trimmed().toDouble(&ok);
    // Accepts finite numbers from −32768.5 to 32767.5 inclusive, after trimming spaces; anything
    // else shows the warning and changes nothing.
    if (!ok || !std::isfinite(value) || value < -32768.5 || value > 32767.5) {
        MsgBox(QString::fromUtf8(kMoveAmountMessage), MB::OKOnly | MB::Exclamation);
        return;
    }
    // Whole pixels turned into twips: "100" with Right at 15 tpp adds 1500 twips to centreX.
    const int n = RoundHalfEven(value);
    Placement& p = m_place[m_selected];
    // The centre before the move, for undo, as leftPressed stores it.
    m_slot[0].centreX = p.centreX;
    m_slot[0].centreY = p.centreY;
    m_edited = m_selected;
    switch (arrow) {
    case Arrow::Up: p.centreY -= n * m_tpp; break;
    case Arrow::Down: p.centreY += n * m_tpp; break;
    case Arrow::Left: p.centreX -= n * m_tpp; break;
    case Arrow::Right: p.centreX += n * m_tpp; break;
    }
    DrawMove(m_selected);
    editDone(Edit::Move);
}

// ---- Undo and redo

void MoveRotateJoin::undo()
{
    // Direction 0 reads the before-state in m_slot[0], direction 1 the after-state in m_slot[1];
    // one of undo and redo is enabled afterwards.
    m_undoDirection = 0;
    DrawUndo();
    m_redoEnabled = true;
    m_undoEnabled = false;
}

void MoveRotateJoin::redo()
{
    m_undoDirection = 1;
    DrawUndo();
    m_redoEnabled = false;
    m_undoEnabled = true;
}

void MoveRotateJoin::DrawUndo()
{
    const bool undoing = m_undoDirection == 0;
    const Slot& from = m_slot[m_undoDirection];
    if (m_lastEdit == Edit::Trim) {
        UndoTrim();
        return;
    }
    // Layer swaps need no slot: undo and redo both toggle back.
    if (m_lastEdit == Edit::Layer) {
        m_layer = 1 - m_layer;
        Tunagi_Draw();
        return;
    }
    // Nothing to reverse when no photo edit was recorded.
    if (m_edited < 0 || m_lastEdit == Edit::None)
        return;
    Placement& p = m_place[m_edited];
    switch (m_lastEdit) {
    case Edit::Rotate:
        // Undoing first keeps the current angle for redo; both directions then restore from their
        // slot and re-render from the source.
        if (undoing)
            m_slot[1].angle = p.angle;
        p.angle = m_slot[m_undoDirection].angle;
        DrawKaiten(m_edited);
        break;
    case Edit::Scale:
        if (undoing)
            m_slot[1].scale = p.scale;
        p.scale = m_slot[m_undoDirection].scale;
        DrawScale(m_edited);
        break;
    case Edit::Move:
        if (undoing) {
            m_slot[1].centreX = p.centreX;
            m_slot[1].centreY = p.centreY;
        }
        p.centreX = from.centreX;
        p.centreY = from.centreY;
        DrawMove(m_edited);
        break;
    default: break;
    }
}

void MoveRotateJoin::UndoTrim()
{
    // Undoing keeps the trimmed canvas size and centres in m_slot[1] for redo.
    if (m_undoDirection == 0) {
        Slot& keep = m_slot[1];
        keep.canvasW = m_canvasW;
        keep.canvasH = m_canvasH;
        for (int i = 0; i < 2; ++i) {
            keep.centresX[i] = m_place[i].centreX;
            keep.centresY[i] = m_place[i].centreY;
        }
    }
    const Slot& s = m_slot[m_undoDirection];
    // The stored sizes are whole-pixel multiples of tpp, so setCanvas restores them exactly; the
    // rendered bitmaps stay and only the positions change.
    setCanvas(s.canvasW, s.canvasH);
    for (int i = 0; i < 2; ++i) {
        Placement& p = m_place[i];
        p.centreX = s.centresX[i];
        p.centreY = s.centresY[i];
        p.rect.moveTopLeft(QPointF(p.centreX - p.renderedW / 2, p.centreY - p.renderedH / 2));
    }
    refreshDisplay();
    Tunagi_Draw();
}
