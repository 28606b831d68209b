// The photo search and its replace: conditions and their groups, the folder scope, stepping through the hits and
// the end, the replace in one pass, choice lists, what a replace never touches, a failed row write, and the window.
#include "../album/FakeAlbumStore.h"

#include "album/PhotoList.h"
#include "attributes/SearchPhotoMod.h"
#include "attributes/SearchPhotoUI.h"
#include "common/MessageSeam.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace attributes_SearchReplaceTest {

// Shown once the last hit has been passed; a search that finds nothing shows a different message.
const QString kEnd = QStringLiteral("検索が終了しました。");

class SearchTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    FakeAlbumStore store;
    PhotoList photos{&store};
    // SetUp points it at photos as the list to search; photos is declared above it and so outlives
    // it.
    SearchPhotoMod search;

    void SetUp() override
    {
        auto items = std::make_shared<PropertyList>();
        // Visible: 写真ファイル名, 写真タイトル, 工種, 区分 (a choice list), 確認 (a check box), 固定 (locked);
        // 備考 is invisible.
        struct Item {
            const char* key;
            bool visible;
            const char* type;
            const char* choices;
            bool locked;
        };
        // 区分 accepts only aa and ab, 確認 is a check box and 固定 is locked; 参考図ファイル名001 is visible
        // too, making seven visible attributes with 備考 as the only hidden one.
        const Item defs[] = {
            {"写真ファイル名", true, "Text", "", false}, {"写真タイトル", true, "Text", "", false},
            {"工種", true, "Text", "", false},           {"区分", true, "ComboList", "aa;ab", false},
            {"確認", true, "CheckBox", "", false},       {"固定", true, "Text", "", true},
            {"備考", false, "Text", "", false},          {"参考図ファイル名001", true, "Text", "", false}};
        for (const Item& d : defs) {
            PropertyPtr p = items->Add();
            p->setKey(QString::fromUtf8(d.key));
            p->setCaption(QString::fromUtf8(d.key));
            p->setVisible(d.visible);
            p->setPropertyType(QString::fromUtf8(d.type));
            p->setSelectItems(QString::fromUtf8(d.choices));
            p->setLocked(d.locked);
        }
        photos.setPhotoPropertyList(items);
        search.setSourcePhotoList(&photos);
    }

    PhotoPtr add(const QString& folder, const QMap<QString, QString>& values)
    {
        PhotoPtr p = photos.Add();
        // The key is taken from count() after Add, so the first photo is P0000001 and the second
        // P0000002, matching the photo numbers used in the condition cases.
        p->setKey(QStringLiteral("P%1").arg(photos.count(), 7, 10, QLatin1Char('0')));
        p->setPhotoFileName(p->key() + QStringLiteral(".JPG"));
        // Values are assigned by attribute key, so the hidden 備考 can be filled the same way as the
        // visible ones.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            p->propertyList()->Item(it.key())->setValue(it.value());
        p->setIsRemake(true);
        p->setFolderKey(folder);
        p->setIsRemake(false);
        return p;
    }
    QStringList resultKeys() const
    {
        QStringList keys;
        // BuildResultList applies the current conditions and folder scope to the whole source
        // list.
        for (const PhotoPtr& p : search.BuildResultList())
            keys << p->key();
        return keys;
    }
    // "key:attribute" of every hit until the end.
    QStringList walk(bool rebuild = true)
    {
        // Each hit is a photo and attribute pair, so a photo matching in two attributes appears
        // twice.
        QStringList hits;
        PhotoPtr photo;
        PropertyPtr property;
        // Only the first step passes rebuild; later steps go on from the previous hit, and a null
        // photo marks the end.
        search.SearchNext(rebuild, photo, property);
        while (photo) {
            hits << photo->key() + QLatin1Char(':') + property->key();
            search.SearchNext(false, photo, property);
        }
        return hits;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Conditions

struct ConditionCase {
    const char* name;
    std::array<const char*, 3> texts;
    // Attribute index per condition: 0 searches every visible attribute, n only the nth visible
    // one.
    std::array<int, 3> properties;
    // Connectors between conditions 1 and 2 and between 2 and 3: 0 is And, 1 is Or, as the case
    // names show.
    std::array<int, 2> connectors;
    const char* found; // photo numbers found, in result order
};

class Conditions : public SearchTest, public ::testing::WithParamInterface<ConditionCase> {};

// Results come group by group with repeats dropped: A anywhere And B in the title holds for 1 and
// 4, then C anywhere adds 2 (4 is already in), giving 1 4 2; the second case puts the groups the
// other way round and gives 2 4 1. Photo 5 is found in no case because 備考 is hidden, and photo 4's
// full-width ａｂｃ matches neither abc nor ABC.
TEST_P(Conditions, FindThePhotosOfAnyGroupWhoseConditionsAllHold)
{
    const ConditionCase& c = GetParam();
    add(QStringLiteral("K"), {{"写真タイトル", "B 標題"}, {"工種", "A工"}}); // 1: A and B in the title
    add(QStringLiteral("K"), {{"工種", "xC"}});                              // 2: C
    add(QStringLiteral("K"), {{"工種", "A only"}});                          // 3: A only
    add(QStringLiteral("K"), {{"写真タイトル", "ABC"}, {"工種", "ａｂｃ"}}); // 4: upper case and full width
    add(QStringLiteral("K"), {{"備考", "A B C abc"}});                       // 5: text only where not visible
    // All three slots are set, so a blank text leaves that condition empty.
    for (int i = 0; i < 3; ++i) {
        search.SearchText[i] = QString::fromUtf8(c.texts[i]);
        search.SearchProperty[i] = c.properties[i];
    }
    search.SearchAndOr = c.connectors;
    QStringList expected;
    // SkipEmptyParts lets an empty found string stand for no result at all.
    for (const QString& n : QString::fromUtf8(c.found).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected << QStringLiteral("P%1").arg(n.toInt(), 7, 10, QLatin1Char('0'));
    EXPECT_EQ(resultKeys(), expected) << c.name;
}

// Visible attribute 2 is 写真タイトル.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    ::testing::Values(ConditionCase{"A all And B title Or C all", {"A", "B", "C"}, {0, 2, 0}, {0, 1}, "1 4 2"},
                      ConditionCase{"And binds before Or", {"C", "A", "B"}, {0, 0, 2}, {1, 0}, "2 4 1"},
                      ConditionCase{"case counts", {"abc", "", ""}, {0, 0, 0}, {0, 0}, ""},
                      ConditionCase{"width counts", {"ABC", "", ""}, {0, 0, 0}, {0, 0}, "4"},
                      ConditionCase{"an empty middle condition is skipped", {"A", "", "工"}, {0, 0, 0}, {0, 0}, "1"},
                      ConditionCase{"on one attribute only", {"A", "", ""}, {2, 0, 0}, {0, 0}, "4"}),
    [](const auto& info) { return std::to_string(info.index); });

