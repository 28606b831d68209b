// Album information entry: CORINS ".cfd" and ".xml" and TECRIS ".csv" imports through the mapping and class-code
// tables, the estimation fill, and "OK" and "ｷｬﾝｾﾙ" on an album on disk.
#include "../album/AlbumFileFixture.h"

#include "attributes/AlbumPropertyRules.h"
#include "attributes/AlbumPropertyUI.h"
#include "attributes/PropertyCtl.h"
#include "ui/FormHelpers.h"

#include "CommandChords.h"

#include "platform/Paths.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace attributes_AlbumInformationTest {

class AlbumInformationTest : public albumfile::AlbumFileTest {
protected:
    QString ini;
    PropertyList copy;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        ini = state.dir() + QStringLiteral("/IniFiles/");
        // Each corins.ini row is attribute, 1-based record column, XML element. Column 2 reads
        // field index 1 of the record, so in "x,2024年度,…" the year source is "2024年度". The 未知 row
        // names a key that is not in copy. The 受注者名 row has neither a column nor an element.
        testsupport::writeCp932(ini + QStringLiteral("corins.ini"),
                                QStringLiteral("発注年度,2,年度\r\n工期開始日,3,開始日\r\n工期終了日,4,終了日\r\n"
                                               "発注者-大分類,5,発注者コード\r\n工事名称,6,工事名\r\n未知,7,未知\r\n"
                                               "受注者名,,\r\n工事番号,8,番号\r\n"));
        // Each tecris.ini row names two columns. The record's third field decides which one is
        // read: for 0400 it is the second (4 and 5), for any other value the first (2 and 3).
        testsupport::writeCp932(ini + QStringLiteral("tecris.ini"), QStringLiteral("業務名称,2,4\r\n請負者名,3,5\r\n"));
        // Each row is code;number;name. The orderer code's leading digits pick a row: 34567 gives
        // 県, with its padding trimmed, and 12999 gives 国. 99999 matches no row and gives an empty
        // value.
        testsupport::writeCp932(ini + QStringLiteral("tyubun.ini"), QStringLiteral("12;9;国\r\n34;5; 県 \r\n"));
        // The two class tables exist but hold no rows.
        testsupport::writeCp932(ini + QStringLiteral("syobun.ini"), QString());
        testsupport::writeCp932(ini + QStringLiteral("saibun.ini"), QString());
        // Every key starts as "元", so a test can tell which keys an import wrote. 備考 appears in no
        // table.
        for (const char* key : {"発注年度", "工期開始日", "工期終了日", "発注者-大分類", "工事名称", "受注者名",
                                "工事番号", "業務名称", "請負者名", "備考"}) {
            PropertyPtr p = copy.Add();
            p->setKey(QString::fromUtf8(key));
            p->setValue(QStringLiteral("元"));
        }
    }
    // The key must be one added in SetUp.
    QString value(const char* key) const { return copy.Item(QString::fromUtf8(key))->text(); }
};

// One CORINS case. The record's comma-separated fields feed both the CFD line and the XML
// elements, so both formats must give the same expected values.
struct CorinsCase {
    const char* name;
    const char* record; // the fields of the data record
    const char* year;
    const char* start;
    const char* end;
    const char* orderer;
};

class CorinsImport : public AlbumInformationTest, public ::testing::WithParamInterface<CorinsCase> {};

