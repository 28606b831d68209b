// The list prints: the digest workbook of 200 entries whose photos are camera JPEGs of 4000 × 3000 pixels, against
// decoding the same pictures at their box size (11 × 9 cm at 200 dpi) and encoding them as JPEG one after the
// other (aim: at most 1.5 times); and the photo list of 2,500, 5,000 and 10,000 photos by 10 attribute columns laid
// out on A4 and printed to a PDF (aim: time linear in the rows). The album is made by a child process; each photo is
// a different picture, so that the workbook holds 200 of them.
#include "BenchMain.h"
#include "PrintBenchAlbum.h"

#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumDatabasePhotos.h"
#include "common/PagePainter.h"
#include "printing/AlbumPageRenderer.h"
#include "printing/DigestWorkbook.h"
#include "printing/PhotoListPrint.h"
#include "printing/mdl_ConvWord.h"
#include "printing/mdl_DigestPrint.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 200;
const QString kMakeAlbum = QStringLiteral("--make-album");

// The album of 200 photos, each photo a camera JPEG of its own (a mark of its own in one corner), so that the
// workbook holds 200 different pictures.
bool makeAlbum(const QString& folder)
{
    if (!bench::makePrintAlbum(folder, kEntries))
        return false;
    const QImage camera(folder + QStringLiteral("/camera.jpg"));
    const QString photos = AlbumFilesFolder(bench::printAlbumFile(folder), false) + QStringLiteral("/Photo/");
    for (int n = 1; n <= kEntries; ++n) {
        QImage own = camera.copy();
        QPainter painter(&own);
        painter.fillRect(QRect(0, 0, 400, 300), QColor::fromHsv(n * 360 / kEntries % 360, 200, 200));
        painter.end();
        const QString file = photos + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
        QFile::remove(file);
        if (!own.save(file, "JPEG", 92))
            return false;
    }
    return true;
}

// Decodes every picture at the size it has in the workbook and encodes it as JPEG, one after the other.
double decodeAndEncode(const QStringList& files)
{
    const double boxWidth = mdl_ConvWord::CmToPoint(11);
    const double boxHeight = mdl_ConvWord::CmToPoint(9);
    QElapsedTimer clock;
    clock.start();
    for (const QString& file : files) {
        QImageReader reader(file);
        const QSize size = reader.size();
        const QSizeF points = AlbumPageRenderer::FitPictureSize(boxWidth, boxHeight, size.width(), size.height());
        reader.setScaledSize(
            QSize(int(points.width() / 72 * kDigestPictureDpi), int(points.height() / 72 * kDigestPictureDpi)));
        const QImage image = reader.read();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(image);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void BM_DigestWorkbook(benchmark::State& state)
{
    QTemporaryDir root;
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, root.path()}) != 0) {
        state.SkipWithError("album not made");
        return;
    }
    bench::PrintBenchAlbum opened;
    if (!opened.open(root.path())) {
        state.SkipWithError("album not opened");
        return;
    }
    Album& album = opened.album();
    QStringList files;
    for (const PhotoPtr& p : *album.photoList()) {
        if (files.size() == kEntries)
            break;
        AddDigestData(*album.database(), PhotoNumberOf(p->key()));
        files << p->PhotoFullPath();
    }
    const QStringList keys = {QStringLiteral("工種"), QStringLiteral("写真タイトル"), QStringLiteral("撮影年月日")};
    const QString out = root.path() + QStringLiteral("/digest.xlsx");
    double made = 0;
    double baseline = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!mdl_DigestPrint::MakeDigestXLS(album, out, keys, nullptr)) {
            state.SkipWithError("digest not made");
            return;
        }
        made += double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        baseline += decodeAndEncode(files);
        ++runs;
        state.ResumeTiming();
    }
    state.counters["workbook_s"] = made / runs;
    state.counters["decode_encode_s"] = baseline / runs;
    state.counters["ratio"] = made / baseline;
    state.counters["file_MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_DigestWorkbook)->Unit(benchmark::kMillisecond)->Iterations(2);

// The photo list of `rows` photos by 10 attributes laid out on A4 and printed page by page to a PDF.
void BM_PhotoListPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto model = std::make_shared<PropertyList>();
    QStringList keys;
    for (int c = 0; c < 10; ++c) {
        PropertyPtr p = model->Add();
        keys << (c == 0 ? kPhotoTitleKey : QStringLiteral("項目%1").arg(c));
        p->setKey(keys.last());
        p->setCaption(keys.last());
    }
    PhotoList photos;
    photos.setPhotoPropertyList(model);
    QList<PhotoPtr> list;
    for (int n = 0; n < rows; ++n) {
        PhotoPtr photo = photos.Add();
        for (int c = 0; c < keys.size(); ++c)
            photo->propertyList()->Item(keys[c])->setValue(QStringLiteral("値%1-%2 橋梁下部工").arg(n).arg(c));
        list << photo;
    }
    PropertyListPtr choice = model->Clone();
    for (const PropertyPtr& p : *choice)
        p->setValue(QStringLiteral("1"));
    const QList<PhotoListPrint::ListColumn> columns = PhotoListPrint::ListColumns(*choice, *model);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        PageDocument document;
        document.paperSize = QSizeF(16838, 11906); // A4 landscape
        document.margins = QMarginsF(1000, 1000, 1000, 1000);
        PhotoListPrint::BuildPhotoListDocument(document, columns, list, QStringLiteral("ベンチ"));
        QPdfWriter pdf(dir.filePath(QStringLiteral("list.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        QPainter painter(&pdf);
        const PagePainter pagePainter;
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0)
                pdf.newPage();
            pagePainter.paint(painter, document, i);
        }
        painter.end();
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["us_per_row"] = benchmark::Counter(
        double(rows) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhotoListPdf)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithAlbumMaker(argc, argv, kMakeAlbum, makeAlbum);
}
