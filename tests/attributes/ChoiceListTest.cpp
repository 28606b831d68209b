// The attribute choice list of the print windows: what it offers, the choice it gives and its moves.
#include "attributes/PropertyListBoxCtl.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Of these seven attributes, the tests expect the box to offer only 写真タイトル, 工種 and 種別, in that
// order: 隠し is hidden, and the first three are the print, delivery and file-name items.
PropertyListPtr attributes()
{
    auto list = std::make_shared<PropertyList>();
    const struct {
        const char* key;
        const char* caption;
        bool visible;
    } items[] = {{"印刷対象", "印刷", true},       {"電子納品対象", "電子納品", true}, {"写真ファイル名", "写真ファイル名", true},
                 {"写真タイトル", "写真タイトル", true}, {"隠し", "隠し", false},          {"工種", "工種", true},
                 {"種別", "種別", true}};
    for (const auto& i : items) {
        PropertyPtr p = list->Add();
        p->setKey(QString::fromUtf8(i.key));
        p->setCaption(QString::fromUtf8(i.caption));
        p->setVisible(i.visible);
    }
    return list;
}

// Joins each chosen property as key=text in list order. A ticked item reads 1 and an unticked one
// 0, as in "工種=0,種別=1". An empty list gives an empty string.
QString choice(const PropertyListBoxCtl& box)
{
    QStringList parts;
    const PropertyListPtr chosen = box.SelectedPropertyList();
    for (const PropertyPtr& p : *chosen)
        parts << p->key() + "=" + p->text();
    return parts.join(',');
}

TEST(ChoiceList, OffersOnlyVisibleAttributesOutsideThePrintDeliveryAndFileItems)
{
    testsupport::CleanState state;
    PropertyListBoxCtl box;
    box.setPropertyList(attributes());
    EXPECT_EQ(choice(box), QStringLiteral("写真タイトル=0,工種=0,種別=0"));
    box.SetCheck("種別");
    // Disabling the box must reach the inner list widget.
    box.setEnabled(false);
    EXPECT_FALSE(box.list()->isEnabled());
    // A new list starts unticked; no list empties it.
    box.setPropertyList(attributes());
    EXPECT_EQ(choice(box), QStringLiteral("写真タイトル=0,工種=0,種別=0"));
    box.setPropertyList(nullptr);
    EXPECT_EQ(box.list()->count(), 0);
    EXPECT_EQ(choice(box), QString());
}

TEST(ChoiceList, AMoveNeedsASelectedItemAndKeepsTheTick)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    PropertyListBoxCtl box;
    box.setPropertyList(attributes());
    box.SetCheck("種別");
    // The current item not selected: nothing moves.
    box.list()->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    box.list()->clearSelection();
    box.SortList(0);
    EXPECT_EQ(choice(box), QStringLiteral("写真タイトル=0,工種=0,種別=1"));
    box.list()->setCurrentRow(2);
    // Each call moves 種別 one row up: 写真タイトル,種別,工種 and then 種別,写真タイトル,工種. The third call finds it
    // already first and changes nothing.
    box.SortList(0);
    box.SortList(0);
    box.SortList(0); // already first
    EXPECT_EQ(choice(box), QStringLiteral("種別=1,写真タイトル=0,工種=0"));
    EXPECT_TRUE(box.list()->item(0)->isSelected());
    // The no-op move at the top raises no message either.
    EXPECT_TRUE(seam.messages().isEmpty());
}

} // namespace
