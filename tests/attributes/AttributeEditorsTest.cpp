// The attribute editors in a window as the photo information and album information windows host them: values
// shown and written, length limits and line breaks, the height of multi-line items and the column below them, the
// input history, the active attribute, the help strip and its splitters, and the pictures they show.
#include "attributes/AttributeEditorRules.h"
#include "attributes/GridPictures.h"
#include "attributes/MultiLineTextBox.h"
#include "attributes/PropertyCtl.h"
#include "attributes/PropertyListCtl.h"
#include "common/MessageSeam.h"
#include "attributes/PropertyListPanel.h"
#include "attributes/Sample.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/ReInput.h"
#include "platform/Paths.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace attributes_AttributeEditorsTest {

using namespace AttributeEditor;

// One item for makeList; brace lists fill the fields in order, so {"工種"} alone gives a visible
// full-width text item of length 127 with an empty value, captioned by its key.
struct ItemDef {
    QString key;
    QString type = QStringLiteral("Text");
    QString dataType = QStringLiteral("3;全角文字");
    int length = 127;
    QVariant value = QString();
    QString caption = QString(); // the key when empty
    bool visible = true;
};

// Builds a property list in the order given; each item's description and sample are its key plus
// fixed suffixes, which the help-strip checks compare against (撮影年月日 gives 撮影年月日の説明 and 撮影年月日の例).
PropertyListPtr makeList(const QList<ItemDef>& defs)
{
    auto list = std::make_shared<PropertyList>();
    for (const ItemDef& s : defs) {
        PropertyPtr p = list->Add();
        p->setKey(s.key);
        p->setCaption(s.caption.isEmpty() ? s.key : s.caption);
        p->setPropertyType(s.type);
        p->setDataType(s.dataType);
        p->setLength(qint16(s.length));
        p->setVisible(s.visible);
        p->setDescription(s.key + QStringLiteral("の説明"));
        p->setSample(s.key + QStringLiteral("の例"));
        p->setValue(s.value);
    }
    return list;
}