// K1 and K1\下 are found but not K10, which only begins with the same characters; a path of blanks
// removes the scope and all three photos are found.
TEST_F(SearchTest, AFolderScopeIsTheFolderAndBelowItNotASiblingThatBeginsAlike)
{
    add(QStringLiteral("K1"), {{"工種", "x"}});
    add(QStringLiteral("K1\\下"), {{"工種", "x"}});
    add(QStringLiteral("K10"), {{"工種", "x"}});
    search.SearchText[0] = QStringLiteral("x");
    search.setSearchFolderPath(QStringLiteral("K1"));
    EXPECT_EQ(resultKeys(), (QStringList{"P0000001", "P0000002"}));
    search.setSearchFolderPath(QStringLiteral("  "));
    EXPECT_EQ(resultKeys().size(), 3);
}

// ---------------------------------------------------------------------------------------------------------------
// Stepping

TEST_F(SearchTest, HitsComeInOrderThenTheEndMessageThenTheFirstHitAgain)
{
    // Photo 1 matches in two attributes and photo 2 in none, so the walk yields three hits in list
    // and attribute order.
    add(QStringLiteral("K"), {{"写真タイトル", "a1"}, {"工種", "a2"}});
    add(QStringLiteral("K"), {{"工種", "b"}});
    add(QStringLiteral("K"), {{"工種", "a3"}});
    search.SearchText[0] = QStringLiteral("a");
    EXPECT_EQ(walk(), (QStringList{"P0000001:写真タイトル", "P0000001:工種", "P0000003:工種"}));
    EXPECT_EQ(seam.texts(), QStringList{kEnd});
    PhotoPtr photo;
    PropertyPtr property;
    // Stepping on after the end starts again at the first hit.
    search.SearchNext(false, photo, property);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->key() + property->key(), QStringLiteral("P0000001写真タイトル"));

    // Backwards from there: the first hit is the beginning.
    search.SearchPrevious(photo, property);
    // From the first hit a step back reaches the beginning: no photo, and the end message again.
    EXPECT_FALSE(photo);
    EXPECT_EQ(seam.texts().last(), kEnd);
    // The next step back wraps round to the last hit and then moves backwards through the hits.
    search.SearchPrevious(photo, property);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->key() + property->key(), QStringLiteral("P0000003工種"));
    search.SearchPrevious(photo, property);
    EXPECT_EQ(photo->key() + property->key(), QStringLiteral("P0000001工種"));
}

