// The index file of every disk and the transmittal file: documents built from a works settings file's templates and
// the album's index data, by layout; their DTDs; their failures, named with the file and the disk; and the index
// files of the shipped works standards, valid against their shipped DTDs.
#include "delivery/IndexXmlWriters.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/TransmittalXml.h"
#include "platform/SaveFile.h"

#include "DeliveryFixture.h"

#include <cerrno>
#include <cstring>

namespace delivery_IndexXmlWritersTest {

using namespace deliverytest;

const QString kWorksFile = QStringLiteral("YORYO_KOJI_TEST.xml");

// The works template of the tests: every kind of element the writers handle. `section` is the works section's
// name (工事件名等, or 業務件名等 for the design layout).
QString indexTemplate(const QString& section = QStringLiteral("工事件名等"))
{
    return QStringLiteral("<Nohin>"
                          "<基礎情報><メディア番号/><メディア総枚数/><適用要領基準>土木201603-01</適用要領基準>"
                          "<写真フォルダ名>PHOTO</写真フォルダ名><その他オリジナルフォルダ情報>OTHRS</"
                          "その他オリジナルフォルダ情報>"
                          "<その他オリジナルファイルフォルダ情報>ORG</その他オリジナルファイルフォルダ情報>"
                          "<台帳オリジナルファイルフォルダ情報>REG</台帳オリジナルファイルフォルダ情報>"
                          "<台帳オリジナルフォルダ情報>REG2</台帳オリジナルフォルダ情報></基礎情報>"
                          "<%1><工事名称/><工種-工法型式/><住所情報/><工期開始日/></%1>"
                          "<場所情報><測地系/><水系-路線情報/>"
                          "<境界座標情報><西側境界座標経度/><東側境界座標経度/></境界座標情報></場所情報>"
                          "<発注者情報><発注者-大分類/><発注者コード/></発注者情報>"
                          "<ソフトウェア情報/><予備/><ソフトメーカ用TAG/>"
                          "</Nohin>")
        .arg(section);
}

// The transmittal template of the tests.
const QString kTransmittalTemplate =
    QStringLiteral("<Nohin_JS><工事種別/><送付管理表データ><工事名称/><送付日/></送付管理表データ>"
                   "<発注者情報><発注者-大分類/></発注者情報><ソフトメーカ用TAG/></Nohin_JS>");

// The index data of the tests, in the album's form.
const QString kIndexData = QStringLiteral(
    "<Index>"
    "<Property komoku=\"工事名称\" Value=\"市道1号線改良工事\"/>"
    "<Property komoku=\"工事名称\" Value=\"送付用の名称\" JS=\"1\"/>"
    "<Property komoku=\"工事種別\" Value=\"土木\"/>"
    "<s-category name=\"住所情報\"><Property komoku=\"住所コード\" Value=\"13101\"/>"
    "<Property komoku=\"住所\" Value=\"千代田区\"/><Property komoku=\"住所\" Value=\"丸の内\"/></s-category>"
    "<Property komoku=\"住所コード\" Value=\"13102\"/><Property komoku=\"住所\" Value=\"中央区\"/>"
    "<Property komoku=\"履行期間-着手\" Value=\"2020-04-01\"/>"
    "<Property komoku=\"住所コード\" Value=\"99999\"/>"
    "<Property komoku=\"発注者-大分類\" Value=\"国土交通省\"/>"
    "<Property komoku=\"発注者-大分類\" Value=\"関東地方整備局\" JS=\"1\"/>"
    "<Property komoku=\"予備\" Value=\"予備その1\"/><Property komoku=\"予備\" Value=\"予備その2\"/>"
    "<s-category name=\"工種-工法型式\"><Property komoku=\"工種\" Value=\"A\"/>"
    "<Property komoku=\"工法型式\" Value=\"B\"/><Property komoku=\"工法型式\" Value=\"C\"/>"
    "<Property komoku=\"工種\" Value=\"D\"/><Property komoku=\"備考\" Value=\"読まれない\"/></s-category>"
    "<s-category name=\"水系-路線情報\"><Property komoku=\"対象水系路線名\" Value=\"一般国道1号\"/>"
    "<Property komoku=\"起点側測点-n\" Value=\"1\"/><Property komoku=\"起点側測点-m\" Value=\"20\"/>"
    "<Property komoku=\"終点側測点-n\" Value=\"5\"/><Property komoku=\"終点側測点-m\" Value=\"0\"/>"
    "<Property komoku=\"起点側距離標-n\" Value=\"10\"/><Property komoku=\"終点側距離標-m\" Value=\"300\"/>"
    "<Property komoku=\"左右岸上下線コード\" Value=\"1\"/></s-category>"
    "<s-category name=\"工種-工法型式\"><Property komoku=\"西側境界座標経度\" Value=\"1394500\"/>"
    "<Property komoku=\"工種\" Value=\"境界だけ\"/><Property komoku=\"東側境界座標経度\" Value=\"1394600\"/>"
    "</s-category>"
    "</Index>");

class IndexWriters : public DeliveryTest {
protected:
    DeliveryExportState exportState;
    DeliverySettings settings;
    TransmittalSettings transmittal;
    XmlNode works;
    XmlDocument data;
    DeliveryWriterOptions options;