TEST_P(CorinsImport, TakesTheMappedValuesFromTheCfdAndTheXmlFileAlike)
{
    const CorinsCase& c = GetParam();
    const QStringList fields = QString::fromUtf8(c.record).split(QLatin1Char(','));
    const QString cfd = state.dir() + QStringLiteral("/data.CFD");
    // The data record follows two lines, so it is the file's third line.
    testsupport::writeCp932(
        cfd, QStringLiteral("header\r\nversion\r\n") + fields.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
    const QString xml = state.dir() + QStringLiteral("/data.xml");
    // Only fields 1–5 and 7 get elements, named as in the third column of corins.ini. Fields 0 and
    // 6 have no counterpart.
    testsupport::writeCp932(
        xml,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<コリンズ><工事><年度>") + fields.at(1)
            + QStringLiteral("</年度><期間><開始日>") + fields.at(2) + QStringLiteral("</開始日><終了日>")
            + fields.at(3) + QStringLiteral("</終了日></期間><発注者コード>") + fields.at(4)
            + QStringLiteral("</発注者コード><工事名>") + fields.at(5) + QStringLiteral("</工事名><番号>")
            + fields.at(7) + QStringLiteral("</番号></工事></コリンズ>"));
    // Every value is reset before each file, so the XML import cannot pass on values left by the
    // CFD import.
    for (const QString& file : {cfd, xml}) {
        for (PropertyPtr p : copy)
            p->setValue(QStringLiteral("元"));
        ASSERT_TRUE(AlbumPropertyRules::ImportRecordFile(QStringLiteral("corins"), copy, file, ini)) << c.name;
        EXPECT_EQ(value("発注年度"), QString::fromUtf8(c.year)) << c.name;
        EXPECT_EQ(value("工期開始日"), QString::fromUtf8(c.start)) << c.name;
        EXPECT_EQ(value("工期終了日"), QString::fromUtf8(c.end)) << c.name;
        EXPECT_EQ(value("発注者-大分類"), QString::fromUtf8(c.orderer)) << c.name;
        EXPECT_EQ(value("工事名称"), QStringLiteral("道路改良")) << c.name;
        EXPECT_EQ(value("受注者名"), QStringLiteral("元")) << "a mapping without column or element changes nothing";
        EXPECT_EQ(value("備考"), QStringLiteral("元")) << "an unmapped key stays";
    }
}

// In case 0, "2024年度" yields 2024 and 20240401 becomes 2024-04-01. In case 1, already separated
// dates pass unchanged. In case 2, month 13 and a seven-digit date stay as written, and "20" stays
// "20". Test names use the index alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorinsImport,
    ::testing::Values(CorinsCase{"eight digits gain hyphens", "x,2024年度,20240401,20250331,34567,道路改良,u,9", "2024",
                                 "2024-04-01", "2025-03-31", "県"},
                      CorinsCase{"separated dates stay", "x,2024,2024/04/01,2025-03-31,12999,道路改良,u,9", "2024",
                                 "2024/04/01", "2025-03-31", "国"},
                      CorinsCase{"no valid date, unknown class", "x,20,20241399,2024040,99999,道路改良,u,9", "20",
                                 "20241399", "2024040", ""}),
    [](const auto& info) { return std::to_string(info.index); });

// A Shift_JIS XML file whose root is not the CORINS one is refused: the call returns false, shows
// one message and leaves copy untouched.
TEST_F(AlbumInformationTest, AnXmlFileThatIsNotCorinsChangesNothing)
{
    const QString xml = state.dir() + QStringLiteral("/other.xml");
    testsupport::writeCp932(
        xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><テクリス><工事名>x</工事名></テクリス>"));
    EXPECT_FALSE(AlbumPropertyRules::ImportRecordFile(QStringLiteral("corins"), copy, xml, ini));
    // The expected message includes its trailing space, so the comparison is exact.
    EXPECT_EQ(seam.texts(), QStringList{"選択したXMLファイルはCORINSデータではありません。 "});
    EXPECT_EQ(value("工事名称"), QStringLiteral("元"));
}

TEST_F(AlbumInformationTest, ATecrisRecordOfKind0400UsesTheThirdFieldsColumns)
{
    const QString csv = state.dir() + QStringLiteral("/t.csv");
    // The first line is a header. The third field "0400" selects columns 4 and 5, giving 名2 and
    // 社2.
    testsupport::writeCp932(csv, QStringLiteral("\"h\"\r\n\"a\",\"名1\",\"0400\",\"名2\",\"社2\",last\r\n"));
    ASSERT_TRUE(AlbumPropertyRules::ImportRecordFile(QStringLiteral("tecris"), copy, csv, ini));
    EXPECT_EQ(value("業務名称"), QStringLiteral("名2"));
    EXPECT_EQ(value("請負者名"), QStringLiteral("社2"));
    // With "0300" the columns are 2 and 3, so 請負者名 receives the kind field itself.
    testsupport::writeCp932(csv, QStringLiteral("\"h\"\r\n\"a\",\"名1\",\"0300\",\"名2\",\"社2\",last\r\n"));
    ASSERT_TRUE(AlbumPropertyRules::ImportRecordFile(QStringLiteral("tecris"), copy, csv, ini));
    EXPECT_EQ(value("業務名称"), QStringLiteral("名1"));
    EXPECT_EQ(value("請負者名"), QStringLiteral("0300"));
}

TEST_F(AlbumInformationTest, TheEstimationFillSetsMappedKeysKeepsTheSixAndEmptiesTheRest)
{
    const XmlDocument doc = XmlDocument::parseText(QStringLiteral(
        "<EQ><工事 Name=\"橋梁補修\"><事業年度>2023/04/01</事業年度><工事開始年月日>2023/5/2</工事開始年月日>"
        "<工事終了年月日>2024/1/31</工事終了年月日><社名>建設,株</社名></工事></EQ>"));
    // The estimate lines are "attribute,value" pairs, and the first comes from the 工事 element's
    // Name attribute.
    const QStringList lines = AlbumPropertyRules::EstimateDataLines(doc.documentElement());
    EXPECT_EQ(lines.first(), QStringLiteral("工事名称,橋梁補修"));
    // The 工事 edition maps the lines. 2023/04/01 gives the year 2023, and 2023/5/2 is padded to
    // 2023-05-02.
    ASSERT_TRUE(AlbumPropertyRules::FillFromEstimate(QStringLiteral("工事"), copy, lines, ini));
    EXPECT_EQ(value("発注年度"), QStringLiteral("2023"));
    EXPECT_EQ(value("工事名称"), QStringLiteral("橋梁補修"));
    EXPECT_EQ(value("工期開始日"), QStringLiteral("2023-05-02"));
    EXPECT_EQ(value("工期終了日"), QStringLiteral("2024-01-31"));
    // "建設,株" is cut at its comma, since the line itself is comma separated.
    EXPECT_EQ(value("受注者名"), QStringLiteral("建設")) << "the value ends at its comma";
    // 工事番号, 発注者-大分類 and 備考 get nothing from these lines and keep "元".
    EXPECT_EQ(value("工事番号"), QStringLiteral("元"));
    EXPECT_EQ(value("発注者-大分類"), QStringLiteral("元"));
    EXPECT_EQ(value("備考"), QStringLiteral("元")) << "not in the table";

    // The general edition has no table: its message, nothing changes.
    copy.Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("元"));
    // The 一般 edition returns false and adds the only message of this test.
    EXPECT_FALSE(AlbumPropertyRules::FillFromEstimate(QStringLiteral("一般"), copy, lines, ini));
    EXPECT_EQ(seam.texts().size(), 1);
    EXPECT_EQ(value("工事名称"), QStringLiteral("元"));
}

