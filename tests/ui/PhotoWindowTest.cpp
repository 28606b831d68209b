// The floating photo window: the design text to the character, the viewer reading what the builder wrote, the
// file types shown, and the placement kept between showings and runs. Photos are JPEGs made in the test.
#include "ui/PhotoWindow.h"
#include "common/Branding.h"
#include "common/PictureFileCheck.h"
#include "platform/SettingsStore.h"
#include "ui/FormHelpers.h"
#include "ui/PhotoViewer.h"

#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace ui_PhotoWindowTest {

// The design text written out by hand for the fixture photo "<folder>P0000001.JPG" at left 20, top 30, 400 × 500.
QString expectedDesign(const QString& folder, const QString& caption)
{
    return QStringLiteral(
               "親フォーム[パネルタブ]\t[パネルタブ]基本デザイン[セクションタブ]\t[セクションタブ]"
               "title=※写真窓<<画像クリックで拡大表示>>;FullRowSelect= True;ControlBox=true;FormBorderStyle=4;"
               "top=30;left=20;height=500;width=400"
               "[パネル改行]\r\n[パネル改行]"
               "イメージ[パネルタブ]\t[パネルタブ]"
               "title=")
        + caption + QStringLiteral(";filename=P0000001.jpg;fullpath=") + folder
        + QStringLiteral("P0000001.jpg;lblBackColor=;width=385;Height=460;ToolTip=画像クリックで拡大表示");
}

class PhotoWindow : public ::testing::Test {
protected:
    testsupport::CleanState state;
    QMainWindow main;
    QString folder; // ends with "/"
    QString photo;  // a JPEG whose extension is in capitals

    void SetUp() override
    {
        folder = state.dir() + QStringLiteral("/Album.Files/Photo/");
        photo = makeJpeg(folder + QStringLiteral("P0000001.JPG"), QSize(1200, 900), Qt::darkGreen);
        main.show();
        setPhotoWindowOwner(&main);
    }

    void TearDown() override
    {
        ClosePhotoWindow();
        setPhotoWindowOwner(nullptr);
    }

    static QString makeJpeg(const QString& path, const QSize& size, const QColor& colour)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "JPEG", 90));
        return path;
    }
};

} // namespace ui_PhotoWindowTest
using namespace ui_PhotoWindowTest;

TEST(PhotoWindowRules, DesignTextToTheCharacterWithAndWithoutAnItemText)
{
    const QString folder = QStringLiteral("/現場/Album.Files/Photo/");
    const QString head = QStringLiteral("【写真窓ボタンのON／OFFで表示・非表示の切替ができます】\r\n");
    EXPECT_EQ(PhotoWindowDesign(folder + QStringLiteral("P0000001.JPG"), QString(), QStringLiteral("掘削状況"),
                                QRect(20, 30, 400, 500)),
              expectedDesign(folder, head + QStringLiteral("掘削状況")));
    EXPECT_EQ(PhotoWindowDesign(folder + QStringLiteral("P0000001.JPG"), QStringLiteral("写真区分"),
                                QStringLiteral("掘削状況"), QRect(20, 30, 400, 500)),
              expectedDesign(folder, head + QStringLiteral("掘削状況(写真区分)")));
    // A stored Windows path: the folder up to its last "\".
    EXPECT_TRUE(PhotoWindowDesign(QStringLiteral("C:\\現場\\Photo\\P0000001.JPG"), QString(), QString(),
                                  QRect(20, 30, 400, 500))
                    .contains(QStringLiteral(";filename=P0000001.jpg;fullpath=C:\\現場\\Photo\\P0000001.jpg;")));
}

TEST(PhotoWindowRules, PlacementAndFileTypes)
{
    EXPECT_EQ(PhotoWindowPlacement(QRect(-300, 50, 100, 800)), QRect(20, 50, 400, 800));
    EXPECT_EQ(PhotoWindowPlacement(QRect(10, -1, 640, 399)), QRect(10, 20, 640, 400));
    EXPECT_EQ(PhotoWindowPlacement(QRect(0, 0, 400, 400)), QRect(0, 0, 400, 400));
    for (const char* shown : {"bmp", "tiff", "jpeg", "jpg", "JPG", "ico", "gif", "png"})
        EXPECT_TRUE(IsPhotoWindowType(QLatin1String(shown))) << shown;
    for (const char* refused : {"tif", "rtf", "psd", "", "jpgx"})
        EXPECT_FALSE(IsPhotoWindowType(QLatin1String(refused))) << refused;
}

