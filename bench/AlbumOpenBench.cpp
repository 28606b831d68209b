// The user's open of an album of 1,000, 10,000 or 50,000 photos in 200 sorting folders (every tenth photo with a
// reference drawing), made with the installation's public-works template, its photo, thumbnail and drawing files in
// the album's folders: AlbumSession::openFile as the start menu's open runs it. The database is locked, the
// generation backup made, the settings file read, the tree, the photos with their attribute values and drawing
// items and the drawing list loaded with the progress window shown, the photo folders swept, and the settings file
// rewritten.
//
// BM_FirstOpen: the first open of a fresh process, as a user meets it after starting the program. Each iteration
// starts a child process that opens the album once and reports its open time (wall and CPU), its peak memory
// (VmHWM) and how much its resident memory grew by the open, per photo. BM_RepeatedOpen: the later opens within one
// process. BM_OpenAgainstLoader: the user's open against the album loader alone, in alternating rounds of one
// process. Each prints the load average (/proc/loadavg, one minute) beside its figures. The albums are made by child
// processes too, so that no process measured has made one. The files are hard links of one photo, one thumbnail and
// one drawing: the open looks at names, not at contents. Aims on a quiet machine: 10,000 photos under 300 ms, 50,000
// under 1.5 s.
//
// BM_Save: the user's "FileSave" right after the open, at 10,000 and 50,000 photos, against the file built as a whole
// tree first (aim: a peak within twice the open's and 50 MB). BM_OpenAfterSave: "FileOpen" of 10,000, 20,000 and 50,000
// photos before and after a "FileSave" put every photo into the settings file (aims: a peak within twice the first and
// 50 MB, a time within 1.5 times the first's).
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "ProcessStatus.h"

#include "album/AlbumSession.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"
#include "ui/frm_Progress.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kTopFolders = 20;
constexpr int kSubFolders = 9; // per top folder: 20 + 20 x 9 = 200 folders
constexpr int kDrawingEvery = 10;
const QString kMakeAlbum = QStringLiteral("--make-album");
const QString kOpenOnce = QStringLiteral("--open-once");
const QString kSaveOnce = QStringLiteral("--save-once");
const QString kFileOpenOnce = QStringLiteral("--file-open-once");
const QString kOpenCounted = QStringLiteral("--open-counted");

QString albumFileIn(const QString& folder)
{
    return folder + QStringLiteral("/Bench.qma");
}

// An empty album beside the measured one: the album open when "FileOpen" chooses the measured one.
QString otherAlbumIn(const QString& folder)
{
    return folder + QStringLiteral("/other/Other.qma");
}

// The album's files: a photo and a thumbnail for every photo, a drawing for every tenth, each a hard link of one
// file made here.
bool makeFilesIn(const QString& folder, int photos)
{
    const QString files = AlbumFilesFolder(albumFileIn(folder), false) + QLatin1Char('/');
    const QString photo = folder + QStringLiteral("/photo.jpg");
    const QString stamp = folder + QStringLiteral("/stamp.bmp");
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 150));
    if (!picture.save(photo, "JPEG", 90) || !picture.scaled(128, 96).save(stamp, "BMP"))
        return false;
    const auto link = [](const QString& from, const QString& to) {
        return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    for (int n = 1; n <= photos; ++n) {
        const QString key = QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
        if (!link(photo, files + QStringLiteral("Photo/") + key + QStringLiteral(".JPG"))
            || !link(stamp, files + QStringLiteral("Stamp/") + key + QStringLiteral(".BMP")))
            return false;
        if (n % kDrawingEvery == 0
            && !link(photo, files + QStringLiteral("Draft/D%1.JPG").arg(n / kDrawingEvery, 7, 10, QLatin1Char('0'))))
            return false;
    }
    return true;
}

