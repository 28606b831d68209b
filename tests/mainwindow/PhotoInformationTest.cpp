// The photo information window as the main window opens it: the photo list's command on a photo of a new album, a
// drawing registered and its texts edited, the title changed, "閉じる"; then the album closed with saving and opened
// again keeps all of it.
#include "AlbumLifecycleFixture.h"

#include "album/Album.h"
#include "album/PhotoList.h"
#include "attributes/PhotoPropertyUI.h"
#include "photolist/ListPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>

TEST_F(AlbumLifecycle, PhotoInformationCommitsWhatTheAlbumKeeps)
{
    const QString site = dir + QStringLiteral("/現場P.qma");
    menuSteps << newAlbum(site);
    // Anything other than reaching the main loop, with the queued new-album step answered, ends
    // the test here.
    ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
    QDir().mkpath(dir + QStringLiteral("/in"));
    const QString jpeg = dir + QStringLiteral("/in/shot.jpg");
    const QString drawing = dir + QStringLiteral("/in/位置図.jpg");
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The same 64 × 48 picture is saved twice: one copy becomes the photo, the other the drawing
    // registered later.
    ASSERT_TRUE(image.save(jpeg, "JPG"));
    ASSERT_TRUE(image.save(drawing, "JPG"));
    const PhotoPtr photo = window->photoListManager()->AddPhotoFromFile(jpeg);
    ASSERT_TRUE(photo);
    // The key is kept so the photo can be looked up again in the album after it is reopened.
    const QString key = photo->key();

    QString caption;
    bool registered = false;
    // The information window is modal, so its steps run from a zero-delay timer that fires inside
    // Command_EditPhotoProperty below; the captured locals are read only after that call returns.
    QTimer::singleShot(0, [&] {
        auto* info = qobject_cast<PhotoPropertyUI*>(QApplication::activeModalWidget());
        // With no PhotoPropertyUI open, `registered` stays false and the assertion after the call
        // fails.
        if (!info)
            return;
        caption = info->windowTitle();
        info->visit().clone()->Item(QStringLiteral("写真タイトル"))->setValue(QStringLiteral("床掘状況"));
        info->setRegisterMode(QStringLiteral("FilterSankozu"));
        registered = info->AddDraft(drawing);
        // Row 0 is the drawing just added; after reopening, its cells are read back as 参考図タイトル001
        // and 付加情報予備001.
        info->visit().setCell(0, PhotoPropertyVisit::TitleCol, QStringLiteral("位置図（改）"));
        info->visit().setCell(0, PhotoPropertyVisit::InfoCol, QStringLiteral("縮尺1/500"));
        info->cmdClose_Click();
    });
    window->ocxListPhotoFolder()->Command_EditPhotoProperty(photo, QString());
    ASSERT_TRUE(registered) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(caption, QStringLiteral("写真情報 (") + photo->PhotoFileName() + QLatin1Char(')'));
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), QStringLiteral("床掘状況"));

    // The queued Yes answers the close, so the edits are saved before the album is opened again.
    seam.answer(MsgResult::Yes);
    ASSERT_TRUE(window->Command_FileClose());
    window->Command_FileOpen(site);
    ASSERT_TRUE(window->isAlbumOpen());
    const PhotoPtr again = window->album()->photoList()->Item(key);
    ASSERT_TRUE(again);
    auto value = [&again](const char* item) { return again->propertyList()->Item(QString::fromUtf8(item))->text(); };
    EXPECT_EQ(value("写真タイトル"), QStringLiteral("床掘状況"));
    // The drawing is stored under the album's own name, while its original name is kept in a
    // separate item.
    EXPECT_EQ(value("参考図ファイル名001"), QStringLiteral("D0000001.JPG"));
    EXPECT_EQ(value("参考図ファイル日本語名001"), QStringLiteral("位置図.jpg"));
    EXPECT_EQ(value("参考図タイトル001"), QStringLiteral("位置図（改）"));
    EXPECT_EQ(value("付加情報予備001"), QStringLiteral("縮尺1/500"));
    // DraftFolder() is joined to the name directly, so it must end with a separator.
    EXPECT_TRUE(QFileInfo(again->Parent()->DraftFolder() + QStringLiteral("D0000001.JPG")).isFile());
}
