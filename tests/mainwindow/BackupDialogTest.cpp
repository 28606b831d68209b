// The album backup dialog, offscreen: its states over the ways and media options, the size labels, its refusals
// (each with nothing written) and the backups it starts, on small albums made on disk in the test.
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "mainwindow/BackupDialogRules.h"
#include "mainwindow/frm_Backup.h"
#include "platform/Paths.h"

#include "EnvVar.h"
#include "TestSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace mainwindow_BackupDialogTest {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

class BackupDialog : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString album;  // the open album (".qma")
    QString target; // an empty folder
    QString drive;  // a mount point stand-in
    DbHandle openDatabase; // the open album's connection
    std::unique_ptr<frm_Backup> dialog;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        setDriveFreeSpaceProbe([](const QString&) { return qint64(1) << 40; });
        album = makeAlbum(state.dir() + QStringLiteral("/現場/Album.qma"), false);
        target = state.dir() + QStringLiteral("/控え");
        drive = state.dir() + QStringLiteral("/mnt/usb");
        QDir().mkpath(target);
        QDir().mkpath(drive);
        ASSERT_TRUE(ConnectDB(AlbumDatabasePath(album, false), openDatabase, album));
        dialog = std::make_unique<frm_Backup>([this] { return BackupSource{album, &openDatabase}; });
        dialog->setDrives({state.dir(), drive});
        dialog->setFolder(target);
    }

    void TearDown() override
    {
        dialog.reset();
        openDatabase.reset();
        setDriveFreeSpaceProbe({});
    }

    // An album on disk: the album file, its files folder with one photo and its thumbnail, and a database from the
    // built template with the unsorted box and the photo's row.
    static QString makeAlbum(const QString& file, bool general)
    {
        testsupport::writeFile(file, "<Album/>");
        const QString files = AlbumFilesFolder(file, general) + QLatin1Char('/');
        testsupport::writeFile(files + QStringLiteral("Photo/P0000001.JPG"), QByteArray(2000, 'p'));
        testsupport::writeFile(files + QStringLiteral("Stamp/P0000001.BMP"), QByteArray(100, 's'));
        EXPECT_TRUE(CreateAlbumDatabase(AlbumDatabasePath(file, general)));
        DbHandle db;
        EXPECT_TRUE(ConnectDB(AlbumDatabasePath(file, general), db));
        if (db) {
            db->execute(QStringLiteral("INSERT INTO FOLDERT (FolderNo,FolderMei,FolderType,ParentNo,POrder) VALUES "
                                       "(1,'未整理箱','Temp',-1,1)"));
            db->execute(QStringLiteral(
                "INSERT INTO PHOTOT (PhotoNo,FolderNo,PListNo,PhotoFileName) VALUES (1,1,1,'P0000001.JPG')"));
        }
        return file;
    }

    void chooseWay(BackupWay way) { dialog->opt_BackWay->button(int(way))->click(); }
    void choosePlacement(MediaPlacement placement) { dialog->opt_BackUp->button(int(placement))->click(); }
    bool placementEnabled() const
    {
        const auto buttons = dialog->opt_BackUp->buttons();
        return std::all_of(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return b->isEnabled(); });
    }
};

} // namespace mainwindow_BackupDialogTest
using namespace mainwindow_BackupDialogTest;

