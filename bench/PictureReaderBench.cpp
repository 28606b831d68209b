// The one picture reader on the paths a user's command takes, files on disk in an album's photo folder:
// - tiny JPEGs (2 KB) whose frame claims 20000 × 20000 (progressive, arithmetic-coded baseline, arithmetic-coded
//   progressive): each refused on the intake, a thumbnail made again, the photo window, an output, the editor and the
//   export's scan decode, each under 35 MB of memory beyond what the process holds and in milliseconds;
// - sound progressive 48-megapixel photos: one as a camera codes it (4:2:0, 144 MB of coefficients) taken by the same
//   paths within the reader's bound; one in 4:4:4 (288 MB of coefficients, more than the bound) named too large by
//   every path that decodes it at a size and taken by the editor, which takes it whole; never named damaged.
// - one-bit drawings that hold what they claim in a few KB (an A1 and an A0 sheet at 400 dpi and a blank page of
//   30000 × 30000 pixels as G4 TIFFs, a one-bit PNG of 8000 × 8000): the one reader asked for 160 × 120, against Qt's
//   reader asked for the same size (the former way, which decoded the whole and scaled it through 32 bits);
// Each path prints its wall time, its CPU time, the growth of the process's peak memory and the machine's load.
#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "imaging/EditedImageFile.h"
#include "photolist/IntakePreparation.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListManager.h"

#include "BenchMain.h"
#include "Drawings.h"
#include "JpegEncoding.h"
#include "ProcessStatus.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace {

// `jpeg` with its frame header claiming `width` × `height`.
QByteArray claiming(QByteArray jpeg, int width, int height)
{
    testsupport::claimFrameSize(jpeg, width, height);
    return jpeg;
}

QByteArray noise(QSize size, const testsupport::JpegEncoding& how)
{
    std::mt19937 rng(7);
    return testsupport::encodeJpeg(
        size,
        [&rng, w = size.width()](int, unsigned char* rgb) {
            for (int x = 0; x < 3 * w; ++x)
                rgb[x] = uchar(rng());
        },
        how);
}

// A camera-like 48-megapixel picture (8000 × 6000: gradients and light noise), progressive: with every component at
// full resolution its coefficients take 288 MB whatever its file's size, with the chroma halved both ways 144 MB.
QByteArray progressive48Mp(bool fullChroma)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> grain(-6, 6);
    return testsupport::encodeJpeg(QSize(8000, 6000),
                                   [&](int y, unsigned char* rgb) {
                                       for (int x = 0; x < 8000; ++x) {
                                           rgb[3 * x] = uchar(qBound(0, 60 + x * 150 / 8000 + grain(rng), 255));
                                           rgb[3 * x + 1] = uchar(qBound(0, 90 + y * 120 / 6000 + grain(rng), 255));
                                           rgb[3 * x + 2] = uchar(qBound(0, 130 + ((x ^ y) & 31) + grain(rng), 255));
                                       }
                                   },
                                   {90, 0, false, true, fullChroma});
}

struct Paths {
    QString photo; // in <album>.Files/Photo
    QString photoFolder;
    QString stamp;
};

// The paths of a user's commands, each answering what it says of the photo ("" when it takes it).
const std::pair<const char*, std::function<QString(const Paths&)>> kPaths[] = {
    {"intake",
     [](const Paths& p) {
         PreparedPhoto prepared = PreparePhotoFile(p.photo, p.photoFolder, PhotoImaging::kIntakeStampSide);
         const QString refusal = prepared.ok ? QString() : prepared.refusal;
         DiscardPreparedPhoto(prepared);
         return refusal;
     }},
    {"thumbnail made again",
     [](const Paths& p) {
         try {
             PhotoListManager::MakeStampFile(p.photo, p.stamp);
             QFile::remove(p.stamp);
             return QString();
         } catch (const std::exception&) {
             return QStringLiteral("refused");
         } catch (...) {
             return QStringLiteral("refused");
         }
     }},
    {"photo window",
     [](const Paths& p) {
         QString why;
         const QImage image = ReadShownImage(
             p.photo, [](const QSize& shown) { return shown.scaled(QSize(1000, 1000), Qt::KeepAspectRatio); }, &why,
             ImageFileOf::Album);
         return image.isNull() ? why : QString();
     }},
    {"output",
     [](const Paths& p) {
         QString problem;
         ReadOutputPicture(
             p.photo, [](const QSize& shown) { return shown / 8; }, &problem);
         return problem;
     }},
    {"editor",
     [](const Paths& p) {
         try {
             return EditedImageFile::Load(p.photo).image.isNull() ? QStringLiteral("none") : QString();
         } catch (...) {
             return QStringLiteral("refused");
         }
     }},
    {"export scan", [](const Paths& p) { return PictureFileProblem(p.photo, JpegWalk::Decoded); }},
};

