// The blackboard search and its window: the recogniser's start-up and its log lines, the image path of a photo, and
// the window's search, deletion and fitting - with the stand-in recogniser (which fails every call) and with a fake
// that writes a bitmap.
#include "album/Photo.h"
#include "album/PropertyList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "exchange/BlackboardImage.h"
#include "exchange/BlackboardSearch.h"
#include "exchange/fBoard.h"
#include "platform/BoardRecogniser.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace exchange_BlackboardTest {

// Writes a bitmap of `size` for every search and records what it was handed.
class FakeRecogniser : public platform::BoardRecogniser {
public:
    QSize size{400, 100};
    qint16 result = 0;
    bool write = true;
    QString dataFolder;
    qint32 firstValueAtInit = 0;
    QStringList searches; // "image>bitmap"

    qint16 Init_Cluster(const QString& folder, platform::RecogniserData& data) override
    {
        dataFolder = folder;
        firstValueAtInit = data.firstValue();
        return result;
    }
    qint16 Board_QueryImage(const QString& image, const QString& bitmap, platform::RecogniserData&) override
    {
        searches << image + ">" + bitmap;
        if (write && result == 0) {
            QImage board(size, QImage::Format_RGB32);
            board.fill(Qt::darkGreen);
            board.save(bitmap, "BMP");
        }
        return result;
    }
};

class BlackboardTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString files; // the album's files folder
    std::shared_ptr<FakeRecogniser> fake;

    void SetUp() override
    {
        Glob().DataFolder = state.dir() + "/data";
        QDir().mkpath(Glob().DataFolder);
        platform::setProgramFolder(state.dir() + "/prog");
        files = state.dir() + "/現場.Files";
        QDir().mkpath(files + "/Photo");
        writeImage(files + "/Photo/P0000012.JPG", {64, 48});
    }
    void TearDown() override { platform::setBoardRecogniser(nullptr); }

    void useFake()
    {
        fake = std::make_shared<FakeRecogniser>();
        platform::setBoardRecogniser(fake);
    }
    static void writeImage(const QString& path, const QSize& size)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        ASSERT_TRUE(image.save(path));
    }
    // The texts of the trace log's lines (after the time and ":").
    QStringList logLines() const
    {
        QStringList out;
        const QString text = platform::fromCp932(testsupport::readFile(Glob().DataFolder + "/OVDOLOG.LOG"));
        for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
            out << line.section(':', 3);
        return out;
    }
    std::unique_ptr<fBoard> window()
    {
        return std::make_unique<fBoard>(files + "/Photo/P0000012.JPG", files + "/Photo/", "P0000012");
    }
};

