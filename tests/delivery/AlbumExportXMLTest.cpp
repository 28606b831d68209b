// The delivery export dialog: the capacity and output-folder rules, the start folder, the scope layouts and the
// style-sheet box, the data check before the export, the export run through the dialog with its outcome, and the
// index file written for a shipped works standard.
#include "album/PartialCopies.h"
#include "delivery/AlbumExportXML.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/ExportRules.h"

#include "DeliveryFixture.h"
#include "ImageFixtures.h"
#include "InsideDamage.h"

#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "common/Branding.h"
#include "common/SoundJpegs.h"
#include "platform/LockFile.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

namespace delivery_AlbumExportXMLTest {

using namespace deliverytest;

// ---- Rules -----------------------------------------------------------------------------------------------------

struct CapacityCase {
    int split;
    const char* typed;
    double media;
    std::optional<double> bytes;
};

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, ByTheSplitChoice)
{
    const CapacityCase& c = GetParam();
    EXPECT_EQ(ExportRules::Capacity(c.split, c.media, QString::fromUtf8(c.typed)), c.bytes) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Cases, Capacity,
                         ::testing::Values(CapacityCase{1, "5", 0, 5242880.0}, CapacityCase{1, " 4.6 ", 0, 4823449.6},
                                           CapacityCase{1, "4", 0, std::nullopt},
                                           CapacityCase{1, "4.5", 0, std::nullopt}, // rounds to the even 4
                                           CapacityCase{1, "5.5", 0, 5767168.0},    // rounds to 6
                                           CapacityCase{1, "abc", 0, std::nullopt},
                                           CapacityCase{1, "", 0, std::nullopt}, CapacityCase{2, "abc", 613416960, 1.0},
                                           CapacityCase{0, "", 4589617152.0, 4589617152.0}));

