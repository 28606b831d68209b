// The run of a data check: the preparation, the scope of the photo checks, the index check's place, the stop, the
// status a run reports, the results file, and the check window over it.
#include "CheckFixture.h"
#include "../photolist/InsideDamage.h"

#include "album/Draft.h"
#include "attributes/CellGrid.h"
#include "check/CheckRules.h"
#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "check/frm_CheckPrint.h"
#include "common/AppState.h"
#include "common/PictureFileCheck.h"
#include "platform/SaveFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace check_CheckRunTest {

using checkfixture::CheckFixture;

const QString kRequired = QStringLiteral("必須項目です");

// Rules that record where the run calls them.
class RecordingRules : public CheckRules {
public:
    explicit RecordingRules(QStringList* calls) : m_calls(calls) {}
    bool CheckIndexData(DataCheck& check) override
    {
        *m_calls << QStringLiteral("index");
        check.results().FillCheckSpr(QStringLiteral("工事管理"), QString(), QStringLiteral("工事名称"), 3, 4,
                                     QStringLiteral("必須項目です"));
        return true;
    }

private:
    QStringList* m_calls;
};

// Photos whose "工種" is required and empty: every photo checked gives one row.
class CheckRunFixture : public CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        QList<checkfixture::Item> items = checkfixture::standardPhotoItems();
        items[3].essential = true; // 工種
        writeTemplate(items);
        makeAlbum();
    }
    // The file names of the photos that gave a row.
    QStringList checkedPhotos() const
    {
        QStringList out;
        for (const CheckResultRow& row : check->results().rows())
            if (row.isPhotoRow())
                out << row.cell(3);
        return out;
    }
};

// ---- Scope -------------------------------------------------------------------------------------------------------

struct ScopeCase {
    bool allAlbum;
    bool checkXml;
    bool selected;
    QString delivery; // "する", "しない", or "" for a photo without the item
    bool checked;
};

class ScopeTest : public CheckRunFixture, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ScopeTest, DecidesWhichPhotosAreChecked)
{
    const ScopeCase& c = GetParam();
    const PhotoPtr photo = addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    photo->setIsSelected(c.selected);
    if (c.delivery.isEmpty())
        photo->propertyList()->Remove(QStringLiteral("電子納品対象"));
    else
        photo->propertyList()->Item(QStringLiteral("電子納品対象"))->setValue(c.delivery);
    makeCheck();
    check->setIsAllAlbum(c.allAlbum);
    check->setIsCheckXML(c.checkXml);
    EXPECT_EQ(check->IsCheckTarget(*photo), c.checked);
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Completed);
    EXPECT_EQ(result.findings, c.checked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, ScopeTest,
                         ::testing::Values(ScopeCase{true, true, false, QStringLiteral("する"), true},
                                           ScopeCase{true, true, false, QStringLiteral("しない"), false},
                                           ScopeCase{true, true, false, QString(), true},
                                           ScopeCase{true, false, false, QStringLiteral("しない"),
                                                     false}, // whole album: only delivery photos
                                           ScopeCase{false, true, true, QStringLiteral("しない"), false},
                                           ScopeCase{false, true, true, QStringLiteral("する"), true},
                                           ScopeCase{false, true, false, QStringLiteral("する"), false},
                                           ScopeCase{false, false, true, QStringLiteral("しない"), true},
                                           ScopeCase{false, false, false, QStringLiteral("する"), false}));

TEST_F(CheckRunFixture, IsAllAlbumAlsoSetsTheDeliveryScope)
{
    DataCheck& c = makeCheck();
    c.setIsAllAlbum(false);
    c.setIsCheckXML(false);
    c.setIsAllAlbum(true);
    EXPECT_TRUE(c.IsCheckXML());
}

TEST_F(CheckRunFixture, AFolderIsCheckedWithItsSubFoldersOnly)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A\\B"));
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A\\B\\C"));
    addPhoto(QStringLiteral("P0000003"), QStringLiteral("A\\BC"));
    addPhoto(QStringLiteral("P0000004"), QStringLiteral("X\\A\\B"));
    addPhoto(QStringLiteral("P0000005"), QStringLiteral("A"));
    addPhoto(QStringLiteral("P0000006"), QStringLiteral("未整理箱"));
    makeCheck();
    check->setFolderKey(QStringLiteral("A\\B"));
    check->CheckAction();
    EXPECT_EQ(checkedPhotos(), (QStringList{QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")}));

    check->setFolderKey(QString());
    check->CheckAction();
    EXPECT_EQ(checkedPhotos().size(), 6); // the unsorted box too
}

TEST_F(CheckRunFixture, TheProgressNamesEachPhotoChecked)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("B"));
    makeCheck();
    check->setFolderKey(QStringLiteral("A"));
    statusTexts.clear();
    check->CheckAction();
    EXPECT_EQ(statusTexts,
              (QStringList{QStringLiteral("写真チェック開始...(00/1)"),
                           QStringLiteral("写真チェック中...(01/1) 写真タイトル:【題P0000001】"), QString()}));
}

