/*
 * Tests how the delivery code picks the photos to export and how it fills a new photo's items.
 * IsExportPhoto is checked against a table of box, selection, delivery flag and the two scope
 * switches. SetNewPhotoTitle is checked on photos built in memory by makePhoto, before and after a
 * blackboard title is set.
 */
#include "delivery/DeliveryAddition.h"

#include "common/AppState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The photo holds only the items named in `keys`, each with its key and no value, so Item() finds
// nothing else.
PhotoPtr makePhoto(const QString& folderKey, const QStringList& keys)
{
    auto photo = std::make_shared<Photo>();
    auto list = std::make_shared<PropertyList>();
    for (const QString& k : keys) {
        auto p = std::make_shared<Property>();
        p->setKey(k);
        list->Add(p);
    }
    photo->setPropertyList(list);
    photo->setFolderKey(folderKey);
    return photo;
}

TEST(IsExportPhoto, ScopeRules)
{
    struct Case {
        QString folder;
        bool selected;
        QString flag; // "" = the photo has no delivery item
        bool whole;
        bool allOfScope;
        bool expected;
    };
    // By these rows: the 未整理箱 box is never exported, an unselected photo only when `whole`, a
    // selected "しない" photo only when `allOfScope`, and a selected photo without the item always.
    const Case cases[] = {
        {QStringLiteral("未整理箱"), true, QStringLiteral("する"), true, true, false},
        {"A", false, QStringLiteral("する"), false, false, false},
        {"A", false, QStringLiteral("する"), true, false, true},
        {"A", true, QStringLiteral("する"), false, false, true},
        {"A", true, QStringLiteral("しない"), false, false, false},
        {"A", true, QStringLiteral("しない"), false, true, true},
        {"A", true, "", false, false, true},
    };
    for (const Case& c : cases) {
        // The delivery item is added only when the row names a flag, so the last row tests a photo
        // that lacks it.
        const QStringList keys = c.flag.isEmpty() ? QStringList{QStringLiteral("写真タイトル")}
                                                  : QStringList{QStringLiteral("写真タイトル"), QStringLiteral("電子納品対象")};
        PhotoPtr photo = makePhoto(c.folder, keys);
        photo->setIsSelected(c.selected);
        if (!c.flag.isEmpty())
            photo->propertyList()->Item(QStringLiteral("電子納品対象"))->setValue(c.flag);
        EXPECT_EQ(IsExportPhoto(*photo, c.whole, c.allOfScope), c.expected)
            << c.folder.toStdString() << " " << c.flag.toStdString();
    }
}

TEST(SetNewPhotoTitle, FileNameBlackboardAndMedia)
{
    testsupport::CleanState state;
    PhotoPtr photo = makePhoto("A", {QStringLiteral("写真タイトル"), QStringLiteral("写真ファイル日本語名"), QStringLiteral("メディア番号")});
    // The first call, with no blackboard title set, takes the file name without its extension
    // ("IMG_0001") for both the title and the Japanese name.
    SetNewPhotoTitle(*photo, "0", "IMG_0001.JPG");
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), "IMG_0001");
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("写真ファイル日本語名"))->text(), "IMG_0001");
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("メディア番号"))->text(), "1");

    // A blackboard title replaces the file-name stem in the title, but the Japanese name still
    // follows the file.
    Glob().BoardPhotoInfo.Title = QStringLiteral("床掘状況");
    SetNewPhotoTitle(*photo, "0", "IMG_0002.JPG");
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), QStringLiteral("床掘状況"));
    EXPECT_EQ(photo->propertyList()->Item(QStringLiteral("写真ファイル日本語名"))->text(), "IMG_0002");

    // Only the title when the photo has no other items.
    PhotoPtr bare = makePhoto("A", {QStringLiteral("写真タイトル")});
    // The photo has no Japanese-name or media items, so only its title is set and no item is
    // added: the count stays 1.
    SetNewPhotoTitle(*bare, "0", "x.y.jpg");
    EXPECT_EQ(bare->propertyList()->Item(QStringLiteral("写真タイトル"))->text(), QStringLiteral("床掘状況"));
    EXPECT_EQ(bare->propertyList()->count(), 1);
}

} // namespace
