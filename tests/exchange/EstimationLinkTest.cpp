// The estimation link: what a request sends for what the link files hold (tables), what is kept after a request,
// and the ways a request is not delivered or fails - against fakes installed in the process, against stand-in
// provider programs in the program folder, and with no provider at all (the null provider).
#include "EstimationStandIn.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageSeam.h"
#include "exchange/mdl_Eq.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

namespace exchange_EstimationLinkTest {

// The one document every provider here returns: it parses as XML with the root "data", which the
// tests read back with root.name(). The failure case "<data" is the unparseable counterpart.
const QByteArray kDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><基本情報 Name=\"M\"/><body/></data>";


// A provider in the process: records the dictionary it was handed (names, order and types), leaves the values it is
// told to and answers as it is told.
class FakeProvider : public platform::EstimationProvider {
public:
    // What DataGet returns. When false, the caller's document is left untouched, so the link sees
    // that nothing was delivered.
    bool answer = true;
    QByteArray document = kDocument;
    // Name/value pairs written into the caller's dictionary after it has been recorded. They play
    // the values a provider hands back.
    QList<QPair<QString, QVariant>> leave;
    // Copy taken before `leave` is applied, so it holds the request exactly as the link built it.
    platform::ProviderDictionary sent;
    // Counts DataGet calls, so a test can check that a provider answering false is still asked
    // exactly once.
    int calls = 0;

    // Records first, then overwrites, then answers. Swapping the first two steps would make `sent`
    // show the provider's values instead of the request.
    bool DataGet(QByteArray& doc, platform::ProviderDictionary& parameters) override
    {
        ++calls;
        sent = parameters;
        for (const auto& [name, value] : leave)
            parameters.set(name, value);
        // The document is assigned only on a true answer, mirroring a provider that delivers
        // nothing when it declines.
        if (answer)
            doc = document;
        return answer;
    }

    // What was sent as "name=value" lines, each value followed by its type.
    QStringList sentLines() const
    {
        // A QDateTime is written as "yyyy/MM/dd hh:mm" so the time of day is visible. Other values
        // use toString. The Qt type name is appended, e.g. "工事No=-1:int", so tests check types as
        // well as values.
        QStringList out;
        for (const auto& [name, value] : sent.items())
            out << name + "=" + (value.metaType().id() == QMetaType::QDateTime ? value.toDateTime().toString("yyyy/MM/dd hh:mm")
                                                                             : value.toString())
                       + ":" + QLatin1String(value.metaType().name());
        return out;
    }
};

// Registers a fresh fake for `program`, replacing any earlier one, and returns it so the test can
// set its answers and read what it was sent.
std::shared_ptr<FakeProvider> installFake(int program)
{
    auto fake = std::make_shared<FakeProvider>();
    platform::setEstimationProvider(program, fake);
    return fake;
}

// Each test gets a clean folder with a data folder for the link files, a program folder for
// provider scripts, and a clock fixed to a morning. TearDown clears the clock and both providers,
// so no provider outlives a test.
class EstimationLinkTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;

    void SetUp() override
    {
        // Both folders must exist: link files are written into the data folder and provider
        // scripts into the program folder.
        Glob().DataFolder = state.dir() + "/data";
        QDir().mkpath(Glob().DataFolder);
        platform::setProgramFolder(state.dir() + "/prog");
        QDir().mkpath(state.dir() + "/prog");
        // The sent date is this clock's day. The expectations show it with no time, or as 00:00
        // where a QDateTime is sent, so the 9:30 is dropped.
        setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
    }
    void TearDown() override
    {
        setClock({});
        platform::setEstimationProvider(EqProgram::First, nullptr);
        platform::setEstimationProvider(EqProgram::Second, nullptr);
    }

    QString linkFile(const char* name) const { return Glob().DataFolder + "/" + QLatin1String(name); }
    // Link files are CP932 text, so they are decoded before being split into lines.
    QStringList linkLines(const char* name) const { return platform::readLinesCp932(linkFile(name)); }
};

// First link files and the database path each sends: only the path is read back, whatever else the file holds.
struct FirstLinkCase {
    const char* name;
    QString file; // the link file's text; empty: none
    QString path; // the database path sent
};
// The third case shows the value is cut at the next "=": "a=b" sends just "a".
const FirstLinkCase kFirstLinkCases[] = {
    {"no link file", "", ""},
    {"other numbers and an old date are not read back",
     "データベースパス=C:\\見積\\a.mdb\r\n工事No=5\r\n作成日=2001/02/03\r\n積算No=9\r\n", "C:\\見積\\a.mdb"},
    {"a further \"=\" ends the path", "データベースパス=a=b\r\n", "a"},
};