TEST_F(CheckRunFixture, AnExistingPhotoFileIsNoFinding)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}});
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}},
             false);
    makeCheck();
    check->CheckAction();
    EXPECT_EQ(rowMessages(), QStringList{QStringLiteral("写真ファイルが存在しません")});
    EXPECT_EQ(check->results().row(1).cell(3), QStringLiteral("P0000002.JPG"));
}

// The folder is listed once for the first missing name: a name on the disk in another case is still found after
// that, and a file missing later in the run is still named.
TEST_F(CheckRunFixture, PhotoFilesInAnotherCaseAreFoundBetweenMissingOnes)
{
    const QList<QPair<QString, QString>> values = {{QStringLiteral("工種"), QStringLiteral("土工")}};
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), values, false);
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A"), values, false);
    testsupport::writeFile(photoFolder + QStringLiteral("p0000002.jpg"), checkfixture::photoJpeg());
    addPhoto(QStringLiteral("P0000003"), QStringLiteral("A"), values, false);
    addPhoto(QStringLiteral("P0000004"), QStringLiteral("A"), values);
    makeCheck();
    check->CheckAction();
    EXPECT_EQ(rowMessages(),
              (QStringList{QStringLiteral("写真ファイルが存在しません"), QStringLiteral("写真ファイルが存在しません")}));
    EXPECT_EQ(check->results().row(1).cell(3), QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(check->results().row(2).cell(3), QStringLiteral("P0000003.JPG"));
}

// A stored file name that leads out of the photo folder is no photo file of the album, whatever is there.
TEST_F(CheckRunFixture, AFileNameLeadingOutOfThePhotoFolderIsAMissingFile)
{
    const PhotoPtr photo =
        addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}}, false);
    testsupport::writeFile(photoFolder + QStringLiteral("../P1.JPG"), checkfixture::photoJpeg());
    photo->propertyList()->Item(QStringLiteral("写真ファイル名"))->setValue(QStringLiteral("../P1.JPG"));
    makeCheck();
    check->CheckAction();
    EXPECT_EQ(rowMessages(), QStringList{QStringLiteral("写真ファイルが存在しません")});
}

// ---- The run ---------------------------------------------------------------------------------------------------

TEST_F(CheckRunFixture, TheIndexDataAreCheckedFirstWheneverAWorksStandardIsNamed)
{
    workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    QStringList calls;
    makeCheck(std::make_unique<RecordingRules>(&calls));
    EXPECT_TRUE(check->options().indexData);
    EXPECT_EQ(check->indexCaption(), QStringLiteral("工事管理"));
    // Unticking the box has no effect.
    check->options().indexData = false;
    check->CheckAction();
    EXPECT_TRUE(check->options().indexData);
    EXPECT_EQ(calls, QStringList{QStringLiteral("index")});
    ASSERT_EQ(check->results().count(), 2);
    EXPECT_FALSE(check->results().row(1).isPhotoRow());
    EXPECT_EQ(check->results().row(1).cell(4), QStringLiteral("3"));
    EXPECT_EQ(check->results().row(2).cell(7), kRequired);
}

TEST_F(CheckRunFixture, WithoutWorksStandardOnlyThePhotosAreChecked)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    QStringList calls;
    makeCheck(std::make_unique<RecordingRules>(&calls));
    check->options().indexData = true;
    check->CheckAction();
    EXPECT_FALSE(check->options().indexData);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(check->results().count(), 1);
}

TEST_F(CheckRunFixture, PixelBoundsThatAreNoNumbersStopTheRunWithoutEndMessage)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    makeCheck();
    check->options().pixel = true;
    check->options().pixelLower = QStringLiteral("abc");
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::SettingsRefused);
    EXPECT_FALSE(check->intCheckFlg());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(
        seam.messages()[0].text,
        QStringLiteral("画素数チェックの範囲が正しく設定できていません。設定を見直して再度チェックをしてください。"));
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(result.findings, 0);

    seam.clear();
    check->options().pixelLower = QStringLiteral("0");
    check->options().pixelUpper = QStringLiteral(" 120 ");
    EXPECT_EQ(check->CheckAction().status, CheckRunStatus::Completed);
}