TEST(MediaCapacity, SixPositions)
{
    const std::vector<std::pair<int, std::optional<double>>> cases = {
        {0, 613416960.0},  {1, 660602880.0},  {2, 217055232.0},  {3, 603979776.0},
        {4, 1132462080.0}, {5, 4589617152.0}, {6, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [position, bytes] : cases)
        EXPECT_EQ(ExportRules::MediaCapacityAt(position), bytes) << position;
}

TEST(FitsVolume, OnlyWhileTheAlbumIsSmallerThanTheFreeSpace)
{
    EXPECT_TRUE(ExportRules::FitsVolume(10, 11));
    EXPECT_FALSE(ExportRules::FitsVolume(11, 11));
    EXPECT_FALSE(ExportRules::FitsVolume(0, 0));
}

struct FolderCase {
    const char* name;
    QStringList dirs;  // made below the chosen folder
    QStringList files; // written below the chosen folder
    bool ticked;
    const char* newName;
    const char* base; // the output folder below the chosen one ("." the chosen one); "" when refused
    const char* refusal;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputFolder : public ::testing::TestWithParam<FolderCase> {
protected:
    testsupport::CleanState state;
};

TEST_P(OutputFolder, IsAcceptedOrRefused)
{
    const FolderCase& c = GetParam();
    const QString chosen = state.dir() + QStringLiteral("/chosen");
    QDir().mkpath(chosen);
    for (const QString& d : c.dirs)
        QDir().mkpath(chosen + QLatin1Char('/') + d);
    for (const QString& f : c.files)
        testsupport::writeFile(chosen + QLatin1Char('/') + f, "x");
    const ExportRules::OutputFolder out =
        ExportRules::ChooseOutputFolder(chosen + QLatin1Char('/'), c.ticked, QString::fromUtf8(c.newName));
    if (*c.base) {
        EXPECT_TRUE(out.accepted()) << out.refusal.toStdString();
        EXPECT_EQ(out.baseFolder, QDir::cleanPath(chosen + QLatin1Char('/') + QString::fromUtf8(c.base)));
    } else {
        EXPECT_TRUE(out.refusal.startsWith(QString::fromUtf8(c.refusal))) << out.refusal.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFolder,
    ::testing::Values(
        FolderCase{"OnlySubFoldersNotNamedDisk", {"a", "Photos"}, {}, false, "", ".", ""},
        FolderCase{"HiddenFilesDoNotCount", {}, {".directory"}, false, "", ".", ""},
        FolderCase{"AFile", {"a"}, {"a.txt"}, false, "", "", "空のフォルダを指定してください。"},
        FolderCase{"AFolderDisk1InAnyCase", {"Disk1"}, {}, false, "", "", "空のフォルダを指定してください。"},
        FolderCase{"OnlyPhotoPassesHere", {"Photo"}, {}, false, "", ".", ""},
        FolderCase{"NewFolderThatExistsEmpty", {"納品"}, {}, true, "納品", "納品", ""},
        FolderCase{"NewFolderMade", {}, {}, true, " 納品 ", "納品", ""},
        FolderCase{"NewFolderWithADiskEntry",
                   {"納品/disk1"},
                   {},
                   true,
                   "納品",
                   "",
                   "指定したフォルダは既に作成されています。"},
        FolderCase{"NewFolderWithAFile",
                   {"納品"},
                   {"納品/x.txt"},
                   true,
                   "納品",
                   "",
                   "指定したフォルダは既に作成されています。"},
        FolderCase{
            "NewFolderWithoutName", {}, {}, true, "  ", "", "フォルダ名が入力されていないので納品作成を中止します。"},
        FolderCase{"HiddenNameStillMakesANewFolder", {}, {"a.txt"}, false, "sub", "sub", ""},
        FolderCase{"NameWithASeparator", {}, {}, true, "a/b", "", "フォルダ名に使用できない文字"},
        FolderCase{"NameWithABackslash", {}, {}, true, "a\\b", "", "フォルダ名に使用できない文字"},
        FolderCase{"NameGoingUp", {}, {}, true, "..", "", "フォルダ名に使用できない文字"},
        FolderCase{"NameWithAColon", {}, {}, true, "c:x", "", "フォルダ名に使用できない文字"}));

TEST(StartFolder, OnlyAnAbsoluteExistingFolderIsKept)
{
    testsupport::CleanState state;
    EXPECT_EQ(ExportRules::StoredStartFolder(state.dir()), state.dir());
    EXPECT_EQ(ExportRules::StoredStartFolder(state.dir() + QStringLiteral("/missing")), QString());
    EXPECT_EQ(ExportRules::StoredStartFolder(QStringLiteral("relative/folder")), QString());
    EXPECT_EQ(ExportRules::StoredStartFolder(QString()), QString());
}

// ---- The dialog ------------------------------------------------------------------------------------------------

class ExportDialog : public DeliveryTest {
protected:
    AlbumExportContext context;
    QString albumFile;
    struct CheckCall {
        bool allAlbum;
        bool deliveryOnly;
    };
    QList<CheckCall> checks;
    CheckRunResult checkResult{CheckRunStatus::Completed, 0};
    int findingsShown = 0;
    int checkClosed = 0;
    QStringList opened;
    QStringList status;

    void SetUp() override
    {
        DeliveryTest::SetUp();
        albumFile = root + QStringLiteral("/Album.qma");
        context.albumFilePath = albumFile;
        context.status = [this](const QString& text) { status << text; };
        context.dataCheck.run = [this](Album&, bool all, bool deliveryOnly) {
            checks << CheckCall{all, deliveryOnly};
            return checkResult;
        };
        context.dataCheck.showFindings = [this] { ++findingsShown; };
        context.dataCheck.close = [this] { ++checkClosed; };
        context.openFolder = [this](const QString& folder) { opened << folder; };
        Glob().SystemSettings[Setting::DeliveryPath] = out;
        installTemplate(kH28, kH28);
        newAlbum(kH28);
        addFixturePhotos();
    }

    // The dialog as the main window's command opens it.
    std::unique_ptr<AlbumExportXML> open(bool all = true, const QString& target = QString())
    {
        auto d = std::make_unique<AlbumExportXML>(context);
        d->setTargetFolder(target);
        d->setAlbum(album.get());
        d->setIsAllAlbum(all);
        return d;
    }

    // OK with a new folder "納品" below the output folder; whether the dialog closed.
    bool okInto(AlbumExportXML& d, const QString& name = QStringLiteral("納品"))
    {
        d.txtMakeFol->setText(name);
        QSignalSpy finished(&d, &QDialog::finished);
        d.cmdOK_Click();
        return finished.count() == 1;
    }

    QString delivery() const { return out + QStringLiteral("/納品"); }

    // The export runs the check window itself (loaded, not shown), with the installation's tables.
    void useTheCheckWindow()
    {
        const QString shipped = testsupport::builtProgramFolder();
        for (const char* table : {"xml.cod", "cod.xml"})
            ASSERT_TRUE(QFile::copy(shipped + QLatin1Char('/') + QLatin1String(table),
                                    program + QLatin1Char('/') + QLatin1String(table)));
        QDir().mkpath(Glob().DataFolder + QStringLiteral("/IniFiles"));
        ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("/IniFiles/SConvert.ini"),
                                Glob().DataFolder + QStringLiteral("/IniFiles/SConvert.ini")));
        context.dataCheck = ExportDataCheck();
    }
};

TEST_F(ExportDialog, LoadsInTheLastOutputFolderWithoutSplitAndTheFirstMedium)
{
    const auto d = open();
    EXPECT_EQ(d->folderPath(), out);
    EXPECT_EQ(d->lblFolderPath->text(), out + QLatin1Char('/'));
    EXPECT_TRUE(d->opt_Separate[2]->isChecked());
    EXPECT_FALSE(d->cboMedia->isEnabled());
    EXPECT_EQ(d->cboMedia->count(), 6);
    EXPECT_EQ(d->mediaCapacity(), 613416960.0);
    EXPECT_TRUE(d->ChkFolder->isChecked());
    EXPECT_TRUE(d->cmdOK->isEnabled());
    EXPECT_EQ(status, QStringList({QString()})); // the status bar cleared at load
    d->ChkFolder->click();
    EXPECT_TRUE(d->txtMakeFol->isHidden());
}

// Without a usable stored folder the tree starts in the documents folder, else in the home folder; the drive box
// shows the home folder, and the tree starts there rather than at the file system's root.
TEST_F(ExportDialog, AStoredFolderThatIsNotAnAbsoluteExistingFolderGivesTheDocumentsElseTheHomeFolder)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString documents = platform::documentsFolder();
    for (const bool withDocuments : {false, true}) {
        if (withDocuments)
            QDir().mkpath(documents);
        for (const QString& stored : {QStringLiteral("relative"), out + QStringLiteral("/missing")}) {
            SCOPED_TRACE(stored.toStdString() + (withDocuments ? " with documents" : ""));
            Glob().SystemSettings[Setting::DeliveryPath] = stored;
            const auto d = open();
            EXPECT_EQ(d->folderPath(), withDocuments ? documents : home);
            EXPECT_EQ(Glob().SystemSettings[Setting::DeliveryPath], QString());
            EXPECT_EQ(d->drvControl->currentData().toString(), home);
            EXPECT_EQ(d->dirControl->rootIndex().data(QFileSystemModel::FilePathRole).toString(), home);
        }
    }
    QDir(documents).removeRecursively();
}

