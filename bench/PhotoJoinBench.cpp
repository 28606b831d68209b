// The joined-photo editors on two 12-megapixel camera photos (4000 × 3000), each measured against the plain Qt work
// it cannot avoid, in the same run:
// - releasing a 30° rotation of one photo on the move-and-rotate canvas against one smooth QImage::transformed of
//   its source plus one draw of both rendered photos onto the canvas (aim: at most 1.3 ×);
// - a pointer move during a drag in the editor's window, the move and the paint it causes (aim: under 2 ms, the
//   canvas not redrawn, only the outline's surroundings painted);
// - the peak memory of the editor (photos loaded, a rotation, a scaling and a move, painted in the window) against
//   the canvas, the two sources and the two rendered photos at 3 bytes a pixel (aim: at most 1.2 ×), measured in a
//   child process of its own;
// - a point-pair join against one smooth transform of the right photo plus two draws onto the result (aim: at most
//   1.5 ×).
#include "BenchMain.h"
#include "CameraJpeg.h"
#include "ProcessStatus.h"

#include "album/Photo.h"
#include "album/Property.h"
#include "album/PropertyList.h"
#include "imaging/JoinCanvasView.h"
#include "imaging/MoveRotateJoin.h"
#include "imaging/PhotoJoinPhotoUI0.h"
#include "imaging/PointPairJoin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kPeakOption = QStringLiteral("--peak");
constexpr double kTpp = 15;
constexpr double kTurn = 30; // degrees

double seconds(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// The two photos as the editors load them from their files.
struct Photos {
    QTemporaryDir dir;
    QString files[2];
    QImage images[2];

    Photos()
    {
        for (int i = 0; i < 2; ++i) {
            files[i] = bench::cameraJpeg(dir.filePath(QStringLiteral("P000000%1.JPG").arg(i + 1)), i + 1);
            images[i].load(files[i]);
        }
    }
};

Photos& photos()
{
    static Photos p;
    return p;
}

// The centre of a photo in display twips.
QPointF centreOf(const MoveRotateJoin& join, int index)
{
    const MoveRotateJoin::Placement& p = join.placement(index);
    return QPointF(p.centreX, p.centreY) * join.displayFactor();
}

// Photo 1 selected (a click on it), then the rotation armed and dragged by `degrees`.
void dragRotation(MoveRotateJoin& join, double degrees)
{
    const QPointF centre = centreOf(join, 1);
    join.leftPressed(centre);
    join.leftReleased(centre);
    join.armRotate();
    join.leftPressed(centre);
    const double shown = join.placement(1).rect.width() * join.displayFactor();
    join.moved(centre + QPointF(shown * degrees / 180.0, 0));
}

void BM_RotationRelease(benchmark::State& state)
{
    const QImage& source = photos().images[1];
    MoveRotateJoin join(kTpp);
    join.setPhotos(photos().images[0], source);
    double plain = 0, release = 0;
    for (auto _ : state) {
        // The plain work: one smooth transform of the source, one draw of both rendered photos onto the canvas.
        QImage canvas = join.canvas();
        QElapsedTimer t;
        t.start();
        const QImage turned = source.transformed(QTransform().rotate(kTurn), Qt::SmoothTransformation);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.drawImage(QPoint(0, 0), join.rendered(0));
            painter.drawImage(QPoint(source.width(), source.height()), turned);
        }
        plain += seconds(t);
        benchmark::DoNotOptimize(canvas);
        canvas = QImage();

        dragRotation(join, kTurn);
        const QPointF end = centreOf(join, 1);
        t.start();
        join.leftReleased(end);
        const double s = seconds(t);
        release += s;
        state.SetIterationTime(s);
        if (std::abs(join.placement(1).angle - kTurn) > 0.5) {
            state.SkipWithError("the photo did not turn");
            return;
        }
        join.undo(); // back to the upright photo for the next round
    }
    state.counters["plain_ms"] = plain * 1e3 / state.iterations();
    state.counters["release_ms"] = release * 1e3 / state.iterations();
    state.counters["ratio"] = release / plain;
}
BENCHMARK(BM_RotationRelease)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A photo of the album standing at `file`.
PhotoPtr photoAt(const QString& file)
{
    auto list = std::make_shared<PropertyList>();
    auto name = std::make_shared<Property>();
    name->setKey(kPhotoFileNameKey);
    list->Add(name);
    auto photo = std::make_shared<Photo>();
    photo->setPropertyList(list);
    photo->setPhotoFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    photo->setPhotoFileName(QFileInfo(file).fileName());
    return photo;
}