TEST_F(CheckRunFixture, AStopEndsTheRunAndRefusesOutputUntilTheNextRun)
{
    for (int i = 1; i <= 5; ++i)
        addPhoto(QStringLiteral("P000000%1").arg(i), QStringLiteral("A"));
    makeCheck();
    onStatus = [this](const QString& text) {
        if (text.startsWith(QStringLiteral("写真チェック中...(02/")))
            check->requestStop();
    };
    const CheckRunResult result = check->CheckAction();
    EXPECT_EQ(result.status, CheckRunStatus::Stopped);
    EXPECT_EQ(result.findings, 2); // the findings so far stay
    EXPECT_FALSE(check->intCheckFlg());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("納品データチェックを中止しました。")});
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("電子納品データチェック"));
    EXPECT_EQ(check->outputRefusal(QStringLiteral("印刷")),
              QStringLiteral("チェックを実行していません。チェックをしてから印刷をして下さい。"));

    onStatus = {};
    seam.clear();
    const CheckRunResult again = check->CheckAction();
    EXPECT_EQ(again.status, CheckRunStatus::Completed);
    EXPECT_EQ(again.findings, 5);
    EXPECT_TRUE(check->intCheckFlg());
    EXPECT_TRUE(check->outputRefusal(QStringLiteral("印刷")).isEmpty());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("納品データチェックが終了しました。")});
}

TEST_F(CheckRunFixture, AnUnpreparedCheckDoesNotRun)
{
    QFile::remove(dataFolder + QStringLiteral("/IniFiles/SConvert.ini"));
    check = std::make_unique<DataCheck>(environment(), hooks());
    check->setAlbum(album.get());
    EXPECT_FALSE(check->Prepare());
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("環境設定ﾌｧｲﾙ(SConvert.ini)がありません")});
    EXPECT_EQ(check->CheckAction().status, CheckRunStatus::NotPrepared);
}

TEST_F(CheckRunFixture, AFaultyProhibitCodeFileStopsThePreparation)
{
    writeTables(QStringLiteral("8740,XYZ,壊れた行\r\n"), checkfixture::kFixtureCharTypes);
    check = std::make_unique<DataCheck>(environment(), hooks());
    check->setAlbum(album.get());
    EXPECT_FALSE(check->Prepare());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.endsWith(QStringLiteral(" 13 (frm_Check Load )")));
}

struct DefinitionCase {
    const char* name;
    QString workStandard;
    bool loaded;
    bool message;
};

class WorksDefinitionTest : public CheckRunFixture, public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(WorksDefinitionTest, IsTakenFromYoryoOnly)
{
    testsupport::writeCp932(programFolder + QStringLiteral("/Yoryo/W.xml"),
                            QStringLiteral("<Def><Tab/><ListSetting Kind=\"1\"/></Def>"));
    testsupport::writeCp932(programFolder + QStringLiteral("/W.xml"), QStringLiteral("<Other/>"));
    workStandard = GetParam().workStandard;
    check = std::make_unique<DataCheck>(environment(), hooks());
    check->setAlbum(album.get());
    ASSERT_TRUE(check->Prepare());
    EXPECT_EQ(bool(check->state().CheckDefDoc), GetParam().loaded);
    EXPECT_EQ(bool(check->state().CheckListSetting), GetParam().loaded);
    if (GetParam().loaded)
        EXPECT_EQ(check->state().CheckListSetting.attribute(QStringLiteral("Kind")), QStringLiteral("1"));
    EXPECT_EQ(seam.messages().size(), GetParam().message ? 1 : 0);
    EXPECT_TRUE(check->options().indexData);
}

