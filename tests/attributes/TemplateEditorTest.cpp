// The template item editor: the user template file byte for byte and read back, the item checks, the editing rule
// of the default template, new names, the photo item limit, what cannot be updated or deleted, new-album mode, and
// user templates kept in the per-user folder where every template reader finds them.
#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "album/PhotoList.h"
#include "attributes/CellGrid.h"
#include "attributes/PropertyEdit.h"
#include "attributes/PropertyEditRules.h"
#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "platform/TextCodec.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace attributes_TemplateEditorTest {

// The DefaultTemplate file holds AllowCustomize per caption, which decides which items of other
// templates may be edited; the file itself is not listed.
const QByteArray kDefaultTemplate = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneTemplate>\n"
    "<AlbumPropertyList><Property Key=\"工事名\" Caption=\"工事名\" AllowCustomize=\"False\"/>"
    "<Property Key=\"備考\" Caption=\"備考\" AllowCustomize=\"True\"/></AlbumPropertyList>\n"
    "<PhotoPropertyList><Property Key=\"写真ファイル名\" Caption=\"写真ファイル名\" AllowCustomize=\"False\"/>"
    "<Property Key=\"写真タイトル\" Caption=\"写真タイトル\" AllowCustomize=\"True\"/></PhotoPropertyList>\n"
    "</OrvaneTemplate>\n");

// A template shipped in the program folder, with sections beyond the two item lists and with
// MultiValue and Length, to show what a save under a new name keeps.
const QByteArray kShipped = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneTemplate>\n<Master File=\"M\"/>\n"
    "<BasePropertyList><Property Key=\"基\" Caption=\"基\"/></BasePropertyList>\n"
    "<AlbumPropertyList><Property Key=\"工事名\" Caption=\"工事名\" Visible=\"True\"/></AlbumPropertyList>\n"
    "<PhotoPropertyList><Property Key=\"写真タイトル\" Caption=\"写真タイトル\" MultiValue=\"True\" Length=\"127\"/>"
    "</PhotoPropertyList>\n<Nohin encoding=\"utf-8\"/>\n</OrvaneTemplate>\n");

class TemplateEditorTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString folder;
    CellGridModel albumGrid;
    CellGridModel photoGrid;
    // rules edits the two grid models it is given; they are declared above it, so they exist first
    // and outlive it.
    PropertyEditRules rules{albumGrid, photoGrid};

    void SetUp() override
    {
        // The data folder and the template folder both lie inside the test's own directory.
        Glob().DataFolder = state.dir() + QStringLiteral("/data");
        // Ends in a slash because the paths below are formed by appending a name.
        folder = state.dir() + QStringLiteral("/program/Template/");
        testsupport::writeFile(folder + QStringLiteral("DefaultTemplate"), kDefaultTemplate);
        testsupport::writeFile(folder + QStringLiteral("標準"), kShipped);
        rules.setTemplateFolder(folder);
    }
    // Paths in the per-user folder are formed the same way, by plain concatenation.
    QString userFile(const QString& name) const { return rules.UserFolder() + name; }
    static void row(CellGridModel& grid, int r, const QStringList& texts)
    {
        // The grid is grown to at least r rows before row r is written.
        if (grid.MaxRows() < r)
            grid.setMaxRows(r);
        // Texts fill row r from column 1 onward; text(col, row) reads a cell back column first, so
        // text(3, 1) is the key of row 1.
        grid.setRowTexts(r, 1, texts);
    }
    // -1 when the name is not listed.
    int entry(const QString& name) const { return int(rules.templateList().indexOf(name)); }
};

