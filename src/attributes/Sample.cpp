/*
 * Lays out the help strip's three labels and two drag handles in twips, and raises the strip's
 * height to fit wrapped text. Two layouts are kept. m_userLayout comes from a width change
 * (SampleResized) or a splitter drag. m_layout is the one placed; fitExample derives it from
 * m_userLayout by widening the example pane toward its text. Every text, width or drag change ends
 * in place(), which sets the geometries and then runs fitHeight. The splitter frames report mouse
 * events through eventFilter, which clamps the dragged position and recomputes the layout.
 */
#include "attributes/Sample.h"

#include "common/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

using namespace AttributeEditor;

Sample::Sample(QWidget* parent)
    : QWidget(parent)
{
    for (int i = 0; i < 3; ++i) {
        ocxLabel[i] = new QLabel(this);
        ocxLabel[i]->setObjectName(QStringLiteral("ocxLabel%1").arg(i));
        ocxLabel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ocxLabel[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ocxLabel[i]->setWordWrap(true);
        // Plain text, so captions are shown exactly as given and never read as rich text.
        ocxLabel[i]->setTextFormat(Qt::PlainText);
    }
    const auto splitter = [this](const char* name) {
        auto* s = new QFrame(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setCursor(Qt::SizeHorCursor);
        // Lets each frame's press, move and release events reach eventFilter.
        s->installEventFilter(this);
        return s;
    };
    ocxSpliter1 = splitter("ocxSpliter1");
    ocxSpliter2 = splitter("ocxSpliter2");
    // 600 twips is the floor; fitHeight only ever raises the height above it.
    setMinimumHeight(twips::toPixels(kLeastHeight));
}

QFont Sample::Samp_LblFont0() const
{
    return ocxLabel[0]->font();
}

void Sample::setSamp_LblFont0(const QFont& font)
{
    ocxLabel[0]->setFont(font);
}

QFont Sample::Samp_LblFont1() const
{
    return ocxLabel[1]->font();
}

void Sample::setSamp_LblFont1(const QFont& font)
{
    ocxLabel[1]->setFont(font);
}

QFont Sample::Samp_LblFont2() const
{
    return ocxLabel[2]->font();
}

void Sample::setSamp_LblFont2(const QFont& font)
{
    ocxLabel[2]->setFont(font);
}

void Sample::setCaption(int pane, const QString& text)
{
    m_captions[pane] = text;
    QString shown = text;
    // Only the displayed copy gets LF breaks; m_captions keeps the CR LF text that Caption
    // returns.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ocxLabel[pane]->setText(shown);
    ocxLabel[pane]->setToolTip(shown);
}

QString Sample::Caption(int pane) const
{
    return pane >= 0 && pane < 3 ? m_captions[pane] : QString();
}

void Sample::SetDescription(const QVariant& text)
{
    setCaption(0, text.toString());
}

void Sample::SetDataType(const QVariant& dataType, const QVariant& length)
{
    setCaption(1, SampleDataTypeText(dataType.toString(), length.toInt()));
}

void Sample::SetSample(const QVariant& text)
{
    setCaption(2, SampleExampleText(text.toString()));
    fitExample();
}

void Sample::fitExample()
{
    // The example ("例：2016-04-01") may have no place to break: its pane is made as wide as its longest line, as far
    // as the description keeps its share (a longer example wraps, and the strip grows to hold it).
    const QLabel* pane = ocxLabel[2];
    int widest = 0;
    for (const QString& line : pane->text().split(QLatin1Char('\n')))
        widest = std::max(widest, pane->fontMetrics().horizontalAdvance(line));
    const QMargins margins = pane->contentsMargins();
    // Widest line plus left and right frame margins, twice the label margin, and one average
    // character of slack: e.g. 100 + 1 + 1 + 0 + 7 = 109 px.
    const int needed = widest + margins.left() + margins.right() + 2 * pane->margin() + pane->fontMetrics().averageCharWidth();
    m_layout = SampleWithExample(m_userLayout, widthTwips(), twips::fromPixels(needed) + 1);
    place();
}

int Sample::widthTwips() const
{
    return twips::fromPixels(width());
}

void Sample::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a new width lays the panes out anew; a new height (the strip fitted to its texts) keeps them.
    if (event->size().width() == event->oldSize().width()) {
        place();
        return;
    }
    // A new width rebuilds the user layout from the width alone, so splitter positions from an
    // earlier drag are replaced.
    m_userLayout = SampleResized(widthTwips());
    fitExample();
}

void Sample::place()
{
    const int h = height();
    const auto put = [h](QWidget* w, int left, int width) {
        // Every pane and splitter spans the strip's full height; only x and width come from the
        // layout.
        w->setGeometry(twips::toPixels(left), 0, twips::toPixels(width), h);
    };
    put(ocxLabel[0], m_layout.pane0Left, m_layout.pane0Width);
    put(ocxSpliter1, m_layout.splitter1Left, kSplitterWidth);
    put(ocxLabel[1], m_layout.pane1Left, m_layout.pane1Width);
    put(ocxSpliter2, m_layout.splitter2Left, kSplitterWidth);
    put(ocxLabel[2], m_layout.pane2Left, m_layout.pane2Width);
    // Run after the geometries are set, because heightForWidth depends on each pane's new width.
    fitHeight();
}

void Sample::fitHeight()
{
    // As high as the longest of the wrapped texts, so that no pane cuts its text.
    int needed = twips::toPixels(kLeastHeight);
    for (const QLabel* pane : ocxLabel) {
        // Empty or zero-width panes are skipped and do not raise the height.
        if (!pane->text().isEmpty() && pane->width() > 0)
            needed = std::max(needed, pane->heightForWidth(pane->width()));
    }
    if (needed != minimumHeight())
        setMinimumHeight(needed);
}

bool Sample::eventFilter(QObject* watched, QEvent* event)
{
    auto* splitter = qobject_cast<QFrame*>(watched);
    // Anything other than the two splitters goes to the base handler.
    if (splitter != ocxSpliter1 && splitter != ocxSpliter2)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_dragging = splitter;
            // Any press is consumed, but only the left button starts a drag; m_dragX is in the
            // splitter's own coordinates.
            m_dragX = int(e->position().x());
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dragging != splitter)
            return false;
        // The position is relative to the handle, which place() moves along with the drag.
        // Pressing at x 2 and moving to x 12 shifts it 10 px, and the next move again starts from
        // the press point inside the handle.
        const int offset = twips::fromPixels(int(static_cast<QMouseEvent*>(event)->position().x()) - m_dragX);
        int s1 = m_layout.splitter1Left;
        int s2 = m_layout.splitter2Left;
        if (splitter == ocxSpliter1)
            s1 = ClampSplitter1(s1 + offset, s2);
        else
            s2 = ClampSplitter2(s2 + offset, s1, widthTwips());
        m_layout = SampleLaidOut(widthTwips(), s1, s2);
        // The dragged layout also becomes the user layout, so a later height-only resize keeps it.
        m_userLayout = m_layout;
        place();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing any button ends the drag.
        m_dragging = nullptr;
        return true;
    default:
        // Other events are not consumed.
        return false;
    }
}