TEST_F(ExportDialog, MediaPositionsSetTheCapacityAndASeventhLineLeavesIt)
{
    testsupport::writeCp932(program + QStringLiteral("/IniFiles/Media.ini"),
                            QStringLiteral("A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n"));
    const auto d = open();
    d->opt_Separate[0]->click();
    EXPECT_TRUE(d->cboMedia->isEnabled());
    d->cboMedia->setCurrentIndex(5);
    d->cboMedia_Click();
    EXPECT_EQ(d->mediaCapacity(), 4589617152.0);
    d->cboMedia->setCurrentIndex(6);
    d->cboMedia_Click();
    EXPECT_EQ(d->mediaCapacity(), 4589617152.0);
    EXPECT_EQ(d->choices().split, 0);
}

TEST_F(ExportDialog, WithoutTheMediaListOkStaysDisabled)
{
    QFile::remove(program + QStringLiteral("/IniFiles/Media.ini"));
    const auto d = open();
    EXPECT_FALSE(d->cmdOK->isEnabled());
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("環境設定ﾌｧｲﾙ(Media.ini)がありません")}));
    d->setFolderPath(root);
    EXPECT_FALSE(d->cmdOK->isEnabled());
}

TEST_F(ExportDialog, ARefusedCapacityKeepsTheWindowWithItsEntries)
{
    const auto d = open();
    d->opt_Separate[1]->click();
    EXPECT_TRUE(d->txt_Volume->isEnabled());
    d->txt_Volume->setText(QStringLiteral("4.5"));
    EXPECT_FALSE(okInto(*d));
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::CapacityRefusedText()}));
    EXPECT_EQ(d->txt_Volume->text(), QStringLiteral("4.5"));
    EXPECT_FALSE(QFileInfo::exists(delivery()));
    EXPECT_TRUE(checks.isEmpty());
}

TEST_F(ExportDialog, AFolderThatHoldsAFileIsRefused)
{
    testsupport::writeFile(out + QStringLiteral("/note.txt"), "x");
    const auto d = open();
    d->ChkFolder->click(); // unticked, no name: the chosen folder itself
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->cmdOK_Click();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("空のフォルダを指定してください。"));
    EXPECT_EQ(seam.messages()[0].style, int(MB::OKOnly));
}

// The layouts of the three ways in.
TEST_F(ExportDialog, ScopeLayouts)
{
    const auto whole = open(true);
    EXPECT_TRUE(whole->ocxSelectFrame->isHidden() || whole->ocxSelectFrame->parentWidget()->isHidden());
    EXPECT_TRUE(whole->TxtFolder->toPlainText().isEmpty());

    const auto folder = open(false, QStringLiteral("施工状況写真"));
    EXPECT_FALSE(folder->ocxSelectFrame->isHidden());
    EXPECT_FALSE(folder->frmFolder->isHidden());
    EXPECT_EQ(folder->TxtFolder->toPlainText(), QStringLiteral("施工状況写真"));
    EXPECT_EQ(folder->optXMLSelect[1]->text(), QStringLiteral("選択したフォルダ以下の全ての写真"));

    const auto selected = open(false);
    EXPECT_FALSE(selected->ocxSelectFrame->isHidden());
    EXPECT_TRUE(selected->frmFolder->isHidden());
    EXPECT_EQ(selected->optXMLSelect[0]->text(), QStringLiteral("電子納品対象分のみ"));
    EXPECT_EQ(selected->optXMLSelect[1]->text(), QStringLiteral("選択した全ての写真"));
    EXPECT_EQ(selected->optXMLSelect[1]->toolTip(), QStringLiteral("選択した全て写真を対象とする"));
}

