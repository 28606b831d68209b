// The folder-level attribute fill: which attributes a photo takes from the folder it goes to, in the ordinary
// editions (levels bound by the automatic-sorting settings) and in the customer edition.
#include "album/Album.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "mainwindow/TreeLevelCtl.h"

#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mainwindow_TreeLevelTest {

class TreeLevelTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    PhotoList photos;
    PropertyList levels;

    void SetUp() override
    {
        auto attributes = std::make_shared<PropertyList>();
        for (const char* k : {"写真ファイル名", "工種", "種別", "細別", "作業内容", "中間検査"})
            attributes->Add()->setKey(QString::fromUtf8(k));
        photos.setPhotoPropertyList(attributes);
    }

    // Binds an attribute to a level ("0" unbound).
    void bind(const QString& key, const QString& level)
    {
        PropertyPtr p = levels.Add();
        p->setKey(key);
        p->setValue(level);
    }

    PhotoPtr newPhoto(const QString& folderKey = "未整理箱")
    {
        PhotoPtr p = photos.Add();
        p->setKey("P0000001");
        p->setFolderKey(folderKey);
        return p;
    }

    static QString value(const PhotoPtr& p, const QString& key) { return p->propertyList()->Item(key)->text(); }

    TreeLevelSettings ordinary(bool moveEnabled = false) { return TreeLevelSettings::Make(&levels, moveEnabled, "0"); }

    TreeLevelSettings customer()
    {
        TreeLevelSettings s;
        s.editionCode = "11";
        s.customerComboList = {
            {"T", {{"W", "要"}, {"X", "不要"}}},
            {"U", {{"W", "別"}}},
        };
        return s;
    }
};

TEST_F(TreeLevelTest, DepthIsTheNumberOfSeparators)
{
    EXPECT_EQ(FolderDepth("D"), 0);
    EXPECT_EQ(FolderDepth("A\\B"), 1);
    EXPECT_EQ(FolderDepth("A\\B\\C"), 2);
    EXPECT_EQ(FolderDepth(""), 0);
}

TEST_F(TreeLevelTest, BoundLevelsFillEmptyAttributesUpToTheDepth)
{
    bind("工種", "1");
    bind("種別", "2");
    bind("細別", "0");
    struct Case {
        const char* key;
        const char* kousyu;
        const char* syubetsu;
    } cases[] = {
        {"A\\B\\C", "A", "B"}, // both levels exist
        {"D", "D", ""},        // level 2 is deeper than the folder: untouched
        {"A\\B", "A", "B"},
    };
    for (const Case& c : cases) {
        PhotoPtr p = newPhoto();
        SetTreeLevelProperty(*p, c.key, nullptr, ordinary());
        SCOPED_TRACE(c.key);
        EXPECT_EQ(value(p, "工種"), c.kousyu);
        EXPECT_EQ(value(p, "種別"), c.syubetsu);
        EXPECT_EQ(value(p, "細別"), "");
        EXPECT_EQ(p->FolderKey(), c.key);
        photos.HalRemove(p);
    }
}

TEST_F(TreeLevelTest, FilledValuesStayUnlessTheMoveSwitchIsOn)
{
    bind("工種", "1");
    bind("種別", "2");
    PhotoPtr p = newPhoto();
    p->propertyList()->Item("工種")->setValue("既存");
    p->propertyList()->Item("種別")->setValue("  "); // blanks count as empty
    SetTreeLevelProperty(*p, "A\\B", nullptr, ordinary(false));
    EXPECT_EQ(value(p, "工種"), "既存");
    EXPECT_EQ(value(p, "種別"), "B");

    // With the switch on every move replaces them.
    SetTreeLevelProperty(*p, "X\\Y\\Z", nullptr, ordinary(true));
    EXPECT_EQ(value(p, "工種"), "X");
    EXPECT_EQ(value(p, "種別"), "Y");
}

TEST_F(TreeLevelTest, NoBoundLevelChangesOnlyTheFolderKey)
{
    bind("工種", "0");
    bind("種別", "0");
    PhotoPtr p = newPhoto();
    QSignalSpy appended(&photos, &PhotoList::AppendPhoto);
    QSignalSpy removed(&photos, &PhotoList::RemovePhoto);
    SetTreeLevelProperty(*p, "A\\B", nullptr, ordinary(true));
    EXPECT_EQ(value(p, "工種"), "");
    EXPECT_EQ(value(p, "種別"), "");
    EXPECT_EQ(p->FolderKey(), "A\\B");
    // The folder-key change raises the list's events like any move.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toString(), "未整理箱");
    ASSERT_EQ(appended.count(), 1);
    EXPECT_EQ(appended.at(0).at(1).toString(), "A\\B");

    // An empty list and a list without settings bind nothing either.
    PropertyList none;
    SetTreeLevelProperty(*p, "X", nullptr, TreeLevelSettings::Make(&none, true, "0"));
    SetTreeLevelProperty(*p, "Y", nullptr, TreeLevelSettings::Make(nullptr, true, "0"));
    EXPECT_EQ(value(p, "工種"), "");
    EXPECT_EQ(p->FolderKey(), "Y");
}

