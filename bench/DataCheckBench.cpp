// The photo checks of the delivery data check, with the installation's character tables: every attribute through the
// delivery flag, required entry, missing-file test, maximum length, character and date tests. Aim: 10,000 photos
// under one second.
//
// BM_PhotoChecks: photos built in memory, 10,000 with 30 attributes each, their files there (small whole JPEGs, which
// the check reads through); a photo in a hundred holds a forbidden character, so the results grow as in a real album.
//
// BM_PhotoChecksOfAnAlbumFromDisk: a site album made with the installation's public-works template, of 2,000 and of
// 10,000 photos (time linear in photos), opened from its file for each run as the user's open loads it (values
// compact), its files on the disk with one photo file in a hundred missing.
//
// BM_PhotoChecksOfCameraPhotos: the same album of 2,000 and of 10,000 photos whose files are camera photos, each
// its own file on the disk (some 400 KB each, 4 GB for 10,000: a separate inode per photo, so that the page cache
// holds each one on its own), checked cold (every photo file dropped from the page cache before the run, with
// posix_fadvise) and warm (the same run again, the files cached). The check reads each JPEG whole and decodes its
// scan on other threads while the attributes are checked. The 10,000 photos also with a camera's trailer after
// their end marker (range(2) bytes of maker data: 8,000 and 40,000).
//
// BM_ScanDecodeOfCameraPhotos: the decode of the scans alone of the same photo files (DecodeJpegFile, as the check's
// verdict decodes them), cold and warm, on as many threads as the check reads ahead on: the floor under
// BM_PhotoChecksOfCameraPhotos.
//
// The whole benchmark runs on two cores (PICTORUM_BENCH_CPUS, a list such as "6,7"; the last two of the machine by
// default), as the export's benchmark does.
//
// Counters: cpu_ms (this process, all threads) and load1 (the one-minute load average) beside the wall time.
#include "BenchAlbum.h"
#include "BenchMain.h"
#include "CameraJpeg.h"
#include "CheckBenchAlbum.h"
#include "ProcessStatus.h"
#include "ScanDecode.h"
#include "TwoCores.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPhotos = 10000;
// One photo file in this many is missing from the album read from the disk.
constexpr int kMissingEvery = 100;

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

// The content of every photo file: a small whole JPEG.
QByteArray smallJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

struct Fixture : bench::CheckBenchAlbum {
    Fixture() : CheckBenchAlbum(photoItems(), QStringLiteral("<Check/>"))
    {
        const QList<ItemDef> defs = items();
        const QByteArray jpeg = smallJpeg();
        for (int n = 1; n <= kPhotos; ++n) {
            const PhotoPtr photo = addPhoto(n, QStringLiteral("施工状況写真\\道路土工"));
            for (const ItemDef& d : defs)
                if (!d.value.isEmpty() && d.key != u"写真ファイル名")
                    photo->propertyList()->Item(d.key)->setValue(d.value);
            if (n % 100 == 0)
                photo->propertyList()->Item(QStringLiteral("工種"))->setValue(QStringLiteral("①道路土工"));
            QFile file(photoPath(photo));
            if (file.open(QIODevice::WriteOnly))
                file.write(jpeg);
        }
        prepare();
    }
};

void BM_PhotoChecks(benchmark::State& state)
{
    static Fixture fixture;
    int findings = 0;
    bench::PartStatus status;
    for (auto _ : state) {
        status.start();
        fixture.check->results().clear();
        fixture.check->CheckPhoto();
        findings = fixture.check->results().count();
        status.stop();
    }
    state.counters["photos"] = kPhotos;
    state.counters["findings"] = findings;
    status.report(state);
}
BENCHMARK(BM_PhotoChecks)->Unit(benchmark::kMillisecond)->Iterations(5);

// A site album of `photos` photos in 200 folders, made and closed, its files on the disk (hard links of one JPEG) but
// for one photo file in a hundred, which is gone: the check names those.
struct AlbumOnDisk {
    QTemporaryDir dir;
    QString file;
    QString dataFolder;
    bool ok = false;

    explicit AlbumOnDisk(int photos)
    {
        file = bench::siteAlbumFile(dir.path());
        const bench::SiteAlbumShape shape{photos, 20, 9, 10};
        if (!bench::makeAlbum(file, [&shape](SqlDatabase& db, const PropertyList& attributes) {
                bench::fillSiteAlbum(db, attributes, shape);
            })
            || !bench::linkSiteAlbumFiles(file, shape, {kMissingEvery, 0}))
            return;
        dataFolder = dir.path() + QStringLiteral("/data");
        QDir().mkpath(dataFolder + QStringLiteral("/IniFiles"));
        QFile::copy(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR "/IniFiles/SConvert.ini"), StrConvFilePath(dataFolder));
        ok = true;
    }
};

