/*
 * Tests the start-up step SetQuillonFolder, which brings the installation's file list and the
 * files it names from the program folder into a per-user data folder, going by the versions the
 * data folder's list records. The fixture makes both folders under a fresh test folder, points the
 * platform's program folder and Glob().DataFolder at them, and lets a scripted message seam
 * collect every box so a test can check that none or exactly one was shown. Parameterised cases
 * give the files before and after one start; the other tests cover fatal installations, version
 * comparison, the line merge of Update_IniFile, a deployment stopped partway, and how the data
 * folder's path is chosen.
 */
#include "common/AppState.h"
#include "common/DataFolder.h"
#include "common/MessageSeam.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>

namespace common_DataFolderTest {

// Wraps list entries in an XML declaration naming Shift_JIS and the QuillonFiles root; callers
// write the result with writeCp932 so the bytes match the declared encoding.
QString list(const QString& entries)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<QuillonFiles>\r\n") + entries
        + QStringLiteral("</QuillonFiles>\r\n");
}

// Each test gets its own program and data folder, so files left by one test never reach the next.
class DataFolderTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    // Takes every message box the code under test asks for; seam.texts() staying empty proves that
    // a start showed nothing.
    ScriptedMessageSeam seam;
    QString prog;
    QString data;
    void SetUp() override
    {
        prog = state.dir() + "/prog";
        // The data folder has the shape user/Quillon/<name>/<number>, the same shape
        // GetQuillonFolderPath builds in DataFolderPath.
        data = state.dir() + "/user/Quillon/Orvane/16";
        QDir().mkpath(prog);
        QDir().mkpath(data);
        // Both globals are set before any test calls SetQuillonFolder, which reads them instead of
        // taking folders as arguments.
        platform::setProgramFolder(prog);
        Glob().DataFolder = data;
    }
    // The version recorded for a file (or, with an empty name, for the entry) in the data folder's list.
    QString recorded(const QString& path, const QString& name = QString())
    {
        // Reads the list that SetQuillonFolder left in the data folder, not the installed one.
        const XmlDocument d = XmlDocument::load(data + "/" + kDeploymentListName);
        if (!d)
            return "<unreadable>";
        for (const XmlNode& e : d.documentElement().childElements()) {
            if (e.attribute("path") != path)
                continue;
            // With no file name the Folder element's own ver is returned, which is how FolderEntry
            // checks a folder-wide version.
            if (name.isEmpty())
                return e.attribute("ver");
            for (const XmlNode& f : e.childElements())
                if (f.text() == name)
                    return f.attribute("ver");
        }
        return "<none>";
    }
};

struct DeployCase {
    const char* name;
    QString installedList;                 // entries of the installation's list
    // Besides nullopt and "!", the value "&" writes a well-formed list that declares an entity;
    // any other value is a list of entries.
    std::optional<QString> recordedList;   // entries of the data folder's list; nullopt: none; "!" unreadable
    QMap<QString, QByteArray> installed;   // program folder files
    QMap<QString, QByteArray> user;        // data folder files before
    QMap<QString, std::optional<QByteArray>> expected; // data folder files after (nullopt: absent)
    // The check after the start is skipped only when this is a null QString; an empty but non-null
    // path, as in EmptyPath, is still checked against the top-level entry.
    QString recordedPath;                  // a record to check afterwards ("" none)
    QString recordedName;
    QString recordedVersion;
};

// Lets gtest print a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const DeployCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture's folders and seam with the DeployCase parameter.
class Deployment : public DataFolderTest, public ::testing::WithParamInterface<DeployCase> {};

