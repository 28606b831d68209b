// Files from outside read at open and at start-up, in the crafted forms that once made the readers slow:
// - an album settings file whose DOCTYPE declares nested entities that an attribute repeats (now refused at once);
// - an album whose database holds thousands of same-named sibling folders (repaired in one pass), against as many
//   distinct ones;
// - the merge of a user-extended line file of the data folder with its newer installed version;
// - the deployment of a data folder from a list of many files;
// - the print-job list of 300, 3,000 and 30,000 jobs loaded as the main window loads it for an album, against the
//   parse of the same file alone (time linear in the jobs);
// - the readers of the files a user imports (the CSV folder list through the CSV folder tree's command), each given a
//   file of its largest size in the forms it reads, each in a child process of its own: the peak memory over the
//   process before the read, per byte of the file (aim: at most 8), and the time; with them the print-job list,
//   "FileOpen" of an album whose settings file a full save filled, and the album listing as the mail-data import
//   reads it and as the received-mail window lists a mail's photos;
// - the import of delivery data of 1,000, 10,000 and 50,000 photo rows without files through the main window's
//   command and its save, into one folder and into ten: rows per second and bytes per row;
// - every reader of XML from elsewhere (the album file at the open and in its probes, its index data, the whole open of
//   an album with them inside each list the open keeps of its file (the album's attributes, the sorting levels, the
//   print selection), PHOTO.XML, a master, the print-job list, a template, the index data the grid editor hands back,
//   and the plain tree that reads the installation's definitions and INDEX_C.XML) at N and 8 N elements nested, side
//   by side (many small elements),
//   a text of 8 N characters and a tag of N attributes: the time at 8 N over that at N (aim: at most 12) and the peak
//   over the process before the read per byte of the file (aim: at most 8, or the file refused).
// Each case runs once per size: the slow forms took minutes before they were mended.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CameraJpegs.h"
#include "ProcessStatus.h"

#include "album/AlbumLimits.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumSession.h"
#include "album/AlbumTemplate.h"
#include "album/FolderList.h"
#include "attributes/CellGrid.h"
#include "attributes/MasterFolderFile.h"
#include "attributes/MasterFolderTree.h"
#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/StandardDefinition.h"
#include "common/XmlDocument.h"
#include "delivery/AlbumPersisterHtml.h"
#include "exchange/IndexDataExchange.h"
#include "exchange/ReceiveMail.h"
#include "exchange/mdl_Zelkor.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/AttributeCsvImport.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/MailDataImport.h"
#include "mainwindow/MasterFiles.h"
#include "platform/TextCodec.h"
#include "printing/AlbumPrintBatchUI.h"
#include "printing/Batchlist.h"

#include "album/Album.h"
#include "album/Draft.h"
#include "album/PhotoList.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <malloc.h>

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

// The settings file's text of a new album made at `file`; empty after telling the benchmark when it could not be
// made or read.
QByteArray newAlbumText(const QString& file, benchmark::State& state)
{
    if (!bench::makeAlbum(file)) {
        state.SkipWithError("album not made");
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        state.SkipWithError("album not read");
        return {};
    }
    return in.readAll();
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
        auto db =
            SqlDatabase::open(AlbumDatabasePath(file, false), AlbumDatabasePassword(), SqlDatabase::Mode::Exclusive);
        SqlTransaction transaction(*db);
        for (int i = 0; i < count; ++i)
            db->execute(
                QStringLiteral(
                    "INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES (?,?,'User',-1,?)"),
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

// ---- The print-job list ----------------------------------------------------------------------------------------

// The list file of `jobs` jobs as the list writes it, each naming the file of its key.
void writeJobList(const QString& path, int jobs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>";
    for (int i = 0; i < jobs; ++i) {
        const QByteArray key = "B" + QByteArray::number(i).rightJustified(7, '0');
        xml += platform::toCp932(QStringLiteral("<Batch BatchName=\"現場写真 %1\" BatchFileName=\"").arg(i)) + key
            + ".BATCH\"/>";
    }
    platform::writeFileAtomic(path, xml + "</BatchList>\r\n");
}

// The list of `jobs` jobs loaded as the main window loads it when it prepares itself for an album (a fresh list on the
// folder, Load, handed to the hidden batch print window), against the fastest standard way to the same data: the
// file parsed into a tree and each entry's two attributes read. Counters: load_ms (Load alone), window_ms (the
// window's list filled), parse_ms (the baseline), ratio (load / parse) and ms_per_1000 (Load per 1,000 jobs).
void BM_LoadPrintJobList(benchmark::State& state)
{
    const int jobs = int(state.range(0));
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Batch/");
    QDir().mkpath(folder);
    writeJobList(folder + QStringLiteral("BatchList.xml"), jobs);
    double load = 0;
    double window = 0;
    double parse = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            QList<QPair<QString, QString>> entries;
            const XmlDocument document = XmlDocument::load(folder + QStringLiteral("BatchList.xml"));
            for (XmlNode node = document.documentElement().firstChild(); node; node = node.nextSibling()) {
                entries.append(
                    {node.attribute(QStringLiteral("BatchName")), node.attribute(QStringLiteral("BatchFileName"))});
            }
            benchmark::DoNotOptimize(entries);
        }
        const double parseMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        Batchlist list;
        list.setBatchFolder(folder);
        list.setBatchFileName(QStringLiteral("BatchList.xml"));
        const bool loaded = list.Load();
        const double loadMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        AlbumPrintBatchUI batchWindow;
        batchWindow.setBatchlist(&list);
        const double windowMs = clock.nsecsElapsed() / 1e6;
        if (!loaded || list.Count() != jobs) {
            state.SkipWithError("the list did not load");
            return;
        }
        load += loadMs;
        window += windowMs;
        parse += parseMs;
        ++runs;
    }
    state.counters["jobs"] = jobs;
    state.counters["load_ms"] = load / runs;
    state.counters["window_ms"] = window / runs;
    state.counters["parse_ms"] = parse / runs;
    state.counters["ratio"] = load / parse;
    state.counters["ms_per_1000"] = load / runs / jobs * 1000;
    state.counters["load1"] = bench::loadAverage();
}
BENCHMARK(BM_LoadPrintJobList)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The readers at their limits ------------------------------------------------------------------------------

const QString kReaderPeak = QStringLiteral("--reader-peak");

// What the file of a run is made of, line or element after line or element, up to its size.
using Piece = std::function<QByteArray(int n)>;

// `head`, pieces 0, 1, 2 ... while they fit, `tail`, and `pad` bytes filling the rest: `size` bytes exactly.
QByteArray fileOf(qint64 size, const QByteArray& head, const Piece& piece, const QByteArray& tail, char pad)
{
    QByteArray out = head;
    out.reserve(size);
    for (int n = 0;; ++n) {
        const QByteArray next = piece(n);
        if (out.size() + next.size() + tail.size() > size)
            break;
        out += next;
    }
    out += QByteArray(size - out.size() - tail.size(), pad);
    return out + tail;
}

QByteArray sjis(const QString& text)
{
    return platform::toCp932(text);
}

// The 28 captions of the attribute CSV's album, the photo file's third.
QStringList csvCaptions()
{
    QStringList captions;
    for (int i = 1; i <= 28; ++i)
        captions << (i == 3 ? QStringLiteral("写真ファイル名") : QStringLiteral("項目%1").arg(i));
    return captions;
}

// One shape of a reader's file: its name for the table, the file, and what else the folder holds.
struct ReaderFile {
    const char* reader; // "csv", "master", "csv folders", "control", "xml", "jobs", "album", "listing", "mail listing"
    const char* shape;
    qint64 limit;
    std::function<QByteArray(const QString& folder)> content;
};

const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<photodata>\r\n";