// The box is offered exactly for the standards that have a style sheet, ticked as the album stored it.
TEST_F(ExportDialog, TheStyleSheetBoxFollowsTheStandard)
{
    int offered = 0;
    album->exportXML()->setStyleSheetEnabled(true);
    const auto d = open();
    for (const DeliveryStandard& s : DeliveryStandards()) {
        album->setTemplateName(s.name);
        d->setIsAllAlbum(true);
        const bool shown = !d->ChkXSL->isHidden();
        EXPECT_EQ(shown, !s.styleSheet.isEmpty()) << s.no;
        EXPECT_EQ(d->ChkXSL->isChecked(), shown) << s.no;
        offered += shown ? 1 : 0;
    }
    EXPECT_EQ(offered, 72);
    album->setTemplateName(kH28);
    album->exportXML()->setStyleSheetEnabled(false);
    EXPECT_FALSE(open()->ChkXSL->isChecked());
}

TEST_F(ExportDialog, AnUntickedStyleSheetIsNotUsedWhateverTheAlbumStored)
{
    album->exportXML()->setStyleSheetEnabled(true);
    const auto d = open();
    d->ChkXSL->setChecked(false);
    ASSERT_TRUE(okInto(*d)) << seam.texts().join(QLatin1Char('|')).toStdString();
    const QByteArray photoXml = testsupport::readFile(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML"));
    EXPECT_FALSE(photoXml.contains("xml-stylesheet"));
    EXPECT_FALSE(album->exportXML()->StyleSheetEnabled());

    QDir(delivery()).removeRecursively();
    seam.clear();
    const auto again = open();
    EXPECT_FALSE(again->ChkXSL->isChecked());
    again->ChkXSL->setChecked(true);
    ASSERT_TRUE(okInto(*again));
    EXPECT_TRUE(testsupport::readFile(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")).contains("PHOTO05.XSL"));
    EXPECT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO05.XSL")));
}

TEST_F(ExportDialog, AMissingStyleSheetIsAskedAbout)
{
    QFile::remove(program + QStringLiteral("/DTDFiles/PHOTO05.XSL"));
    for (const MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
        seam.clear();
        seam.answer(answer);
        const auto d = open();
        d->ChkXSL->setChecked(true);
        const bool closed = okInto(*d);
        EXPECT_TRUE(closed);
        EXPECT_EQ(seam.texts().value(0), ExportRules::MissingStyleSheetQuestion());
        // Cancel ends the dialog without an export; OK goes on without the style sheet.
        EXPECT_EQ(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")), answer == MsgResult::Ok);
    }
    EXPECT_FALSE(
        testsupport::readFile(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")).contains("xml-stylesheet"));
}

struct CheckCase {
    const char* name;
    CheckRunStatus status;
    int findings;
    MsgResult answer;
    const char* question; // "" when none is asked
    bool exported;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExportCheck : public ExportDialog, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ExportCheck, FindingsAndUnfinishedRunsAreAskedAbout)
{
    const CheckCase& c = GetParam();
    checkResult = {c.status, c.findings};
    seam.answer(c.answer);
    seam.answer(MsgResult::No); // the folder is not opened
    for (const PhotoPtr& p : album->photoList()->items())
        p->setIsSelected(true);
    const auto d = open(false, QStringLiteral("施工状況写真"));
    d->optXMLSelect[1]->setChecked(true);
    EXPECT_TRUE(okInto(*d));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_FALSE(checks[0].allAlbum);
    EXPECT_FALSE(checks[0].deliveryOnly);
    if (*c.question) {
        EXPECT_EQ(seam.messages().value(0).text, QString::fromUtf8(c.question));
        EXPECT_EQ(seam.messages().value(0).title, QStringLiteral("確認"));
        EXPECT_EQ(seam.messages().value(0).style, int(MB::OKCancel | MB::Question));
    }
    EXPECT_EQ(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")), c.exported);
    // The check window is shown when the user stops to look at the findings, and closed otherwise.
    EXPECT_EQ(findingsShown, c.exported ? 0 : 1);
    EXPECT_EQ(checkClosed, c.exported ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCheck,
    ::testing::Values(
        CheckCase{"Clean", CheckRunStatus::Completed, 0, MsgResult::Yes, "", true},
        CheckCase{"FindingsGoOn", CheckRunStatus::Completed, 3, MsgResult::Ok,
                  "データチェックで3件のエラーを発見しました。\r\nイメージ作成処理を続行しますか？", true},
        CheckCase{"FindingsCancelled", CheckRunStatus::Completed, 3, MsgResult::Cancel,
                  "データチェックで3件のエラーを発見しました。\r\nイメージ作成処理を続行しますか？", false},
        CheckCase{"StoppedRunCancelled", CheckRunStatus::Stopped, 0, MsgResult::Cancel,
                  "データチェックが最後まで行われていません。\r\nイメージ作成処理を続行しますか？", false},
        CheckCase{"UnpreparedRunGoesOn", CheckRunStatus::NotPrepared, 0, MsgResult::Ok,
                  "データチェックが最後まで行われていません。\r\nイメージ作成処理を続行しますか？", true}));

TEST_F(ExportDialog, NoCheckWhenItsBoxIsUnticked)
{
    album->exportXML()->setDataCheckEnabled(false);
    const auto d = open();
    EXPECT_FALSE(d->ChkImage->isChecked());
    seam.answer(MsgResult::No);
    EXPECT_TRUE(okInto(*d));
    EXPECT_TRUE(checks.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")));
}

// The export, its question, the folder opened, the last folder kept, the album's options saved with it, and the
// album's flags as they were.
TEST_F(ExportDialog, ASuccessfulExport)
{
    for (const bool flags : {true, false}) {
        SCOPED_TRACE(flags);
        QDir(delivery()).removeRecursively();
        seam.clear();
        opened.clear();
        status.clear();
        album->SetNew(flags);
        album->Dirty(flags);
        seam.answer(MsgResult::Yes);
        const auto d = open();
        d->ChkImage->setChecked(false);
        EXPECT_TRUE(okInto(*d));
        EXPECT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seam.messages().value(0).text, ExportRules::kExportDoneQuestion);
        EXPECT_EQ(seam.messages().value(0).title, QStringLiteral("納品作成"));
        EXPECT_EQ(seam.messages().value(0).style, int(MB::YesNo | MB::Information));
        EXPECT_EQ(opened, QStringList({delivery() + QLatin1Char('/')}));
        EXPECT_EQ(album->IsNew(), flags);
        EXPECT_EQ(album->IsDirty(), flags);
        EXPECT_FALSE(album->exportXML()->DataCheckEnabled());
        EXPECT_EQ(Glob().SystemSettings[Setting::DeliveryPath], out);
        EXPECT_EQ(status.value(status.size() - 1), QString()); // closing clears the status bar
        EXPECT_GT(status.size(), 2);                           // the writer's progress went to it
        EXPECT_TRUE(QFileInfo::exists(albumFile));             // the album settings file saved first
    }
    EXPECT_EQ(platform::SettingsStore(RegistryAppName()).read(kSystemSection, SettingValueName(Setting::DeliveryPath)),
              out);
}

TEST_F(ExportDialog, AFailedExportIsReported)
{
    for (const PhotoPtr& p : album->photoList()->items())
        p->setFolderKey(QStringLiteral("未整理箱")); // nothing to deliver
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    const QList<MessageRequest>& m = seam.messages();
    ASSERT_FALSE(m.isEmpty());
    // The disk folder made for the export goes with the failure, as with every failed export.
    EXPECT_EQ(m.last().text,
              QStringLiteral("電子納品ﾌｧｲﾙの作成時に異常が発生しました。\r\n作成途中のフォルダを削除しました。\r\n")
                  + delivery() + QStringLiteral("/disk1"));
    EXPECT_EQ(m.last().title, QStringLiteral("電子納品ﾌｧｲﾙ作成エラー"));
    EXPECT_EQ(m.last().style, int(MB::OKOnly | MB::Critical));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(delivery() + QStringLiteral("/disk1")));
}

TEST_F(ExportDialog, AFailedAlbumSaveIsReportedAndNothingIsWritten)
{
    album->SetNew(true);
    album->Dirty(true);
    context.saveSettings = [](Album&) { return false; };
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::kExportFailedText}));
    EXPECT_FALSE(QFileInfo::exists(delivery() + QStringLiteral("/disk1")));
    EXPECT_TRUE(album->IsNew());
    EXPECT_TRUE(album->IsDirty());
}

TEST_F(ExportDialog, ASettingsStoreFaultIsReportedAndTheExportGoesOn)
{
    testsupport::writeFile(root + QStringLiteral("/blocker"), "x");
    platform::SettingsStore::setBaseFolder(root + QStringLiteral("/blocker/settings"));
    seam.answer(MsgResult::Ok);
    seam.answer(MsgResult::No);
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    const QString store = platform::SettingsStore(RegistryAppName()).fileName();
    EXPECT_EQ(seam.texts().value(0), RegistryFaultText(platform::writeFailureMessage(store, ENOTDIR)));
    EXPECT_EQ(seam.messages().value(0).title, QStringLiteral("確認"));
    EXPECT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")));
}

// A folder holding only "Photo" passes the dialog; the export refuses it after the album settings file was saved.
TEST_F(ExportDialog, AFolderWithPhotoIsRefusedByTheExportAfterTheSave)
{
    QDir().mkpath(out + QStringLiteral("/Photo"));
    const auto d = open();
    d->ChkFolder->click();
    EXPECT_TRUE(okInto(*d, QString()));
    EXPECT_EQ(seam.texts(),
              QStringList({QStringLiteral("作成先にPhotoフォルダが存在します。\r別のフォルダを指定してください。"),
                           ExportRules::kExportFailedText}));
    EXPECT_TRUE(QFileInfo::exists(albumFile));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/disk1")));
}

TEST_F(ExportDialog, CancelClosesWithoutAnExportAndClearsTheStatusBar)
{
    const auto d = open();
    status.clear();
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->cmdCancel->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(status, QStringList({QString()}));
    EXPECT_TRUE(checks.isEmpty());
}

// An error inside OK is shown and leaves the window open with the user's entries.
TEST_F(ExportDialog, AnUnexpectedErrorKeepsTheWindowOpen)
{
    context.saveSettings = [](Album&) -> bool { throw AppError(75, QStringLiteral("パス名が無効です。")); };
    const auto d = open();
    EXPECT_FALSE(okInto(*d));
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("パス名が無効です。")}));
    EXPECT_EQ(d->txtMakeFol->text(), QStringLiteral("納品"));
}

TEST_F(ExportDialog, AFolderThatCannotBeListedKeepsTheWindowOpen)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser lists every folder";
    const QString locked = out + QStringLiteral("/locked");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto d = open();
    d->setFolderPath(locked);
    d->ChkFolder->click();
    d->txtMakeFol->clear();
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->cmdOK_Click();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts()[0].startsWith(QStringLiteral("フォルダの内容を読み取れません。")));
}

