/*
 * Tests how album templates and environment lists are read from Shift_JIS XML files written into
 * the fixture's folder. Each test writes a file with the fixture's helper and opens it through
 * AlbumTemplate or EnvironmentList. It then checks the resulting property lists, the program-wide
 * values reached through Glob(), and the messages captured by the scripted seam. Reading a
 * template and handing its names on to the program are separate calls. The failure and
 * missing-file cases are parameterised over file bodies and edition settings.
 */
#include "album/AlbumTemplate.h"
#include "album/EnvironmentList.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace album_TemplateTest {

class TemplateTest : public ::testing::Test {
protected:
    // Supplies the folder that every written file goes into, and paths are built from its dir().
    testsupport::CleanState state;
    // Records each message the code under test shows, so a test can compare texts and style bits.
    ScriptedMessageSeam seam;

    QString write(const QString& name, const QString& body)
    {
        const QString path = state.dir() + "/" + name;
        // Puts a declaration naming Shift_JIS, ended with CRLF, in front of the body and writes it
        // as CP932, so the Japanese keys match the declared encoding; for example write("t.xml",
        // body) returns state.dir() + "/t.xml".
        testsupport::writeCp932(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + body);
        return path;
    }
};

TEST_F(TemplateTest, ItemsConvertWithTheirDefaults)
{
    // The title item sets every attribute, while the Item entry checks the defaults and a bad
    // Length.
    const QString path = write("t.xml", R"(<OrvaneTemplate>
  <Master File="工種（道路）"/>
  <Tree File="写真区分"/>
  <Nohin encoding="utf-8"/>
  <Checks><Rule/></Checks>
  <BasePropertyList><Property Key="写真フォルダ名" Value="PHOTO/PIC" Locked="True"/></BasePropertyList>
  <PhotoPropertyList>
    <Property Key="写真タイトル" Caption="タイトル" Visible="False" Length="20" MultiValue="True" Essential="1"
              PropertyType="ComboList" SelectItems="a;b" DataType="2;全角" Sample="例" Description="説明"/>
    <Item Key="撮影箇所" Length="abc" ExportXML="0" AllowCustomize="true"/>
    <Property Key="参考図ファイル名001" Length="12px"/>
  </PhotoPropertyList>
</OrvaneTemplate>)");
    AlbumTemplate t;
    ASSERT_TRUE(t.OpenTemplate(path));
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(t.path(), path);
    EXPECT_EQ(t.AlbumPropertyList(), nullptr); // the file has no album list
    ASSERT_TRUE(t.BasePropertyList());
    EXPECT_EQ(t.BasePropertyList()->Item("写真フォルダ名")->text(), "PHOTO/PIC");
    EXPECT_TRUE(t.BasePropertyList()->Item("写真フォルダ名")->Locked());

    const PropertyListPtr photo = t.PhotoPropertyList();
    ASSERT_EQ(photo->count(), 3);
    const PropertyPtr title = photo->Item("写真タイトル");
    EXPECT_FALSE(title->Visible());
    EXPECT_TRUE(title->ExportXML()); // not given: stays True
    EXPECT_EQ(title->length(), 20);
    EXPECT_TRUE(title->MultiValue());
    EXPECT_TRUE(title->Essential());
    EXPECT_EQ(title->Caption(), "タイトル");
    EXPECT_EQ(title->PropertyType(), "ComboList");
    EXPECT_EQ(title->SelectItems(), "a;b");
    EXPECT_EQ(title->DataType(), "2;全角");
    EXPECT_EQ(title->Sample(), "例");
    EXPECT_EQ(title->Description(), "説明");
    const PropertyPtr place = photo->Item("撮影箇所"); // the item element's name is not looked at
    EXPECT_TRUE(place->Visible());
    // Length "abc" has no leading digits and comes out as 0, whereas "12px" below yields 12.
    EXPECT_EQ(place->length(), 0);
    EXPECT_FALSE(place->ExportXML());
    EXPECT_TRUE(place->AllowCustomize());
    // With no PropertyType given, the type falls back to "Text".
    EXPECT_EQ(place->PropertyType(), "Text");
    EXPECT_EQ(photo->Item("参考図ファイル名001")->length(), 12);

    // OpenTemplate carries the Master, Tree and Nohin names into Glob(). In these tests
    // HasDraftColumns is true exactly when the photo list holds 参考図ファイル名001.
    EXPECT_TRUE(Glob().HasDraftColumns);
    EXPECT_EQ(Glob().MasterListFile, "工種（道路）");
    EXPECT_EQ(Glob().TreeMasterFile, "写真区分");
    EXPECT_EQ(Glob().NohinEncoding, "utf-8");
}