TEST_F(TemplateEditorTest, TheUserTemplateFileIsWrittenByteForByteAndReadsBack)
{
    // Fourteen columns, in the order of the expected file: caption, description, key, ExportXML,
    // an unused one, PropertyType, SelectItems, Value, Locked, an unused one, Length, two unused
    // ones, AllowCustomize.
    albumGrid.setMaxCols(14);
    photoGrid.setMaxCols(14);
    // Row 1: no key, values to escape, blank cells; row 2: a description only is not written (no caption).
    row(albumGrid, 1,
        {" 工事名 ", "A & <B> \"C\"", "", "True", "  ", "Text", "x;y", "", "False", "", "10", "", "", "True"});
    row(albumGrid, 2, {"", "", "", "False", "", "", "", "", "", "", "", "", "", "True"});
    row(photoGrid, 1, {"写真タイトル", "", "題", "", "", "", "", "既定", "", "", "", "", "", ""});
    // A row without a key takes its trimmed caption as key, so " 工事名 " becomes 工事名.
    UserTemplateFile::FillMissingKeys(albumGrid);
    EXPECT_EQ(albumGrid.text(3, 1), QStringLiteral("工事名")) << "the caption becomes the key in the grid";
    // Blank and blank-only cells write no attribute, the description is escaped for XML, lines end
    // in CR LF with tabs for depth, and the photo row keeps its own key 題 beside its caption.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
                                            "<OrvaneTemplateUserCreate>\r\n"
                                            "\t<AlbumPropertyList>\r\n"
                                            "\t\t<Property\r\n"
                                            "\t\t\t\tKey=\"工事名\"\r\n"
                                            "\t\t\t\tCaption=\"工事名\"\r\n"
                                            "\t\t\t\tDescription=\"A &amp; &lt;B&gt; &quot;C&quot;\"\r\n"
                                            "\t\t\t\tExportXML=\"True\"\r\n"
                                            "\t\t\t\tPropertyType=\"Text\"\r\n"
                                            "\t\t\t\tSelectItems=\"x;y\"\r\n"
                                            "\t\t\t\tLocked=\"False\"\r\n"
                                            "\t\t\t\tLength=\"10\"\r\n"
                                            "\t\t\t\tAllowCustomize=\"True\"\r\n"
                                            "\t\t/>\r\n"
                                            "\t</AlbumPropertyList>\r\n"
                                            "\t<PhotoPropertyList>\r\n"
                                            "\t\t<Property\r\n"
                                            "\t\t\t\tKey=\"題\"\r\n"
                                            "\t\t\t\tCaption=\"写真タイトル\"\r\n"
                                            "\t\t\t\tValue=\"既定\"\r\n"
                                            "\t\t/>\r\n"
                                            "\t</PhotoPropertyList>\r\n"
                                            "</OrvaneTemplateUserCreate>\r\n");
    const QByteArray bytes = UserTemplateFile::Bytes(albumGrid, photoGrid);
    // The bytes must equal the CP932 encoding of the text, in line with the Shift_JIS declaration.
    EXPECT_EQ(bytes, platform::toCp932(expected));

    // Read back by the editor and by the album's template reader.
    testsupport::writeFile(folder + QStringLiteral("読み戻し"), bytes);
    // Loading fills the grids back and marks the entry as a user template, with the description
    // unescaped again.
    ASSERT_TRUE(rules.LoadTemplateFile(folder + QStringLiteral("読み戻し")));
    EXPECT_TRUE(rules.userTemplate());
    EXPECT_EQ(albumGrid.text(2, 1), QStringLiteral("A & <B> \"C\""));
    // A separate reader, the album's, reaches the same values.
    AlbumTemplate reader;
    ASSERT_TRUE(reader.OpenTemplate(folder + QStringLiteral("読み戻し")));
    EXPECT_EQ(reader.AlbumPropertyList()->Item(QStringLiteral("工事名"))->Description(),
              QStringLiteral("A & <B> \"C\""));
    // The photo item is found by its key 題, not by its caption.
    EXPECT_EQ(reader.PhotoPropertyList()->Item(QStringLiteral("題"))->text(), QStringLiteral("既定"));
}

struct CheckCase {
    const char* name;
    std::array<const char*, 3> row1; // caption, description, key
    std::array<const char*, 3> row2;
    const char* message; // "" when the check passes
};

