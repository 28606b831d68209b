// The album database under load: 10,000 photo rows with 40 attribute columns each, written through the row writer
// DBInsertData inside one transaction, then read back column by column on a fresh connection each time (as an open
// does: no page of the table in the connection's cache; the key is derived before the timing starts).
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseKey.h"

#include "PhotoRowsReadBack.h"
#include "TemplateDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;

std::unique_ptr<SqlDatabase> freshDatabase(const QString& path)
{
    // Each call goes back to the template for `path`, so every caller gets its own connection.
    return bench::templateDatabase(path);
}

FieldValuePairs photoRow(int n)
{
    // The key is the photo number zero-padded to seven digits, e.g. n = 42 gives "P0000042" and
    // the file name "P0000042.JPG".
    const QString key = QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0'));
    FieldValuePairs pairs = {
        {QStringLiteral("PhotoNo"), QString::number(n)},  {QStringLiteral("FolderNo"), QStringLiteral("1")},
        {QStringLiteral("PrintFlg"), QStringLiteral("-1")}, {QStringLiteral("NohinFlg"), QStringLiteral("-1")},
        {QStringLiteral("PListNo"), QString::number(n)},  {QStringLiteral("PhotoFileName"), key + QStringLiteral(".JPG")},
        {QStringLiteral("DigestFlg"), QStringLiteral("0")}, {QStringLiteral("DaihyoFlg"), QStringLiteral("0")},
    };
    // Every attribute column gets a value built from both the photo number and the column number,
    // so no two cells hold the same text.
    for (int k = 1; k <= kPhotoAttributeColumns; ++k)
        pairs.append({AttributeColumnName(k), QStringLiteral("写真%1の属性%2").arg(n).arg(k)});
    return pairs;
}

void insertAll(SqlDatabase& db, const QList<FieldValuePairs>& rows)
{
    // A failed insert throws before commit, so commit is reached only when every row went in.
    SqlTransaction transaction(db);
    for (const FieldValuePairs& row : rows) {
        if (!DBInsertData(db, QStringLiteral("PHOTOT"), row))
            throw DbError(1, QStringLiteral("insert failed"));
    }
    transaction.commit();
}

QList<FieldValuePairs> allRows()
{
    QList<FieldValuePairs> rows;
    rows.reserve(kRows);
    for (int n = 1; n <= kRows; ++n)
        rows.append(photoRow(n));
    return rows;
}

void BM_InsertPhotoRows(benchmark::State& state)
{
    QTemporaryDir dir;
    // The rows are built once, outside the timed loop, so only the inserts are measured.
    const QList<FieldValuePairs> rows = allRows();
    for (auto _ : state) {
        // A fresh database is made while the timer is paused, so each iteration inserts into its
        // own database.
        state.PauseTiming();
        auto db = freshDatabase(dir.filePath(QStringLiteral("Bench.db")));
        state.ResumeTiming();
        insertAll(*db, rows);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_InsertPhotoRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadPhotoRows(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bench.db"));
    insertAll(*freshDatabase(path), allRows());
    for (auto _ : state) {
        state.PauseTiming();
        auto db = SqlDatabase::open(path, kDefaultAlbumDatabasePassword, SqlDatabase::Mode::Exclusive);
        // This runs while timing is paused, so the first statement on the new connection reads the
        // schema, not the photo table, and its cost stays out of the measure.
        db->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        state.ResumeTiming();
        qsizetype chars = 0;
        const int count = ReadBackPhotoRows(*db, chars);
        // A short read-back is reported as an error rather than counted as a fast run.
        if (count != kRows)
            state.SkipWithError("rows missing");
        // Keeps the character total in use so the read is not optimised away.
        benchmark::DoNotOptimize(chars);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ReadPhotoRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