// Types `text` into the widget key by key (any characters, unlike QTest::keyClicks).
void typeText(QWidget* w, const QString& text)
{
    // Each UTF-16 unit goes as its own press and release with key code 0 and the character as
    // event text, so the widget reacts to the text alone.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Each test starts with a shown, active window holding a PropertyListPanel above its Sample help
// strip, a fresh input history of three entries, and auto-complete on.
class AttributeEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        // A new history object keeps entries recorded by other tests out; 舗 matches two of these
        // three entries and 路 matches one.
        Glob().InputHistory = std::make_shared<ReInput>();
        for (const char* t : {"舗装工", "舗装版破砕", "路盤工"})
            Glob().InputHistory->Add(t);
        // Auto-complete stays on unless a test sets it to "0" before showing its list.
        Glob().SystemSettings[Setting::AutoComplete] = QStringLiteral("1");
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        panel = new PropertyListPanel(window.get());
        sample = new Sample(window.get());
        panel->setSample(sample);
        // Stretch 1 gives the spare height to the panel, so the strip keeps its own height.
        layout->addWidget(panel, 1);
        layout->addWidget(sample);
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        // Focus checks need an active window, because a widget in an inactive window never reports
        // hasFocus; the test stops here if activation does not come.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The panel and the strip are children of the window, so the raw pointers below are invalid
    // once it is gone.
    void TearDown() override { window.reset(); }

    PropertyListCtl* list() const { return panel->list(); }
    // Editors are counted from 1, in the order of the items that got an editor, not by their index
    // in the property list.
    PropertyCtl* editor(int i) const { return list()->editor(i); }
    // Null when editor i's value control is not a MultiLineTextBox, such as a combo or an item
    // with no control.
    MultiLineTextBox* textBox(int i) const { return qobject_cast<MultiLineTextBox*>(editor(i)->valueControl()); }
    // The third argument "0" is the mode outside the customer edition; the CustomerEditors tests
    // pass "11" or "12" instead.
    void show(const PropertyListPtr& items, const QString& active = QString())
    {
        panel->showList(items, active, QStringLiteral("0"));
    }
    // Focuses the text box of editor `i` with the caret at the end.
    MultiLineTextBox* typeInto(int i)
    {
        MultiLineTextBox* box = textBox(i);
        box->setFocus();
        // The caret goes to the end so that typed keys append to the value already shown.
        box->moveCursor(QTextCursor::End);
        return box;
    }

    testsupport::CleanState state;
    std::unique_ptr<QWidget> window;
    PropertyListPanel* panel = nullptr;
    Sample* sample = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// Editors

TEST_F(AttributeEditors, EditorsForVisibleItemsOnlyEachWithTheControlOfItsType)
{
    // Six items but only four editors: the hidden serial number and 写真ファイル名 get none, while the
    // unknown type 謎 still gets an editor.
    auto items = makeList({{"写真ファイル名", "Text", "4", 12, "P0000001.JPG"},
                           {"写真-大分類", "ComboList", "3", 32, "工事"},
                           {"撮影年月日", "Date", "4;CCYY-MM-DD", 10, QVariant()},
                           {"シリアル番号", "Text", "1", 7, "1", "", false},
                           {"工種", "Text", "3", 127, QVariant()},
                           {"謎", "Number", "1", 3, "5"}});
    // The choices are one ';'-separated string, three here; essential turns the caption red, and
    // export off hides 工種's delivery marker.
    items->Item("写真-大分類")->setSelectItems("工事;測量;調査");
    items->Item("写真-大分類")->setEssential(true);
    items->Item("工種")->setExportXML(false);
    show(items);
    ASSERT_EQ(list()->editorCount(), 4);
    QStringList keys;
    for (int i = 1; i <= 4; ++i)
        keys << editor(i)->getProperty()->key();
    EXPECT_EQ(keys, (QStringList{"写真-大分類", "撮影年月日", "工種", "謎"}));

    auto* combo = qobject_cast<QComboBox*>(editor(1)->valueControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "工事");
    // Null values show empty.
    EXPECT_EQ(textBox(2)->Text(), "");
    EXPECT_EQ(textBox(3)->Text(), "");
    // An unknown type shows its caption only.
    EXPECT_EQ(editor(4)->valueControl(), nullptr);
    // An editor of an unknown type still holds both kinds of value control, both hidden.
    EXPECT_FALSE(editor(4)->findChild<MultiLineTextBox*>()->isVisible());
    EXPECT_FALSE(editor(4)->findChild<QComboBox*>()->isVisible());

    // Caption, description, essential red, delivery marker.
    auto* caption = editor(1)->findChild<QLabel*>("ocxCaption");
    EXPECT_EQ(caption->text(), "写真-大分類");
    EXPECT_EQ(caption->toolTip(), "写真-大分類の説明");
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(editor(1)->findChild<QLabel*>("ocxExportXML")->isVisibleTo(editor(1)));
    EXPECT_EQ(editor(1)->findChild<QLabel*>("ocxExportXML")->toolTip(), "電子納品データ対象です");
    EXPECT_FALSE(editor(3)->findChild<QLabel*>("ocxExportXML")->isVisibleTo(editor(3)));
    EXPECT_TRUE(editor(3)->findChild<QLabel*>("ocxIconDefault")->isVisibleTo(editor(3)));

    // Every keystroke and choice is in the value at once.
    combo->setCurrentIndex(2);
    EXPECT_EQ(items->Item("写真-大分類")->text(), "調査");
    // typeText rather than QTest::keyClicks because the text is Japanese.
    typeText(typeInto(3), "路盤");
    EXPECT_EQ(items->Item("工種")->text(), "路盤");
}

TEST_F(AttributeEditors, LockedItemsTakeNoInput)
{
    // A locked text box is read-only and disabled; the locked combo ignores the Down key and
    // typing, so its value stays その他.
    auto items = makeList({{"メディア番号", "Text", "1", 8, "1"}, {"写真区分", "ComboText", "3", 32, "その他"}});
    items->Item("メディア番号")->setLocked(true);
    items->Item("写真区分")->setLocked(true);
    items->Item("写真区分")->setSelectItems("施工状況写真;その他");
    show(items);
    EXPECT_TRUE(textBox(1)->isReadOnly());
    EXPECT_FALSE(textBox(1)->isEnabled());
    auto* combo = qobject_cast<QComboBox*>(editor(2)->valueControl());
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClicks(combo, "x");
    EXPECT_EQ(items->Item("写真区分")->text(), "その他");
}

TEST_F(AttributeEditors, AFullWidthItemTakesTwiceItsLengthAndRefusesABreakThatMakesItTooLong)
{
    // Both items have length 5, but the full-width data type of the first doubles it to 10
    // characters.
    auto items = makeList({{"写真タイトル", "Text", "3;全角文字", 5, ""}, {"撮影箇所", "Text", "3", 5, ""}});
    show(items);
    MultiLineTextBox* box = typeInto(1);
    // Twelve letters are typed and ten kept, in the box and in the value alike.
    QTest::keyClicks(box, "abcdefghijkl");
    EXPECT_EQ(box->Text(), "abcdefghij");
    EXPECT_EQ(items->Item("写真タイトル")->text(), "abcdefghij");
    // At its full 10 characters the item takes no break, since "\r\n" would make 12.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->Text(), "abcdefghij");

    // A short text takes the break; a longer one gets its text back.
    MultiLineTextBox* other = typeInto(2);
    QTest::keyClicks(other, "abc");
    // "abc" and a break are exactly 5 characters, the break counting two, so the break is kept.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(other->Text(), "abc\r\n");
    EXPECT_EQ(items->Item("撮影箇所")->text(), "abc\r\n");
    other->setText("abcd");
    other->moveCursor(QTextCursor::End);
    // "abcd" and a break would be 6 against a length of 5, so the break is refused and the text
    // stays "abcd".
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(other->Text(), "abcd");
    EXPECT_EQ(items->Item("撮影箇所")->text(), "abcd");
}

TEST_F(AttributeEditors, MultiLineItemsGrowByALinePerBreakAndTheEditorsBelowFollow)
{
    auto items = makeList({{"請負者説明文", "Text", "3", 127, "one"}, {"撮影箇所", "Text", "3", 127, ""}});
    show(items);
    // RESIZE is counted from here on, so only the growth caused by typing is seen.
    QSignalSpy resized(list(), &PropertyListCtl::RESIZE);
    // A one-line item is 300 twips high, and the second editor starts right at its bottom.
    EXPECT_EQ(editor(1)->HeightTwips(), 300);
    EXPECT_EQ(list()->topTwips(2), 300);

    MultiLineTextBox* box = typeInto(1);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "two");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "three");
    EXPECT_EQ(items->Item("請負者説明文")->text(), "one\r\ntwo\r\nthree");
    // Three lines give 300 + 2 × 180 = 660, so each break adds 180 twips; the list then holds both
    // editors, 660 + 300 = 960.
    EXPECT_EQ(editor(1)->HeightTwips(), 660);
    EXPECT_EQ(list()->topTwips(2), 660);
    EXPECT_EQ(list()->HeightTwips(), 960);
    // Each of the two breaks resizes the list at least once.
    EXPECT_GE(resized.size(), 2);
    // The panel's inner widget keeps the list's height, so the scroll range follows the growth.
    EXPECT_EQ(panel->widget()->height(), list()->height());

    // Text without breaks shrinks the item back to one line at once, and the editor below moves up
    // to touch it.
    box->setText("one two three");
    EXPECT_EQ(editor(1)->HeightTwips(), 300);
    EXPECT_EQ(list()->topTwips(2), 300);
    EXPECT_EQ(editor(2)->y(), editor(1)->height());
    // A value with breaks shows at its height from the start.
    show(makeList({{"a", "Text", "3", 127, "1\r\n2\r\n3\r\n4"}, {"b"}}));
    EXPECT_EQ(editor(1)->HeightTwips(), 840);
    EXPECT_EQ(list()->topTwips(2), 840);
}

