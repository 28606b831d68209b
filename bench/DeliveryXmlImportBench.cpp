// Importing delivery data of 200 camera JPEGs (12 megapixels, made in the set-up) into a fresh album: a PHOTO.XML
// whose photos name ten works types (the album's first sorting level, so ten folders are made) and one drawing each
// third photo, measured against what the job cannot avoid: copying each photo as cp does and decoding it once at
// thumbnail scale, one after the other in the same run. Counters: baseline_s, import_s and ratio (import /
// baseline; the aim is at most 1.5).
#include "BenchMain.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

#include "album/AlbumDatabaseStore.h"
#include "album/FolderList.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "mainwindow/FolderTreeModel.h"

#include <QBuffer>
#include <QThread>

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

// The delivery data: PHOTO.XML, PIC with the photos, DRA with the drawings (one each third photo). The photos are
// copies of `sources` in turn, or hard links of them with `linked`.
struct Delivery {
    QTemporaryDir root;
    QString folder; // ending with "/"
    QStringList photos;

    Delivery() : Delivery(kPhotos, fixture().sources, false) {}
    // `ownFolders`: every photo names a works type of its own, so that the import makes a folder per photo.
    Delivery(int count, const QStringList& sources, bool linked, bool ownFolders = false)
    {
        folder = root.filePath(QStringLiteral("delivery")) + QLatin1Char('/');
        QDir().mkpath(folder + QStringLiteral("PIC"));
        QDir().mkpath(folder + QStringLiteral("DRA"));
        const QString drawingSource = root.filePath(QStringLiteral("drawing.pdf"));
        {
            QFile f(drawingSource);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(20000, 'd'));
        }
        const auto place = [linked](const QString& from, const QString& to) {
            if (linked)
                ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
            else
                QFile::copy(from, to);
        };
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<photodata>\n");
        for (int n = 1; n <= count; ++n) {
            const QString name = QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            const QString path = folder + QStringLiteral("PIC/") + name;
            place(sources.at((n - 1) % sources.size()), path);
            photos << path;
            xml += QStringLiteral("<写真情報><写真ファイル情報><写真ファイル名>%1</写真ファイル名><メディア番号>1</メディア番号>"
                                  "</写真ファイル情報><撮影工種区分><写真-大分類>工事</写真-大分類><工種>工種%2</工種>"
                                  "<種別>種別</種別><写真タイトル>配筋状況 No.%3</写真タイトル></撮影工種区分>")
                       .arg(name)
                       .arg(ownFolders ? n : n % 10)
                       .arg(n);
            if (n % 3 == 0) {
                const QString drawing = QStringLiteral("D%1.PDF").arg(n, 7, 10, QLatin1Char('0'));
                place(drawingSource, folder + QStringLiteral("DRA/") + drawing);
                xml += QStringLiteral("<付加情報><参考図ファイル名>%1</参考図ファイル名><参考図タイトル>配筋図</参考図タイトル>"
                                      "</付加情報>")
                           .arg(drawing);
            }
            xml += QStringLiteral("<撮影情報><撮影箇所>A-1</撮影箇所><撮影年月日>2019-07-04</撮影年月日></撮影情報>"
                                  "</写真情報>\n");
        }
        xml += QStringLiteral("</photodata>\n");
        QFile f(folder + QStringLiteral("PHOTO.XML"));
        f.open(QIODevice::WriteOnly);
        f.write(xml.toUtf8());
    }
};

const Delivery& delivery();

const Delivery& delivery()
{
    static const Delivery d;
    return d;
}

// The import into a fresh album: its tree with the unsorted box, the tree's nodes, the sorting level 工種.
double importSeconds(const QString& albumFolder, const Delivery& data = delivery(), int* imported = nullptr)
{
    FreshAlbum album(albumFolder);
    auto attributes = album.photos.PhotoPropertyList();
    for (const char* k : {"種別", "記録形式001", "参考図ファイル名001", "参考図ファイル日本語名001", "参考図タイトル001",
                          "参考図-MIME001", "付加情報予備001"})
        attributes->Add()->setKey(QString::fromUtf8(k));
    const QString drafts = QFileInfo(album.photos.PhotoFolder()).dir().filePath(QStringLiteral("../Draft/"));
    QDir().mkpath(drafts);
    album.photos.setDraftFolder(QDir::cleanPath(drafts) + QLatin1Char('/'));
    album.store->InsertFolderData(FolderRow{1, kUnsortedBoxKey, FolderType::Temp, -1, 1});
    FolderList root(album.store.get());
    FolderListPtr unsorted = root.Add();
    unsorted->setKey(kUnsortedBoxKey);
    unsorted->setFolderType(FolderType::Temp);
    unsorted->setFolNumber(1);
    FolderTreeModel model;
    model.build(&root);

    auto levels = std::make_shared<PropertyList>();
    const PropertyPtr works = levels->Add();
    works->setKey(QStringLiteral("工種"));
    works->setCaption(QStringLiteral("工種"));
    works->setValue(QStringLiteral("1"));
    DeliveryXmlImportContext context;
    context.root = &root;
    context.photos = &album.photos;
    context.model = &model;
    context.sortLevels = levels;

    QElapsedTimer t;
    t.start();
    const std::optional<DeliveryXml> xml = ReadDeliveryXml(data.folder + QStringLiteral("PHOTO.XML"));
    if (!xml)
        throw std::runtime_error("PHOTO.XML not taken");
    ProgressState progress;
    const DeliveryXmlOutcome outcome = ImportXMLPhotoData(context, *xml, data.folder, progress);
    const double seconds = t.nsecsElapsed() / 1e9;
    root.setStore(nullptr);
    const int count = int(data.photos.size());
    if (!outcome.completed || outcome.imported != count || album.photos.draftList()->count() != count / 3)
        throw std::runtime_error("not every photo was imported");
    if (imported)
        *imported = outcome.imported;
    return seconds;
}

