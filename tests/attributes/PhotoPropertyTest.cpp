// The photo information window: its zoom and caption rules, the reference drawings of a visit (registration, deletion,
// commit and cancel, against a recording store with failure injection and against a real album database), the
// placeholder of a missing photo and stepping through the photo list, on the offscreen screen.
#include "../album/AlbumDatabaseFixture.h"
#include "../album/FakeAlbumStore.h"
#include "../photolist/ImageFixtures.h"
#include "../photolist/InsideDamage.h"

#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabaseStore.h"
#include "album/AlbumTemplate.h"
#include "album/Draft.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/PhotoPropertyRules.h"
#include "attributes/PhotoPropertyUI.h"
#include "attributes/PhotoPropertyVisit.h"
#include "attributes/PropertyCtl.h"
#include "attributes/PropertyListCtl.h"
#include "attributes/PropertyListPanel.h"
#include "attributes/Sample.h"
#include "common/Rounding.h"
#include "common/Twips.h"
#include "platform/OutsideFile.h"
#include "platform/TextCodec.h"
#include "ui/FormHelpers.h"

#include "CommandChords.h"
#include "HostileFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QDropEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QTest>

namespace attributes_PhotoPropertyTest {

using namespace PhotoProperty;

// ---------------------------------------------------------------------------------------------------------------
// Zoom and caption rules

struct FitCase {
    // One row of the fit table: the photo's pixel size, the view it must fit into, the zoom
    // percent FitZoom must return, and what ZoomState then reports.
    QSize image;
    QSize view;
    int fit;
    int step; // the current step after fitting
};

class FitZoomTest : public ::testing::TestWithParam<FitCase> {};

// The rows are traced as follows. A 4000×3000 photo in a 6000×5000 view can grow to 150 % by width
// and 166 % by height, so the smaller, 150, is the fit. In a 6000×3000 view the height allows only
// 100, which wins over the width's 150.
TEST_P(FitZoomTest, FitsByWidthOrHeight)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitZoom(c.image, c.view), c.fit);
    // After fit, the zoom shown is the fit itself, while the current step is the largest step
    // below it: 125 under 150, 75 under 100, 1600 under 3000. A fit of 10 has no step below it,
    // and the third row expects the step to stay at 100.
    ZoomState zoom;
    zoom.fit(FitZoom(c.image, c.view));
    EXPECT_EQ(zoom.shown(), c.fit);
    EXPECT_EQ(zoom.currentStep(), c.step);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitZoomTest,
                         ::testing::Values(FitCase{{4000, 3000}, {6000, 5000}, 150, 125},  // fills the width
                                           FitCase{{4000, 3000}, {6000, 3000}, 100, 75},   // fills the height
                                           FitCase{{4000, 3000}, {400, 300}, 10, 100},     // no step below: unchanged
                                           FitCase{{100, 100}, {3000, 3000}, 3000, 1600})); // above every step

TEST(PhotoZoomTest, StepsStayWithinTenAndSixteenHundred)
{
    ZoomState zoom;
    zoom.fit(150);
    // After fit(150) the current step is 125; the next step up, 150, equals what is already shown,
    // so zoomIn skips it and lands on 200.
    zoom.zoomIn(); // step 150 is the zoom shown already: one further
    EXPECT_EQ(zoom.shown(), 200);
    EXPECT_EQ(zoom.label(), "表示倍率 = 200 %");
    // Twenty steps are more than the table holds, so the zoom must stop at the 1600 ceiling and,
    // going down, at the 10 floor instead of running past either end.
    for (int i = 0; i < 20; ++i)
        zoom.zoomIn();
    EXPECT_EQ(zoom.shown(), 1600);
    for (int i = 0; i < 20; ++i)
        zoom.zoomOut();
    EXPECT_EQ(zoom.shown(), 10);
    // Refitting at 150 moves the current step back to 125, so the first zoomOut shows that step
    // rather than a step below 150's neighbour.
    zoom.fit(150);
    zoom.zoomOut(); // the current step when another zoom is shown
    EXPECT_EQ(zoom.shown(), 125);
    zoom.zoomOut();
    EXPECT_EQ(zoom.shown(), 100);
}

TEST(PhotoCaptionTest, PixelCountIsInTenThousands)
{
    // The expectations fit a count in ten thousands raised by 0.9 and cut to a whole number.
    // 12,000,000 pixels give exactly 1200. 307,200 give 30.72, plus 0.9 is 31.62, kept as 31. One
    // pixel gives 0.9001, kept as 0.
    EXPECT_EQ(PixelCountTenThousands(4000, 3000), 1200); // a 12-megapixel photo: "約1200万"
    EXPECT_EQ(PixelCountTenThousands(640, 480), 31);     // 30.72 + 0.9
    EXPECT_EQ(PixelCountTenThousands(1, 1), 0);
}

class PhotoCaptionFileTest : public ::testing::Test {
protected:
    // state.dir() is the folder each test of this fixture writes its photos into.
    testsupport::CleanState state;
};

TEST_F(PhotoCaptionFileTest, CaptionPartsFromTheCameraInformation)
{
    const QString withCamera = state.dir() + "/camera.jpg";
    fixtures::writeImage(withCamera, fixtures::twoColourImage(400, 300), "JPEG");
    // The maker is stored with spaces around it, and the caption must show it trimmed. 400×300 is
    // 120,000 pixels, which the rule above turns into 12, shown as 約12万.
    fixtures::setExif(withCamera, "Exif.Image.Make", " Maker ");
    fixtures::setExif(withCamera, "Exif.Image.Model", "Model 7");
    fixtures::setExif(withCamera, "Exif.GPSInfo.GPSLatitude", "35/1 40/1 0/1");
    fixtures::setExif(withCamera, "Exif.GPSInfo.GPSLongitude", "139/1 45/1 0/1");
    EXPECT_EQ(WindowCaption("P0000001.JPG", ReadCameraInfo(withCamera)),
              "写真情報 (P0000001.JPG) [ﾒｰｶｰ]:Maker [機種]:Model 7 [縦pix]:300 [横pix]:400 [画素数]:約12万 [GPS]:あり");

    // Only the latitude is set here, and the caption must report no GPS, so both coordinates are
    // needed for あり.
    const QString latitudeOnly = state.dir() + "/latitude.jpg";
    fixtures::writeImage(latitudeOnly, fixtures::twoColourImage(40, 30), "JPEG");
    fixtures::setExif(latitudeOnly, "Exif.Image.Make", "Maker");
    fixtures::setExif(latitudeOnly, "Exif.GPSInfo.GPSLatitude", "35/1 40/1 0/1");
    EXPECT_TRUE(WindowCaption("a.JPG", ReadCameraInfo(latitudeOnly)).endsWith("[GPS]:なし"));

    // With a model but no maker, every camera part is dropped and only the title with the file
    // name remains.
    const QString noMaker = state.dir() + "/plain.jpg";
    fixtures::writeImage(noMaker, fixtures::twoColourImage(40, 30), "JPEG");
    fixtures::setExif(noMaker, "Exif.Image.Model", "Model 7");
    EXPECT_EQ(WindowCaption("P0000002.JPG", ReadCameraInfo(noMaker)), "写真情報 (P0000002.JPG)");
    // An empty file name also drops the parentheses. A file that does not exist reads as no camera
    // information, so only the title and name remain.
    EXPECT_EQ(WindowCaption("", ReadCameraInfo(noMaker)), "写真情報");
    EXPECT_EQ(WindowCaption("x.JPG", ReadCameraInfo(state.dir() + "/missing.jpg")), "写真情報 (x.JPG)");
}