class ItemChecks : public TemplateEditorTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ItemChecks, RefuseWithTheirMessage)
{
    const CheckCase& c = GetParam();
    photoGrid.setMaxCols(14);
    row(photoGrid, 1, {QString::fromUtf8(c.row1[0]), QString::fromUtf8(c.row1[1]), QString::fromUtf8(c.row1[2])});
    row(photoGrid, 2, {QString::fromUtf8(c.row2[0]), QString::fromUtf8(c.row2[1]), QString::fromUtf8(c.row2[2])});
    // Messages are joined without a separator, so an empty expectation means no message at all.
    const bool passed = rules.CheckItemGrids();
    EXPECT_EQ(passed, QByteArray(c.message).isEmpty()) << c.name;
    EXPECT_EQ(seam.texts().join(QString()), QString::fromUtf8(c.message)) << c.name;
}

// The caption " A " equals A once trimmed; K in row 2 equals the key given in row 1; a description
// under a caption of one space fails as having no caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemChecks,
    ::testing::Values(
        CheckCase{"fine", {"A", "説明", "a"}, {"B", "", ""}, ""},
        CheckCase{"description without caption", {"A", "", ""}, {" ", "説明", ""}, "項目名が入力されていません。"},
        CheckCase{"forbidden in caption",
                  {"A/B", "", ""},
                  {"", "", ""},
                  "項目名に次の文字は使えません。\r\\ / : , ; * ? \" < > |"},
        CheckCase{"forbidden in description",
                  {"A", "x|y", ""},
                  {"", "", ""},
                  "説明文に次の文字は使えません。\r\\ / : , ; * ? \" < > |"},
        CheckCase{"duplicate caption", {"A", "", ""}, {" A ", "", ""}, "項目名が重複しています。\r\n[A]"},
        CheckCase{"caption equal to an earlier key",
                  {"A", "", "K"},
                  {"K", "", ""},
                  "この項目名は既にキーとして使用されています。項目名を変更してください。\r\n[K]"}),
    [](const auto& info) { return std::to_string(info.index); });

struct AllowCase {
    // Caption and AllowCustomize pairs as read from the default template, in file order.
    std::vector<std::pair<const char*, const char*>> defaults;
    const char* caption;
    // The item's own AllowCustomize value.
    const char* own;
    const char* result;
};

class AllowRule : public ::testing::TestWithParam<AllowCase> {};

TEST_P(AllowRule, FollowsTheDefaultTemplate)
{
    const AllowCase& c = GetParam();
    QList<QPair<QString, QString>> defaults;
    for (const auto& [caption, allow] : c.defaults)
        defaults.append({QString::fromUtf8(caption), QString::fromUtf8(allow)});
    EXPECT_EQ(PropertyEditRules::AllowCustomize(defaults, QString::fromUtf8(c.caption), QString::fromUtf8(c.own)),
              QString::fromUtf8(c.result));
}

// An empty default list returns the item's own value; the first matching caption decides, so True
// then False gives True; any default value but True, such as yes, gives False; a caption missing
// from a non-empty list gives True.
INSTANTIATE_TEST_SUITE_P(Cases, AllowRule,
                         ::testing::Values(AllowCase{{}, "A", "False", "False"}, AllowCase{{}, "A", "", ""},
                                           AllowCase{{{"A", "True"}, {"A", "False"}}, "A", "False", "True"},
                                           AllowCase{{{"A", "False"}}, "A", "True", "False"},
                                           AllowCase{{{"A", "yes"}}, "A", "True", "False"},
                                           AllowCase{{{"A", "False"}}, "B", "False", "True"}));

TEST_F(TemplateEditorTest, ShowingListsTemplatesAndLocksWhatTheDefaultTemplateForbids)
{
    rules.Activate();
    EXPECT_EQ(rules.templateList(), QStringList{"標準"}) << "DefaultTemplate is never listed; no album, no own items";
    EXPECT_EQ(rules.nameText(), QStringLiteral("標準"));
    // The update button is shown for the entry selected on activation.
    EXPECT_TRUE(rules.updateShown());
    // 工事名 is not editable by the default template, a caption it lacks (写真タイトル is known and allowed).
    ASSERT_EQ(albumGrid.MaxRows(), 2) << "the items and one empty row";
    // Column 14 of row 1 holds False from the default template and row 1 is locked, while the
    // empty row 2 stays editable.
    EXPECT_EQ(albumGrid.text(14, 1), QStringLiteral("False"));
    EXPECT_TRUE(albumGrid.format(1, 1).locked);
    EXPECT_FALSE(albumGrid.format(1, 2).locked);
    // 写真タイトル is allowed by the default template, so its row gets True.
    EXPECT_EQ(photoGrid.text(14, 1), QStringLiteral("True"));
    EXPECT_EQ(photoGrid.text(4, 2), QStringLiteral("False"));
}