    void SetUp() override
    {
        DeliveryTest::SetUp();
        options.indent = true;
        exportState.setDeliveryBaseFolder(out);
        exportState.resetDisks();
        exportState.setWorkStandardFile(kWorksFile);
        setIndexData(kIndexData);
    }

    // The works settings file of the test with the explanation's attributes and the templates.
    void worksFile(const QString& attributes, const QString& templates,
                   const QString& transmittalAttributes = QStringLiteral(
                       "XMLName=\"SEND.XML\" XMLVersion=\"01\" DTDFile=\"SEND01.DTD\" XMLRoot=\"senddata\""))
    {
        testsupport::writeCp932(program + QStringLiteral("/Yoryo/") + kWorksFile,
                                QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Yoryo>"
                                               "<explanation XMLName=\"INDEX_C.XML\" XMLVersion=\"05\" "
                                               "XMLRoot=\"constdata\" %1/><explanation_JS %2/>%3</Yoryo>\r\n")
                                    .arg(attributes, transmittalAttributes, templates));
        works = GetMakeImageSetting(kWorksFile, settings, transmittal, exportState);
        ASSERT_TRUE(works);
    }
    void worksFile(const QString& frame)
    {
        worksFile(QStringLiteral("DTDFile=\"INDE_T.DTD\" UseFrame=\"%1\"").arg(frame),
                  indexTemplate(frame == QLatin1String("Type0A") ? QStringLiteral("業務件名等")
                                                                 : QStringLiteral("工事件名等"))
                      + kTransmittalTemplate);
        testsupport::writeFile(program + QStringLiteral("/DTDFiles/INDE_T.DTD"), "<!-- index -->\r\n");
        testsupport::writeFile(program + QStringLiteral("/DTDFiles/SEND01.DTD"), "<!-- send -->\r\n");
    }

    void setIndexData(const QString& xml)
    {
        data = XmlDocument::parseText(xml);
        ASSERT_FALSE(data.isNull());
    }

    // Disk folders 1 to `count` made by the allocator, as the PHOTO.XML writer leaves them.
    void makeDisks(int count)
    {
        exportState.setMediaCapacity(1000000);
        exportState.GetDiskFolder(QString(), QString(), 0);
        for (int d = 2; d <= count; ++d)
            exportState.GetDiskFolder(QStringLiteral("PHOTO"), QString(), 2000000);
        ASSERT_EQ(exportState.CurrentDiskNo(), count);
    }

    // The writers' album (kH28 with the fixture's photos and the test's index data) exported over two disks with
    // the test's works settings file.
    bool exportOverTwoDisks(DeliveryExportState* stateOut = nullptr)
    {
        installTemplate(kH28, kH28);
        newAlbum(kH28);
        addFixturePhotos();
        album->setIndexData(data.documentElement());
        IndexXmlWriters writers(options);
        Run run;
        run.capacity = 1600000;
        run.workStandard = kWorksFile;
        run.indexWriters = &writers;
        return exportAlbum(run, stateOut);
    }

    DeliveryIndexJob job(int disk, bool send = false)
    {
        return {settings,
                transmittal,
                works.firstChildElement(send ? QStringLiteral("Nohin_JS") : QStringLiteral("Nohin")),
                data.documentElement(),
                disk,
                exportState};
    }