TEST_P(Deployment, Deploys)
{
    const DeployCase& c = GetParam();
    // The installed list is always present and readable here; missing or broken installed lists
    // are covered by IncompleteInstallationsAreFatal.
    testsupport::writeCp932(prog + "/" + kDeploymentListName, list(c.installedList));
    if (c.recordedList) {
        if (*c.recordedList == "!")
            testsupport::writeFile(data + "/" + kDeploymentListName, "<QuillonFiles><broken");
        else if (*c.recordedList == "&")
            testsupport::writeFile(data + "/" + kDeploymentListName,
                                   "<?xml version=\"1.0\"?>\r\n<!DOCTYPE QuillonFiles [<!ENTITY v \"9.9\">]>\r\n"
                                   "<QuillonFiles><Folder path=\"Env\" ver=\"1.0\">"
                                   "<File ver=\"&v;\" default=\"True\">Ystatus.ini</File></Folder></QuillonFiles>\r\n");
        else
            testsupport::writeCp932(data + "/" + kDeploymentListName, list(*c.recordedList));
    }
    // Keys are paths relative to each folder, so a key like Env/Ystatus.ini lands in an Env
    // sub-folder of the program or data folder.
    for (auto it = c.installed.begin(); it != c.installed.end(); ++it)
        testsupport::writeFile(prog + "/" + it.key(), it.value());
    for (auto it = c.user.begin(); it != c.user.end(); ++it)
        testsupport::writeFile(data + "/" + it.key(), it.value());

    // Every case is a start that succeeds without any box; failing starts are tested separately.
    EXPECT_TRUE(SetQuillonFolder());
    EXPECT_EQ(seam.texts(), QStringList());
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
        const QString path = data + "/" + it.key();
        // A nullopt expectation means the file must be absent, as Plain.txt is after FirstStart,
        // where it is only recorded and not copied.
        if (it.value()) {
            EXPECT_TRUE(QFileInfo(path).isFile()) << it.key().toStdString();
            EXPECT_EQ(testsupport::readFile(path), *it.value()) << it.key().toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(path)) << it.key().toStdString();
        }
    }
    // Even after a "!" or "&" record, the data folder's list must be well-formed XML again,
    // because the start writes it anew.
    EXPECT_TRUE(IsLoadableXML(data + "/" + kDeploymentListName));
    if (!c.recordedPath.isNull())
        EXPECT_EQ(recorded(c.recordedPath, c.recordedName), c.recordedVersion);
    // A second start with nothing new changes nothing.
    const QByteArray listBefore = testsupport::readFile(data + "/" + kDeploymentListName);
    // Running the start a second time with nothing newer installed must leave the list byte for
    // byte the same, so a start does not rewrite the versions it has already recorded.
    EXPECT_TRUE(SetQuillonFolder());
    EXPECT_EQ(testsupport::readFile(data + "/" + kDeploymentListName), listBefore);
}

// One Env folder holding a single required file; %1 takes the version, filled by arg() for the
// installed and the recorded list.
const QString kEnvEntry = QStringLiteral(
    "<Folder path=\"Env\" ver=\"1.0\">\r\n"
    "<File ver=\"%1\" default=\"True\">Ystatus.ini</File>\r\n"
    "</Folder>\r\n");