// Runs every path over the file `bytes` (its first bytes printed), and prints its figures; `refused` says what each
// must answer, but the path `otherwise` (when given), which must answer the other way.
void measure(benchmark::State& state, const char* name, const QByteArray& bytes, bool refused,
             const char* otherwise = nullptr)
{
    QTemporaryDir root;
    Paths p;
    p.photoFolder = root.filePath(QStringLiteral("a.Files/Photo"));
    QDir().mkpath(p.photoFolder);
    QDir().mkpath(root.filePath(QStringLiteral("a.Files/Stamp")));
    p.photo = p.photoFolder + QStringLiteral("/P0000001.JPG");
    p.stamp = root.filePath(QStringLiteral("a.Files/Stamp/P0000001.BMP"));
    QFile file(p.photo);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(bytes.size()));
    {
        for (const auto& [path, run] : kPaths) {
            bench::resetPeak();
            const qint64 before = bench::statusKiB("VmRSS");
            const double cpu = bench::cpuMs();
            QElapsedTimer wall;
            wall.start();
            const QString answer = run(p);
            const double ms = wall.nsecsElapsed() / 1e6;
            const double peakMb = (bench::statusKiB("VmHWM") - before) / 1024.0;
            std::printf("%-34s %-21s %9.1f ms wall %9.1f ms CPU %8.1f MB peak  load %.2f  %s\n", name, path, ms,
                        bench::cpuMs() - cpu, peakMb, bench::loadAverage(),
                        answer.isEmpty() ? "taken" : qPrintable(answer));
            const bool mustRefuse = otherwise && std::strcmp(path, otherwise) == 0 ? !refused : refused;
            if (answer.isEmpty() == mustRefuse)
                state.SkipWithError("a path answered otherwise");
        }
    }
}

void BM_TinyClaimsRefused(benchmark::State& state)
{
    for (auto _ : state) {
        measure(state, "progressive, claims 20000x20000",
                claiming(noise(QSize(32, 32), {75, 0, false, true}), 20000, 20000), true);
        measure(state, "arithmetic, claims 20000x20000", claiming(noise(QSize(100, 68), {50, 0, true}), 20000, 20000),
                true);
        measure(state, "arith. progr., claims 20000x20000",
                claiming(noise(QSize(48, 48), {50, 0, true, true}), 20000, 20000), true);
    }
}
BENCHMARK(BM_TinyClaimsRefused)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sound48MpProgressive420Taken(benchmark::State& state)
{
    const QByteArray photo = progressive48Mp(false);
    for (auto _ : state)
        measure(state, "sound 48 MP progressive 4:2:0", photo, false);
}
BENCHMARK(BM_Sound48MpProgressive420Taken)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Sound48MpProgressive444TooLargeAtASize(benchmark::State& state)
{
    const QByteArray photo = progressive48Mp(true);
    for (auto _ : state)
        measure(state, "sound 48 MP progressive 4:4:4", photo, true, "editor");
}
BENCHMARK(BM_Sound48MpProgressive444TooLargeAtASize)->Unit(benchmark::kMillisecond)->Iterations(1);

QByteArray oneBitPng(QSize size)
{
    QImage page(size, QImage::Format_Mono);
    page.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    page.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

// The one reader, and Qt's reader as the reader once asked it, each asked for 160 × 120 of the drawing `bytes`.
void measureDrawing(benchmark::State& state, const char* name, const QByteArray& bytes)
{
    const QSize thumbnail(160, 120);
    const std::pair<const char*, std::function<QString()>> ways[] = {
        {"the one reader",
         [&] {
             PictureReader reader = PictureReader::ofBytes(bytes, QStringLiteral("D0000001.TIF"));
             const QImage image =
                 reader.read([&](const QSize& shown) { return shown.scaled(thumbnail, Qt::KeepAspectRatio); });
             return image.isNull() ? reader.problem() : QString();
         }},
        {"Qt's reader, scaled",
         [&] {
             QBuffer buffer;
             buffer.setData(bytes);
             buffer.open(QIODevice::ReadOnly);
             QImageReader reader(&buffer);
             QImageReader::setAllocationLimit(0);
             reader.setScaledSize(reader.size().scaled(thumbnail, Qt::KeepAspectRatio));
             reader.setQuality(100);
             const QImage image = reader.read();
             QImageReader::setAllocationLimit(256);
             return image.isNull() ? reader.errorString() : QString();
         }},
    };
    std::printf("%s: %lld bytes\n", name, static_cast<long long>(bytes.size()));
    for (const auto& [way, run] : ways) {
        bench::resetPeak();
        const qint64 before = bench::statusKiB("VmRSS");
        const double cpu = bench::cpuMs();
        QElapsedTimer wall;
        wall.start();
        const QString answer = run();
        const double ms = wall.nsecsElapsed() / 1e6;
        const double peakMb = (bench::statusKiB("VmHWM") - before) / 1024.0;
        std::printf("%-34s %-21s %9.1f ms wall %9.1f ms CPU %8.1f MB peak  load %.2f  %s\n", name, way, ms,
                    bench::cpuMs() - cpu, peakMb, bench::loadAverage(),
                    answer.isEmpty() ? "taken" : qPrintable(answer));
        if (!answer.isEmpty() && std::strcmp(way, "the one reader") == 0)
            state.SkipWithError("the one reader refused a sound drawing");
    }
}

void BM_OneBitDrawingsAt160x120(benchmark::State& state)
{
    const QByteArray a1 = bench::oneBitSheet(QSize(9354, 13244), false);
    const QByteArray a0 = bench::oneBitSheet(QSize(13244, 18724), false);
    const QByteArray page = bench::oneBitSheet(QSize(30000, 30000), true);
    const QByteArray png = oneBitPng(QSize(8000, 8000));
    for (auto _ : state) {
        measureDrawing(state, "A1 at 400 dpi, G4", a1);
        measureDrawing(state, "A0 at 400 dpi, G4", a0);
        measureDrawing(state, "blank page 30000x30000, G4", page);
        measureDrawing(state, "one-bit PNG 8000x8000", png);
    }
}
BENCHMARK(BM_OneBitDrawingsAt160x120)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
