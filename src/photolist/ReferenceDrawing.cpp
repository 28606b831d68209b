// A reference drawing from elsewhere drawn into a picture (photolist/ReferenceDrawing.h).
#include "photolist/ReferenceDrawing.h"

#include "common/Rounding.h"
#include "platform/OutsideFile.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <optional>

#include <zlib.h>

namespace {

// `packed` (gzip, as an SVGZ holds its drawing) unpacked, no larger than `most` bytes; nothing when it is not whole
// or larger.
std::optional<QByteArray> unpacked(const QByteArray& packed, qint64 most)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    QByteArray out;
    char piece[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK && out.size() <= most) {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END)
            out.append(piece, qsizetype(sizeof piece - z.avail_out));
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break; // cut short
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END || out.size() > most)
        return std::nullopt;
    return out;
}

// The content of an SVG drawing from elsewhere as Qt's renderer is to draw it: read through the outside files' gate
// (a regular file only, never waiting) and unpacked where it is packed (an SVGZ, within the gate's limit). Refused,
// with the reason, when it names another file for the renderer to open - an image not held in the drawing itself
// ("data:"), or a style sheet - which the renderer would open by its name and decode unjudged (a FIFO there would hold
// the program for ever, a link lead anywhere), or when it cannot be read as a drawing.
std::optional<QByteArray> drawingContent(const QString& path, QString* why)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    std::optional<QByteArray> content = platform::readOutsideFile(path, &refusal);
    if (!content) {
        *why = platform::outsideFileRefusalText(refusal);
        return std::nullopt;
    }
    if (content->startsWith("\x1f\x8b")) {
        content = unpacked(*content, platform::kMaxOutsideFileBytes);
        if (!content) {
            *why = QStringLiteral("図面の内容を読み取れません。");
            return std::nullopt;
        }
    }
    QXmlStreamReader xml(*content);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const bool image = token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("image");
        bool namesOther = token == QXmlStreamReader::ProcessingInstruction
            && xml.processingInstructionTarget() == QLatin1String("xml-stylesheet");
        if (image)
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                namesOther = namesOther
                    || (attribute.name() == QLatin1String("href")
                        && !attribute.value().startsWith(QLatin1String("data:")));
        if (namesOther) {
            *why = QStringLiteral("図面がほかのファイルを参照しています。");
            return std::nullopt;
        }
        // A picture held in the drawing ("data:") would be decoded by the renderer, outside the program's one
        // picture reader and unweighed (a few kilobytes may claim gigabytes): a drawing of lines is drawn, one that
        // holds pictures is not.
        if (image) {
            *why = QStringLiteral("図面に画像が含まれているため、読み込めません。");
            return std::nullopt;
        }
    }
    if (xml.hasError()) {
        *why = QStringLiteral("図面の内容を読み取れません。");
        return std::nullopt;
    }
    return content;
}

// A drawing rendered on white at `size`; null (with the reason) for a size that is not positive or too large.
QImage rasterise(QSvgRenderer& drawing, const QSize& size, QString* why)
{
    // The largest image the drawing services make: 32767 pixels a side, 200 megapixels.
    constexpr qint64 kMaxPixels = 200'000'000;
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 32767 || size.height() > 32767
        || qint64(size.width()) * size.height() > kMaxPixels) {
        *why = QStringLiteral("画像の大きさが正しくありません。");
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        *why = QStringLiteral("メモリが不足しています。");
        return {};
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace

QImage ReadReferenceDrawing(const QString& path, bool keepHW, int height, int width, QString* why)
{
    // Drawn from the content looked at, never from the file's name again.
    const std::optional<QByteArray> content = drawingContent(path, why);
    if (!content)
        return {};
    QSvgRenderer drawing(*content);
    const QSize own = drawing.defaultSize();
    if (!drawing.isValid() || own.isEmpty()) {
        *why = QStringLiteral("図面の内容を読み取れません。");
        return {};
    }
    QSize size = own;
    if (!keepHW)
        size = QSize(width, height);
    else if (width != 0)
        size = QSize(width, RoundHalfEven(double(width) * own.height() / own.width()));
    return rasterise(drawing, size, why);
}