TEST(BackupDialogRules, ControlsFollowTheWayAndThePlacement)
{
    const struct {
        BackupWay way;
        MediaPlacement placement;
        BackupControls controls; // media list, size, placement options, folder chooser shown
    } cases[] = {
        {BackupWay::Whole, MediaPlacement::AllInFolder, {false, false, false, true}},
        {BackupWay::Whole, MediaPlacement::OneAfterAnother, {false, false, false, true}},
        {BackupWay::ByMedium, MediaPlacement::AllInFolder, {true, false, true, true}},
        {BackupWay::ByMedium, MediaPlacement::OneAfterAnother, {true, false, true, false}},
        {BackupWay::BySize, MediaPlacement::AllInFolder, {false, true, true, true}},
        {BackupWay::BySize, MediaPlacement::OneAfterAnother, {false, true, true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupControlsFor(c.way, c.placement), c.controls) << int(c.way) << int(c.placement);
    // A split way selects the folder placement; the whole backup keeps what was selected.
    EXPECT_EQ(PlacementAfterChoosing(BackupWay::ByMedium, MediaPlacement::OneAfterAnother),
              MediaPlacement::AllInFolder);
    EXPECT_EQ(PlacementAfterChoosing(BackupWay::Whole, MediaPlacement::OneAfterAnother),
              MediaPlacement::OneAfterAnother);
}

TEST(BackupDialogRules, SizeLabelsAndTypedSplitSizes)
{
    EXPECT_EQ(SetlblCaption(1, 0), QStringLiteral("アルバムサイズ：　0 MB"));
    EXPECT_EQ(SetlblCaption(2, 1.5 * 1024 * 1024), QStringLiteral("ドライブ空き容量：　1.5 MB"));
    EXPECT_EQ(SetlblCaption(1, 12345678), QStringLiteral("アルバムサイズ：　11.77 MB"));
    EXPECT_EQ(SetlblCaption(2, 4589617152.0), QStringLiteral("ドライブ空き容量：　4377 MB"));
    EXPECT_EQ(SetlblCaption(1, -1), QStringLiteral("アルバムサイズ：　0 MB"));

    const struct {
        const char* text;
        double bytes; // 0: refused
    } sizes[] = {{"5", 5 * 1048576.0}, {" 650 ", 650 * 1048576.0}, {"4", 0}, {"abc", 0}, {"", 0}, {"-10", 0}};
    for (const auto& s : sizes) {
        const auto bytes = SplitCapacityFromText(QString::fromUtf8(s.text));
        EXPECT_EQ(bytes.value_or(0), s.bytes) << s.text;
    }
}

// The dialog as a table over the three ways and the two media options: the enabled controls and the target shown.
TEST_F(BackupDialog, StatesFollowTheWayAndTheMediaOption)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("アルバム　バックアップ"));
    EXPECT_EQ(dialog->lbl_Org->text(), album);
    EXPECT_TRUE(dialog->cmb_Backup->isEnabled());
    EXPECT_EQ(dialog->cboMedia->count(), 6);
    EXPECT_EQ(dialog->cboMedia->currentIndex(), -1);
    EXPECT_EQ(dialog->MediaCapacity(), 0);

    const struct {
        BackupWay way;
        MediaPlacement placement;
        bool media;
        bool size;
        bool placements;
        bool targetIsDrive;
    } cases[] = {
        {BackupWay::ByMedium, MediaPlacement::OneAfterAnother, true, false, true, true},
        {BackupWay::ByMedium, MediaPlacement::AllInFolder, true, false, true, false},
        {BackupWay::BySize, MediaPlacement::OneAfterAnother, false, true, true, true},
        {BackupWay::BySize, MediaPlacement::AllInFolder, false, true, true, false},
        {BackupWay::Whole, MediaPlacement::OneAfterAnother, false, false, false, false},
        {BackupWay::Whole, MediaPlacement::AllInFolder, false, false, false, false},
    };
    dialog->Drive1->setCurrentIndex(1); // the folder list goes to the drive; the folder is chosen again below
    dialog->setFolder(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.way) << " " << int(c.placement));
        chooseWay(c.way);
        if (c.way != BackupWay::Whole)
            EXPECT_EQ(dialog->opt_BackUp->checkedId(), int(MediaPlacement::AllInFolder));
        else
            dialog->opt_BackUp->button(int(c.placement))->setChecked(true);
        if (c.way != BackupWay::Whole)
            choosePlacement(c.placement);
        EXPECT_EQ(dialog->cboMedia->isEnabled(), c.media);
        EXPECT_EQ(dialog->txt_DSize->isEnabled(), c.size);
        EXPECT_EQ(placementEnabled(), c.placements);
        EXPECT_EQ(dialog->target(), c.targetIsDrive ? drive : target);
        EXPECT_EQ(dialog->Dir1->isHidden(), c.targetIsDrive);
    }

    chooseWay(BackupWay::ByMedium);
    dialog->cboMedia->setCurrentIndex(5);
    emit dialog->cboMedia->activated(5);
    EXPECT_EQ(dialog->MediaCapacity(), 4589617152.0);
}