// The name lambda turns each case's name into the test's name. In NineToTen, for example, 1.10 and
// 1.9 compare position by position, 1 = 1 and then 10 > 9, so "new" is copied and 1.10 is
// recorded. In UpdateMerge the installed a, b, c come first, the user's matching a and b and the
// blank line drop out, and "extra" follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deployment,
    ::testing::Values(
        // First start: the list is copied; required and line files are deployed, other files only recorded.
        DeployCase{"FirstStart",
                   "<Folder path=\"Env\" ver=\"1.0\">"
                   "<File ver=\"1.0\" default=\"True\">Ystatus.ini</File>"
                   "<File ver=\"1.0\" Update=\"True\">usedData.dat</File>"
                   "<File ver=\"1.0\">Plain.txt</File></Folder>"
                   "<Folder path=\"Def\\\" ver=\"1.0\"><File ver=\"2\" default=\"True\">ModeList.xml</File></Folder>",
                   std::nullopt,
                   {{"Env/Ystatus.ini", "S"}, {"Env/usedData.dat", "a\r\n"}, {"Env/Plain.txt", "p"},
                    {"Def/ModeList.xml", "<m/>"}},
                   {},
                   {{"Env/Ystatus.ini", QByteArray("S")},
                    {"Env/usedData.dat", QByteArray("a\r\n")},
                    {"Env/Plain.txt", std::nullopt},
                    {"Def/ModeList.xml", QByteArray("<m/>")}},
                   "Env", "Ystatus.ini", "1.0"},
        // Versions compare as whole numbers: 1.10 is newer than 1.9.
        DeployCase{"NineToTen", kEnvEntry.arg("1.10"), kEnvEntry.arg("1.9"),
                   {{"Env/Ystatus.ini", "new"}}, {{"Env/Ystatus.ini", "old"}},
                   {{"Env/Ystatus.ini", QByteArray("new")}}, "Env", "Ystatus.ini", "1.10"},
        // A third position counts: 1.0 to 1.0.1 deploys.
        DeployCase{"ThirdPosition", kEnvEntry.arg("1.0.1"), kEnvEntry.arg("1.0"),
                   {{"Env/Ystatus.ini", "new"}}, {{"Env/Ystatus.ini", "old"}},
                   {{"Env/Ystatus.ini", QByteArray("new")}}, "Env", "Ystatus.ini", "1.0.1"},
        // Missing positions are zeros: 1.0.0 and 1.0 are the same version.
        DeployCase{"PaddedEqual", kEnvEntry.arg("1.0"), kEnvEntry.arg("1.0.0"),
                   {{"Env/Ystatus.ini", "new"}}, {{"Env/Ystatus.ini", "old"}},
                   {{"Env/Ystatus.ini", QByteArray("old")}}, "Env", "Ystatus.ini", "1.0.0"},
        // After a downgrade the installed files are deployed again.
        DeployCase{"Downgrade", kEnvEntry.arg("1.5"), kEnvEntry.arg("2.0"),
                   {{"Env/Ystatus.ini", "1.5"}}, {{"Env/Ystatus.ini", "2.0"}},
                   {{"Env/Ystatus.ini", QByteArray("1.5")}}, "Env", "Ystatus.ini", "1.5"},
        // A newer line file is merged: installed lines first, then the user's own lines.
        DeployCase{"UpdateMerge",
                   "<Folder path=\"Env\"><File ver=\"1.1\" Update=\"True\">usedData.dat</File></Folder>",
                   QString("<Folder path=\"Env\"><File ver=\"1.0\" Update=\"True\">usedData.dat</File></Folder>"),
                   {{"Env/usedData.dat", "a\r\nb\r\nc\r\n"}}, {{"Env/usedData.dat", "a\r\nb\r\n\r\nextra\r\n"}},
                   {{"Env/usedData.dat", QByteArray("a\r\nb\r\nc\r\nextra\r\n")}}, "Env", "usedData.dat", "1.1"},
        // An entry with an empty path deploys into the data folder itself.
        DeployCase{"EmptyPath", "<Folder path=\"\"><File ver=\"1\" default=\"True\">Top.ini</File></Folder>",
                   QString("<Folder path=\"\"/>"), {{"Top.ini", "top"}}, {},
                   {{"Top.ini", QByteArray("top")}}, "", "Top.ini", "1"},
        // A folder entry with a version copies every file of the folder.
        DeployCase{"FolderEntry", "<Folder path=\"IniFiles\" ver=\"1.0\"/>", std::nullopt,
                   {{"IniFiles/Media.ini", "m"}, {"IniFiles/x.ini", "x"}}, {{"IniFiles/Media.ini", "user"}},
                   {{"IniFiles/Media.ini", QByteArray("m")}, {"IniFiles/x.ini", QByteArray("x")}}, "IniFiles", "",
                   "1.0"},
        // A newer installation of a file that is neither required nor merged removes the user's copy.
        DeployCase{"PlainFileRemoved", "<Folder path=\"Env\"><File ver=\"2\">Plain.txt</File></Folder>",
                   QString("<Folder path=\"Env\"><File ver=\"1\">Plain.txt</File></Folder>"),
                   {{"Env/Plain.txt", "p"}}, {{"Env/Plain.txt", "user"}}, {{"Env/Plain.txt", std::nullopt}}, "Env",
                   "Plain.txt", "2"},
        // A record that cannot be read counts as empty: everything is deployed and recorded anew.
        DeployCase{"UnreadableRecord", kEnvEntry.arg("1.0"), QString("!"), {{"Env/Ystatus.ini", "new"}},
                   {{"Env/Ystatus.ini", "old"}}, {{"Env/Ystatus.ini", QByteArray("new")}}, "Env", "Ystatus.ini",
                   "1.0"},
        // So does a record that declares entities: the program's lists never do.
        DeployCase{"RecordDeclaringEntities", kEnvEntry.arg("1.0"), QString("&"), {{"Env/Ystatus.ini", "new"}},
                   {{"Env/Ystatus.ini", "old"}}, {{"Env/Ystatus.ini", QByteArray("new")}}, "Env", "Ystatus.ini",
                   "1.0"},
        // An entry new in this installation is recorded with what was deployed.
        DeployCase{"NewEntry",
                   "<Folder path=\"Def\"><File ver=\"1\" default=\"True\">A.xml</File>"
                   "<File ver=\"1\" default=\"True\">B.xml</File></Folder>",
                   QString("<Folder path=\"Env\"/>"), {{"Def/A.xml", "a"}, {"Def/B.xml", "b"}},
                   {{"Def/B.xml", "stale"}}, {{"Def/A.xml", QByteArray("a")}, {"Def/B.xml", QByteArray("b")}}, "Def",
                   "B.xml", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Env folder exists but its required file does not, so the start fails; the optional file,
// also missing, gives no second box.
TEST_F(DataFolderTest, MissingRequiredFileEndsTheStartUp)
{
    testsupport::writeCp932(prog + "/" + kDeploymentListName,
                            list("<Folder path=\"Env\" ver=\"1.0\"><File ver=\"1.0\" default=\"True\">Ystatus.ini</File>"
                                 "<File ver=\"1.0\">Optional.txt</File></Folder>"));
    QDir().mkpath(prog + "/Env");
    EXPECT_FALSE(SetQuillonFolder());
    ASSERT_EQ(seam.messages().size(), 1);
    const MessageRequest& m = seam.messages().first();
    EXPECT_EQ(m.title, "CheckInstallQuillonFile");
    // Only the icon bits of the style are compared, since other style bits are not part of what
    // this test asks.
    EXPECT_EQ(m.style & MB::IconMask, MB::Critical);
    EXPECT_EQ(m.text, QStringLiteral("\r\nファイル:") + QDir::toNativeSeparators(prog + "/Env/Ystatus.ini")
                          + QStringLiteral("が\r\n正常にインストールされていない可能性があります。再インストールして下さい。"));
    // A failed check leaves no list in the data folder, so the next start still sees nothing
    // recorded.
    EXPECT_FALSE(QFileInfo::exists(data + "/" + kDeploymentListName));
}

TEST_F(DataFolderTest, IncompleteInstallationsAreFatal)
{
    struct Case {
        const char* name;
        QByteArray list; // empty: no list
        QString failed;
    };
    // OutsideFolder expects the path exactly as the list wrote it, backslashes included and not
    // joined to the program folder; ListDeclaringEntities is reported like any broken list.
    const Case cases[] = {
        {"NoList", QByteArray(), QStringLiteral("ファイル:") + prog + "/" + kDeploymentListName + QStringLiteral("が")},
        {"BrokenList", "<QuillonFiles>", QStringLiteral("ファイル:") + prog + "/" + kDeploymentListName
                                             + QStringLiteral("の内容が正しくありません。")},
        {"MissingFolder", "<QuillonFiles><Folder path=\"Masters\"/></QuillonFiles>",
         QStringLiteral("フォルダ:") + prog + QStringLiteral("/Masters") + QStringLiteral("が")},
        {"OutsideFolder", "<QuillonFiles><Folder path=\"..\\..\"/></QuillonFiles>",
         QStringLiteral("フォルダ:..\\..が")},
        {"ListDeclaringEntities", "<!DOCTYPE QuillonFiles [<!ENTITY p \"Env\">]><QuillonFiles><Folder path=\"&p;\"/></QuillonFiles>",
         QStringLiteral("ファイル:") + prog + "/" + kDeploymentListName + QStringLiteral("の内容が正しくありません。")},
    };
    // Each case removes the previous list and clears the seam first, so one case's files and boxes
    // cannot carry into the next.
    for (const Case& c : cases) {
        QFile::remove(prog + "/" + kDeploymentListName);
        if (!c.list.isEmpty())
            testsupport::writeFile(prog + "/" + kDeploymentListName, c.list);
        seam.clear();
        EXPECT_FALSE(SetQuillonFolder()) << c.name;
        ASSERT_FALSE(seam.messages().isEmpty()) << c.name;
        // The last box is checked because a case may show more than one; the expected text must
        // stand between CR LF pairs.
        const MessageRequest& m = seam.messages().last();
        EXPECT_EQ(m.title, "CheckInstallQuillonFile") << c.name;
        EXPECT_TRUE(m.text.contains(QStringLiteral("\r\n") + c.failed + QStringLiteral("\r\n"))) << c.name << " "
                                                                                                 << m.text.toStdString();
    }
}

TEST_F(DataFolderTest, EmptyListAndDataFolderInTheProgramFolder)
{
    // A list with no entries still counts as a good installation and is copied to the data folder.
    testsupport::writeCp932(prog + "/" + kDeploymentListName, list(""));
    EXPECT_TRUE(SetQuillonFolder());
    EXPECT_TRUE(QFileInfo::exists(data + "/" + kDeploymentListName));

    // The data folder is the program folder: nothing is checked or deployed.
    QFile::remove(prog + "/" + kDeploymentListName);
    // With the data folder set to the program folder the start succeeds even though the list was
    // just removed, which shows the list is not checked at all in that case.
    Glob().DataFolder = prog;
    EXPECT_TRUE(SetQuillonFolder());
    EXPECT_TRUE(seam.texts().isEmpty());
}

TEST_F(DataFolderTest, BadRecordedVersionIsNotDeployed)
{
    // The recorded version "1.x" cannot be compared, so the start shows one CheckIniCopy box,
    // still returns true, and keeps the user's old file.
    testsupport::writeCp932(prog + "/" + kDeploymentListName, list(kEnvEntry.arg("1.1")));
    testsupport::writeCp932(data + "/" + kDeploymentListName, list(kEnvEntry.arg("1.x")));
    testsupport::writeFile(prog + "/Env/Ystatus.ini", "new");
    testsupport::writeFile(data + "/Env/Ystatus.ini", "old");
    EXPECT_TRUE(SetQuillonFolder());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, "CheckIniCopy");
    EXPECT_EQ(testsupport::readFile(data + "/Env/Ystatus.ini"), "old");
}

TEST(DataFolderVersions, CompareVersions)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
        bool ok;
    };
    const Case cases[] = {
        {"1.10", "1.9", 1, true},   {"1.9", "1.10", -1, true}, {"1.0.1", "1.0", 1, true},
        {"1.0", "1.0.0", 0, true},  {"2.0", "1.5", 1, true},   {"16", "16.0.0.0", 0, true},
        {"1.x", "1.0", 0, false},   {"1..2", "1.0.2", 0, false}, {"", "1", 0, false},
    };
    for (const Case& c : cases) {
        // ok starts out as the opposite of the expected value, so the test proves that
        // CompareVersions writes it in every case.
        bool ok = !c.ok;
        EXPECT_EQ(CompareVersions(c.a, c.b, &ok), c.result) << c.a << " " << c.b;
        EXPECT_EQ(ok, c.ok) << c.a << " " << c.b;
    }
}

