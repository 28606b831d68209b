// The bulk selection of the print and delivery flags: the scopes, the commands, the question, the window's
// options and frames, and a row that cannot be written.
#include "../album/FakeAlbumStore.h"

#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "photolist/BulkSelection.h"
#include "photolist/fSelection.h"

#include "TestSupport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace photolist_BulkSelectionTest {

using BulkSelection::Command;
using BulkSelection::Scope;

// Each test builds a fresh fixture. `photos` is given the address of `store`, which is declared
// above it, so the store is built before the list and outlives it. `seam` is scripted with
// `answer()` and read back through `texts()` or `messages()`.
class BulkSelectionTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    PhotoList photos{&store};
    // Counts the calls of the callback that `window()` hands to `fSelection`. It stays at 0 when a
    // run finds no photo.
    int refreshes = 0;

    void SetUp() override
    {
        // Four template items whose keys double as captions. The two flags are the items
        // `BulkSelection::Run` writes, and `flags()` reads them back by key.
        auto items = std::make_shared<PropertyList>();
        for (const char* key : {"写真ファイル名", "印刷対象", "電子納品対象", "写真タイトル"}) {
            PropertyPtr p = items->Add();
            p->setKey(QString::fromUtf8(key));
            p->setCaption(QString::fromUtf8(key));
        }
        photos.setPhotoPropertyList(items);
        // K1 (print yes, delivery no), K1\sub (yes, yes), K10 (no, yes), 未整理箱 (no, no)
        add(1, "K1", "する", "しない");
        // A backslash separates folder levels, so the tests treat "K1\sub" as lying under K1,
        // while "K10" merely starts with the same letters.
        add(2, "K1\\sub", "する", "する");
        add(3, "K10", "しない", "する");
        add(4, "未整理箱", "しない", "しない");
    }
    // The key is "P" plus `n` padded to seven digits, so `n` = 3 gives "P0000003" and the file
    // name "P0000003.JPG". The folder key is set between `setIsRemake(true)` and
    // `setIsRemake(false)`, and the remake flag ends up false.
    void add(int n, const QString& folder, const QString& print, const QString& delivery)
    {
        PhotoPtr p = photos.Add();
        p->setKey(QStringLiteral("P%1").arg(n, 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + ".JPG");
        p->propertyList()->Item("印刷対象")->setValue(print);
        p->propertyList()->Item("電子納品対象")->setValue(delivery);
        p->setIsRemake(true);
        p->setFolderKey(folder);
        p->setIsRemake(false);
    }
    // Joins one item's text over the photos in list order. For example, "する,しない,しない,しない" means
    // only photo 1 has the flag.
    QString flags(const char* key) const
    {
        QStringList v;
        for (const PhotoPtr& p : photos)
            v << p->propertyList()->Item(QString::fromUtf8(key))->text();
        return v.join(',');
    }
    // `deliveryShown` is passed straight to the window. `AGeneralAlbumShowsOnlyThePrintFrame`
    // shows that false hides the delivery frame.
    std::unique_ptr<fSelection> window(const QString& current, bool deliveryShown = true)
    {
        return std::make_unique<fSelection>(&photos, current, deliveryShown, [this] { ++refreshes; });
    }
};

struct ScopeCase {
    Scope scope;
    const char* current;
    const char* print; // the print flags after "全選択"
    // The number of photos the run should report as processed, which is also the number of row
    // writes expected in the store's log.
    int written;
};

class BulkScopes : public BulkSelectionTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(BulkScopes, TakeTheirPhotosOnly)
{
    const ScopeCase& c = GetParam();
    // Every print flag is reset first so that any "する" afterwards comes from `PrintAll`. The log
    // is cleared so that only `Run`'s writes are counted.
    for (const PhotoPtr& p : photos)
        p->propertyList()->Item("印刷対象")->setValue(QStringLiteral("しない"));
    store.rowLog.clear();
    const BulkSelection::Outcome outcome = BulkSelection::Run(photos, Command::PrintAll, c.scope,
                                                              QString::fromUtf8(c.current));
    EXPECT_EQ(outcome.processed, c.written);
    EXPECT_EQ(flags("印刷対象"), QString::fromUtf8(c.print));
    // Each row write leaves one log entry containing "values", so the count equals the number of
    // photos written.
    EXPECT_EQ(store.rowLog.filter("values").size(), c.written);
}

// With an empty current folder, Folder and FolderAndBelow match no photo and write nothing, while
// All ignores the folder and writes all 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, BulkScopes,
    ::testing::Values(ScopeCase{Scope::Folder, "K1", "する,しない,しない,しない", 1},
                      // "And below" is the folder and what lies under it: K10 is a sibling.
                      ScopeCase{Scope::FolderAndBelow, "K1", "する,する,しない,しない", 2},
                      ScopeCase{Scope::All, "K1", "する,する,する,する", 4},
                      ScopeCase{Scope::Folder, "", "しない,しない,しない,しない", 0},
                      ScopeCase{Scope::FolderAndBelow, "", "しない,しない,しない,しない", 0},
                      ScopeCase{Scope::All, "", "する,する,する,する", 4}));

