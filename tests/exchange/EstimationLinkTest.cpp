// The estimation link: what a request sends for what the link files hold (tables), what is kept after a request,
// and the ways a request is not delivered or fails - against stand-in providers in the program folder.
#include "EstimationStandIn.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "exchange/mdl_Eq.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QStorageInfo>

#include <gtest/gtest.h>

namespace {

const QByteArray kDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><基本情報 Name=\"M\"/><body/></data>";

class EstimationLinkTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;

    void SetUp() override
    {
        Glob().DataFolder = state.dir() + "/data";
        QDir().mkpath(Glob().DataFolder);
        platform::setProgramFolder(state.dir() + "/prog");
        QDir().mkpath(state.dir() + "/prog");
        setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
    }
    void TearDown() override { setClock({}); }

    QString linkFile(const char* name) const { return Glob().DataFolder + "/" + QLatin1String(name); }
    QStringList linkLines(const char* name) const { return platform::readLinesCp932(linkFile(name)); }
};

TEST_F(EstimationLinkTest, TheFirstProgramIsSentThePathOnlyAndKeepsWhatItReturns)
{
    struct Case {
        const char* name;
        QString file; // the link file's text; empty: none
        QString path; // the database path sent
    };
    const Case cases[] = {
        {"no link file", "", ""},
        {"other numbers and an old date", "データベースパス=C:\\見積\\a.mdb\r\n工事No=5\r\n作成日=2001/02/03\r\n積算No=9\r\n",
         "C:\\見積\\a.mdb"},
        {"a further \"=\" ends the path", "データベースパス=C:\\a=b.mdb\r\n", "C:\\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(linkFile("EQINFO.ini"));
        if (!c.file.isEmpty())
            testsupport::writeCp932(linkFile("EQINFO.ini"), c.file);
        const standin::Provider provider = standin::installProvider(
            platform::kEstimationProviderFirst, state.dir(), 0, kDocument,
            "データベースパス=D:\\新.mdb\n工事No=42\n作成日=2026/12/01\n積算No=-7\nXMLタイプ=EQ_kaisou\n");
        XmlNode root;
        ASSERT_TRUE(GetLinkXmlData("EQ_kaisou", root));
        EXPECT_EQ(root.name(), "data");
        EXPECT_EQ(provider.sent(), (QStringList{"データベースパス=" + c.path, "工事No=-1", "作成日=2026/12/14",
                                                "積算No=-1", "XMLタイプ=EQ_kaisou"}));
        EXPECT_EQ(linkLines("EQINFO.ini"),
                  (QStringList{"データベースパス=D:\\新.mdb", "工事No=42", "作成日=2026/12/01", "積算No=-7"}));
        EXPECT_TRUE(seam.texts().isEmpty());
    }
}

TEST_F(EstimationLinkTest, TheSecondProgramReadsItsLinkFile)
{
    const QString volume = QStorageInfo(platform::programFolder()).rootPath();
    struct Case {
        const char* name;
        QString file;
        const char* type;
        QStringList sent;
    };
    const Case cases[] = {
        {"no link file: the program folder's volume", "", "EQ_data",
         {"データベースパス=", "工事No=-1", "作成日=2026/12/14", "出力先=" + volume, "選択ID=", "XMLタイプ=EQ_data"}},
        {"its values", "データベースパス=E:\\b.mdb\r\n工事No=12\r\n作成日=2020/01/01\r\n出力先=F:\r\n選択ID=77\r\n", "EQ_data",
         {"データベースパス=E:\\b.mdb", "工事No=12", "作成日=2026/12/14", "出力先=F:", "選択ID=", "XMLタイプ=EQ_data"}},
        {"an empty output target keeps the default", "出力先=\r\n", "EQ_data",
         {"データベースパス=", "工事No=-1", "作成日=2026/12/14", "出力先=" + volume, "選択ID=", "XMLタイプ=EQ_data"}},
        {"a work number that is no number", "データベースパス=E:\\b.mdb\r\n工事No=abc\r\n出力先=F:\r\n", "EQ_data",
         {"データベースパス=", "工事No=-1", "作成日=2026/12/14", "出力先=", "選択ID=", "XMLタイプ=EQ_data"}},
        {"EQ_Kihon", "データベースパス=E:\\b.mdb\r\n工事No=12\r\n", "EQ_Kihon",
         {"データベースパス=E:\\b.mdb", "工事No=-1", "作成日=2026/12/14", "出力先=" + volume, "選択ID=-1",
          "XMLタイプ=EQ_Kihon"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(linkFile("ETINFO.ini"));
        if (!c.file.isEmpty())
            testsupport::writeCp932(linkFile("ETINFO.ini"), c.file);
        const standin::Provider provider =
            standin::installProvider(platform::kEstimationProviderSecond, state.dir(), 0, kDocument);
        XmlNode root;
        ASSERT_TRUE(GetLinkXmlData2(QLatin1String(c.type), root));
        EXPECT_EQ(provider.sent(), c.sent);
        // What was sent, and left unchanged by the provider, is kept (the estimate number 0 is not written).
        QStringList kept = c.sent.mid(0, 5);
        EXPECT_EQ(linkLines("ETINFO.ini"), kept);
    }
}

TEST_F(EstimationLinkTest, NothingDeliveredOrAFailureLeavesTheLinkFile)
{
    const QString before = "データベースパス=C:\\a.mdb\r\n";
    testsupport::writeCp932(linkFile("EQINFO.ini"), before);
    struct Case {
        const char* name;
        int exitCode; // -1: no provider installed
        QByteArray document;
        QByteArray parameters;
        bool message;
    };
    const Case cases[] = {
        {"the user cancelled", 1, QByteArray(), QByteArray(), false},
        {"not installed", -1, QByteArray(), QByteArray(), true},
        {"another exit code", 3, kDocument, QByteArray(), true},
        {"no document", 0, QByteArray(), QByteArray(), true},
        {"a document that is not XML", 0, "<data", QByteArray(), true},
        {"a returned number that is no number", 0, kDocument, "工事No=abc\n", true},
        {"a returned date that is no date", 0, kDocument, "作成日=someday\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        QFile::remove(platform::outsideProgramPath(platform::kEstimationProviderFirst));
        if (c.exitCode >= 0)
            standin::installProvider(platform::kEstimationProviderFirst, state.dir(), c.exitCode, c.document, c.parameters);
        EXPECT_EQ(IsEstimationLinkInstalled(EqProgram::First), c.exitCode >= 0);
        XmlNode root;
        EXPECT_FALSE(GetLinkXmlData("EQ_kaisou", root));
        EXPECT_TRUE(root.isNull());
        EXPECT_EQ(seam.texts().size(), c.message ? 1 : 0);
        if (c.message)
            EXPECT_TRUE(seam.texts().first().contains(':')) << seam.texts().first().toStdString();
        EXPECT_EQ(testsupport::readFile(linkFile("EQINFO.ini")), platform::toCp932(before));
    }
}

TEST_F(EstimationLinkTest, ALinkFileThatCannotBeWrittenIsReportedAndTheDataStillCome)
{
    standin::installProvider(platform::kEstimationProviderFirst, state.dir(), 0, kDocument);
    // The link file's place is taken by a folder.
    QDir().mkpath(linkFile("EQINFO.ini"));
    XmlNode root;
    EXPECT_TRUE(GetLinkXmlData("EQ_kaisou", root));
    EXPECT_FALSE(root.isNull());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, "SetEQInfo");
}

} // namespace
