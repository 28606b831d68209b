// The photo list's rules without a screen: the columns of the template, the rows over the grid's cells, the
// command tables, the navigation order, the move amount, the splitter, the picture column, the drag rule, the
// thumbnail sizes file and the thumbnail items.
#include "PhotoListFixture.h"

#include "album/FolderList.h"
#include "attributes/CellGridModel.h"
#include "photolist/DispEnv.h"
#include "photolist/PhotoListColumns.h"
#include "photolist/PhotoListRows.h"
#include "photolist/PhotoListRules.h"
#include "photolist/PhotoThumbnailModel.h"

#include <QSignalSpy>

namespace photolist_PhotoListRulesTest {

using fixtures::kFolder;

// Turns a command table into one word per key so that table rows can be compared as strings; "-"
// marks a key the table never reports, which keeps a missing entry apart from one that is switched
// off.
QString stateOf(const PhotoCommandStates& states, const QString& key)
{
    // The last report of the key is the one that stands.
    QString result = "-";
    for (const auto& [k, v] : states) {
        if (k == key)
            result = v ? "on" : "off";
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Columns

TEST(PhotoListColumns, TitleThenTheVisibleItemsWithTheFileNameHidden)
{
    // Builds from the fixture's photo template: the picture column "  " and the 付 column come
    // first, then one column per visible item, so LastCol equals the seven headers.
    PhotoListColumns columns;
    columns.Build(*fixtures::photoTemplate());
    EXPECT_EQ(columns.Headers(),
              QStringList({"  ", "付", "写真タイトル", "写真ファイル名", "印刷対象", "工種名", "撮影年月日"}));
    EXPECT_EQ(columns.LastCol(), 7);
    // The file-name column is found by its own accessor and is built hidden, while the title
    // column next to it stays shown.
    EXPECT_EQ(columns.FileNameCol(), 4);
    EXPECT_TRUE(columns.column(4)->hidden);
    EXPECT_FALSE(columns.column(3)->hidden);
    // Lookups by key and by header are separate: the 工種 item carries the header 工種名, and an item
    // that is not visible answers 0 rather than a column.
    EXPECT_EQ(columns.ColumnOfKey("工種"), 6);
    EXPECT_EQ(columns.ColumnOfKey("施工管理値"), 0); // not visible: no column
    EXPECT_EQ(columns.columnByHeader("工種名")->key, "工種");
    EXPECT_EQ(columns.column(6)->info.Description, "工種の説明");
    EXPECT_EQ(columns.column(6)->info.Length, 64);
    // The 付 column at 2 has no template item behind it, so column() answers null there.
    EXPECT_EQ(columns.column(2), nullptr);

    // A template without a title still has the title column; an empty map has no columns at all.
    auto noTitle = fixtures::photoTemplate();
    // Removing the title item still yields the title header at list positions 2 and 3 (columns 3
    // and 4), directly before the file name.
    noTitle->Remove("写真タイトル");
    columns.Build(*noTitle);
    EXPECT_EQ(columns.Headers().mid(2, 2), QStringList({"写真タイトル", "写真ファイル名"}));
    // Clear leaves no headers and a LastCol of 0, the same as an empty template.
    columns.Clear();
    EXPECT_EQ(columns.LastCol(), 0);
    EXPECT_TRUE(columns.Headers().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Rows over the grid's cells

class PhotoListRowsTest : public fixtures::PhotoListFixture {
protected:
    // Members are constructed in declaration order, so cells and columns exist before rows is
    // given them.
    CellGridModel cells;
    PhotoListColumns columns;
    PhotoListRows rows{cells, columns};

    void SetUp() override
    {
        PhotoListFixture::SetUp();
        // The columns must be built before ApplyColumns, which lays them onto the grid.
        columns.Build(*photos.PhotoPropertyList());
        rows.ApplyColumns(true);
    }
    void fill()
    {
        // Folder rows are filled before the photo rows, which is why the sub-folders take rows 1
        // and 2 below.
        rows.FillFolderRows(fixtures::folderNode());
        rows.FillPhotoRows(photos, kFolder);
    }
    QStringList kinds() const
    {
        QStringList k;
        // Grid rows are 1-based; a folder row is shown as "F:" plus its column-3 text, and a photo
        // row is shown by its key.
        for (int r = 1; r <= rows.RowCount(); ++r)
            k << (rows.IsFolderRow(r) ? "F:" + cells.text(3, r) : rows.PhotoKey(r));
        return k;
    }
};

TEST_F(PhotoListRowsTest, SubFoldersFirstAndLockedThenThePhotosInListOrder)
{
    // Only P0000001, P0000003 and P0000004 come out as rows, in the order of the list.
    addFolderPhotos();
    fill();
    EXPECT_EQ(kinds(), QStringList({"F:X", "F:Y", "P0000001", "P0000003", "P0000004"}));
    // Every column of both sub-folder rows is locked against editing.
    for (int c = 1; c <= columns.LastCol(); ++c) {
        EXPECT_TRUE(cells.format(c, 1).locked) << c;
        EXPECT_TRUE(cells.format(c, 2).locked) << c;
    }
    // A sub-folder's row key is the child prefix, the folder key plus a backslash, followed by the
    // sub-folder name; a photo row such as row 3 answers an empty key.
    EXPECT_EQ(rows.ChildKeyPrefix(), kFolder + "\\");
    EXPECT_EQ(rows.FolderRowKey(2), kFolder + "\\Y");
    EXPECT_EQ(rows.FolderRowKey(3), "");
    // Columns 1 and 2 of a photo row are picture cells, and column 1 carries the text "Photo".
    EXPECT_EQ(cells.text(1, 3), "Photo");
    EXPECT_EQ(cells.text(3, 3), "写真1");
    EXPECT_EQ(cells.text(4, 3), "P0000001.JPG");
    EXPECT_EQ(cells.text(6, 4), "工種3");
    EXPECT_EQ(cells.format(1, 3).type, CellType::Picture);
    EXPECT_EQ(cells.format(2, 3).type, CellType::Picture);
    // P0000004 is the third photo after two folder rows, so it sits at row 5; a key with no row
    // answers 0.
    EXPECT_EQ(rows.FindPhotoRow("P0000004"), 5);
    EXPECT_EQ(rows.FindPhotoRow("P0000002"), 0);

    // Removing a photo row shifts the later rows up; a second removal of the same key finds
    // nothing and answers false.
    ASSERT_TRUE(rows.RemovePhotoRow("P0000003"));
    EXPECT_EQ(kinds(), QStringList({"F:X", "F:Y", "P0000001", "P0000004"}));
    EXPECT_FALSE(rows.RemovePhotoRow("P0000003"));
}

TEST_F(PhotoListRowsTest, APhotoLackingATemplateItemGetsAClone)
{
    // The photo lacks the date item while the template's date holds a value, so filling must
    // supply the missing item.
    PhotoPtr p = addPhoto(1, kFolder);
    p->propertyList()->Remove("撮影年月日");
    photos.PhotoPropertyList()->Item("撮影年月日")->setValue("2024-05-17");
    fill();
    const PropertyPtr added = p->propertyList()->Item("撮影年月日");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(), "2024-05-17"); // a clone of the template's item, value and all
    // The added item is a separate object, so later edits to the photo's copy do not change the
    // template.
    EXPECT_NE(added, photos.PhotoPropertyList()->Item("撮影年月日"));
    EXPECT_EQ(cells.text(7, 3), "2024-05-17");
}

TEST_F(PhotoListRowsTest, CellTextsFollowTheValuesAndTheirKind)
{
    PhotoPtr p = addPhoto(1, kFolder);
    // A line break in the text of column 6 (工種) makes that cell multi-line; column 3 has no break
    // and stays single-line.
    p->propertyList()->Item("工種")->setValue("一行目\r\n二行目");
    // A null value is written as empty cell text.
    p->propertyList()->Item("写真タイトル")->setValue(QVariant());
    fill();
    EXPECT_TRUE(cells.format(6, 3).multiLine); // type 3 with a line break
    EXPECT_FALSE(cells.format(3, 3).multiLine);
    EXPECT_EQ(cells.text(3, 3), "");
    CellFormat check;
    check.type = CellType::CheckBox;
    // A checkbox cell shows "1" only for する; しない and a null value both give "0", and a default
    // format passes the text through unchanged.
    EXPECT_EQ(CellTextOfValue(check, "する"), "1");
    EXPECT_EQ(CellTextOfValue(check, "しない"), "0");
    EXPECT_EQ(CellTextOfValue(check, QVariant()), "0");
    EXPECT_EQ(CellTextOfValue(CellFormat(), "する"), "する");
    // A photo appended later is one more row at the end; its values are rewritten on request.
    PhotoPtr q = addPhoto(5, kFolder);
    // The single filled photo sits at row 3 after the two folder rows, so the appended photo gets
    // row 4.
    EXPECT_EQ(rows.AppendPhoto(*q, photos.PhotoPropertyList().get()), 4);
    q->propertyList()->Item("写真タイトル")->setValue("新");
    // Rewriting reads the photo's current values into its existing row.
    EXPECT_TRUE(rows.RewritePhotoRow(*q, photos.PhotoPropertyList().get()));
    EXPECT_EQ(cells.text(3, 4), "新");
}

TEST_F(PhotoListRowsTest, TheNodeOfAnAlbumFolderNamesItsChildrenByTheirPaths)
{
    // Builds the tree 工事 › A › {X, Y} under one root; the node is taken from A.
    FolderList root;
    FolderListPtr works = root.Add();
    works->setKey("工事");
    FolderListPtr a = root.Add(works.get());
    a->setKey("A");
    for (const char* name : {"X", "Y"})
        root.Add(a.get())->setKey(QString::fromUtf8(name));
    const PhotoListNode node = PhotoListNodeOf(*a, "A");
    // Both the node's full path and its key come out as kFolder; each child's key is that path
    // plus a backslash and the child's name, and the name alone is its text.
    EXPECT_EQ(node.FullPath, kFolder);
    EXPECT_EQ(node.Key, kFolder);
    ASSERT_EQ(node.Children.size(), 2);
    EXPECT_EQ(node.Children[1].Key, kFolder + "\\Y");
    EXPECT_EQ(node.Children[1].Text, "Y");
}

// ---------------------------------------------------------------------------------------------------------------
// Command tables

TEST(PhotoListCommands, NoFolderTurnsImportAndPastesOff)
{
    // A node is set and the clipboard holds data, so only the node and clipboard inputs decide the
    // outcome.
    PhotoCommandInputs in;
    in.enabled = true;
    in.clipboard = true;
    in.nodeSet = true;
    const PhotoCommandStates withNode = PhotoNodeCommandStates(in);
    EXPECT_EQ(stateOf(withNode, "EditPhotoInportFile"), "on");
    EXPECT_EQ(stateOf(withNode, "EditPhotoPaste"), "on");
    EXPECT_EQ(stateOf(withNode, "EditPhotoCutIns"), "on");
    // The property command stays off here even with a node, because it depends on a selection.
    EXPECT_EQ(stateOf(withNode, "EditPhotoProperty"), "off");
    // Without a node, the import, the pastes, cut-insert and copy are all off.
    in.nodeSet = false;
    const PhotoCommandStates none = PhotoNodeCommandStates(in);
    for (const char* key : {"EditPhotoInportFile", "EditPhotoPaste", "EditPhotoCutIns", "EditCopy"})
        EXPECT_EQ(stateOf(none, key), "off") << key;
    in.nodeSet = true;
    // With a node but an empty clipboard, paste is off.
    in.clipboard = false;
    EXPECT_EQ(stateOf(PhotoNodeCommandStates(in), "EditPhotoPaste"), "off");
}

// One row of the selection table; expected lists only the keys that row checks, and other keys are
// left unchecked.
struct SelectionCase {
    const char* name;
    // This single flag sets both selectionHasPhoto and photoKind.
    bool photo; // A and P
    bool grid;  // G
    bool unsorted;
    QList<std::pair<const char*, const char*>> expected;
};

class PhotoSelectionStates : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(PhotoSelectionStates, FollowTheSelection)
{
    const SelectionCase& c = GetParam();
    PhotoCommandInputs in;
    in.enabled = true;
    in.nodeSet = true;
    in.selectionHasPhoto = c.photo;
    in.photoKind = c.photo;
    in.gridShown = c.grid;
    in.unsortedNode = c.unsorted;
    const PhotoCommandStates states = PhotoSelectionCommandStates(in);
    for (const auto& [key, state] : c.expected)
        EXPECT_EQ(stateOf(states, key), state) << key;
}

// Each case is named after its name field, so a failure reports the row by that name.
INSTANTIATE_TEST_SUITE_P(
    Table, PhotoSelectionStates,
    ::testing::Values(
        SelectionCase{"FoldersOnly",
                      false,
                      true,
                      false,
                      {{"EditDelete", "off"},
                       {"EditPhotoProperty", "off"},
                       {"EditPhotoCopy", "off"},
                       {"mnuPhotoExifget", "off"},
                       {"mnuProperty", "off"},
                       {"EditPhotoInportFile", "on"},
                       {"EditPhotoJoinPhoto", "off"}}},
        SelectionCase{"PhotosInTheGrid",
                      true,
                      true,
                      false,
                      {{"EditDelete", "on"},
                       {"EditPhotoProperty", "on"},
                       {"mnuPhotoExifget", "on"},
                       {"mnuProperty", "on"},
                       {"EditCopy", "on"},
                       {"EditPaste", "on"},
                       {"PopupExportXML", "on"},
                       {"EditPhotoJoinPhoto", "off"}}},
        SelectionCase{"PhotosAmongThumbnails",
                      true,
                      false,
                      false,
                      {{"EditPhotoProperty", "on"}, {"EditCopy", "off"}, {"EditPaste", "off"}}},
        SelectionCase{"PhotosOfTheUnsortedBox", true, true, true, {{"PopupExportXML", "off"}, {"PopupPrint", "on"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhotoListCommands, EnablingFollowsTheSelectionOfBefore)
{
    PhotoCommandInputs in;
    in.enabled = true;
    // With the list enabled and no photo selected, importing is offered.
    const PhotoCommandStates noPhoto = PhotoEnabledCommandStates(in);
    EXPECT_EQ(stateOf(noPhoto, "EditPhotoInportFile"), "on");
    // Nothing to act on: neither the shooting date nor the file properties are offered.
    for (const char* key : {"EditDelete", "mnuPhotoExifget", "mnuProperty"})
        EXPECT_EQ(stateOf(noPhoto, key), "off") << key;
    in.selectionHasPhoto = true;
    for (const char* key : {"EditDelete", "mnuPhotoExifget", "mnuProperty"})
        EXPECT_EQ(stateOf(PhotoEnabledCommandStates(in), key), "on") << key;
    // Once the list is disabled, every command the table reports is off, whatever the selection.
    in.enabled = false;
    for (const auto& [key, state] : PhotoEnabledCommandStates(in))
        EXPECT_FALSE(state) << key.toStdString();
}

// ---------------------------------------------------------------------------------------------------------------
// Navigation, move amount, splitter, picture column, drags

struct NextCase {
    const char* cur;
    const char* mode;
    const char* expected;
};

class NextKeys : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextKeys, WalkThePhotosShown)
{
    // Two sub-folders first, one between the photos.
    const QList<PhotoListEntry> entries = {
        {false, ""}, {false, ""}, {true, "P1"}, {true, "P2"}, {false, ""}, {true, "P3"},
    };
    const NextCase& c = GetParam();
    EXPECT_EQ(NextPhotoKey(entries, QString::fromUtf8(c.cur), QString::fromUtf8(c.mode)),
              QString::fromUtf8(c.expected));
}

// The mode is matched without regard to case ("NEXT" moves forward); prev, back and an empty mode
// all move backward. Past either end, an unknown key or an empty key answers "".
INSTANTIATE_TEST_SUITE_P(Table, NextKeys,
                         ::testing::Values(NextCase{"P3", "next", ""}, NextCase{"P1", "prev", ""},
                                           NextCase{"P1", "next", "P2"}, NextCase{"P2", "NEXT", "P3"},
                                           NextCase{"P3", "prev", "P2"}, NextCase{"P3", "back", "P2"},
                                           NextCase{"P2", "", "P1"}, NextCase{"P9", "next", ""},
                                           NextCase{"", "next", ""}));

TEST(PhotoListBox, MoveAmountKeepsWholeNumbersFromOneTo999)
{
    // Only whole numbers from 1 to 999 are accepted; zero, 1000, a decimal, letters, empty text
    // and a negative number are refused.
    const std::pair<const char*, bool> cases[] = {
        {"0", false},  {"1000", false}, {"1.5", false}, {"a", false}, {"", false},
        {"-3", false}, {"1", true},     {"999", true},  {"25", true},
    };
    for (const auto& [text, kept] : cases)
        EXPECT_EQ(MoveAmountAccepted(QString::fromUtf8(text)), kept) << text;
}

TEST(PhotoListBox, SplitterStaysBetweenTheGridsTopAndThePanesBottom)
{
    const struct {
        int wanted;
        int expected;
    } cases[] = {{0, 700}, {699, 700}, {700, 700}, {3000, 3000}, {4900, 4900}, {4901, 4900}, {99999, 4900}};
    for (const auto& c : cases)
        EXPECT_EQ(SplitterTopTwips(c.wanted, 300, 5000), c.expected) << c.wanted;
    // A pane too low for both bounds: the bottom one wins.
    EXPECT_EQ(SplitterTopTwips(0, 300, 600), 500);
}

TEST(PhotoListBox, PictureColumnAndDrags)
{
    // Thumbnail and board views widen the picture column to 20 only when the second argument is
    // true; small icons, or a false second argument, give 2.
    EXPECT_DOUBLE_EQ(PictureColumnWidth(PictureView::SmallIcon, true), 2.0);
    EXPECT_DOUBLE_EQ(PictureColumnWidth(PictureView::Thumbnail, true), 20.0);
    EXPECT_DOUBLE_EQ(PictureColumnWidth(PictureView::Board, true), 20.0);
    EXPECT_DOUBLE_EQ(PictureColumnWidth(PictureView::Thumbnail, false), 2.0); // sub-folders only
    // A drag is allowed only when the first argument is false and the second is true.
    EXPECT_TRUE(ThumbnailDragAllowed(false, true));
    EXPECT_FALSE(ThumbnailDragAllowed(true, true));
    EXPECT_FALSE(ThumbnailDragAllowed(false, false));
}

// ---------------------------------------------------------------------------------------------------------------
// Thumbnail sizes

class DispEnvTest : public ::testing::Test {
protected:
    // CleanState supplies a fresh directory per test, and write prefixes a Shift_JIS XML
    // declaration before writing the file in code page 932.
    testsupport::CleanState state;
    QString path() const { return state.dir() + "/DispEnv.xml"; }
    void write(const QString& body)
    {
        testsupport::writeCp932(path(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + body);
    }
};

TEST_F(DispEnvTest, TheFileGivesTheSizesInAnyOrder)
{
    // An unknown element is skipped, and Width and Height are read in whichever order they appear.
    write("<DispEnv><other/><thumbnailSmall><Height>60</Height><Width>70</Width></thumbnailSmall>"
          "<thumbnailLarge><Width>140</Width><Height>120</Height></thumbnailLarge></DispEnv>");
    const ThumbnailSizes sizes = ReadDispEnv(path());
    EXPECT_EQ(sizes.large, QSize(140, 120));
    EXPECT_EQ(sizes.small, QSize(70, 60));
}

TEST_F(DispEnvTest, MissingBrokenOrPartialFilesKeepOurSizes)
{
    // Without a file, the defaults are 128×128 for large and 85×85 for small.
    EXPECT_EQ(ReadDispEnv(path()).large, QSize(128, 128));
    // A file cut off mid-element changes nothing.
    write("<DispEnv><thumbnailLarge><Width>140");
    EXPECT_EQ(ReadDispEnv(path()).small, QSize(85, 85));
    // Reading stops at a value that is not a size; what was read before it stands.
    write("<DispEnv><thumbnailLarge><Width>140</Width><Height>abc</Height></thumbnailLarge>"
          "<thumbnailSmall><Width>70</Width><Height>60</Height></thumbnailSmall></DispEnv>");
    const ThumbnailSizes sizes = ReadDispEnv(path());
    // The large width of 140 was read before "abc" stopped reading, so it stays; the height keeps
    // 128, and the small section is never reached.
    EXPECT_EQ(sizes.large, QSize(140, 128));
    EXPECT_EQ(sizes.small, QSize(85, 85));
    // A zero width does not count as a size, so the large default stays.
    write("<DispEnv><thumbnailLarge><Width>0</Width></thumbnailLarge></DispEnv>");
    EXPECT_EQ(ReadDispEnv(path()).large, QSize(128, 128));
}

TEST(DispEnvShipped, TheInstallationGivesLargeAndSmall)
{
    // Points the program folder at the built installation so DispEnvFilePath finds the shipped
    // file, then clears it so other tests are not affected.
    platform::setProgramFolder(testsupport::builtProgramFolder());
    const ThumbnailSizes sizes = ReadDispEnv(DispEnvFilePath());
    platform::setProgramFolder(QString());
    EXPECT_EQ(sizes.large, QSize(128, 128));
    EXPECT_EQ(sizes.small, QSize(85, 85));
}

// ---------------------------------------------------------------------------------------------------------------
// Thumbnail items

TEST(PhotoThumbnailModel, OnlyPhotoCaptionsAreEditedAndTheEditIsReported)
{
    PhotoThumbnailModel model;
    model.addFolder(kFolder + "\\X", "X");
    model.addPhoto("P0000001", "写真1");
    // Folder items cannot be edited; photo items can, and KindRole tells the two apart.
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(model.index(0), PhotoThumbnailModel::KindRole).toString(), "Folder");
    EXPECT_EQ(model.data(model.index(1), PhotoThumbnailModel::KindRole).toString(), "Photo");
    // The spy is attached before setData so that it records the one edit.
    QSignalSpy edited(&model, &PhotoThumbnailModel::captionEdited);
    // A folder refuses the edit and emits nothing; a photo emits its key and the new text.
    EXPECT_FALSE(model.setData(model.index(0), "Z"));
    EXPECT_TRUE(model.setData(model.index(1), "新しい題"));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toString(), "P0000001");
    EXPECT_EQ(edited[0][1].toString(), "新しい題");
    // The caption is the pane's to set.
    EXPECT_EQ(model.text(1), "写真1");
    // A photo whose picture has not come keeps a thumbnail's room.
    EXPECT_EQ(model.data(model.index(1), Qt::DecorationRole).value<QPixmap>().size(), model.iconSize());
}

// The rows of the keys follow the items through appends, removals and a clear; a key held twice answers its first row.
TEST(PhotoThumbnailModel, RowsOfKeysFollowAppendsRemovalsAndClear)
{
    PhotoThumbnailModel model;
    // The rows are folder X at 0, then P0000001, P0000002, P0000003 and the repeated P0000002 at 1
    // to 4.
    model.addFolder(kFolder + "\\X", "X");
    for (const char* key : {"P0000001", "P0000002", "P0000003", "P0000002"})
        model.addPhoto(key, key);
    EXPECT_EQ(model.rowOf(kFolder + "\\X"), 0);
    EXPECT_EQ(model.rowOf("P0000002"), 2);
    EXPECT_EQ(model.rowOf("P0000009"), -1);

    // With P0000001 gone, the later rows move up: P0000002 to 1 and P0000003 to 2, and the
    // appended P0000004 lands at 4.
    ASSERT_TRUE(model.removeItem("P0000001"));
    EXPECT_EQ(model.rowOf("P0000001"), -1);
    EXPECT_EQ(model.rowOf("P0000002"), 1);
    EXPECT_EQ(model.rowOf("P0000003"), 2);
    model.addPhoto("P0000004", "4");
    EXPECT_EQ(model.rowOf("P0000004"), 4);

    // The first P0000002, at row 1, goes, leaving X, P0000003, P0000002 and P0000004 at rows 0 to
    // 3.
    ASSERT_TRUE(model.removeItem("P0000002")); // the first of the two
    EXPECT_EQ(model.rowOf("P0000002"), 2);
    EXPECT_EQ(model.key(model.rowOf("P0000004")), "P0000004");

    // After a clear, no key has a row, and the next item added starts again at row 0.
    model.clear();
    EXPECT_EQ(model.rowOf("P0000003"), -1);
    model.addPhoto("P0000003", "3");
    EXPECT_EQ(model.rowOf("P0000003"), 0);
}

} // namespace photolist_PhotoListRulesTest
using namespace photolist_PhotoListRulesTest;