    // A written file below the output folder as text.
    QString fileText(const QString& relative) const { return deliveryText(out + QLatin1Char('/') + relative); }

    // The elements of a written file selected by `xpath`, as "name=text" lines.
    QStringList select(const QString& relative, const QString& xpath) const
    {
        const XmlDocument doc = XmlDocument::parse(testsupport::readFile(out + QLatin1Char('/') + relative));
        EXPECT_FALSE(doc.isNull()) << relative.toStdString();
        QStringList lines;
        if (doc.isNull())
            return lines;
        for (const XmlNode& n : doc.selectNodes(xpath))
            lines << n.name() + QLatin1Char('=') + n.text();
        return lines;
    }
};

// ---- The index file by layout -----------------------------------------------------------------------------------

struct LayoutCase {
    const char* frame;
    const char* golden;
    bool (IndexXmlWriters::*writer)(const DeliveryIndexJob&);
    const char* file; // where the file of disk 2 lies
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.golden;
}

class IndexLayouts : public IndexWriters, public ::testing::WithParamInterface<LayoutCase> {};

// Disk 2 of two, as a golden file per layout; disk 1 differs only in its number.
TEST_P(IndexLayouts, GoldenFileOfTheSecondDisk)
{
    const LayoutCase& c = GetParam();
    worksFile(QString::fromUtf8(c.frame));
    makeDisks(2);
    IndexXmlWriters writers(options);
    for (int disk = 1; disk <= 2; ++disk)
        ASSERT_TRUE((writers.*c.writer)(job(disk))) << writers.lastFailure().toStdString();
    const QString file = QString::fromUtf8(c.file);
    expectGoldenText(fileText(file.arg(2)), QStringLiteral("index/") + QString::fromUtf8(c.golden));
    if (file.contains(QStringLiteral("%1"))) {
        EXPECT_EQ(select(file.arg(1), QStringLiteral("/constdata/基礎情報/*[starts-with(name(), 'メディア')]")),
                  QStringList({QStringLiteral("メディア番号=1"), QStringLiteral("メディア総枚数=2")}));
        EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/INDE_T.DTD")), "<!-- index -->\r\n");
    } else {
        EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/INDE_T.DTD")), "<!-- index -->\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexLayouts,
    ::testing::Values(LayoutCase{"Type0A", "INDEX_0A.XML", &IndexXmlWriters::MakeIndexXml0A, "disk%1/INDEX_C.XML"},
                      LayoutCase{"Type0B", "INDEX_0B.XML", &IndexXmlWriters::MakeIndexXml0B, "disk%1/INDEX_C.XML"},
                      LayoutCase{"Type0C", "INDEX_0B.XML", &IndexXmlWriters::MakeIndexXml0C, "disk%1/INDEX_C.XML"},
                      LayoutCase{"Type0D", "INDEX_0D.XML", &IndexXmlWriters::MakeIndexXml0D, "disk%1/INDEX_C.XML"},
                      LayoutCase{"Type09", "INDEX_OTHER.XML", &IndexXmlWriters::MakeIndexXml, "INDEX_C.XML"}));

TEST_F(IndexWriters, WorkTypesGroupUnderTheirWorkTypeAndTheLastGroupFeedsOnlyTheBoundary)
{
    worksFile(QStringLiteral("Type0B"));
    makeDisks(1);
    IndexXmlWriters writers(options);
    ASSERT_TRUE(writers.MakeIndexXml0B(job(1)));
    const QString file = QStringLiteral("disk1/INDEX_C.XML");
    EXPECT_EQ(select(file, QStringLiteral("//工種-工法型式")),
              QStringList({QStringLiteral("工種-工法型式=ABC"), QStringLiteral("工種-工法型式=D")}));
    EXPECT_EQ(select(file, QStringLiteral("//境界座標情報/*")),
              QStringList({QStringLiteral("西側境界座標経度=1394500"), QStringLiteral("東側境界座標経度=1394600")}));
    // Two reserve items, two elements; an item missing from the data is empty in the works section and in 場所情報,
    // and absent from another group; 写真フォルダ名 is never written.
    EXPECT_EQ(select(file, QStringLiteral("/constdata/予備")),
              QStringList({QStringLiteral("予備=予備その1"), QStringLiteral("予備=予備その2")}));
    EXPECT_EQ(select(file, QStringLiteral("//工期開始日 | //測地系")),
              QStringList({QStringLiteral("工期開始日="), QStringLiteral("測地系=")}));
    EXPECT_EQ(
        select(file, QStringLiteral("/constdata/発注者情報/*")),
        QStringList({QStringLiteral("発注者-大分類=国土交通省"), QStringLiteral("発注者-大分類=関東地方整備局")}));
    EXPECT_TRUE(select(file, QStringLiteral("//写真フォルダ名")).isEmpty());
}

TEST_F(IndexWriters, StationsAndDistancePostsOpenAndCloseOnTheirItems)
{
    worksFile(QStringLiteral("Type0D"));
    makeDisks(1);
    IndexXmlWriters writers(options);
    ASSERT_TRUE(writers.MakeIndexXml0D(job(1)));
    const QString file = QStringLiteral("disk1/INDEX_C.XML");
    EXPECT_EQ(select(file, QStringLiteral("//水系-路線情報/*")),
              QStringList({QStringLiteral("対象水系路線名=一般国道1号"), QStringLiteral("測点情報=12050"),
                           QStringLiteral("距離標情報=10300"), QStringLiteral("左右岸上下線コード=1")}));
    // The design layout's address scan ends at 履行期間-着手; the works layouts read the address groups.
    worksFile(QStringLiteral("Type0A"));
    ASSERT_TRUE(writers.MakeIndexXml0A(job(1)));
    EXPECT_EQ(select(file, QStringLiteral("//住所情報")),
              QStringList({QStringLiteral("住所情報=13101千代田区丸の内"), QStringLiteral("住所情報=13102中央区")}));
}

TEST_F(IndexWriters, AThreeFieldDtdSettingCopiesFromItsSubFolderUnderTheUpperCasedName)
{
    worksFile(QStringLiteral("DTDFile=\"SUB;inde_src.dtd;Inde_T.dtd\" UseFrame=\"Type0B\""), indexTemplate());
    testsupport::writeFile(program + QStringLiteral("/DTDFiles/SUB/inde_src.dtd"), "<!-- from the sub-folder -->");
    makeDisks(1);
    IndexXmlWriters writers(options);
    ASSERT_TRUE(writers.MakeIndexXml0B(job(1))) << writers.lastFailure().toStdString();
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/disk1/INDE_T.DTD")), "<!-- from the sub-folder -->");
    EXPECT_TRUE(fileText(QStringLiteral("disk1/INDEX_C.XML")).contains(QStringLiteral("SYSTEM \"Inde_T.dtd\"")));
}

// A 基礎情報 copied whole for any DTD but the two that want it built item by item.
TEST_F(IndexWriters, TheOtherLayoutBuildsItsBaseInformationForTheTwoNamedDtds)
{
    for (const char* dtd : {"IND_MD01.DTD", "IND_MC01.DTD"}) {
        SCOPED_TRACE(dtd);
        worksFile(QStringLiteral("DTDFile=\"%1\" UseFrame=\"\"").arg(QLatin1String(dtd)), indexTemplate());
        testsupport::writeFile(program + QStringLiteral("/DTDFiles/") + QLatin1String(dtd), "<!-- -->");
        makeDisks(1);
        IndexXmlWriters writers(options);
        ASSERT_TRUE(writers.MakeIndexXml(job(1))) << writers.lastFailure().toStdString();
        const QStringList base = select(QStringLiteral("INDEX_C.XML"), QStringLiteral("/constdata/基礎情報/*"));
        EXPECT_FALSE(base.join(QLatin1Char(',')).contains(QStringLiteral("フォルダ名")));
        EXPECT_EQ(base.value(0), QStringLiteral("メディア番号=1"));
    }
}

// ---- Failures -------------------------------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* indexData; // "" keeps the fixture's
    const char* reason;    // part of the failure line
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class IndexFailures : public IndexWriters, public ::testing::WithParamInterface<FailureCase> {};

// The writer answers false, writes nothing and names the file, the disk and the reason.
TEST_P(IndexFailures, AreNamedWithTheFileAndTheDisk)
{
    const FailureCase& c = GetParam();
    worksFile(QStringLiteral("Type0B"));
    if (*c.indexData)
        setIndexData(QString::fromUtf8(c.indexData));
    if (QLatin1String(c.name) == QLatin1String("MissingDtd"))
        QFile::remove(program + QStringLiteral("/DTDFiles/INDE_T.DTD"));
    makeDisks(2);
    if (QLatin1String(c.name) == QLatin1String("SaveFails"))
        QDir().mkpath(out + QStringLiteral("/disk2/INDEX_C.XML"));
    IndexXmlWriters writers(options);
    const bool ok = writers.MakeIndexXml0B(job(2));
    EXPECT_FALSE(ok);
    const QString failure = writers.lastFailure();
    EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(out + QStringLiteral("/disk2/INDEX_C.XML"))))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("ディスク2"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.reason))) << failure.toStdString();
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/disk2/INDEX_C.XML")).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexFailures,
    ::testing::Values(
        FailureCase{"MethodBeforeWorkType",
                    "<Index><s-category name=\"工種-工法型式\"><Property komoku=\"工法型式\" Value=\"B\"/>"
                    "</s-category><s-category name=\"境界\"/></Index>",
                    "「工法型式」の前に「工種」がありません。"},
        FailureCase{"AddressBeforeCode",
                    "<Index><s-category name=\"住所情報\"><Property komoku=\"住所\" Value=\"X\"/></s-category>"
                    "<s-category name=\"境界\"/></Index>",
                    "「住所」の前に「住所コード」がありません。"},
        FailureCase{"StationAfterItsClose",
                    "<Index><s-category name=\"水系-路線情報\"><Property komoku=\"起点側測点-n\" Value=\"1\"/>"
                    "<Property komoku=\"終点側測点-m\" Value=\"2\"/><Property komoku=\"起点側測点-m\" Value=\"3\"/>"
                    "</s-category><s-category name=\"境界\"/></Index>",
                    "「起点側測点-m」の前に「起点側測点-n」がありません。"},
        FailureCase{"DistancePostBeforeItsOpening",
                    "<Index><s-category name=\"水系-路線情報\"><Property komoku=\"終点側距離標-n\" Value=\"1\"/>"
                    "</s-category><s-category name=\"境界\"/></Index>",
                    "「終点側距離標-n」の前に「起点側距離標-n」がありません。"},
        FailureCase{"MissingDtd", "", "DTDファイルが見つかりません。"},
        FailureCase{"SaveFails", "", "ファイルを保存できません。"}));

