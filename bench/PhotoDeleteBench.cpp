// Deleting 1,000 photos of a site album from the photo list: every photo with its row, its photo and thumbnail files
// and a reference drawing (row and file), through the pane's delete without the question, as the cut-insert runs it.
// Aim: under 2 s.
#include "BenchAlbum.h"

#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "common/MessageSeam.h"
#include "photolist/ListPhotoFolderCtl.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPhotos = 1000;

// A site album of `kPhotos` photos in one folder, each with a drawing, their files on the disk.
bool makeDeleteAlbum(const QString& file)
{
    bench::SiteAlbumShape shape;
    shape.photos = kPhotos;
    shape.drawingEvery = 1;
    if (!bench::makeAlbum(file, [&](SqlDatabase& db, const PropertyList& attributes) {
            bench::fillSiteAlbum(db, attributes, shape);
        }))
        return false;
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(files + "Photo/shared.JPG", "JPEG");
    const QByteArray bytes = [&] {
        QFile f(files + "Photo/shared.JPG");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (int n = 1; n <= kPhotos; ++n) {
        for (const QString& path : {files + QStringLiteral("Photo/P%1.JPG").arg(n, 7, 10, QLatin1Char('0')),
                                    files + QStringLiteral("Stamp/P%1.BMP").arg(n, 7, 10, QLatin1Char('0')),
                                    files + QStringLiteral("Draft/D%1.JPG").arg(n, 7, 10, QLatin1Char('0'))}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return false;
        }
    }
    return true;
}

void BM_DeleteThousandPhotos(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        bench::useInstallation(dir.path());
        const QString file = dir.path() + "/現場/Site.qma";
        QDir().mkpath(dir.path() + "/現場");
        Album album;
        if (!makeDeleteAlbum(file) || !bench::openAlbum(album, file)) {
            state.SkipWithError("the album could not be made");
            return;
        }
        PhotoList& photos = *album.photoList();
        const QString folderKey = photos.IndexItem(1)->FolderKey();
        ListPhotoFolderCtl pane;
        pane.resize(1200, 800);
        pane.setPhotoList(&photos);
        pane.setPaneEnabled(true);
        PhotoListNode node;
        node.FullPath = folderKey;
        node.Key = folderKey;
        node.Text = folderKey;
        pane.setCurrentNode(node);
        pane.show();
        QApplication::processEvents();
        pane.grid()->setActiveCell(3, 1);
        pane.grid()->setSelBlock({-1, 1, -1, pane.RowCount()});
        const int before = photos.count();
        state.ResumeTiming();

        pane.Command_EditDelete(false);
        QApplication::processEvents();

        state.PauseTiming();
        if (photos.count() != before - kPhotos || pane.RowCount() != 0)
            state.SkipWithError("not every photo was deleted");
        album.CloseAlbum();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteThousandPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageSeam seam;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return seam.messages().isEmpty() ? 0 : 1;
}