TEST_F(TreeLevelTest, LevelsOfAttributesThePhotoLacksAreSkipped)
{
    bind("存在しない項目", "1");
    bind("種別", "1");
    PhotoPtr p = newPhoto();
    SetTreeLevelProperty(*p, "A", nullptr, ordinary());
    EXPECT_EQ(value(p, "種別"), "A");
}

TEST_F(TreeLevelTest, CustomerEditionTakesWorkContentAndTypeFromTheThirdLevel)
{
    PhotoPtr p = newPhoto();
    SetTreeLevelProperty(*p, "R\\T\\W", nullptr, customer());
    EXPECT_EQ(value(p, "作業内容"), "W");
    EXPECT_EQ(value(p, "工種"), "T");
    EXPECT_EQ(value(p, "中間検査"), "要");
    EXPECT_EQ(p->FolderKey(), "R\\T\\W");

    // A work type already filled takes no part in the lookup: no inspection value is found.
    PhotoPtr q = newPhoto();
    q->propertyList()->Item("工種")->setValue("U");
    SetTreeLevelProperty(*q, "R\\T\\W", nullptr, customer());
    EXPECT_EQ(value(q, "工種"), "U");
    EXPECT_EQ(value(q, "作業内容"), "W");
    EXPECT_EQ(value(q, "中間検査"), "");

    // The automatic-sorting levels play no part in the customer edition.
    bind("種別", "1");
    TreeLevelSettings s = customer();
    s.levels = &levels;
    PhotoPtr r = newPhoto();
    SetTreeLevelProperty(*r, "R\\T\\X", nullptr, s);
    EXPECT_EQ(value(r, "種別"), "");
    EXPECT_EQ(value(r, "中間検査"), "不要");
}

TEST_F(TreeLevelTest, CustomerEditionAtOtherDepthsChangesOnlyTheFolderKey)
{
    for (const char* key : {"R", "R\\T", "R\\T\\W\\V"}) {
        PhotoPtr p = newPhoto();
        SetTreeLevelProperty(*p, key, nullptr, customer());
        SCOPED_TRACE(key);
        EXPECT_EQ(value(p, "工種"), "");
        EXPECT_EQ(value(p, "作業内容"), "");
        EXPECT_EQ(value(p, "中間検査"), "");
        EXPECT_EQ(p->FolderKey(), key);
        photos.HalRemove(p);
    }
    // ... unless the list holds a work type and an item with empty names, which the empty names of the call match.
    TreeLevelSettings s = customer();
    s.customerComboList.append({"", {{"", "空"}}});
    PhotoPtr p = newPhoto();
    SetTreeLevelProperty(*p, "R", nullptr, s);
    EXPECT_EQ(value(p, "中間検査"), "空");
}

TEST_F(TreeLevelTest, SettingsFromTheProcessWideState)
{
    Glob().CustomerComboList = {{"T", {{"W", "要"}}}};
    bind("工種", "1");
    const TreeLevelSettings s = TreeLevelSettings::Make(&levels, true, "12");
    EXPECT_EQ(s.editionCode, "12");
    EXPECT_EQ(s.levels, &levels);
    EXPECT_TRUE(s.moveEnabled);
    PhotoPtr p = newPhoto();
    SetTreeLevelProperty(*p, "A\\T\\W", nullptr, s);
    // Customer rules, not the bound level: 工種 comes from the second level.
    EXPECT_EQ(value(p, "工種"), "T");
    EXPECT_EQ(value(p, "中間検査"), "要");
}

TEST_F(TreeLevelTest, SettingsFromTheAlbum)
{
    Album album;
    EXPECT_EQ(TreeLevelSettings::FromAlbum(&album).levels, nullptr); // no settings before an album is made
    album.setSetFolder(std::make_shared<SetFolder>());
    PropertyPtr level = album.setFolder()->PhotoPropertyList()->Add();
    level->setKey("種別");
    level->setValue("2");
    album.setFolder()->setSetFolderMoveEnabled(true);
    const TreeLevelSettings s = TreeLevelSettings::FromAlbum(&album);
    EXPECT_EQ(s.levels, album.setFolder()->PhotoPropertyList().get());
    EXPECT_TRUE(s.moveEnabled);
    PhotoPtr p = newPhoto();
    p->propertyList()->Item("種別")->setValue("既存");
    SetTreeLevelProperty(*p, "A\\B", nullptr, s);
    EXPECT_EQ(value(p, "種別"), "B");
    EXPECT_EQ(TreeLevelSettings::FromAlbum(nullptr).levels, nullptr);
}

} // namespace mainwindow_TreeLevelTest
using namespace mainwindow_TreeLevelTest;