TEST_F(BulkSelectionTest, CopyingAFlagWritesEveryPhotoInScope)
{
    // Photo 1's print flag becomes "しない"; photo 2 keeps "する" and is written all the same.
    const BulkSelection::Outcome outcome = BulkSelection::Run(photos, Command::PrintFromDelivery,
                                                              Scope::FolderAndBelow, "K1");
    EXPECT_EQ(outcome.processed, 2);
    EXPECT_EQ(flags("印刷対象"), QStringLiteral("しない,する,しない,しない"));
    EXPECT_EQ(store.rowLog.filter("values").size(), 2);
    // The print flags are now "しない,する,しない,しない". Copying them to delivery over the whole album
    // therefore gives the same string.
    BulkSelection::Run(photos, Command::DeliveryFromPrint, Scope::All, "");
    EXPECT_EQ(flags("電子納品対象"), QStringLiteral("しない,する,しない,しない"));
}

TEST_F(BulkSelectionTest, TheQuestionNamesTheActionAndTheScope)
{
    // The question is three parts joined by CRLF: the fixed line, a blank line, then "動作：" with
    // the action text and "対象：" with the scope text.
    EXPECT_EQ(BulkSelection::ConfirmText(Command::DeliveryNone, Scope::FolderAndBelow, "K1"),
              QStringLiteral("以下の条件で写真の選択状態を変更します。よろしいですか？\r\n\r\n動作： 電子納品をしない\r\n"
                             "対象： 「K1」フォルダ以下の全写真"));
    EXPECT_EQ(BulkSelection::ScopeText(Scope::Folder, "K1"), QStringLiteral("「K1」フォルダ内の写真"));
    EXPECT_EQ(BulkSelection::ScopeText(Scope::All, "K1"), QStringLiteral("アルバム内の全写真"));
    EXPECT_EQ(BulkSelection::ActionText(Command::DeliveryFromPrint), QStringLiteral("印刷対象のみ電子納品対象とする"));
}

TEST_F(BulkSelectionTest, WithoutAFolderNothingIsFoundUntilAllPhotosIsChosen)
{
    // With no current folder, only option 0 is left enabled, yet option 1 starts checked. A run
    // from there asks the question (text 0) and then reports that nothing was found (text 1)
    // without calling the refresh.
    auto w = window("");
    EXPECT_FALSE(w->optOption[1]->isEnabled());
    EXPECT_FALSE(w->optOption[2]->isEnabled());
    EXPECT_TRUE(w->optOption[1]->isChecked());
    seam.answer(MsgResult::Yes);
    w->cmdSel[3]->click();
    EXPECT_EQ(seam.texts().value(1), QStringLiteral("対象写真がありませんでした"));
    EXPECT_EQ(refreshes, 0);

    seam.clear();
    w->optOption[0]->setChecked(true);
    seam.answer(MsgResult::Yes);
    w->cmdSel[3]->click();
    // Only the question is shown this time, and the refresh runs once.
    EXPECT_EQ(seam.texts().size(), 1);
    EXPECT_EQ(flags("印刷対象"), QStringLiteral("しない,しない,しない,しない"));
    EXPECT_EQ(refreshes, 1);

    // "No" to the question changes nothing.
    seam.answer(MsgResult::No);
    w->cmdSel[2]->click();
    EXPECT_EQ(flags("印刷対象"), QStringLiteral("しない,しない,しない,しない"));
}

TEST_F(BulkSelectionTest, AGeneralAlbumShowsOnlyThePrintFrame)
{
    auto w = window("K1", false);
    // `isVisible()` is false for any widget whose window is not shown, so the window must be shown
    // before the frames and buttons are checked.
    w->show();
    EXPECT_TRUE(w->fraPrint->isVisible());
    EXPECT_FALSE(w->fraDelivery->isVisible());
    EXPECT_TRUE(w->cmdSel[2]->isVisible());
    EXPECT_TRUE(w->cmdSel[3]->isVisible());
    EXPECT_FALSE(w->cmdSel[4]->isVisible());
}

TEST_F(BulkSelectionTest, ARowThatCannotBeWrittenStopsAndKeepsItsValue)
{
    // The first row write fails. `Run` then reports failure with nothing processed, and the photo
    // keeps its flag. Photos 1 and 2 still read "する".
    store.failIn = QStringLiteral("UpdatePhotoData");
    const BulkSelection::Outcome outcome = BulkSelection::Run(photos, Command::PrintNone, Scope::All, "");
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.processed, 0);
    EXPECT_EQ(flags("印刷対象"), QStringLiteral("する,する,しない,しない"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("cmdSel_Click"));
}

} // namespace photolist_BulkSelectionTest
using namespace photolist_BulkSelectionTest;
