// The page model and its painter: header and footer parts, tags, the size pictures are decoded at, the Exif
// orientation, and a page painted onto an image and onto a paged device with margins.
#include "../photolist/InsideDamage.h"

#include "common/PageDocument.h"
#include "common/PagePainter.h"
#include "common/PictureCache.h"

#include "TestSupport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PageBand, ThreePartText)
{
    struct Case {
        const char* text;
        const char* left;
        const char* centre;
        const char* right;
    };
    const Case cases[] = {
        {"見出し", "見出し", "", ""},          // a text without "|" is the left part
        {"| 3 |", "", " 3 ", ""},
        {"|h| 3 ", "", "h", " 3 "},
        {" 3 |h|", " 3 ", "h", ""},
        {"| f\n3 |", "", " f\n3 ", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        PageBand band;
        band.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(band.left, QString::fromUtf8(c.left)) << c.text;
        EXPECT_EQ(band.centre, QString::fromUtf8(c.centre)) << c.text;
        EXPECT_EQ(band.right, QString::fromUtf8(c.right)) << c.text;
        EXPECT_EQ(band.text(), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(PageDocument, TagOfThePictureDrawnLast)
{
    PageDocument doc;
    Page& page = doc.newPage();
    page.ops.emplace_back(PicturePageOp{QStringLiteral("a.jpg"), QRectF(0, 0, 1000, 1000), QStringLiteral("P0000001.JPG,1")});
    page.ops.emplace_back(PicturePageOp{QStringLiteral("b.jpg"), QRectF(500, 500, 1000, 1000), QStringLiteral("P0000002.JPG,0")});
    page.ops.emplace_back(PicturePageOp{QStringLiteral("c.jpg"), QRectF(0, 0, 3000, 3000), QString()});
    EXPECT_EQ(doc.TagAt(0, QPointF(100, 100)), QStringLiteral("P0000001.JPG,1"));
    EXPECT_EQ(doc.TagAt(0, QPointF(700, 700)), QStringLiteral("P0000002.JPG,0"));
    EXPECT_EQ(doc.TagAt(0, QPointF(2500, 2500)), QString()); // only an untagged picture there
    EXPECT_EQ(doc.TagAt(1, QPointF(100, 100)), QString());
    EXPECT_EQ(doc.TagAt(-1, QPointF(100, 100)), QString());
}

// The box's size on the device, never above the picture's own size nor above its own size times the quality.
TEST(PagePainter, DecodeSize)
{
    struct Case {
        QSize shown;
        QSizeF box;
        double dpi;
        double quality;
        QSize expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {1440, 1080}, 96, 1, {96, 72}},       // a camera photo for the screen
        {{4000, 3000}, {1440, 1080}, 1200, 1, {1200, 900}},  // for a printer
        {{4000, 3000}, {7200, 5400}, 1200, 1, {4000, 3000}}, // never above its own size
        {{4000, 3000}, {1440, 1080}, 1200, 0.1, {400, 300}}, // the preview quality limits it
        {{100, 75}, {1440, 1080}, 300, 1, {100, 75}},
        {{100, 75}, {1440, 1080}, 300, 0.5, {50, 38}},
        {{10, 4000}, {15, 6000}, 96, 1, {1, 400}},           // at least a pixel
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagePainter::DecodeSize(c.shown, c.box, c.dpi, c.dpi, c.quality), c.expected)
            << c.shown.width() << "x" << c.shown.height() << " at " << c.dpi;
}

// A photo taken turned shows upright, as its thumbnail does.
TEST(PagePainter, PictureDecodedWithItsOrientation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P0000001.JPG"));
    fixtures::writeImage(path, fixtures::twoColourImage(400, 200), "JPEG");
    fixtures::setOrientation(path, 6);
    PicturePageOp op{path, QRectF(0, 0, 1440, 2880), QString()};
    const QImage image = PagePainter::DecodePicture(op, 50, 50);
    EXPECT_EQ(image.size(), QSize(50, 100));
    op.file = dir.filePath(QStringLiteral("missing.jpg"));
    EXPECT_TRUE(PagePainter::DecodePicture(op, 50, 50).isNull());
}

// An output's picture is read once, judged whole over the bytes read and decoded from them: damage its decoder meets
// is named as damage the walk finds, a read that fails as a read. An operation that carries its bytes is judged by
// them; one that names no picture is an empty place, not a refusal.
TEST(PagePainter, OutputPictureIsJudgedByTheBytesItDecodes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    PicturePageOp op{path, QRectF(0, 0, 1440, 1080), QString()};
    QString problem = QStringLiteral("left over");

    fixtures::write(path, fixtures::bigNoisyJpeg());
    EXPECT_EQ(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).size(), QSize(100, 75));
    EXPECT_EQ(problem, QString());

    for (const fixtures::Inside what : fixtures::kEveryInsideDecoded) {
        SCOPED_TRACE(fixtures::nameOf(what));
        const fixtures::InsideDamage damage(path, what);
        EXPECT_TRUE(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).isNull());
        EXPECT_EQ(problem, fixtures::reasonOf(what));
    }
    // The decoder's damage is no damage of the walk, but the one reader counts it on every way: the preview shows
    // nothing of a picture the print names as damaged.
    fixtures::write(path, fixtures::scanEndingEarlyJpeg());
    EXPECT_EQ(PictureFileProblem(path), QString());
    EXPECT_TRUE(PagePainter::DecodePicture(op, 100, 100).isNull());

    const struct {
        const char* name;
        QByteArray bytes;
        const char* fileName;
        QString reason;
    } files[] = {
        {"CutPng", fixtures::cutPicture("PNG"), "P0000002.PNG", kDamagedPictureText},
        {"NoPictureType", QByteArray("ISO-10303-21;\nHEADER;\n"), "D0000001.P21", kUnreadablePictureText},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        op.file = dir.filePath(QStringLiteral("a.Files/Photo/") + QString::fromUtf8(f.fileName));
        fixtures::write(op.file, f.bytes);
        EXPECT_TRUE(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).isNull());
        EXPECT_EQ(problem, f.reason);
    }
    op.file = dir.filePath(QStringLiteral("a.Files/Photo/missing.JPG"));
    EXPECT_TRUE(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).isNull());
    EXPECT_EQ(problem, kSourceNotFoundText);

    // Carried bytes (a page read back from a print job): judged and decoded as they are.
    op.data = fixtures::scanEndingEarlyJpeg();
    EXPECT_TRUE(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).isNull());
    EXPECT_EQ(problem, kDamagedPictureText);
    op.data = fixtures::noisyJpeg();
    EXPECT_FALSE(PagePainter::DecodeOutputPicture(op, 100, 100, &problem).isNull());
    EXPECT_EQ(problem, QString());
    const PicturePageOp empty{QString(), QRectF(0, 0, 1440, 1080), QString()};
    EXPECT_TRUE(PagePainter::DecodeOutputPicture(empty, 100, 100, &problem).isNull());
    EXPECT_EQ(problem, QString());
}

