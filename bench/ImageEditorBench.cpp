// The photo editor on a 24-megapixel camera JPEG (6000 x 4000, with Exif and an XMP packet), each measured against
// the plain Qt work it cannot avoid, interleaved in the same run:
// - opening it in the editor against a plain QImageReader decode of the file (aim: ratio at most 1.2);
// - an undo backup and an undo of it (aim: under 1 ms each: no pixel copy);
// - saving it with its metadata against a plain QImageWriter encode to a file at the same quality (aim: ratio at
//   most 1.2).
#include "common/MessageSeam.h"
#include "imaging/EditorDialogs.h"
#include "imaging/PhotoImageEditor.h"
#include "photolist/PhotoImaging.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <random>

namespace {

const QSize kPhotoSize(6000, 4000);

// Dialog answers that leave the image as it is (brightness and contrast 0), so that a dialog operation is only
// its undo backup.
class NeutralDialogs : public EditorDialogs {
public:
    std::optional<double> askRotation() override { return std::nullopt; }
    std::optional<QSize> askResize(const QSize&) override { return std::nullopt; }
    std::optional<BrightnessContrast> askBrightnessContrast(const QImage&) override { return BrightnessContrast{}; }
    std::optional<ShapeSettings> askShapeSettings(const ShapeSettings&) override { return std::nullopt; }
    std::optional<TextSettings> askText(const TextSettings&) override { return std::nullopt; }
};

// A site-like picture: soft shapes under fine grain, so that the JPEG has a camera's size and detail.
QImage sitePhoto()
{
    QImage image(kPhotoSize, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, kPhotoSize.height());
        sky.setColorAt(0, QColor(120, 160, 210));
        sky.setColorAt(0.55, QColor(200, 200, 190));
        sky.setColorAt(1, QColor(90, 80, 60));
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            painter.setBrush(QColor::fromHsv((i * 37) % 360, 120, 150));
            painter.drawRect((i * 613) % 5400, 1800 + (i * 211) % 1800, 300 + (i * 53) % 500, 200 + (i * 31) % 400);
        }
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int g = grain(rng);
            line[x] = qRgb(qBound(0, qRed(c) + g, 255), qBound(0, qGreen(c) + g, 255), qBound(0, qBlue(c) + g, 255));
        }
    }
    return image;
}

struct Fixture {
    QTemporaryDir root;
    QString photo;
    qint64 bytes = 0;

    Fixture()
    {
        photo = root.filePath(QStringLiteral("P0000001.JPG"));
        QImageWriter writer(photo, "jpeg");
        writer.setQuality(PhotoImaging::kPhotoJpegQuality);
        writer.write(sitePhoto());
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(photo).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2024:03:01 10:20:30");
        image->exifData()["Exif.Image.Orientation"] = uint16_t(1);
        image->exifData()["Exif.Photo.PixelXDimension"] = uint32_t(kPhotoSize.width());
        image->exifData()["Exif.Photo.PixelYDimension"] = uint32_t(kPhotoSize.height());
        image->xmpData()["Xmp.dc.description"] = std::string("工事名 河川改修 測点 No.12 黒板");
        image->writeMetadata();
        bytes = QFileInfo(photo).size();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

void BM_OpenInEditor(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    NeutralDialogs dialogs;
    double plain = 0, editor = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QImageReader reader(fixture().photo);
        reader.setAllocationLimit(0);
        QImage decoded = reader.read();
        plain += seconds(t);
        benchmark::DoNotOptimize(decoded);
        decoded = QImage();

        PhotoImageEditor e(&dialogs);
        e.setViewSize(QSize(1200, 800));
        t.start();
        e.setPhotoFullPath(fixture().photo);
        const double s = seconds(t);
        editor += s;
        state.SetIterationTime(s);
        if (e.image().size() != kPhotoSize || !seam.messages().isEmpty()) {
            state.SkipWithError("the photo did not open");
            return;
        }
    }
    state.counters["decode_s"] = plain / state.iterations();
    state.counters["open_s"] = editor / state.iterations();
    state.counters["ratio"] = editor / plain;
    state.counters["MB"] = fixture().bytes / 1e6;
}
BENCHMARK(BM_OpenInEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoBackupAndUndo(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    NeutralDialogs dialogs;
    PhotoImageEditor e(&dialogs);
    e.setViewSize(QSize(1200, 800));
    e.setPhotoFullPath(fixture().photo);
    double backup = 0, undo = 0, worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        e.ImageSetLight(); // the backup alone: the neutral answer leaves the pixels as they are
        const double b = seconds(t);
        t.start();
        e.EditUndo();
        const double u = seconds(t);
        backup += b;
        undo += u;
        worst = std::max({worst, b, u});
        state.SetIterationTime(b + u);
    }
    state.counters["backup_ms"] = backup * 1e3 / state.iterations();
    state.counters["undo_ms"] = undo * 1e3 / state.iterations();
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_UndoBackupAndUndo)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SaveWithMetadata(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    NeutralDialogs dialogs;
    const QString copy = fixture().root.filePath(QStringLiteral("edited.JPG"));
    const QString plainFile = fixture().root.filePath(QStringLiteral("plain.JPG"));
    double plain = 0, saved = 0;
    for (auto _ : state) {
        QFile::remove(copy);
        QFile::copy(fixture().photo, copy);
        PhotoImageEditor e(&dialogs);
        e.setViewSize(QSize(1200, 800));
        e.setPhotoFullPath(copy);
        e.ImageSetLight(); // an edit, so that the close question is asked
        const QImage image = e.image();

        QElapsedTimer t;
        t.start();
        QImageWriter writer(plainFile, "jpeg");
        writer.setQuality(PhotoImaging::kPhotoJpegQuality);
        writer.write(image);
        plain += seconds(t);

        seam.answer(MsgResult::Yes);
        t.start();
        e.FileSave();
        const double s = seconds(t);
        saved += s;
        state.SetIterationTime(s);
        if (!e.isEnded() || e.Canceled()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["encode_s"] = plain / state.iterations();
    state.counters["save_s"] = saved / state.iterations();
    state.counters["ratio"] = saved / plain;
}
BENCHMARK(BM_SaveWithMetadata)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
