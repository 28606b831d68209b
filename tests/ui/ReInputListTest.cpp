#include "common/AppState.h"
#include "common/ReInput.h"
#include "ui/ReInputList.h"

#include "TestSupport.h"

#include <QFontMetrics>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// The completion list under the field: filled with the matches, sized to them (at most 13 lines), hidden without.
TEST(ReInputList, ShowsTheMatchesSizedToThem)
{
    testsupport::CleanState state;
    Glob().InputHistory = std::make_shared<ReInput>();
    for (int i = 0; i < 20; ++i)
        Glob().InputHistory->Add("item" + QString::number(i));
    Glob().InputHistory->Add("other");
    QListWidget list;
    const QFont font = list.font();
    ShowReInputList(&list, "item", font);
    EXPECT_EQ(list.count(), 20);
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(list.height(), 13 * QFontMetrics(font).height());
    ShowReInputList(&list, "zzz", font);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.isHidden());
}

} // namespace
