// Every window shows a photo upright whatever holds its Exif orientation (a JPEG's Exif segment, a PNG's eXIf
// chunk), at the size it shows at: both joined-photo editors and the photos they store, photo information fitted on
// that size, the clipboard export, the thumbnails made at intake and made again, the floating viewer and the photo
// editor.
#include "attributes/PhotoPropertyRules.h"
#include "attributes/PhotoPropertyUI.h"
#include "common/ShownImage.h"
#include "imaging/JoinImageDisplay.h"
#include "imaging/PhotoJoinPhotoUI.h"
#include "imaging/PhotoJoinPhotoUI0.h"
#include "imaging/PhotoListManagerExportClipboardUI.h"
#include "photolist/IntakePreparation.h"
#include "photolist/PhotoImaging.h"
#include "photolist/PhotoListManager.h"
#include "ui/PhotoViewer.h"
#include "ui/PhotoWindow.h"

#include "EditorFixtures.h"
#include "../photolist/ImageFixtures.h"
#include "../photolist/PhotoListFixture.h"

#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace imaging_UprightWindowsTest {

// The stored picture: 640 × 480, its upper half red, its lower half blue. Upright it is 480 × 640: turned a quarter
// clockwise (orientation 6) its red half lies on the right, turned a quarter anticlockwise (8) on the left.
const QSize kStored(640, 480);
const QSize kUpright = kStored.transposed();

struct Picture {
    const char* name;
    const char* extension;
    quint16 orientation;
    bool pngChunk; // the orientation in a PNG's eXIf chunk, else in a JPEG's Exif segment
};

const Picture kPictures[] = {
    {"Jpeg6", "JPG", 6, false},
    {"Jpeg8", "JPG", 8, false},
    {"PngExifChunk6", "png", 6, true},
};

// What a window shows of the photo: the picture (at any scale), and the size the window gives the photo where it
// gives one (else invalid).
struct Shown {
    QImage picture;
    QSize size;
};

class UprightWindows;

struct Window {
    const char* name;
    std::function<Shown(UprightWindows& t, const PhotoPtr& photo)> show;
};

class UprightWindows : public fixtures::PhotoListFixture,
                       public ::testing::WithParamInterface<std::tuple<Window, Picture>> {
public:
    using PhotoListFixture::photoFolder;
    using PhotoListFixture::seam;
    PhotoListManager manager;
    imaging_test::ScriptedDialogs dialogs;

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        manager.setPhotoList(&photos);
        manager.setAlbumVersionSource([] { return QStringLiteral("16.0.1"); });
        manager.setGetDate(false);
    }
    void TearDown() override
    {
        manager.setPhotoList(nullptr);
        PhotoListFixture::TearDown();
    }

    // A photo of the unsorted box whose file is the picture of this case.
    PhotoPtr photoOf(int number)
    {
        const Picture& picture = std::get<1>(GetParam());
        const PhotoPtr p = addPhoto(number, QStringLiteral("未整理箱"));
        p->setPhotoFileName(p->key() + QLatin1Char('.') + QLatin1String(picture.extension));
        const QImage stored = fixtures::twoColourImage(kStored.width(), kStored.height());
        if (picture.pngChunk) {
            fixtures::write(p->PhotoFullPath(), fixtures::pngWithExifChunk(stored, picture.orientation));
        } else {
            fixtures::writeImage(p->PhotoFullPath(), stored, "JPEG");
            fixtures::setOrientation(p->PhotoFullPath(), picture.orientation);
        }
        return p;
    }
};

void PrintTo(const Window& w, std::ostream* os)
{
    *os << w.name;
}

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.name;
}

// The photo as the program reads a stored file (a joined photo), and a thumbnail's drawn part.
QImage storedFile(const PhotoPtr& photo)
{
    return photo ? ReadShownImage(photo->PhotoFullPath(), {}) : QImage();
}

QImage drawnPart(const QImage& stamp)
{
    const PhotoImaging::StampPlacement p = PhotoImaging::PlaceInStamp(kUpright, stamp.width());
    return stamp.copy(QRect(p.offset, p.drawn));
}

// A joined-photo editor on two photos of the same picture, storing into the album.
template <typename Editor>
std::unique_ptr<Editor> joinEditor(UprightWindows& t)
{
    auto editor = std::make_unique<Editor>();
    editor->setSelectedPhotoList({t.photoOf(1), t.photoOf(2)});
    editor->setPhotoListManager(&t.manager);
    return editor;
}

// A picture shown at its own size.
Shown whole(const QImage& picture)
{
    return Shown{picture, picture.size()};
}

