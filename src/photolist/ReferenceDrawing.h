#pragma once
// A reference drawing from elsewhere as a vector drawing (SVG, SVGZ), drawn into a picture.
#include <QImage>
#include <QString>

// The drawing at `path` drawn on white: at its own size, at `width` × `height` when `keepHW` is off, or at `width`
// with its proportions kept when `keepHW` is on and `width` is given. The file is read through the outside files'
// gate (a regular file only, never waiting), unpacked where it is packed (an SVGZ, within the gate's limit) and
// looked through before anything is drawn: a drawing that names another file for the renderer to open - an image not
// held in the drawing itself ("data:"), or a style sheet - is refused, since the renderer would open it by its name
// and decode it unjudged (a FIFO there would hold the program for ever, a link lead anywhere); so is one holding a
// picture of its own ("data:"), which the renderer would decode outside the one picture reader, unweighed. It is
// drawn from the very content looked at. Null, with the reason in `why`, when it cannot be drawn.
QImage ReadReferenceDrawing(const QString& path, bool keepHW, int height, int width, QString* why);