TEST_F(IndexWriters, TheOtherLayoutNeedsTheDiskNumberInItsBaseInformation)
{
    worksFile(QStringLiteral("DTDFile=\"INDE_T.DTD\" UseFrame=\"\""),
              QStringLiteral("<Nohin><基礎情報><メディア総枚数/></基礎情報></Nohin>"));
    testsupport::writeFile(program + QStringLiteral("/DTDFiles/INDE_T.DTD"), "<!-- -->");
    makeDisks(1);
    IndexXmlWriters writers(options);
    EXPECT_FALSE(writers.MakeIndexXml(job(1)));
    EXPECT_TRUE(writers.lastFailure().contains(QStringLiteral("基礎情報に「メディア番号」がありません。")))
        << writers.lastFailure().toStdString();
}

// ---- The transmittal file -----------------------------------------------------------------------------------

TEST_F(IndexWriters, TheTransmittalFileIsTheSameOnEveryDiskPassAndIgnoresIndentAndUtf8)
{
    worksFile(QStringLiteral("Type0B"));
    makeDisks(2);
    Glob().NohinEncoding = QStringLiteral("utf-8");
    IndexXmlWriters writers(options); // indented
    ASSERT_TRUE(writers.MakeSendXml(job(1, true))) << writers.lastFailure().toStdString();
    const QByteArray first = testsupport::readFile(out + QStringLiteral("/SEND.XML"));
    QFile::remove(out + QStringLiteral("/SEND.XML"));
    ASSERT_TRUE(writers.MakeSendXml(job(2, true)));
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/SEND.XML")), first);
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/SEND01.DTD")), "<!-- send -->\r\n");

    // Byte for byte: the fixed declaration and document type, one line of body, a final CR LF, code page 932.
    const QString golden = testsupport::sourceFolder() + QStringLiteral("/tests/delivery/golden/index/SEND.XML");
    QByteArray expected = first;
    expected.replace(platform::toCp932(GetAppVersionText()), "@VERSION@");
    if (qEnvironmentVariableIsSet("PICTORUM_UPDATE_GOLDEN"))
        testsupport::writeFile(golden, expected);
    EXPECT_EQ(expected, testsupport::readFile(golden));
    EXPECT_EQ(first.count("\r\n"), 3);
    EXPECT_TRUE(first.endsWith("</senddata>\r\n"));

    // 工事種別 has no JS mark in the data: empty. 送付管理表データ takes the marked items; another group takes
    // every item of the name, marked or not.
    EXPECT_EQ(
        select(QStringLiteral("SEND.XML"), QStringLiteral("/senddata/工事種別 | /senddata/送付管理表データ/*")),
        QStringList({QStringLiteral("工事種別="), QStringLiteral("工事名称=送付用の名称"), QStringLiteral("送付日=")}));
    EXPECT_EQ(
        select(QStringLiteral("SEND.XML"), QStringLiteral("/senddata/発注者情報/*")),
        QStringList({QStringLiteral("発注者-大分類=国土交通省"), QStringLiteral("発注者-大分類=関東地方整備局")}));
}