// ---------------------------------------------------------------------------------------------------------------
// The window over a photo list

// The photo attribute template: the title, a visible item, and the drawing items of an album with a version (group
// 001) or of one without (参考図1 to 参考図3), or none.
enum class Drawings { None, Versioned, Old };

// Versioned drawing items are keyed name+"001" with caption name+"1" and marked multi-valued, so
// the window can add a group 002 and more after them. The old layout has three fixed single items.
// Every drawing item is marked not visible, unlike the first three.
PropertyListPtr infoTemplate(Drawings drawings)
{
    auto list = std::make_shared<PropertyList>();
    // Returns the added property so a caller can set more on it, as the versioned loop does with
    // setMultiValue.
    auto add = [&list](const QString& key, const QString& caption, bool visible) {
        PropertyPtr p = list->Add();
        p->setKey(key);
        p->setCaption(caption);
        p->setVisible(visible);
        return p;
    };
    add("写真ファイル名", "写真ファイル名", true);
    add("写真タイトル", "写真タイトル", true);
    add("工種", "工種", true);
    if (drawings == Drawings::Versioned) {
        for (const QString& name : DrawingItemNames())
            add(name + "001", name + "1", false)->setMultiValue(true);
    } else if (drawings == Drawings::Old) {
        for (int n = 1; n <= 3; ++n)
            add("参考図" + QString::number(n), "参考図" + QString::number(n), false);
    }
    return list;
}

// Each test gets a fresh folder, a message seam whose shown texts and file dialogs the tests read
// and whose answers they queue before the window asks, a fake store that records rows and can be
// told to fail in a named call, and a photo list over that store.
class PhotoInfoTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    // photos takes the address of store, which is declared above it and so is already constructed;
    // members are destroyed in reverse, so window goes first, then photos, then store.
    PhotoList photos{&store};
    QString files;
    QString sources;
    // open replaces this window, destroying the previous one, so a reference returned by an
    // earlier open must not be used after the next.
    std::unique_ptr<PhotoPropertyUI> window;

    void SetUp() override
    {
        // The program folder is where the window takes its placeholder pictures from, such as
        // NoData.jpg for a missing photo.
        platform::setProgramFolder(testsupport::builtProgramFolder());
        files = state.dir() + "/Album.Files/";
        sources = state.dir() + "/sources/";
        for (const char* sub : {"Photo", "Stamp", "Draft"})
            QDir().mkpath(files + sub);
        QDir().mkpath(sources);
        photos.setPhotoFolder(files + "Photo/");
        photos.setStampFolder(files + "Stamp/");
        photos.setDraftFolder(files + "Draft/");
        // Each test starts with the drawing items of an album with a version; a test calls
        // useTemplate before adding the photos another layout should apply to.
        useTemplate(Drawings::Versioned);
    }

    void useTemplate(Drawings drawings) { photos.setPhotoPropertyList(infoTemplate(drawings)); }

    // The key is P and a seven-digit zero-padded number, so 1 becomes P0000001, with files
    // P0000001.JPG and P0000001.BMP and the title 写真1. withFile false leaves the photo file absent
    // on disk.
    PhotoPtr addPhoto(int number, bool withFile = true)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(number, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->setStampFileName(p->key() + ".BMP");
        p->propertyList()->Item("写真タイトル")->setValue("写真" + QString::number(number));
        if (withFile)
            fixtures::writeImage(p->PhotoFullPath(), fixtures::twoColourImage(80, 60), "JPEG");
        return p;
    }

    // Writes a 40×30 picture in the given format into the sources folder, outside the album, as a
    // file to be registered from.
    QString source(const QString& name, const char* format = "JPEG")
    {
        const QString path = sources + name;
        fixtures::writeImage(path, fixtures::twoColourImage(40, 30), format);
        return path;
    }

    // The window on `photo`, stepping through the list in its order.
    PhotoPropertyUI& open(const PhotoPtr& photo, bool versioned = true)
    {
        PhotoPropertyHooks hooks;
        // Photo indexes run from 1 to count. "next" asks for index+1 and any other mode for
        // index-1, and an empty key comes back past either end or for an unknown key (index 0).
        // For example, on the third of three photos "next" gives 4, above count, so the window
        // disables its next button.
        hooks.nextKey = [this](const QString& key, const QString& mode) {
            const PhotoPtr p = photos.Item(key);
            const int i = p ? p->index() + (mode == "next" ? 1 : -1) : 0;
            const PhotoPtr n = i >= 1 && i <= photos.count() ? photos.IndexItem(i) : nullptr;
            return n ? n->key() : QString();
        };
        window = std::make_unique<PhotoPropertyUI>(std::move(hooks));
        // versioned chooses between the drawing layout of an album with a version and that of one
        // without.
        window->setAlbumKind(versioned, false, "0");
        window->setPhoto(photo);
        window->show();
        return *window;
    }

    // close() goes through the window's close event as the close box does, which the tests expect
    // to cancel the visit.
    void closeBox() { window->close(); }

    QString value(const PropertyListPtr& list, const QString& key) const
    {
        const PropertyPtr p = list->Item(key);
        return p ? p->text() : QStringLiteral("<none>");
    }

    // QDir lists in its default name order, which the expectations of two drawings rely on.
    QStringList draftFiles() const { return QDir(files + "Draft").entryList(QDir::Files); }
};

TEST_F(PhotoInfoTest, TheDrawingAreaFollowsTheDrawingItems)
{
    // With no drawing items in the template the whole drawing frame is hidden; with them, it shows
    // even when the photo has no drawing yet.
    useTemplate(Drawings::None);
    PhotoPropertyUI& plain = open(addPhoto(1));
    EXPECT_TRUE(plain.fraDraft->isHidden());

    useTemplate(Drawings::Versioned);
    PhotoPropertyUI& empty = open(addPhoto(2));
    EXPECT_FALSE(empty.fraDraft->isHidden());
    EXPECT_EQ(empty.sprDraft->MaxRows(), 0);
    // With zero rows there is nothing to delete or edit, so only the add button is enabled.
    EXPECT_FALSE(empty.cmdDelete->isEnabled());
    EXPECT_FALSE(empty.cmdEdit->isEnabled());
    EXPECT_TRUE(empty.cmdAdd->isEnabled());
}

// The drawings table's headers show whole on one line.
TEST_F(PhotoInfoTest, TheDrawingHeadersAreNotCut)
{
    PhotoPropertyUI& w = open(addPhoto(1));
    const QFontMetricsF metrics(w.sprDraft->horizontalHeader()->font());
    int shown = 0;
    for (int c = 1; c <= w.sprDraft->MaxCols(); ++c) {
        if (w.sprDraft->ColHidden(c))
            continue;
        ++shown;
        const QString header = w.sprDraft->text(c, 0);
        // ColWidth is in the grid's own unit, so it is scaled by widthUnit into pixels before it
        // is set against the header's pixel advance in the header font.
        EXPECT_GT(w.sprDraft->ColWidth(c) * w.sprDraft->widthUnit(), metrics.horizontalAdvance(header))
            << header.toStdString();
    }
    // Guards against a pass that comes from almost every column being hidden.
    EXPECT_GE(shown, 3);
}

