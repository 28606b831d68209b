// The split backup of an album of 2,000 photos of 1 MB (each with its thumbnail, one in five with a drawing) into
// media folders of the capacity of a 700 MB CD-R, against a plain byte copy of the same files (large blocks, no reflink) on the same file system.
// Both run in one iteration, alternating which goes first, each after the file system has written out what the other
// left (so that neither pays for the other's write-back); the median of five is reported. Counters: copy_s,
// split_s, ratio (split / copy; the aim is at most 1.3), MB and media.
#include "album/AlbumDatabase.h"
#include "album/SplitBackupWriter.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "PlainCopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

namespace {

// Builds one album once per process (the database rows and the files on disk), then times in each
// iteration a split backup of that album and a plain copy of the same file list into a fresh run
// folder. fixture() lazily holds the shared album and the list of its files; splitSeconds() runs
// the writer against it. The benchmark reports only the split time as its iteration time and keeps
// both times for the medians.
constexpr int kPhotos = 2000;
constexpr qint64 kPhotoBytes = 1024 * 1024;
constexpr qint64 kStampBytes = 12 * 1024;
constexpr qint64 kDrawingBytes = 80 * 1024;
constexpr double kCapacity = 660'602'880.0; // "CD-R 700MB" of the media list

// A failed open or a short write throws, so a full disk stops the set-up instead of leaving
// truncated files that would shrink both copies.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("fixture file");
}

struct Fixture {
    QTemporaryDir root;
    QString album;
    QStringList files; // every file the backup copies
    qint64 bytes = 0;

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        album = root.filePath(QStringLiteral("site/Album.qma"));
        const QString filesFolder = AlbumFilesFolder(album, false) + QLatin1Char('/');
        for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
            QDir().mkpath(filesFolder + QLatin1String(sub));
        write(album, "<Album/>");
        if (!CreateAlbumDatabase(AlbumDatabasePath(album, false)))
            throw std::runtime_error("album database");
        DbHandle db;
        if (!ConnectDB(AlbumDatabasePath(album, false), db))
            throw std::runtime_error("album database");
        const QByteArray photo = bench::noise(kPhotoBytes, 1);
        const QByteArray stamp = bench::noise(kStampBytes, 2);
        const QByteArray drawing = bench::noise(kDrawingBytes, 3);
        // Every insert runs in this one transaction, committed only after all the files are
        // written.
        SqlTransaction tx(*db);
        db->execute(QStringLiteral(
            "INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (1,'未整理箱','Temp',-1,1)"));
        for (int folder = 2; folder <= 50; ++folder)
            db->execute(
                QStringLiteral(
                    "INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,'User',-1,?)"),
                {folder, QStringLiteral("フォルダ%1").arg(folder), folder});
        int drawingNo = 0;
        for (int n = 1; n <= kPhotos; ++n) {
            // Seven-digit zero-padded key, e.g. n = 12 gives "P0000012".
            const QString key = QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
            // Only the four fixed columns are here; the 40 PCol values are appended next, so
            // values[4] is PCol1.
            QVariantList values{n, 2 + n % 49, n, key + QStringLiteral(".JPG")};
            for (int c = 1; c <= 40; ++c)
                values << QStringLiteral("値%1-%2").arg(n).arg(c);
            values[4] = key + QStringLiteral(".JPG"); // PCol1: the photo's file name
            QString columns = QStringLiteral("PhotoNo,FolderNo,PListNo,PhotoFileName");
            QString marks = QStringLiteral("?,?,?,?");
            for (int c = 1; c <= 40; ++c) {
                columns += QStringLiteral(",PCol%1").arg(c);
                marks += QStringLiteral(",?");
            }
            db->execute(QStringLiteral("INSERT INTO PHOTOT (") + columns + QStringLiteral(") VALUES (") + marks
                            + QLatin1Char(')'),
                        values);
            write(filesFolder + QStringLiteral("Photo/") + key + QStringLiteral(".JPG"), photo);
            write(filesFolder + QStringLiteral("Stamp/") + key + QStringLiteral(".BMP"), stamp);
            files << filesFolder + QStringLiteral("Photo/") + key + QStringLiteral(".JPG")
                  << filesFolder + QStringLiteral("Stamp/") + key + QStringLiteral(".BMP");
            bytes += kPhotoBytes + kStampBytes;
            // Every fifth photo gets a drawing: 400 drawings, numbered 1 to 400, each row pointing
            // at its photo n.
            if (n % 5 == 0) {
                const QString name = QStringLiteral("D%1.JPG").arg(++drawingNo, 7, 10, QLatin1Char('0'));
                db->execute(
                    QStringLiteral(
                        "INSERT INTO DRAFTT (DraftNo,PhotoNo,DraftFileName,DCol1,DCol2) VALUES (?,?,?,'JPG',?)"),
                    {drawingNo, n, name, name});
                write(filesFolder + QStringLiteral("Draft/") + name, drawing);
                files << filesFolder + QStringLiteral("Draft/") + name;
                bytes += kDrawingBytes;
            }
        }
        tx.commit();
    }
};