// A second disk pass that fails leaves the transmittal file of the first pass: a failure before the save (its DTD
// is gone) writes nothing, and a save that cannot be completed replaces nothing.
TEST_F(IndexWriters, AFailedSecondPassLeavesTheFileOfTheFirst)
{
    worksFile(QStringLiteral("Type0B"));
    makeDisks(2);
    IndexXmlWriters writers(options);
    ASSERT_TRUE(writers.MakeSendXml(job(1, true))) << writers.lastFailure().toStdString();
    const QByteArray first = testsupport::readFile(out + QStringLiteral("/SEND.XML"));
    ASSERT_FALSE(first.isEmpty());

    // The index data change between the passes, so that a second file would differ from the first.
    setIndexData(QStringLiteral("<Index><Property komoku=\"工事種別\" JS=\"1\" Value=\"下水道\"/></Index>"));
    QFile::remove(program + QStringLiteral("/DTDFiles/SEND01.DTD"));
    EXPECT_FALSE(writers.MakeSendXml(job(2, true)));
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/SEND.XML")), first);

    testsupport::writeFile(program + QStringLiteral("/DTDFiles/SEND01.DTD"), "<!-- send -->\r\n");
    seam.clear();
    testsupport::withFileSizeLimit(64, [&] { EXPECT_FALSE(writers.MakeSendXml(job(2, true))); });
    // Named with the system's reason in the failure line, not in a box of its own; the export cannot be completed.
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(writers.lastFailure().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << writers.lastFailure().toStdString();
    EXPECT_TRUE(exportState.Incomplete());
    EXPECT_EQ(testsupport::readFile(out + QStringLiteral("/SEND.XML")), first);

    // The pass that succeeds writes the new data.
    ASSERT_TRUE(writers.MakeSendXml(job(2, true))) << writers.lastFailure().toStdString();
    EXPECT_EQ(select(QStringLiteral("SEND.XML"), QStringLiteral("/senddata/工事種別")),
              QStringList({QStringLiteral("工事種別=下水道")}));
}

TEST_F(IndexWriters, TheDesignLayoutsTransmittalFileTakesItsDtdFromDtdFilesItself)
{
    worksFile(QStringLiteral("DTDFile=\"INDE_T.DTD\" UseFrame=\"Type0A\""), indexTemplate() + kTransmittalTemplate,
              QStringLiteral("XMLName=\"SEND.XML\" XMLVersion=\"01\" DTDFile=\"JS;send_src.dtd;SEND01.DTD\" "
                             "XMLRoot=\"senddata\""));
    testsupport::writeFile(program + QStringLiteral("/DTDFiles/JS/send_src.dtd"), "<!-- send -->");
    makeDisks(1);
    IndexXmlWriters writers(options);
    EXPECT_FALSE(writers.MakeSendXml0A(job(1, true)));
    EXPECT_TRUE(writers.lastFailure().contains(QStringLiteral("DTDファイルが見つかりません。")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/SEND.XML")));
    // The other layouts find it in the sub-folder; the design layout's file has no 工事種別 of its own.
    ASSERT_TRUE(writers.MakeSendXml(job(1, true))) << writers.lastFailure().toStdString();
    EXPECT_TRUE(fileText(QStringLiteral("SEND.XML")).contains(QStringLiteral("SYSTEM \"SEND01.DTD\"")));
    testsupport::writeFile(program + QStringLiteral("/DTDFiles/send_src.dtd"), "<!-- top -->");
    ASSERT_TRUE(writers.MakeSendXml0A(job(1, true))) << writers.lastFailure().toStdString();
    EXPECT_EQ(select(QStringLiteral("SEND.XML"), QStringLiteral("/senddata/工事種別")),
              QStringList({QStringLiteral("工事種別=")}));
}

// "№" is one of code page 932's own characters: a reference, so that a reader of JIS X 0208 takes the file.
TEST(JsSaveNohinXml, WritesTheFixedPrologueAndOneLineOfBody)
{
    XmlDocument doc = XmlDocument::create();
    XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("senddata")));
    root.setAttribute(QStringLiteral("DTD_version"), QStringLiteral("01"));
    ASSERT_TRUE(AddSoftNodeJS_C(doc, root, QStringLiteral("工事種別"), QStringLiteral("土木\r\n工事 & №")));
    EXPECT_EQ(JS_NohinXmlBytes(doc, QStringLiteral("senddata"), QStringLiteral("SEND01.DTD")),
              platform::toCp932(QStringLiteral("<?xml version=\"1.0\" encoding=\"shift_jis\" ?>\r\n"
                                               "<!DOCTYPE senddata SYSTEM \"SEND01.DTD\">\r\n"
                                               "<senddata DTD_version=\"01\"><工事種別>土木工事 &amp; &#x2116;</工事種別>"
                                               "</senddata>\r\n")));
}

// ---- Through the export ---------------------------------------------------------------------------------------

// Every disk's index file is attempted; the files that could not be written are named in one message at the end,
// and the export fails.
TEST_F(IndexWriters, AFailedIndexFileFailsTheExportAfterEveryDisk)
{
    worksFile(QStringLiteral("Type0B"));
    setIndexData(QStringLiteral("<Index><s-category name=\"工種-工法型式\"><Property komoku=\"工法型式\" Value=\"B\"/>"
                                "</s-category><s-category name=\"境界\"/></Index>"));
    EXPECT_FALSE(exportOverTwoDisks());
    const QStringList texts = seam.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(kIndexFailureText));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("ディスク1")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("ディスク2")));
    EXPECT_TRUE(QFileInfo(photoXmlPath(2)).isFile()); // the photo data stands
}

