// The print data under load: an album database of 10,000 photo rows (40 attribute columns each) in 200 folders
// with 1,000 drawings. Measured against the album database's read-back of the same rows (the query of
// AlbumDatabaseBench): filling the print photo list and paginating it, a repagination alone after a layout change,
// and the blackboard layout's pagination over a blackboard folder of 10,000 images.
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseKey.h"
#include "album/ReportStyle.h"
#include "printing/AlbumPrintDataReader.h"
#include "printing/mdl_PrintSetting.h"

#include <QDir>
#include "PhotoRowsReadBack.h"
#include "TemplateDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The folder counts give 20 roots plus 20 × 9 children, 200 folders in all; fill() divides kPhotos
// by that count, so it must divide evenly or the last folder index overruns.
constexpr int kPhotos = 10000;
constexpr int kRoots = 20;
constexpr int kChildrenPerRoot = 9; // 20 roots with 9 sub-folders each: 200 folders of 50 photos
constexpr int kDrawingEvery = 10;   // 1,000 drawings

QString photoName(int n)
{
    return QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
}

class Fixture {
public:
    Fixture()
    {
        const QString path = m_dir.filePath(QStringLiteral("Bench.db"));
        m_db = bench::templateDatabase(path);
        fill();
        m_photoFolder = m_dir.filePath(QStringLiteral("Album.Files/Photo/"));
        QDir().mkpath(m_photoFolder);
        const QString board = m_dir.filePath(QStringLiteral("Album.Files/Board/"));
        QDir().mkpath(board);
        for (int n = 1; n <= kPhotos; ++n) {
            // Skipping every seventh number leaves 10,000 − 1,428 = 8,572 blackboard files, so the
            // board layout meets both present and absent images.
            if (n % 7 == 0)
                continue; // some photos have no blackboard image
            // Opening for writing creates an empty file; QFile closes it when f leaves scope.
            QFile f(board + QStringLiteral("P%1.bmp").arg(n, 7, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
        }
    }

    SqlDatabase& db() { return *m_db; }
    const QString& photoFolder() const { return m_photoFolder; }

private:
    void fill()
    {
        // One transaction holds all the inserts; without the commit at the end they would not be
        // stored.
        SqlTransaction t(*m_db);
        QList<qint32> folders;
        // Numbers start at 10 and each root is followed by its nine children, so root 0 is 10 with
        // children 11–19, and root 1 is 20.
        qint32 folderNo = 10;
        for (int r = 0; r < kRoots; ++r) {
            const qint32 root = folderNo++;
            m_db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) VALUES (?,?,?,?,?)"),
                          {root, QStringLiteral("R%1").arg(r), QStringLiteral("User"), -1, r + 2});
            folders << root;
            for (int c = 0; c < kChildrenPerRoot; ++c) {
                const qint32 child = folderNo++;
                // Children get POrder 9 down to 1, the reverse of their creation order.
                m_db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo, FolderMei, FolderType, ParentNo, POrder) VALUES (?,?,?,?,?)"),
                              {child, QStringLiteral("C%1").arg(c), QStringLiteral("User"), root, kChildrenPerRoot - c});
                folders << child;
            }
        }
        // The nine fixed columns come first; the loop adds one attribute column and one "?" per
        // step, so columns and placeholders stay equal in number.
        QString columns = QStringLiteral("PhotoNo,FolderNo,PrintFlg,NohinFlg,PListNo,DigestFlg,PhotoFileName,NewPageFlg,DaihyoFlg");
        QString marks = QStringLiteral("?,?,?,?,?,?,?,?,?");
        for (int k = 1; k <= kPhotoAttributeColumns; ++k) {
            columns += QLatin1Char(',') + AttributeColumnName(k);
            marks += QStringLiteral(",?");
        }
        SqlStatement insert = m_db->prepare(QStringLiteral("INSERT INTO PHOTOT (") + columns + QStringLiteral(") VALUES (")
                                            + marks + QLatin1Char(')'));
        // 10,000 / 200 = 50 photos per folder.
        const int perFolder = kPhotos / int(folders.size());
        for (int n = 1; n <= kPhotos; ++n) {
            // n = 1..50 goes to index 0, and n = 10,000 goes to index 199, the last; the list
            // interleaves roots and children, so roots hold photos too.
            const int index = (n - 1) / perFolder;
            // PListNo counts down 50..1 within each folder. PrintFlg is 0 for every fifth photo
            // and −1 otherwise, DigestFlg is −1 for every third, and NewPageFlg is −1 for every
            // 97th.
            QVariantList values = {n, folders.at(index), n % 5 == 0 ? 0 : -1, -1, perFolder - (n - 1) % perFolder,
                                   n % 3 == 0 ? -1 : 0, photoName(n), n % 97 == 0 ? -1 : 0, 0};
            for (int k = 1; k <= kPhotoAttributeColumns; ++k)
                values << QStringLiteral("写真%1の属性%2").arg(n).arg(k);
            // The prepared statement is reused, so it is reset before each new binding.
            insert.reset();
            insert.bindAll(values);
            insert.run();
            // Every tenth photo gets one drawing with DraftNo equal to its PhotoNo, 1,000 in all.
            if (n % kDrawingEvery == 0)
                m_db->execute(QStringLiteral("INSERT INTO DRAFTT (DraftNo, PhotoNo, DraftFileName) VALUES (?,?,?)"),
                              {n, n, QStringLiteral("D%1.JPG").arg(n, 7, 10, QLatin1Char('0'))});
        }
        t.commit();
    }

    // Members are built in declaration order and destroyed in reverse, so the database closes
    // before the temporary directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SqlDatabase> m_db;
    QString m_photoFolder;
};

