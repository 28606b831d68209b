#pragma once
// Paints a page of a PageDocument onto any device through a QPainter: a print preview, a QPrinter, a QPdfWriter, a
// QImage. The painter draws in twips, scaled to the device's resolution; on a paged device (printer, PDF writer)
// whose painter starts at the printable area, the paper's corner is found from its page layout, so that a page
// lands on the paper where the layout put it.
//
// Pictures are decoded only while their page is painted, all pictures of the page side by side on the thread pool,
// each at the size its box has on the device (never above its own size, and not above its own size times the
// picture's quality), and let go after the page.
#include "common/PageDocument.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <QByteArray>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// The resolution, in dots per inch of their box, at which the PDF and the Word document of a print hold their
// pictures (never above a picture's own size).
inline constexpr double kPrintPictureDpi = 300;
// The JPEG quality at which the PDF writer stores pictures; the Word document of a print encodes its pictures at
// the same.
inline constexpr int kPrintJpegQuality = 94;

class PictureCache;

struct PagePaintOptions {
    // The resolution, in dots per inch, at which pictures are decoded; 0 takes the device's. A screen preview asks
    // for the screen's, whatever resolution the printer behind it has.
    double pictureDpi = 0;
    // Pictures decoded ahead of the page (not owned); the painter decodes those it does not hold. None: every
    // picture is decoded as the page is painted.
    const PictureCache* pictures = nullptr;
    // Set by an output (a print, a PDF): every picture is decoded for it (DecodeOutputPicture, no pictures decoded
    // ahead), and each that cannot be put out as it is stays off the page and is handed here with the reason, on
    // the painting thread, in the order of the page's operations. Unset: a picture is shown as far as it decodes.
    std::function<void(const PicturePageOp& picture, const QString& problem)> unshown;
};

class PagePainter {
public:
    explicit PagePainter(PagePaintOptions options = {}) : m_options(options) {}

    // Paints page `index` (from 0) of `document` with `painter`, whose device must be open. The painter's state is
    // kept. Nothing for a page out of range.
    void paint(QPainter& painter, const PageDocument& document, int index) const;

    // Where the paper's top left corner lies in the painter's coordinates of a paged device (the negative offset of
    // its printable area); (0, 0) for any other device.
    static QPointF PaperOrigin(const QPainter& painter);

    // The pixel size a picture of `shownSize` pixels is decoded at for a box of `boxTwips` at `dpiX` × `dpiY`: the
    // box's size on the device, but never more than the picture's own size times `quality` (nor its own size), and
    // at least one pixel. The picture's proportions are kept.
    static QSize DecodeSize(const QSize& shownSize, const QSizeF& boxTwips, double dpiX, double dpiY, double quality);

    // The picture of an operation decoded for a device of `dpiX` × `dpiY` (DecodeSize), from its bytes when it
    // carries them, else from its file; null when it cannot be read.
    static QImage DecodePicture(const PicturePageOp& picture, double dpiX, double dpiY);
    // The picture of an operation as an output puts it out (ReadOutputPicture: its file read once through the album
    // files' opener and the bytes decoded judged whole, or the bytes it carries decoded), for a device of `dpiX` ×
    // `dpiY`: null, with the reason in `problem`, when it cannot be put out as it is; null with no reason for an
    // operation that names no picture (an empty place of a print job).
    static QImage DecodeOutputPicture(const PicturePageOp& picture, double dpiX, double dpiY, QString* problem);
    // The pictures of a page decoded side by side on the thread pool (DecodePicture), in the order of the page's
    // operations.
    static std::vector<QImage> DecodePictures(const Page& page, double dpiX, double dpiY);
    // Decodes the pictures of a page side by side on the thread pool and hands each to `use` on the thread that
    // decoded it, with its index among the page's pictures (a writer may encode it there); returns when all are done.
    static void ForEachPicture(const Page& page, double dpiX, double dpiY,
                               const std::function<void(size_t index, QImage image)>& use);
    // The same for an output (DecodeOutputPicture): a picture that cannot be put out as it is reaches `use` as a
    // null image. The reasons, by the pictures' indexes ("" for those put out), once all are done.
    static std::vector<QString> ForEachOutputPicture(const Page& page, double dpiX, double dpiY,
                                                     const std::function<void(size_t index, QImage image)>& use);

    // A decoded picture as JPEG bytes at `quality`, transparent parts laid on white paper and the picture's
    // resolution kept; empty for a null picture or when it cannot be encoded.
    static QByteArray EncodeJpeg(QImage image, int quality);
    // Gives the memory of the pictures let go back to the system. The allocator keeps a freed picture's buffer in the
    // heap of the thread that decoded it, and over the pages of a long output those heaps spread and the memory
    // creeps up; the outputs call this after each page.
    static void ReleaseFreedPictures();

    // The line width of lines and outlines, in twips.
    static constexpr double kLineTwips = 10;

private:
    void paintBand(QPainter& painter, const PageDocument& document, const PageBand& band, bool header) const;

    PagePaintOptions m_options;
};