QByteArray xmlPhoto(int n)
{
    const QString name = QStringLiteral("P%1.TXT").arg(n + 1, 7, 10, QLatin1Char('0')); // a type no album takes
    QString x = QStringLiteral("\t<写真情報>\r\n\t\t<写真ファイル情報>\r\n\t\t\t<シリアル番号>%1</シリアル番号>\r\n"
                               "\t\t\t<写真ファイル名>%2</写真ファイル名>\r\n"
                               "\t\t\t<写真ファイル日本語名>配筋状況写真%1.JPG</写真ファイル日本語名>\r\n"
                               "\t\t\t<メディア番号>1</メディア番号>\r\n\t\t</写真ファイル情報>\r\n")
                    .arg(n + 1)
                    .arg(name);
    x +=
        QStringLiteral(
            "\t\t<撮影工種区分>\r\n\t\t\t<写真-大分類>工事</写真-大分類>\r\n\t\t\t<写真区分>施工状況写真</写真区分>\r\n"
            "\t\t\t<工種>道路土工%1</工種>\r\n\t\t\t<種別>掘削工</種別>\r\n\t\t\t<細別>土砂掘削</細別>\r\n"
            "\t\t\t<写真タイトル>掘削状況 No.%2 測点%3</写真タイトル>\r\n"
            "\t\t\t<工種区分予備>予備</工種区分予備>\r\n\t\t</撮影工種区分>\r\n")
            .arg(n % 10)
            .arg(n + 1)
            .arg(n % 97);
    x += QStringLiteral("\t\t<撮影情報>\r\n\t\t\t<撮影箇所>No.%1+20.0 左側</撮影箇所>\r\n"
                        "\t\t\t<撮影年月日>2019-07-04</撮影年月日>\r\n\t\t</撮影情報>\r\n"
                        "\t\t<代表写真>0</代表写真>\r\n\t\t<提出頻度写真>0</提出頻度写真>\r\n"
                        "\t\t<施工管理値>掘削深さ 設計 1.50m 実測 1.52m</施工管理値>\r\n"
                        "\t\t<請負者説明文>床掘の状況を確認</請負者説明文>\r\n\t</写真情報>\r\n")
             .arg(n % 97);
    return sjis(x);
}

// A block of an album listing as the mail sender writes one: its image line and seven attributes, each key and
// value on a line of its own behind a table cell, some 335 bytes (50,000 of them fill the listing's limit).
QByteArray listingBlock(int n)
{
    const QStringList keysAndValues = {
        QStringLiteral("写真ファイル名"), QStringLiteral("P%1.JPG").arg(n + 1, 7, 10, QLatin1Char('0')),
        QStringLiteral("写真タイトル"), QStringLiteral("掘削状況 No.%1 測点%2 左岸側 床付け完了").arg(n + 1).arg(n % 97),
        QStringLiteral("工種"), QStringLiteral("道路土工%1").arg(n % 10),
        QStringLiteral("種別"), QStringLiteral("掘削工"),
        QStringLiteral("細別"), QStringLiteral("土砂掘削"),
        QStringLiteral("撮影箇所"), QStringLiteral("No.%1+20.0 左側 法肩より2.0m").arg(n % 97),
        QStringLiteral("撮影年月日"), QStringLiteral("2019-07-04"),
    };
    QString x = QStringLiteral("<P>\r\n<IMG SRC=\"P%1.JPG\" WIDTH=160>\r\n<TABLE>\r\n").arg(n + 1, 7, 10, QLatin1Char('0'));
    for (qsizetype i = 0; i < keysAndValues.size(); i += 2)
        x += QStringLiteral("<TR><TD>\r\n") + keysAndValues.at(i) + QStringLiteral("\r\n<TD>\r\n") + keysAndValues.at(i + 1)
            + QStringLiteral("\r\n");
    return sjis(x + QStringLiteral("</TABLE>\r\n</P>\r\n"));
}

const QByteArray kListingHead = "<HTML>\r\n<TITLE>Orvane Photo</TITLE>\r\n<BODY>\r\n";