// An album opened from the disk and the check of all of it prepared, as the check window prepares it.
struct OpenedCheck {
    std::unique_ptr<Album> album;
    std::unique_ptr<DataCheck> check;

    // False when the album at `file` does not open with `photos` photos.
    bool open(const QString& file, const QString& dataFolder, int photos)
    {
        album = std::make_unique<Album>();
        if (!bench::openAlbum(*album, file) || album->photoList()->count() != photos)
            return false;
        CheckEnvironment env;
        env.programFolder = QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR);
        env.dataFolder = dataFolder;
        check = std::make_unique<DataCheck>(env, CheckHooks{});
        check->setAlbum(album.get());
        check->setIsAllAlbum(true);
        check->Prepare();
        return true;
    }
};

// The photo checks over an album of 2,000 or 10,000 photos opened from the disk for each run (its values compact, as
// the user's open leaves them), the check prepared as the check window prepares it. Counters beside the time: the
// CPU time, the load average, the findings (one per missing photo file) and the photos whose values were still
// compact after the check.
void BM_PhotoChecksOfAnAlbumFromDisk(benchmark::State& state)
{
    const int photos = int(state.range(0));
    static std::map<int, std::unique_ptr<AlbumOnDisk>> made;
    std::unique_ptr<AlbumOnDisk>& onDisk = made[photos];
    if (!onDisk)
        onDisk = std::make_unique<AlbumOnDisk>(photos);
    if (!onDisk->ok) {
        state.SkipWithError("the album could not be made");
        return;
    }
    int findings = 0;
    int compact = 0;
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        OpenedCheck opened;
        if (!opened.open(onDisk->file, onDisk->dataFolder, photos)) {
            state.SkipWithError("the album could not be opened");
            return;
        }
        std::unique_ptr<Album>& album = opened.album;
        std::unique_ptr<DataCheck>& check = opened.check;
        status.start();
        state.ResumeTiming();

        check->CheckPhoto();

        state.PauseTiming();
        status.stop();
        findings = check->results().count();
        compact = 0;
        for (const PhotoPtr& p : *album->photoList())
            compact += p->propertyList()->IsCompact() ? 1 : 0;
        // The check and the album go outside the time.
        check.reset();
        album->CloseAlbum();
        album.reset();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["findings"] = findings;
    state.counters["still_compact"] = compact;
    status.report(state);
}
BENCHMARK(BM_PhotoChecksOfAnAlbumFromDisk)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Camera photos of some 400 KB: parts of camera pictures (gradients and sensor-like noise) at 1600 × 1200, encoded
// as a camera does, several different ones.
QList<QByteArray> cameraPhotos()
{
    QList<QByteArray> photos;
    for (int seed = 0; seed < 4; ++seed) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        bench::cameraImage(seed).copy(seed * 400, seed * 300, 1600, 1200).save(&buffer, "JPG", 92);
        photos << bytes;
    }
    return photos;
}

// A camera's trailer of `size` bytes after a photo's end marker: a maker's tag and its data (noise, which holds an
// 0xFF 0xD9 now and then, as maker data does).
QByteArray cameraTrailer(int size)
{
    QByteArray trailer("MAKERNOTE\0\x01\x02", 12);
    quint32 state = 12345;
    while (trailer.size() < size) {
        state = state * 1664525u + 1013904223u;
        trailer += char(state >> 24);
    }
    return trailer;
}

// The site album of `photos` photos whose photo files are camera photos, each written as its own file (one in a
// hundred missing, as above) with a trailer of `trailer` bytes after its end marker when asked, thumbnails as hard
// links of one small JPEG.
struct CameraAlbumOnDisk : AlbumOnDisk {
    QStringList photoFiles;
    qint64 bytes = 0;

    CameraAlbumOnDisk(int photos, int trailer) : AlbumOnDisk(photos)
    {
        if (!ok)
            return;
        ok = false;
        QList<QByteArray> jpegs = cameraPhotos();
        if (trailer > 0)
            for (QByteArray& jpeg : jpegs)
                jpeg += cameraTrailer(trailer);
        const QString folder = AlbumFilesFolder(file, false) + QStringLiteral("/Photo/");
        for (int n = 1; n <= photos; ++n) {
            if (n % kMissingEvery == 0)
                continue;
            const QString path = folder + QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            QFile::remove(path); // the hard link linkSiteAlbumFiles made
            QFile out(path);
            const QByteArray& jpeg = jpegs.at(n % jpegs.size());
            if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
                return;
            photoFiles << path;
            bytes += jpeg.size();
        }
        ::sync();
        ok = true;
    }