// A mapping that names no column or element for any attribute (or no mapping at all) can take nothing from a file.
TEST_F(AlbumInformationTest, AMappingWithoutColumnsTakesNothing)
{
    // Each case is a mapping kind, the table text written before the check, and whether the
    // mapping can take any value.
    const struct {
        const char* kind;
        const char* table; // nullptr: no table
        bool takes;
    } cases[] = {
        {"corins", "発注年度,,\r\n工事名称,,\r\n", false},
        {"corins", "工事名称,,工事名\r\n", true},
        {"corins", "工事名称,6,\r\n", true},
        {"corins", ",6,工事名\r\n", false}, // no attribute
        {"tecris", "業務名称,,4\r\n", true},
        {"tecris", "業務名称,,名称\r\n", false},
        {"tecris", "", false},
        {"tecris", nullptr, false},
    };
    const QString folder = state.dir() + QStringLiteral("/mapping/");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + (c.table ? c.table : "none"));
        const QString kind = QString::fromLatin1(c.kind);
        // Removing the file first lets the nullptr case really have no table and keeps one case's
        // file out of the next.
        QFile::remove(folder + kind + QStringLiteral(".ini"));
        if (c.table)
            testsupport::writeCp932(folder + kind + QStringLiteral(".ini"), QString::fromUtf8(c.table));
        EXPECT_EQ(AlbumPropertyRules::MappingTakesAnything(kind, folder), c.takes);
    }
    // The shipped tables name no column yet.
    const QString shipped = testsupport::builtProgramFolder() + QStringLiteral("/IniFiles/");
    EXPECT_FALSE(AlbumPropertyRules::MappingTakesAnything(QStringLiteral("corins"), shipped));
    EXPECT_FALSE(AlbumPropertyRules::MappingTakesAnything(QStringLiteral("tecris"), shipped));
    // The fixture's corins.ini names columns, so it can take values.
    EXPECT_TRUE(AlbumPropertyRules::MappingTakesAnything(QStringLiteral("corins"), ini));
}

