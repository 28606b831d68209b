/*
 * Paints one page of the page model in twips onto the painter's device. Pictures are decoded first
 * for the page: through the optional picture cache, with those it lacks decoded on the global
 * thread pool, or all of them on the pool; they are then drawn in the order of the page's
 * operations among text, lines and rectangles. The header and footer are drawn last, over the
 * page's operations. The static helpers (decode size, single and batch decoding, JPEG encoding,
 * heap trimming) are shared with the outputs that write PDF and Word documents.
 */
#include "common/PagePainter.h"

#include "common/PictureCache.h"
#include "common/ShownImage.h"
#include "common/Twips.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Lines are kLineTwips wide, but at least a pixel of the device (or of the screen a preview is shown on).
QPen linePen(double dpi)
{
    // 1440 / dpi is one device pixel in twips: at 96 dpi that is 15 twips, above kLineTwips, so
    // the line is one pixel wide; at 300 dpi it is 4.8, so the 10-twip width holds.
    QPen pen(Qt::black, std::max(PagePainter::kLineTwips, double(twips::kPerInch) / dpi));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

QPointF PagePainter::PaperOrigin(const QPainter& painter)
{
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(painter.device());
    if (!paged)
        return {};
    // The printable area in device pixels, measured from the paper's corner. The painter's origin
    // sits at its top left, so shifting by its negative (e.g. (-150, -150) for a quarter-inch
    // margin at 600 dpi) brings the origin back to the paper's corner.
    const QRect paint = paged->pageLayout().paintRectPixels(paged->logicalDpiX());
    return -QPointF(paint.topLeft());
}

QSize PagePainter::DecodeSize(const QSize& shownSize, const QSizeF& boxTwips, double dpiX, double dpiY,
                              double quality)
{
    if (shownSize.isEmpty())
        return {};
    const double onDeviceW = boxTwips.width() * dpiX / twips::kPerInch;
    const double onDeviceH = boxTwips.height() * dpiY / twips::kPerInch;
    // The larger of the two ratios, so the decoded picture covers the box in both directions even
    // when the proportions differ slightly.
    const double toBox = std::max(onDeviceW / shownSize.width(), onDeviceH / shownSize.height());
    // A quality of 0 or below counts as 1. Example: a picture of 3000 × 2000 in a box of 1440 ×
    // 960 twips at 300 dpi is 300 × 200 on the device, so toBox is 0.1 and it decodes at about 300
    // × 200; with quality 0.05 it decodes at about 150 × 100.
    const double factor = std::min({1.0, quality > 0 ? quality : 1.0, toBox});
    return {std::max(1, int(std::ceil(shownSize.width() * factor))),
            std::max(1, int(std::ceil(shownSize.height() * factor)))};
}

QImage PagePainter::DecodePicture(const PicturePageOp& picture, double dpiX, double dpiY)
{
    const auto sizeFor = [&](const QSize& shown) {
        return DecodeSize(shown, picture.box.size(), dpiX, dpiY, picture.quality);
    };
    // Carried bytes take precedence over the file, and only the file path passes `of` on, so only
    // a read from a file follows the album's rule.
    return picture.data.isEmpty() ? ReadShownImage(picture.file, sizeFor, nullptr, picture.of)
                                  : ReadShownImage(picture.data, sizeFor);
}

void PagePainter::ForEachPicture(const Page& page, double dpiX, double dpiY,
                                 const std::function<void(size_t index, QImage image)>& use)
{
    std::vector<const PicturePageOp*> pictures;
    for (const PageOp& op : page.ops) {
        if (const auto* p = std::get_if<PicturePageOp>(&op))
            pictures.push_back(p);
    }
    // A lone picture is decoded on the calling thread, without waiting on the pool.
    if (pictures.size() == 1) {
        use(0, DecodePicture(*pictures[0], dpiX, dpiY));
        return;
    }
    QSemaphore done;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Captures by reference are sound because the acquire below blocks until every task has
        // released. Each task writes only its own index.
        pool->start([&use, &pictures, &done, i, dpiX, dpiY] {
            use(i, DecodePicture(*pictures[i], dpiX, dpiY));
            done.release();
        });
    }
    // Waits for one release per picture; with no pictures this returns at once.
    done.acquire(static_cast<int>(pictures.size()));
}

void PagePainter::ReleaseFreedPictures()
{
#if defined(__GLIBC__)
    // malloc_trim(0) hands free heap memory back to the system; on other C libraries this does
    // nothing.
    malloc_trim(0);
#endif
}