TEST_F(DataFolderTest, UpdateIniFileMerge)
{
    testsupport::writeFile(data + "/t.ini", "x\r\nb\r\nb\r\ny");
    testsupport::writeFile(prog + "/s.ini", "a\nb\n\nc\n");
    // Installed a, b, blank, c then the user's x, b, b, y gives a, b, c, x, b, y: the blank line
    // is dropped, one user b pairs with the installed b, LF becomes CR LF, and the last line gains
    // its line end.
    EXPECT_TRUE(Update_IniFile(data + "/t.ini", prog + "/s.ini"));
    EXPECT_EQ(testsupport::readFile(data + "/t.ini"), QByteArray("a\r\nb\r\nc\r\nx\r\nb\r\ny\r\n"));

    // A missing source returns false with one box naming Update_IniFile and leaves the target as
    // it was.
    EXPECT_FALSE(Update_IniFile(data + "/t.ini", prog + "/missing.ini"));
    ASSERT_EQ(seam.texts().size(), 1);
    EXPECT_TRUE(seam.texts().first().endsWith(" (Update_IniFile)"));
    EXPECT_EQ(testsupport::readFile(data + "/t.ini"), QByteArray("a\r\nb\r\nc\r\nx\r\nb\r\ny\r\n"));
}

// Repeated lines pair up in order: the n-th installed copy of a line replaces the n-th copy in the user's file.
TEST_F(DataFolderTest, UpdateIniFileMergePairsRepeatedLines)
{
    testsupport::writeFile(data + "/t.ini", "b\r\na\r\nb\r\nb\r\nc\r\n");
    testsupport::writeFile(prog + "/s.ini", "b\r\nb\r\nd\r\n");
    EXPECT_TRUE(Update_IniFile(data + "/t.ini", prog + "/s.ini"));
    // Installed b, b, d pair with the user's first two b lines; what is left of the user's lines,
    // a, b, c, follows in its own order.
    EXPECT_EQ(testsupport::readFile(data + "/t.ini"), QByteArray("b\r\nb\r\nd\r\na\r\nb\r\nc\r\n"));
    EXPECT_TRUE(seam.texts().isEmpty());
}