bool makeAlbumIn(const QString& folder, int photos)
{
    bench::useInstallation(folder);
    return bench::makeAlbum(albumFileIn(folder),
                            [photos](SqlDatabase& db, const PropertyList& attributes) {
                                bench::fillSiteAlbum(db, attributes, {photos, kTopFolders, kSubFolders, kDrawingEvery});
                            })
        && makeFilesIn(folder, photos) && QDir().mkpath(QFileInfo(otherAlbumIn(folder)).absolutePath())
        && bench::makeAlbum(otherAlbumIn(folder));
}

// The user's open: the session's, with the progress window the main window gives it.
bool openInto(AlbumSession& session, const QString& file, frm_Progress& progressWindow, int photos)
{
    session.setTemplateFolder(bench::templateFolder());
    session.setLoadProgress(&progressWindow);
    session.setOpenMode(OpenMode::OpenAlbum);
    return session.openFile(file) == AlbumSession::Result::Done && session.album()->photoList()->count() == photos;
}

// The child's part of BM_FirstOpen: one open, then "wall-ms cpu-ms peak-KiB growth-KiB" on standard output.
int openOnce(const QString& folder, int photos)
{
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    const qint64 before = bench::statusKiB("VmRSS");
    QElapsedTimer timer;
    const double cpuBefore = bench::cpuMs();
    timer.start();
    AlbumSession session;
    if (!openInto(session, albumFileIn(folder), progressWindow, photos))
        return 1;
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpu = bench::cpuMs() - cpuBefore;
    const qint64 after = bench::statusKiB("VmRSS");
    std::printf("%.3f %.3f %lld %lld\n", ms, cpu, static_cast<long long>(bench::statusKiB("VmHWM")),
                static_cast<long long>(after - before));
    session.closeSilently();
    return 0;
}