// Counts the paints of a widget and the area they cover.
class PaintCounter : public QObject {
public:
    int paints = 0;
    qint64 pixels = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

void sendMouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

// The editor window with the two photos, shown and painted.
struct Editor {
    PhotoJoinPhotoUI0 window;
    Editor()
    {
        window.resize(1280, 960);
        window.show();
        window.setSelectedPhotoList({photoAt(photos().files[0]), photoAt(photos().files[1])});
        QCoreApplication::processEvents();
    }
    QPointF pixelOf(QPointF display) const { return display / kTpp; }
};

void BM_DragMove(benchmark::State& state)
{
    Editor editor;
    MoveRotateJoin& join = editor.window.join();
    QWidget* view = editor.window.view();
    PaintCounter counter;
    view->installEventFilter(&counter);
    const QPointF start = editor.pixelOf(centreOf(join, 1));
    sendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QCoreApplication::processEvents();
    const qint64 canvasKey = join.canvas().cacheKey();
    counter.paints = 0;
    counter.pixels = 0;
    double worst = 0, total = 0;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const QPointF at = start + QPointF((step % 2) ? 0 : 3, (step % 2) ? 0 : 2);
        ++step;
        QElapsedTimer t;
        t.start();
        sendMouse(view, QEvent::MouseMove, at, Qt::LeftButton);
        QCoreApplication::processEvents();
        const double s = seconds(t);
        state.SetIterationTime(s);
        total += s;
        worst = std::max(worst, s);
        times.push_back(s);
    }
    const bool redrawn = join.canvas().cacheKey() != canvasKey;
    sendMouse(view, QEvent::MouseButtonRelease, start, Qt::NoButton);
    if (redrawn)
        state.SkipWithError("the canvas was redrawn during the drag");
    std::sort(times.begin(), times.end());
    state.counters["mean_ms"] = total * 1e3 / state.iterations();
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["paints"] = double(counter.paints) / state.iterations();
    state.counters["painted_px"] = counter.paints ? double(counter.pixels) / counter.paints : 0;
    state.counters["view_px"] =
        double(view->visibleRegion().boundingRect().width()) * view->visibleRegion().boundingRect().height();
}
BENCHMARK(BM_DragMove)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The child's part of BM_PeakMemory: the photos written, then the editor opened on them, a photo turned, scaled
// and moved with the window painting; prints "peak-growth-KiB budget-KiB" (the budget: canvas, sources and the
// largest rendered photos at 3 bytes a pixel).
bool peakRun(const QStringList& arguments)
{
    if (arguments.size() != 1)
        return false;
    QString files[2];
    for (int i = 0; i < 2; ++i)
        files[i] = bench::cameraJpeg(arguments[0] + QStringLiteral("/P000000%1.JPG").arg(i + 1), i + 1);
    QCoreApplication::processEvents();
    const qint64 before = bench::statusKiB("VmRSS");
    qint64 renderedPixels[2] = {0, 0};
    qint64 canvasPixels = 0, sourcePixels = 0;
    {
        PhotoJoinPhotoUI0 window;
        window.resize(1280, 960);
        window.show();
        window.setSelectedPhotoList({photoAt(files[0]), photoAt(files[1])});
        QCoreApplication::processEvents();
        MoveRotateJoin& join = window.join();
        const auto note = [&] {
            for (int i = 0; i < 2; ++i)
                renderedPixels[i] =
                    std::max(renderedPixels[i], qint64(join.rendered(i).width()) * join.rendered(i).height());
            canvasPixels = std::max(canvasPixels, qint64(join.canvas().width()) * join.canvas().height());
            QCoreApplication::processEvents();
        };
        note();
        sourcePixels = 2LL * 4000 * 3000;
        // A rotation, a scaling through the grip and a move, each released.
        QWidget* view = window.view();
        const auto at = [&](QPointF display) { return display / kTpp; };
        dragRotation(join, kTurn);
        join.leftReleased(centreOf(join, 1));
        window.update();
        note();
        const MoveRotateJoin::Corners& c = join.placement(1).display;
        const QPointF grip(c.x[0], c.y[0]);
        const QPointF inside = grip + (centreOf(join, 1) - grip) * 0.01;
        join.hovered(inside);
        join.leftPressed(inside);
        join.moved(inside - QPointF(join.placement(1).rect.width() * join.displayFactor() * 0.1, 0));
        join.leftReleased(inside);
        note();
        sendMouse(view, QEvent::MouseButtonPress, at(centreOf(join, 1)), Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, at(centreOf(join, 1)) + QPointF(20, 10), Qt::LeftButton);
        QCoreApplication::processEvents();
        sendMouse(view, QEvent::MouseButtonRelease, at(centreOf(join, 1)) + QPointF(20, 10), Qt::NoButton);
        note();
    }
    const qint64 growth = bench::statusKiB("VmHWM") - before;
    const qint64 budget = (canvasPixels + sourcePixels + renderedPixels[0] + renderedPixels[1]) * 3 / 1024;
    std::printf("%lld %lld\n", static_cast<long long>(growth), static_cast<long long>(budget));
    return true;
}