TEST_F(AttributeEditors, EnterInASingleLineItemAddsNoBreakAndRecordsTheText)
{
    // These items have data type "2"; unlike the "3" items above, Enter in them adds no break.
    auto items = makeList({{"工種", "Text", "2", 127, ""}, {"種別", "Text", "2", 127, ""}});
    show(items);
    MultiLineTextBox* box = typeInto(1);
    typeText(box, "路盤工");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->Text(), "路盤工");
    EXPECT_EQ(items->Item("工種")->text(), "路盤工");
    // 路盤工 was already one of the three entries, so recording it moves it to the front and the
    // count stays 3.
    EXPECT_EQ(Glob().InputHistory->NewEnum().first(), "路盤工");
    EXPECT_EQ(Glob().InputHistory->Count(), 3);
    // A pasted break is removed as well.
    box->insertPlainText("\nx");
    EXPECT_EQ(box->Text(), "路盤工x");

    // Leaving a field records a new text too, first in the list.
    MultiLineTextBox* second = typeInto(2);
    // The spaces around the text are trimmed before it is recorded.
    typeText(second, "  新しい工種 ");
    // Moving focus back to editor 1 is what records editor 2's text.
    typeInto(1);
    EXPECT_EQ(Glob().InputHistory->NewEnum().first(), "新しい工種");
}