TEST_F(TemplateEditorTest, NewProposesTheFirstFreeNameAndAddSavesAUserTemplateInThePerUserFolder)
{
    // The free-name search consults both folders: the program folder holds the plain name and the
    // per-user folder the name with 1, so 2 is proposed.
    testsupport::writeFile(folder + QStringLiteral("新しいテンプレート"), kShipped);
    testsupport::writeFile(rules.UserFolder() + QStringLiteral("新しいテンプレート1"), kShipped);
    rules.Activate();
    rules.cmdNew();
    EXPECT_EQ(rules.nameText(), QStringLiteral("新しいテンプレート2"));
    EXPECT_TRUE(rules.addShown());
    EXPECT_EQ(photoGrid.text(1, 1), QStringLiteral("写真ファイル名")) << "starts from the default template";
    rules.cmdAdd();
    EXPECT_TRUE(seam.texts().isEmpty()) << seam.texts().join(' ').toStdString();
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("新しいテンプレート2"))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("新しいテンプレート2"))) << "never in the program folder";
    EXPECT_TRUE(rules.IsChange());
    // The new name is appended at the end of the list.
    EXPECT_EQ(rules.templateList().last(), QStringLiteral("新しいテンプレート2"));
    // The album's template reader finds it through the installation's folder and the name.
    AlbumTemplate reader;
    // The reader is given the program folder's path yet finds the file kept in the per-user
    // folder.
    ASSERT_TRUE(reader.OpenTemplate(folder + QStringLiteral("新しいテンプレート2")));
    EXPECT_TRUE(reader.PhotoPropertyList()->IsExists(QStringLiteral("写真タイトル")));
}

struct NameCase {
    const char* name;
    const char* message;
};

class TemplateNames : public TemplateEditorTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TemplateNames, AreRefusedWithTheirMessage)
{
    rules.Activate();
    rules.setNameText(QString::fromUtf8(GetParam().name));
    // cmdAdd refuses the name; the expected text must be the last message shown.
    rules.cmdAdd();
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().last().text, QString::fromUtf8(GetParam().message));
    // A refused name writes nothing into the per-user folder.
    EXPECT_EQ(QDir(rules.UserFolder()).entryList(QDir::Files), QStringList());
}