// The index file of disk 2 cannot be written (the medium is full) after disk 1 got its index and the transmittal
// file at the output folder's top: nothing is written after it, and neither disk folder nor the transmittal file
// and its DTD are left; a file the user saved into the output folder while the export ran stays. The one message
// names the file and the reason.
TEST_F(IndexWriters, AnIndexFileThatCannotBeWrittenLeavesNothing)
{
    worksFile(QStringLiteral("Type0B"));
    QStringList writes;
    const QString usersFile = out + QStringLiteral("/打合せメモ.txt");
    delivery::setDeliveryFault([&](const QString& path, delivery::DeliveryAccess access) {
        if (access == delivery::DeliveryAccess::Write)
            writes << path;
        if (access != delivery::DeliveryAccess::Write || !path.endsWith(QStringLiteral("/disk2/INDEX_C.XML")))
            return 0;
        QFile saved(usersFile);
        EXPECT_TRUE(saved.open(QIODevice::WriteOnly) && saved.write("memo") == 4);
        return ENOSPC;
    });
    DeliveryExportState s;
    const bool exported = exportOverTwoDisks(&s);
    delivery::setDeliveryFault({});
    EXPECT_FALSE(exported);
    EXPECT_TRUE(writes.contains(QDir::toNativeSeparators(out + QStringLiteral("/SEND.XML"))))
        << writes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(writes.last().endsWith(QStringLiteral("/disk2/INDEX_C.XML"))) << writes.last().toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("打合せメモ.txt")}));
    EXPECT_EQ(s.RemovedDisks(), QStringList({out + QStringLiteral("/disk1"), out + QStringLiteral("/disk2")}));
    EXPECT_EQ(s.LeftDisks(), QStringList());
    const QStringList texts = seam.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(kIndexFailureText));
    EXPECT_TRUE(texts[0].contains(out + QStringLiteral("/disk2/INDEX_C.XML")));
    EXPECT_TRUE(texts[0].contains(platform::kMediumFullText));
}