// The versions deployed before an error stopped the deployment stay recorded; what the error stopped is deployed at
// the next start.
TEST_F(DataFolderTest, VersionsDeployedBeforeAnErrorStayRecorded)
{
    testsupport::writeCp932(prog + "/" + kDeploymentListName,
                            list("<Folder path=\"Def\"><File ver=\"2\" default=\"True\">A.xml</File></Folder>"
                                 "<Folder path=\"Blocked\"><File ver=\"2\" default=\"True\">B.xml</File></Folder>"));
    testsupport::writeCp932(data + "/" + kDeploymentListName,
                            list("<Folder path=\"Def\"><File ver=\"1\" default=\"True\">A.xml</File></Folder>"
                                 "<Folder path=\"Blocked\"><File ver=\"1\" default=\"True\">B.xml</File></Folder>"));
    testsupport::writeFile(prog + "/Def/A.xml", "a2");
    testsupport::writeFile(prog + "/Blocked/B.xml", "b2");
    testsupport::writeFile(data + "/Def/A.xml", "a1");
    // A plain file where the Blocked folder should be stops that entry's deployment and nothing
    // else.
    testsupport::writeFile(data + "/Blocked", "a file where the folder should be");
    // The start still succeeds; the failure is one SetQuillonFolder box, and A.xml, handled before
    // the error, is deployed and recorded at version 2.
    EXPECT_TRUE(SetQuillonFolder());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages().first().title, "SetQuillonFolder");
    EXPECT_EQ(testsupport::readFile(data + "/Def/A.xml"), "a2");
    EXPECT_EQ(recorded("Def", "A.xml"), "2");
    EXPECT_EQ(recorded("Blocked", "B.xml"), "1");

    seam.clear();
    QFile::remove(data + "/Blocked");
    // With the obstacle gone, the entry that stayed at version 1 is newer again, so this start
    // deploys it and records 2 with no box.
    EXPECT_TRUE(SetQuillonFolder());
    EXPECT_TRUE(seam.texts().isEmpty());
    EXPECT_EQ(testsupport::readFile(data + "/Blocked/B.xml"), "b2");
    EXPECT_EQ(recorded("Blocked", "B.xml"), "2");
}

