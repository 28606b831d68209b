// Stepping to the next photo in the photo information window: the photo left committed (its row and its two drawing
// rows written in one transaction) and the next one loaded — its 12-megapixel JPEG decoded at the view's size, the
// camera information read for the caption, its 40 attributes shown in the editor column and its two drawings in the
// grid with the first one's preview. The aim is under 150 ms a step. Four photos alternate, so that each step decodes
// anew.
#include "album/AlbumDatabaseStore.h"
#include "album/Draft.h"
#include "album/PhotoList.h"
#include "attributes/PhotoPropertyUI.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "CameraJpeg.h"
#include "TemplateDatabase.h"

namespace {

constexpr int kPhotos = 4;
constexpr int kAttributes = 40;

void BM_StepToTheNextPhoto(benchmark::State& state)
{
    ScriptedMessageSeam seam;
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("Bench.Files/"));
    for (const char* sub : {"Photo", "Stamp", "Draft"})
        QDir().mkpath(files + QString::fromLatin1(sub));
    DbHandle db = bench::templateDatabase(dir.filePath(QStringLiteral("Bench.db")));
    AlbumDatabaseStore store(db, true);
    PhotoList photos(&store);
    photos.setPhotoFolder(files + QStringLiteral("Photo/"));
    photos.setStampFolder(files + QStringLiteral("Stamp/"));
    photos.setDraftFolder(files + QStringLiteral("Draft/"));
    auto items = std::make_shared<PropertyList>();
    items->Add()->setKey(QStringLiteral("写真ファイル名"));
    items->Add()->setKey(QStringLiteral("写真タイトル"));
    for (int i = 2; i < kAttributes; ++i)
        items->Add()->setKey(QStringLiteral("項目%1").arg(i));
    for (const PropertyPtr& p : *items) {
        p->setCaption(p->key());
        p->setVisible(true);
    }
    for (const QString& name : DrawingItemNames()) {
        PropertyPtr p = items->Add();
        p->setKey(name + QStringLiteral("001"));
        p->setCaption(name + QStringLiteral("1"));
        p->setMultiValue(true);
    }
    photos.setPhotoPropertyList(items);

    const QString drawing = dir.filePath(QStringLiteral("位置図.jpg"));
    QImage(800, 600, QImage::Format_RGB32).save(drawing, "JPEG");
    PhotoPropertyUI window({});
    window.setAlbumKind(true, false, QStringLiteral("0"));
    window.resize(1280, 900);
    window.show();
    for (int n = 1; n <= kPhotos; ++n) {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        int i = 0;
        for (const PropertyPtr& item : *p->propertyList()) {
            if (i++ < kAttributes)
                item->setValue(QStringLiteral("値%1-%2").arg(n).arg(i));
        }
        bench::cameraJpeg(p->PhotoFullPath(), n);
        if (!store.AddPhotoData(*p))
            throw std::runtime_error("row");
        window.setPhoto(p);
        window.AddDraft(drawing);
        window.AddDraft(drawing);
        if (!window.SubOK())
            throw std::runtime_error("commit");
    }
    auto next = [&photos](const QString& key, const QString&) {
        const int i = photos.Item(key)->index();
        return photos.IndexItem(i % kPhotos + 1)->key();
    };
    PhotoPropertyHooks hooks;
    hooks.nextKey = next;
    PhotoPropertyUI stepping(std::move(hooks));
    stepping.setAlbumKind(true, false, QStringLiteral("0"));
    stepping.resize(1280, 900);
    stepping.show();
    stepping.setPhoto(photos.IndexItem(1));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        stepping.visit().setCell(0, PhotoPropertyVisit::TitleCol, QStringLiteral("題 %1").arg(state.iterations()));
        stepping.cmdNext_Click();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(stepping.decodedSize());
    }
    state.counters["decoded_w"] = stepping.decodedSize().width();
    state.counters["rows"] = stepping.visit().rows().size();
    if (!seam.messages().isEmpty())
        state.SkipWithError(qPrintable(seam.texts().join(QLatin1Char('|'))));
}
BENCHMARK(BM_StepToTheNextPhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::setProgramFolder(QStringLiteral(PICTORUM_BENCH_PROGRAM_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