INSTANTIATE_TEST_SUITE_P(Names, WorksDefinitionTest,
                         ::testing::Values(DefinitionCase{"Shipped", QStringLiteral("W.xml"), true, false},
                                           DefinitionCase{"NotShipped", QStringLiteral("None.xml"), false, false},
                                           DefinitionCase{"OutsideYoryo", QStringLiteral("../W.xml"), false, true}),
                         [](const ::testing::TestParamInfo<DefinitionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CheckRunFixture, TheTemplatesPixelBoundIsTheDefaultLowerBound)
{
    writeTemplate(checkfixture::standardPhotoItems(), QStringLiteral("\t<Check><Pixel Value=\"100\"/></Check>\r\n"));
    makeAlbum();
    makeCheck();
    EXPECT_EQ(check->options().pixelLower, QStringLiteral("100"));
    EXPECT_EQ(check->state().TemplateCheckNode.name(), QStringLiteral("Check"));
}

// ---- The results file --------------------------------------------------------------------------------------------

// Splits CSV text by the quoting rules of RFC 4180.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

TEST(CheckResultsCsv, AMessageWithCommaQuoteAndLineBreakComesBackWhole)
{
    testsupport::CleanState clean;
    CheckResults results;
    const QString message =
        QStringLiteral("[写真の撮影日]と、管理項目「撮影年月日」が違います。\r\n(2020/1/1, 12:00) \"x\"");
    results.PutError2(QStringLiteral("2"), QStringLiteral("P0000001.JPG"), QStringLiteral(" 題 "),
                      QStringLiteral("Exifチェック"), message);
    results.FillCheckSpr(QStringLiteral("工事管理"), QString(), QStringLiteral("工事名称"), 7, 4,
                         QStringLiteral("必須項目です"));
    const QString path = clean.dir() + QStringLiteral("/out.csv");
    // What a killed output of that file left beside it goes with the next one.
    const QString killed = platform::markedNameBeside(path);
    testsupport::writeLeftover(killed, "killed");
    QString error;
    ASSERT_TRUE(Spr2CSV(path, QStringLiteral("アルバム,1"), results, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    const QList<QStringList> records = parseCsv(platform::fromCp932(testsupport::readFile(path)));
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[0], QStringList{QStringLiteral("データチェック結果")});
    EXPECT_EQ(records[1], QStringList{QStringLiteral("アルバム,1")});
    EXPECT_EQ(records[2], CheckResults::Headers());
    EXPECT_EQ(records[3],
              (QStringList{kCheckPhotoRowKind, QStringLiteral("題"), QStringLiteral("P0000001.JPG"),
                           QStringLiteral("Exifチェック"), QString(), QString(), message}));
    EXPECT_EQ(records[4],
              (QStringList{QStringLiteral("工事管理"), QString(), QStringLiteral("工事名称"), QStringLiteral("7"),
                           QStringLiteral("4"), QStringLiteral("必須項目です"), QString()}));
}

TEST(CheckResultsCsv, AFileThatCannotBeWrittenKeepsTheOldOne)
{
    testsupport::CleanState clean;
    CheckResults results;
    results.PutError2(QStringLiteral("2"), QStringLiteral("P.JPG"), QString(), QStringLiteral("画素数"),
                      QString(5000, QChar(u'x')));
    const QString path = clean.dir() + QStringLiteral("/out.csv");
    testsupport::writeFile(path, "old");
    QString error;
    testsupport::withFileSizeLimit(1000, [&] { EXPECT_FALSE(Spr2CSV(path, QString(), results, &error)); });
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testsupport::readFile(path), QByteArray("old"));
}

// ---- The window ----------------------------------------------------------------------------------------------

class CheckWindowTest : public CheckRunFixture {
protected:
    frm_Check& openWindow()
    {
        window = std::make_unique<frm_Check>(environment(), hooks());
        window->setAlbum(album.get());
        window->setIsAllAlbum(true);
        EXPECT_TRUE(window->load());
        return *window;
    }
    // The window opened and its check run through its start button: the run ends with its one message.
    void runThroughStartButton()
    {
        openWindow();
        seam.clear();
        window->cmd_Check->click();
        EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("納品データチェックが終了しました。")});
    }
    // The grid's one row, of the photo's file: it names the file, its item and `reason`.
    void expectPhotoFileFinding(const QString& reason)
    {
        ASSERT_EQ(window->spr_Check->MaxRows(), 1);
        EXPECT_EQ(window->spr_Check->text(3, 1), QStringLiteral("P0000001.JPG"));
        EXPECT_EQ(window->spr_Check->text(4, 1), QStringLiteral("写真ファイル名"));
        EXPECT_EQ(window->spr_Check->text(7, 1), reason);
    }
    void TearDown() override
    {
        window.reset();
        CheckRunFixture::TearDown();
    }
    std::unique_ptr<frm_Check> window;
};

// The photo file as the check finds it after the intake, and the finding of its "写真ファイル名": none for a whole
// JPEG, padded after its end marker or not; for a file that is missing, may not be read, is cut short or holds random
// bytes under its name, the reason the export names it with.
struct PhotoFileCase {
    const char* name;
    QByteArray (*bytes)(); // none: no file
    int readError;         // the error the read seam gives
    const char* finding;   // "" for none
    qint64 readAfter = 0;  // the bytes that read before the error (0: the opening fails)
};

void PrintTo(const PhotoFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhotoFileFindingTest : public CheckWindowTest, public ::testing::WithParamInterface<PhotoFileCase> {};

// Through the window's start button: the grid's row names the file, its item and the reason; the run ends with its
// one message.
TEST_P(PhotoFileFindingTest, NamesTheFileWithTheReasonOfItsProblem)
{
    const PhotoFileCase& c = GetParam();
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}},
             c.bytes != nullptr);
    if (c.bytes)
        testsupport::writeFile(photoFolder + QStringLiteral("P0000001.JPG"), c.bytes());
    struct Guard {
        ~Guard() { setReadFault({}); }
    } guard;
    // Root reads a file whatever its permissions say: the seam gives the error the system gives others.
    setReadFault([&c](const QString& path) {
        return path.endsWith(QLatin1String("/P0000001.JPG")) ? ReadFaultAt(c.readError, c.readAfter) : ReadFaultAt();
    });
    runThroughStartButton();
    const QString finding = QString::fromUtf8(c.finding);
    if (finding.isEmpty()) {
        EXPECT_EQ(window->spr_Check->MaxRows(), 0);
        return;
    }
    expectPhotoFileFinding(finding);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PhotoFileFindingTest,
    ::testing::Values(
        PhotoFileCase{"Whole", [] { return checkfixture::photoJpeg(); }, 0, ""},
        PhotoFileCase{"PaddedAfterItsEnd", &fixtures::paddedJpeg, 0, ""},
        PhotoFileCase{"Missing", nullptr, 0, "写真ファイルが存在しません"},
        PhotoFileCase{"NoPermission", [] { return checkfixture::photoJpeg(); }, EACCES,
                      "ファイルを読み込む権限がありません。"},
        PhotoFileCase{"CutShort", &fixtures::cutShortJpeg, 0, "写真ファイルが壊れています。"},
        PhotoFileCase{"NotAnImage", [] { return fixtures::randomBytes(30000); }, 0, "写真ファイルが壊れています。"},
        // A large JPEG whose reads fail halfway through its scan: a bad sector, a card pulled out.
        PhotoFileCase{"ReadErrorMidway", &fixtures::bigNoisyJpeg, EIO, "ファイルを読み込めません。(Input/output error)",
                      fixtures::scanMiddle(fixtures::bigNoisyJpeg())}),
    [](const auto& info) { return std::string(info.param.name); });

