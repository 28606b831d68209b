// The rules of arrivals and of the unsorted box that need no screen: the order dropped entries are taken in, the
// entries passed over, the path limit in the system's code page, the effects a drag shows, the clipboard mode's
// offers in the grid's menu, and the unsorted box's command states and delete question.
#include "PhotoListFixture.h"

#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoListRules.h"
#include "photolist/TempPhotoFolderRules.h"

namespace {

// Looks up `key` among the command states and gives "on" or "off" by its flag, so the tables can
// name states as text; the first pair with that key decides.
QString stateOf(const PhotoCommandStates& states, const char* key)
{
    for (const auto& [k, on] : states) {
        if (k == QLatin1String(key))
            return on ? "on" : "off";
    }
    // A key not listed gives "-", so a table can tell a command left out of the states from one
    // listed as off; in the clipboard table, mode 1 expects "-" for EditPhotoPaste.
    return "-";
}

// Only the file names of the entries, so the order checks below ignore the folders they came from.
QStringList names(const QList<DragEntry>& entries)
{
    QStringList out;
    for (const DragEntry& e : entries)
        out << EntryFileName(e);
    return out;
}

} // namespace

TEST(PhotoArrivalRules, EntriesAreTakenInTheOrderOfTheirFileNames)
{
    const struct {
        QStringList paths;
        QStringList expected;
    } cases[] = {
        {{"/d/b.jpg", "/d/a.jpg"}, {"a.jpg", "b.jpg"}},
        {{"/d/c.jpg", "/d/A.jpg", "/d/b.jpg"}, {"A.jpg", "b.jpg", "c.jpg"}},
        // Same names from different folders both stay, in the order they came; the folder plays no part.
        {{"/z/x.jpg", "C:\\y\\x.jpg", "/a/w.jpg"}, {"w.jpg", "x.jpg", "x.jpg"}},
    };
    for (const auto& c : cases) {
        QList<DragEntry> entries;
        for (const QString& p : c.paths)
            entries << DragEntry::file(p);
        const QList<DragEntry> sorted = EntriesInNameOrder(entries);
        EXPECT_EQ(names(sorted), c.expected) << c.paths.join(' ').toStdString();
        // The third case holds two entries both named x.jpg: /z/x.jpg came first and stays at
        // index 1 ahead of C:\y\x.jpg at index 2, so entries with equal names keep the order they
        // arrived in, and a path with backslashes gives the same name as one with slashes.
        if (c.paths.first() == "/z/x.jpg") {
            EXPECT_EQ(sorted.at(1).value, "/z/x.jpg");
            EXPECT_EQ(sorted.at(2).value, "C:\\y\\x.jpg");
        }
    }
}

TEST(PhotoArrivalRules, FolderEntriesAndMailPhotosArePassedOver)
{
    const struct {
        const char* text;
        bool passedOver;
    } cases[] = {{"@a,工事\\A", true}, {"@@,1", true}, {"@2,3", true}, {"@4,x", true},
                 {"@3,mail", true},    {"@,P0000001", false}};
    for (const auto& c : cases) {
        const std::optional<DragEntry> entry = DragEntry::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(entry) << c.text;
        EXPECT_EQ(PassedOverEntry(*entry), c.passedOver) << c.text;
    }
    // A plain file entry is not passed over.
    EXPECT_FALSE(PassedOverEntry(DragEntry::file("/d/a.jpg")));
}

TEST(PhotoArrivalRules, PathsAreLimitedTo255BytesInTheSystemsCodePage)
{
    const struct {
        QString path;
        bool exceeds;
    } cases[] = {
        {"/" + QString(254, 'a'), false},
        {"/" + QString(255, 'a'), true},
        {"/" + QString(126, QChar(0x5199)) + "a", false}, // 1 + 252 + 1 = 254
        {"/" + QString(126, QChar(0x5199)) + "ab", false}, // 255
        {"/" + QString(127, QChar(0x5199)) + "a", true},   // 256: a character outside ASCII counts two
    };
    // "/" with 254 letters makes 255 bytes and stays within the limit; with 255 letters it makes
    // 256 and exceeds it.
    for (const auto& c : cases)
        EXPECT_EQ(PathExceedsLimit(c.path), c.exceeds) << c.path.size();
    // The message starts with the path, then a blank line made of two CRLF pairs, then its text.
    EXPECT_TRUE(PathTooLongText("/p").startsWith("/p\r\n\r\nパスが255バイトを超えています。"));
}

class DragEffects : public fixtures::PhotoListFixture {};