// The child's part of BM_Save: the user's open, then the user's "FileSave" (AlbumSession::save), or (`wholeTree`)
// the file the save writes built as a whole tree first, the lists of the photos made whole, and then written, as the
// save wrote it before it streamed the file; then "open-peak-KiB save-peak-KiB save-ms save-cpu-ms file-bytes". With
// `asSaved` the process ends right after the save, without the silent save of its close: the file stays as the save
// wrote it (as after a program that was killed, or the copy "save as" makes of it).
int saveOnce(const QString& folder, int photos, bool wholeTree, bool asSaved)
{
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    AlbumSession session;
    if (!openInto(session, albumFileIn(folder), progressWindow, photos))
        return 1;
    const qint64 openPeak = bench::statusKiB("VmHWM");
    bench::resetPeak();
    QElapsedTimer timer;
    const double cpuBefore = bench::cpuMs();
    timer.start();
    bool saved = false;
    if (wholeTree) {
        for (const PhotoPtr& photo : *session.album()->photoList())
            photo->propertyList()->items();
        saved = platform::writeFileAtomic(
            albumFileIn(folder),
            AlbumPersisterQma::SettingsText(*session.album(), AlbumPersisterQma::Writer::Full, true));
    } else {
        saved = session.save() == AlbumSession::Result::Done;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpu = bench::cpuMs() - cpuBefore;
    const qint64 savePeak = bench::statusKiB("VmHWM");
    if (!saved)
        return 1;
    std::printf("%lld %lld %.3f %.3f %lld\n", static_cast<long long>(openPeak), static_cast<long long>(savePeak), ms,
                cpu, static_cast<long long>(QFileInfo(albumFileIn(folder)).size()));
    if (asSaved) {
        std::fflush(stdout);
        ::_exit(0);
    }
    session.closeSilently();
    return 0;
}

// The child's part of BM_OpenAfterSave: "FileOpen" of the album with the empty album beside it open (its probes, the
// refusals said before the open album closes, the close, the open); then "wall-ms peak-KiB base-KiB file-bytes cpu-ms",
// the base the process after the other album's open, the file's size as the open found it, the CPU time of the open.
int fileOpenOnce(const QString& folder, int photos)
{
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    AlbumSession session;
    if (!openInto(session, otherAlbumIn(folder), progressWindow, 0))
        return 1;
    const qint64 fileBytes = QFileInfo(albumFileIn(folder)).size();
    const qint64 base = bench::statusKiB("VmRSS");
    bench::resetPeak();
    QElapsedTimer timer;
    const double cpuBefore = bench::cpuMs();
    timer.start();
    if (!bench::fileOpen(session, albumFileIn(folder)) || session.album()->photoList()->count() != photos)
        return 1;
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpu = bench::cpuMs() - cpuBefore;
    std::printf("%.3f %lld %lld %lld %.3f\n", ms, static_cast<long long>(bench::statusKiB("VmHWM")),
                static_cast<long long>(base), static_cast<long long>(fileBytes), cpu);
    session.closeSilently();
    return 0;
}

// The user's open (AlbumSession::openFile) and the loader alone (Album::openAlbum) as BM_OpenAgainstLoader runs them:
// `measure` is given the open itself, the close comes after it.
bool userOpenOf(const QString& file, frm_Progress& progressWindow, int photos,
                const std::function<bool(const std::function<bool()>&)>& measure)
{
    AlbumSession session;
    const bool opened = measure([&] { return openInto(session, file, progressWindow, photos); });
    session.closeSilently();
    return opened;
}

bool loaderOpenOf(const QString& file, frm_Progress& progressWindow, int photos,
                  const std::function<bool(const std::function<bool()>&)>& measure)
{
    Album album;
    const bool opened = measure(
        [&] { return bench::openAlbum(album, file, &progressWindow) && album.photoList()->count() == photos; });
    album.CloseAlbum();
    return opened;
}

// What an instruction count measures: the open it is given, and nothing else (valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*countedOpen*').
[[gnu::noinline]] bool countedOpen(const std::function<bool()>& open)
{
    return open();
}

bool uncounted(const std::function<bool()>& open)
{
    return open();
}

// The child's part of an instruction count of BM_OpenAgainstLoader's two opens: the user's open and the loader each
// once to warm the caches as the benchmark's rounds do, then the one named ("user" or "loader") inside countedOpen.
int openCounted(const QString& folder, int photos, const QString& which)
{
    bench::useInstallation(folder);
    frm_Progress progressWindow;
    progressWindow.Cmd_Cancel->hide();
    const QString file = albumFileIn(folder);
    if (!userOpenOf(file, progressWindow, photos, uncounted) || !loaderOpenOf(file, progressWindow, photos, uncounted))
        return 1;
    const bool opened = which == QLatin1String("user") ? userOpenOf(file, progressWindow, photos, countedOpen)
                                                       : loaderOpenOf(file, progressWindow, photos, countedOpen);
    return opened ? 0 : 1;
}

// The album of each size, made once per run by a child process (`use` keeps apart the albums that benchmarks save).
QString albumFolder(int photos, const QString& use = QString())
{
    static QHash<QString, std::shared_ptr<QTemporaryDir>> made;
    auto& dir = made[QString::number(photos) + use];
    if (!dir) {
        dir = std::make_shared<QTemporaryDir>();
        if (QProcess::execute(QCoreApplication::applicationFilePath(),
                              {kMakeAlbum, dir->path(), QString::number(photos)})
            != 0)
            return {};
    }
    return dir->path();
}

void BM_FirstOpen(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString folder = albumFolder(photos);
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return;
    }
    double peakKiB = 0;
    double growthKiB = 0;
    double cpuTotal = 0;
    double wallTotal = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        load += bench::loadAverage();
        const QList<double> figures = bench::childFigures({kOpenOnce, folder, QString::number(photos)}, 4, 600000);
        if (figures.isEmpty()) {
            state.SkipWithError("open failed");
            return;
        }
        state.SetIterationTime(figures[0] / 1000);
        wallTotal += figures[0];
        cpuTotal += figures[1];
        peakKiB = std::max(peakKiB, figures[2]);
        growthKiB += figures[3];
        ++runs;
    }
    state.counters["photos"] = photos;
    state.counters["wall_ms"] = wallTotal / runs;
    state.counters["cpu_ms"] = cpuTotal / runs;
    state.counters["load1"] = load / runs;
    state.counters["peak_MiB"] = peakKiB / 1024;
    state.counters["KiB_per_photo"] = growthKiB / runs / photos;
}
BENCHMARK(BM_FirstOpen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The album of `photos` photos for a benchmark that opens it in this process, with its installation in use and the
// progress window without its stop button; "" (the benchmark skipped) when it could not be made.
QString albumForThisProcess(benchmark::State& state, int photos, frm_Progress& progressWindow)
{
    const QString folder = albumFolder(photos);
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return {};
    }
    bench::useInstallation(folder);
    progressWindow.Cmd_Cancel->hide();
    return folder;
}