TEST_F(BlackboardTest, TheStartUpInitialisesTheRecogniserAndSwitchesTheSearchOff)
{
    setBoardSearchEnabled(true);
    EXPECT_FALSE(B_Init_Cluster());
    EXPECT_FALSE(BoardClusterLoaded());
    EXPECT_FALSE(BoardSearchEnabled());
    EXPECT_EQ(BoardRecogniserData().firstValue(), -1);
    EXPECT_EQ(logLines(), QStringList{"Init_Clusterに失敗しました-1"});

    useFake();
    EXPECT_TRUE(B_Init_Cluster());
    EXPECT_TRUE(BoardClusterLoaded());
    EXPECT_EQ(fake->dataFolder, state.dir() + "/prog/bdata/");
    EXPECT_EQ(fake->firstValueAtInit, -1);
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(BlackboardTest, TheSearchAtIntakeRunsOnlyWhileSwitchedOn)
{
    const QString source = state.dir() + "/in/shot.jpg";
    writeImage(source, {64, 48});
    struct Case {
        const char* name;
        bool fake;
        bool enabled;
        bool folder;    // the "Board" folder exists afterwards
        bool bitmap;    // "P0000012.BMP" was written
        QStringList log;
    };
    // The recogniser is started as at start-up; without one ready the search is never run: no folder, no log line.
    const Case cases[] = {
        {"off", true, false, false, false, {}},
        {"on, no recogniser ready (the stand-in)", false, true, false, false, {}},
        {"on, a recogniser that finds it", true, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(files + "/Board").removeRecursively();
        if (c.fake)
            useFake();
        else
            platform::setBoardRecogniser(nullptr);
        EXPECT_EQ(B_Init_Cluster(), c.fake);
        QFile::remove(Glob().DataFolder + "/OVDOLOG.LOG");
        setBoardSearchEnabled(c.enabled);
        B_QueryImage("P0000012", source, files + "/Photo/");
        EXPECT_EQ(QFileInfo(files + "/Board").isDir(), c.folder);
        EXPECT_EQ(QFileInfo(files + "/Board/P0000012.BMP").isFile(), c.bitmap);
        EXPECT_EQ(logLines(), c.log);
        if (c.fake && c.enabled)
            EXPECT_EQ(fake->searches, QStringList{source + ">" + files + "/Board/P0000012.BMP"});
        EXPECT_TRUE(seam.texts().isEmpty());
    }
    setBoardSearchEnabled(false);
}

TEST_F(BlackboardTest, ThePathOfAPhotosImageIsFoundWhateverItsCase)
{
    struct Case {
        const char* name;
        QString folder;   // the photo folder as stored
        QString existing; // the image file there is ("" none)
        QString expected;
    };
    const Case cases[] = {
        {"none yet", files + "/Photo/", "", files + "/Board/P0000012.BMP"},
        {"a stored Windows folder", QString(files + "\\Photo\\").replace('/', '\\'), "", files + "/Board/P0000012.BMP"},
        {"written in lower case", files + "/Photo/", "p0000012.bmp", files + "/Board/p0000012.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(files + "/Board").removeRecursively();
        if (!c.existing.isEmpty())
            writeImage(files + "/Board/" + c.existing, {8, 8});
        Photo photo;
        auto list = std::make_shared<PropertyList>();
        list->Add()->setKey("写真ファイル名");
        photo.setPropertyList(list);
        photo.setKey("P0000012");
        photo.setPhotoFolder(c.folder);
        photo.setPhotoFileName("P0000012.JPG");
        EXPECT_EQ(ConvBoardFName(photo), c.expected);
    }
    // A photo without its attribute list has no file name: the error is shown, the path is "".
    Photo unnamed;
    EXPECT_EQ(ConvBoardFName(unnamed), "");
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().endsWith("(ConvBoardFName)")) << seam.texts().first().toStdString();
}

TEST_F(BlackboardTest, TheWindowShowsWhatASearchFinds)
{
    useFake();
    auto w = window();
    EXPECT_EQ(w->windowTitle(), "黒板検索");
    EXPECT_EQ(w->Check_Image(), -1);
    EXPECT_FALSE(QFileInfo(files + "/Board").exists());

    w->cmdQuery->click();
    EXPECT_EQ(w->Check_Image(), 0);
    ASSERT_FALSE(w->LEAD1->pixmap().isNull());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().text, "黒板画像の検索が完了しました");
    EXPECT_EQ(seam.messages().first().title, "黒板検索確認");
    EXPECT_EQ(fake->searches, QStringList{files + "/Photo/P0000012.JPG>" + files + "/Board/P0000012.BMP"});

    // A search that fails says nothing, logs its code and keeps the image shown.
    seam.clear();
    fake->result = 7;
    w->cmdQuery->click();
    EXPECT_EQ(w->Check_Image(), 0);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_EQ(logLines(), QStringList{"黒板検索に失敗しました-7"});

    // A search that succeeds without writing an image says nothing either.
    QFile::remove(files + "/Board/P0000012.BMP");
    fake->result = 0;
    fake->write = false;
    w->cmdQuery->click();
    EXPECT_TRUE(seam.texts().isEmpty());

    // A window opened on a photo with an image shows it at once, found whatever its case.
    writeImage(files + "/Board/p0000012.bmp", {40, 30});
    EXPECT_EQ(window()->Check_Image(), 0);
}

TEST_F(BlackboardTest, DeletingAsksFirstAndNeedsAnImage)
{
    struct Case {
        const char* name;
        bool image;
        std::optional<MsgResult> answer;
        QStringList texts;
        bool kept;
    };
    const Case cases[] = {
        {"no image: said so, nothing asked", false, std::nullopt, {"黒板画像はありません"}, false},
        {"No keeps it", true, MsgResult::No, {"黒板画像を削除しますか？"}, true},
        {"Yes deletes it", true, MsgResult::Yes, {"黒板画像を削除しますか？"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        QDir(files + "/Board").removeRecursively();
        if (c.image)
            writeImage(files + "/Board/P0000012.BMP", {40, 30});
        auto w = window();
        if (c.answer)
            seam.answer(*c.answer);
        w->cmdDel->click();
        EXPECT_EQ(seam.texts(), c.texts);
        if (c.answer) {
            EXPECT_EQ(seam.messages().first().title, "黒板削除確認");
            EXPECT_EQ(seam.messages().first().style, MB::YesNo | MB::Exclamation);
        }
        EXPECT_EQ(QFileInfo(files + "/Board/P0000012.BMP").isFile(), c.kept);
        EXPECT_EQ(w->Check_Image(), c.kept ? 0 : -1);
    }
}

TEST_F(BlackboardTest, TheImageKeepsItsShapeInTheView)
{
    struct Case {
        QSize view;
        QSize image;
        QRect expected;
    };
    const Case cases[] = {
        {{313, 289}, {400, 100}, {0, 0, 313, 78}},  // wide: the view's width
        {{313, 289}, {100, 400}, {0, 0, 72, 289}},  // tall: the view's height
        {{313, 289}, {313, 289}, {0, 0, 313, 289}}, // the view's own shape
        {{313, 289}, {40, 30}, {0, 0, 313, 235}},   // small images are enlarged
        {{313, 289}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height());
        EXPECT_EQ(BlackboardImage::FitRect(c.view, c.image), c.expected);
    }

    useFake();
    auto w = window();
    w->cmdQuery->click();
    const QPixmap shown = w->LEAD1->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0, 0.1);
    EXPECT_LE(shown.width(), w->LEAD1->contentsRect().width());
}

TEST_F(BlackboardTest, AMissingImageFileIsNamed)
{
    auto w = window();
    EXPECT_EQ(w->Load_Image(files + "/Board/gone.BMP "), -1);
    EXPECT_EQ(seam.texts(), QStringList{"イメージファイル " + files + "/Board/gone.BMP がありません"});
}

} // namespace exchange_BlackboardTest
using namespace exchange_BlackboardTest;