TEST_F(DragEffects, APhotoOnItsOwnFolderOrTheBoxOnItselfIsRefused)
{
    // Photo 1 sits in the folder the grid shows, photo 2 in another folder and photo 3 in the
    // unsorted box; each drag below is judged against these places.
    addPhoto(1, fixtures::kFolder);
    addPhoto(2, "工事\\B");
    addPhoto(3, "未整理箱");
    const QString jpg = state.dir() + "/in/a.jpg";
    testsupport::writeFile(jpg, "x");
    const QList<DragEntry> own = {DragEntry::photo("P0000001")};
    const QList<DragEntry> other = {DragEntry::photo("P0000002")};
    // Dragging a photo onto the folder it already sits in is refused, a photo from another folder
    // moves, and a file from the disk is copied.
    EXPECT_EQ(GridDragOverEffect(own, fixtures::kFolder, photos), PaneDropEffect::None);
    EXPECT_EQ(GridDragOverEffect(other, fixtures::kFolder, photos), PaneDropEffect::Move);
    EXPECT_EQ(GridDragOverEffect({DragEntry::file(jpg)}, fixtures::kFolder, photos), PaneDropEffect::Copy);
    // A file of another type is refused; one that vanished has no name on the disk, which the type test refuses.
    EXPECT_EQ(NameOnDisk(state.dir() + "/in/gone.jpg"), "");
    EXPECT_EQ(NameOnDisk(jpg), "a.jpg");
    EXPECT_EQ(GridDragOverEffect({DragEntry::file(state.dir() + "/in/a.jpg.txt")}, fixtures::kFolder, photos),
              PaneDropEffect::None);

    // With the second argument false, a photo from a folder moves into the box; with it true, the
    // same photo is refused.
    EXPECT_EQ(UnsortedBoxDragOverEffect(other, false, photos), PaneDropEffect::Move);
    EXPECT_EQ(UnsortedBoxDragOverEffect(other, true, photos), PaneDropEffect::None);
    // Photo 3 is already in the box, and P0000009 was never added; both are refused.
    EXPECT_EQ(UnsortedBoxDragOverEffect({DragEntry::photo("P0000003")}, false, photos), PaneDropEffect::None);
    EXPECT_EQ(UnsortedBoxDragOverEffect({DragEntry::photo("P0000009")}, false, photos), PaneDropEffect::None);
    EXPECT_EQ(UnsortedBoxDragOverEffect({DragEntry::file(jpg)}, false, photos), PaneDropEffect::Copy);

    // In the thumbnail view: onto its own sub-folder nothing, onto a photo of the icon view a move.
    const ThumbnailSpot ownFolder{ThumbnailSpot::Kind::Folder, "工事\\B"};
    const ThumbnailSpot aPhoto{ThumbnailSpot::Kind::Photo, "P0000001"};
    bool highlight = true;
    EXPECT_EQ(ThumbnailDragOverEffect(other, ownFolder, fixtures::kFolder, true, photos, &highlight),
              PaneDropEffect::None);
    EXPECT_EQ(ThumbnailDragOverEffect(other, aPhoto, fixtures::kFolder, true, photos), PaneDropEffect::Move);
}

TEST(PhotoListMenuRules, TheClipboardModeDecidesPasteOrCutInsert)
{
    const struct {
        int mode;
        const char* paste;
        const char* cutIns;
    } cases[] = {{0, "off", "off"}, {1, "-", "off"}, {2, "off", "-"}};
    // Mode 0 lists both commands as off; mode 1 leaves paste out and lists cut-insert off; mode 2
    // does the reverse.
    for (const auto& c : cases) {
        const PhotoCommandStates states = ClipboardModeCommandStates(c.mode);
        EXPECT_EQ(stateOf(states, "EditPhotoPaste"), c.paste) << c.mode;
        EXPECT_EQ(stateOf(states, "EditPhotoCutIns"), c.cutIns) << c.mode;
    }
    // The delete command is on for the value ending 002 and off for the one ending 001.
    EXPECT_EQ(stateOf(MultiValueCommandStates(true, "参考図ファイル名002"), "EditDeleteValue"), "on");
    EXPECT_EQ(stateOf(MultiValueCommandStates(true, "参考図ファイル名001"), "EditDeleteValue"), "off");
    EXPECT_EQ(stateOf(MultiValueCommandStates(false, "工種"), "EditAddValue"), "off");
}

struct BoxCase {
    const char* name;
    UnsortedBoxInputs in;
    // Key and state pairs checked against both the selection states and the enabled states, with
    // "-" for a command that must not be listed.
    QList<std::pair<const char*, const char*>> expected;
};

class UnsortedBoxStates : public ::testing::TestWithParam<BoxCase> {};

TEST_P(UnsortedBoxStates, FollowTheAlbumTheSelectionAndTheItems)
{
    const BoxCase& c = GetParam();
    // Each expected pair must hold in both lists; a key missing from one of them reads "-" there
    // and fails unless "-" was expected.
    for (const PhotoCommandStates& states : {UnsortedBoxSelectionStates(c.in), UnsortedBoxEnabledStates(c.in)}) {
        for (const auto& [key, state] : c.expected)
            EXPECT_EQ(stateOf(states, key), state) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnsortedBoxStates,
    ::testing::Values(
        BoxCase{"NoAlbum", {false, true, 3, true}, {{"EditPhotoInportFile", "off"}, {"EditDelete", "off"},
                                                    {"EditPhotoJoinPhoto", "off"}, {"EditPhotoPaste", "off"}}},
        BoxCase{"TwoItemsNoSelection", {true, false, 2, false}, {{"EditPhotoInportFile", "on"}, {"EditDelete", "off"},
                                                                 {"EditPhotoCopy", "off"}, {"EditPhotoJoinPhoto", "on"},
                                                                 {"EditPhotoPaste", "off"}}},
        BoxCase{"OneItemSelected", {true, true, 1, true}, {{"EditDelete", "on"}, {"EditPhotoExportClipboard", "on"},
                                                           {"EditPhotoJoinPhoto", "off"}, {"EditPhotoPaste", "on"},
                                                           {"EditFolderNew", "off"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnsortedBoxRules, TheDeleteQuestionNamesOnePhotoOrCountsThem)
{
    // With a count other than one, the question gives the count, even when the name is empty; with
    // exactly one, it names the photo.
    EXPECT_EQ(UnsortedBoxDeleteQuestion(0, ""), "0 個の写真を削除します、よろしいですか？");
    EXPECT_EQ(UnsortedBoxDeleteQuestion(1, "基礎"), "基礎 を削除します、よろしいですか？");
    EXPECT_EQ(UnsortedBoxDeleteQuestion(3, "基礎"), "3 個の写真を削除します、よろしいですか？");
}