// The window's import says so before it asks for a file.
TEST_F(AlbumInformationTest, TheImportSaysNothingCanBeTakenBeforeAskingForAFile)
{
    Album album;
    createOnDisk(album, albumFile);
    const QString before = platform::programFolder();
    // The program folder is pointed at a temporary folder whose corins.ini maps nothing.
    platform::setProgramFolder(state.dir() + QStringLiteral("/program"));
    testsupport::writeCp932(state.dir() + QStringLiteral("/program/IniFiles/corins.ini"),
                            QStringLiteral("発注年度,,\r\n"));
    {
        // The window lives in its own block, so it is destroyed before the program folder is
        // restored for later tests.
        AlbumPropertyUI window(QStringLiteral("工事"), {});
        window.setAlbum(&album, albumFile);
        window.toolButton(QStringLiteral("FileOpenCorins"))->trigger();
        window.reject();
    }
    platform::setProgramFolder(before);
    // The import stops at the message and no file dialog is ever opened.
    EXPECT_TRUE(seam.fileDialogs().isEmpty());
    EXPECT_EQ(seam.texts(),
              QStringList{QStringLiteral("取込み設定「corins.ini」に取り込む項目の対応が設定されていないため、"
                                         "ファイルから取り込める項目がありません。")});
}

// Cancel must leave the album untouched, while OK must write the working copy back and save the
// file, which reopening confirms.
TEST_F(AlbumInformationTest, OkSavesTheAlbumAtOnceAndCancelKeepsIt)
{
    Album album;
    createOnDisk(album, albumFile);
    {
        AlbumPropertyUI window(QStringLiteral("工事"), {});
        window.setAlbum(&album, albumFile);
        EXPECT_FALSE(window.toolButton(QStringLiteral("FileOpenTecris"))->isVisible());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("アルバム情報入力"));
        window.copy().Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("取消される"));
        // reject() discards the edit made to window.copy(), so the album's 工事名称 stays empty.
        window.reject();
    }
    EXPECT_EQ(album.propertyList()->Item(QStringLiteral("工事名称"))->text(), QString());
    {
        AlbumPropertyUI window(QStringLiteral("工事"), {});
        window.setAlbum(&album, albumFile);
        window.copy().Item(QStringLiteral("工事名称"))->setValue(QStringLiteral("市道改良"));
        // Removing a key from the copy must also remove it from the album on OK.
        window.copy().Remove(QStringLiteral("備考"));
        window.cmdOK_Click();
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(album.propertyList()->IsExists(QStringLiteral("備考")));
    album.CloseAlbum();
    Album reopened;
    // On failure, the messages shown while reopening are printed.
    ASSERT_TRUE(reopen(reopened, albumFile)) << seam.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reopened.propertyList()->Item(QStringLiteral("工事名称"))->text(), QStringLiteral("市道改良"));
    reopened.CloseAlbum();
}

// A key pressed with Ctrl, Alt or the system key in an item's box types nothing (Alt+Y and Alt+K once put "yk" into
// 工事名称, and OK stored it), while the standard editing keys still work there: OK stores what was typed.
TEST_F(AlbumInformationTest, AChordTypesNothingIntoAnItemAndOkStoresWhatWasTyped)
{
    // The chord filter has to be in place before any key reaches the box.
    KeepChordsUntyped(); // as the program does at start
    Album album;
    createOnDisk(album, albumFile);
    {
        AlbumPropertyUI window(QStringLiteral("工事"), {});
        window.setAlbum(&album, albumFile);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The loop keeps the last visible editor bound to 工事名称, ignoring hidden ones.
        PropertyCtl* editor = nullptr;
        for (PropertyCtl* e : window.findChildren<PropertyCtl*>())
            if (e->getProperty() && e->getProperty()->key() == QStringLiteral("工事名称") && e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        // The item's value control must be a plain-text box for the keystrokes below to apply.
        auto* box = qobject_cast<QPlainTextEdit*>(editor->valueControl());
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::TabFocusReason);
        // Focus arrives asynchronously after activation, so the test waits up to 2000 ms.
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));

        QTest::keyClicks(box, "Road 7");
        ASSERT_EQ(box->toPlainText(), QStringLiteral("Road 7"));
        // Each chord is sent, and the text must still read "Road 7" afterwards.
        attributes_test::expectChordsTypeNothing(box, QStringLiteral("Road 7"), [box] { return box->toPlainText(); });

        // The real button click runs OK through its signal, just as a user's click would.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(album.propertyList()->Item(QStringLiteral("工事名称"))->text(), QStringLiteral("Road 7"));
    // The whole flow, including saving, must show no message.
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    album.CloseAlbum();
}

} // namespace attributes_AlbumInformationTest
using namespace attributes_AlbumInformationTest;