// A split by medium with no medium chosen does nothing at all.
TEST_F(BackupDialog, SplitByMediumWithoutAMediumDoesNothing)
{
    chooseWay(BackupWay::ByMedium);
    dialog->cmb_Backup->click();
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_TRUE(entries(target).isEmpty());
}

TEST_F(BackupDialog, ASplitSizeBelowFiveOrNotANumberIsRefusedAndFiveIsTaken)
{
    chooseWay(BackupWay::BySize);
    const QString refusal = QStringLiteral("分割容量の設定が不正です。\r5以上の整数値を入力してください。");
    for (const char* text : {"4", "abc"}) {
        seam.clear();
        dialog->txt_DSize->setText(QString::fromUtf8(text));
        dialog->cmb_Backup->click();
        EXPECT_EQ(seam.texts(), QStringList{refusal}) << text;
        EXPECT_TRUE(entries(target).isEmpty()) << text;
    }
    seam.clear();
    dialog->txt_DSize->setText(QStringLiteral("5"));
    dialog->cmb_Backup->click();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("アルバムのバックアップが終了しました。")});
    EXPECT_EQ(entries(target), QStringList{QStringLiteral("Media1")});
    EXPECT_EQ(dialog->MediaCapacity(), 5 * 1048576.0);
}

TEST_F(BackupDialog, ChoosingAnAlbumWithoutItsFilesFolderDisablesTheBackup)
{
    const QString lost = state.dir() + QStringLiteral("/他/Lost.qma");
    testsupport::writeFile(lost, "<Album/>");
    seam.answerOpen({lost});
    dialog->cmb_Org->click();
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("アルバムの写真ファイルを格納したフォルダが\r所定の場所にありません。")});
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("エラー"));
    EXPECT_FALSE(dialog->cmb_Backup->isEnabled());
    EXPECT_EQ(seam.fileDialogs().first().title, QStringLiteral("アルバムファイルの選択"));

    // Cancelling the file dialog changes nothing; another album with its files folder enables the backup again.
    seam.clear();
    dialog->cmb_Org->click();
    EXPECT_FALSE(dialog->cmb_Backup->isEnabled());
    const QString other = makeAlbum(state.dir() + QStringLiteral("/他/Other.qma"), false);
    seam.answerOpen({other});
    dialog->cmb_Org->click();
    EXPECT_TRUE(dialog->cmb_Backup->isEnabled());
    EXPECT_EQ(dialog->lbl_Org->text(), other);
    EXPECT_EQ(dialog->lbl_AlbumSize->text(), SetlblCaption(1, double(GetAlbumSize(other))));
}

// A ".qmb" album chosen while a ".qma" album is open is backed up with its "I.Files" folder.
TEST_F(BackupDialog, AGeneralAlbumChosenWhileAnotherIsOpenIsBackedUpWithItsOwnFolder)
{
    const QString general = makeAlbum(state.dir() + QStringLiteral("/一般/写真帳.qmb"), true);
    seam.answerOpen({general});
    dialog->cmb_Org->click();
    ASSERT_EQ(dialog->lbl_Org->text(), general);
    dialog->cmb_Backup->click();
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("アルバムのバックアップが終了しました。")});
    EXPECT_EQ(entries(target), (QStringList{QStringLiteral("写真帳.qmb"), QStringLiteral("写真帳I.Files")}));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/写真帳I.Files/Photo/P0000001.JPG")));
    // The open album was not touched and keeps its connection.
    ASSERT_TRUE(openDatabase);
    EXPECT_EQ(openDatabase->path(), QFileInfo(AlbumDatabasePath(album, false)).absoluteFilePath());
}

