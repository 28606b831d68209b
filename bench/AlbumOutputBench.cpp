// The PDF and Word outputs of the album print: 50, 100 and 500 pages of "3Photos" (six attributes, every tenth photo
// with a drawing beside it) whose photos are camera JPEGs of 4000 × 3000 pixels, each run in a child process of its
// own so that its peak memory is its own. Aims: the time linear in pages (500 pages at most 5.5 × 100 pages), the
// peak independent of the pages (500 pages' peak within 10 % of 50 pages'), and the 500-page PDF at most twice the
// time to decode its pictures at the size they print at (300 dpi of their box) and encode them as JPEG, one after
// the other. The Word output's peak stays flat too (its pictures, smaller files, are streamed into the package).
//
// Run from a Release build; the summary benchmark reports the ratios.
#include "PrintBenchAlbum.h"

#include "common/MessageSeam.h"
#include "common/PagePainter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kPhotosPerPage = 3;
constexpr int kMostPages = 500;
const QString kMakeAlbum = QStringLiteral("--make-album");
const QString kRun = QStringLiteral("--run");

// The peak resident memory of this process, in megabytes.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// ---- The child process ------------------------------------------------------------------------------------------

// Runs one output of `pages` pages of the album in `folder` and prints "<seconds> <peak MB>"; 1 on failure.
int runOutput(const QString& kind, const QString& folder, int pages)
{
    ScriptedMessageSeam seam;
    bench::PrintBenchAlbum album;
    if (!album.open(folder, pages * kPhotosPerPage))
        return 1;
    // Full pages: no page break at each folder.
    album.album().reportStyle()->NextPageFolder = false;
    album.album().reportStyle()->NextPageNumberFolder = false;
    std::unique_ptr<AlbumPrintSettingUI> d = album.dialog();
    d->show();
    QElapsedTimer wait;
    wait.start();
    while (d->LoadPhase() != 2 && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    if (d->PageTotal() != pages) {
        fprintf(stderr, "%d pages instead of %d\n", d->PageTotal(), pages);
        return 1;
    }
    seam.clear();
    const QString out = folder + QStringLiteral("/out-") + kind;
    QElapsedTimer clock;
    double seconds = 0;
    if (kind == QLatin1String("pdf") || kind == QLatin1String("docx")) {
        seam.answerSave(out);
        clock.start();
        if (kind == QLatin1String("pdf"))
            d->ExportPDF();
        else
            d->ExportWord();
        seconds = double(clock.nsecsElapsed()) / 1e9;
        if (seam.messages().size() != 1 || seam.messages()[0].title != QStringLiteral("完了確認")) {
            fprintf(stderr, "%s\n", qPrintable(seam.texts().join(QLatin1Char('|'))));
            return 1;
        }
    } else {
        // The pictures of the pages, as the renderer names them (not timed), then decoded at the size they print at
        // and encoded as JPEG one after the other.
        std::vector<PicturePageOp> pictures;
        d->renderer().pageFinished = [&pictures](PageTarget& target, int index) {
            Page& page = target.document.pages[size_t(index)];
            for (const PageOp& op : page.ops) {
                if (const auto* p = std::get_if<PicturePageOp>(&op))
                    pictures.push_back(*p);
            }
            page.ops.clear();
        };
        d->setRenderToPreview(false);
        d->SetPreview(0, 1, pages, 1);
        d->setRenderToPreview(true);
        clock.start();
        for (const PicturePageOp& p : pictures) {
            const QImage image = PagePainter::DecodePicture(p, 300, 300);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(94);
            writer.write(image);
        }
        seconds = double(clock.nsecsElapsed()) / 1e9;
    }
    QFile::remove(out);
    printf("%.4f %.1f\n", seconds, peakMegabytes());
    return 0;
}

// ---- The benchmarks -----------------------------------------------------------------------------------------------

// The two albums, made once: camera JPEGs for the PDF, smaller photos for the Word document's package.
class Albums {
public:
    static Albums& instance()
    {
        static Albums albums;
        return albums;
    }
    QString camera() { return make(m_camera, 4000, 3000); }
    QString small() { return make(m_small, 1024, 768); }

private:
    QString make(QTemporaryDir& dir, int width, int height)
    {
        const QString folder = dir.path();
        if (!QFileInfo::exists(bench::printAlbumFile(folder))) {
            QProcess::execute(QCoreApplication::applicationFilePath(),
                              {kMakeAlbum, folder, QString::number(kMostPages * kPhotosPerPage), QString::number(width),
                               QString::number(height)});
        }
        return folder;
    }
    QTemporaryDir m_camera;
    QTemporaryDir m_small;
};

struct Result {
    double seconds = 0;
    double peak = 0;
};
QMap<QString, Result>& results()
{
    static QMap<QString, Result> r;
    return r;
}

bool runChild(benchmark::State& state, const QString& kind, const QString& folder, int pages)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kRun, kind, folder, QString::number(pages)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        state.SkipWithError("output failed");
        return false;
    }
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    Result r{fields.value(0).toDouble(), fields.value(1).toDouble()};
    results()[kind + QString::number(pages)] = r;
    state.SetIterationTime(r.seconds);
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = r.peak;
    state.counters["ms_per_page"] = r.seconds * 1000 / pages;
    return true;
}

void BM_Pdf(benchmark::State& state)
{
    const QString folder = Albums::instance().camera();
    for (auto _ : state) {
        if (!runChild(state, QStringLiteral("pdf"), folder, int(state.range(0))))
            break;
    }
}
BENCHMARK(BM_Pdf)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_DecodeAndEncodeItsPictures(benchmark::State& state)
{
    const QString folder = Albums::instance().camera();
    for (auto _ : state) {
        if (!runChild(state, QStringLiteral("baseline"), folder, int(state.range(0))))
            break;
    }
}
BENCHMARK(BM_DecodeAndEncodeItsPictures)->Arg(500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Word(benchmark::State& state)
{
    const QString folder = Albums::instance().small();
    for (auto _ : state) {
        if (!runChild(state, QStringLiteral("docx"), folder, int(state.range(0))))
            break;
    }
}
BENCHMARK(BM_Word)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The ratios the aims are about.
void BM_Summary(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const QMap<QString, Result>& r = results();
    const auto ratio = [&r](const char* a, const char* b, bool peak) {
        const Result x = r.value(QLatin1String(a));
        const Result y = r.value(QLatin1String(b));
        const double d = peak ? y.peak : y.seconds;
        return d > 0 ? (peak ? x.peak : x.seconds) / d : 0.0;
    };
    state.counters["pdf_time_500_over_100"] = ratio("pdf500", "pdf100", false);       // aim <= 5.5
    state.counters["pdf_peak_500_over_50"] = ratio("pdf500", "pdf50", true);          // aim <= 1.10
    state.counters["pdf_500_over_decode_encode"] = ratio("pdf500", "baseline500", false); // aim <= 2
    state.counters["docx_peak_500_over_50"] = ratio("docx500", "docx50", true);       // aim: flat
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == kMakeAlbum) {
        ScriptedMessageSeam seam;
        return bench::makePrintAlbum(args[2], args[3].toInt(), args[4].toInt(), args[5].toInt()) && seam.messages().isEmpty() ? 0 : 1;
    }
    if (args.size() == 5 && args[1] == kRun)
        return runOutput(args[2], args[3], args[4].toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
