// Importing delivery data of 200 camera JPEGs (12 megapixels, made in the set-up) into a fresh album: a PHOTO.XML
// whose photos name ten works types (the album's first sorting level, so ten folders are made) and one drawing each
// third photo, measured against what the job cannot avoid: copying each photo as cp does and decoding it once at
// thumbnail scale, one after the other in the same run. Counters: baseline_s, import_s and ratio (import /
// baseline; the aim is at most 1.5).
#include "BenchMain.h"
#include "CameraJpegs.h"

#include "album/AlbumDatabaseStore.h"
#include "album/FolderList.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/XmlDocument.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "mainwindow/FolderTreeModel.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

// The delivery data: PHOTO.XML, PIC with the 200 photos, DRA with the drawings.
struct Delivery {
    QTemporaryDir root;
    QString folder; // ending with "/"
    QStringList photos;

    Delivery()
    {
        folder = root.filePath(QStringLiteral("delivery")) + QLatin1Char('/');
        QDir().mkpath(folder + QStringLiteral("PIC"));
        QDir().mkpath(folder + QStringLiteral("DRA"));
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<photodata>\n");
        for (int n = 1; n <= kPhotos; ++n) {
            const QString name = QStringLiteral("P%1.JPG").arg(n, 7, 10, QLatin1Char('0'));
            const QString path = folder + QStringLiteral("PIC/") + name;
            QFile::copy(fixture().sources.at(n - 1), path);
            photos << path;
            xml += QStringLiteral("<写真情報><写真ファイル情報><写真ファイル名>%1</写真ファイル名><メディア番号>1</メディア番号>"
                                  "</写真ファイル情報><撮影工種区分><写真-大分類>工事</写真-大分類><工種>工種%2</工種>"
                                  "<種別>種別</種別><写真タイトル>配筋状況 No.%3</写真タイトル></撮影工種区分>")
                       .arg(name)
                       .arg(n % 10)
                       .arg(n);
            if (n % 3 == 0) {
                const QString drawing = QStringLiteral("D%1.PDF").arg(n, 7, 10, QLatin1Char('0'));
                QFile f(folder + QStringLiteral("DRA/") + drawing);
                f.open(QIODevice::WriteOnly);
                f.write(QByteArray(20000, 'd'));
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

Delivery& delivery()
{
    static Delivery d;
    return d;
}

// The import into a fresh album: its tree with the unsorted box, the tree's nodes, the sorting level 工種.
double importSeconds(const QString& albumFolder)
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
    const XmlDocument doc = XmlDocument::load(delivery().folder + QStringLiteral("PHOTO.XML"));
    ProgressState progress;
    const DeliveryXmlOutcome outcome = ImportXMLPhotoData(context, doc.documentElement(), delivery().folder, progress);
    const double seconds = t.nsecsElapsed() / 1e9;
    root.setStore(nullptr);
    if (!outcome.completed || outcome.imported != kPhotos || album.photos.draftList()->count() != kPhotos / 3)
        throw std::runtime_error("not every photo was imported");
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

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreen(argc, argv);
}