// ---- The shipped works standards ------------------------------------------------------------------------------

// Complete index data for an index template: one item per item of a section (a value of its own name), a group per
// repeated element (工種-工法型式, 住所情報, 水系-路線情報), the boundary coordinates in the last group, two reserves.
QString completeIndexData(const XmlNode& nohin)
{
    QString items;
    QString groups;
    QString boundary;
    for (const XmlNode& x : nohin.childElements()) {
        if (x.name() == QLatin1String("基礎情報") || !x.hasChildNodes())
            continue;
        for (const XmlNode& y : x.childElements()) {
            if (!y.firstChildElement()) {
                items += QStringLiteral("<Property komoku=\"%1\" Value=\"%1の値\"/>").arg(y.name());
                continue;
            }
            QString members;
            for (const XmlNode& z : y.childElements())
                members += QStringLiteral("<Property komoku=\"%1\" Value=\"%2\"/>")
                               .arg(z.name(),
                                    z.name().contains(QLatin1Char('-')) ? QStringLiteral("1")
                                                                        : z.name() + QStringLiteral("の値"));
            if (y.name() == QLatin1String("境界座標情報"))
                boundary = members;
            else
                groups += QStringLiteral("<s-category name=\"%1\">%2</s-category>").arg(y.name(), members);
        }
    }
    items += QStringLiteral("<Property komoku=\"予備\" Value=\"予備1\"/><Property komoku=\"予備\" Value=\"予備2\"/>");
    return QStringLiteral("<Index>") + items + groups + QStringLiteral("<s-category name=\"境界座標情報\">") + boundary
        + QStringLiteral("</s-category></Index>");
}