QList<ReaderFile> readerFiles()
{
    const qint64 csvLimit = AttributeCsvImport::kMaxCsvBytes - 1;
    const qint64 masterLimit = MasterFolderFile::kMaxFileBytes - 1;
    const qint64 controlLimit = mdl_Zelkor::kMaxControlFileBytes - 1;
    const qint64 xmlLimit = kMaxDeliveryXmlBytes - 1;
    const qint64 jobsLimit = Batchlist::kMaxListBytes - 1;
    const qint64 albumLimit = qint64(64) * 1024 * 1024;
    const qint64 listingLimit = AlbumPersisterHtml::kMaxFileBytes - 1;
    // At most as many blocks as the largest album holds photos, then lines of no block up to the limit.
    const auto listing = [=](const QString&) {
        return fileOf(
            listingLimit, kListingHead,
            [](int n) { return n < kLargestAlbumPhotos ? listingBlock(n) : QByteArray("<BR>\r\n"); }, {}, ' ');
    };
    // One block of one-character keys and values (a key and its value take six bytes).
    const auto shortLines = [=](const QString&) {
        return fileOf(
            listingLimit, kListingHead + "<P>\r\n<IMG SRC=\"a.jpg\">\r\n",
            [](int n) {
                const char pair[] = {char('a' + n % 26), '\r', '\n', char('0' + n % 10), '\r', '\n'};
                return QByteArray(pair, sizeof pair);
            },
            {}, ' ');
    };
    // Single kanji of JIS level 1 as names (their two bytes counted through the lead bytes 0x89 to 0x97): a distinct
    // name each among some three thousand siblings.
    const auto kanji = [](int n) {
        n %= 15 * 188;
        const int trail = 0x40 + n % 188;
        const char bytes[] = {char(0x89 + n / 188), char(trail >= 0x7F ? trail + 1 : trail)};
        return platform::fromCp932(QByteArray(bytes, 2));
    };
    return {
        {"csv", "photo lines", csvLimit,
         [=](const QString&) {
             return fileOf(
                 csvLimit, sjis(csvCaptions().join(QLatin1Char(',')) + QStringLiteral("\r\n")),
                 [](int n) {
                     QStringList f;
                     for (int m = 1; m <= 22; ++m) {
                         f << (m == 3       ? QStringLiteral("P%1.JPG").arg(n + 1, 7, 10, QLatin1Char('0'))
                                   : m == 7 ? QStringLiteral("掘削状況 No.%1").arg(n + 1)
                                            : QStringLiteral("値%1").arg(m));
                     }
                     f << QStringList(6, QString());
                     return sjis(f.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
                 },
                 {}, '\n');
         }},
        {"csv", "empty lines of fields", csvLimit,
         [=](const QString&) {
             return fileOf(
                 csvLimit, sjis(csvCaptions().join(QLatin1Char(',')) + QStringLiteral("\n")),
                 [](int) { return QByteArray(",\n"); }, {}, '\n');
         }},
        {"csv", "one line of fields", csvLimit,
         [=](const QString&) {
             return fileOf(
                 csvLimit, sjis(csvCaptions().join(QLatin1Char(',')) + QStringLiteral("\n")),
                 [](int) { return QByteArray(","); }, "\n", ',');
         }},
        {"master", "folder tree", masterLimit,
         [=](const QString&) {
             return fileOf(
                 masterLimit,
                 sjis(QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<MasterUser Name=\"現場\">\r\n")),
                 [](int n) {
                     // A works type of 50 kinds, each of 50 details.
                     QString x = QStringLiteral("\t<f Name=\"道路土工%1\">\r\n").arg(n);
                     for (int k = 0; k < 50; ++k) {
                         x += QStringLiteral("\t\t<f Name=\"掘削工%1\">\r\n").arg(k);
                         for (int d = 0; d < 50; ++d)
                             x += QStringLiteral("\t\t\t<f Name=\"土砂掘削%1\"/>\r\n").arg(d);
                         x += QStringLiteral("\t\t</f>\r\n");
                     }
                     return sjis(x + QStringLiteral("\t</f>\r\n"));
                 },
                 sjis(QStringLiteral("</MasterUser>\r\n")), ' ');
         }},
        {"master", "one-character names", masterLimit,
         [=](const QString&) {
             return fileOf(
                 masterLimit,
                 sjis(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><MasterUser Name=\"M\">")),
                 [=](int n) {
                     QString x = QStringLiteral("<f Name=\"") + kanji(n) + QStringLiteral("\">");
                     for (int k = 0; k < 15 * 188; ++k)
                         x += QStringLiteral("<f Name=\"") + kanji(k) + QStringLiteral("\"/>");
                     return sjis(x + QStringLiteral("</f>"));
                 },
                 sjis(QStringLiteral("</MasterUser>")), ' ');
         }},
        // The CSV folder list as the CSV folder tree takes it: as many folder lines of one character as a master
        // gives, then lines of one blank, which make no folder, up to the limit.
        {"csv folders", "one-character lines", masterLimit,
         [=](const QString&) {
             return fileOf(
                 masterLimit, sjis(MasterFolderFile::kCsvHeader + QStringLiteral("\r\n")),
                 [=](int n) {
                     return n < MasterFolderFile::kLargestMasterFolders ? sjis(kanji(n) + QStringLiteral("\r\n"))
                                                                        : QByteArray(" \r\n");
                 },
                 {}, '\n');
         }},
        {"control", "photo lines", controlLimit,
         [=](const QString& folder) {
             QStringList items{QStringLiteral("フォルダ"), QStringLiteral("ファイル")};
             for (int i = 1; i <= 20; ++i)
                 items << QStringLiteral("項目%1").arg(i);
             const QByteArray head = sjis(folder + QStringLiteral("/out.qma\r\nREAD\r\n2\r\n")
                                          + items.join(QLatin1Char(',')) + QStringLiteral("\r\n項目1,項目2\r\n"));
             return fileOf(
                 controlLimit, head,
                 [=](int n) {
                     QStringList f{folder, QStringLiteral("a.jpg")};
                     for (int i = 1; i <= 20; ++i)
                         f << (i == 1 ? QStringLiteral("掘削状況 No.%1").arg(n) : QStringLiteral("値%1").arg(i));
                     return sjis(f.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
                 },
                 {}, '\n');
         }},
        {"control", "short photo lines", controlLimit,
         [=](const QString& folder) {
             return fileOf(
                 controlLimit, sjis(folder + QStringLiteral("/out.qma\nREAD\n2\nf,n\n\n")),
                 [](int) { return QByteArray(".,a.jpg\n"); }, {}, '\n');
         }},
        {"control", "many item names", controlLimit,
         [=](const QString& folder) {
             return fileOf(
                 controlLimit, sjis(folder + QStringLiteral("/out.qma\nREAD\n2\nf,n")),
                 [](int) { return QByteArray(",a"); }, "\n\n.,a.jpg\n", ' ');
         }},
        {"xml", "photo elements", xmlLimit,
         [=](const QString&) { return fileOf(xmlLimit, kXmlHead, &xmlPhoto, "</photodata>\r\n", ' '); }},
        {"xml", "short photo elements", xmlLimit,
         [=](const QString&) {
             return fileOf(
                 xmlLimit, kXmlHead,
                 [](int) {
                     return sjis(QStringLiteral("<写真情報><a><写真ファイル名>x</写真ファイル名></a></写真情報>"));
                 },
                 "</photodata>", ' ');
         }},
        {"jobs", "print-job list", jobsLimit,
         [=](const QString&) {
             return fileOf(
                 jobsLimit, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<BatchList>",
                 [](int n) {
                     return sjis(QStringLiteral("<Batch BatchName=\"現場写真 %1\" BatchFileName=\"B%2.BATCH\"/>")
                                     .arg(n)
                                     .arg(n, 7, 10, QLatin1Char('0')));
                 },
                 "</BatchList>\r\n", ' ');
         }},
        {"album", "settings file of a full save", albumLimit,
         [=](const QString& folder) {
             // The album made in the folder, its settings file given the photo list of a full save.
             const QString file = bench::siteAlbumFile(folder);
             bench::makeAlbum(file);
             QDir().mkpath(folder + QStringLiteral("/他"));
             bench::makeAlbum(folder + QStringLiteral("/他/Other.qma")); // the album open before
             QFile saved(file);
             saved.open(QIODevice::ReadOnly);
             const QByteArray text = saved.readAll();
             const qsizetype at = text.indexOf("<PhotoList");
             const qsizetype end = text.indexOf('>', at) + 1;
             const bool empty = text.at(end - 2) == '/';
             const QByteArray head = text.left(at) + "<PhotoList>";
             const QByteArray tail = "</PhotoList>" + text.mid(end + (empty ? 0 : qsizetype(strlen("</PhotoList>"))));
             return fileOf(
                 albumLimit, head,
                 [](int n) {
                     QByteArray x = "<Photo Key=\"P" + QByteArray::number(n) + "\" FolderKey=\"F\" PhotoFileName=\"P"
                         + QByteArray::number(n) + ".JPG\" StampFileName=\"P" + QByteArray::number(n)
                         + ".BMP\"><PropertyList>";
                     for (int k = 0; k < 20; ++k)
                         x += "<Property Key=\"K" + QByteArray::number(k) + "\" Value=\"V" + QByteArray::number(n)
                             + "\"/>";
                     return x + "</PropertyList></Photo>";
                 },
                 tail, ' ');
         }},
        {"xml", "one photo of many values", xmlLimit,
         [=](const QString&) {
             return fileOf(
                 xmlLimit, kXmlHead + sjis(QStringLiteral("<写真情報><a><写真ファイル名>x</写真ファイル名></a>")),
                 [](int n) { return sjis(QStringLiteral("<工種>%1</工種>").arg(n % 10)); },
                 sjis(QStringLiteral("</写真情報></photodata>")), ' ');
         }},
        // The listing's photos as the mail-data import takes them, and as the received-mail window shows a mail's.
        {"listing", "50,000 photo blocks", listingLimit, listing},
        {"listing", "one-character key and value lines", listingLimit, shortLines},
        {"mail listing", "50,000 photo blocks", listingLimit, listing},
        {"mail listing", "one-character key and value lines", listingLimit, shortLines},
    };
}

// A progress window that shows nothing.
class SilentWindow : public ProgressSink {
public:
    ProgressState& begin() override { return m_state; }
    void end() override {}

private:
    ProgressState m_state;
};

// The album of the imports: a fresh database, its unsorted box and tree, the intake on its photos.
struct ImportAlbum {
    bench::FreshAlbum album;
    FolderList root;
    FolderTreeModel model;
    PhotoListManager intake;

    explicit ImportAlbum(const QString& folder, const PropertyListPtr& items) : album(folder)
    {
        album.photos.setPhotoPropertyList(items);
        album.store->InsertFolderData(FolderRow{1, kUnsortedBoxKey, FolderType::Temp, -1, 1});
        root.setStore(album.store.get());
        const FolderListPtr unsorted = root.Add();
        unsorted->setKey(kUnsortedBoxKey);
        unsorted->setFolderType(FolderType::Temp);
        unsorted->setFolNumber(1);
        model.build(&root);
        intake.setPhotoList(&album.photos);
    }
    ~ImportAlbum()
    {
        intake.setPhotoList(nullptr);
        root.setStore(nullptr);
    }
    TreeImportContext context()
    {
        TreeImportContext c;
        c.root = &root;
        c.photos = &album.photos;
        c.model = &model;
        c.intake = &intake;
        return c;
    }
};