// The question after the check names the first findings, and how many more there are.
TEST_F(ExportDialog, TheQuestionNamesTheFirstFindings)
{
    checkResult = {CheckRunStatus::Completed, 7};
    QList<int> asked;
    context.dataCheck.firstFindings = [&asked](int count) {
        asked << count;
        return QStringList({QStringLiteral("配筋状況 (P0000003.JPG) 撮影年月日: 日付が正しくありません"),
                            QStringLiteral("工事名称: 入力されていません")});
    };
    seam.answer(MsgResult::Cancel);
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    EXPECT_EQ(asked, QList<int>({ExportRules::kNamedFindings}));
    EXPECT_EQ(seam.texts().value(0),
              QStringLiteral("データチェックで7件のエラーを発見しました。\r\n"
                             "・配筋状況 (P0000003.JPG) 撮影年月日: 日付が正しくありません\r\n"
                             "・工事名称: 入力されていません\r\nほか5件\r\nイメージ作成処理を続行しますか？"));
    EXPECT_EQ(findingsShown, 1);
}

TEST(ExportRules, AFindingLineOfAPhotoRowAndOfAnIndexRow)
{
    EXPECT_EQ(ExportRules::FindingLine({QStringLiteral("写真情報"), QStringLiteral("配筋状況"),
                                        QStringLiteral("P0000003.JPG"), QStringLiteral("撮影年月日"), QString(),
                                        QString(), QStringLiteral("日付が不正です")}),
              QStringLiteral("配筋状況 (P0000003.JPG) 撮影年月日: 日付が不正です"));
    EXPECT_EQ(ExportRules::FindingLine({QStringLiteral("INDEX_C.XML"), QString(), QStringLiteral("工事名称"),
                                        QStringLiteral("1"), QStringLiteral("工事"),
                                        QStringLiteral("入力されていません"), QString()}),
              QStringLiteral("INDEX_C.XML 工事名称: 入力されていません"));
}

