// The peak memory of a drawing taken whole: its registration (decoded to its end at a small size) and the delivery
// export's JPEG of it (coded from the reader's rows), each in a child process of its own so that the peak is its own.
// The drawings are scanned sheets as a site has them: a grey A0 drawing at 400 dpi as a deflated TIFF, a stored TIFF
// (a file of 248 MB) and a grey PNG, and a blank one-bit PNG of 30000 x 30000 (some 110 KB); and of the other kinds, a
// colour A0 drawing (a deflated TIFF of 24 bits), a noisy grey A0 scan (a deflated TIFF whose JPEG at the finest
// quality is some 175 MB), a tiled grey A0 TIFF, an interlaced grey A0 PNG and a grey A1 TIFF stored turned a quarter
// with an orientation. Aim: under 300 MiB each, whatever the machine has free.
//
// Then every kind of picture a site may register, generated from the inventory (every picture type the reader tells
// by its content and Qt's readers decode, in every layout its writer makes, PictureKinds.h) at A0 at 400 dpi (a BMP,
// which holds its pixels as they are, at A2; a camera's progressive photograph at 48 megapixels): the same two ways,
// each under 300 MiB - the picture made, or named too large.
#include "DrawingFiles.h"
#include "PictureKinds.h"
#include "ProcessStatus.h"

#include "common/PictureFileCheck.h"
#include "common/PictureReader.h"
#include "common/ShownImage.h"
#include "delivery/DeliveryFileCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

enum class Drawing {
    GreyTiff,
    StoredGreyTiff,
    GreyPng,
    OneBitPng30000,
    ColourTiff,
    NoisyGreyTiff,
    TiledGreyTiff,
    InterlacedGreyPng,
    OrientedGreyA1Tiff
};

// The drawing written once to the folder of the run.
const QString& drawingFile(Drawing d)
{
    static QTemporaryDir folder;
    static QHash<int, QString> written;
    if (!written.contains(int(d))) {
        QString path;
        switch (d) {
        case Drawing::GreyTiff:
            path = folder.filePath(QStringLiteral("grey.tif"));
            drawingfiles::writeGreyA0Tiff(path, 8, 40);
            break;
        case Drawing::StoredGreyTiff:
            path = folder.filePath(QStringLiteral("stored.tif"));
            drawingfiles::writeGreyA0Tiff(path, 1, 16);
            break;
        case Drawing::GreyPng:
            path = folder.filePath(QStringLiteral("grey.png"));
            drawingfiles::writeGreyA0Png(path);
            break;
        case Drawing::ColourTiff:
        case Drawing::NoisyGreyTiff:
        case Drawing::TiledGreyTiff:
        case Drawing::InterlacedGreyPng:
        case Drawing::OrientedGreyA1Tiff: {
            using picturekinds::Layout;
            const Layout layout = d == Drawing::ColourTiff ? Layout::Colour
                : d == Drawing::NoisyGreyTiff             ? Layout::Noisy
                : d == Drawing::TiledGreyTiff             ? Layout::Tiled
                : d == Drawing::InterlacedGreyPng         ? Layout::Interlaced
                                                          : Layout::Oriented;
            const QByteArray type = d == Drawing::InterlacedGreyPng ? "png" : "tiff";
            path = folder.filePath(QStringLiteral("kind%1.%2").arg(int(d)).arg(type == "png" ? "png" : "tif"));
            // A1 is A0 halved: its sides 1/sqrt(2) of A0's.
            const bool a1 = d == Drawing::OrientedGreyA1Tiff;
            picturekinds::writePicture(path, type, layout, a1 ? drawingfiles::kA0Height / 2 : drawingfiles::kA0Width,
                                       a1 ? drawingfiles::kA0Width : drawingfiles::kA0Height);
            break;
        }
        case Drawing::OneBitPng30000: {
            path = folder.filePath(QStringLiteral("blank.png"));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(drawingfiles::blankOneBitPng(30000, 30000));
            break;
        }
        }
        written.insert(int(d), path);
    }
    return written[int(d)];
}

enum class Way { Registration, Export };

struct Measured {
    double peakMiB = -1;
    double seconds = 0;
    bool made = false;
};

