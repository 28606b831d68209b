// Files from outside read at open and at start-up, in the crafted forms that once made the readers slow:
// - an album settings file whose DOCTYPE declares nested entities that an attribute repeats (now refused at once);
// - an album whose database holds thousands of same-named sibling folders (repaired in one pass), against as many
//   distinct ones;
// - the merge of a user-extended line file of the data folder with its newer installed version;
// - the deployment of a data folder from a list of many files.
// Each case runs once per size: the slow forms took minutes before they were mended.
#include "BenchAlbum.h"
#include "ProcessStatus.h"

#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

ScriptedMessageSeam* g_seam = nullptr;

// The album file with a DOCTYPE declaring a 100-character entity and one of 100 references to it, and the photo
// attributes' print selection (read once per photo attribute) keyed by `references` references to the latter.
void addRepeatedEntity(const QString& file, int references)
{
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    QString text = platform::fromCp932(in.readAll());
    in.close();
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += QStringLiteral("&e;");
    const QString doctype = QStringLiteral("<!DOCTYPE OrvaneAlbum [<!ENTITY e \"") + QString(100, QLatin1Char('x'))
        + QStringLiteral("\"><!ENTITY f \"") + hundred + QStringLiteral("\">]>\r\n");
    text.insert(text.indexOf(QLatin1Char('\n')) + 1, doctype);
    QString key;
    for (int i = 0; i < references; ++i)
        key += QStringLiteral("&f;");
    QString selection = QStringLiteral("<PhotoPropertyList>");
    for (int i = 0; i < 8; ++i)
        selection += QStringLiteral("<Property Key=\"") + key + QStringLiteral("\"/>");
    selection += QStringLiteral("</PhotoPropertyList>");
    const qsizetype style = text.indexOf(QStringLiteral("<ReportStyle "));
    const qsizetype list = text.indexOf(QStringLiteral("<PhotoPropertyList"), style);
    const qsizetype end = text.indexOf(QLatin1Char('>'), list);
    const bool empty = text.at(end - 1) == QLatin1Char('/');
    const qsizetype close = empty ? end + 1 : text.indexOf(QStringLiteral("</PhotoPropertyList>"), end) + 20;
    text.replace(list, close - list, selection);
    platform::writeFileAtomic(file, platform::toCp932(text));
}

// A new album `name` in `root`; "" after telling the benchmark when it could not be made.
QString newAlbum(const QTemporaryDir& root, const QString& name, benchmark::State& state)
{
    bench::useInstallation(root.path());
    const QString file = root.path() + QLatin1Char('/') + name;
    if (bench::makeAlbum(file))
        return file;
    state.SkipWithError("album not made");
    return {};
}

void BM_OpenAlbumWithRepeatedEntity(benchmark::State& state)
{
    QTemporaryDir root;
    const QString file = newAlbum(root, QStringLiteral("Entity.qma"), state);
    if (file.isEmpty())
        return;
    addRepeatedEntity(file, int(state.range(0)));
    const qint64 bytes = QFileInfo(file).size();
    bool opened = false;
    for (auto _ : state) {
        g_seam->clear();
        Album album;
        opened = bench::openAlbum(album, file);
        state.PauseTiming();
        if (opened)
            album.CloseAlbum(); // a refused open has closed the database itself
        state.ResumeTiming();
    }
    state.counters["file_KB"] = double(bytes) / 1024.0;
    state.counters["opened"] = opened ? 1 : 0;
}
BENCHMARK(BM_OpenAlbumWithRepeatedEntity)->Arg(900)->Arg(2200)->Unit(benchmark::kMillisecond)->Iterations(1);