class PhotoAtNameFindingTest : public CheckWindowTest, public ::testing::WithParamInterface<fixtures::AtName> {};

// What stands at a photo's name in place of its file (a FIFO nobody writes into, a device, a folder, a link out of
// the album, a picture of each type cut short): the run ends with its one message, and the grid's row names the file
// with the reason.
TEST_P(PhotoAtNameFindingTest, NamesItWithItsReason)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}});
    ASSERT_TRUE(fixtures::putAtName(photoFolder + QStringLiteral("P0000001.JPG"), GetParam()));
    runThroughStartButton();
    expectPhotoFileFinding(fixtures::reasonAtName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Names, PhotoAtNameFindingTest, ::testing::ValuesIn(fixtures::kEveryAtName),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

class DrawingFindingTest : public CheckWindowTest {
protected:
    // Runs the check over a photo naming the drawing `fileName`, which `put` puts in the drawing folder: the run
    // ends with its one message and gives one finding, of the drawing's item; its reason.
    QString findingOfDrawing(const QString& fileName, const std::function<bool(const QString& path)>& put)
    {
        QList<checkfixture::Item> items = checkfixture::standardPhotoItems();
        items[3].essential = true; // 工種, as the fixture has it
        checkfixture::Item drawing{QStringLiteral("参考図ファイル名001"), QStringLiteral("参考図ファイル名1"),
                                   QStringLiteral("Text"), QStringLiteral("3;"), 12};
        drawing.multiValue = true;
        items << drawing;
        writeTemplate(items);
        makeAlbum();
        const QString drafts = state.dir() + QStringLiteral("/album/Draft/");
        const DraftPtr draft = album->photoList()->draftList()->Add();
        draft->setKey(QStringLiteral("D0000001"));
        draft->setDraftFolder(drafts);
        draft->setDraftFileName(fileName);
        addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"),
                 {{QStringLiteral("工種"), QStringLiteral("土工")}, {QStringLiteral("参考図ファイル名001"), fileName}});
        QDir().mkpath(drafts);
        EXPECT_TRUE(put(drafts + fileName));
        runThroughStartButton();
        if (window->spr_Check->MaxRows() != 1)
            return QStringLiteral("<%1 findings>").arg(window->spr_Check->MaxRows());
        EXPECT_EQ(window->spr_Check->text(4, 1), QStringLiteral("参考図ファイル名1"));
        return window->spr_Check->text(7, 1);
    }
};

class DrawingAtNameFindingTest : public DrawingFindingTest, public ::testing::WithParamInterface<fixtures::AtName> {};

