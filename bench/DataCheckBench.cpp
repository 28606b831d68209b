// The photo checks of the delivery data check over an album of 10,000 photos with 30 attributes each, with the
// installation's character tables: every attribute through the delivery flag, required entry, missing-file test
// (the files exist), maximum length, character and date tests. A photo in a hundred holds a forbidden character,
// so the results grow as in a real album. Aim: under one second.
//
// BM_PhotoChecksOfAnAlbumFromDisk: the same checks over a site album of 10,000 photos made with the installation's
// public-works template and loaded from its database as the user's open loads it (compact values), its photo files
// on the disk (hard links of one file). Counters: cpu_ms and load1 (the one-minute load average) beside the time.
#include "ProcessStatus.h"
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CheckBenchAlbum.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <ctime>

#include <unistd.h>

namespace {

constexpr int kPhotos = 10000;

struct ItemDef {
    QString key;
    QString propertyType;
    QString dataType;
    int length;
    bool essential;
    bool exportXml;
    QString value;
};

// Thirty photo attributes in the mix of the public-works templates.
QList<ItemDef> items()
{
    QList<ItemDef> out = {
        {QStringLiteral("写真ファイル名"), QStringLiteral("Text"), QStringLiteral("4;"), 12, true, true, QString()},
        {QStringLiteral("印刷対象"), QStringLiteral("CheckBox"), QString(), 0, false, false, QStringLiteral("する")},
        {QStringLiteral("電子納品対象"), QStringLiteral("CheckBox"), QString(), 0, false, false,
         QStringLiteral("する")},
        {QStringLiteral("シリアル番号"), QStringLiteral("Text"), QStringLiteral("1;"), 7, false, true,
         QStringLiteral("123")},
        {QStringLiteral("写真ファイル日本語名"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("基礎工 掘削状況.JPG")},
        {QStringLiteral("メディア番号"), QStringLiteral("Text"), QStringLiteral("1;"), 8, true, true,
         QStringLiteral("1")},
        {QStringLiteral("写真-大分類"), QStringLiteral("ComboText"), QStringLiteral("3;"), 32, true, true,
         QStringLiteral("工事")},
        {QStringLiteral("写真区分"), QStringLiteral("ComboText"), QStringLiteral("3;"), 32, false, true,
         QStringLiteral("施工状況写真")},
        {QStringLiteral("工種"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("道路土工")},
        {QStringLiteral("種別"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("掘削工")},
        {QStringLiteral("細別"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("土砂掘削")},
        {QStringLiteral("写真タイトル"), QStringLiteral("Text"), QStringLiteral("3;"), 127, true, true,
         QStringLiteral("No.12+5.0 掘削完了 全景")},
        {QStringLiteral("撮影箇所"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("左岸側 STA.3〜4")},
        {QStringLiteral("撮影年月日"), QStringLiteral("Date"), QStringLiteral("3;"), 10, true, true,
         QStringLiteral("2024-05-17")},
        {QStringLiteral("代表写真"), QStringLiteral("Text"), QStringLiteral("1;"), 1, true, true, QStringLiteral("0")},
        {QStringLiteral("提出頻度写真"), QStringLiteral("Text"), QStringLiteral("1;"), 1, true, true,
         QStringLiteral("1")},
        {QStringLiteral("施工管理値"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("設計値 1.50m 実測値 1.52m")},
        {QStringLiteral("請負者説明文"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true,
         QStringLiteral("掘削後の床付け面を確認した。")},
        {QStringLiteral("作業内容"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, false,
         QStringLiteral("確認")},
    };
    for (int i = 1; out.size() < 24; ++i)
        out.append({QStringLiteral("工種区分予備%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Text"),
                    QStringLiteral("3;"), 127, false, true, i % 2 ? QStringLiteral("盛土工 路体盛土") : QString()});
    for (const QString& stem :
         {QStringLiteral("記録形式"), QStringLiteral("参考図ファイル名"), QStringLiteral("参考図ファイル日本語名"),
          QStringLiteral("参考図タイトル"), QStringLiteral("参考図-MIME"), QStringLiteral("付加情報予備")})
        out.append(
            {stem + QStringLiteral("001"), QStringLiteral("Text"), QStringLiteral("3;"), 127, false, true, QString()});
    return out;
}

QString photoItems()
{
    QString text;
    for (const ItemDef& i : items())
        text += QStringLiteral("<Property Key=\"%1\" Caption=\"%1\" PropertyType=\"%2\" DataType=\"%3\" Length=\"%4\" "
                               "Essential=\"%5\" ExportXML=\"%6\"/>\r\n")
                    .arg(i.key, i.propertyType, i.dataType, QString::number(i.length),
                         i.essential ? QStringLiteral("True") : QStringLiteral("False"),
                         i.exportXml ? QStringLiteral("True") : QStringLiteral("False"));
    return text;
}

struct Fixture : bench::CheckBenchAlbum {
    Fixture() : CheckBenchAlbum(photoItems(), QStringLiteral("<Check/>"))
    {
        const QList<ItemDef> defs = items();
        for (int n = 1; n <= kPhotos; ++n) {
            const PhotoPtr photo = addPhoto(n, QStringLiteral("施工状況写真\\道路土工"));
            for (const ItemDef& d : defs)
                if (!d.value.isEmpty() && d.key != u"写真ファイル名")
                    photo->propertyList()->Item(d.key)->setValue(d.value);
            if (n % 100 == 0)
                photo->propertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("①道路土工"));
            QFile file(photoPath(photo));
            file.open(QIODevice::WriteOnly);
        }
        prepare();
    }
};

void BM_PhotoChecks(benchmark::State& state)
{
    static Fixture fixture;
    int findings = 0;
    for (auto _ : state) {
        fixture.check->results().clear();
        fixture.check->CheckPhoto();
        findings = fixture.check->results().count();
    }
    state.counters["photos"] = kPhotos;
    state.counters["findings"] = findings;
}
BENCHMARK(BM_PhotoChecks)->Unit(benchmark::kMillisecond)->Iterations(5);

// A site album of kPhotos photos in 200 folders, made, closed and opened again from the disk, with its photo files.
struct AlbumFromDisk {
    QTemporaryDir dir;
    Album album;
    QString dataFolder;
    bool ok = false;

    AlbumFromDisk()
    {
        bench::useInstallation(dir.path());
        const QString file = dir.path() + QStringLiteral("/現場/Site.qma");
        QDir().mkpath(dir.path() + QStringLiteral("/現場"));
        if (!bench::makeAlbum(file, [](SqlDatabase& db, const PropertyList& attributes) {
                bench::fillSiteAlbum(db, attributes, {kPhotos, 20, 9, 10});
            }))
            return;
        const QString photos = AlbumFilesFolder(file, false) + QStringLiteral("/Photo/");
        const QString shared = dir.path() + QStringLiteral("/shared.JPG");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (!image.save(shared, "JPEG"))
            return;
        for (int n = 1; n <= kPhotos; ++n) {
            const QString to = photos + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(shared).constData(), QFile::encodeName(to).constData()) != 0)
                return;
        }
        dataFolder = dir.path() + QStringLiteral("/data");
        QDir().mkpath(dataFolder + QStringLiteral("/IniFiles"));
        QFile::copy(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/IniFiles/SConvert.ini"), StrConvFilePath(dataFolder));
        ok = bench::openAlbum(album, file) && album.photoList()->count() == kPhotos;
    }
    ~AlbumFromDisk() { album.CloseAlbum(); }
};

void BM_PhotoChecksOfAnAlbumFromDisk(benchmark::State& state)
{
    static AlbumFromDisk fixture;
    if (!fixture.ok) {
        state.SkipWithError("the album could not be made");
        return;
    }
    CheckEnvironment env;
    env.programFolder = QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR);
    env.dataFolder = fixture.dataFolder;
    DataCheck check(env, CheckHooks{});
    check.setAlbum(&fixture.album);
    check.setIsAllAlbum(true);
    check.Prepare();
    int findings = 0;
    double cpu = 0;
    double load = 0;
    int runs = 0;
    for (auto _ : state) {
        load += bench::loadAverage();
        const double before = bench::cpuMs();
        check.results().clear();
        check.CheckPhoto();
        findings = check.results().count();
        cpu += bench::cpuMs() - before;
        ++runs;
    }
    state.counters["photos"] = kPhotos;
    state.counters["findings"] = findings;
    state.counters["cpu_ms"] = cpu / runs;
    state.counters["load1"] = load / runs;
}
BENCHMARK(BM_PhotoChecksOfAnAlbumFromDisk)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