// An album whose database holds `count` top-level folders, all named alike or all distinct, opened once.
void BM_OpenAlbumWithSiblingFolders(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool alike = state.range(1) != 0;
    QTemporaryDir root;
    const QString file = newAlbum(root, QStringLiteral("Folders.qma"), state);
    if (file.isEmpty())
        return;
    {
        auto db = SqlDatabase::open(AlbumDatabasePath(file, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        SqlTransaction transaction(*db);
        for (int i = 0; i < count; ++i)
            db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,'User',-1,?)"),
                        {i + 2, alike ? QStringLiteral("同名") : QStringLiteral("フォルダ%1").arg(i), i + 2});
        transaction.commit();
    }
    int loaded = 0;
    for (auto _ : state) {
        Album album;
        if (!bench::openAlbum(album, file)) {
            state.SkipWithError("open failed");
            break;
        }
        loaded = album.folderList()->ChildsCount();
        state.PauseTiming();
        album.CloseAlbum();
        state.ResumeTiming();
    }
    state.counters["folders"] = loaded;
}
BENCHMARK(BM_OpenAlbumWithSiblingFolders)
    ->ArgsProduct({{2000, 5000}, {0, 1}})
    ->ArgNames({"n", "alike"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

QByteArray numberedLines(int from, int to, const char* stem)
{
    QByteArray out;
    for (int i = from; i < to; ++i)
        out += QByteArray(stem) + QByteArray::number(i) + "\r\n";
    return out;
}

// The data folder's copy holds the installed lines in reverse order and as many lines of the user's own.
void BM_MergeUserLineFile(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QTemporaryDir root;
    const QString source = root.path() + QStringLiteral("/installed.txt");
    const QString target = root.path() + QStringLiteral("/user.txt");
    QByteArray reversed;
    for (int i = lines - 1; i >= 0; --i)
        reversed += "項目" + QByteArray::number(i) + "\r\n";
    const QByteArray userCopy = reversed + numberedLines(0, lines, "利用者");
    platform::writeFileAtomic(source, numberedLines(0, lines, "項目"));
    for (auto _ : state) {
        state.PauseTiming();
        platform::writeFileAtomic(target, userCopy);
        state.ResumeTiming();
        if (!Update_IniFile(target, source))
            state.SkipWithError("merge failed");
    }
    state.counters["lines"] = lines * 2;
}
BENCHMARK(BM_MergeUserLineFile)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A data folder deployed from a list of `files` files of one folder: a first start into an empty data folder, or
// (second argument 1) a later start with everything deployed already, which reads the lists and copies nothing.
// The bound: a first start with 3,200 files within 2 s (the label says when a run is over it), wall time and CPU
// time of this process printed with the machine's load average.
void BM_DeployDataFolder(benchmark::State& state)
{
    const int files = int(state.range(0));
    const bool later = state.range(1) != 0;
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/program");
    QDir().mkpath(program + QStringLiteral("/IniFiles"));
    QString list = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<QuillonFiles>\r\n<Folder path=\"IniFiles\" ver=\"1.0\">\r\n");
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("f%1.ini").arg(i);
        platform::writeFileAtomic(program + QStringLiteral("/IniFiles/") + name, "a=1\r\n");
        const QString kind = i % 2 ? QStringLiteral(" default=\"True\"") : QStringLiteral(" Update=\"True\"");
        list += QStringLiteral("<File ver=\"1.%1\"%2>").arg(i % 7).arg(kind) + name + QStringLiteral("</File>\r\n");
    }
    list += QStringLiteral("</Folder>\r\n</QuillonFiles>\r\n");
    platform::writeFileAtomic(program + QLatin1Char('/') + kDeploymentListName, list.toUtf8());
    platform::setProgramFolder(program);
    const QString data = root.path() + QStringLiteral("/data");
    Glob().DataFolder = data;
    int deployed = 0;
    double wall = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        if (later)
            SetQuillonFolder();
        ::sync();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = bench::cpuSeconds();
        SetQuillonFolder();
        cpu = bench::cpuSeconds() - cpuBefore;
        wall = clock.nsecsElapsed() / 1e9;
        deployed = int(QDir(data + QStringLiteral("/IniFiles")).entryList(QDir::Files).size());
    }
    state.counters["files"] = deployed;
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["load"] = bench::loadAverage();
    if (files >= 3200 && !later) {
        constexpr double kBoundSeconds = 2.0;
        state.counters["bound_s"] = kBoundSeconds;
        state.SetLabel(wall <= kBoundSeconds ? "within the 2 s bound" : "OVER the 2 s bound");
    }
}
BENCHMARK(BM_DeployDataFolder)
    ->ArgsProduct({{200, 800, 3200}, {0, 1}})
    ->ArgNames({"files", "later"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedMessageSeam seam; // messages are recorded, never shown
    g_seam = &seam;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
