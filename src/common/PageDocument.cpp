/*
 * Holds the small behaviours of the page model: it splits and joins the three-part header and
 * footer text, appends pages, and finds the tagged picture under a point by walking a page's
 * operations from the last drawn back to the first.
 */
#include "common/PageDocument.h"

void PageBand::setText(const QString& threePart)
{
    // QStringList::value gives "" for a missing part, so "a" sets left only and "a|b" leaves right
    // empty. In "a|b|c|d" the fourth part is dropped.
    const QStringList parts = threePart.split(QLatin1Char('|'));
    left = parts.value(0);
    centre = parts.value(1);
    right = parts.value(2);
}

QString PageBand::text() const
{
    // A lone left part with no '|' in it is returned bare, so setText(text()) gives back the same
    // parts.
    if (centre.isEmpty() && right.isEmpty() && !left.contains(QLatin1Char('|')))
        return left;
    return left + QLatin1Char('|') + centre + QLatin1Char('|') + right;
}

Page& PageDocument::newPage()
{
    // The returned reference is good only until the next page is added, since emplace_back may
    // move the vector's pages.
    pages.emplace_back();
    return pages.back();
}

QString PageDocument::TagAt(int index, const QPointF& point) const
{
    if (index < 0 || index >= pageCount())
        return {};
    const std::vector<PageOp>& ops = pages[static_cast<size_t>(index)].ops;
    // Walks backwards so that, of overlapping boxes, the picture drawn last (the one on top) wins.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        const auto* picture = std::get_if<PicturePageOp>(&*it);
        if (picture && !picture->tag.isEmpty() && picture->box.contains(point))
            return picture->tag;
    }
    return {};
}