// The viewer reads what ShowPhotoWindow builds: the caption and the file it shows are those of the design text.
TEST_F(PhotoWindow, TheViewerShowsWhatTheDesignTextNames)
{
    ASSERT_TRUE(ShowPhotoWindow(photo, QStringLiteral("工種"), QStringLiteral("配筋検査")));
    PhotoViewer* viewer = PhotoWindowViewer();
    ASSERT_TRUE(viewer);
    const QString design =
        PhotoWindowDesign(photo, QStringLiteral("工種"), QStringLiteral("配筋検査"), viewer->placement());
    EXPECT_EQ(viewer->title(),
              QStringLiteral("【写真窓ボタンのON／OFFで表示・非表示の切替ができます】\r\n配筋検査(工種)"));
    EXPECT_EQ(viewer->imagePath(), folder + QStringLiteral("P0000001.jpg"));
    EXPECT_TRUE(design.contains(QStringLiteral(";fullpath=") + viewer->imagePath() + QLatin1Char(';')));
    EXPECT_TRUE(design.contains(QStringLiteral("title=") + viewer->title() + QStringLiteral(";filename=")));
    // The file is found whatever the case of its extension, and decoded no larger than the window.
    ASSERT_FALSE(viewer->image().isNull());
    EXPECT_LE(viewer->image().width(), viewer->width());
    EXPECT_LE(viewer->image().height(), viewer->height());
    EXPECT_TRUE(viewer->isVisible());
    // A tool window above the main window.
    EXPECT_TRUE(viewer->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(viewer->parentWidget(), &main);
}

TEST_F(PhotoWindow, TifIsRefusedAndTiffShown)
{
    const QString tif = folder + QStringLiteral("D0000001.tif");
    const QString tiff = folder + QStringLiteral("D0000002.tiff");
    QImage drawing(300, 200, QImage::Format_Mono);
    drawing.fill(1);
    ASSERT_TRUE(drawing.save(tif, "TIFF"));
    ASSERT_TRUE(drawing.save(tiff, "TIFF"));
    EXPECT_FALSE(ShowPhotoWindow(tif, QString(), QStringLiteral("参考図")));
    EXPECT_FALSE(PhotoWindowViewer());
    EXPECT_TRUE(ShowPhotoWindow(tiff, QString(), QStringLiteral("参考図")));
    ASSERT_TRUE(PhotoWindowViewer());
    EXPECT_TRUE(PhotoWindowViewer()->isVisible());
}

TEST_F(PhotoWindow, ClosingWithoutAWindowDoesNothing)
{
    ClosePhotoWindow();
    EXPECT_FALSE(PhotoWindowViewer());
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    ClosePhotoWindow();
    EXPECT_FALSE(PhotoWindowViewer());
    ClosePhotoWindow();
    EXPECT_FALSE(PhotoWindowViewer());
}

// Moved and resized, closed, shown again for another photo: the window comes back where the user left it, in this
// run and the next.
TEST_F(PhotoWindow, TheWindowComesBackWhereTheUserLeftIt)
{
    const QString second = makeJpeg(folder + QStringLiteral("P0000002.JPG"), QSize(800, 600), Qt::darkBlue);
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("一枚目")));
    const QRect left(140, 90, 520, 610);
    PhotoWindowViewer()->setPlacement(left); // the user moves and resizes it
    ClosePhotoWindow();
    EXPECT_EQ(StoredPhotoWindowPlacement(), left);

    ASSERT_TRUE(ShowPhotoWindow(second, QString(), QStringLiteral("二枚目")));
    EXPECT_EQ(PhotoWindowViewer()->placement(), left);
    EXPECT_EQ(PhotoWindowViewer()->imagePath(), folder + QStringLiteral("P0000002.jpg"));

    // Shown again while open: it stays where it is.
    PhotoWindowViewer()->setPlacement(QRect(60, 70, 450, 420));
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("一枚目")));
    EXPECT_EQ(PhotoWindowViewer()->placement(), QRect(60, 70, 450, 420));
}

TEST_F(PhotoWindow, APlacementStoredOffTheScreenToTheLeftComesBackAtLeft20)
{
    platform::SettingsStore(RegistryAppName())
        .write(kSystemSection, kPhotoWindowPlacementValue, QStringLiteral("-500,40,600,300"));
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    EXPECT_EQ(PhotoWindowViewer()->placement(), QRect(20, 40, 600, 400));
}