// The check window itself runs before the export (loaded, not shown) and is closed again when it found nothing.
TEST_F(ExportDialog, TheCheckWindowRunsHidden)
{
    useTheCheckWindow();
    ASSERT_FALSE(HasFatalFailure());
    addPhoto(QStringLiteral("施工状況写真"), QStringLiteral("JPG"), fixtures::encode(fixtures::twoColourImage(16, 12), "JPEG"),
             {{QStringLiteral("写真タイトル"), QStringLiteral("日付の写真")},
              {QStringLiteral("撮影年月日"), QStringLiteral("2024-13-45")}});
    seam.answer(MsgResult::Ok); // the check's end
    seam.answer(MsgResult::Ok); // go on whatever it found
    seam.answer(MsgResult::No);
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), nullptr); // closed (and gone) before the export
    const QStringList texts = seam.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("納品データチェックが終了しました。"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("データチェックで")));
    // The impossible date is named in the question.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("\r\n・日付の写真"))) << texts[1].toStdString();
    EXPECT_EQ(texts[2], ExportRules::kExportDoneQuestion);
    EXPECT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")))
        << seam.texts().join(QLatin1Char('|')).toStdString();
}

// A file the export would stop on, found by the check, is named before anything is written: no "続行" past it, one
// box naming the photo's file and why (only files of the photos the export takes: a damaged photo of the unsorted box
// is none), the findings shown, and nothing made in the output folder.
TEST_F(ExportDialog, FilesTheExportWouldStopOnAreNamedBeforeItStarts)
{
    useTheCheckWindow();
    ASSERT_FALSE(HasFatalFailure());
    const PhotoPtr cut = addPhoto(QStringLiteral("施工状況写真"), QStringLiteral("JPG"), fixtures::cutShortJpeg(),
                                  {{QStringLiteral("写真タイトル"), QStringLiteral("切れた写真")}});
    const PhotoPtr unsorted = addPhoto(QStringLiteral("未整理箱"), QStringLiteral("JPG"), fixtures::cutShortJpeg(),
                                       {{QStringLiteral("写真タイトル"), QStringLiteral("未整理の切れた写真")}});
    seam.answer(MsgResult::Ok); // the check's end
    const auto d = open();
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->txtMakeFol->setText(QStringLiteral("納品"));
    d->cmdOK->click();
    const QList<MessageRequest>& m = seam.messages();
    ASSERT_EQ(m.size(), 2) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m[0].text, QStringLiteral("納品データチェックが終了しました。"));
    EXPECT_EQ(m[1].style & MB::ButtonMask, MB::OKOnly);
    EXPECT_TRUE(m[1].text.contains(cut->PhotoFullPath() + QStringLiteral(" : ") + kDamagedPictureText))
        << m[1].text.toStdString();
    EXPECT_FALSE(m[1].text.contains(unsorted->PhotoFullPath())) << m[1].text.toStdString();
    EXPECT_EQ(m[1].text, ExportRules::UndeliverableFilesText({cut->PhotoFullPath() + QStringLiteral(" : ")
                                                              + kDamagedPictureText}));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(delivery()));
    // The findings are shown, as after "キャンセル".
    QWidget* findings = DataCheckEntry::OpenCheckWindow();
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->isVisible());
    findings->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// OK into a folder another export is writing into (here held as another program holds it) is refused with one box