TEST_F(DataFolderTest, DataFolderPath)
{
    const QString base = platform::userDataLocation() + "/Quillon/";
    const QString major = "/" + QString::number(PICTORUM_VERSION_MAJOR);
    // The path is the user data location, Quillon, the name and the program's major version, and
    // the folder is made on the way.
    EXPECT_EQ(GetQuillonFolderPath("Orvane"), base + "Orvane" + major);
    EXPECT_TRUE(QFileInfo(base + "Orvane" + major).isDir());
    Glob().DataFolderName = "Site";
    EXPECT_EQ(GetQuillonFolderPath("Orvane"), base + "Site" + major);
    // A DataFolderName that would climb out of the base is ignored and the name given by the
    // caller is used instead.
    Glob().DataFolderName = "../escape";
    EXPECT_EQ(GetQuillonFolderPath("Orvane"), base + "Orvane" + major);
    // An empty name gives the program folder itself.
    EXPECT_EQ(GetQuillonFolderPath(""), prog);
    EXPECT_TRUE(seam.texts().isEmpty());

    // A folder that cannot be made (a file stands in the way) leaves the program folder.
    testsupport::writeFile(state.dir() + "/file", "x");
    // A plain file in the path makes the folder impossible to create; the failure is reported in a
    // box titled CreateFullPathFolder.
    EXPECT_FALSE(CreateFullPathFolder(state.dir() + "/file/sub"));
    EXPECT_EQ(seam.messages().size(), 2);
    EXPECT_EQ(seam.messages().last().title, "CreateFullPathFolder");
    // CreateFolderChain accepts backslash separators, makes every missing level, and returns 0
    // when it succeeds.
    EXPECT_EQ(CreateFolderChain(state.dir() + "\\a\\b"), 0);
    EXPECT_TRUE(QFileInfo(state.dir() + "/a/b").isDir());
}

} // namespace common_DataFolderTest
using namespace common_DataFolderTest;