// Under a real window manager, which frames the window after the program placed it: shown again and again, by every
// way the window goes and comes back, its frame stands where the user left it, its title bar on the screen. Runs with
// the xcb platform under a window manager (tests/ui/under-window-manager.sh); skipped elsewhere.
TEST_F(PhotoWindow, ItsFrameStandsWhereTheUserLeftItUnderARealWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform under a window manager";
    PlaceWindowsOnShow(); // as the program places its windows
    main.setGeometry(200, 150, 900, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Shown and framed: the window system's frame (as it measures it) has its title bar above the inside, and the
    // window system puts the frame at `place`. The frame as it stands.
    const auto shownFramed = [](QPoint place) {
        PhotoViewer* v = PhotoWindowViewer();
        EXPECT_TRUE(v && QTest::qWaitForWindowExposed(v));
        EXPECT_TRUE(QTest::qWaitFor([v] { return v->windowHandle()->frameMargins().top() > 0; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([v, place] { return v->windowHandle()->frameGeometry().topLeft() == place; }, 5000))
            << "at " << v->windowHandle()->frameGeometry().x() << "," << v->windowHandle()->frameGeometry().y()
            << " for " << place.x() << "," << place.y();
        return v->windowHandle()->frameGeometry();
    };
    struct Way {
        const char* name;
        std::function<void()> between; // what happens to the window between two shows
    };
    const Way ways[] = {
        {"closed, as the windows opening close it", [] { ClosePhotoWindow(); }},
        {"closed by its title bar's close button", [] { PhotoWindowViewer()->close(); }},
        {"left open, shown for the next photo", [] {}},
    };
    const QPoint userPlace(230, 170);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The place a run before this one kept.
        ClosePhotoWindow();
        platform::SettingsStore(RegistryAppName())
            .write(kSystemSection, kPhotoWindowPlacementValue, QStringLiteral("99,61,480,400"));
        QPoint expected(99, 61);
        for (int show = 1; show <= 10; ++show) {
            SCOPED_TRACE("show " + std::to_string(show));
            ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真%1").arg(show)));
            const QRect frame = shownFramed(expected);
            EXPECT_EQ(PhotoWindowViewer()->size(), QSize(480, 400));
            const QRect screen = PhotoWindowViewer()->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(frame.topLeft()) && screen.contains(frame.topRight()));
            if (show == 5) {
                // The user puts it elsewhere: from now on it comes back there.
                PhotoWindowViewer()->move(userPlace);
                shownFramed(userPlace);
                expected = userPlace;
            }
            way.between();
        }
        ClosePhotoWindow();
        EXPECT_EQ(StoredPhotoWindowPlacement(), QRect(userPlace, QSize(480, 400)));
    }
    // A place kept with the title bar above the screen comes back with its frame on the screen.
    ClosePhotoWindow();
    platform::SettingsStore(RegistryAppName())
        .write(kSystemSection, kPhotoWindowPlacementValue, QStringLiteral("97,-17,480,400"));
    ASSERT_TRUE(ShowPhotoWindow(photo, QString(), QStringLiteral("写真")));
    shownFramed(QPoint(97, 20));
}

// A photo of a received album whose file is a symbolic link to one of the user's own pictures: the viewer shows
// nothing of it, but the photo's name and why in its place. A link that stays in the album is followed as before.
TEST_F(PhotoWindow, APhotoLinkedOutOfTheAlbumIsNamedNotShown)
{
    const QString own = makeJpeg(state.dir() + QStringLiteral("/私物/日記.jpg"), QSize(800, 600), Qt::red);
    const QString out = folder + QStringLiteral("P0000002.JPG");
    const QString in = folder + QStringLiteral("P0000003.JPG");
    ASSERT_TRUE(QFile::link(own, out));
    ASSERT_TRUE(QFile::link(photo, in));
    ASSERT_TRUE(ShowPhotoWindow(out, QString(), QStringLiteral("受け取った写真")));
    PhotoViewer* viewer = PhotoWindowViewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->image().isNull());
    EXPECT_TRUE(viewer->shownText().contains(QDir::toNativeSeparators(out))) << viewer->shownText().toStdString();
    EXPECT_TRUE(viewer->shownText().contains(kLeadsOutOfAlbumText));

    ASSERT_TRUE(ShowPhotoWindow(in, QString(), QStringLiteral("同じアルバムの写真")));
    ASSERT_FALSE(viewer->image().isNull());
    EXPECT_EQ(viewer->shownText(), QString());
    const QRgb centre = viewer->image().pixel(viewer->image().width() / 2, viewer->image().height() / 2);
    EXPECT_LT(qRed(centre), 80); // the album's dark green photo, not the user's red one
}

TEST(PhotoViewerDecode, AnImageIsDecodedToFitTheBox)
{
    testsupport::CleanState state;
    const QString path = state.dir() + QStringLiteral("/large.jpg");
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(path, "JPEG", 80));
    const QImage fitted = DecodeImageToFit(path, QSize(400, 400));
    EXPECT_EQ(fitted.size(), QSize(400, 300));
    EXPECT_TRUE(DecodeImageToFit(state.dir() + QStringLiteral("/missing.jpg"), QSize(400, 400)).isNull());
}