Fixture& fixture()
{
    // Built on the first call, which happens before any timed loop, and shared by every benchmark
    // until exit.
    static Fixture f;
    return f;
}

ReportStyle layout(const QString& format)
{
    ReportStyle style{QString()};
    style.FormatName = format;
    style.DraftLarge = true;
    return style;
}

// The album database's read-back of the same rows, as AlbumDatabaseBench measures it (PhotoRowsReadBack.h).
void BM_ReadPhotoRows(benchmark::State& state)
{
    SqlDatabase& db = fixture().db();
    for (auto _ : state) {
        qsizetype chars = 0;
        // The character total is passed to DoNotOptimize, so the read-back cannot be discarded.
        const int count = ReadBackPhotoRows(db, chars);
        if (count != kPhotos)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = kPhotos;
}
BENCHMARK(BM_ReadPhotoRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// A print command: the whole album's print photo list, then its pages.
void BM_FillAndPaginate(benchmark::State& state)
{
    AlbumPrintDataReader reader(fixture().db());
    const ReportStyle style = layout(LayoutFormat::ThreePhotos);
    for (auto _ : state) {
        PrintData data;
        if (!mdl_PrintSetting::GetAlbumPrintData(reader, data, -999)
            || !mdl_PrintSetting::CreatePagePhotoData(data, style, fixture().photoFolder()))
            state.SkipWithError("failed");
        // 10,000 photos plus 10,000 / 10 drawings gives 11,000 entries expected.
        if (data.PrintPhotoList.size() != size_t(kPhotos + kPhotos / kDrawingEvery))
            state.SkipWithError("entries missing");
        benchmark::DoNotOptimize(data.PrintPageList.size());
    }
    state.counters["entries"] = kPhotos + kPhotos / kDrawingEvery;
}
BENCHMARK(BM_FillAndPaginate)->Unit(benchmark::kMillisecond)->Iterations(10);

// A layout change: the pages again from the print photo list (no database).
void BM_Repaginate(benchmark::State& state)
{
    AlbumPrintDataReader reader(fixture().db());
    PrintData data;
    // The list is read once, outside the loop, so only the pagination is timed and each iteration
    // repaginates the same data; the results are not checked.
    mdl_PrintSetting::GetAlbumPrintData(reader, data, -999);
    ReportStyle style = layout(LayoutFormat::Free);
    style.PhotoCountVertical = 2;
    style.PhotoCountHorizontal = 2;
    style.NextPageFolder = true;
    style.NextPageNumberFolder = true;
    for (auto _ : state) {
        mdl_PrintSetting::CreatePagePhotoData(data, style, fixture().photoFolder());
        benchmark::DoNotOptimize(data.PrintPageList.size());
    }
    // The page count is the one left by the last iteration.
    state.counters["pages"] = double(data.PrintPageList.size());
}
BENCHMARK(BM_Repaginate)->Unit(benchmark::kMillisecond)->Iterations(50);

// The blackboard layout: one listing of the blackboard folder for all 10,000 photos.
void BM_RepaginateBoard(benchmark::State& state)
{
    AlbumPrintDataReader reader(fixture().db());
    PrintData data;
    mdl_PrintSetting::GetAlbumPrintData(reader, data, -999);
    const ReportStyle style = layout(LayoutFormat::Board);
    for (auto _ : state) {
        mdl_PrintSetting::CreatePagePhotoData(data, style, fixture().photoFolder());
        benchmark::DoNotOptimize(data.PrintPageList.size());
    }
    state.counters["pages"] = double(data.PrintPageList.size());
}
BENCHMARK(BM_RepaginateBoard)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// The library's macro supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