class ShippedWorksStandards : public IndexWriters, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShippedWorksStandards, IndexFilesValidateAgainstTheShippedDtd)
{
    const QString file = QString::fromUtf8(GetParam());
    works = GetMakeImageSetting(file, settings, transmittal, exportState);
    ASSERT_TRUE(works);
    setIndexData(completeIndexData(works.firstChildElement(QStringLiteral("Nohin"))));
    makeDisks(2);
    for (const bool emptyTags : {false, true}) {
        DeliveryWriterOptions o = options;
        o.emptySoftwareTags = emptyTags;
        o.indent = !emptyTags;
        IndexXmlWriters writers(o);
        for (int disk = 1; disk <= 2; ++disk) {
            const QString frame = settings.UseFrame;
            const bool ok = frame == QLatin1String("Type0B") ? writers.MakeIndexXml0B(job(disk))
                : frame == QLatin1String("Type0C")           ? writers.MakeIndexXml0C(job(disk))
                                                             : writers.MakeIndexXml0D(job(disk));
            ASSERT_TRUE(ok) << writers.lastFailure().toStdString();
            const QString path = out + QStringLiteral("/disk%1/").arg(disk) + settings.XMLName;
            const XmlDocument doc = XmlDocument::parse(testsupport::readFile(path));
            ASSERT_FALSE(doc.isNull());
            QString why;
            EXPECT_TRUE(doc.validateAgainstDtd(out + QStringLiteral("/disk%1/").arg(disk) + settings.DTDFile, &why))
                << file.toStdString() << " disk " << disk << ": " << why.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedWorksStandards,
                         ::testing::Values("YORYO_KOJI_MLIT_H2803.xml", "YORYO_KOJI_MLIT_H2209.xml",
                                           "YORYO_KOJI_MLIT_H1308.xml", "YORYO_KOJI_MAFF_H3103.xml"));

} // namespace delivery_IndexXmlWritersTest
using namespace delivery_IndexXmlWritersTest;
