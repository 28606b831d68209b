// The PDF and Word outputs of the album print: 50, 100 and 500 pages of "3Photos" (six attributes, every tenth photo
// with a drawing beside it) whose photos are camera JPEGs of 4000 × 3000 pixels, different pictures in turn, each run
// in a child process of its own so that its peak memory is its own. Aims: the time linear in pages (500 pages at most
// 5.5 × 100 pages), the peak independent of the pages (500 pages' peak within 5 % of 50 pages'), and the 500-page PDF
// at most twice the time to decode its pictures at the size they print at (300 dpi of their box) and encode them as
// JPEG at the PDF's quality, on as many threads as the PDF (the pictures of a page side by side on the thread pool).
// The Word output holds its pictures as the PDF does: its size per page (aim: at most 1 MB) and a flat peak.
// A PDF of 10 pages whose drawings are A0 sheets scanned at 400 dpi (one-bit G4 TIFFs of 13244 × 18724 pixels): its
// peak against the 50 pages' with drawings of 1600 × 1200 (aim: the drawings reduced without a copy of the sheet at 32
// bits, some 1 GB each).
//
// Every run reports wall and CPU time and the load average when it ended. Run from a Release build; the summary
// benchmark reports the ratios.
#include "Drawings.h"
#include "PrintBenchAlbum.h"
#include "ProcessStatus.h"

#include "common/MessageSeam.h"
#include "common/PagePainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>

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

// Runs one output of `pages` pages of the album in `folder` and prints "<seconds> <peak MB> <CPU seconds> <bytes of
// the file> <load average>"; 1 on failure.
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
    double cpu = 0;
    qint64 bytes = 0;
    if (kind == QLatin1String("pdf") || kind == QLatin1String("docx")) {
        seam.answerSave(out);
        const double cpuStart = bench::cpuSeconds();
        clock.start();
        if (kind == QLatin1String("pdf"))
            d->ExportPDF();
        else
            d->ExportWord();
        seconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = bench::cpuSeconds() - cpuStart;
        bytes = QFileInfo(kind == QLatin1String("pdf") ? out + QStringLiteral(".PDF") : out).size();
        if (seam.messages().size() != 1 || seam.messages()[0].title != QStringLiteral("完了確認")) {
            fprintf(stderr, "%s\n", qPrintable(seam.texts().join(QLatin1Char('|'))));
            return 1;
        }
    } else {
        // The pictures of the pages, as the renderer names them (not timed), then decoded at the size they print at
        // and encoded as JPEG at the PDF's quality, the pictures of a page side by side as the PDF decodes them.
        std::vector<Page> pictures;
        d->renderer().pageFinished = [&pictures](PageTarget& target, int index) {
            Page& page = target.document.pages[size_t(index)];
            Page only;
            for (const PageOp& op : page.ops) {
                if (std::holds_alternative<PicturePageOp>(op))
                    only.ops.push_back(op);
            }
            pictures.push_back(std::move(only));
            page.ops.clear();
        };
        d->setRenderToPreview(false);
        d->SetPreview(0, 1, pages, 1);
        d->setRenderToPreview(true);
        std::atomic<qint64> encoded{0};
        const double cpuStart = bench::cpuSeconds();
        clock.start();
        for (const Page& page : pictures) {
            PagePainter::ForEachPicture(page, kPrintPictureDpi, kPrintPictureDpi, [&encoded](size_t, QImage image) {
                encoded += PagePainter::EncodeJpeg(std::move(image), kPrintJpegQuality).size();
            });
        }
        seconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = bench::cpuSeconds() - cpuStart;
        bytes = encoded;
    }
    QFile::remove(out);
    QFile::remove(out + QStringLiteral(".PDF"));
    printf("%.4f %.1f %.4f %lld %.2f\n", seconds, peakMegabytes(), cpu, static_cast<long long>(bytes),
           bench::loadAverage());
    return 0;
}

// ---- The benchmarks -----------------------------------------------------------------------------------------------

