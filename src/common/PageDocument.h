#pragma once
// The page model every print of the program is drawn into: pages of drawing operations in drawing order, each page
// with its header and footer, on a paper of one size and margins. All lengths are twips from the paper's top left
// corner. A layout (album pages, labels, check results) fills a document; one PagePainter (common/PagePainter.h)
// paints its pages onto any device: a preview, a printer, a PDF writer. Document writers (Word, print jobs) read the
// operations as they are.
//
// Pictures are named by their file, not held: a painter decodes each picture while its page is painted, at the
// size its box has on the device, and lets it go after the page. Only a document read back from a stored print job
// carries its pictures' encoded bytes.
#include "common/PageFont.h"
#include "common/ShownImage.h"

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <variant>
#include <vector>

// A picture file drawn into a box (the box already has the picture's proportions).
struct PicturePageOp {
    QString file;
    QRectF box;
    // The name the page looks the picture up by (a right click in the preview); "" for none.
    QString tag;
    // The picture is decoded at most at its own pixel size times this factor (0 < quality <= 1); 1 keeps its detail
    // up to the device's resolution.
    double quality = 1;
    // The picture's encoded bytes when the page carries it (a page read back from a print job); the picture is then
    // decoded from these and `file` only names where it came from.
    QByteArray data;
    // Whose file `file` is: a picture of an album is opened as the album's files are (a link leading out of its files
    // folder is not followed), common/ShownImage.h.
    ImageFileOf of = ImageFileOf::Anywhere;
};

// One line of text; `at` is the top left corner of the line (the baseline lies the font's ascent below it).
struct TextPageOp {
    QPointF at;
    QString text;
    PageFont font;
    QColor colour = Qt::black;
};

// A straight line.
struct LinePageOp {
    QPointF from;
    QPointF to;
};

// The outline of a rectangle given by two opposite corners (in any order), filled with `fill` first when that
// colour is valid (the shaded header row of a table).
struct RectanglePageOp {
    QPointF from;
    QPointF to;
    QColor fill;
};

using PageOp = std::variant<PicturePageOp, TextPageOp, LinePageOp, RectanglePageOp>;

// A header or a footer: three parts, left-aligned at the left margin, centred between the margins and right-aligned
// at the right margin; a part may hold several lines ("\n"). A header's first line stands `distance` twips below the
// paper's top edge, a footer's last line ends `distance` twips above its bottom edge; a distance of 0 centres the
// text in the top or bottom margin.
struct PageBand {
    QString left;
    QString centre;
    QString right;
    PageFont font;
    QColor colour = Qt::black;
    double distance = 0;

    bool isEmpty() const { return left.isEmpty() && centre.isEmpty() && right.isEmpty(); }
    // The parts of a text in three-part form, "left|centre|right"; a text without "|" is the left part alone.
    void setText(const QString& threePart);
    QString text() const;
};

struct Page {
    std::vector<PageOp> ops;
    PageBand header;
    PageBand footer;
};

class PageDocument {
public:
    // The paper (orientation applied) and its margins.
    QSizeF paperSize;
    QMarginsF margins;
    std::vector<Page> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // No pages (the paper stays).
    void clear() { pages.clear(); }
    // Appends an empty page and gives it.
    Page& newPage();
    // The tag of the picture at `point` (twips) on page `index` (from 0): of the pictures whose box holds the point,
    // the one drawn last; "" when none or for a page out of range.
    QString TagAt(int index, const QPointF& point) const;
};
