// The command-line CSV import of 1,000 photos of 3 MB into a new album (the control file checked, the database made
// from the template, one row per photo, the photos copied, the settings file written), against a plain byte copy of
// the same files (large blocks, no reflink) on the same file system. Both run in one iteration, alternating which
// goes first, each after the file system has written out what the other left; the median of the iterations is
// reported. Counters: copy_s, import_s, ratio (import / copy; the aim is at most 1.2) and MB.
// PICTORUM_BENCH_CSV_PHOTOS sets another number of photos.
#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "exchange/mdl_Zelkor.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "PlainCopy.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

namespace {

constexpr qint64 kPhotoBytes = 3 * 1000 * 1000;

int photoCount()
{
    const int n = qEnvironmentVariableIntValue("PICTORUM_BENCH_CSV_PHOTOS");
    return n > 0 ? n : 1000;
}

struct Fixture {
    QTemporaryDir root;
    QString sources;
    QStringList files;
    QStringList controlLines;
    qint64 bytes = 0;

    Fixture()
    {
        platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
        Glob().TempFolder = root.path();
        sources = root.filePath(QStringLiteral("source"));
        QDir().mkpath(sources);
        controlLines = {QString(), QStringLiteral("READ"), QStringLiteral("2"),
                        QStringLiteral("フォルダ,ファイル,写真タイトル,工種,撮影箇所,撮影年月日"),
                        QStringLiteral("写真タイトル,工種")};
        for (int n = 1; n <= photoCount(); ++n) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
            QFile f(sources + QLatin1Char('/') + name);
            const QByteArray photo = bench::noise(kPhotoBytes, n);
            if (!f.open(QIODevice::WriteOnly) || f.write(photo) != photo.size())
                throw std::runtime_error("fixture file");
            files << f.fileName();
            bytes += kPhotoBytes;
            controlLines << sources + QLatin1Char(',') + name + QStringLiteral(",写真%1,土工,No.%1+20,2024/05/%2")
                                                                     .arg(n)
                                                                     .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The check of the control file and the conversion, as the start-up and the open run them.
double importSeconds(const QString& target)
{
    QDir().mkpath(target);
    QStringList lines = fixture().controlLines;
    lines[0] = target + QStringLiteral("/site.qma");
    const QString control = target + QStringLiteral("/ctl.csv");
    if (!platform::writeFileAtomic(control, platform::toCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))))
        throw std::runtime_error("control file");
    ::sync();
    QElapsedTimer t;
    t.start();
    if (!mdl_Zelkor::CheckCSVImportFile(control))
        throw std::runtime_error("check");
    Album album;
    album.setTemplateFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/Template/"));
    const QString albumPath = mdl_Zelkor::State().CSVImportAlbumPath;
    if (!mdl_Zelkor::ConvDataZelkorCSVto5(album, albumPath, AlbumDatabasePath(albumPath, false)))
        throw std::runtime_error("conversion");
    return t.nsecsElapsed() / 1e9;
}

void BM_CsvImportOf3MBPhotos(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    fixture();
    QList<double> copies;
    QList<double> imports;
    int run = 0;
    for (auto _ : state) {
        QTemporaryDir work(fixture().root.filePath(QStringLiteral("run-XXXXXX")));
        double copy = 0;
        double import = 0;
        if (run++ % 2 == 0) {
            copy = bench::plainCopySeconds(fixture().files, work.filePath(QStringLiteral("copy")));
            import = importSeconds(work.filePath(QStringLiteral("album")));
        } else {
            import = importSeconds(work.filePath(QStringLiteral("album")));
            copy = bench::plainCopySeconds(fixture().files, work.filePath(QStringLiteral("copy")));
        }
        if (!seam.texts().isEmpty())
            throw std::runtime_error(seam.texts().join(QLatin1Char('|')).toStdString());
        state.SetIterationTime(import);
        copies << copy;
        imports << import;
    }
    state.counters["copy_s"] = bench::median(copies);
    state.counters["import_s"] = bench::median(imports);
    state.counters["ratio"] = bench::median(imports) / bench::median(copies);
    state.counters["MB"] = fixture().bytes / 1e6;
    state.counters["photos"] = photoCount();
}
BENCHMARK(BM_CsvImportOf3MBPhotos)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