// The way run on the drawing in a child process: its peak resident size over what it had before, its time, and
// whether it made its result.
Measured measure(Way way, const QString& path)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        bench::resetPeak();
        const qint64 before = bench::statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        bool made = false;
        if (way == Way::Registration) {
            PictureReader reader = PictureReader::ofOutsideFile(path);
            made = !reader.read(SizeToJudge).isNull();
        } else {
            // As the export writes it: into a file as it is coded.
            QFile file;
            QTemporaryFile out;
            made = OpenImageFile(path, file) && out.open() && WriteDeliveryJpeg(file, out) && out.size() > 0;
        }
        const Measured m{double(bench::statusKiB("VmHWM") - before) / 1024, timer.nsecsElapsed() / 1e9, made};
        const bool written = ::write(fds[1], &m, sizeof m) == ssize_t(sizeof m);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    Measured m;
    if (::read(fds[0], &m, sizeof m) != ssize_t(sizeof m))
        m = Measured();
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return m;
}

void drawingTakenWhole(benchmark::State& state)
{
    const auto drawing = Drawing(state.range(0));
    const auto way = Way(state.range(1));
    const QString& path = drawingFile(drawing);
    Measured m;
    for (auto _ : state) {
        m = measure(way, path);
        state.SetIterationTime(m.seconds);
    }
    state.counters["peak_MiB"] = m.peakMiB; // aim < 300
    state.counters["made"] = m.made ? 1 : 0;
    state.counters["load"] = bench::loadAverage();
    state.counters["cores"] = double(::sysconf(_SC_NPROCESSORS_ONLN));
}

BENCHMARK(drawingTakenWhole)
    ->ArgNames({"drawing", "export"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- Every kind of picture --------------------------------------------------------------------------------------

struct Kind {
    QByteArray type;
    picturekinds::Layout layout;
};

// Every picture type the reader tells by its content and Qt's readers decode, in every layout its writer makes.
const std::vector<Kind>& everyKind()
{
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> made;
        const QList<QByteArray> decoders = QImageReader::supportedImageFormats();
        for (const QByteArray& type : PictureTypesOfHead())
            if (decoders.contains(type))
                for (const picturekinds::Layout l : picturekinds::layoutsOf(type))
                    made.push_back({type, l});
        return made;
    }();
    return kinds;
}

// The size of a kind's picture: A0 at 400 dpi; a BMP at A2; a camera's photograph at 48 megapixels.
QSize kindSize(const Kind& k)
{
    if (k.layout == picturekinds::Layout::CameraPhoto)
        return QSize(8000, 6000);
    const int side = k.type == "bmp" ? 2 : 1;
    return QSize(int(drawingfiles::kA0Width) / side, int(drawingfiles::kA0Height) / side);
}

// The kind's picture, written once; the one written before it removed (they are hundreds of MB each).
QString kindFile(int index)
{
    static QTemporaryDir folder;
    static int writtenIndex = -1;
    static QString written;
    if (index != writtenIndex) {
        if (!written.isEmpty())
            QFile::remove(written);
        const Kind& k = everyKind()[size_t(index)];
        written = folder.filePath(QStringLiteral("kind%1.%2").arg(index).arg(QString::fromLatin1(k.type)));
        const QSize size = kindSize(k);
        writtenIndex = index;
        if (!picturekinds::writePicture(written, k.type, k.layout, quint32(size.width()), quint32(size.height())))
            written.clear();
    }
    return written;
}

void everyKindTaken(benchmark::State& state)
{
    const int index = int(state.range(0));
    const Kind& k = everyKind()[size_t(index)];
    state.SetLabel(QByteArray(k.type + picturekinds::layoutName(k.layout)).toStdString());
    const QString path = kindFile(index);
    if (path.isEmpty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    Measured m;
    for (auto _ : state) {
        m = measure(Way(state.range(1)), path);
        state.SetIterationTime(m.seconds);
    }
    state.counters["peak_MiB"] = m.peakMiB; // aim < 300
    state.counters["made"] = m.made ? 1 : 0;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["load"] = bench::loadAverage();
    state.counters["cores"] = double(::sysconf(_SC_NPROCESSORS_ONLN));
}

void everyKindArgs(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < int(everyKind().size()); ++i)
        for (int way : {0, 1})
            b->Args({i, way});
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Registered once the application is there: the inventory asks Qt's readers (its plugins) which types they decode.
    benchmark::RegisterBenchmark("everyKindTaken", everyKindTaken)
        ->ArgNames({"kind", "export"})
        ->Apply(everyKindArgs)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