    // Drops every photo file from the page cache.
    void dropFromCache() const
    {
        for (const QString& path : photoFiles) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
};

// The album of camera photos of `photos` photos with trailers of `trailer` bytes; one on the disk at a time (4 GB for
// 10,000).
const std::unique_ptr<CameraAlbumOnDisk>& cameraAlbum(int photos, int trailer)
{
    static std::pair<int, int> madeFor;
    static std::unique_ptr<CameraAlbumOnDisk> onDisk;
    if (!onDisk || madeFor != std::pair(photos, trailer)) {
        onDisk.reset();
        onDisk = std::make_unique<CameraAlbumOnDisk>(photos, trailer);
        madeFor = {photos, trailer};
    }
    return onDisk;
}

// The photo checks over the album of camera photos: range(0) photos, range(1) 1 for cold (the files dropped from the
// page cache before each run), 0 for warm (a run beforehand reads them into it), range(2) the bytes of a camera's
// trailer after each photo (0 for none).
void BM_PhotoChecksOfCameraPhotos(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const bool cold = state.range(1) != 0;
    const int trailer = int(state.range(2));
    const std::unique_ptr<CameraAlbumOnDisk>& onDisk = cameraAlbum(photos, trailer);
    if (!onDisk->ok) {
        state.SkipWithError("the album could not be made");
        return;
    }
    int findings = 0;
    bench::PartStatus status;
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        OpenedCheck opened;
        if (!opened.open(onDisk->file, onDisk->dataFolder, photos)) {
            state.SkipWithError("the album could not be opened");
            return;
        }
        std::unique_ptr<Album>& album = opened.album;
        std::unique_ptr<DataCheck>& check = opened.check;
        if (!cold && first)
            check->CheckPhoto(); // the files into the page cache
        first = false;
        check->results().clear();
        if (cold)
            onDisk->dropFromCache();
        status.start();
        state.ResumeTiming();

        check->CheckPhoto();

        state.PauseTiming();
        status.stop();
        findings = check->results().count();
        check.reset();
        album->CloseAlbum();
        album.reset();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["findings"] = findings;
    state.counters["photo_MB"] = double(onDisk->bytes) / 1e6;
    state.counters["trailer_bytes"] = trailer;
    status.report(state);
}
BENCHMARK(BM_PhotoChecksOfCameraPhotos)
    ->Args({2000, 1, 0})
    ->Args({2000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 8000})
    ->Args({10000, 0, 8000})
    ->Args({10000, 1, 40000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The decode of the scans alone of the camera photos of BM_PhotoChecksOfCameraPhotos: range(0) photos, range(1) 1
// for cold, 0 for warm; each file opened, read whole and its scan decoded (DecodeJpegFile), the files shared out
// to as many threads as the check reads ahead on.
void BM_ScanDecodeOfCameraPhotos(benchmark::State& state)
{
    const int photos = int(state.range(0));
    const bool cold = state.range(1) != 0;
    const std::unique_ptr<CameraAlbumOnDisk>& onDisk = cameraAlbum(photos, 0);
    if (!onDisk->ok) {
        state.SkipWithError("the album could not be made");
        return;
    }
    const QStringList& paths = onDisk->photoFiles;
    const int threads = std::max(1, QThread::idealThreadCount()); // as the check's read-ahead
    const auto decodeAll = [&paths, threads] { return bench::scanDecodeFailures(paths, threads); };
    if (!cold)
        decodeAll(); // the files into the page cache
    bench::PartStatus status;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold)
            onDisk->dropFromCache();
        status.start();
        state.ResumeTiming();

        if (decodeAll() != 0) {
            state.SkipWithError("a photo file does not decode");
            return;
        }

        state.PauseTiming();
        status.stop();
        state.ResumeTiming();
    }
    state.counters["photos"] = photos;
    state.counters["threads"] = threads;
    state.counters["photo_MB"] = double(onDisk->bytes) / 1e6;
    status.report(state);
}
BENCHMARK(BM_ScanDecodeOfCameraPhotos)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    bench::pinToTwoCores(); // before any thread is made
    return bench::runOffscreen(argc, argv);
}