// The drawing a photo names, which the export copies, is judged by the same check: what stands at its name in
// place of a whole picture is a finding of the drawing's item with the reason, its damage named as a drawing's. (A
// TGA, which has no signature, is known by its name.)
TEST_P(DrawingAtNameFindingTest, NamesItWithItsReason)
{
    const QString name = QStringLiteral("D0000001.") + fixtures::extensionFor(GetParam());
    EXPECT_EQ(findingOfDrawing(name, [this](const QString& path) { return fixtures::putAtName(path, GetParam()); }),
              DrawingReason(fixtures::reasonAtName(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Names, DrawingAtNameFindingTest, ::testing::ValuesIn(fixtures::kEveryAtName),
                         [](const auto& info) { return std::string(fixtures::nameOf(info.param)); });

// A vector drawing registered with the approval of the all-files mode, which the export would have to write as
// JPEG and no reader here decodes, is named as the export would name it.
TEST_F(DrawingFindingTest, AVectorDrawingIsNamedAsTheExportNamesIt)
{
    EXPECT_EQ(findingOfDrawing(QStringLiteral("D0000001.DXF"),
                               [](const QString& path) {
                                   fixtures::write(path, "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
                                   return true;
                               }),
              QStringLiteral("画像を読み込めません。(Unsupported image format)"));
}

// The ways the check meets a JPEG: the photo's file by its stored name, the photo's file under its name in another
// letter case (looked up on the check's own thread), and a drawing the photo names.
enum class CheckedFile { Photo, PhotoInAnotherCase, Drawing };

const char* nameOf(CheckedFile file)
{
    switch (file) {
    case CheckedFile::Photo: return "Photo";
    case CheckedFile::PhotoInAnotherCase: return "PhotoInAnotherCase";
    case CheckedFile::Drawing: return "Drawing";
    }
    return "";
}

class InsideDamageFindingTest : public DrawingFindingTest,
                                public ::testing::WithParamInterface<std::tuple<CheckedFile, fixtures::Inside>> {};

// A JPEG damaged inside (its reads failing halfway, or damage only its decoder meets: a scan ending early, a page of
// it zeroed, a byte of an arithmetic-coded one changed, a piece cut out, a frame claiming more) is named through the
// window's start button with the reason the export names it (a drawing's damage as a drawing's), each way the check
// meets it.
TEST_P(InsideDamageFindingTest, NamesTheFileWithTheReasonTheExportGives)
{
    const auto [file, what] = GetParam();
    if (file == CheckedFile::Drawing) {
        std::optional<fixtures::InsideDamage> damage;
        EXPECT_EQ(findingOfDrawing(QStringLiteral("D0000001.JPG"),
                                   [&damage, what = what](const QString& path) {
                                       damage.emplace(path, what);
                                       return true;
                                   }),
                  DrawingReason(fixtures::reasonOf(what)));
        return;
    }
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}}, false);
    // The read seam knows the file by its stored name, whatever its case on the disk.
    const QString stored = photoFolder + QStringLiteral("P0000001.JPG");
    const fixtures::InsideDamage damage(stored, what);
    if (file == CheckedFile::PhotoInAnotherCase)
        ASSERT_TRUE(QFile::rename(stored, photoFolder + QStringLiteral("p0000001.jpg")));
    runThroughStartButton();
    expectPhotoFileFinding(fixtures::reasonOf(what));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, InsideDamageFindingTest,
    ::testing::Combine(::testing::Values(CheckedFile::Photo, CheckedFile::PhotoInAnotherCase, CheckedFile::Drawing),
                       ::testing::ValuesIn(fixtures::kEveryInsideDecoded)),
    [](const auto& info) {
        return std::string(nameOf(std::get<0>(info.param))) + fixtures::nameOf(std::get<1>(info.param));
    });

// While a photo's file is judged on another thread (its reads held up here, as a slow disk holds them), the window
// takes clicks: its "中止" stops the run then and there, before the photo's attributes are checked, and the run ends
// with its one message.
TEST_F(CheckWindowTest, ItsStopIsTakenWhileAPhotoFileIsJudged)
{
    for (int i = 1; i <= 3; ++i)
        addPhoto(QStringLiteral("P000000%1").arg(i), QStringLiteral("A"));
    std::atomic<bool> held{false};
    std::atomic<bool> stopClicked{false};
    struct Guard {
        ~Guard() { setReadFault({}); }
    } guard;
    setReadFault([&](const QString& path) {
        if (path.endsWith(QLatin1String("/P0000001.JPG")) && QThread::currentThread() != qApp->thread()) {
            held = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stopClicked && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ReadFaultAt();
    });
    openWindow();
    QTimer stopper;
    stopper.setInterval(5);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!held || stopClicked)
            return;
        EXPECT_EQ(window->cmd_Check->text(), QStringLiteral("中止"));
        window->cmd_Check->click();
        stopClicked = true;
    });
    stopper.start();
    seam.clear();
    window->cmd_Check->click();
    stopper.stop();
    EXPECT_TRUE(stopClicked);
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("納品データチェックを中止しました。")});
    EXPECT_EQ(window->spr_Check->MaxRows(), 0); // no photo's attributes were checked
    EXPECT_EQ(window->cmd_Check->text(), QStringLiteral("チェック開始"));
}

TEST_F(CheckWindowTest, WithoutWorksStandardTheIndexBoxIsHidden)
{
    openWindow();
    window->show();
    EXPECT_FALSE(window->chkXML[0]->isVisible());
    EXPECT_FALSE(window->chkXML[0]->isChecked());
    EXPECT_TRUE(window->chkXML[1]->isChecked());
    // The pixel and Exif tests are offered; the authenticity test only with its component; print is offered.
    EXPECT_TRUE(window->chkPixel->isEnabled());
    EXPECT_TRUE(window->chkExif->isEnabled());
    EXPECT_FALSE(window->chkJacic->isEnabled());
    EXPECT_TRUE(window->cmd_Print->isEnabled());
}