TEST_F(SearchTest, NothingFoundSaysSoAndWithoutAConditionOrAResultNothingHappens)
{
    add(QStringLiteral("K"), {{"工種", "b"}});
    PhotoPtr photo;
    PropertyPtr property;
    // With no condition text the search returns null and shows nothing.
    EXPECT_EQ(search.SearchNext(true, photo, property), nullptr);
    EXPECT_TRUE(seam.texts().isEmpty()) << "no condition text";
    search.SearchText[0] = QStringLiteral("zz");
    EXPECT_EQ(search.SearchNext(true, photo, property), nullptr);
    EXPECT_EQ(seam.texts(), QStringList{"検索が終了しましたが、写真が見つかりませんでした。"});

    // The tree's steps before any window search do nothing.
    SearchPhotoMod::shared().ClearSearchCondition();
    // SearchPhotoStep uses the shared module rather than this fixture's search, and that module's
    // condition was cleared just before.
    PhotoList kept;
    EXPECT_FALSE(SearchPhotoStep(kept, false).first);
    EXPECT_FALSE(SearchPhotoStep(kept, true).first);
    // Neither step adds a message, so only the not-found message remains.
    EXPECT_EQ(seam.texts().size(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Replacing

struct ReplaceCase {
    const char* value;
    const char* search;
    const char* replacement;
    const char* choices;
    const char* result;
};

class ReplaceValues : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceValues, ReplaceInOnePassAndStayInsideTheChoiceList)
{
    const ReplaceCase& c = GetParam();
    // A standalone Property suffices because ReplacedValue is static and is given only the
    // property and the two texts.
    Property p;
    p.setValue(QString::fromUtf8(c.value));
    p.setSelectItems(QString::fromUtf8(c.choices));
    EXPECT_EQ(SearchPhotoMod::ReplacedValue(p, QString::fromUtf8(c.search), QString::fromUtf8(c.replacement)),
              QString::fromUtf8(c.result));
}

// Each a in banana becomes aa in one pass and the inserted a's are not searched again, giving
// baanaanaa; removing ab from abab leaves an empty text; with choices aa;ab, ab becomes aa, which
// is a choice, but ac is not, so the value stays ab.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceValues,
                         ::testing::Values(ReplaceCase{"banana", "a", "aa", "", "baanaanaa"},
                                           ReplaceCase{"abab", "ab", "", "", ""},
                                           ReplaceCase{"ab", "b", "a", "aa;ab", "aa"},
                                           ReplaceCase{"ab", "b", "c", "aa;ab", "ab"}));

TEST_F(SearchTest, ReplaceAllChangesInvisibleItemsButNeverLockedCheckBoxesOrIdentifiers)
{
    const PhotoPtr p = add(QStringLiteral("K"),
                           {{"写真タイトル", "a"},
                            {"区分", "ab"},
                            {"確認", "a"},
                            {"固定", "a"},
                            {"備考", "a"},
                            {"参考図ファイル名001", "a.jpg"}});
    // The file name now contains the search text too, so the replace must be seen to leave it
    // alone.
    p->setPhotoFileName(QStringLiteral("a.JPG"));
    // A photo without a hit, to show that rows without a match are not changed.
    const PhotoPtr other = add(QStringLiteral("K"), {{"工種", "no"}});
    search.SearchText[0] = QStringLiteral("a");
    search.SearchReplaceText = QStringLiteral("c");
    PhotoPtr photo;
    PropertyPtr property;
    // 区分 would leave its choices: restored and not counted.
    EXPECT_EQ(search.changePhotoModule(photo, property), 2);
    const auto value = [&](const char* key) { return p->propertyList()->Item(QString::fromUtf8(key))->text(); };
    EXPECT_EQ(value("写真タイトル"), QStringLiteral("c"));
    EXPECT_EQ(value("備考"), QStringLiteral("c"));
    EXPECT_EQ(value("区分"), QStringLiteral("ab"));
    EXPECT_EQ(value("確認"), QStringLiteral("a"));
    EXPECT_EQ(value("固定"), QStringLiteral("a"));
    EXPECT_EQ(value("参考図ファイル名001"), QStringLiteral("a.jpg"));
    EXPECT_EQ(p->PhotoFileName(), QStringLiteral("a.JPG"));
    // photo and property come back pointing at the last value changed, 備考.
    EXPECT_EQ(photo, p);
    EXPECT_EQ(property->key(), QStringLiteral("備考"));
    // One row write per changed value, so two changes mean two writes of the same photo.
    EXPECT_EQ(store.rowLog, (QStringList{"values P0000001", "values P0000001"}));
    EXPECT_EQ(other->propertyList()->Item("工種")->text(), QStringLiteral("no"));
}

TEST_F(SearchTest, AFailedRowWriteRestoresTheValueReportsAndStops)
{
    const PhotoPtr p = add(QStringLiteral("K"), {{"写真タイトル", "a"}, {"工種", "a"}});
    // The fake store fails the row write.
    store.failIn = QStringLiteral("UpdatePhotoData");
    search.SearchText[0] = QStringLiteral("a");
    search.SearchReplaceText = QStringLiteral("b");
    PhotoPtr photo;
    PropertyPtr property;
    // Zero is returned and both values stay a: the value whose write failed is set back and the
    // replace stops before 工種 is changed.
    EXPECT_EQ(search.changePhotoModule(photo, property), 0);
    EXPECT_EQ(p->propertyList()->Item("写真タイトル")->text(), QStringLiteral("a"));
    EXPECT_EQ(p->propertyList()->Item("工種")->text(), QStringLiteral("a"));
    ASSERT_EQ(seam.messages().size(), 1);
    // The single message is titled after the method.
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("changePhotoModule"));
}