// Typed or pasted text over the item's length is cut between characters; half of a pair that is pasted is named in
// one box and taken as U+FFFD, in the text box and in a typed combo alike.
TEST_F(AttributeEditors, TextOverTheLengthKeepsPairsAndAPastedHalfIsNamed)
{
    // The seam collects the messages the editors show, read back through messages() and texts().
    ScriptedMessageSeam seam;
    auto items = makeList({{"撮影箇所", "Text", "1", 4, ""}, {"工種", "ComboText", "3", 32, ""}});
    items->Item("工種")->setSelectItems("路盤工;舗装工");
    show(items);
    MultiLineTextBox* box = typeInto(1);
    // 𠮷 is one character made of two UTF-16 units; "abc" and the pair come to 5 units against a
    // length of 4, so the pair is dropped whole, and the cut shows no message.
    box->insertPlainText(QStringLiteral("abc𠮷"));
    EXPECT_EQ(box->Text(), "abc");
    EXPECT_EQ(items->Item("撮影箇所")->text(), "abc");
    EXPECT_TRUE(seam.messages().isEmpty());

    box->clear();
    // A lone high surrogate gives one message naming the item and the code point, and U+FFFD takes
    // its place in both the box and the value.
    box->insertPlainText(QStringLiteral("a") + QChar(0xD842));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains(QStringLiteral("撮影箇所：U+D842")))
        << seam.messages()[0].text.toStdString();
    EXPECT_EQ(box->Text(), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(items->Item("撮影箇所")->text(), QStringLiteral("a\uFFFD"));

    // Cleared so that the combo's message is counted from zero.
    seam.clear();
    auto* combo = qobject_cast<QComboBox*>(editor(2)->valueControl());
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // A lone low surrogate before 工 in a typed combo gives the same form of message for 工種, and
    // the value begins with U+FFFD.
    combo->lineEdit()->insert(QString(QChar(0xDFB7)) + QStringLiteral("工"));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages()[0].text.contains(QStringLiteral("工種：U+DFB7")))
        << seam.messages()[0].text.toStdString();
    EXPECT_EQ(items->Item("工種")->text(), QStringLiteral("\uFFFD工"));
}

// Leaving a date field that names a day that does not exist: the data check's text, and the value the field had.
TEST_F(AttributeEditors, AnImpossibleDateIsRefusedWhenTheFieldIsLeft)
{
    ScriptedMessageSeam seam;
    auto items = makeList({{"撮影年月日", "Date", "1", 10, "2024-05-17"}, {"工種", "Text", "2", 127, ""}});
    show(items);
    MultiLineTextBox* date = typeInto(1);
    // Selecting everything first makes the typed date replace the old one.
    date->selectAll();
    typeText(date, "2024-13-45");
    EXPECT_EQ(items->Item("撮影年月日")->text(), "2024-13-45"); // typed, not yet left
    // Leaving for editor 2 runs the date check, which gives one message and puts both the box and
    // the value back to 2024-05-17.
    typeInto(2);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, QStringLiteral("存在しない日付です"));
    EXPECT_EQ(date->Text(), "2024-05-17");
    EXPECT_EQ(items->Item("撮影年月日")->text(), "2024-05-17");

    // A day that exists is kept.
    seam.clear();
    date = typeInto(1);
    date->selectAll();
    // 2024 is a leap year, so 29 February exists and is kept without a message.
    typeText(date, "2024-02-29");
    typeInto(2);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(items->Item("撮影年月日")->text(), "2024-02-29");
}

TEST_F(AttributeEditors, TheHistoryListShowsUnderTheEditorAndPutsTheChosenEntryIn)
{
    auto items = makeList({{"工種", "Text", "2", 127, ""}, {"種別", "Text", "2", 127, ""}});
    show(items);
    QListWidget* history = panel->historyList();
    MultiLineTextBox* box = typeInto(2);
    // 舗 matches two entries, 舗装工 and 舗装版破砕; the list opens just below editor 2 and lines up with
    // its text box.
    typeText(box, "舗");
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(history->count(), 2);
    EXPECT_EQ(history->y(), editor(2)->y() + editor(2)->height());
    EXPECT_EQ(history->x(), editor(2)->x() + box->x());

    // Up moves focus from the box into the list at row 1, the last of the two matches, which holds
    // 舗装版破砕.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), history);
    EXPECT_EQ(history->currentRow(), 1);
    // Return puts the entry in the value, hides the list and gives focus back to the box; the
    // entry moves to the front of the history and the other two keep their order.
    QTest::keyClick(history, Qt::Key_Return);
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(items->Item("種別")->text(), "舗装版破砕");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(Glob().InputHistory->NewEnum(), (QStringList{"舗装版破砕", "舗装工", "路盤工"}));

    // Esc hides the list; nothing matching shows none.
    QTest::keyClicks(box, "");
    box->setText("");
    // 路 matches an entry, so the list shows until Escape hides it.
    typeText(box, "路");
    ASSERT_TRUE(history->isVisible());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(history->isVisible());
    // Typing on gives 路x, which matches nothing, so no list shows.
    QTest::keyClicks(box, "x");
    EXPECT_FALSE(history->isVisible());
}

