// The blackboard search as the program runs it: initialised at start-up, switched by "黒板自動取得", run after each
// photo taken in from a file; and the blackboard and file-properties windows opened from the photo information
// window.
#include "AlbumLifecycleFixture.h"

#include "album/PhotoList.h"
#include "attributes/PhotoPropertyUI.h"
#include "common/AppState.h"
#include "exchange/BlackboardSearch.h"
#include "exchange/fBoard.h"
#include "exchange/frm_FileProperty.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/BoardRecogniser.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Writes a small bitmap for every search.
class WritingRecogniser : public platform::BoardRecogniser {
public:
    qint16 Init_Cluster(const QString&, platform::RecogniserData&) override { return 0; }
    qint16 Board_QueryImage(const QString&, const QString& bitmap, platform::RecogniserData&) override
    {
        QImage board(40, 30, QImage::Format_RGB32);
        board.fill(Qt::darkGreen);
        return board.save(bitmap, "BMP") ? 0 : 9;
    }
};

// The texts of the trace log's lines (after the time and ":").
QStringList logLines()
{
    QStringList out;
    const QString text = platform::fromCp932(testsupport::readFile(Glob().DataFolder + "/OVDOLOG.LOG"));
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
        out << line.section(':', 3);
    return out;
}

} // namespace

// Without a recogniser (the stand-in fails at start-up) the search is not offered and never runs: no "Board"
// folder, no log line per photo.
TEST_F(AlbumLifecycle, WithoutARecogniserTheBlackboardSearchIsNotOffered)
{
    const QString site = dir + QStringLiteral("/現場B.qma");
    menuSteps << newAlbum(site);
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    // The stand-in recogniser failed at start-up, which is logged.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Init_Clusterに失敗しました-1"))) << logLines().join('|').toStdString();
    const QString board = filesFolder(site) + QStringLiteral("/Board");
    QDir(board).removeRecursively();
    QAction* item = window->menuItem(QStringLiteral("mnuFileBoard"));
    ASSERT_TRUE(item && item->isCheckable());
    EXPECT_FALSE(item->isEnabled());
    item->trigger();
    setBoardSearchEnabled(true); // even a stored "on" runs nothing
    const qsizetype before = logLines().size();
    ASSERT_TRUE(window->photoListManager()->AddPhotoFromFile(writeShot()));
    EXPECT_FALSE(QFileInfo::exists(board));
    EXPECT_EQ(logLines().mid(before), QStringList());
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();
    setBoardSearchEnabled(false);
}

// With a recogniser ready the search follows its setting at intake.
TEST_F(AlbumLifecycle, TheBlackboardSearchFollowsItsSettingAtIntake)
{
    const QString site = dir + QStringLiteral("/現場R.qma");
    menuSteps << newAlbum(site);
    platform::setBoardRecogniser(std::make_shared<WritingRecogniser>());
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    const QString board = filesFolder(site) + QStringLiteral("/Board");
    QDir(board).removeRecursively();
    const QString jpeg = writeShot();
    QAction* item = window->menuItem(QStringLiteral("mnuFileBoard"));
    ASSERT_TRUE(item && item->isEnabled());
    ASSERT_FALSE(item->isChecked());
    EXPECT_FALSE(BoardSearchEnabled());
    ASSERT_TRUE(window->photoListManager()->AddPhotoFromFile(jpeg));
    EXPECT_FALSE(QFileInfo::exists(board));

    item->trigger();
    EXPECT_TRUE(BoardSearchEnabled());
    const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(jpeg);
    ASSERT_TRUE(photo);
    EXPECT_TRUE(QFileInfo(board + QLatin1Char('/') + photo->key() + ".BMP").isFile());
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join('|').toStdString();

    item->trigger();
    EXPECT_FALSE(BoardSearchEnabled());
    platform::setBoardRecogniser(nullptr);
}

TEST_F(AlbumLifecycle, ThePhotoInformationWindowOpensTheBlackboardAndPropertyWindows)
{
    const QString site = dir + QStringLiteral("/現場W.qma");
    menuSteps << newAlbum(site);
    platform::setBoardRecogniser(std::make_shared<WritingRecogniser>());
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    window->menuItem(QStringLiteral("mnuFileBoard"))->trigger();
    const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(writeShot());
    platform::setBoardRecogniser(nullptr);
    window->menuItem(QStringLiteral("mnuFileBoard"))->trigger();
    ASSERT_TRUE(photo);
    EXPECT_EQ(ConvBoardFName(*photo), filesFolder(site) + QStringLiteral("/Board/") + photo->key() + ".BMP");
    EXPECT_TRUE(QFileInfo(ConvBoardFName(*photo)).isFile());

    bool boardEnabled = false;
    bool propertyEnabled = false;
    int boardImage = -1;
    QString fileName;
    QTimer::singleShot(0, [&] {
        auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
        if (!info)
            return;
        boardEnabled = info->cmdBoard->isEnabled();
        propertyEnabled = info->mnuProperty->isEnabled();
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<fBoard*>(QApplication::activeModalWidget())) {
                boardImage = w->Check_Image();
                w->cmdClose->click();
            }
        });
        info->cmdBoard->click();
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<frm_FileProperty*>(QApplication::activeModalWidget())) {
                fileName = w->txt_FileName->text();
                w->cmd_Close->click();
            }
        });
        info->mnuProperty->trigger();
        info->cmdClose_Click();
    });
    window->ocxListPhotoFolder()->Command_EditPhotoProperty(photo, QString());
    EXPECT_TRUE(boardEnabled);
    EXPECT_TRUE(propertyEnabled);
    EXPECT_EQ(boardImage, 0);
    EXPECT_EQ(fileName, photo->PhotoFileName());
    // The photo list's "プロパティ表示" has its window too.
    EXPECT_TRUE(window->ocxListPhotoFolder()->isCommandAvailable(QStringLiteral("mnuProperty")));
}