const Window kWindows[] = {
    {"PointPairEditorLeft",
     [](UprightWindows& t, const PhotoPtr&) { return whole(joinEditor<PhotoJoinPhotoUI>(t)->display(0)->image()); }},
    {"PointPairEditorStoresTheJoin",
     [](UprightWindows& t, const PhotoPtr&) {
         const auto editor = joinEditor<PhotoJoinPhotoUI>(t);
         // The right photo's points on the left photo's: the two photos lie one on the other.
         for (int k = 0; k < 4; ++k) {
             editor->pointBox(k, false)->setText(QStringLiteral("10"));
             editor->pointBox(k, true)->setText(k % 2 ? QStringLiteral("50") : QStringLiteral("10"));
         }
         editor->joinPhotos();
         EXPECT_TRUE(editor->joined());
         const QSize result = editor->display(2)->image().size();
         editor->savePressed();
         EXPECT_FALSE(editor->Canceled());
         const QImage stored = storedFile(editor->JoinedPhoto());
         EXPECT_EQ(stored.size(), result);
         return Shown{stored, result};
     }},
    {"MoveRotateEditor",
     [](UprightWindows& t, const PhotoPtr&) { return whole(joinEditor<PhotoJoinPhotoUI0>(t)->join().rendered(0)); }},
    {"MoveRotateEditorStoresTheCanvas",
     [](UprightWindows& t, const PhotoPtr&) {
         const auto editor = joinEditor<PhotoJoinPhotoUI0>(t);
         // Photo 0 at the top left, photo 1 below right of it, touching at one corner.
         EXPECT_EQ(editor->join().canvas().size(), kUpright * 2);
         t.seam.answer(MsgResult::Yes);
         editor->CloseEditor();
         EXPECT_FALSE(editor->Canceled());
         const QImage stored = storedFile(editor->JoinedPhoto());
         EXPECT_EQ(stored.size(), kUpright * 2);
         return Shown{stored.copy(QRect(QPoint(0, 0), kUpright)), stored.size() / 2};
     }},
    {"PhotoInformationFitsTheShownSize",
     [](UprightWindows&, const PhotoPtr& photo) {
         PhotoPropertyUI window{PhotoPropertyHooks{}};
         window.setAlbumKind(true, false, QStringLiteral("0"));
         window.setPhoto(photo);
         window.show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
         QCoreApplication::processEvents();
         const QSize view = window.ocxPhoto->maximumViewportSize();
         const int fit = PhotoProperty::FitZoom(kUpright, view);
         EXPECT_NE(fit, PhotoProperty::FitZoom(kStored, view)) << "the view tells the two fits apart";
         EXPECT_EQ(window.zoom().shown(), fit);
         const QRect placed =
             window.ocxPhoto->mapFromScene(window.ocxPhoto->scene()->itemsBoundingRect()).boundingRect();
         EXPECT_TRUE(QRect(QPoint(0, 0), view).adjusted(-1, -1, 1, 1).contains(placed)) << "fitted, no scroll bars";
         EXPECT_NEAR(placed.height(), kUpright.height() * fit / 100.0, 2);
         QImage picture;
         for (QGraphicsItem* item : window.ocxPhoto->scene()->items())
             if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item))
                 picture = pixmap->pixmap().toImage();
         return Shown{picture, QSize()};
     }},
    {"ClipboardExport",
     [](UprightWindows&, const PhotoPtr& photo) {
         PhotoListManagerExportClipboardUI window;
         window.setPhotoFullPath(photo->PhotoFullPath());
         const QSize boxes(window.ocxNewWidth->text().toInt(), window.ocxNewHeight->text().toInt());
         window.ocxCommandOK->click();
         return Shown{QGuiApplication::clipboard()->image(), boxes};
     }},
    {"ThumbnailAtIntake",
     [](UprightWindows& t, const PhotoPtr& photo) {
         PreparedPhoto prepared =
             PreparePhotoFile(photo->PhotoFullPath(), t.photoFolder, PhotoImaging::kIntakeStampSide);
         EXPECT_TRUE(prepared.ok) << prepared.refusal.toStdString();
         DiscardPreparedPhoto(prepared);
         return Shown{drawnPart(prepared.stamp), QSize()};
     }},
    {"ThumbnailMadeAgain",
     [](UprightWindows&, const PhotoPtr& photo) {
         PhotoListManager::MakeStampFile(photo->PhotoFullPath(), photo->StampFullPath());
         return Shown{drawnPart(QImage(photo->StampFullPath())), QSize()};
     }},
    {"FloatingViewer",
     [](UprightWindows&, const PhotoPtr& photo) {
         PhotoViewer viewer;
         EXPECT_TRUE(viewer.setDesign(
             PhotoWindowDesign(photo->PhotoFullPath(), QString(), QStringLiteral("写真"), QRect(20, 30, 400, 500))));
         return Shown{viewer.image(), QSize()};
     }},
    {"PhotoEditor",
     [](UprightWindows& t, const PhotoPtr& photo) {
         PhotoImageEditor editor(&t.dialogs);
         editor.setViewSize(QSize(300, 300));
         editor.setPhotoFullPath(photo->PhotoFullPath());
         return whole(editor.image());
     }},
};

// The picture is upright: portrait in the proportion of the stored picture turned, its red half on the side the
// orientation turned the top to, its blue half on the other.
TEST_P(UprightWindows, ShowThePhotoUpright)
{
    const auto& [window, picture] = GetParam();
    const PhotoPtr photo = photoOf(9);
    const Shown shown = window.show(*this, photo);
    for (const MessageRequest& m : seam.messages()) {
        const int icon = m.style & MB::IconMask;
        EXPECT_TRUE(icon != MB::Critical && icon != MB::Exclamation) << m.text.toStdString();
    }
    ASSERT_FALSE(shown.picture.isNull());
    if (shown.size.isValid())
        EXPECT_EQ(shown.size, kUpright);
    const QImage& p = shown.picture;
    EXPECT_NEAR(double(p.width()) / p.height(), double(kUpright.width()) / kUpright.height(), 0.03)
        << p.width() << " x " << p.height();
    const QRgb right = p.pixel(p.width() * 3 / 4, p.height() / 2);
    const QRgb left = p.pixel(p.width() / 4, p.height() / 2);
    const bool redOnTheRight = picture.orientation == 6;
    EXPECT_TRUE(fixtures::isReddish(redOnTheRight ? right : left)) << std::hex << right << " " << left;
    EXPECT_TRUE(fixtures::isBluish(redOnTheRight ? left : right)) << std::hex << right << " " << left;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, UprightWindows,
                         ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::ValuesIn(kPictures)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_"
                                 + std::get<1>(info.param).name;
                         });

} // namespace imaging_UprightWindowsTest
using namespace imaging_UprightWindowsTest;