QByteArray PagePainter::EncodeJpeg(QImage image, int quality)
{
    if (image.isNull())
        return {};
    // JPEG has no alpha, so a transparent picture is first laid onto white, with its
    // dots-per-metre copied so its resolution is kept.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.setDotsPerMeterX(image.dotsPerMeterX());
        flat.setDotsPerMeterY(image.dotsPerMeterY());
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

std::vector<QImage> PagePainter::DecodePictures(const Page& page, double dpiX, double dpiY)
{
    std::vector<QImage> images;
    for (const PageOp& op : page.ops)
        images.resize(images.size() + (std::holds_alternative<PicturePageOp>(op) ? 1 : 0));
    ForEachPicture(page, dpiX, dpiY, [&images](size_t i, QImage image) { images[i] = std::move(image); });
    return images;
}

void PagePainter::paint(QPainter& painter, const PageDocument& document, int index) const
{
    if (index < 0 || index >= document.pageCount())
        return;
    const Page& page = document.pages[static_cast<size_t>(index)];
    const QPaintDevice* device = painter.device();
    const double deviceDpiX = device ? device->logicalDpiX() : 96;
    const double deviceDpiY = device ? device->logicalDpiY() : 96;
    // A set pictureDpi only lowers the resolution: a preview asking for 96 dpi on a 600 dpi device
    // decodes at 96, but never above the device's own resolution.
    const double pictureDpiX = m_options.pictureDpi > 0 ? std::min(m_options.pictureDpi, deviceDpiX) : deviceDpiX;
    const double pictureDpiY = m_options.pictureDpi > 0 ? std::min(m_options.pictureDpi, deviceDpiY) : deviceDpiY;
    std::vector<QImage> images;
    if (m_options.pictures) {
        // The page's pictures through the cache; one it lost meanwhile (or that cannot be read) is decoded here.
        std::vector<PicturePageOp> pictures;
        for (const PageOp& op : page.ops) {
            if (const auto* p = std::get_if<PicturePageOp>(&op))
                pictures.push_back(*p);
        }
        // The result is indexed like `pictures`; a null entry is one the cache does not hold.
        images = m_options.pictures->pagePictures(pictures, pictureDpiX, pictureDpiY);
        Page missing;
        std::vector<size_t> missingIndex;
        for (size_t i = 0; i < images.size(); ++i) {
            if (images[i].isNull()) {
                missing.ops.push_back(pictures[i]);
                missingIndex.push_back(i);
            }
        }
        // The indexes passed by ForEachPicture count within `missing`; missingIndex maps each back
        // to its place among the page's pictures.
        ForEachPicture(missing, pictureDpiX, pictureDpiY,
                       [&](size_t i, QImage image) { images[missingIndex[i]] = std::move(image); });
    } else {
        images = DecodePictures(page, pictureDpiX, pictureDpiY);
    }

    painter.save();
    painter.translate(PaperOrigin(painter));
    // From here on, coordinates are twips: 1440 twips become deviceDpi pixels.
    painter.scale(deviceDpiX / twips::kPerInch, deviceDpiY / twips::kPerInch);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false); // crisp lines on screens and printers alike
    // The line width follows the picture resolution, so a preview gets lines at least one screen
    // pixel wide rather than one printer pixel.
    const QPen pen = linePen(std::min(pictureDpiX, pictureDpiY));

    size_t pictureIndex = 0;
    for (const PageOp& op : page.ops) {
        if (const auto* p = std::get_if<PicturePageOp>(&op)) {
            // `pictureIndex` advances by one per picture operation, in the same order in which the
            // images were collected.
            const QImage& image = images[pictureIndex++];
            if (!image.isNull())
                painter.drawImage(p->box, image);
        } else if (const auto* t = std::get_if<TextPageOp>(&op)) {
            const QFont font = t->font.font();
            painter.setFont(font);
            painter.setPen(t->colour);
            // The operation gives the line's top; drawText wants the baseline, so the ascent is
            // added.
            painter.drawText(t->at + QPointF(0, QFontMetricsF(font).ascent()), t->text);
        } else if (const auto* l = std::get_if<LinePageOp>(&op)) {
            painter.setPen(pen);
            painter.drawLine(l->from, l->to);
        } else if (const auto* r = std::get_if<RectanglePageOp>(&op)) {
            const QRectF box = QRectF(r->from, r->to).normalized();
            if (r->fill.isValid())
                painter.fillRect(box, r->fill);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
    }
    paintBand(painter, document, page.header, true);
    paintBand(painter, document, page.footer, false);
    painter.restore();
}

void PagePainter::paintBand(QPainter& painter, const PageDocument& document, const PageBand& band, bool header) const
{
    if (band.isEmpty())
        return;
    const QFont font = band.font.font();
    const QFontMetricsF metrics(font);
    const QStringList parts[3] = {band.left.split(QLatin1Char('\n')), band.centre.split(QLatin1Char('\n')),
                                  band.right.split(QLatin1Char('\n'))};
    // The band is as tall as its longest part. The parts line up by line index, each starting at
    // the top line.
    qsizetype lines = 0;
    for (const QStringList& p : parts)
        lines = std::max(lines, p.size());
    const double lineHeight = metrics.height();
    const double blockHeight = lineHeight * double(lines);
    const QSizeF& paper = document.paperSize;
    const QMarginsF& m = document.margins;
    double top = 0;
    // A distance of 0 centres the block in the top margin: margin 1440 and block 480 gives top =
    // 480.
    if (header)
        top = band.distance > 0 ? band.distance : (m.top() - blockHeight) / 2;
    else
        top = band.distance > 0 ? paper.height() - band.distance - blockHeight
                                : paper.height() - m.bottom() + (m.bottom() - blockHeight) / 2;
    const double left = m.left();
    const double right = paper.width() - m.right();

    painter.setFont(font);
    painter.setPen(band.colour);
    for (int part = 0; part < 3; ++part) {
        for (qsizetype i = 0; i < parts[part].size(); ++i) {
            const QString& text = parts[part][i];
            // An empty line draws nothing but keeps its row, so the lines after it stay in place.
            if (text.isEmpty())
                continue;
            const double width = metrics.horizontalAdvance(text);
            // The left part starts at the left margin, the centre part is centred between the
            // margins, and the right part ends at the right margin.
            const double x = part == 0 ? left : part == 1 ? (left + right - width) / 2 : right - width;
            painter.drawText(QPointF(x, top + lineHeight * double(i) + metrics.ascent()), text);
        }
    }
}