// A template read to look at it (another album's, while one is open) changes nothing of the program; the names it
// read reach the program only when they are handed on, and what the template lacks leaves the program's value.
TEST_F(TemplateTest, ReadingChangesNothingUntilHandedOn)
{
    const QString path = write("t.xml", R"(<OrvaneTemplate>
  <Tree File="写真区分"/>
  <PhotoPropertyList><Property Key="参考図ファイル名001"/></PhotoPropertyList>
</OrvaneTemplate>)");
    // Every value is set to something distinct, so the test can tell which of them the template
    // later replaces.
    AppState& g = Glob();
    g.MasterListFile = "開いている基準のマスタ";
    g.TreeMasterFile = "開いている基準のツリー";
    g.NohinEncoding = "shift_jis";
    g.HasDraftColumns = false;
    AlbumTemplate t;
    // ReadTemplate only fills the lists and, unlike OpenTemplate, leaves Glob() untouched.
    ASSERT_TRUE(t.ReadTemplate(path));
    ASSERT_TRUE(t.PhotoPropertyList());
    EXPECT_EQ(g.TreeMasterFile, "開いている基準のツリー");
    EXPECT_FALSE(g.HasDraftColumns);

    // Only Tree is present in this file, so Master and Nohin keep the program's values, and the
    // draft property turns HasDraftColumns on.
    t.ApplyToProgram();
    EXPECT_EQ(g.MasterListFile, "開いている基準のマスタ");
    EXPECT_EQ(g.TreeMasterFile, "写真区分");
    EXPECT_EQ(g.NohinEncoding, "shift_jis");
    EXPECT_TRUE(g.HasDraftColumns);
}

TEST_F(TemplateTest, ALaterListElementWins)
{
    // The root element's name is arbitrary. The second AlbumPropertyList replaces the first as a
    // whole instead of merging with it.
    const QString path = write("t.xml", R"(<Any>
  <AlbumPropertyList><P Key="first"/></AlbumPropertyList>
  <AlbumPropertyList><P Key="second"/><P Key="third"/></AlbumPropertyList>
</Any>)");
    AlbumTemplate t;
    ASSERT_TRUE(t.OpenTemplate(path));
    EXPECT_FALSE(t.AlbumPropertyList()->IsExists("first"));
    EXPECT_EQ(t.AlbumPropertyList()->count(), 2);
    // Without 参考図ファイル名001 the draft flag stays false.
    EXPECT_FALSE(Glob().HasDraftColumns);
}

struct BadCase {
    const char* name;
    const char* body;
};

class TemplateFailure : public TemplateTest, public ::testing::WithParamInterface<BadCase> {};

// Lists read before the fault stay as read.
TEST_P(TemplateFailure, ShowsTheTemplateMessage)
{
    // The UTF-8 literal becomes a QString here and is encoded again as CP932 by write.
    const QString path = write("bad.xml", QString::fromUtf8(GetParam().body));
    AlbumTemplate t;
    EXPECT_FALSE(t.OpenTemplate(path));
    EXPECT_EQ(seam.texts(), QStringList({"テンプレート読込みエラー（" + path + "）"}));
    // Masking with IconMask compares only the icon bits of the style.
    EXPECT_EQ(seam.messages().value(0).style & MB::IconMask, MB::Exclamation);
    // The base list parsed before the bad photo list still holds its single item.
    ASSERT_TRUE(t.BasePropertyList());
    EXPECT_EQ(t.BasePropertyList()->count(), 1);
}