// The help strip shows an item's example whole: "例：2016-04-01" has no place to break, and its pane is made as wide
// as it at the window's size, and again after the window is made narrower.
TEST_F(PhotoInfoTest, TheHelpStripShowsAWholeExample)
{
    PhotoPropertyUI& w = open(addPhoto(1));
    // Lets the shown window lay itself out before any pane is measured.
    QCoreApplication::processEvents();
    const auto* pane = w.Sample1->findChild<QLabel*>(QStringLiteral("ocxLabel2"));
    ASSERT_NE(pane, nullptr);
    // The strip prefixes the example with 例：, and the pane must be as wide as that whole
    // unbreakable text.
    w.Sample1->SetSample(QStringLiteral("2016-04-01"));
    const QString shown = QStringLiteral("例：2016-04-01");
    EXPECT_EQ(pane->text(), shown);
    EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(shown));
    // After narrowing by 100 pixels and relaying out, the example pane must still hold the whole
    // text.
    w.resize(w.width() - 100, w.height());
    QCoreApplication::processEvents();
    EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(shown));
    // The other panes keep their room.
    for (const char* other : {"ocxLabel0", "ocxLabel1"})
        EXPECT_GE(w.Sample1->findChild<QLabel*>(QLatin1String(other))->width(), twips::toPixels(400) - 1) << other;
}

// At the window's designed size every item of a shipped template shows its help whole as the focus comes to it: the
// description, the format and the example each fit their pane, wrapped where they must, the strip as high as they
// need (the description of 施工管理値 beside its long example "例：設計 1.50m 実測 1.52m" among them).
TEST_F(PhotoInfoTest, TheHelpStripShowsEveryItemsTextsWhole)
{
    // On a screen that holds the window at its designed size.
    const QSize screen(1280, 1024);
    // When the screen is not 1280×1024, this test is run again in a child on a screen of that size
    // and its failures come back as text, empty when it passed. A child whose screen still differs
    // skips rather than running again.
    if (QGuiApplication::primaryScreen()->availableGeometry().size() != screen) {
        if (testsupport::onScreenChild())
            GTEST_SKIP() << "the offscreen platform did not take the screen size";
        const QString failed =
            testsupport::runOnScreen(screen, QStringLiteral("PhotoInfoTest.TheHelpStripShowsEveryItemsTextsWhole"));
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        return;
    }
    AlbumTemplate shipped;
    ASSERT_TRUE(shipped.OpenTemplate(testsupport::builtProgramFolder()
                                     + QStringLiteral("/Template/国土交通省 デジタル写真管理情報基準 H28年3月版")));
    photos.setPhotoPropertyList(shipped.PhotoPropertyList());
    PhotoPropertyUI& w = open(addPhoto(1));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The designed size holds only when the screen is large enough, which the check above ensures.
    ASSERT_EQ(w.size(), QSize(900, 680));
    const PropertyListCtl* list = w.ocxViewPort->list();
    QStringList shown;
    // Editors are numbered from 1. Hidden editors, those with no value control and disabled ones
    // cannot take the focus, so they are passed over.
    for (int i = 1; i <= list->editorCount(); ++i) {
        const PropertyCtl* editor = list->editor(i);
        QWidget* value = editor->valueControl();
        if (editor->isHidden() || !value || !value->isEnabled())
            continue;
        const PropertyPtr item = editor->getProperty();
        SCOPED_TRACE(item->key().toStdString());
        value->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Tab focus must move the strip to the focused item before its panes are measured.
        ASSERT_EQ(w.Sample1->Caption(0), item->Description()) << "the strip shows the item with the focus";
        shown << item->key();
        for (const char* name : {"ocxLabel0", "ocxLabel1", "ocxLabel2"}) {
            const auto* pane = w.Sample1->findChild<QLabel*>(QLatin1String(name));
            if (pane->text().isEmpty())
                continue;
            // contentsRect less the margin on each side is the room the text can use; boundingRect
            // with word wrap in that room gives the size the text needs.
            const QRect room = pane->contentsRect().adjusted(pane->margin(), pane->margin(), -pane->margin(),
                                                             -pane->margin());
            const QRect needed = pane->fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                                  pane->text());
            EXPECT_LE(needed.width(), room.width()) << name << " " << pane->text().toStdString();
            EXPECT_LE(needed.height(), room.height()) << name << " " << pane->text().toStdString();
        }
    }
    // Makes sure the loop reached the long-texted item and the title, not just a few short ones.
    EXPECT_TRUE(shown.contains(QStringLiteral("施工管理値")));
    EXPECT_TRUE(shown.contains(QStringLiteral("写真タイトル")));
}