// naming the folder, before anything is asked or made; the window stays with the user's entries. Once the other is
// through, the same OK exports.
TEST_F(ExportDialog, AFolderAnotherExportIsWritingIntoIsRefusedAndTheWindowStays)
{
    album->exportXML()->setDataCheckEnabled(false);
    QDir().mkpath(delivery());
    auto other = std::make_unique<platform::LockFile>(FolderHoldPath(delivery()), platform::LockFile::Form::Own);
    ASSERT_TRUE(other->tryLock(0));
    const auto d = open();
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->txtMakeFol->setText(QStringLiteral("納品"));
    d->cmdOK->click();
    ASSERT_EQ(seam.messages().size(), 1) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seam.messages().first().text, ExportRules::OutputInUseText(delivery()));
    EXPECT_EQ(seam.messages().first().style & MB::ButtonMask, MB::OKOnly);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(d->txtMakeFol->text(), QStringLiteral("納品"));
    EXPECT_EQ(QDir(delivery()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral(".pictorum.lock")}));

    other.reset();
    seam.clear();
    seam.answer(MsgResult::No);
    d->cmdOK->click();
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion}));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(delivery() + QStringLiteral("/disk1/PHOTO/PHOTO.XML")));
    EXPECT_FALSE(QFileInfo::exists(delivery() + QStringLiteral("/.pictorum.lock")));
}

// Each photo is decoded once: the check run before the export hands on the JPEGs it decoded and found sound, and the
// copies take that verdict for every one unchanged since. A photo written after the check (here with damage only its
// decoder meets) is no longer the one judged: its copy decodes it again and names it.
TEST_F(ExportDialog, TheCopiesTakeTheChecksVerdictsForPhotosUnchangedSince)
{
    ASSERT_NO_FATAL_FAILURE(useTheCheckWindow());
    const QByteArray jpeg = fixtures::encode(fixtures::twoColourImage(16, 12), "JPEG");
    const QList<QPair<QString, QString>> values = {{QStringLiteral("写真タイトル"), QStringLiteral("写真")},
                                                   {QStringLiteral("撮影年月日"), QStringLiteral("2024-05-01")}};
    const QString kept = addPhoto(QStringLiteral("施工状況写真"), QStringLiteral("JPG"), jpeg, values)->PhotoFullPath();
    const QString written =
        addPhoto(QStringLiteral("施工状況写真"), QStringLiteral("JPG"), jpeg, values)->PhotoFullPath();
    const auto held = [](const CheckRunResult& result, const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool holds = result.soundJpegs && result.soundJpegs->holds(fd);
        ::close(fd);
        return holds;
    };
    // The check window's own run, as the dialog runs it; the second photo written over once it has ended.
    AlbumExportContext real = context;
    real.dataCheck = ExportDataCheck();
    real = real.withDefaults();
    context.dataCheck = real.dataCheck;
    CheckRunResult checked;
    context.dataCheck.run = [&](Album& a, bool all, bool deliveryOnly) {
        checked = real.dataCheck.run(a, all, deliveryOnly);
        EXPECT_TRUE(held(checked, kept));
        EXPECT_TRUE(held(checked, written));
        QThread::msleep(10); // a change time of its own on a file system that counts in coarse steps
        testsupport::writeFile(written, fixtures::scanEndingEarlyJpeg());
        return checked;
    };
    for (int i = 0; i < 4; ++i)
        seam.answer(MsgResult::Ok); // the check's end, going on whatever it found, the failure
    const auto d = open();
    EXPECT_TRUE(okInto(*d));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(checked.status, CheckRunStatus::Completed) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(held(checked, kept));
    EXPECT_FALSE(held(checked, written));
    // The photo written since is named as damaged; nothing is delivered.
    const QString told = seam.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(told.contains(written + QStringLiteral(" : ") + kDamagedPictureText)) << told.toStdString();
    EXPECT_FALSE(told.contains(kept + QStringLiteral(" : "))) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(delivery() + QStringLiteral("/disk1")));
}