// The album, made once: camera JPEGs for the PDF and the Word document.
class Albums {
public:
    static Albums& instance()
    {
        static Albums albums;
        return albums;
    }
    QString camera() { return make(m_camera, kMostPages * kPhotosPerPage); }
    // An album of 10 pages whose drawings are A0 sheets at 400 dpi: every drawing of the album is a second name of
    // the one drawing file, written over with the sheet.
    QString a0Drawings()
    {
        const bool made = QFileInfo::exists(bench::printAlbumFile(m_a0.path()));
        const QString folder = make(m_a0, 10 * kPhotosPerPage);
        if (!made) {
            QFile drawing(folder + QStringLiteral("/drawing.jpg"));
            const QByteArray sheet = bench::oneBitSheet(QSize(13244, 18724), false);
            if (!drawing.open(QIODevice::ReadWrite) || !drawing.resize(0) || drawing.write(sheet) != sheet.size())
                return QString();
        }
        return folder;
    }

private:
    QString make(QTemporaryDir& dir, int photos)
    {
        const QString folder = dir.path();
        if (!QFileInfo::exists(bench::printAlbumFile(folder)))
            QProcess::execute(QCoreApplication::applicationFilePath(), {kMakeAlbum, folder, QString::number(photos)});
        return folder;
    }
    QTemporaryDir m_camera;
    QTemporaryDir m_a0;
};

struct Result {
    double seconds = 0;
    double peak = 0;
    double cpu = 0;
    double bytes = 0;
};
QMap<QString, Result>& results()
{
    static QMap<QString, Result> r;
    return r;
}

bool runChild(benchmark::State& state, const QString& kind, const QString& folder, int pages,
              const QString& name = QString())
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {kRun, kind, folder, QString::number(pages)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        state.SkipWithError("output failed");
        return false;
    }
    const QStringList fields = QString::fromUtf8(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    Result r{fields.value(0).toDouble(), fields.value(1).toDouble(), fields.value(2).toDouble(),
             fields.value(3).toDouble()};
    results()[(name.isEmpty() ? kind : name) + QString::number(pages)] = r;
    state.SetIterationTime(r.seconds);
    state.counters["pages"] = pages;
    state.counters["peak_MB"] = r.peak;
    state.counters["ms_per_page"] = r.seconds * 1000 / pages;
    state.counters["cpu_s"] = r.cpu;
    state.counters["KB_per_page"] = r.bytes / 1024 / pages;
    state.counters["load"] = fields.value(4).toDouble();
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

void BM_PdfWithA0Drawings(benchmark::State& state)
{
    const QString folder = Albums::instance().a0Drawings();
    for (auto _ : state) {
        if (folder.isEmpty()) {
            state.SkipWithError("no album");
            break;
        }
        if (!runChild(state, QStringLiteral("pdf"), folder, 10, QStringLiteral("pdfA0")))
            break;
    }
}
BENCHMARK(BM_PdfWithA0Drawings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
    const QString folder = Albums::instance().camera();
    for (auto _ : state) {
        if (!runChild(state, QStringLiteral("docx"), folder, int(state.range(0))))
            break;
    }
}
BENCHMARK(BM_Word)->Arg(50)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The ratios the aims are about.
void BM_Summary(benchmark::State& state)
{
    for (auto _ : state) {
    }
    const QMap<QString, Result>& r = results();
    enum Figure { Seconds, Peak, Cpu };
    const auto ratio = [&r](const char* a, const char* b, Figure f) {
        const Result x = r.value(QLatin1String(a));
        const Result y = r.value(QLatin1String(b));
        const auto of = [f](const Result& v) { return f == Seconds ? v.seconds : f == Peak ? v.peak : v.cpu; };
        return of(y) > 0 ? of(x) / of(y) : 0.0;
    };
    state.counters["pdf_time_500_over_100"] = ratio("pdf500", "pdf100", Seconds);           // aim <= 5.5
    state.counters["pdf_peak_500_over_50"] = ratio("pdf500", "pdf50", Peak);                // aim <= 1.05
    state.counters["pdf_500_over_decode_encode"] = ratio("pdf500", "baseline500", Seconds); // aim <= 2
    state.counters["pdf_a0_drawings_peak_over_50_pages"] = ratio("pdfA010", "pdf50", Peak);
    state.counters["pdf_500_over_decode_encode_cpu"] = ratio("pdf500", "baseline500", Cpu);
    state.counters["docx_time_500_over_100"] = ratio("docx500", "docx100", Seconds);        // aim <= 5.5
    state.counters["docx_peak_500_over_50"] = ratio("docx500", "docx50", Peak);             // aim <= 1.05
    state.counters["docx_KB_per_page_500"] = r.value(QStringLiteral("docx500")).bytes / 1024 / 500; // aim <= 1024
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_Summary)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == kMakeAlbum) {
        ScriptedMessageSeam seam;
        return bench::makePrintAlbum(args[2], args[3].toInt()) && seam.messages().isEmpty() ? 0 : 1;
    }
    if (args.size() == 5 && args[1] == kRun)
        return runOutput(args[2], args[3], args[4].toInt());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