// A key pressed with Ctrl, Alt or the system key in an item's box types nothing (Alt+Y and Alt+N once put "yn" into
// 撮影箇所, and 閉じる stored it), while the standard editing keys still work there: 閉じる stores what was typed.
TEST_F(PhotoInfoTest, AChordTypesNothingIntoAnItemAndCloseStoresWhatWasTyped)
{
    // Chords are kept untyped for the whole application, so this must run before the window's
    // editors take keys.
    KeepChordsUntyped(); // as the program does at start
    PropertyListPtr list = infoTemplate(Drawings::None);
    PropertyPtr place = list->Add();
    place->setKey(QStringLiteral("撮影箇所"));
    place->setCaption(QStringLiteral("撮影箇所"));
    place->setVisible(true);
    photos.setPhotoPropertyList(list);
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    PropertyCtl* editor = nullptr;
    // Scans every editor; if two had this key the last would win.
    for (int i = 1; i <= w.ocxViewPort->list()->editorCount(); ++i)
        if (w.ocxViewPort->list()->editor(i)->getProperty()->key() == QStringLiteral("撮影箇所"))
            editor = w.ocxViewPort->list()->editor(i);
    ASSERT_NE(editor, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(editor->valueControl());
    ASSERT_NE(box, nullptr);
    box->setFocus(Qt::TabFocusReason);
    // The focus arrives through the event loop, so the check waits up to 2000 ms before typing.
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));

    QTest::keyClicks(box, "No5");
    ASSERT_EQ(box->toPlainText(), QStringLiteral("No5"));
    // Sends the chords to the box and requires its text to stay No5 after each.
    attributes_test::expectChordsTypeNothing(box, QStringLiteral("No5"), [box] { return box->toPlainText(); });

    // A real click on 閉じる must accept the window, store the typed text in the photo, and raise no
    // message box.
    QTest::mouseClick(w.cmdClose, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("撮影箇所"))->text(), QStringLiteral("No5"));
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PhotoInfoTest, TheFirstDrawingFillsGroupOneTheSecondAddsGroupTwoAfterEachItem)
{
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    // Registering copies the file into Draft under a new D-number, keeping the source extension in
    // upper case, and writes a store row for it.
    ASSERT_TRUE(w.AddDraft(source("位置図.jpg")));
    ASSERT_TRUE(w.AddDraft(source("平面図.tif", "TIFF")));

    // clone is the visit's working copy of the photo's items; the photo itself is only written at
    // the commit, as the last two checks show.
    const PropertyListPtr clone = w.visit().clone();
    EXPECT_EQ(value(clone, "記録形式001"), "JPG");
    EXPECT_EQ(value(clone, "参考図ファイル名001"), "D0000001.JPG");
    EXPECT_EQ(value(clone, "参考図ファイル日本語名001"), "位置図.jpg");
    EXPECT_EQ(value(clone, "参考図タイトル001"), "位置図");
    QStringList order;
    for (const PropertyPtr& p : *clone)
        order << p->key();
    // Each 002 item must sit directly after its 001 item and take the caption name+"2".
    for (const QString& name : DrawingItemNames()) {
        const int first = order.indexOf(name + "001");
        ASSERT_GE(first, 0) << name.toStdString();
        EXPECT_EQ(order.value(first + 1), name + "002") << name.toStdString();
        EXPECT_EQ(clone->Item(name + "002")->Caption(), name + "2");
    }
    EXPECT_EQ(value(clone, "記録形式002"), "TIF");
    EXPECT_EQ(value(clone, "参考図ファイル名002"), "D0000002.TIF");
    EXPECT_EQ(value(clone, "参考図タイトル002"), "平面図");
    EXPECT_EQ(value(clone, "付加情報予備002"), "");

    EXPECT_EQ(draftFiles(), QStringList({"D0000001.JPG", "D0000002.TIF"}));
    ASSERT_EQ(store.rows.draftRows.size(), 2);
    EXPECT_EQ(store.rows.draftRows[1].DraftNo, 2);
    EXPECT_EQ(store.rows.draftRows[1].PhotoNo, 1);
    // A drawing row's five columns are the format, the stored name, the source name, the title
    // (the source name without its extension) and an empty extra text.
    EXPECT_EQ(store.rows.draftRows[1].DCol, QStringList({"TIF", "D0000002.TIF", "平面図.tif", "平面図", ""}));
    EXPECT_EQ(w.sprDraft->MaxRows(), 2);
    // The drawing just registered becomes the current row and is the one shown.
    EXPECT_EQ(w.currentDraftRow(), 2);
    EXPECT_TRUE(w.shownDraftPath().endsWith("D0000002.TIF"));
    EXPECT_TRUE(w.cmdDelete->isEnabled());
    // Nothing reached the photo before the commit.
    EXPECT_EQ(value(photo->propertyList(), "参考図ファイル名001"), "");
    EXPECT_FALSE(photo->propertyList()->IsExists("参考図ファイル名002"));
}

TEST_F(PhotoInfoTest, ARegistrationUndoneByTheCloseBoxLeavesNothing)
{
    const PhotoPtr photo = addPhoto(1);
    // A copy of the items taken before the visit, so every value can be compared after the cancel.
    const PropertyListPtr before = photo->propertyList()->Clone();
    PhotoPropertyUI& w = open(photo);
    ASSERT_TRUE(w.AddDraft(source("位置図.jpg")));
    closeBox();
    // The close box must undo the registration everywhere: the copied file, the store row, the
    // drawing list entry and the photo's items.
    EXPECT_TRUE(w.Canceled());
    EXPECT_TRUE(draftFiles().isEmpty());
    EXPECT_TRUE(store.rows.draftRows.isEmpty());
    EXPECT_EQ(photos.draftList()->count(), 0);
    ASSERT_EQ(photo->propertyList()->count(), before->count());
    for (const PropertyPtr& p : *before)
        EXPECT_EQ(value(photo->propertyList(), p->key()), p->text()) << p->key().toStdString();
}

TEST_F(PhotoInfoTest, AFailedRegistrationLeavesNothingBehind)
{
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    ASSERT_TRUE(w.AddDraft(source("一.jpg")));
    // The fake store now fails in InsertDraftRow, so the second registration fails after its file
    // may have been copied.
    store.failIn = "InsertDraftRow";
    EXPECT_FALSE(w.AddDraft(source("二.jpg")));
    // Only the first drawing's file, row and group remain; the failed one leaves no D0000002 file
    // and no 002 group.
    EXPECT_EQ(draftFiles(), QStringList({"D0000001.JPG"}));
    EXPECT_EQ(photos.draftList()->count(), 1);
    EXPECT_FALSE(w.visit().clone()->IsExists("参考図ファイル名002"));
    EXPECT_EQ(w.visit().rows().size(), 1);
}

// Deleting a drawing the photo had: the close box keeps photo, rows and file; the commit removes all three.
class DeleteThenClose : public PhotoInfoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeleteThenClose, PhotoRowsAndFilesAgree)
{
    // true ends the second visit with 閉じる, false with the close box; the expectations flip on it.
    const bool commit = GetParam();
    const PhotoPtr photo = addPhoto(1);
    open(photo);
    ASSERT_TRUE(window->AddDraft(source("位置図.jpg")));
    ASSERT_TRUE(window->AddDraft(source("平面図.jpg")));
    // The first visit commits two drawings, so the second visit starts from a photo that already
    // has them.
    window->cmdClose_Click();
    ASSERT_FALSE(window->Canceled());
    ASSERT_EQ(value(photo->propertyList(), "参考図ファイル名002"), "D0000002.JPG");

    PhotoPropertyUI& w = open(photo);
    ASSERT_EQ(w.visit().rows().size(), 2);
    // setActiveCell takes the column first and the row second, so this selects row 1, the 位置図
    // drawing.
    w.sprDraft->setActiveCell(1, 1);
    // The Yes answer is queued before DeleteDraft asks for its confirmation.
    seam.answer(MsgResult::Yes);
    w.DeleteDraft();
    ASSERT_EQ(w.visit().rows().size(), 1);
    EXPECT_TRUE(seam.texts().last().contains("参考図 '位置図.jpg' を削除してもよろしいですか？"));
    if (commit)
        w.cmdClose_Click();
    else
        closeBox();