// The whole way for a shipped standard with its works settings file: PHOTO.XML and the index file of every disk,
// each valid against its DTD.
TEST_F(ExportDialog, TheIndexFileOfAShippedWorksStandardIsWrittenOnEveryDisk)
{
    context.photoStandard = QStringLiteral("YORYO_PHOTO_MLIT_H2803.xml");
    context.workStandard = QStringLiteral("YORYO_KOJI_MLIT_H2803.xml");
    const XmlDocument index = XmlDocument::parseText(QStringLiteral(
        "<Index><Property komoku=\"発注年度\" Value=\"2020\"/><Property komoku=\"工事番号\" Value=\"R2-001\"/>"
        "<Property komoku=\"工事名称\" Value=\"市道1号線改良工事\"/><Property komoku=\"工事実績システム登録番号\" "
        "Value=\"1\"/>"
        "<Property komoku=\"工事分野\" Value=\"道路\"/><Property komoku=\"工事業種\" Value=\"土木\"/>"
        "<Property komoku=\"工期開始日\" Value=\"2020-04-01\"/><Property komoku=\"工期終了日\" Value=\"2021-03-31\"/>"
        "<Property komoku=\"工事内容\" Value=\"改良\"/><Property komoku=\"測地系\" Value=\"00\"/>"
        "<Property komoku=\"発注者-大分類\" Value=\"国\"/><Property komoku=\"発注者-中分類\" Value=\"局\"/>"
        "<Property komoku=\"発注者-小分類\" Value=\"所\"/><Property komoku=\"発注者コード\" Value=\"1\"/>"
        "<Property komoku=\"受注者名\" Value=\"山川建設\"/><Property komoku=\"受注者コード\" Value=\"2\"/>"
        "<s-category name=\"工種-工法型式\"><Property komoku=\"工種\" Value=\"道路土工\"/>"
        "<Property komoku=\"工法型式\" Value=\"掘削工\"/></s-category>"
        "<s-category name=\"住所情報\"><Property komoku=\"住所コード\" Value=\"13101\"/>"
        "<Property komoku=\"住所\" Value=\"東京都千代田区\"/></s-category>"
        "<s-category name=\"境界座標情報\"><Property komoku=\"西側境界座標経度\" Value=\"1394500\"/>"
        "<Property komoku=\"東側境界座標経度\" Value=\"1394600\"/><Property komoku=\"北側境界座標緯度\" "
        "Value=\"354100\"/>"
        "<Property komoku=\"南側境界座標緯度\" Value=\"354000\"/></s-category></Index>"));
    album->setIndexData(index.documentElement());
    // A photo of 4,000,000 bytes (padding after the picture fills it up) does not fit beside the others and the
    // folders' reserve on a medium of 5 MB.
    QByteArray large = fixtures::encode(fixtures::twoColourImage(16, 12), "JPEG");
    large.resize(4000000, '\0');
    addPhoto(QStringLiteral("施工状況写真"), QStringLiteral("JPG"), large,
             {{QStringLiteral("写真タイトル"), QStringLiteral("大きな写真")},
              {QStringLiteral("撮影年月日"), QStringLiteral("2020-05-02")}});
    seam.answer(MsgResult::No);
    const auto d = open();
    d->opt_Separate[1]->click();
    d->txt_Volume->setText(QStringLiteral("5"));
    d->ChkImage->setChecked(false);
    // An ASCII folder name: libxml2's DTD loader of the validation takes no other path.
    EXPECT_TRUE(okInto(*d, QStringLiteral("nohin")));
    EXPECT_EQ(seam.texts(), QStringList({ExportRules::kExportDoneQuestion}));
    ASSERT_TRUE(QFileInfo::exists(out + QStringLiteral("/nohin/disk2")));
    for (const char* disk : {"disk1", "disk2"}) {
        const QString folder = out + QStringLiteral("/nohin/") + QLatin1String(disk);
        const XmlDocument doc = XmlDocument::parse(testsupport::readFile(folder + QStringLiteral("/INDEX_C.XML")));
        ASSERT_FALSE(doc.isNull()) << disk;
        QString why;
        EXPECT_TRUE(doc.validateAgainstDtd(folder + QStringLiteral("/INDE_C05.DTD"), &why)) << why.toStdString();
        EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//メディア総枚数")).text(), QStringLiteral("2"));
    }
}

} // namespace delivery_AlbumExportXMLTest
using namespace delivery_AlbumExportXMLTest;