void BM_ImportDeliveryXmlOf200CameraJpegs(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    delivery();
    double baselineTotal = 0;
    double importTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double baseline =
            baselineSeconds(work.filePath(QStringLiteral("copies")), delivery().photos, QSize(85, 64));
        const double import = importSeconds(work.filePath(QStringLiteral("album")));
        state.SetIterationTime(import);
        baselineTotal += baseline;
        importTotal += import;
        ++runs;
        if (!seam.messages().isEmpty()) {
            state.SkipWithError(seam.texts().join(QStringLiteral(" / ")).toUtf8().constData());
            return;
        }
    }
    state.counters["baseline_s"] = baselineTotal / runs;
    state.counters["import_s"] = importTotal / runs;
    state.counters["ratio"] = importTotal / baselineTotal;
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_ImportDeliveryXmlOf200CameraJpegs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// The same import at 1,000, 2,000 and 5,000 photos (1,600 × 1,200 JPEGs, hard links of 8 pictures, so that the
// series fits on a disk), each in a child process of its own: time and memory must grow linearly, the peak memory
// stay flat per photo. Counters: s_per_1000 (seconds per 1,000 photos), cpu_s, peak_MiB, KiB_per_photo (peak growth
// over the process before the import, per photo) and load1 (the one-minute load average at the start).
const QString kImportSeries = QStringLiteral("--import-series");

const QString kOwnFolderSeries = QStringLiteral("--import-own-folders");

// The child's part: "seconds cpu-seconds peak-KiB before-KiB" for one import of `count` photos (each in a folder of
// its own with `ownFolders`).
bool importSeries(int count, bool ownFolders = false)
{
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    QTemporaryDir pictures;
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        const QString path = pictures.filePath(QStringLiteral("pic%1.jpg").arg(i));
        writeCameraJpeg(path, [i] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            cameraImage(i).scaled(1600, 1200).save(&buffer, "JPG", 90);
            return bytes;
        }(), i);
        sources << path;
    }
    const Delivery data(count, sources, true, ownFolders);
    QTemporaryDir work;
    bench::resetPeak();
    const qint64 before = bench::statusKiB("VmRSS");
    const double cpu = bench::cpuMs() / 1000;
    int imported = 0;
    const double seconds = importSeconds(work.filePath(QStringLiteral("album")), data, &imported);
    std::printf("%.4f %.4f %lld %lld\n", seconds, bench::cpuMs() / 1000 - cpu,
                static_cast<long long>(bench::statusKiB("VmHWM")), static_cast<long long>(before));
    return imported == count;
}

// One series run in the child mode `mode`.
void importSeriesRun(benchmark::State& state, const QString& mode)
{
    const int count = int(state.range(0));
    double seconds = 0;
    double cpu = 0;
    double peak = 0;
    double growth = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        load += bench::loadAverage();
        const QList<double> figures = bench::childFigures({mode, QString::number(count)}, 4);
        if (figures.isEmpty()) {
            state.SkipWithError("import failed");
            return;
        }
        state.SetIterationTime(figures[0]);
        seconds += figures[0];
        cpu += figures[1];
        peak = std::max(peak, figures[2]);
        growth += figures[2] - figures[3];
        ++runs;
    }
    state.counters["photos"] = count;
    state.counters["s_per_1000"] = seconds / runs / count * 1000;
    state.counters["cpu_s"] = cpu / runs;
    state.counters["peak_MiB"] = peak / 1024;
    state.counters["KiB_per_photo"] = growth / runs / count;
    state.counters["load1"] = load / runs;
}

void BM_ImportDeliveryXmlSeries(benchmark::State& state)
{
    importSeriesRun(state, kImportSeries);
}
BENCHMARK(BM_ImportDeliveryXmlSeries)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The same with every photo in a folder of its own (a works type each): each photo's folder is looked up among all
// the folders made before it, so time and memory per photo must stay flat from 1,000 to 10,000 folders.
void BM_ImportDeliveryXmlOwnFolders(benchmark::State& state)
{
    importSeriesRun(state, kOwnFolderSeries);
}
BENCHMARK(BM_ImportDeliveryXmlOwnFolders)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithChildModes(
        argc, argv,
        {{kImportSeries, [](const QStringList& a) { return a.size() == 1 && importSeries(a.at(0).toInt()); }},
         {kOwnFolderSeries, [](const QStringList& a) { return a.size() == 1 && importSeries(a.at(0).toInt(), true); }}});
}