void BM_RepeatedOpen(benchmark::State& state)
{
    const int photos = int(state.range(0));
    frm_Progress progressWindow;
    const QString folder = albumForThisProcess(state, photos, progressWindow);
    if (folder.isEmpty())
        return;
    {
        // The first open of this process is BM_FirstOpen's.
        AlbumSession session;
        if (!openInto(session, albumFileIn(folder), progressWindow, photos)) {
            state.SkipWithError("open failed");
            return;
        }
        session.closeSilently();
    }
    double load = 0;
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        load += bench::loadAverage();
        const double cpuBefore = bench::cpuMs();
        AlbumSession session;
        if (!openInto(session, albumFileIn(folder), progressWindow, photos)) {
            state.SkipWithError("open failed");
            break;
        }
        cpu += bench::cpuMs() - cpuBefore;
        ++runs;
        state.PauseTiming();
        session.closeSilently();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
    state.counters["load1"] = runs ? load / runs : 0;
}
BENCHMARK(BM_RepeatedOpen)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The user's "FileSave" of an album of 10,000 and 50,000 photos opened just before, each in a child process: the
// save streams the settings file (second argument 0), against the same file built as a whole tree first and then
// written (1, as the save wrote it before; 2 in the child's arguments: the streamed save, the file left as saved). Counters: open_peak_MiB (the process after its open), save_peak_MiB,
// bound_MiB (twice the open's peak and 50 MB: the aim of the streamed save), save_s, cpu_s, file_MiB, load1.
void BM_Save(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const bool wholeTree = state.range(1) != 0;
    const QString folder = albumFolder(photos, QStringLiteral("save"));
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return;
    }
    double openPeak = 0;
    double savePeak = 0;
    double seconds = 0;
    double cpu = 0;
    double fileBytes = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        load += bench::loadAverage();
        const QList<double> figures = bench::childFigures(
            {kSaveOnce, folder, QString::number(photos), QString::number(int(wholeTree))}, 5, 3600000);
        if (figures.isEmpty()) {
            state.SkipWithError("save failed");
            return;
        }
        state.SetIterationTime(figures[2] / 1000);
        openPeak = std::max(openPeak, figures[0]);
        savePeak = std::max(savePeak, figures[1]);
        seconds += figures[2] / 1000;
        cpu += figures[3] / 1000;
        fileBytes = figures[4];
        ++runs;
    }
    const double bound = 2 * openPeak / 1024 + 50e6 / 1048576;
    state.counters["photos"] = photos;
    state.counters["open_peak_MiB"] = openPeak / 1024;
    state.counters["save_peak_MiB"] = savePeak / 1024;
    state.counters["bound_MiB"] = bound;
    state.counters["save_s"] = seconds / runs;
    state.counters["cpu_s"] = cpu / runs;
    state.counters["file_MiB"] = fileBytes / 1048576;
    state.counters["load1"] = load / runs;
    state.SetLabel(std::string(wholeTree ? "whole tree" : "streamed")
                   + (savePeak / 1024 <= bound ? ", within the bound" : ", OVER the bound"));
}
BENCHMARK(BM_Save)
    ->ArgsProduct({{10000, 50000}, {0, 1}})
    ->ArgNames({"photos", "tree"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// "FileOpen" of an album before and after a "FileSave" put every photo into its settings file (another album open, as
// a user opens one; the saving process ended without the silent save of its close), each in a child process: the
// open after the save is the first open after a crash or a power cut, or of a copy made right after the save. Counters:
// before_peak_MiB, after_peak_MiB (the peaks of the two processes), bound_MiB (twice the first and 50 MB: the aim),
// file_MiB (the settings file the open after the save found), before_ms, after_ms (means of the rounds), ratio (their
// quotient; aim: 1.5 at most), ratio_min and ratio_max (of the rounds, each after against its own before);
// before_cpu_ms, after_cpu_ms and cpu_ratio the same in CPU time of the process (what the open does, less what the
// machine's other work makes it wait for); load1.
void BM_OpenAfterSave(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const QString folder = albumFolder(photos, QStringLiteral("after save"));
    if (folder.isEmpty()) {
        state.SkipWithError("album not made");
        return;
    }
    double before = 0;
    double after = 0;
    double beforeMs = 0;
    double afterMs = 0;
    double fileBytes = 0;
    double load = 0;
    double ratioMin = 0;
    double ratioMax = 0;
    double beforeCpu = 0;
    double afterCpu = 0;
    int runs = 0;
    const QStringList open = {kFileOpenOnce, folder, QString::number(photos)};
    for (auto _ : state) {
        load += bench::loadAverage();
        const QList<double> first = bench::childFigures(open, 5, 3600000);
        const QList<double> saved = bench::childFigures({kSaveOnce, folder, QString::number(photos), "2"}, 5, 3600000);
        const QList<double> next = bench::childFigures(open, 5, 3600000);
        if (first.isEmpty() || saved.isEmpty() || next.isEmpty()) {
            state.SkipWithError("open or save failed");
            return;
        }
        state.SetIterationTime(next[0] / 1000);
        before = std::max(before, first[1]);
        after = std::max(after, next[1]);
        beforeMs += first[0];
        afterMs += next[0];
        beforeCpu += first[4];
        afterCpu += next[4];
        fileBytes = next[3];
        const double ratio = first[0] > 0 ? next[0] / first[0] : 0;
        ratioMin = runs ? std::min(ratioMin, ratio) : ratio;
        ratioMax = runs ? std::max(ratioMax, ratio) : ratio;
        ++runs;
    }
    const double bound = 2 * before / 1024 + 50e6 / 1048576;
    state.counters["photos"] = photos;
    state.counters["before_peak_MiB"] = before / 1024;
    state.counters["after_peak_MiB"] = after / 1024;
    state.counters["bound_MiB"] = bound;
    state.counters["file_MiB"] = fileBytes / 1048576;
    state.counters["before_ms"] = beforeMs / runs;
    state.counters["after_ms"] = afterMs / runs;
    const double ratio = beforeMs > 0 ? afterMs / beforeMs : 0;
    state.counters["ratio"] = ratio;
    state.counters["ratio_min"] = ratioMin;
    state.counters["ratio_max"] = ratioMax;
    state.counters["before_cpu_ms"] = beforeCpu / runs;
    state.counters["after_cpu_ms"] = afterCpu / runs;
    state.counters["cpu_ratio"] = beforeCpu > 0 ? afterCpu / beforeCpu : 0;
    state.counters["load1"] = load / runs;
    state.SetLabel(std::string(after / 1024 <= bound ? "within the bound" : "OVER the bound")
                   + (ratio <= 1.5 ? ", time within 1.5x" : ", time OVER 1.5x"));
}
BENCHMARK(BM_OpenAfterSave)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// BM_OpenAgainstLoader: the user's open (AlbumSession::openFile) against the album loader alone (Album::openAlbum:
// the database opened, the settings file read, the tree, photos and drawings loaded, the settings file rewritten)
// on the same album in the same process, in alternating rounds after one open of each to warm the caches. What the
// user's open adds - the lock, the generation backup, the sweeps of the album's folders, the look for missing photo
// and thumbnail files - is the difference. Counters (medians of the rounds): user_ms and loader_ms, wall time, and
// ratio, their quotient; user_cpu_ms, loader_cpu_ms and cpu_ratio the same in CPU time of the process (what the
// open does, less what the machine's other work makes it wait for); load1.
void BM_OpenAgainstLoader(benchmark::State& state)
{
    const int photos = int(state.range(0));
    constexpr int kRounds = 8;
    frm_Progress progressWindow;
    const QString folder = albumForThisProcess(state, photos, progressWindow);
    if (folder.isEmpty())
        return;
    const QString file = albumFileIn(folder);
    struct Took {
        double wall = -1; // ms; -1 when the open failed
        double cpu = 0;
    };
    const auto timed = [](const std::function<bool()>& open) {
        QElapsedTimer timer;
        const double cpuBefore = bench::cpuMs();
        timer.start();
        const bool opened = open();
        return Took{opened ? timer.nsecsElapsed() / 1e6 : -1, bench::cpuMs() - cpuBefore};
    };
    // The open timed, its close not.
    Took took;
    const auto timedOpen = [&](const std::function<bool()>& open) {
        took = timed(open);
        return took.wall >= 0;
    };
    const auto userOpen = [&] {
        userOpenOf(file, progressWindow, photos, timedOpen);
        return took;
    };
    const auto loaderOpen = [&] {
        loaderOpenOf(file, progressWindow, photos, timedOpen);
        return took;
    };
    for (auto _ : state) {
        if (userOpen().wall < 0 || loaderOpen().wall < 0) {
            state.SkipWithError("open failed");
            return;
        }
        QList<double> user, loader, userCpu, loaderCpu;
        double load = 0;
        for (int round = 0; round < kRounds; ++round) {
            load += bench::loadAverage();
            // Which goes first alternates, so that neither always meets what the other left in the caches.
            const Took a = round % 2 ? loaderOpen() : userOpen();
            const Took b = round % 2 ? userOpen() : loaderOpen();
            if (a.wall < 0 || b.wall < 0) {
                state.SkipWithError("open failed");
                return;
            }
            const Took& u = round % 2 ? b : a;
            const Took& l = round % 2 ? a : b;
            user << u.wall;
            userCpu << u.cpu;
            loader << l.wall;
            loaderCpu << l.cpu;
        }
        const double userMs = median(user);
        const double loaderMs = median(loader);
        state.SetIterationTime(userMs / 1000);
        state.counters["photos"] = photos;
        state.counters["user_ms"] = userMs;
        state.counters["loader_ms"] = loaderMs;
        state.counters["ratio"] = loaderMs > 0 ? userMs / loaderMs : 0;
        state.counters["user_cpu_ms"] = median(userCpu);
        state.counters["loader_cpu_ms"] = median(loaderCpu);
        state.counters["cpu_ratio"] = median(loaderCpu) > 0 ? median(userCpu) / median(loaderCpu) : 0;
        state.counters["load1"] = load / kRounds;
    }
}
BENCHMARK(BM_OpenAgainstLoader)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    auto photosIn = [](const QStringList& arguments) { return arguments.size() == 2 ? arguments.at(1).toInt() : 0; };
    return bench::runWithChildModes(
        argc, argv,
        {{kMakeAlbum, [&](const QStringList& a) { return photosIn(a) > 0 && makeAlbumIn(a.at(0), photosIn(a)); }},
         {kOpenOnce, [&](const QStringList& a) { return photosIn(a) > 0 && openOnce(a.at(0), photosIn(a)) == 0; }},
         {kSaveOnce,
          [&](const QStringList& a) {
              return a.size() == 3
                  && saveOnce(a.at(0), a.at(1).toInt(), a.at(2) == QLatin1String("1"), a.at(2) == QLatin1String("2"))
                  == 0;
          }},
         {kFileOpenOnce,
          [&](const QStringList& a) { return photosIn(a) > 0 && fileOpenOnce(a.at(0), photosIn(a)) == 0; }},
         {kOpenCounted, [&](const QStringList& a) {
              return a.size() == 3 && a.at(1).toInt() > 0 && openCounted(a.at(0), a.at(1).toInt(), a.at(2)) == 0;
          }}});
}