Fixture& fixture()
{
    // Function-local static, so the fixture is built once, on first use, and shared by every
    // iteration.
    static Fixture f;
    return f;
}

double splitSeconds(const QString& target, int* media)
{
    // The sync flushes what the earlier copy left unwritten, so its write-back is not counted in
    // the split time.
    QDir().mkpath(target);
    ::sync();
    SplitBackupWriter writer(fixture().album, target, MediaTarget::Folders, SplitSizeOf(kCapacity));
    QElapsedTimer t;
    // The clock starts after the writer is built, so only run() is timed.
    t.start();
    const SplitBackupResult result = writer.run();
    const double seconds = t.nsecsElapsed() / 1e9;
    // Any status other than Done throws with the writer's failure text, ending the benchmark
    // rather than reporting a partial backup.
    if (result.status != SplitBackupResult::Status::Done)
        throw std::runtime_error(result.failure.toStdString());
    *media = result.mediaWritten;
    return seconds;
}

void BM_SplitBackupOf2000Photos(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    // Builds the fixture before the loop, so its set-up never falls inside an iteration.
    fixture();
    QList<double> copies;
    QList<double> splits;
    int media = 0;
    int run = 0;
    for (auto _ : state) {
        // A new folder under the fixture root for each iteration, removed when the iteration ends,
        // so no run writes over files from an earlier one.
        QTemporaryDir work(fixture().root.filePath(QStringLiteral("run-XXXXXX")));
        double copy = 0;
        double split = 0;
        // Even runs copy first and odd runs split first, so neither always goes second.
        if (run++ % 2 == 0) {
            copy = bench::plainCopySeconds(fixture().files, work.filePath(QStringLiteral("copy")));
            split = splitSeconds(work.filePath(QStringLiteral("media")), &media);
        } else {
            split = splitSeconds(work.filePath(QStringLiteral("media")), &media);
            copy = bench::plainCopySeconds(fixture().files, work.filePath(QStringLiteral("copy")));
        }
        // With manual time, the reported iteration time is the split alone; the copy time goes
        // only into the counters.
        state.SetIterationTime(split);
        copies << copy;
        splits << split;
    }
    state.counters["copy_s"] = bench::median(copies);
    state.counters["split_s"] = bench::median(splits);
    // A ratio of medians, not a median of ratios: a split median of 13 s against a copy median of
    // 10 s gives 1.3.
    state.counters["ratio"] = bench::median(splits) / bench::median(copies);
    // Decimal megabytes: 2000 × (1,048,576 + 12,288) + 400 × 81,920 = 2,154,496,000 bytes, shown
    // as about 2154.5.
    state.counters["MB"] = fixture().bytes / 1e6;
    state.counters["media"] = media;
}
BENCHMARK(BM_SplitBackupOf2000Photos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