// The child's part: the reader `reader` on its file in `folder`, after what it needs is set up; prints
// "seconds peak-KiB before-KiB".
bool readerPeak(const QString& reader, const QString& folder)
{
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    std::function<void()> read;
    std::unique_ptr<ImportAlbum> album;
    std::unique_ptr<AlbumSession> session;
    FolderList tree;
    DeliveryXmlImportContext xmlContext;
    std::unique_ptr<Album> openedAlbum;
    std::unique_ptr<ReceiveMail> mailWindow;
    std::unique_ptr<CSVFolderTree> csvFolderTree;
    if (reader == QLatin1String("csv")) {
        auto items = std::make_shared<PropertyList>();
        int i = 0;
        for (const QString& caption : csvCaptions()) {
            const PropertyPtr p = items->Add();
            p->setKey(++i == 3 ? kPhotoFileNameKey : QStringLiteral("K%1").arg(i));
            p->setCaption(caption);
        }
        album = std::make_unique<ImportAlbum>(folder + QStringLiteral("/album"), items);
        read = [&] {
            ProgressState progress;
            AttributeCsvImport::ImportCsv(album->context(), folder + QStringLiteral("/box.csv"), QStringLiteral("取込"),
                                          progress);
        };
    } else if (reader == QLatin1String("master")) {
        read = [&] { LoadMasterFolderList(tree, QStringLiteral("M1"), folder + QStringLiteral("/masters")); };
    } else if (reader == QLatin1String("csv folders")) {
        // "フォルダ読み込み" of the CSV folder tree, the list chosen in its file dialog.
        csvFolderTree = std::make_unique<CSVFolderTree>();
        read = [&] {
            g_seam->answerOpen({folder + QStringLiteral("/folders.csv")});
            if (!csvFolderTree->ImportCsvFile() || !csvFolderTree->getFolderList(QStringLiteral("CSVインポートデータ")))
                std::fprintf(stderr, "the CSV folder list was not shown\n");
        };
    } else if (reader == QLatin1String("control")) {
        read = [&] { mdl_Zelkor::CheckCSVImportFile(folder + QStringLiteral("/ctl.csv")); };
    } else if (reader == QLatin1String("xml")) {
        auto items = std::make_shared<PropertyList>();
        for (const QString& k : bench::kIntakeKeys)
            items->Add()->setKey(k);
        for (const char* k : {"種別", "細別", "写真区分", "記録形式001", "参考図ファイル名001", "参考図タイトル001"})
            items->Add()->setKey(QString::fromUtf8(k));
        album = std::make_unique<ImportAlbum>(folder + QStringLiteral("/album"), items);
        auto levels = std::make_shared<PropertyList>();
        const PropertyPtr works = levels->Add();
        works->setKey(QStringLiteral("工種"));
        works->setCaption(QStringLiteral("工種"));
        works->setValue(QStringLiteral("1"));
        static_cast<TreeImportContext&>(xmlContext) = album->context();
        xmlContext.sortLevels = levels;
        read = [&] {
            SilentWindow window;
            ImportDeliveryXmlFile(xmlContext, folder + QStringLiteral("/PHOTO.XML"), window);
        };
    } else if (reader == QLatin1String("jobs")) {
        read = [&] {
            Batchlist list;
            list.setBatchFolder(folder + QLatin1Char('/'));
            list.setBatchFileName(QStringLiteral("BatchList.xml"));
            list.Load();
        };
    } else if (reader == QLatin1String("album")) {
        // "FileOpen" as the main window runs it with another album open: the probes, the refusals said before the
        // open album closes, its close, then the open of the chosen album.
        bench::useInstallation(folder);
        session = std::make_unique<AlbumSession>();
        session->setTemplateFolder(bench::templateFolder());
        session->setOpenMode(OpenMode::OpenAlbum);
        if (session->openFile(folder + QStringLiteral("/他/Other.qma")) != AlbumSession::Result::Done)
            return false;
        read = [&] {
            if (!bench::fileOpen(*session, folder + QStringLiteral("/現場/Site.qma")))
                std::fprintf(stderr, "the File>Open did not complete\n");
        };
    } else if (reader == QLatin1String("listing")) {
        // The import of mail data ("メールﾃﾞｰﾀ..."): the listing the user picks, its photos' files not there.
        auto items = std::make_shared<PropertyList>();
        for (const QString& k : bench::kIntakeKeys)
            items->Add()->setKey(k);
        album = std::make_unique<ImportAlbum>(folder + QStringLiteral("/album"), items);
        read = [&] {
            SilentWindow window;
            ImportMailDataFile(album->context(), folder + QStringLiteral("/PHOTO.HTML"), window);
        };
    } else if (reader == QLatin1String("mail listing")) {
        // The received-mail window ("メール受信") over an open site album: it lists the stored mail, selects it and
        // shows its photos in its grid, as it does when it opens.
        const QString file = bench::siteAlbumFile(folder);
        if (!bench::makeAlbum(file))
            return false;
        openedAlbum = std::make_unique<Album>();
        if (!bench::openAlbum(*openedAlbum, file))
            return false;
        mailWindow = std::make_unique<ReceiveMail>(folder + QStringLiteral("/data"), AlbumFilesFolder(file, false));
        mailWindow->setAlbum(openedAlbum.get());
        read = [&] {
            mailWindow->ResetReceiveMail();
            if (mailWindow->ocxPhotoList->MaxRows() == 0)
                std::fprintf(stderr, "the received mail's photos were not shown\n");
        };
    } else {
        return false;
    }
    const qint64 before = bench::statusKiB("VmRSS");
    bench::resetPeak();
    QElapsedTimer clock;
    clock.start();
    read();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = bench::statusKiB("VmHWM");
    // What the read leaves behind (the folders of a master, the control file's lists), the memory freed given back.
    ::malloc_trim(0);
    std::printf("%.3f %lld %lld %lld\n", seconds, static_cast<long long>(peak), static_cast<long long>(before),
                static_cast<long long>(bench::statusKiB("VmRSS")));
    return true;
}

// A reader on the file of one shape at its limit, in a child process. Counters: file_MiB, base_MiB (the child before
// the read), over_base_MiB (its peak less that), ratio (over base per byte of the file; aim at most 8), kept_MiB
// (what the read leaves behind over the base: a master's folders, the control file's lists), s (the read).
void BM_ReaderAtItsLimit(benchmark::State& state)
{
    const ReaderFile file = readerFiles().at(state.range(0));
    state.SetLabel(std::string(file.reader) + ": " + file.shape);
    QTemporaryDir root;
    const QString folder = root.path();
    const QString reader = QString::fromLatin1(file.reader);
    QString path;
    if (reader == QLatin1String("csv")) {
        path = folder + QStringLiteral("/box.csv");
        QDir().mkpath(folder + QStringLiteral("/box_JPG"));
        QImage(32, 24, QImage::Format_RGB32).save(folder + QStringLiteral("/box_JPG/one.jpg"), "JPG");
    } else if (reader == QLatin1String("master")) {
        QDir().mkpath(folder + QStringLiteral("/masters"));
        path = folder + QStringLiteral("/masters/M1");
    } else if (reader == QLatin1String("csv folders")) {
        path = folder + QStringLiteral("/folders.csv");
    } else if (reader == QLatin1String("control")) {
        path = folder + QStringLiteral("/ctl.csv");
        platform::writeFileAtomic(folder + QStringLiteral("/a.jpg"), "x");
    } else if (reader == QLatin1String("jobs")) {
        path = folder + QStringLiteral("/BatchList.xml");
    } else if (reader == QLatin1String("album")) {
        path = folder + QStringLiteral("/現場/Site.qma");
    } else if (reader == QLatin1String("mail listing")) {
        // A mail of the mail store in the data folder, as the receiver leaves it.
        const QString mail = folder + QStringLiteral("/data/Maildata/mail1.example");
        QDir().mkpath(mail);
        platform::writeFileAtomic(mail + QStringLiteral("/uid.txt"), "mail1.example\r\n");
        platform::writeFileAtomic(mail + QStringLiteral("/mailinfo.txt"),
                                  "From,site@example.com\r\nDate,Thu, 4 Jul 2019 10:00:00 +0900\r\nSubject,photos\r\n");
        path = mail + QStringLiteral("/photo.html");
    } else if (reader == QLatin1String("listing")) {
        path = folder + QStringLiteral("/PHOTO.HTML");
    } else {
        QDir().mkpath(folder + QStringLiteral("/PIC"));
        path = folder + QStringLiteral("/PHOTO.XML");
    }
    {
        const QByteArray bytes = file.content(folder);
        platform::writeFileAtomic(path, bytes);
    }
    // Its size before the read (an album's open rewrites its settings file).
    const double fileBytes = double(QFileInfo(path).size());
    double seconds = 0;
    double over = 0;
    double base = 0;
    double kept = 0;
    for (auto _ : state) {
        const QList<double> figures = bench::childFigures({kReaderPeak, reader, folder}, 4, 3600000, folder);
        if (figures.isEmpty()) {
            state.SkipWithError("the child did not report");
            return;
        }
        seconds = figures[0];
        over = figures[1] - figures[2];
        base = figures[2];
        kept = figures[3] - figures[2];
    }
    state.counters["file_MiB"] = fileBytes / 1048576;
    state.counters["base_MiB"] = base / 1024;
    state.counters["over_base_MiB"] = over / 1024;
    state.counters["ratio"] = over * 1024 / fileBytes;
    state.counters["kept_MiB"] = kept / 1024;
    state.counters["s"] = seconds;
    state.counters["load1"] = bench::loadAverage();
}
BENCHMARK(BM_ReaderAtItsLimit)->DenseRange(0, 17)->Unit(benchmark::kSecond)->Iterations(1);