TEST_F(CheckWindowTest, WithAWorksStandardTheIndexBoxIsTickedAgainAtEveryRun)
{
    workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    openWindow();
    window->show();
    EXPECT_TRUE(window->chkXML[0]->isVisible());
    EXPECT_EQ(window->chkXML[0]->text(), QStringLiteral("工事管理"));
    window->chkXML[0]->setChecked(false);
    window->cmd_Check_Click();
    EXPECT_TRUE(window->chkXML[0]->isChecked());
}

TEST_F(CheckWindowTest, ARunWithoutFindingsLeavesNoRowAndMarksTheCaption)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("土工")}});
    openWindow();
    const CheckRunResult result = window->cmd_Check_Click();
    EXPECT_EQ(result.status, CheckRunStatus::Completed);
    EXPECT_EQ(result.findings, 0);
    EXPECT_EQ(window->spr_Check->MaxRows(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("納品データチェック") + frm_Check::EndedSuffix());
    EXPECT_EQ(window->cmd_Check->text(), QStringLiteral("チェック開始"));
    // A second run does not add the suffix twice.
    window->cmd_Check_Click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("納品データチェック") + frm_Check::EndedSuffix());
}

TEST_F(CheckWindowTest, TheGridShowsEveryFindingAndADoubleClickJumpsToThePhoto)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A"), {{QStringLiteral("工種"), QStringLiteral("a①")}});
    openWindow();
    window->cmd_Check_Click();
    ASSERT_EQ(window->spr_Check->MaxRows(), 2);
    EXPECT_EQ(window->spr_Check->text(7, 1), kRequired);
    EXPECT_EQ(window->spr_Check->text(3, 2), QStringLiteral("P0000002.JPG"));
    EXPECT_EQ(window->spr_Check->text(4, 2), QStringLiteral("工種"));
    EXPECT_FALSE(window->spr_Check->cells()->isWritable(7, 2));
    window->spr_Check_DblClick(3, 2);
    window->spr_Check_DblClick(0, 2); // the row header: nothing
    EXPECT_EQ(jumps, QStringList{QStringLiteral("P0000002|工種")});
}

// Unticking "写真情報" runs only the index check. A double-click on a header cell, or on an index row whose item
// is blank, does nothing; on an index row with its item it opens the index data there.
TEST_F(CheckWindowTest, UntickingPhotoInformationRunsOnlyTheIndexCheckAndOnlyIndexRowsWithAnItemOpen)
{
    workStandard = QStringLiteral("YORYO_KOJI_TEST.xml");
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A")); // its empty 工種 is a finding
    QStringList calls;
    QList<CheckResultRow> opened;
    CheckHooks h = hooks();
    h.editIndexData = [&](const CheckResultRow& row) { opened << row; };
    window = std::make_unique<frm_Check>(environment(), h, std::make_unique<RecordingRules>(&calls));
    window->setAlbum(album.get());
    window->setIsAllAlbum(true);
    ASSERT_TRUE(window->load());
    window->chkXML[1]->setChecked(false);
    window->cmd_Check_Click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("index")});
    ASSERT_EQ(window->spr_Check->MaxRows(), 1);
    EXPECT_FALSE(window->check().results().row(1).isPhotoRow());

    window->check().results().FillCheckSpr(QStringLiteral("工事管理"), QString(), QStringLiteral("  "), 5, 6,
                                           QStringLiteral("空の項目"));
    window->spr_Check_DblClick(3, 0); // a column header
    window->spr_Check_DblClick(0, 1); // a row header
    window->spr_Check_DblClick(3, 2); // an index row whose item is blank
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(jumps.isEmpty());
    window->spr_Check_DblClick(3, 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].cell(3), QStringLiteral("工事名称"));
    EXPECT_TRUE(window->isEnabled()) << "enabled again after the editor";

    // Ticked again: the photos are checked after the index data.
    window->chkXML[1]->setChecked(true);
    calls.clear();
    window->cmd_Check_Click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("index")});
    ASSERT_EQ(window->spr_Check->MaxRows(), 2);
    EXPECT_TRUE(window->check().results().row(2).isPhotoRow());
}

TEST_F(CheckWindowTest, OutputAndPrintRefuseUntilARunHasEnded)
{
    openWindow();
    int printed = 0;
    window->setPrintHandler([&](frm_Check&) { ++printed; });
    EXPECT_TRUE(window->cmd_Print->isEnabled());
    window->cmd_OutFile_Click();
    window->cmd_Print_Click();
    EXPECT_EQ(
        seam.texts(),
        (QStringList{QStringLiteral("チェックを実行していません。チェックをしてからファイル書き出しをして下さい。"),
                     QStringLiteral("チェックを実行していません。チェックをしてから印刷をして下さい。")}));
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(seam.fileDialogs().isEmpty());

    window->cmd_Check_Click();
    seam.clear();
    const QString path = state.dir() + QStringLiteral("/結果");
    seam.answerSave(path);
    window->cmd_OutFile_Click();
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".csv")));
    EXPECT_EQ(seam.texts(), QStringList{QStringLiteral("チェック結果表を出力しました。")});
    ASSERT_EQ(seam.fileDialogs().size(), 1);
    EXPECT_EQ(seam.fileDialogs()[0].title, QStringLiteral("チェック結果表　ファイル出力"));
    window->cmd_Print_Click();
    EXPECT_EQ(printed, 1);
}