// DefaultTemplate is refused as existing although it is not listed, and .. is refused for its
// final dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateNames,
    ::testing::Values(NameCase{"  ", "テンプレート名を入力してください。"},
                      NameCase{"a:b", "テンプレート名に次の文字は使えません。\r\\ / : , ; * ? \" < > |"},
                      NameCase{"..", "テンプレート名の最後に'.'は指定できません。"},
                      NameCase{"DefaultTemplate",
                               "指定されたテンプレート名は既に存在します。別の名前を指定してください。"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(TemplateEditorTest, AShippedTemplateSavedUnderANewNameKeepsOnlyTheTwoListsAndLosesMultiValue)
{
    rules.Activate();
    rules.setNameText(QStringLiteral("私の"));
    rules.cmdAdd();
    // User template files are written in CP932, so the file is decoded with it.
    const QString text = platform::fromCp932(testsupport::readFile(userFile(QStringLiteral("私の"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Length=\"127\"")));
    // The sections beyond the two item lists and the MultiValue attribute must be gone.
    for (const char* gone : {"MultiValue", "BasePropertyList", "Master", "Nohin"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(gone))) << gone;
}

TEST_F(TemplateEditorTest, SystemTemplatesAndTheAlbumsOwnItemsCannotBeUpdatedOrDeleted)
{
    Album album;
    album.setTemplateFolder(folder);
    album.setPropertyList(std::make_shared<PropertyList>());
    // With an album set, the own-attributes entry comes first in the list.
    rules.setAlbum(&album);
    rules.Activate();
    EXPECT_EQ(rules.templateList().first(), PropertyEditRules::kOwnAttributes);
    // The album's own items and a program template each refuse update and delete with one message
    // apiece.
    for (const QString& name : {PropertyEditRules::kOwnAttributes, QStringLiteral("標準")}) {
        rules.chooseEntry(entry(name));
        seam.clear();
        rules.cmdUpdate();
        rules.cmdDelete();
        EXPECT_EQ(
            seam.texts(),
            (QStringList{"指定されたテンプレートはシステムの規定値ため変更できません。別の名前で登録してください。",
                         "指定されたテンプレートはシステムの規定値ため削除できません。"}))
            << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("標準")));

    // A user template is updated (after the question) and deleted.
    rules.setNameText(QStringLiteral("私の"));
    rules.cmdAdd();
    rules.chooseEntry(entry(QStringLiteral("私の")));
    ASSERT_TRUE(rules.userTemplate());
    // Editing a description and reporting the change on photo row 1 gives the update something to
    // write.
    photoGrid.setText(2, 1, QStringLiteral("新しい説明"));
    rules.gridChanged(true, 1);
    seam.clear();
    // The answer is queued before cmdUpdate asks its question.
    seam.answer(MsgResult::Yes);
    rules.cmdUpdate();
    EXPECT_EQ(seam.texts(), QStringList{"私のを更新します。よろしいですか？"});
    EXPECT_TRUE(platform::fromCp932(testsupport::readFile(userFile(QStringLiteral("私の")))).contains("新しい説明"));
    rules.chooseEntry(entry(QStringLiteral("私の")));
    seam.answer(MsgResult::Yes);
    rules.cmdDelete();
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("私の"))));
    // After the delete the entry is gone from the list as well as from the folder.
    EXPECT_EQ(entry(QStringLiteral("私の")), -1);
}

TEST_F(TemplateEditorTest, TypingInRow41OfThePhotoGridIsRefusedWhileTheAlbumGridGrows)
{
    rules.Activate();
    // Rows 1 to 40 can hold photo items.
    photoGrid.setMaxRows(40);
    photoGrid.setText(1, 40, QStringLiteral("項目40"));
    // Typing in the last row appends an empty row, so row 41 exists.
    rules.gridChanged(true, 40);
    ASSERT_EQ(photoGrid.MaxRows(), 41);
    photoGrid.setText(1, 41, QStringLiteral("項目41"));
    // Row 41 is over the photo item limit: the text is cleared, the message shown and no row
    // added.
    rules.gridChanged(true, 41);
    EXPECT_EQ(seam.texts(), QStringList{"これ以上、項目を設定出来ません"});
    EXPECT_EQ(photoGrid.text(1, 41), QString());
    EXPECT_EQ(photoGrid.MaxRows(), 41);
    // The album grid has no limit at this size: typing in row 60 grows it to 61.
    albumGrid.setMaxRows(60);
    albumGrid.setText(2, 60, QStringLiteral("説明だけ"));
    rules.gridChanged(false, 60);
    EXPECT_EQ(albumGrid.MaxRows(), 61);
    EXPECT_TRUE(rules.dirty());
}

TEST_F(TemplateEditorTest, NewAlbumModeHidesOwnItemsAndCloseAndItsCloseBoxChoosesNothing)
{
    Album album;
    album.setTemplateFolder(folder);
    album.setPropertyList(std::make_shared<PropertyList>());
    PropertyEdit window;
    window.setAlbum(&album);
    // Set before show, which fills the template list.
    window.setNewAlbum(true);
    window.show();
    // In new-album mode the own-attributes entry is absent, leaving only 標準.
    EXPECT_EQ(window.LstTemplate()->count(), 1);
    EXPECT_EQ(window.LstTemplate()->item(0)->text(), QStringLiteral("標準"));
    EXPECT_FALSE(window.CmdClose()->isVisible());
    EXPECT_EQ(window.CmdRead()->text(), QStringLiteral("読込み"));
    EXPECT_FALSE(window.rules().editing());
    EXPECT_TRUE(window.rules().cmdRead()) << "a listed template is chosen";
    EXPECT_EQ(window.TemplateFileName(), QStringLiteral("標準"));
    // Closing through the close box clears the choice, so the caller receives an empty name.
    window.close();
    EXPECT_EQ(window.TemplateFileName(), QString()) << "the close box yields no template";
}