// ---- The import of delivery data: rows without files, through the main window ----------------------------------

const QString kImportRows = QStringLiteral("--import-rows");

// How the album sorts the photos of the import.
enum class RowSorting {
    Collected = 0,  // no sorting levels: every photo goes to the collecting folder, one folder of them all
    WorksTypes = 1, // by 工種 alone: ten folders, each of a tenth of the photos
};

// The child's part: an album of the installation's public-works template opened in the main window (shown,
// offscreen) and its sorting levels set as the user sets them; a PHOTO.XML of `count` photo elements of a real
// delivery (some 600 bytes each, ten works types) whose photo files are not there; the main window's command
// "電子納品ﾃﾞｰﾀ..." with that file chosen, as the user runs it (the file check, the progress window, the panes
// shown anew), then its "保存" (the question about the missing files answered OK). Prints "import-seconds
// save-seconds peak-KiB before-KiB cpu-seconds questions" (questions: how often the rows were asked for a folder's
// list numbers) and ends the process (0 when all went as the user expects).
[[noreturn]] void importRows(int count, const QString& folder, RowSorting sorting)
{
    // A precondition not met ends the child with what failed said on stderr (the parent shows it).
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "import-rows: %s\n", what);
        std::fflush(stderr);
        std::_Exit(1);
    };
    const QString file = bench::siteAlbumFile(folder);
    if (!bench::makeAlbum(file))
        fail("the album could not be made");
    const QString delivery = folder + QStringLiteral("/delivery/");
    QDir().mkpath(delivery + QStringLiteral("PIC"));
    QByteArray xml = kXmlHead;
    for (int n = 0; n < count; ++n) {
        QByteArray photo = xmlPhoto(n);
        photo.replace(".TXT", ".JPG"); // a type the album takes, its file not there
        xml += photo;
    }
    xml += "</photodata>\r\n";
    platform::writeFileAtomic(delivery + QStringLiteral("PHOTO.XML"), xml);
    xml = QByteArray();

    AlbumUI window;
    window.show();
    // The installation's template folder, as the start-up gives it to the window before the first open: the open
    // reads the album's template before it closes anything.
    window.session().setTemplateFolder(bench::templateFolder());
    window.Command_FileOpen(file);
    if (!window.isAlbumOpen() || !window.session().album())
        fail(qPrintable(QStringLiteral("the main window did not open the album: ")
                        + g_seam->texts().join(QLatin1Char('\n'))));
    Album& album = *window.session().album();
    for (const PropertyPtr& level : *album.setFolder()->PhotoPropertyList()) {
        const bool works = sorting == RowSorting::WorksTypes && level->Caption() == QStringLiteral("工種");
        level->setValue(works ? QStringLiteral("1") : QStringLiteral("0"));
    }
    const int before = album.photoList()->count();
    QAction* import = window.menuItem(QStringLiteral("mnuFileInportXml"));
    // The toolbar's "保存": the menu's item of the same command is hidden, and a hidden action is never enabled.
    QAction* save = window.toolButton(QStringLiteral("FileSave"));
    if (!import)
        fail("no menu item mnuFileInportXml");
    if (!import->isEnabled())
        fail("the command \"電子納品ﾃﾞｰﾀ...\" is disabled");
    if (!save)
        fail("no toolbar button FileSave");
    if (!save->isEnabled())
        fail("the command \"保存\" is disabled");
    QCoreApplication::processEvents();
    g_seam->clear();

    const qint64 beforeKiB = bench::statusKiB("VmRSS");
    bench::resetPeak();
    const double cpu = bench::cpuMs() / 1000;
    const quint64 questions = PhotoListNumbers::questions();
    QElapsedTimer clock;
    clock.start();
    g_seam->answerOpen({delivery + QStringLiteral("PHOTO.XML")});
    import->trigger();
    const double importSeconds = clock.nsecsElapsed() / 1e9;
    // The only message: where the photos that no level sorted are.
    const bool imported = album.photoList()->count() == before + count
        && g_seam->messages().size() == (sorting == RowSorting::Collected ? 1 : 0);
    g_seam->clear();
    clock.start();
    g_seam->answer(MsgResult::Ok);
    save->trigger();
    const double saveSeconds = clock.nsecsElapsed() / 1e9;
    const bool saved = g_seam->messages().size() == 1; // the question, and no failure
    if (!imported || !saved)
        qWarning("%s", qPrintable(g_seam->texts().join(QLatin1Char('\n'))));
    std::printf("%.3f %.3f %lld %lld %.3f %llu\n", importSeconds, saveSeconds,
                static_cast<long long>(bench::statusKiB("VmHWM")), static_cast<long long>(beforeKiB),
                bench::cpuMs() / 1000 - cpu, static_cast<unsigned long long>(PhotoListNumbers::questions() - questions));
    std::fflush(stdout);
    // The process ends here: the close and its own save are not measured (the parent removes the files).
    std::_Exit(imported && saved ? 0 : 1);
}

