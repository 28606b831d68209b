#pragma once
// The header and footer texts of the check result sheet in their print markup, and their drawing onto a page of the
// page model. The markup: "/fz" and a size in points between double quotes sets the font size, "/l", "/c" and "/r"
// put the text that follows at the left margin, centred between the margins or at the right margin, "/fb1" and
// "/fb0" switch bold on and off, "/fu1" and "/fu0" underline (read, not drawn), "/n" starts a new line and "/p" stands
// for the page number. A setting holds until it is changed, over line ends too. A line is as high as its largest
// font; a line without text takes the height of the font in force; the empty line after a closing "/n" is not
// drawn.
#include "common/PageDocument.h"
#include "common/PageFont.h"

#include <QList>
#include <QString>

struct PrintMarkupRun {
    QString text;
    PageFont font;
};

struct PrintMarkupLine {
    // The runs at the left, in the centre and at the right, each in writing order.
    QList<PrintMarkupRun> parts[3];
    // The font in force where the line ended (the height of a line without text).
    PageFont endFont;

    bool isEmpty() const { return parts[0].isEmpty() && parts[1].isEmpty() && parts[2].isEmpty(); }
};

// The lines of `markup` with "/p" read as `pageNumber`, starting from `base` (size, face, not bold).
QList<PrintMarkupLine> ParsePrintMarkup(const QString& markup, int pageNumber, const PageFont& base);

// The height of the lines in twips.
double PrintMarkupHeight(const QList<PrintMarkupLine>& lines);

// Draws the lines onto `page` between `left` and `right` from `top` down (text tops; runs of one line share their
// baseline) and gives their height.
double DrawPrintMarkup(Page& page, const QList<PrintMarkupLine>& lines, double left, double right, double top);