TEST_F(TemplateEditorTest, ReflectingAnotherTemplateAsksAndChoosesIt)
{
    Album album;
    album.setTemplateFolder(folder);
    // The album names a template, 旧, for which no file is written in this test.
    album.setTemplateName(QStringLiteral("旧"));
    album.setPropertyList(std::make_shared<PropertyList>());
    rules.setAlbum(&album);
    rules.Activate();
    // The first entry is the album's own items; reading it asks nothing and leaves
    // TemplateFileName empty.
    EXPECT_TRUE(rules.cmdRead()) << "the album's own items unchanged";
    EXPECT_EQ(rules.TemplateFileName(), QString());
    rules.chooseEntry(entry(QStringLiteral("標準")));
    // The answer is queued before cmdRead asks.
    seam.answer(MsgResult::Yes);
    EXPECT_TRUE(rules.cmdRead());
    EXPECT_EQ(seam.texts(), QStringList{"自アルバムのテンプレートを変更します。よろしいですか？"});
    EXPECT_EQ(rules.TemplateFileName(), QStringLiteral("標準"));
}

} // namespace attributes_TemplateEditorTest
using namespace attributes_TemplateEditorTest;

// Ctrl+C and Ctrl+V copy and paste a block in both item grids; a pasted last row passes the row check as a typed
// one does: the grid grows by an empty row.
TEST_F(TemplateEditorTest, CtrlVPastesABlockAndThePastedRowsPassTheRowCheck)
{
    // The test lies outside the namespace and reaches its fixture through the using-directive
    // above.
    Album album;
    album.setTemplateFolder(folder);
    album.setPropertyList(std::make_shared<PropertyList>());
    PropertyEdit window;
    window.setAlbum(&album);
    window.show();
    // The check box is set and CmdNew clicked, so each grid holds a new template ending in an
    // empty row.
    window.findChild<QCheckBox*>()->setChecked(true);
    window.findChild<QPushButton*>(QStringLiteral("CmdNew"))->click();
    for (CellGrid* grid : {window.albumSpread(), window.photoSpread()}) {
        CellGridModel& cells = *grid->cells();
        // MaxRows is the last row, the empty one to type in.
        const int last = cells.MaxRows();
        ASSERT_GT(last, 0);
        ASSERT_TRUE(cells.text(1, last).isEmpty()) << "the empty row to type in";
        EXPECT_TRUE(grid->PasteKey());
        EXPECT_TRUE(grid->CopyKey());
        // One row of two cells: a tab separates the cells and CR LF ends the row.
        QApplication::clipboard()->setText(QStringLiteral("貼付項目\t貼付の説明\r\n"));
        grid->setFocus();
        // A one-cell block at column 1 of the last row; the two pasted cells fill that row from
        // there rightwards.
        grid->setSelBlock(CellBlock{1, last, 1, last});
        // Sent as a key press to the grid, so the paste goes through the grid's own Ctrl+V
        // handling.
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(cells.text(1, last), QStringLiteral("貼付項目"));
        EXPECT_EQ(cells.text(2, last), QStringLiteral("貼付の説明"));
        EXPECT_EQ(cells.MaxRows(), last + 1) << "a new empty row after the pasted one";
        EXPECT_TRUE(cells.text(1, last + 1).isEmpty());
    }
    // The paste counts as an unsaved edit.
    EXPECT_TRUE(window.rules().dirty());
    // No message, such as the row limit, is shown for either grid.
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join('|').toStdString();
}