// The import of 1,000, 10,000 and 50,000 rows without files (kMaxDeliveryXmlPhotos, the largest album), each in a
// child process, into one collecting folder and into ten folders. Counters: rows_per_s (the import command),
// rows_per_s_saved (the command and the save after it), import_s, save_s, cpu_s, questions (how often the rows were
// asked for a folder's list numbers: once per folder, not per row), bytes_per_row (the peak over the
// process before the import, per row; an opened album holds some 5,600 bytes a photo) and load1 (at the start).
void BM_ImportDeliveryRows(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int sorting = int(state.range(1));
    double importSeconds = 0;
    double saveSeconds = 0;
    double over = 0;
    double cpu = 0;
    double questions = 0;
    double load = 0;
    for (auto _ : state) {
        QTemporaryDir root;
        load = bench::loadAverage();
        const QList<double> figures = bench::childFigures(
            {kImportRows, QString::number(count), root.path(), QString::number(sorting)}, 6, 3600000, root.path());
        if (figures.isEmpty()) {
            state.SkipWithError("the import did not complete");
            return;
        }
        importSeconds = figures[0];
        saveSeconds = figures[1];
        over = (figures[2] - figures[3]) * 1024;
        cpu = figures[4];
        questions = figures[5];
        state.SetIterationTime(importSeconds + saveSeconds);
    }
    state.counters["rows"] = count;
    state.counters["folders"] = sorting == int(RowSorting::Collected) ? 1 : 10;
    state.counters["rows_per_s"] = count / importSeconds;
    state.counters["rows_per_s_saved"] = count / (importSeconds + saveSeconds);
    state.counters["import_s"] = importSeconds;
    state.counters["save_s"] = saveSeconds;
    state.counters["cpu_s"] = cpu;
    state.counters["questions"] = questions;
    state.counters["bytes_per_row"] = over / count;
    state.counters["load1"] = load;
}
BENCHMARK(BM_ImportDeliveryRows)
    ->ArgsProduct({{1000, 10000, kMaxDeliveryXmlPhotos}, {int(RowSorting::Collected), int(RowSorting::WorksTypes)}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- Every reader of XML from elsewhere, in every shape ---------------------------------------------------------

// The shapes a file takes: `n` elements each inside the one before, `n` elements side by side, one text of 8 n
// characters, one element of `n` attributes.
enum class Shape { Deep = 0, Wide = 1, LongText = 2, Attributes = 3 };

// The body of a file of `shape` with `n` pieces, each element named `element` (with a Name attribute for a master's
// folders).
QByteArray shapeBody(Shape shape, int n, const QByteArray& element)
{
    const QByteArray named = element == "f" ? QByteArray(" Name=\"n\"") : QByteArray();
    switch (shape) {
    case Shape::Deep: return ("<" + element + named + ">").repeated(n) + ("</" + element + ">").repeated(n);
    case Shape::Wide: {
        QByteArray out;
        out.reserve(qsizetype(n) * 24);
        for (int i = 0; i < n; ++i)
            out += "<" + element + (element == "f" ? " Name=\"n" + QByteArray::number(i) + "\"" : QByteArray()) + "/>";
        return out;
    }
    case Shape::LongText: return "<" + element + named + ">" + QByteArray(qsizetype(n) * 8, 'x') + "</" + element + ">";
    case Shape::Attributes: {
        QByteArray out = "<" + element + named;
        for (int i = 0; i < n; ++i)
            out += " a" + QByteArray::number(i) + "=\"\"";
        return out + "/>";
    }
    }
    return {};
}

// One reader of a file from elsewhere: its file around a body, and the read.
struct ShapedReader {
    const char* name;
    const char* element; // of the body
    std::function<QByteArray(const QByteArray& body)> file;
    std::function<void(const QString& path)> read;
};

const QByteArray kShiftJisDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";

// `body` put at the start of the element `path` of a settings file's text (the names from a child of the root down,
// the first element of each name after the one before), the element made whole when it is empty.
QByteArray intoSection(QByteArray text, const QByteArray& path, const QByteArray& body)
{
    qsizetype at = 0;
    QByteArray name;
    for (const QByteArray& n : path.split('/')) {
        name = n;
        for (at = text.indexOf("<" + name, at); at >= 0; at = text.indexOf("<" + name, at + 1)) {
            const char after = text.at(at + 1 + name.size());
            if (after == ' ' || after == '>' || after == '/')
                break;
        }
        if (at < 0)
            return text;
    }
    const qsizetype end = text.indexOf('>', at);
    if (text.at(end - 1) == '/')
        return text.replace(end - 1, 2, ">" + body + "</" + name + ">");
    return text.insert(end + 1, body);
}

// The album `shape.qma` beside `path` opened as File>Open opens it, with the settings file at `path` (copied over its
// own): the readers of every section the open keeps, not only the head.
void openShapedAlbum(const QString& path)
{
    const QString album = QFileInfo(path).absolutePath() + QStringLiteral("/shape.qma");
    QFile::remove(album);
    QFile::copy(path, album);
    Album opened;
    if (bench::openAlbum(opened, album))
        opened.CloseAlbum();
    else
        MsgBox(QStringLiteral("the album did not open"), MB::OKOnly); // counted as a refusal
}

QList<ShapedReader> shapedReaders(const QByteArray& albumText)
{
    return {
        {"album file at the open", "a",
         [albumText](const QByteArray& body) {
             QByteArray text = albumText;
             return text.insert(text.lastIndexOf("</OrvaneAlbum>"), body);
         },
         [](const QString& path) {
             AlbumPersisterQma::ReadSettingsHead(path, bench::templateFolder(), false, QString());
         }},
        {"album file's probes", "a",
         [albumText](const QByteArray& body) {
             QByteArray text = albumText;
             return text.insert(text.lastIndexOf("</OrvaneAlbum>"), body);
         },
         [](const QString& path) {
             ReadAlbumHeader(path);
             CheckAlbumTemplate(path);
         }},
        {"PHOTO.XML", "a",
         [](const QByteArray& body) { return kShiftJisDeclaration + "<photodata>" + body + "</photodata>\r\n"; },
         [](const QString& path) { ReadDeliveryXml(path); }},
        {"master", "f",
         [](const QByteArray& body) {
             return kShiftJisDeclaration + "<MasterUser Name=\"M\">" + body + "</MasterUser>";
         },
         [](const QString& path) {
             FolderList tree;
             LoadMasterFolderList(tree, QFileInfo(path).fileName(), QFileInfo(path).absolutePath());
         }},
        {"print-job list", "Batch",
         [](const QByteArray& body) { return kShiftJisDeclaration + "<BatchList>" + body + "</BatchList>"; },
         [](const QString& path) {
             Batchlist list;
             list.setBatchFolder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
             list.setBatchFileName(QFileInfo(path).fileName());
             list.Load();
         }},
        {"tree (definitions, INDEX_C.XML)", "a",
         [](const QByteArray& body) { return kShiftJisDeclaration + "<OrvaneTemplate>" + body + "</OrvaneTemplate>"; },
         [](const QString& path) { XmlDocument::load(path); }},
        // The readers that keep a tree of a file from elsewhere.
        {"album file at the open, in its index data", "a",
         [albumText](const QByteArray& body) {
             QByteArray text = albumText;
             return text.insert(text.lastIndexOf("</OrvaneAlbum>"), "<Index>" + body + "</Index>");
         },
         [](const QString& path) {
             AlbumPersisterQma::ReadSettingsHead(path, bench::templateFolder(), false, QString());
         }},
        {"template", "a",
         [](const QByteArray& body) {
             return kShiftJisDeclaration + "<OrvaneTemplate><PhotoPropertyList/>" + body + "</OrvaneTemplate>";
         },
         [](const QString& path) {
             AlbumTemplate albumTemplate;
             albumTemplate.ReadTemplate(path);
         }},
        // The open of the whole album, with the many elements inside each list the open keeps of the file.
        {"album opened, inside its album attributes", "x",
         [albumText](const QByteArray& body) { return intoSection(albumText, "AlbumPropertyList", body); },
         openShapedAlbum},
        {"album opened, inside its sorting levels", "x",
         [albumText](const QByteArray& body) { return intoSection(albumText, "SetFolder", body); }, openShapedAlbum},
        {"album opened, inside its print selection", "x",
         [albumText](const QByteArray& body) { return intoSection(albumText, "ReportStyle/PhotoPropertyList", body); },
         openShapedAlbum},
        {"index data handed back", "a",
         [](const QByteArray& body) { return kShiftJisDeclaration + "<Index>" + body + "</Index>"; },
         [](const QString& path) {
             // The grid editor's run leaves the file; the album reads it back.
             const QString folder = QFileInfo(path).absolutePath();
             Album album;
             IndexDataEditor editor;
             editor.dataFolder = folder + QStringLiteral("/data");
             editor.programFolder = QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR);
             editor.worksDefinition = QStringLiteral("YORYO_KOJI_MLIT_H2803.xml");
             editor.run = [&](const platform::OutsideLaunch&) {
                 const QString exchange = IndexDataExchangePath(editor.dataFolder);
                 QFile::remove(exchange);
                 QFile::copy(path, exchange);
             };
             EditIndexData(album, editor);
         }},
    };
}

// The peak of this process over its size before `read`, in bytes: the memory freed before handed back first, so
// that what the read takes is counted, not what the heap held already.
double peakOver(const std::function<void()>& read)
{
    ::malloc_trim(0);
    const qint64 before = bench::statusKiB("VmRSS");
    bench::resetPeak();
    read();
    return double(bench::statusKiB("VmHWM") - before) * 1024;
}

// Each reader at N and 8 N pieces of one shape: the CPU time of each read (s_N, s_8N, the best of three) and their
// ratio (aim: at most 12; linear is 8); the peak of the read over the process before it, per byte of the file
// (peak_N, peak_8N; aim: at most 8, the most of three reads), and whether the file was read or refused (read_N, read_8N:
// 1 when the reader's messages say nothing). A file nested deeper than a tree takes, or with a tag of more attributes
// than an element may carry, is refused at once, whatever its size; a reader that keeps a tree of a file from
// elsewhere refuses one of more nodes than it keeps (the settings file's kMostSettingsNodes, a template's and the
// index data's XmlDocument::kMostKeptNodes), however they are laid out.
void BM_ReaderShapes(benchmark::State& state)
{
    QTemporaryDir root;
    bench::useInstallation(root.path());
    // The album beside the file, whose open some readers run (its database and folders made in this run's folder).
    const QByteArray made = newAlbumText(root.path() + QStringLiteral("/shape.qma"), state);
    if (made.isEmpty())
        return;
    static const QByteArray albumText = made;
    const ShapedReader reader = shapedReaders(albumText).at(state.range(0));
    const auto shape = Shape(state.range(1));
    const int n = int(state.range(2));
    static const char* const shapes[] = {"deep", "wide (many small elements)", "long text", "attributes"};
    state.SetLabel(std::string(reader.name) + ": " + shapes[state.range(1)]);
    const QString path = root.path() + QStringLiteral("/M1");
    struct Figures {
        double seconds = 0;
        double peakPerByte = 0;
        bool read = false;
    };
    const auto timed = [&](int pieces) {
        platform::writeFileAtomic(path, reader.file(shapeBody(shape, pieces, reader.element)));
        const double bytes = double(QFileInfo(path).size());
        // The CPU time of the read, best of three: the machine is shared, and a read of a few milliseconds is
        // otherwise measured as the scheduler's wait.
        Figures f;
        for (int run = 0; run < 3; ++run) {
            g_seam->clear();
            double took = 0;
            const double peak = peakOver([&] {
                const double before = bench::cpuMs();
                reader.read(path);
                took = (bench::cpuMs() - before) / 1000;
            });
            f.seconds = run == 0 ? took : std::min(f.seconds, took);
            f.peakPerByte = std::max(f.peakPerByte, peak / bytes);
        }
        f.read = g_seam->texts().isEmpty();
        return f;
    };
    Figures small;
    Figures large;
    double bytes = 0;
    for (auto _ : state) {
        small = timed(n);
        large = timed(8 * n);
        bytes = double(QFileInfo(path).size());
    }
    g_seam->clear();
    state.counters["s_N"] = small.seconds;
    state.counters["s_8N"] = large.seconds;
    state.counters["ratio"] = small.seconds > 0 ? large.seconds / small.seconds : 0;
    state.counters["peak_N"] = small.peakPerByte;
    state.counters["peak_8N"] = large.peakPerByte;
    state.counters["read_N"] = small.read ? 1 : 0;
    state.counters["read_8N"] = large.read ? 1 : 0;
    state.counters["MiB_8N"] = bytes / 1048576;
    state.counters["load1"] = bench::loadAverage();
    const double worst = std::max(small.peakPerByte, large.peakPerByte);
    state.SetLabel(std::string(reader.name) + ": " + shapes[state.range(1)]
                   + (worst <= 8 ? " (peak within 8 x the file)" : " (peak OVER 8 x the file)"));
}
BENCHMARK(BM_ReaderShapes)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), benchmark::CreateDenseRange(0, 3, 1), {50000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---- Settings files of real albums ------------------------------------------------------------------------------

// The index data a works definition gives, filled in: its items each with a value, in their groups, repeated
// `records` times (the grid editor hands back a record of a group for each of its entries).
QByteArray fullIndexData(int records)
{
    QString x = QStringLiteral("<Index width=\"\" Caption=\"工事管理項目\" UseFrame=\"1\">\r\n");
    for (int r = 0; r < records; ++r) {
        for (int g = 0; g < 8; ++g) {
            x += QStringLiteral("<s-category name=\"区分%1\">\r\n").arg(g);
            for (int i = 0; i < 12; ++i)
                x += QStringLiteral("<Property komoku=\"項目%1-%2\" Value=\"第%3工区 道路改良工事 %1-%2\"/>\r\n")
                         .arg(g)
                         .arg(i)
                         .arg(r + 1);
            x += QStringLiteral("</s-category>\r\n");
        }
    }
    return sjis(x + QStringLiteral("</Index>\r\n"));
}

// The folder list of `folders` folders of a user's album as a full save writes it, in the shape of the master they
// came from (works types of 50 kinds, each of 20 details), and the photo list of `photos` photos with 20 attributes,
// one in each folder as far as they go.
QByteArray realAlbum(const QByteArray& albumText, int folders, int photos, int indexRecords)
{
    QByteArray list =
        sjis(QStringLiteral("<FolderList>\r\n<Folder Key=\"未分類\" FolderType=\"Temp\" FolderNo=\"1\"/>\r\n"));
    int made = 0;
    for (int w = 0; made < folders; ++w) {
        list += sjis(QStringLiteral("<Folder Key=\"道路土工%1\" FolderType=\"User\" FolderNo=\"%2\">\r\n").arg(w).arg(++made + 1));
        for (int k = 0; k < 50 && made < folders; ++k) {
            list += sjis(QStringLiteral("<Folder Key=\"掘削工%1\" FolderType=\"User\" FolderNo=\"%2\">\r\n").arg(k).arg(++made + 1));
            for (int d = 0; d < 20 && made < folders; ++d)
                list += sjis(QStringLiteral("<Folder Key=\"土砂掘削%1\" FolderType=\"User\" FolderNo=\"%2\"/>\r\n")
                                 .arg(d)
                                 .arg(++made + 1));
            list += "</Folder>\r\n";
        }
        list += "</Folder>\r\n";
    }
    list += "</FolderList>\r\n<PhotoList>\r\n";
    for (int n = 0; n < photos; ++n) {
        list += "<Photo Key=\"P" + QByteArray::number(n) + "\" FolderKey=\"F" + QByteArray::number(n % qMax(folders, 1))
            + "\" PhotoFileName=\"P" + QByteArray::number(n) + ".JPG\" StampFileName=\"P" + QByteArray::number(n)
            + ".BMP\">\r\n<PropertyList>\r\n";
        for (int k = 0; k < 20; ++k)
            list += "<Property Key=\"K" + QByteArray::number(k) + "\" Value=\"V" + QByteArray::number(n) + "\"/>\r\n";
        list += "</PropertyList>\r\n</Photo>\r\n";
    }
    list += "</PhotoList>\r\n";
    QByteArray text = albumText;
    const qsizetype from = text.indexOf("<FolderList");
    const qsizetype to = text.indexOf("<ReportStyle");
    text.replace(from, to - from, list + "<DraftList/>\r\n");
    const qsizetype index = text.indexOf("<Index");
    if (index >= 0) {
        const qsizetype end = text.indexOf("</Index>", index);
        const qsizetype bare = text.indexOf("/>", index);
        const qsizetype stop = end >= 0 ? end + 8 : bare + 2;
        text.remove(index, stop - index);
    }
    return text.insert(text.lastIndexOf("</OrvaneAlbum>"), fullIndexData(indexRecords));
}

// Settings files of albums as users have them, read as the open reads them (the probes, then the head the load reads)
// and their index data made a tree as a command that uses it makes it: an album of 50,000 photos in a folder each
// with its index data filled in, the same with the index data of 40 records (as the grid editor may hand back), and
// an album of the 50,000 and of the 5,000 folders of a master with no photos yet. Counters: s_open, peak_open (the
// peak of the open's reads over the process before it, per byte of the file; aim: at most 8), s_index, peak_index
// (the index data made a tree), read (1 when no message was said), MiB.
void BM_RealAlbumShapes(benchmark::State& state)
{
    QTemporaryDir root;
    bench::useInstallation(root.path());
    const QString album = root.path() + QStringLiteral("/real.qma");
    const QByteArray albumText = newAlbumText(album, state);
    if (albumText.isEmpty())
        return;
    static const struct {
        const char* name;
        int folders;
        int photos;
        int indexRecords;
    } shapes[] = {
        {"50,000 photos in a folder each, index data filled in", 50000, 50000, 1},
        {"50,000 photos in a folder each, index data of 40 records", 50000, 50000, 40},
        {"a master's 50,000 folders, no photos", 50000, 0, 1},
        {"a master's 5,000 folders, no photos", 5000, 0, 1},
    };
    const auto& shape = shapes[state.range(0)];
    state.SetLabel(shape.name);
    platform::writeFileAtomic(album, realAlbum(albumText, shape.folders, shape.photos, shape.indexRecords));
    const double bytes = double(QFileInfo(album).size());
    double openSeconds = 0;
    double openPeak = 0;
    double indexSeconds = 0;
    double indexPeak = 0;
    bool read = false;
    for (auto _ : state) {
        g_seam->clear();
        std::optional<AlbumPersisterQma::SettingsHead> head;
        openPeak = peakOver([&] {
            const double before = bench::cpuMs();
            ReadAlbumHeader(album);
            CheckAlbumTemplate(album);
            head = AlbumPersisterQma::ReadSettingsHead(album, bench::templateFolder(), false, QString());
            openSeconds = (bench::cpuMs() - before) / 1000;
        });
        read = head && g_seam->texts().isEmpty();
        if (!head) {
            state.SkipWithError(("the album did not open: " + g_seam->texts().join(QLatin1Char('/'))).toStdString().c_str());
            break;
        }
        Album opened;
        opened.setIndexData(head->root.firstChildElement(QStringLiteral("Index")));
        head.reset();
        indexPeak = peakOver([&] {
            const double before = bench::cpuMs();
            benchmark::DoNotOptimize(opened.indexData().childElements().size());
            indexSeconds = (bench::cpuMs() - before) / 1000;
        });
    }
    state.counters["s_open"] = openSeconds;
    state.counters["peak_open"] = openPeak / bytes;
    state.counters["s_index"] = indexSeconds;
    state.counters["peak_index"] = indexPeak / bytes;
    state.counters["read"] = read ? 1 : 0;
    state.counters["MiB"] = bytes / 1048576;
    state.counters["load1"] = bench::loadAverage();
}
BENCHMARK(BM_RealAlbumShapes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// ---- The received-mail window and the drawing keys, linear in the photos ----------------------------------------

// The received-mail window ("メール受信") over an open site album, listing a stored mail of 5,000 and 50,000 photos
// (blocks as the mail sender writes them, their files not there) and filling its photo grid, as when it opens.
// Counters: photos_per_s, load1. Aim: 50,000 within 12 × the time of 5,000 (10 × is linear).
void BM_ReceivedMailPhotos(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir root;
    const QString folder = root.path();
    const QString file = bench::siteAlbumFile(folder);
    if (!bench::makeAlbum(file)) {
        state.SkipWithError("the album could not be made");
        return;
    }
    const QString mail = folder + QStringLiteral("/data/Maildata/mail1.example");
    QDir().mkpath(mail);
    platform::writeFileAtomic(mail + QStringLiteral("/uid.txt"), "mail1.example\r\n");
    platform::writeFileAtomic(mail + QStringLiteral("/mailinfo.txt"),
                              "From,site@example.com\r\nDate,Thu, 4 Jul 2019 10:00:00 +0900\r\nSubject,photos\r\n");
    // Blocks of the file name, the title and the date, so that 50,000 of them stay within the largest listing read
    // (AlbumPersisterHtml::kMaxFileBytes).
    QByteArray listing = kListingHead;
    for (int n = 0; n < count; ++n) {
        listing += sjis(QStringLiteral("<P>\r\n<IMG SRC=\"P%1.JPG\" WIDTH=160>\r\n<TABLE>\r\n"
                                       "<TR><TD>\r\n写真ファイル名\r\n<TD>\r\nP%1.JPG\r\n"
                                       "<TR><TD>\r\n写真タイトル\r\n<TD>\r\n掘削状況 No.%2\r\n"
                                       "<TR><TD>\r\n撮影年月日\r\n<TD>\r\n2019-07-04\r\n</TABLE>\r\n</P>\r\n")
                            .arg(n + 1, 7, 10, QLatin1Char('0'))
                            .arg(n + 1));
    }
    if (listing.size() > AlbumPersisterHtml::kMaxFileBytes) {
        state.SkipWithError("the listing is larger than a listing read");
        return;
    }
    platform::writeFileAtomic(mail + QStringLiteral("/photo.html"), listing);
    Album album;
    if (!bench::openAlbum(album, file)) {
        state.SkipWithError("the album did not open");
        return;
    }
    ReceiveMail window(folder + QStringLiteral("/data"), AlbumFilesFolder(file, false));
    window.setAlbum(&album);
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.ResetReceiveMail();
        seconds = clock.nsecsElapsed() / 1e9;
        if (window.ocxPhotoList->MaxRows() == 0) {
            const std::string said = g_seam->texts().join(QLatin1Char('/')).toStdString();
            state.SkipWithError(("the received mail's photos were not shown: " + said).c_str());
        }
    }
    state.counters["photos_per_s"] = count / seconds;
    state.counters["load1"] = bench::loadAverage();
}
BENCHMARK(BM_ReceivedMailPhotos)->Arg(5000)->Arg(50000)->Unit(benchmark::kSecond)->Iterations(1);

// New drawing keys handed out one after another, in both orders the program uses: the key asked, the drawing given it
// and added to the album's drawings (an intake of photos with drawings; second argument 0), and the drawing added first
// and then given the next key (the attribute CSV import and a received mail's drawings; 1). 5,000 and 50,000 keys, the
// drawings made beforehand. Aim: 50,000 within 12 × the time of 5,000 in each order (10 × is linear).
//
// The program runs for hours: its heap holds memory freed by earlier work, which the keys' strings and the list take.
// The run before is freed only once the next one's drawings are made (BM_DrawingKeys), so that the allocator does not
// hand the freed memory back to the system between runs and each run then fault every page in afresh, which on a
// virtual machine costs more than the keys (BM_DrawingKeysFreshMemory keeps that: each run frees the one before first).
// BM_PhotoKeys does the same with the photo list's keys (a photo added, then given the next key).
template <typename List, typename Item>
void newKeys(benchmark::State& state, bool freshMemory)
{
    const int count = int(state.range(0));
    const bool addFirst = state.range(1) != 0;
    std::vector<std::shared_ptr<Item>> before;
    std::unique_ptr<List> beforeList;
    double cpu = 0;
    for (auto _ : state) {
        // The items are made before the clock runs: what is timed is the keys handed out and the list they join.
        state.PauseTiming();
        if (freshMemory) {
            beforeList.reset();
            before.clear();
        }
        std::vector<std::shared_ptr<Item>> made(count);
        for (auto& item : made)
            item = std::make_shared<Item>();
        auto list = std::make_unique<List>();
        beforeList.reset();
        before.clear();
        const double cpuBefore = bench::cpuMs();
        state.ResumeTiming();
        for (const auto& item : made) {
            if (addFirst) {
                list->Add(item);
                item->setKey(list->GetNewKey());
            } else {
                item->setKey(list->GetNewKey());
                list->Add(item);
            }
        }
        benchmark::DoNotOptimize(list->count());
        state.PauseTiming();
        cpu += bench::cpuMs() - cpuBefore;
        beforeList = std::move(list);
        before = std::move(made);
        state.ResumeTiming();
    }
    state.counters["keys_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_ms"] = cpu / double(state.iterations());
    state.counters["load1"] = bench::loadAverage();
}
void BM_DrawingKeys(benchmark::State& state)
{
    newKeys<DraftList, Draft>(state, false);
}
void BM_DrawingKeysFreshMemory(benchmark::State& state)
{
    newKeys<DraftList, Draft>(state, true);
}
void BM_PhotoKeys(benchmark::State& state)
{
    newKeys<PhotoList, Photo>(state, false);
}
BENCHMARK(BM_DrawingKeys)->ArgsProduct({{5000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingKeysFreshMemory)->ArgsProduct({{5000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoKeys)->ArgsProduct({{5000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageSeam seam; // messages are recorded, never shown
    g_seam = &seam;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == kReaderPeak)
        return readerPeak(arguments.at(2), arguments.at(3)) ? 0 : 1;
    if (arguments.size() == 5 && arguments.at(1) == kImportRows)
        importRows(arguments.at(2).toInt(), arguments.at(3), RowSorting(arguments.at(4).toInt()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