// "yes" is rejected as a boolean, and a comment node inside a list counts as a fault. Each
// instance is named after its case name.
INSTANTIATE_TEST_SUITE_P(Faults, TemplateFailure,
    ::testing::Values(
        BadCase{"Boolean", "<T><BasePropertyList><P Key=\"a\"/></BasePropertyList>"
                           "<PhotoPropertyList><P Key=\"b\" Visible=\"yes\"/></PhotoPropertyList></T>"},
        BadCase{"Comment", "<T><BasePropertyList><P Key=\"a\"/></BasePropertyList>"
                           "<PhotoPropertyList><!-- x --><P Key=\"b\"/></PhotoPropertyList></T>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the general-album flag and the edition string passed to MayDoWithout, plus the result
// OpenTemplate is expected to return.
struct MissingCase {
    bool general;
    const char* edition;
    bool result;
};

class MissingTemplate : public TemplateTest, public ::testing::WithParamInterface<MissingCase> {};

// A general album of the normal edition may do without a template; everything else reports it.
TEST_P(MissingTemplate, GeneralAlbumGoesOnWithEmptyLists)
{
    AlbumTemplate t;
    // setAllowMissing has to be called before OpenTemplate for the decision to apply.
    t.setAllowMissing(AlbumTemplate::MayDoWithout(GetParam().general, QString::fromLatin1(GetParam().edition)));
    // This file is never written, so the open always meets a missing template.
    const QString path = state.dir() + "/none.xml";
    EXPECT_EQ(t.OpenTemplate(path), GetParam().result);
    if (GetParam().result) {
        EXPECT_TRUE(seam.messages().isEmpty());
        // When the absence is allowed, all three lists exist but are empty.
        for (const PropertyListPtr& l : {t.BasePropertyList(), t.AlbumPropertyList(), t.PhotoPropertyList()}) {
            ASSERT_TRUE(l);
            EXPECT_EQ(l->count(), 0);
        }
    } else {
        EXPECT_EQ(seam.texts(), QStringList({"テンプレート読込みエラー（" + path + "）"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MissingTemplate,
    ::testing::Values(MissingCase{true, "0", true}, MissingCase{false, "0", false}, MissingCase{true, "11", false}));

// The installation's templates read cleanly.
TEST_F(TemplateTest, InstalledTemplatesRead)
{
    const QDir folder(testsupport::sourceFolder() + "/data/Template");
    const QStringList files = folder.entryList(QDir::Files);
    // The test skips rather than passing vacuously when the data folder has no files.
    if (files.isEmpty())
        GTEST_SKIP() << "no installed templates";
    for (const QString& f : files) {
        AlbumTemplate t;
        ASSERT_TRUE(t.OpenTemplate(folder.filePath(f))) << f.toStdString();
        ASSERT_TRUE(t.PhotoPropertyList()) << f.toStdString();
        // Every installed template must define 写真ファイル名 in its photo list and also have an album
        // list.
        EXPECT_TRUE(t.PhotoPropertyList()->IsExists("写真ファイル名")) << f.toStdString();
        ASSERT_TRUE(t.AlbumPropertyList()) << f.toStdString();
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST_F(TemplateTest, EnvironmentEntriesKeepFileOrder)
{
    // Elements other than OrvaneEnv are skipped while duplicates are kept. That gives
    // TemplateFolder plus two Edition entries, for a count of 3, and lookup returns the first
    // Edition.
    const QString a = write("a.env", R"(<OrvaneEnvironment>
  <OrvaneEnv Name="TemplateFolder" Value="Template"/>
  <Other Name="x" Value="y"/>
  <OrvaneEnv Name="Edition" Value="工事"/>
  <OrvaneEnv Name="Edition" Value="設計"/>
</OrvaneEnvironment>)");
    const QString b = write("b.env", R"(<E><OrvaneEnv Name="MasterFolder" Value="Masters"/>
  <OrvaneEnv Name="Edition" Value="一般"/><OrvaneEnv Name="NoValue"/><OrvaneEnv Name="After" Value="z"/></E>)");
    EnvironmentList list;
    ASSERT_TRUE(list.openEnvironmentList(a));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.getEnvironment(EnvironmentName::Edition)->getValue().toString(), "工事");
    EXPECT_FALSE(list.openEnvironmentList(b)); // an entry without Value stops the reading
    // MasterFolder and Edition from b are added before NoValue stops the reading, giving 3 + 2 =
    // 5, while After is never reached.
    EXPECT_EQ(list.count(), 5);
    EXPECT_EQ(list.value(EnvironmentName::Edition), "工事");
    EXPECT_EQ(list.value(EnvironmentName::MasterFolder), "Masters");
    EXPECT_EQ(list.getEnvironment("After"), nullptr);
    EXPECT_EQ(list.getEnvironment("missing"), nullptr);
    // A missing environment file returns false without showing any message, as the next line
    // confirms.
    EXPECT_FALSE(list.openEnvironmentList(state.dir() + "/none.env"));
    EXPECT_TRUE(seam.messages().isEmpty());
}

} // namespace album_TemplateTest
using namespace album_TemplateTest;