// Painted for an output, a picture that cannot be put out as it is stays off the page and is handed on with its
// reason; the others are painted.
TEST(PagePainter, OutputNamesWhatItCouldNotPaint)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.Files/Photo/P0000001.JPG"));
    const QString early = dir.filePath(QStringLiteral("a.Files/Photo/P0000002.JPG"));
    fixtures::writeImage(good, fixtures::twoColourImage(80, 60), "JPEG");
    fixtures::write(early, fixtures::scanEndingEarlyJpeg());
    PageDocument doc;
    doc.paperSize = QSizeF(2880, 1440);
    Page& page = doc.newPage();
    page.ops.emplace_back(PicturePageOp{good, QRectF(0, 0, 1440, 1080), QString()});
    page.ops.emplace_back(PicturePageOp{early, QRectF(1440, 0, 1440, 1080), QString()});
    QStringList unshown;
    PagePaintOptions options;
    options.unshown = [&unshown](const PicturePageOp& picture, const QString& problem) {
        unshown << picture.file + QStringLiteral(" : ") + problem;
    };
    QImage canvas(200, 100, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(int(100 / 0.0254));
    canvas.setDotsPerMeterY(int(100 / 0.0254));
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    PagePainter(options).paint(painter, doc, 0);
    painter.end();
    EXPECT_EQ(unshown, QStringList{early + QStringLiteral(" : ") + kDamagedPictureText});
    EXPECT_NE(canvas.pixel(20, 20), qRgb(255, 255, 255));  // the good picture
    EXPECT_EQ(canvas.pixel(150, 40), qRgb(255, 255, 255)); // an empty place
}