TEST_F(AttributeEditors, WithoutAutoCompleteNoHistoryListEverShows)
{
    Glob().SystemSettings[Setting::AutoComplete] = QStringLiteral("0");
    auto items = makeList({{"工種", "Text", "2", 127, ""}, {"写真区分", "ComboText", "3", 32, ""}});
    items->Item("写真区分")->setSelectItems("舗装;その他");
    show(items);
    // ReInputDsp is the list control's request for the history; with the setting at "0" it is
    // never raised, not by typing, a double-click or typing in a combo.
    QSignalSpy asked(list(), &PropertyListCtl::ReInputDsp);
    MultiLineTextBox* box = typeInto(1);
    typeText(box, "舗");
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    typeText(qobject_cast<QComboBox*>(editor(2)->valueControl()), "舗");
    EXPECT_EQ(asked.size(), 0);
    EXPECT_FALSE(panel->historyList()->isVisible());
}

TEST_F(AttributeEditors, TheActiveAttributeIsColouredAndFocusedOnce)
{
    auto items = makeList({{"工種"}, {"写真区分", "ComboText", "3", 32, "x"}, {"種別"}});
    // With 写真区分 as the active key, editor 2's control gets the pink base colour and the focus,
    // while the others keep their own colour.
    show(items, QStringLiteral("写真区分"));
    QWidget* active = editor(2)->valueControl();
    EXPECT_EQ(active->palette().color(QPalette::Base), QColor(255, 172, 184));
    EXPECT_NE(textBox(1)->palette().color(QPalette::Base), QColor(255, 172, 184));
    // An editable combo may pass the focus on to its line edit, so a child holding the focus also
    // counts.
    EXPECT_TRUE(active->hasFocus() || active->isAncestorOf(QApplication::focusWidget()));

    // Shown again, the list leaves the focus where the user put it.
    typeInto(3);
    window->hide();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->focusWidget(), textBox(3));

    // A list shown while hidden focuses its active attribute when it appears.
    window->hide();
    // A list shown while the window is hidden keeps its focus request until the window appears,
    // and then editor 1 gets the focus.
    show(items, QStringLiteral("工種"));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->focusWidget(), textBox(1));
}