void BM_PeakMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    double growth = 0, budget = 0;
    for (auto _ : state) {
        const QList<double> figures = bench::childFigures({kPeakOption, dir.path()}, 2, 600000);
        if (figures.isEmpty()) {
            state.SkipWithError("the editor run failed");
            return;
        }
        growth = std::max(growth, figures[0]);
        budget = figures[1];
    }
    state.counters["peak_growth_MiB"] = growth / 1024;
    state.counters["budget_MiB"] = budget / 1024;
    state.counters["ratio"] = budget > 0 ? growth / budget : 0;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PointPairJoin(benchmark::State& state)
{
    const QImage& left = photos().images[0];
    const QImage& right = photos().images[1];
    // The right photo turned about 20° and scaled by 0.9 onto the left one's right half.
    PointPairJoin::Points points;
    points.leftStart = QPoint(3000, 500);
    points.leftEnd = QPoint(3800, 2500);
    points.rightStart = QPoint(200, 300);
    points.rightEnd = QPoint(400, 2600);
    const auto layout = PointPairJoin::layout(left.size(), right.size(), points);
    if (!layout) {
        state.SkipWithError("no layout");
        return;
    }
    double plain = 0, joined = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QImage turned = right.transformed(layout->right, Qt::SmoothTransformation);
        QImage result(layout->size, QImage::Format_RGB888);
        result.fill(Qt::white);
        {
            QPainter painter(&result);
            const QRect placed = layout->right.mapRect(QRectF(QPointF(0, 0), QSizeF(right.size()))).toAlignedRect();
            painter.drawImage(placed.topLeft(), turned);
            painter.drawImage(layout->leftOffset, left);
        }
        plain += seconds(t);
        benchmark::DoNotOptimize(result);

        t.start();
        const QImage out = PointPairJoin::join(left, right, points);
        const double s = seconds(t);
        joined += s;
        state.SetIterationTime(s);
        if (out.size() != layout->size) {
            state.SkipWithError("the join failed");
            return;
        }
    }
    state.counters["plain_ms"] = plain * 1e3 / state.iterations();
    state.counters["join_ms"] = joined * 1e3 / state.iterations();
    state.counters["ratio"] = joined / plain;
    state.counters["result_MP"] = double(layout->size.width()) * layout->size.height() / 1e6;
}
BENCHMARK(BM_PointPairJoin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithChildModes(argc, argv, {{kPeakOption, &peakRun}});
}