TEST_F(BackupDialog, RemovableMediaGoToTheChosenMountPoint)
{
    chooseWay(BackupWay::ByMedium);
    choosePlacement(MediaPlacement::OneAfterAnother);
    dialog->Drive1->setCurrentIndex(1);
    dialog->cboMedia->setCurrentIndex(0);
    emit dialog->cboMedia->activated(0);
    seam.answer(MsgResult::Ok);
    dialog->cmb_Backup->click();
    EXPECT_EQ(seam.texts().last(), QStringLiteral("アルバムのバックアップが終了しました。"));
    EXPECT_EQ(entries(drive), QStringList{QStringLiteral("Media1")});
    EXPECT_TRUE(entries(target).isEmpty());
}

// The open album's settings file exchanged for a link to another album's since the open: neither the whole backup
// nor a split one copies what the link leads to; each says so in one box naming the album file, and nothing of the
// backup is left in the target.
TEST_F(BackupDialog, AnAlbumFileThatIsALinkIsNotBackedUp)
{
    const QString other = state.dir() + QStringLiteral("/他/Other.qma");
    testsupport::writeFile(other, "<Album>someone else's</Album>");
    ASSERT_TRUE(QFile::remove(album));
    ASSERT_TRUE(QFile::link(other, album));
    for (const BackupWay way : {BackupWay::Whole, BackupWay::BySize}) {
        SCOPED_TRACE(int(way));
        seam.clear();
        chooseWay(way);
        if (way == BackupWay::BySize)
            dialog->txt_DSize->setText(QStringLiteral("5"));
        dialog->cmb_Backup->click();
        ASSERT_EQ(seam.texts().size(), 1) << seam.texts().join('|').toStdString();
        EXPECT_TRUE(seam.texts().first().contains(QDir::toNativeSeparators(album))) << seam.texts().first().toStdString();
        EXPECT_TRUE(seam.texts().first().contains(QStringLiteral("シンボリックリンクのため、コピーしません。")));
        EXPECT_TRUE(entries(target).isEmpty()) << entries(target).join(',').toStdString();
    }
    EXPECT_EQ(testsupport::readFile(other), "<Album>someone else's</Album>");
}

TEST_F(BackupDialog, NoAlbumToBackUpIsSaidAndNothingIsDone)
{
    dialog = std::make_unique<frm_Backup>([] { return BackupSource{}; });
    dialog->setFolder(target);
    dialog->cmb_Backup->click();
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("バックアップするアルバムが指定されていません。\r処理を中断します。")});
    EXPECT_TRUE(entries(target).isEmpty());
}

// On a fresh account (no documents folder) the target offered first is the home folder; for an album that lies
// there that is the album's own folder, which the backup refuses. The folder offered then is one beside the album
// that the first "バックアップ" takes and makes; an album elsewhere is offered the home folder as before.
TEST_F(BackupDialog, TheTargetOfferedFirstIsOneTheBackupTakes)
{
    const QString home = state.dir() + QStringLiteral("/home");
    testsupport::EnvVar homeVariable("HOME", home.toUtf8());
    testsupport::EnvVar configVariable("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    QDir().mkpath(home);
    ASSERT_EQ(platform::startFolder(), home);

    struct Case {
        QString album;
        QString offered; // "" when any folder but the home folder
    };
    const Case cases[] = {
        {makeAlbum(home + QStringLiteral("/家の現場.qma"), false), QString()},
        {album, home},
    };
    for (const Case& c : cases) {
        dialog = std::make_unique<frm_Backup>([&c] { return BackupSource{c.album, nullptr}; });
        const QString offered = dialog->lbl_Copy->text();
        if (!c.offered.isEmpty()) {
            EXPECT_EQ(offered, c.offered);
            continue;
        }
        EXPECT_NE(offered, home);
        EXPECT_FALSE(IsAlbumOwnBackupFolder(c.album, offered));
        seam.clear();
        dialog->cmb_Backup->click();
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("アルバムのバックアップが終了しました。")});
        EXPECT_TRUE(QFileInfo::exists(offered + QStringLiteral("/家の現場.qma")));
        EXPECT_TRUE(QFileInfo::exists(offered + QStringLiteral("/家の現場.Files/Photo/P0000001.JPG")));
    }
}