// A picture decoded ahead is painted from the cache, even when its file is gone by then; one held smaller than its box
// needs on the device is not taken, and the painter decodes such pictures itself.
TEST(PictureCache, PaintsPicturesDecodedAhead)
{
    QTemporaryDir dir;
    const QString ahead = dir.filePath(QStringLiteral("P0000001.JPG"));
    const QString other = dir.filePath(QStringLiteral("P0000002.JPG"));
    fixtures::writeImage(ahead, fixtures::twoColourImage(400, 200), "JPEG");
    fixtures::writeImage(other, fixtures::twoColourImage(400, 200), "JPEG");
    const PicturePageOp op{ahead, QRectF(0, 0, 1440, 720), QString()};
    PictureCache cache(4);
    cache.prefetch({op}, 96, 96);
    const QImage found = cache.find(op, 96, 96);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.size(), QSize(96, 48));
    // Twice the resolution needs a larger picture than the one held.
    EXPECT_TRUE(cache.find(op, 192, 192).isNull());
    PicturePageOp larger = op;
    larger.box = QRectF(0, 0, 2880, 1440);
    EXPECT_TRUE(cache.find(larger, 96, 96).isNull());

    ASSERT_TRUE(QFile::remove(ahead));
    PageDocument doc;
    doc.paperSize = QSizeF(2880, 1440);
    Page& page = doc.newPage();
    page.ops.emplace_back(op);
    page.ops.emplace_back(PicturePageOp{other, QRectF(1440, 0, 1440, 720), QString()});
    QImage canvas(192, 96, QImage::Format_RGB32);
    const auto paint = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        PagePaintOptions options;
        options.pictures = &cache;
        PagePainter(options).paint(painter, doc, 0);
    };
    paint();
    // Both upper halves red: the first from the cache, the second decoded while painting.
    EXPECT_TRUE(fixtures::isReddish(canvas.pixel(48, 10)));
    EXPECT_TRUE(fixtures::isReddish(canvas.pixel(144, 10)));
    EXPECT_TRUE(fixtures::isBluish(canvas.pixel(48, 40)));

    // After a clear the file that is gone leaves its box empty.
    cache.clear();
    paint();
    EXPECT_TRUE(fixtures::isWhite(canvas.pixel(48, 10)));
}

// A page painted onto an image: the picture fills its box, the text, line and outline are drawn, the header stands
// in the top margin, a white footer leaves no mark, and a missing picture leaves its box empty.
TEST(PagePainter, PaintsOntoAnImage)
{
    QTemporaryDir dir;
    const QString red = dir.filePath(QStringLiteral("red.png"));
    QImage redImage(40, 20, QImage::Format_RGB32);
    redImage.fill(Qt::red);
    ASSERT_TRUE(redImage.save(red));

    PageDocument doc;
    doc.paperSize = QSizeF(4320, 4320); // 3 × 3 inches
    doc.margins = QMarginsF(720, 720, 720, 720);
    Page& page = doc.newPage();
    page.ops.emplace_back(PicturePageOp{red, QRectF(1440, 1440, 1440, 720), QStringLiteral("P0000001.JPG,1")});
    page.ops.emplace_back(PicturePageOp{dir.filePath(QStringLiteral("missing.jpg")), QRectF(720, 3000, 720, 720), QString()});
    page.ops.emplace_back(LinePageOp{QPointF(720, 2800), QPointF(3600, 2800)});
    page.ops.emplace_back(RectanglePageOp{QPointF(3600, 3600), QPointF(3000, 3000)});
    page.ops.emplace_back(TextPageOp{QPointF(720, 720), QStringLiteral("写真"), PageFont{QStringLiteral("ＭＳ ゴシック"), 20}});
    page.header.setText(QStringLiteral("|見出し|"));
    page.header.font = PageFont{QStringLiteral("ＭＳ ゴシック"), 12};
    page.footer.setText(QStringLiteral("|99|"));
    page.footer.font = page.header.font;
    page.footer.colour = Qt::white;

    QImage image(288, 288, QImage::Format_RGB32); // 96 dpi
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter().paint(painter, doc, 0);
    PagePainter().paint(painter, doc, 1); // no such page: nothing
    painter.end();

    auto dark = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(image.pixelColor(144, 120), QColor(Qt::red)); // the picture's box: 96..192 × 96..144
    EXPECT_EQ(image.pixelColor(100, 140), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(200, 120), QColor(Qt::white));
    EXPECT_EQ(dark(QRect(48, 200, 48, 48)), 0);              // the missing picture's box
    EXPECT_GT(dark(QRect(60, 185, 160, 5)), 100);            // the line at y 186.7
    EXPECT_GT(dark(QRect(199, 199, 42, 42)), 50);            // the outline
    EXPECT_EQ(dark(QRect(210, 210, 20, 20)), 0);             // not filled
    EXPECT_GT(dark(QRect(48, 48, 60, 30)), 20);              // the text
    EXPECT_GT(dark(QRect(100, 10, 88, 30)), 10);             // the header, centred in the top margin
    EXPECT_EQ(dark(QRect(0, 0, 99, 47)), 0);
    EXPECT_EQ(dark(QRect(0, 241, 288, 47)), 0);              // the white footer
}

// On a paged device the painter starts at the printable area: the paper's corner lies at minus the margins.
TEST(PagePainter, PaperOriginOfAPagedDevice)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("page.pdf")));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    QPainter painter(&writer);
    const QPointF origin = PagePainter::PaperOrigin(painter);
    EXPECT_NEAR(origin.x(), -118, 3); // 10 mm at 300 dpi (the writer keeps margins in whole points)
    EXPECT_NEAR(origin.y(), -236, 3);
    painter.end();

    QImage image(10, 10, QImage::Format_RGB32);
    QPainter onImage(&image);
    EXPECT_EQ(PagePainter::PaperOrigin(onImage), QPointF(0, 0));
}

} // namespace
