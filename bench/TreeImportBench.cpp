// Importing a disk tree of 1,000 camera JPEGs (12 megapixels, with an Exif shooting date, made in the set-up; 10
// folders of 10 sub-folders of 10 photos) into a fresh album through the folder tree's "選択フォルダごと取込み",
// measured against taking the same files in through the intake service alone in the same run. Counters:
// intake_s (the intake alone), tree_s (the tree's import: its folders and rows, the photo counts, the progress
// window, the panes told at the end) and ratio (tree / intake; the aim is at most 1.2).
#include "BenchMain.h"
#include "CameraJpegs.h"

#include "album/AlbumDatabaseStore.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "mainwindow/TreeImports.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFolders = 10;
constexpr int kSubFolders = 10;
constexpr int kPerFolder = 10;

struct Fixture {
    QTemporaryDir root;
    QString top;       // the disk tree
    QStringList files; // its photos in the order the tree's import takes them

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        top = root.filePath(QStringLiteral("Site"));
        const QList<QByteArray> encoded = bench::cameraJpegs(bench::kDistinctImages);
        int n = 0;
        for (int f = 1; f <= kFolders; ++f) {
            for (int s = 1; s <= kSubFolders; ++s) {
                const QString folder = top
                    + QStringLiteral("/工区%1/測点%2").arg(f, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
                QDir().mkpath(folder);
                for (int p = 1; p <= kPerFolder; ++p, ++n) {
                    const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
                    bench::writeCameraJpeg(path, encoded.at(n % bench::kDistinctImages), n);
                    files << path;
                }
            }
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A fresh album with the unsorted box's row, its folder tree and the intake bound to it.
struct Album {
    bench::FreshAlbum fresh;
    FolderList root;
    PhotoListManager intake;

    explicit Album(const QString& folder) : fresh(folder)
    {
        fresh.store->InsertFolderData(FolderRow{1, kUnsortedBoxKey, FolderType::Temp, -1, 1});
        root.setStore(fresh.store.get());
        FolderListPtr unsorted = root.Add();
        unsorted->setKey(kUnsortedBoxKey);
        unsorted->setFolderType(FolderType::Temp);
        unsorted->setFolNumber(1);
        intake.setPhotoList(&fresh.photos);
        intake.setGetDate(true);
    }
    ~Album()
    {
        intake.setPhotoList(nullptr);
        root.setStore(nullptr);
    }
};

// The tree's folder import from the unsorted box, through the pane's command.
double treeSeconds(const QString& folder, ScriptedMessageSeam& seam)
{
    Album album(folder);
    SortPhotoFolderCtl pane;
    pane.setActionMode(QStringLiteral("0"));
    pane.setGetFileCount(true);
    pane.setFolderList(&album.root);
    pane.setPhotoList(&album.fresh.photos);
    pane.setPhotoListManager(&album.intake);
    pane.setPaneEnabled(true);
    pane.changeCurrentFolder(kUnsortedBoxKey);
    seam.clear();
    seam.answerFolder(fixture().top);
    seam.answer(MsgResult::Yes);
    QElapsedTimer t;
    t.start();
    pane.doCommand(QStringLiteral("EditFolderInportFile"));
    const double seconds = t.nsecsElapsed() / 1e9;
    if (album.fresh.photos.count() != fixture().files.size())
        throw std::runtime_error("not every photo was imported");
    if (seam.texts().size() != 2 || seam.texts().last() != ImportCompletedText())
        throw std::runtime_error(seam.texts().join(QStringLiteral(" / ")).toStdString());
    return seconds;
}

void BM_ImportDiskTreeOf1000CameraJpegs(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    fixture();
    double intakeTotal = 0;
    double treeTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir work;
        const double intake = bench::intakeSeconds(work.filePath(QStringLiteral("intake")), fixture().files);
        const double tree = treeSeconds(work.filePath(QStringLiteral("tree")), seam);
        state.SetIterationTime(tree);
        intakeTotal += intake;
        treeTotal += tree;
        ++runs;
    }
    state.counters["intake_s"] = intakeTotal / runs;
    state.counters["tree_s"] = treeTotal / runs;
    state.counters["ratio"] = treeTotal / intakeTotal;
    state.counters["photos"] = double(fixture().files.size());
    state.counters["threads"] = QThread::idealThreadCount();
}
BENCHMARK(BM_ImportDiskTreeOf1000CameraJpegs)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