TEST_F(SearchTest, ReplaceAllWritesInOneTransactionAndAFailedCommitTakesEveryValueBack)
{
    const PhotoPtr p = add(QStringLiteral("K"), {{"写真タイトル", "a"}, {"工種", "a"}});
    search.SearchText[0] = QStringLiteral("a");
    search.SearchReplaceText = QStringLiteral("b");
    // Row writes succeed and only the commit fails.
    store.failIn = QStringLiteral("CommitTrans");
    PhotoPtr photo;
    PropertyPtr property;
    EXPECT_EQ(search.changePhotoModule(photo, property), 0);
    EXPECT_EQ(p->propertyList()->Item("写真タイトル")->text(), QStringLiteral("a"));
    EXPECT_EQ(p->propertyList()->Item("工種")->text(), QStringLiteral("a"));
    // The writes run between one BeginTrans and CommitTrans; the failed commit is followed by
    // Rollback, and the values in memory are set back too.
    EXPECT_EQ(store.log, (QStringList{"BeginTrans", "CommitTrans", "Rollback"}));
    EXPECT_FALSE(photo);
}

// ---------------------------------------------------------------------------------------------------------------
// The window

TEST_F(SearchTest, TheWindowSearchesStepsAndReplacesOneHitAtATime)
{
    add(QStringLiteral("K"), {{"写真タイトル", "xa"}});
    add(QStringLiteral("K"), {{"工種", "ya"}});
    QStringList jumps;
    // Each jump is recorded as the photo key and the text of the attribute shown, so a replace
    // shows up as the same hit seen before and after.
    SearchPhotoUI window(search, [&](const PhotoPtr& photo, const PropertyPtr& property) {
        jumps << photo->key() + QLatin1Char(':') + property->text();
    });
    // An empty folder means no scope, which the label shows as 全フォルダ.
    window.setSearchFolder(QString());
    window.setPhotoList(&photos);
    EXPECT_EQ(window.lblSearchFolder()->text(), QStringLiteral("全フォルダ"));
    EXPECT_EQ(window.cmbProperty(0)->itemText(0), QStringLiteral("(全ての項目)"));
    EXPECT_EQ(window.cmbProperty(0)->count(), 8) << "the seven visible captions follow";
    // The second condition stays disabled until the first has text.
    EXPECT_FALSE(window.txtSearch(1)->isEnabled());

    window.cmdSearch_Click();
    // A search with no text asks for a condition and jumps nowhere.
    EXPECT_EQ(seam.texts(), QStringList{"検索条件を入力して下さい。"});
    window.txtSearch(0)->setText(QStringLiteral("a"));
    EXPECT_TRUE(window.txtSearch(1)->isEnabled());
    window.cmdSearch_Click();
    // Each click steps to the next hit.
    window.cmdSearch_Click();
    EXPECT_EQ(jumps, (QStringList{"P0000001:xa", "P0000002:ya"}));

    // Replace tab: each click shows the next hit, asks, replaces and shows it again.
    window.tabSearch()->setCurrentIndex(1);
    // txtChange(0) holds the text to find and txtChange(1) its replacement.
    window.txtChange(0)->setText(QStringLiteral("a"));
    window.txtChange(1)->setText(QStringLiteral("b"));
    jumps.clear();
    seam.clear();
    // Answers are used in order: Yes for the first question, No for the second.
    seam.answer(MsgResult::Yes);
    seam.answer(MsgResult::No);
    window.cmdReplace_Click();
    window.cmdReplace_Click();
    // The first click shows xa, is answered Yes and shows xb; the second shows ya and, answered
    // No, leaves it.
    EXPECT_EQ(jumps, (QStringList{"P0000001:xa", "P0000001:xb", "P0000002:ya"}));
    EXPECT_EQ(seam.texts(), (QStringList{"置換しますか？", "置換しますか？"}));
    // Only the accepted replace writes a row.
    EXPECT_EQ(store.rowLog, QStringList{"values P0000001"});
    EXPECT_EQ(search.SearchFolderPath(), QString()) << "the replace tab searches every folder";
}
} // namespace attributes_SearchReplaceTest
using namespace attributes_SearchReplaceTest;