// With a script provider exiting 0: the path is the only value taken from the link file, and the
// work and estimate numbers are always sent as -1. The date is the clock's day and the XML type
// comes last. The four returned values replace the file, without the XMLタイプ line, and no message
// appears.
TEST_F(EstimationLinkTest, TheFirstProgramIsSentThePathOnlyAndKeepsWhatItReturns)
{
    for (const FirstLinkCase& c : kFirstLinkCases) {
        SCOPED_TRACE(c.name);
        // Removed each round so one case's file does not leak into the next.
        QFile::remove(linkFile("EQINFO.ini"));
        if (!c.file.isEmpty())
            testsupport::writeCp932(linkFile("EQINFO.ini"), c.file);
        // The returned parameters are newline-separated UTF-8. The script copies them over the
        // parameter file it was handed.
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

// The same cases with an in-process fake, checking the types sent: the path and type as QString,
// the numbers as int and the date as a QDateTime at midnight.
TEST_F(EstimationLinkTest, AFakeFirstProviderIsSentTypedValuesAndItsAnswerIsKept)
{
    for (const FirstLinkCase& c : kFirstLinkCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(linkFile("EQINFO.ini"));
        if (!c.file.isEmpty())
            testsupport::writeCp932(linkFile("EQINFO.ini"), c.file);
        const auto fake = installFake(EqProgram::First);
        // Typed values as a provider would leave them. The date carries seconds to show the time
        // of day is written back.
        fake->leave = {{"データベースパス", "D:\\新.mdb"}, {"工事No", qint32(42)},
                       {"作成日", QDateTime(QDate(2026, 12, 1), QTime(8, 5, 9))}, {"積算No", qint32(-7)}};
        XmlNode root;
        ASSERT_TRUE(GetLinkXmlData("EQ_kihon", root));
        EXPECT_EQ(root.name(), "data");
        EXPECT_EQ(fake->sentLines(), (QStringList{"データベースパス=" + c.path + ":QString", "工事No=-1:int",
                                                  "作成日=2026/12/14 00:00:QDateTime", "積算No=-1:int",
                                                  "XMLタイプ=EQ_kihon:QString"}));
        // The whole file, CP932 with CR LF: what the provider left, the time of day kept.
        EXPECT_EQ(testsupport::readFile(linkFile("EQINFO.ini")),
                  platform::toCp932("データベースパス=D:\\新.mdb\r\n工事No=42\r\n作成日=2026/12/01 08:05:09\r\n積算No=-7\r\n"));
        EXPECT_TRUE(seam.texts().isEmpty());
    }
}

// The second program's request adds an output target and a selection id. Without a link file the
// output target defaults to the root of the program folder's volume.
TEST_F(EstimationLinkTest, AFakeSecondProviderIsSentWhatItsLinkFileHolds)
{
    const QString volume = QStorageInfo(platform::programFolder()).rootPath();
    struct Case {
        const char* name;
        QString file;
        const char* type;
        QStringList sent; // path, work number, date, output target, selection id
    };
    // Expectations: an unparseable work number discards the file's values, so the path is sent
    // empty and even the output target is sent empty, not the volume. "EQ_Kihon" sends -1 as both
    // work number and selection id whatever the file holds. Other types send the file's work
    // number and an empty selection id.
    const Case cases[] = {
        {"no link file: the program folder's volume", "", "EQ_data", {"", "-1", "2026/12/14 00:00", volume, ""}},
        {"a work number that is no number", "データベースパス=E:\\b.mdb\r\n工事No=abc\r\n出力先=F:\r\n", "EQ_data",
         {"", "-1", "2026/12/14 00:00", "", ""}},
        {"the album type", "データベースパス=E:\\b.mdb\r\n工事No=12\r\n選択ID=5\r\n", "EQ_Kihon",
         {"E:\\b.mdb", "-1", "2026/12/14 00:00", volume, "-1"}},
        {"another type sends an empty selection id", "工事No=12\r\n選択ID=5\r\n", "EQ_data",
         {"", "12", "2026/12/14 00:00", volume, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(linkFile("ETINFO.ini"));
        if (!c.file.isEmpty())
            testsupport::writeCp932(linkFile("ETINFO.ini"), c.file);
        const auto fake = installFake(EqProgram::Second);
        XmlNode root;
        ASSERT_TRUE(GetLinkXmlData2(QLatin1String(c.type), root));
        EXPECT_EQ(fake->sentLines(),
                  (QStringList{"データベースパス=" + c.sent[0] + ":QString", "工事No=" + c.sent[1] + ":int",
                               "作成日=" + c.sent[2] + ":QDateTime", "出力先=" + c.sent[3] + ":QString",
                               "選択ID=" + c.sent[4] + ":QString", "XMLタイプ=" + QLatin1String(c.type) + ":QString"}));
        // The fake leaves nothing, so the file is rewritten with what was sent, the date as a day
        // only.
        EXPECT_EQ(linkLines("ETINFO.ini"), (QStringList{"データベースパス=" + c.sent[0], "工事No=" + c.sent[1],
                                                        "作成日=2026/12/14", "出力先=" + c.sent[3], "選択ID=" + c.sent[4]}));
    }
}

// For each program: a provider answering false, or no provider, makes the call return false with a
// null root and no message. The link file stays byte-identical, or stays absent.
TEST_F(EstimationLinkTest, NothingDeliveredLeavesEverythingAsItWas)
{
    const QString before = "データベースパス=C:\\a.mdb\r\n工事No=3\r\n";
    struct Case {
        const char* name;
        bool fake; // a fake answering false; else no provider at all (the null provider)
        bool file; // a link file exists before
    };
    const Case cases[] = {
        {"a provider answering false", true, true},
        {"the null provider", false, true},
        {"the null provider, no link file", false, false},
    };
    for (const Case& c : cases) {
        for (int program : {EqProgram::First, EqProgram::Second}) {
            SCOPED_TRACE(std::string(c.name) + (program == EqProgram::First ? " (first)" : " (second)"));
            // The seam is shared across the nested loops, so it is cleared to count only this
            // round's messages.
            seam.clear();
            const char* name = program == EqProgram::First ? "EQINFO.ini" : "ETINFO.ini";
            QFile::remove(linkFile(name));
            if (c.file)
                testsupport::writeCp932(linkFile(name), before);
            std::shared_ptr<FakeProvider> fake;
            if (c.fake) {
                fake = installFake(program);
                fake->answer = false;
                // A value left by a provider that then answers false must not reach the link file.
                fake->leave = {{"工事No", qint32(99)}};
            } else {
                // With no provider installed, IsEstimationLinkInstalled is expected to report
                // false.
                platform::setEstimationProvider(program, nullptr);
            }
            EXPECT_EQ(IsEstimationLinkInstalled(program), c.fake);
            XmlNode root;
            EXPECT_FALSE(program == EqProgram::First ? GetLinkXmlData("EQ_kaisou", root) : GetLinkXmlData2("EQ_Kihon", root));
            EXPECT_TRUE(root.isNull());
            EXPECT_TRUE(seam.texts().isEmpty());
            if (c.file)
                EXPECT_EQ(testsupport::readFile(linkFile(name)), platform::toCp932(before));
            else
                EXPECT_FALSE(QFileInfo::exists(linkFile(name)));
            // The fake is asked exactly once even though it declines.
            if (fake)
                EXPECT_EQ(fake->calls, 1);
        }
    }
}

// The second program against a script provider. The file's date is ignored in favour of the
// clock's day. "EQ_data" always sends an empty selection id. An empty output target falls back to
// the volume root, while an unparseable work number empties the path and output target as with the
// fake.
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

// Failures of the first program leave the link file byte-identical to what was written once before
// the loop. Cancelling (exit 1) and having no provider are silent. Every other failure gives
// exactly one message.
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
        {"not installed: the null provider", -1, QByteArray(), QByteArray(), false},
        {"another exit code", 3, kDocument, QByteArray(), true},
        {"no document", 0, QByteArray(), QByteArray(), true},
        {"a document that is not XML", 0, "<data", QByteArray(), true},
        {"a returned number that is no number", 0, kDocument, "工事No=abc\n", true},
        {"a returned date that is no date", 0, kDocument, "作成日=someday\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        // Deletes the previous case's script so the "-1" case really has no provider.
        QFile::remove(platform::outsideProgramPath(platform::kEstimationProviderFirst));
        if (c.exitCode >= 0)
            standin::installProvider(platform::kEstimationProviderFirst, state.dir(), c.exitCode, c.document, c.parameters);
        // Installed means a script exists at the provider's path, whatever it would return.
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

// A folder sitting where the link file goes makes writing it fail. The call still returns the
// document, and exactly one message titled "SetEQInfo" reports the failed write.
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

} // namespace exchange_EstimationLinkTest
using namespace exchange_EstimationLinkTest;