    const QString first = value(photo->propertyList(), "参考図ファイル名001");
    const bool rowThere = std::any_of(store.rows.draftRows.cbegin(), store.rows.draftRows.cend(),
                                      [](const DraftRow& r) { return r.DraftFileName == "D0000001.JPG"; });
    // Four places must agree: the photo's item, the file in Draft, the store row, and the drawing
    // list entry keyed without extension. All are kept by the close box and all are gone after the
    // commit.
    EXPECT_EQ(first == "D0000001.JPG", !commit);
    EXPECT_EQ(draftFiles().contains("D0000001.JPG"), !commit);
    EXPECT_EQ(rowThere, !commit);
    EXPECT_EQ(photos.draftList()->IsExists("D0000001"), !commit);
    // The other drawing is untouched either way.
    EXPECT_EQ(value(photo->propertyList(), "参考図ファイル名002"), "D0000002.JPG");
    EXPECT_TRUE(draftFiles().contains("D0000002.JPG"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteThenClose, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Commit" : "CloseBox"; });

// The file at a path of exactly `bytes` bytes in code page 932, made of folders of double-byte names.
QString pathOfBytes(const QString& base, int bytes)
{
    QString path = base;
    const QString ext = ".jpg";
    // Folders of 40 図 (80 bytes in code page 932) are added while one more folder, the slash,
    // ".jpg" and 20 bytes of room would stay below the target. So the bytes left for the last name
    // end up between 20 and 100.
    while (platform::toCp932(path).size() + 2 * 40 + 1 + 4 + 20 < bytes)
        path += "/" + QString(40, QChar(0x56f3)); // 図
    const int left = bytes - int(platform::toCp932(path + "/" + ext).size());
    // Each 図 takes two bytes, and an odd byte is made up with "a". For example, 25 bytes left give
    // twelve 図 and "a".
    QString name = QString(left / 2, QChar(0x56f3));
    if (left % 2)
        name += "a";
    return path + "/" + name + ext;
}

struct RegisterCase {
    const char* name;
    // The register mode the window is set to: FilterSankozu, ALL, or empty.
    const char* mode;
    enum { Bytes255, Bytes256, Missing, Png, Dwg, Dxf, Text } file;
    // The answer queued for a question box, if the case expects one.
    std::optional<MsgResult> answer;
    bool registered;
    // An empty message means no box may be shown at all.
    const char* message; // part of the last message; "" for none
};

class RegisterCases : public PhotoInfoTest, public ::testing::WithParamInterface<RegisterCase> {};

TEST_P(RegisterCases, ChecksBeforeRegistering)
{
    const RegisterCase& c = GetParam();
    PhotoPropertyUI& w = open(addPhoto(1));
    w.setRegisterMode(QString::fromUtf8(c.mode));
    QString path;
    switch (c.file) {
    case RegisterCase::Bytes255:
    case RegisterCase::Bytes256:
        path = pathOfBytes(state.dir(), c.file == RegisterCase::Bytes255 ? 255 : 256);
        // Checks the helper really hit 255 or 256 bytes, since the two cases differ by exactly
        // that one byte.
        ASSERT_EQ(platform::toCp932(path).size(), c.file == RegisterCase::Bytes255 ? 255 : 256);
        fixtures::writeImage(path, fixtures::twoColourImage(40, 30), "JPEG");
        break;
    case RegisterCase::Missing: path = sources + "ない.jpg"; break;
    case RegisterCase::Png: path = source("図.png", "PNG"); break;
    // A short file with the .dwg extension; its content only has to be present.
    case RegisterCase::Dwg: path = sources + "図.dwg"; fixtures::write(path, "AC1027"); break;
    case RegisterCase::Dxf:
        path = sources + "図.dxf";
        fixtures::write(path, "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
        break;
    case RegisterCase::Text: path = sources + "図.txt"; fixtures::write(path, "text"); break;
    }
    if (c.answer)
        seam.answer(*c.answer);
    EXPECT_EQ(w.AddDraft(path), c.registered);
    // Without a queued answer no question may be asked, so at most the one refusal box is allowed.
    if (!c.answer)
        EXPECT_LE(seam.messages().size(), 1) << seam.texts().join("|").toStdString();
    // A registration makes exactly one row and one file in Draft; a refusal makes neither.
    EXPECT_EQ(w.visit().rows().size(), c.registered ? 1 : 0);
    EXPECT_EQ(draftFiles().size(), c.registered ? 1 : 0);
    const QString message = QString::fromUtf8(c.message);
    if (message.isEmpty())
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join("|").toStdString();
    else
        EXPECT_TRUE(!seam.texts().isEmpty() && seam.texts().last().contains(message)) << seam.texts().join("|").toStdString();
}

// Each case's name is also the test's name. In the ALL mode a PNG needs approval: No refuses it
// and Yes registers it, and both leave the question as the last text. A vector drawing is refused
// before any question is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterCases,
    ::testing::Values(
        RegisterCase{"Path255", "FilterSankozu", RegisterCase::Bytes255, {}, true, ""},
        RegisterCase{"Path256", "FilterSankozu", RegisterCase::Bytes256, {}, false, "パスが255バイトを超えています。"},
        RegisterCase{"Missing", "", RegisterCase::Missing, {}, false, "該当ファイルが存在しません。"},
        RegisterCase{"DrawingFilterRefusesPng", "FilterSankozu", RegisterCase::Png, {}, false,
                     "図.png はファイル形式が対応していないため取り込めません"},
        RegisterCase{"AllFilesAskedNo", "ALL", RegisterCase::Png, MsgResult::No, false,
                     "PNG形式のファイルの登録には監督職員の承認が必要です。"},
        RegisterCase{"AllFilesAskedYes", "ALL", RegisterCase::Png, MsgResult::Yes, true,
                     "PNG形式のファイルの登録には監督職員の承認が必要です。"},
        // A vector drawing the export would have to write as JPEG, which no reader here decodes: refused, and in
        // the all-files mode before the approval is asked (the refusal is the one message).
        RegisterCase{"NoFilterRefusesVector", "", RegisterCase::Dwg, std::nullopt, false,
                     "図.dwg は電子納品で画像(JPEG)に変換できない形式のため取り込めません"},
        RegisterCase{"AllFilesRefuseVectorUnasked", "ALL", RegisterCase::Dxf, std::nullopt, false,
                     "図.dxf は電子納品で画像(JPEG)に変換できない形式のため取り込めません"},
        RegisterCase{"NoFilterRefusesText", "", RegisterCase::Text, {}, false, "図.txt はファイル形式が対応していない"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhotoInfoTest, AMissingOrForeignDrawingShowsThePlaceholder)
{
    const PhotoPtr photo = addPhoto(1);
    open(photo);
    ASSERT_TRUE(window->AddDraft(source("位置図.jpg")));
    // A PNG registers, but the drawing area shows the placeholder for it instead of the file
    // itself.
    ASSERT_TRUE(window->AddDraft(source("平面図.png", "PNG")));
    EXPECT_EQ(QFileInfo(window->shownDraftPath()).fileName(), "NothingPhoto.jpg");
    window->cmdClose_Click();
    // After the commit the first drawing's file is removed, so reopening must tell of it once and
    // show the placeholder on row 1 with a picture loaded.
    ASSERT_TRUE(QFile::remove(files + "Draft/D0000001.JPG"));

    seam.clear();
    PhotoPropertyUI& w = open(photo);
    EXPECT_EQ(seam.texts(), QStringList({"ファイルが存在しません"}));
    EXPECT_EQ(QFileInfo(w.shownDraftPath()).fileName(), "NothingPhoto.jpg");
    EXPECT_EQ(w.currentDraftRow(), 1);
    EXPECT_FALSE(w.picDraft->pixmap().isNull());
}

TEST_F(PhotoInfoTest, TheRegisterDialogAndDropsRegister)
{
    PhotoPropertyUI& w = open(addPhoto(1));
    // The mode starts empty and becomes FilterSankozu once the register dialog has been used.
    EXPECT_EQ(w.registerMode(), "");
    seam.answerOpen({source("位置図.jpg")});
    w.AddDraftFromDialog();
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, "参考図の取込み");
    EXPECT_EQ(w.registerMode(), "FilterSankozu");
    ASSERT_EQ(w.visit().rows().size(), 1);

    // A drop is taken only when every file is an image or a vector drawing; then each file is registered.
    auto drop = [&w](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.sprDraft->viewport(), &enter);
        // A refused drag-enter means the drop is never sent, which is how the mixed
        // picture-and-text drop adds no row.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.sprDraft->viewport(), &event);
        return event.isAccepted();
    };
    fixtures::write(sources + "メモ.txt", "text");
    EXPECT_FALSE(drop({source("二.jpg"), sources + "メモ.txt"}));
    EXPECT_EQ(w.visit().rows().size(), 1);
    // Both files of an accepted drop register in the order given, so 四.tif becomes the third row.
    EXPECT_TRUE(drop({source("三.jpg"), source("四.tif", "TIFF")}));
    ASSERT_EQ(w.visit().rows().size(), 3);
    EXPECT_EQ(w.visit().rows()[2].sourceName, "四.tif");
}

TEST_F(PhotoInfoTest, AMissingPhotoShowsThePlaceholderAndPutsNothingInTheAlbum)
{
    const PhotoPtr present = addPhoto(1);
    // This photo has a row in the list but no file in Photo.
    const PhotoPtr missing = addPhoto(2, false);
    const QStringList before = QDir(files + "Photo").entryList(QDir::Files);
    PhotoPropertyUI& w = open(missing);
    EXPECT_EQ(QFileInfo(w.shownImagePath()).fileName(), "NoData.jpg");
    // absolutePath of programFolder()+"/x" is the program folder in normal form, so the
    // placeholder must come from there.
    EXPECT_EQ(QFileInfo(w.shownImagePath()).absolutePath(), QFileInfo(platform::programFolder() + "/x").absolutePath());
    EXPECT_FALSE(w.decodedSize().isEmpty());
    // Showing the placeholder must copy nothing into the album's Photo folder.
    EXPECT_EQ(QDir(files + "Photo").entryList(QDir::Files), before);

    // Stepping away and back again, and closing.
    w.cmdPrev_Click();
    EXPECT_EQ(w.Photo(), present);
    w.cmdNext_Click();
    EXPECT_EQ(w.Photo(), missing);
    EXPECT_EQ(QFileInfo(w.shownImagePath()).fileName(), "NoData.jpg");
    w.cmdClose_Click();
    EXPECT_EQ(QDir(files + "Photo").entryList(QDir::Files), before);
}

// "再登録" with a file the gate refuses (larger than its limit, a FIFO) names the file and the reason at once, and the
// photo's file stays as it was; a file it takes replaces the photo's file.
TEST_F(PhotoInfoTest, ReRegisteringARefusedFileSaysWhy)
{
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    const QByteArray before = testsupport::readFile(photo->PhotoFullPath());
    ASSERT_FALSE(before.isEmpty());
    for (const testsupport::HostileFile kind : {testsupport::HostileFile::Oversized, testsupport::HostileFile::Fifo}) {
        SCOPED_TRACE(testsupport::hostileFileName(kind));
        // The FIFO's name carries the character 0x01, which the message must leave out when it
        // names the file.
        const QString path =
            sources + (kind == testsupport::HostileFile::Fifo ? "pipe" + QString(QChar(0x01)) + ".jpg" : QStringLiteral("big.jpg"));
        // The oversized file is made larger than the limit kMaxOutsideFileBytes.
        testsupport::makeHostileFile(path, kind, platform::kMaxOutsideFileBytes);
        seam.clear();
        seam.answerOpen({path});
        // The click must come back promptly even for a FIFO, whose reading would otherwise wait
        // for a writer.
        testsupport::expectReturnsPromptly(path, [&] { QTest::mouseClick(w.cmdReRegist, Qt::LeftButton); });
        const QString reason = testsupport::hostileFileReason(kind);
        // Exactly one box, naming the path and the reason; the photo's bytes must stay as they
        // were.
        EXPECT_EQ(seam.texts(), QStringList{ReRegisterRefusedText(path, reason)});
        EXPECT_FALSE(seam.texts().first().contains(QChar(0x01)));
        EXPECT_EQ(testsupport::readFile(photo->PhotoFullPath()), before);
    }
    const QString good = source("新.jpg");
    seam.clear();
    seam.answerOpen({good});
    QTest::mouseClick(w.cmdReRegist, Qt::LeftButton);
    EXPECT_TRUE(seam.texts().isEmpty());
    // A file the gate takes replaces the photo's file byte for byte, with no box shown.
    EXPECT_EQ(testsupport::readFile(photo->PhotoFullPath()), testsupport::readFile(good));
}

// "再登録" asks the picture check before it replaces the photo: a chosen file whose scan is damaged (found only by
// decoding it), whose frame claims more than its scan holds, that is cut short, or whose content is of another type
// than the photo's name says is refused with one box naming it and why, and the photo's file stays as it was; a sound
// one of any coding (arithmetic, restart markers) replaces it byte for byte.
struct ReplacementCase {
    const char* name;
    // Makes the chosen file's bytes when the test runs.
    QByteArray (*bytes)();
    // Whether re-registering replaces the photo with these bytes.
    bool taken;
};

// googletest prints a parameter through this function, so a case shows by its name instead of as
// raw bytes.
void PrintTo(const ReplacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReRegisterCheck : public PhotoInfoTest, public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ReRegisterCheck, RefusesWhatTheCheckRefusesBeforeTheCopy)
{
    const ReplacementCase& c = GetParam();
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    const QByteArray before = testsupport::readFile(photo->PhotoFullPath());
    ASSERT_FALSE(before.isEmpty());
    const QString path = sources + QStringLiteral("選んだ写真.jpg");
    const QByteArray bytes = c.bytes();
    fixtures::write(path, bytes);
    seam.clear();
    seam.answerOpen({path});
    QTest::mouseClick(w.cmdReRegist, Qt::LeftButton);
    if (c.taken) {
        EXPECT_EQ(seam.texts(), QStringList());
        EXPECT_EQ(testsupport::readFile(photo->PhotoFullPath()), bytes);
        return;
    }
    // A PNG under a .jpg name is refused for its type, with a text naming the photo's file; every
    // other refused case gets the damaged-picture text.
    const QString reason = QByteArray(c.name) == "PngNamedJpg" ? ReplacementTypeText(photo->PhotoFileName())
                                                                 : kDamagedPictureText;
    EXPECT_EQ(seam.texts(), QStringList{ReRegisterRefusedText(path, reason)});
    EXPECT_EQ(testsupport::readFile(photo->PhotoFullPath()), before);
    // Hidden files are listed too, so no temporary copy may be left beside the photo after a
    // refusal.
    EXPECT_EQ(QDir(files + "Photo").entryList(QDir::Files | QDir::Hidden), QStringList{photo->PhotoFileName()});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReRegisterCheck,
    ::testing::Values(ReplacementCase{"CameraJpeg", [] { return fixtures::cameraJpeg(); }, true},
                      ReplacementCase{"ArithmeticJpeg", [] { return fixtures::cameraJpeg(true); }, true},
                      ReplacementCase{"PageZeroed", fixtures::pageZeroedJpeg, false},
                      ReplacementCase{"ArithmeticFlipped", fixtures::arithmeticFlippedJpeg, false},
                      ReplacementCase{"ScanEndsEarly", fixtures::scanEndingEarlyJpeg, false},
                      ReplacementCase{"FrameClaimsMore", fixtures::frameClaimingMoreJpeg, false},
                      ReplacementCase{"CutShort", [] { return fixtures::cameraJpeg().left(20000); }, false},
                      ReplacementCase{"PngNamedJpg",
                                      [] { return fixtures::encode(fixtures::twoColourImage(64, 48), "PNG"); },
                                      false}),
    [](const ::testing::TestParamInfo<ReplacementCase>& info) { return std::string(info.param.name); });

TEST_F(PhotoInfoTest, ThePhotoIsDecodedAtViewSizeUntilZoomedPastFit)
{
    const PhotoPtr photo = addPhoto(1, false);
    // A photo far larger than the view, so the fit is below 100 %.
    fixtures::writeImage(photo->PhotoFullPath(), fixtures::twoColourImage(3000, 2000), "JPEG");
    PhotoPropertyUI& w = open(photo);
    w.resize(900, 700);
    QCoreApplication::processEvents();
    w.zoomFit();
    const int fit = w.zoom().fitZoom();
    ASSERT_LT(fit, 100);
    EXPECT_LT(w.decodedSize().width(), 3000);
    // The decoded width may fall short of 3000 × fit / 100 by one pixel for rounding; with a fit
    // of 25 it must be at least 749.
    EXPECT_GE(w.decodedSize().width() + 1, 3000 * fit / 100);
    EXPECT_FALSE(w.fullResolutionDecoded());
    EXPECT_EQ(w.lblZoom->text(), QStringLiteral("表示倍率 = %1 %").arg(fit));
    // Zooming in past the fit needs more pixels than the view-sized decode holds, so the full
    // resolution must then be decoded.
    w.zoomIn();
    EXPECT_GT(w.zoom().shown(), fit);
    EXPECT_TRUE(w.fullResolutionDecoded());

    w.setMagnifier(true);
    EXPECT_TRUE(w.magnifierShown());
    w.setFullView(true); // the full view switches the glass off and hides the editors and the drawings
    EXPECT_FALSE(w.magnifierShown());
    EXPECT_TRUE(w.ocxViewPort->isHidden());
    EXPECT_TRUE(w.fraDraft->isHidden());
    w.setFullView(false);
    EXPECT_FALSE(w.ocxViewPort->isHidden());
    EXPECT_FALSE(w.fraDraft->isHidden());
}

// The first photo is fitted to the view as the shown window lays it out, not to the view before it showed; and
// again after every resize.
TEST_F(PhotoInfoTest, TheFirstPhotoIsFittedToTheShownView)
{
    const QSize size(1600, 1200);
    const PhotoPtr photo = addPhoto(1, false);
    fixtures::writeImage(photo->PhotoFullPath(), fixtures::twoColourImage(size.width(), size.height()), "JPEG");
    PhotoPropertyUI& w = open(photo);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const auto expectFitted = [&](const char* when) {
        // maximumViewportSize is the view the fit is worked out against, the same size FitZoom is
        // given here.
        const QSize view = w.ocxPhoto->maximumViewportSize();
        const int fit = FitZoom(size, view);
        EXPECT_GT(fit, 10) << when;
        EXPECT_EQ(w.zoom().shown(), fit) << when;
        EXPECT_EQ(w.lblZoom->text(), QStringLiteral("表示倍率 = %1 %").arg(fit)) << when;
        const QRect shown = w.ocxPhoto->mapFromScene(w.ocxPhoto->scene()->itemsBoundingRect()).boundingRect();
        // The scene's items, mapped into the view, must lie inside it with one pixel to spare on
        // each side, and their size must match the fit within two pixels.
        EXPECT_TRUE(QRect(QPoint(0, 0), view).adjusted(-1, -1, 1, 1).contains(shown)) << when;
        EXPECT_NEAR(shown.width(), size.width() * fit / 100.0, 2) << when;
        EXPECT_NEAR(shown.height(), size.height() * fit / 100.0, 2) << when;
    };
    expectFitted("shown");
    // Growing the window by 200×150 must refit the photo to the larger view.
    w.resize(w.size() + QSize(200, 150));
    QCoreApplication::processEvents();
    expectFitted("resized");
}

TEST_F(PhotoInfoTest, StepsFollowTheListAndCommitThePhotoLeft)
{
    const PhotoPtr first = addPhoto(1);
    const PhotoPtr second = addPhoto(2);
    const PhotoPtr last = addPhoto(3);
    PhotoPropertyUI& w = open(last);
    // On the last photo the list hook gives no next key, so the next button is disabled and only
    // the previous one is enabled.
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_TRUE(w.cmdPrev->isEnabled());

    w.visit().clone()->Item("工種")->setValue("舗装工");
    // Stepping to the previous photo commits the visit being left: the value reaches the photo and
    // the store logs a values write for P0000003.
    w.cmdPrev_Click();
    EXPECT_EQ(w.Photo(), second);
    EXPECT_EQ(value(last->propertyList(), "工種"), "舗装工");
    EXPECT_TRUE(store.rowLog.contains("values P0000003"));
    EXPECT_TRUE(w.cmdNext->isEnabled());
    w.cmdPrev_Click();
    EXPECT_EQ(w.Photo(), first);
    EXPECT_FALSE(w.cmdPrev->isEnabled());
    // A later close box cancels this photo's visit; what the steps committed stays.
    w.visit().clone()->Item("工種")->setValue("取り消し");
    closeBox();
    EXPECT_TRUE(w.Canceled());
    EXPECT_TRUE(w.visit().Committed());
    EXPECT_EQ(value(first->propertyList(), "工種"), "");
    EXPECT_EQ(value(last->propertyList(), "工種"), "舗装工");
}

TEST_F(PhotoInfoTest, AChangedCaptionReachesTheTemplate)
{
    const PhotoPtr photo = addPhoto(1);
    const PhotoPtr other = addPhoto(2);
    PhotoPropertyUI& w = open(photo);
    EXPECT_FALSE(w.DirtyTemplate());
    // A caption changed in the visit is a template change, not a value change.
    w.visit().clone()->Item("工種")->setCaption("工種名");
    w.cmdClose_Click();
    // After the commit the template is marked dirty and its caption is changed, and another
    // photo's item shows the new caption too.
    EXPECT_TRUE(w.DirtyTemplate());
    EXPECT_EQ(photos.PhotoPropertyList()->Item("工種")->Caption(), "工種名");
    EXPECT_EQ(other->propertyList()->Item("工種")->Caption(), "工種名");
}

TEST_F(PhotoInfoTest, AFailedDrawingRowWriteIsToldAndNothingChanges)
{
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    ASSERT_TRUE(w.AddDraft(source("位置図.jpg")));
    // setCell takes a 0-based row, so row 0 is the only drawing here.
    w.visit().setCell(0, PhotoPropertyVisit::TitleCol, "新しい題");
    // The fake store fails in ChangeDraftColumns, so the commit fails while writing the drawing
    // row.
    store.failIn = "ChangeDraftColumns";
    w.cmdClose_Click();
    EXPECT_TRUE(w.Canceled());
    EXPECT_FALSE(w.visit().Committed());
    EXPECT_TRUE(seam.texts().last().contains("保存できませんでした"));
    // The failed commit leaves the photo's items alone and the store row's title, its fourth
    // column, as registered.
    EXPECT_EQ(value(photo->propertyList(), "参考図タイトル001"), "");
    EXPECT_EQ(store.rows.draftRows.at(0).DCol.at(3), "位置図"); // rolled back
}

TEST_F(PhotoInfoTest, AnAlbumWithoutVersionShowsAndStoresThreeDrawings)
{
    useTemplate(Drawings::Old);
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo, false);
    EXPECT_FALSE(w.fraDraft->isHidden());
    // Without a version the grid shows the stored-name column, headed 参考図.
    EXPECT_FALSE(w.sprDraft->ColHidden(PhotoPropertyVisit::StoredNameCol));
    EXPECT_EQ(w.sprDraft->text(PhotoPropertyVisit::StoredNameCol, 0), "参考図");
    for (const char* name : {"一.jpg", "二.jpg", "三.jpg"})
        ASSERT_TRUE(w.AddDraft(source(QString::fromUtf8(name))));
    // A fourth drawing is refused once the three old items are full.
    EXPECT_FALSE(w.AddDraft(source("四.jpg")));
    EXPECT_TRUE(seam.texts().last().contains("3件までしか登録できません"));
    ASSERT_EQ(store.rows.draftRows.size(), 3);
    EXPECT_EQ(store.rows.draftRows[2].DCol, QStringList({"JPG", "D0000003.JPG", "三.jpg", "三", ""}));
    w.cmdClose_Click();
    EXPECT_EQ(value(photo->propertyList(), "参考図3"), "D0000003.JPG");
}

// ---------------------------------------------------------------------------------------------------------------
// Against a real album database: what the commit wrote is what a reopened album reads.

class PhotoInfoDatabaseTest : public AlbumDatabaseTest {
protected:
    // A store over the fixture's database connection, so commits go into real tables.
    std::unique_ptr<AlbumDatabaseStore> store;
    std::unique_ptr<PhotoList> photos;
    // The folder tree passed to LoadPhotoFromRow when a photo is read back; it holds the unsorted
    // box numbered 1.
    FolderList root;

    void SetUp() override
    {
        AlbumDatabaseTest::SetUp();
        store = std::make_unique<AlbumDatabaseStore>(connection, true);
        photos = std::make_unique<PhotoList>(store.get());
        const QString files = state.dir() + "/Album.Files/";
        photos->setPhotoFolder(files + "Photo/");
        photos->setDraftFolder(files + "Draft/");
        FolderListPtr unsorted = root.Add();
        unsorted->setKey(kUnsortedBoxName);
        unsorted->setFolNumber(1);
    }

    // The photo always gets the key P0000007 and its row is written to the database, which is how
    // reread finds it by file name.
    PhotoPtr addPhoto(Drawings drawings)
    {
        photos->setPhotoPropertyList(infoTemplate(drawings));
        PhotoPtr p = photos->Add();
        p->setKey("P0000007");
        p->setPhotoFileName("P0000007.JPG");
        EXPECT_TRUE(store->AddPhotoData(*p));
        return p;
    }

    // The photo as an album opened again reads it.
    PhotoPtr reread(Drawings drawings)
    {
        PhotoList fresh;
        fresh.setPhotoPropertyList(infoTemplate(drawings));
        PhotoPtr p = fresh.Add();
        SqlStatement st = db().prepare("SELECT * FROM PHOTOT WHERE PhotoFileName='P0000007.JPG'", false);
        EXPECT_TRUE(st.next());
        LoadPhotoFromRow(db(), st, *p, root);
        p->setParent(nullptr);
        return p;
    }

    QString source(const QString& name)
    {
        const QString path = state.dir() + "/" + name;
        fixtures::writeImage(path, fixtures::twoColourImage(40, 30), "JPEG");
        return path;
    }
};

TEST_F(PhotoInfoDatabaseTest, EditedDrawingTextsSurviveAReopen)
{
    const PhotoPtr photo = addPhoto(Drawings::Versioned);
    // Empty hooks and a window never shown: SubOK commits the visit directly, without the close
    // button.
    PhotoPropertyUI w({});
    w.setAlbumKind(true, false, "0");
    w.setPhoto(photo);
    ASSERT_TRUE(w.AddDraft(source("位置図.jpg")));
    ASSERT_TRUE(w.AddDraft(source("平面図.jpg")));
    // Row 1 is the second drawing, 平面図; its title and extra text are edited before the commit.
    w.visit().setCell(1, PhotoPropertyVisit::TitleCol, "平面図（改）");
    w.visit().setCell(1, PhotoPropertyVisit::InfoCol, "縮尺1/500");
    ASSERT_TRUE(w.SubOK());

    const PhotoPtr again = reread(Drawings::Versioned);
    EXPECT_EQ(again->propertyList()->Item("参考図ファイル名002")->text(), "D0000002.JPG");
    EXPECT_EQ(again->propertyList()->Item("参考図タイトル002")->text(), "平面図（改）");
    EXPECT_EQ(again->propertyList()->Item("付加情報予備002")->text(), "縮尺1/500");
    // The first drawing, left unedited, must keep the title taken from its source name.
    EXPECT_EQ(again->propertyList()->Item("参考図タイトル001")->text(), "位置図");
}

TEST_F(PhotoInfoDatabaseTest, DrawingsOfAnAlbumWithoutVersionSurviveAReopen)
{
    const PhotoPtr photo = addPhoto(Drawings::Old);
    PhotoPropertyUI w({});
    w.setAlbumKind(false, false, "0");
    w.setPhoto(photo);
    ASSERT_TRUE(w.AddDraft(source("一.jpg")));
    ASSERT_TRUE(w.AddDraft(source("二.jpg")));
    ASSERT_TRUE(w.SubOK());
    const PhotoPtr again = reread(Drawings::Old);
    EXPECT_EQ(again->propertyList()->Item("参考図1")->text(), "D0000001.JPG");
    EXPECT_EQ(again->propertyList()->Item("参考図2")->text(), "D0000002.JPG");
    // The third old item was never filled, so it reads back empty.
    EXPECT_EQ(again->propertyList()->Item("参考図3")->text(), "");
}

} // namespace attributes_PhotoPropertyTest
using namespace attributes_PhotoPropertyTest;

// The drawing grid marks the row in use in its header: the first row when the grid is filled, then the row of
// the cell the user moves to.
TEST_F(PhotoInfoTest, TheDrawingGridMarksTheRowInUse)
{
    const PhotoPtr photo = addPhoto(1);
    PhotoPropertyUI& w = open(photo);
    // With no drawing rows, no row is marked.
    EXPECT_EQ(w.sprDraft->cells()->RowHeaderMark(), 0);
    ASSERT_TRUE(w.AddDraft(source("位置図.jpg")));
    ASSERT_TRUE(w.AddDraft(source("平面図.jpg")));
    EXPECT_EQ(w.sprDraft->cells()->RowHeaderMark(), w.currentDraftRow());
    // setActiveCell takes the column first, so the mark follows the row moved to: 1, then 2.
    w.sprDraft->setActiveCell(4, 1);
    EXPECT_EQ(w.sprDraft->cells()->RowHeaderMark(), 1);
    w.sprDraft->setActiveCell(3, 2);
    EXPECT_EQ(w.sprDraft->cells()->RowHeaderMark(), 2);
    // Opened again with its drawings: the first row is marked.
    w.cmdClose_Click();
    PhotoPropertyUI& again = open(photo);
    ASSERT_EQ(again.sprDraft->MaxRows(), 2);
    EXPECT_EQ(again.sprDraft->cells()->RowHeaderMark(), 1);
}
