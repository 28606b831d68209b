// The automatic folder-name input: the default bindings, the items offered, a level chosen twice, what "設定"
// stores and saves, and that closing without it changes nothing.
#include "album/Album.h"
#include "attributes/CellGrid.h"
#include "attributes/FolderKeyRules.h"
#include "attributes/PhotoFolderKey.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace attributes_FolderKeyTest {

// Each test opens a PhotoFolderKey window over one fixed attribute list, with a save callback that
// records its argument and counts its calls.
class FolderKeyTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    // Catches the message boxes the window shows, so a test reads their texts and titles instead
    // of answering dialogs.
    ScriptedMessageSeam seam;
    PropertyListPtr photoAttributes = std::make_shared<PropertyList>();
    std::shared_ptr<SetFolder> stored; // what "設定" gave the album
    int saves = 0;
    // The callback returns this value; a test sets it false to reach the save-failure message.
    bool saveWorks = true;

    void SetUp() override
    {
        // The offered items appear in this order in the grid's first column; the print, delivery,
        // file-name and hidden keys are included so a test can show they are left out.
        for (const char* key : {"写真ファイル名", "写真区分", "工種", "印刷対象", "種別", "細別", "電子納品対象",
                                "写真タイトル", "撮影箇所", "写真ファイル日本語名", "隠し"}) {
            PropertyPtr p = photoAttributes->Add();
            p->setKey(QString::fromUtf8(key));
            // The caption differs from its key, so column 1 showing "…名" proves the grid lists
            // captions.
            p->setCaption(QString::fromUtf8(key) + QStringLiteral("名"));
            p->setVisible(QString::fromUtf8(key) != QStringLiteral("隠し"));
        }
    }
    // current may be nullptr, which a test uses for an album with no bindings yet.
    std::unique_ptr<PhotoFolderKey> open(const std::shared_ptr<SetFolder>& current)
    {
        return std::make_unique<PhotoFolderKey>(current, photoAttributes,
                                                [this](const std::shared_ptr<SetFolder>& s) {
                                                    stored = s;
                                                    ++saves;
                                                    return saveWorks;
                                                });
    }
    // The user picks an entry of a row's drop-down.
    static void choose(CellGrid& grid, int row, const QString& entry)
    {
        // Grid coordinates are 1-based, but model indexes are 0-based. Grid row 6 is index(5, 1),
        // and model column 1 is the level drop-down. Writing at EditRole runs the window's change
        // handling, as a pick does.
        grid.cells()->setData(grid.cells()->index(row - 1, 1), entry, Qt::EditRole);
    }
    static QStringList column(const CellGrid& grid, int col)
    {
        QStringList texts;
        // Starts at 1 so the header row 0 is skipped.
        for (int row = 1; row <= grid.MaxRows(); ++row)
            texts << grid.text(col, row);
        return texts;
    }
};

TEST_F(FolderKeyTest, AnAlbumWithoutBindingsStartsWithTheDefaultLevels)
{
    // Five default levels go to the first five offered items, and the sixth item gets none.
    auto window = open(std::make_shared<SetFolder>());
    // Print, delivery, file-name and hidden items are not offered.
    EXPECT_EQ(column(*window->sprList, 1),
              QStringList({"写真区分名", "工種名", "種別名", "細別名", "写真タイトル名", "撮影箇所名"}));
    EXPECT_EQ(column(*window->sprList, 2),
              QStringList({"第1階層", "第2階層", "第3階層", "第4階層", "第5階層", ""}));
    EXPECT_FALSE(window->chk_SetFolderMove->isChecked());
    // There are eleven entries with 第10階層 at index 10, so the levels run from 1 to 10 after one
    // leading entry.
    EXPECT_EQ(window->sprList->format(2, 1).comboItems.size(), 11);
    EXPECT_EQ(window->sprList->format(2, 1).comboItems.value(10), QStringLiteral("第10階層"));
}

TEST_F(FolderKeyTest, ALevelChosenTwiceIsRefusedAndEmptied)
{
    // Row 2 already holds 第2階層 by default, so picking it on row 6 is a duplicate.
    auto window = open(nullptr);
    choose(*window->sprList, 6, QStringLiteral("第2階層"));
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("第2階層は既に選択されています")}));
    // Titled with the application title, not a fixed program name.
    EXPECT_EQ(seam.messages().value(0).title, applicationTitle());
    EXPECT_EQ(window->sprList->text(2, 6), QString());
    EXPECT_EQ(window->sprList->text(2, 2), QStringLiteral("第2階層"));
}

TEST_F(FolderKeyTest, SetStoresTheLevelsAndSavesAtOnce)
{
    const auto current = std::make_shared<SetFolder>();
    // The defaults give 工種 the level "2", which the check below relies on.
    current->FillDefaults(*photoAttributes, false);
    auto window = open(current);
    // The blank entry means no level for that item.
    choose(*window->sprList, 2, QString());                 // 工種 off: saved as "0"
    choose(*window->sprList, 6, QStringLiteral("第7階層")); // 撮影箇所 on level 7
    window->chk_SetFolderMove->setChecked(true);
    // Nothing reaches the album before "設定".
    EXPECT_EQ(current->PhotoPropertyList()->Item("工種")->text(), QStringLiteral("2"));
    window->cmd_Set->click();
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(stored, current); // bindings that exist are worked on in place
    QStringList levels;
    for (const PropertyPtr& p : *stored->PhotoPropertyList())
        levels << p->text();
    // These follow the property list's order, from 写真区分 1 through 撮影箇所 7.
    EXPECT_EQ(levels, QStringList({"1", "0", "3", "4", "5", "7"}));
    EXPECT_TRUE(stored->SetFolderMoveEnabled());
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("設定しました")}));

    seam.clear();
    // The second 設定 reaches the callback again, which now reports failure.
    saveWorks = false;
    window->cmd_Set->click();
    EXPECT_EQ(seam.texts(), QStringList({QStringLiteral("フォルダ名自動設定を保存できませんでした。")}));
}

TEST_F(FolderKeyTest, CloseWithoutSetChangesNothing)
{
    auto window = open(nullptr);
    // The change is made but never stored, since only 設定 calls the callback.
    choose(*window->sprList, 1, QString());
    window->cmd_Close->click();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(stored, nullptr);
}

} // namespace attributes_FolderKeyTest
using namespace attributes_FolderKeyTest;