// "印刷" after a run previews the findings' sheet; closing the preview prints nothing and says nothing.
TEST_F(CheckWindowTest, PrintPreviewsTheFindings)
{
    addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A"));
    openWindow();
    window->cmd_Check_Click();
    ASSERT_EQ(window->spr_Check->MaxRows(), 2);
    seam.clear();
    int pages = 0;
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<frm_CheckPrint*>(QApplication::activeModalWidget())) {
            pages = preview->lngMaxPCnt;
            shown = preview->windowTitle();
            preview->cmd_Close->click();
        }
    });
    window->cmd_Print_Click();
    EXPECT_EQ(shown, QStringLiteral("チェック結果のプレビュー"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_TRUE(seam.printerDialogs().isEmpty());
}

TEST_F(CheckWindowTest, TheReplacementBoxSwitchesReplacement)
{
    openWindow();
    EXPECT_FALSE(window->check().state().AutoReplaceEnabled);
    window->chkReplace->setChecked(true);
    EXPECT_TRUE(window->check().state().AutoReplaceEnabled);
}

TEST_F(CheckWindowTest, TheFolderKeyIsShownOnlyForAFolder)
{
    openWindow();
    window->show();
    EXPECT_FALSE(window->txtkey->isVisible());
    window->setFolderKey(QStringLiteral("A\\B"));
    EXPECT_TRUE(window->txtkey->isVisible());
    EXPECT_FALSE(window->txtkey->isEnabled());
    EXPECT_EQ(window->check().folderKey(), QStringLiteral("A\\B"));
}

TEST_F(CheckWindowTest, TheExportDialogRunsTheWindowWithoutShowingIt)
{
    Glob().AppFolder = programFolder;
    Glob().DataFolder = dataFolder;
    const PhotoPtr selected = addPhoto(QStringLiteral("P0000001"), QStringLiteral("A"));
    selected->setIsSelected(true);
    addPhoto(QStringLiteral("P0000002"), QStringLiteral("A"));
    DataCheckEntry::ExportCheck run = DataCheckEntry::RunCheckForExport(album.get(), false, true, hooks());
    ASSERT_TRUE(run.window);
    EXPECT_FALSE(run.window->isVisible());
    EXPECT_EQ(run.result.status, CheckRunStatus::Completed);
    EXPECT_EQ(run.result.findings, 1); // the selected photo only
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), run.window.data());
    run.window->close(); // deletes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(run.window.isNull());
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), nullptr);
}

TEST_F(CheckWindowTest, ToolCheckOpensOneWindowForTheFolder)
{
    Glob().AppFolder = programFolder;
    Glob().DataFolder = dataFolder;
    frm_Check* first = DataCheckEntry::Command_ToolCheck(album.get(), QStringLiteral("A\\B"), hooks());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->txtkey->text(), QStringLiteral("A\\B"));
    EXPECT_TRUE(first->check().IsAllAlbum());
    EXPECT_EQ(DataCheckEntry::Command_ToolCheck(album.get(), QString(), hooks()), first);
    EXPECT_FALSE(first->txtkey->isVisible());
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DataCheckEntry::OpenCheckWindow(), nullptr);

    QFile::remove(dataFolder + QStringLiteral("/IniFiles/SConvert.ini"));
    EXPECT_EQ(DataCheckEntry::Command_ToolCheck(album.get(), QString(), hooks()), nullptr);
}

// Left out by the caller, the save of a replaced value goes through the store of the album checked: without an
// open database (or without an album) it fails and nothing is written; a hook the caller gives is kept.
TEST(CheckEntry, TheDefaultSaveWritesThroughTheAlbumsStore)
{
    Album album;
    PhotoList photos;
    const PhotoPtr photo = photos.Add();
    const CheckHooks defaults = DataCheckEntry::WithAlbumDefaults({}, &album);
    ASSERT_TRUE(defaults.savePhoto);
    EXPECT_FALSE(defaults.savePhoto(*photo));
    EXPECT_FALSE(DataCheckEntry::WithAlbumDefaults({}, nullptr).savePhoto(*photo));

    CheckHooks given;
    int saves = 0;
    given.savePhoto = [&saves](const Photo&) { return ++saves > 0; };
    EXPECT_TRUE(DataCheckEntry::WithAlbumDefaults(given, &album).savePhoto(*photo));
    EXPECT_EQ(saves, 1);
}

} // namespace check_CheckRunTest
using namespace check_CheckRunTest;