TEST_F(AttributeEditors, TheFocusedItemFillsTheHelpStrip)
{
    auto items = makeList({{"工種", "Text", "3;全角文字", 127, ""}, {"撮影年月日", "Date", "4;CCYY-MM-DD", 10, ""}});
    show(items);
    // Moving focus into editor 2 raises ChangeCurrentProperty once and fills all three panes of
    // the strip from that item.
    QSignalSpy current(list(), &PropertyListCtl::ChangeCurrentProperty);
    typeInto(2);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(list()->currentEditor(), editor(2));
    EXPECT_EQ(sample->Caption(0), "撮影年月日の説明");
    // The format is the part of the data type after its first ';', followed by the length on a
    // second line.
    EXPECT_EQ(sample->Caption(1), "形式：CCYY-MM-DD\r\n文字数：10");
    EXPECT_EQ(sample->Caption(2), "例：撮影年月日の例");
    // Unloading lets go of the list.
    panel->clearList();
    EXPECT_EQ(list()->editorCount(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The help strip

struct DataTypeCase {
    const char* dataType;
    int length;
    const char* shown;
};

class HelpStripDataType : public ::testing::TestWithParam<DataTypeCase> {};

// Only SetDataType is called, so only pane 1 is checked.
TEST_P(HelpStripDataType, ShowsFormatAndLength)
{
    Sample s;
    s.SetDataType(QString::fromUtf8(GetParam().dataType), GetParam().length);
    EXPECT_EQ(s.Caption(1), QString::fromUtf8(GetParam().shown));
}

// The format is everything after the first ';' ("1;a;b" shows a;b); a type without ';' leaves an
// empty format line before the break; a length of 0 drops both the break and the 文字数 line; an
// empty type with length 0 shows nothing.
INSTANTIATE_TEST_SUITE_P(Strip, HelpStripDataType,
                         ::testing::Values(DataTypeCase{"3;全角文字", 127, "形式：全角文字\r\n文字数：127"},
                                           DataTypeCase{"", 0, ""},
                                           DataTypeCase{"4;CCYY-MM-DD", 0, "形式：CCYY-MM-DD"},
                                           DataTypeCase{"1;a;b", 3, "形式：a;b\r\n文字数：3"},
                                           DataTypeCase{"3", 5, "\r\n文字数：5"}));

TEST(HelpStrip, ExampleAndDescription)
{
    Sample s;
    // A sample of spaces only shows nothing, as a null sample does; any other sample gets the 例：
    // prefix.
    s.SetSample(QStringLiteral("  "));
    EXPECT_EQ(s.Caption(2), "");
    s.SetSample(QStringLiteral("県道1号"));
    EXPECT_EQ(s.Caption(2), "例：県道1号");
    s.SetSample(QVariant());
    EXPECT_EQ(s.Caption(2), "");
    s.SetDescription(QStringLiteral("工種の説明"));
    EXPECT_EQ(s.Caption(0), "工種の説明");
    // The description also becomes pane 0's tooltip.
    EXPECT_EQ(s.findChild<QLabel*>("ocxLabel0")->toolTip(), "工種の説明");
}

TEST(HelpStrip, PanesFollowTheWidthAndTheSplittersKeepFourHundredTwipsApart)
{
    Sample s;
    // This test counts 15 twips to a pixel, so 600 pixels make 9000 twips.
    s.resize(600, 60); // 9000 twips
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    SampleLayout l = s.layoutTwips();
    // Pane 1 is fixed at 1700 twips and pane 0 takes six tenths of the rest: (9000 − 1700) × 6 /
    // 10 = 4380, where splitter 1 begins.
    EXPECT_EQ(l.pane1Width, 1700);
    EXPECT_EQ(l.pane0Width, (9000 - 1700) * 6 / 10);
    EXPECT_EQ(l.splitter1Left, l.pane0Width);
    // Each splitter is 60 twips wide, so pane 2 starts 60 after pane 1 ends and is 9000 − 4380 −
    // 1700 − 120 = 2800 wide.
    EXPECT_EQ(l.pane2Left, l.pane1Left + 1700 + 60);
    EXPECT_EQ(l.pane2Width, 9000 - l.pane0Width - 1700 - 120);

    auto* splitter1 = s.findChild<QFrame*>("ocxSpliter1");
    auto* splitter2 = s.findChild<QFrame*>("ocxSpliter2");
    // Presses at (1, 5), sends one move by dx with the left button held so the splitter sees a
    // drag, then releases there.
    const auto drag = [](QFrame* splitter, int dx) {
        QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(1, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(1 + dx, 5), splitter->mapToGlobal(QPointF(1 + dx, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(splitter, &move);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(1 + dx, 5));
    };
    // A drag far past the left edge stops splitter 1 at 400 twips, and pane 0 shrinks to match.
    drag(splitter1, -1000);
    EXPECT_EQ(s.layoutTwips().splitter1Left, 400);
    EXPECT_EQ(s.layoutTwips().pane0Width, 400);
    // Dragged far right, splitter 1 stops 400 twips before splitter 2.
    drag(splitter1, 1000);
    EXPECT_EQ(s.layoutTwips().splitter1Left, s.layoutTwips().splitter2Left - 400);
    drag(splitter2, 1000);
    // Splitter 2 stops 400 twips from the right edge, at 8600, leaving pane 2 a width of 9000 −
    // 8660 − 30 = 310.
    EXPECT_EQ(s.layoutTwips().splitter2Left, 9000 - 400);
    EXPECT_EQ(s.layoutTwips().pane2Width, 9000 - (9000 - 400 + 60) - 30);
    // Dragged far left, splitter 2 stops 400 twips to the right of splitter 1.
    drag(splitter2, -1000);
    EXPECT_EQ(s.layoutTwips().splitter2Left, s.layoutTwips().splitter1Left + 400);
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

TEST(GridPictures, EveryPictureIsDrawnFromTheProgramFolder)
{
    platform::setProgramFolder(testsupport::builtProgramFolder());
    for (GridPicture p : {GridPicture::Folder, GridPicture::SmallPhoto, GridPicture::DraftMark, GridPicture::NoDraft,
                          GridPicture::ExportXML, GridPicture::IconDefault, GridPicture::FillCursor}) {
        // Each picture must load at 16 × 16 with at least one pixel not fully transparent; a
        // failure prints the picture's file path.
        const QImage image = LoadGridPicture(p, QSize(16, 16)).toImage();
        ASSERT_FALSE(image.isNull()) << GridPicturePath(p).toStdString();
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << GridPicturePath(p).toStdString();
    }
    EXPECT_FALSE(FillCursor().pixmap().isNull());
    // With a folder that does not exist, the picture loads as null and the fill cursor falls back
    // to the cross shape.
    platform::setProgramFolder(QStringLiteral("/nonexistent"));
    EXPECT_TRUE(LoadGridPicture(GridPicture::Folder, QSize(17, 17)).isNull());
    EXPECT_EQ(FillCursor().shape(), Qt::CrossCursor);
    // The program folder is reset so that later tests do not inherit the folder that does not
    // exist.
    platform::setProgramFolder(QString());
}

} // namespace attributes_AttributeEditorsTest
using namespace attributes_AttributeEditorsTest;

// ---------------------------------------------------------------------------------------------------------------
// The customer edition's linked editors

namespace attributes_AttributeEditorsTest {

// Customer-edition lists of nine items, with a table of work types, their contents and each
// content's inspection mark.
class CustomerEditors : public AttributeEditors {
protected:
    ScriptedMessageSeam seam;
    PropertyListPtr items;

    void SetUp() override
    {
        AttributeEditors::SetUp();
        // 基礎 has two contents and 組立 one; 掘削 carries the mark 要 and the others carry none.
        Glob().CustomerComboList = {{"基礎", {{"掘削", "要"}, {"据付", ""}}}, {"組立", {{"地組", ""}}}};
    }
    // Editors 1 to 9: title, tower, work type, work content, place, interim inspection, result, state (hidden
    // editor), position.
    void showCustomer(const QString& mode, const QString& result = QString(), const QString& state = QString())
    {
        const QString combo = QStringLiteral("ComboList");
        items = makeList({{"写真タイトル"}, {"鉄塔№（自）"}, {"工種", combo}, {"作業内容", combo},
                          {"撮影箇所", "Text", "3;全角文字", 127, "東"}, {"中間検査"},
                          {"検査結果", combo, "3;全角文字", 127, result}, {"伝送状態", "Text", "3;全角文字", 127, state},
                          {"撮影位置", "ComboText", "3;全角文字", 127, "脚A"}});
        // The third choice, －：対象外, is what the result takes when the chosen content has no mark.
        items->Item("検査結果")->setSelectItems("○：合格;×：再検査;－：対象外");
        panel->showList(items, QString(), mode);
    }
    // Null for editors whose control is not a combo.
    QComboBox* combo(int i) const { return qobject_cast<QComboBox*>(editor(i)->valueControl()); }
    void choose(int i, const QString& text)
    {
        QComboBox* c = combo(i);
        const int index = c->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        c->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so it is
        // emitted here to run the handlers a real choice would run.
        emit c->activated(index);
    }
    QString value(const char* key) const { return items->Item(QString::fromUtf8(key))->text(); }
};

} // namespace attributes_AttributeEditorsTest
using namespace attributes_AttributeEditorsTest;

TEST_F(CustomerEditors, AWorkTypeFillsTheContentsAndTheInspectionFollows)
{
    // Mode "12" is the contractor side, where changes are refused once sent.
    showCustomer("12");
    QStringList types;
    for (int i = 0; i < combo(3)->count(); ++i)
        types << combo(3)->itemText(i);
    // The work types come from the table in its order.
    EXPECT_EQ(types, QStringList({"基礎", "組立"}));
    EXPECT_FALSE(editor(8)->isVisible()); // the state's editor keeps its place hidden
    // Choosing 基礎 loads its two contents into editor 4 and sets 作業内容 to the first one, 掘削.
    choose(3, "基礎");
    EXPECT_EQ(combo(4)->count(), 2);
    EXPECT_EQ(value("作業内容"), "掘削");
    // 掘削's mark 要 goes into 中間検査, the result is cleared, and the title becomes the place and the
    // position joined by '-', 東-脚A.
    choose(4, "掘削");
    EXPECT_EQ(value("中間検査"), "要");
    EXPECT_EQ(value("検査結果"), "");
    EXPECT_EQ(value("写真タイトル"), "東-脚A");
    choose(4, "据付"); // no mark: the result takes its third choice
    EXPECT_EQ(value("中間検査"), "");
    EXPECT_EQ(value("検査結果"), "－：対象外");
    choose(4, "掘削");
    // Choosing ×：再検査 as the result sets 伝送状態 to 再送信.
    choose(7, "×：再検査");
    EXPECT_EQ(value("伝送状態"), "再送信");
    EXPECT_TRUE(seam.messages().isEmpty());
    // A state other than "未送信" counts as sent on the contractor side.
    choose(4, "据付");
    // The state is now 再送信, so changing the content is refused with one message and 掘削 stays.
    EXPECT_EQ(seam.texts(), QStringList({"一度送信したものは変更できません。"}));
    EXPECT_EQ(value("作業内容"), "掘削");
}

TEST_F(CustomerEditors, OnceSentTheContractorCannotChangeTheWorkType)
{
    showCustomer("12", "×：再検査", "送信中");
    items->Item("工種")->setValue("基礎");
    // Shown again after 工種 is set, so its combo starts at 基礎.
    panel->showList(items, QString(), "12");
    // With the state 送信中, choosing 組立 is refused: both the value and the combo keep 基礎.
    choose(3, "組立");
    EXPECT_EQ(seam.texts(), QStringList({"一度送信したものは変更できません。"}));
    EXPECT_EQ(value("工種"), "基礎");
    EXPECT_EQ(combo(3)->currentText(), "基礎");
    // The ordering side changes it all the same.
    seam.clear();
    // Mode "11" skips the sent check, and the new work type fills 作業内容 with its only content, 地組.
    panel->showList(items, QString(), "11");
    choose(3, "組立");
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_EQ(value("工種"), "組立");
    EXPECT_EQ(value("作業内容"), "地組");
}

TEST_F(CustomerEditors, APassedInspectionLocksTheContractorsFormButTheSecondEditor)
{
    // The spy is made before the list is shown, because the lock is signalled during showList.
    QSignalSpy locked(list(), &PropertyListCtl::HalFormLock);
    showCustomer("12", "○：合格", "検査済");
    // ○：合格 with 検査済 locks the form once, and every value control but editor 2's is disabled.
    EXPECT_EQ(locked.count(), 1);
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(editor(i)->valueControl()->isEnabled(), i == 2) << i;
}

// The customer edition takes typing only in the shooting-place combos; once sent, typing over the work type or the
// work content is refused in words, and the value stays.
TEST_F(CustomerEditors, OnlyTheShootingPlaceCombosTakeTypingAndASentWorkTypeSaysWhy)
{
    showCustomer("12", "×：再検査", "送信中");
    items->Item("工種")->setValue("基礎");
    panel->showList(items, QString(), "12");
    // Typing X into the line edits of editors 3 and 4 gives one refusal message each, and neither
    // value changes.
    for (const int i : {3, 4}) {
        combo(i)->setFocus();
        QTest::keyClicks(combo(i)->lineEdit(), "X");
    }
    EXPECT_EQ(seam.texts(), QStringList({"一度送信したものは変更できません。", "一度送信したものは変更できません。"}));
    EXPECT_EQ(value("工種"), "基礎");
    EXPECT_EQ(combo(3)->currentText(), "基礎");
    EXPECT_EQ(value("作業内容"), "");
    // The choice from the list still runs the sent check.
    seam.clear();
    choose(3, "組立");
    EXPECT_EQ(seam.texts(), QStringList({"一度送信したものは変更できません。"}));
    EXPECT_EQ(value("工種"), "基礎");

    // Not sent: typing is not taken (and not refused in words); the choice cascades.
    seam.clear();
    // Shown again unsent: typing into 工種 is dropped without a message, while a choice still fills
    // 作業内容.
    showCustomer("12");
    combo(3)->setFocus();
    QTest::keyClicks(combo(3)->lineEdit(), "X");
    EXPECT_EQ(value("工種"), "");
    EXPECT_TRUE(seam.messages().isEmpty());
    choose(3, "組立");
    EXPECT_EQ(value("作業内容"), "地組");
    // The shooting place takes what is typed, in every customer edition.
    for (const QString mode : {"11", "12"}) {
        showCustomer(mode);
        combo(9)->setFocus();
        // The caret moves to the end without selecting, so B is appended rather than replacing the
        // text.
        combo(9)->lineEdit()->end(false);
        QTest::keyClicks(combo(9)->lineEdit(), "B");
        EXPECT_EQ(value("撮影位置"), "脚AB") << mode.toStdString();
    }
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The send state stands beside the editor above the state's hidden editor, and follows the inspection result.
TEST_F(CustomerEditors, TheSendStateLabelShowsTheStateBesideTheEditors)
{
    showCustomer("12", "×：再検査", "送信中");
    QLabel* label = list()->sendStateLabel();
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "送信中");
    // The label begins at the right edge of editor 7, 検査結果, stays within the list's width, and
    // sits at about editor 7's height.
    EXPECT_EQ(label->x(), editor(7)->x() + editor(7)->width());
    EXPECT_GE(label->x() + label->width(), editor(7)->x() + editor(7)->width());
    EXPECT_LE(label->x() + label->width(), list()->width() + 1); // the list is wide enough for it
    EXPECT_NEAR(label->y(), editor(7)->y(), 5);
    showCustomer("12");
    choose(3, "基礎");
    choose(4, "掘削");
    // Starting unsent and choosing ○：合格 sets both the label and 伝送状態 to 未送信.
    choose(7, "○：合格");
    EXPECT_EQ(label->text(), "未送信");
    EXPECT_EQ(value("伝送状態"), "未送信");
    // Outside the customer edition there is no state to show.
    panel->showList(items, QString(), "0");
    EXPECT_FALSE(label->isVisible());
}
