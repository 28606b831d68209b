// Cutting the print photo list into pages: filters, drawings taking cells or not, new pages, numbering runs, and
// the blackboard layout.
#include "album/ReportStyle.h"
#include "common/MessageSeam.h"
#include "printing/mdl_PrintSetting.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An entry: "P1" a photo of folder 1 (print flag on); a suffix list sets flags: p = print off, d = digest,
// r = representative, n = new page; "D1" a drawing of the photo before it (copying its flags as the fill does).
struct Entry {
    // File name of the entry; a leading D makes it a drawing, and any other name makes it a photo.
    QString name;
    // Used only for photos; a drawing takes its photo's folder instead.
    qint32 folder = 1;
    QString flags;
};

// Builds the list the fill would give. For example, {"P2",1,"p"},{"D2"} yields P2 with PrintFlg
// false, and D2 with PrintFlg false, IsDraft true and DaihyoFlg false.
std::vector<PrintPhotoRecord> entries(const QList<Entry>& list)
{
    std::vector<PrintPhotoRecord> out;
    // The last photo seen; a drawing placed before any photo copies this default-constructed
    // record.
    PrintPhotoRecord photo;
    for (const Entry& e : list) {
        PrintPhotoRecord r;
        r.PhotoFileName = e.name;
        r.FolderNo = e.folder;
        if (e.name.startsWith(QLatin1Char('D'))) {
            // Copying the whole photo record overrides the folder set above, so the drawing shares
            // its photo's folder, print, delivery, digest and new-page flags.
            r = photo;
            r.PhotoFileName = e.name;
            r.DaihyoFlg = false;
            r.IsDraft = true;
        } else {
            // Photos print unless marked p, and their delivery flag is always on.
            r.PrintFlg = !e.flags.contains(QLatin1Char('p'));
            r.NohinFlg = true;
            r.DigestFlg = e.flags.contains(QLatin1Char('d'));
            r.DaihyoFlg = e.flags.contains(QLatin1Char('r'));
            r.NewPageFlg = e.flags.contains(QLatin1Char('n'));
        }
        out.push_back(r);
        // Only photos become the source, so several drawings in a row all copy the same photo.
        if (!r.IsDraft)
            photo = r;
    }
    return out;
}

// The pages as "number:cell,cell|number:cell".
QString pages(const PrintData& data)
{
    // For example, P1, D1 and P2 on page 1 and D2 on page 2 give "1:P1,D1,P2|2:D2"; no pages give
    // an empty string.
    QStringList out;
    for (const PrintPageRecord& p : data.PrintPageList)
        out << QString::number(p.PageNumber) + QLatin1Char(':') + p.FileNames.join(QLatin1Char(','));
    return out.join(QLatin1Char('|'));
}

// Names the generated test and its printout; layout configures the style before pagination, and
// expected is compared with the pages() string.
struct PaginationCase {
    const char* name;
    std::function<void(ReportStyle&)> layout;
    QList<Entry> list;
    QString expected;
};

// GoogleTest finds this through argument-dependent lookup, so failures print the case name.
void PrintTo(const PaginationCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expectations treat rows times columns as the cells of a page, so 3 by 1 gives three cells.
void format(ReportStyle& s, const QString& name, qint16 rows, qint16 columns)
{
    s.FormatName = name;
    s.PhotoCountVertical = rows;
    s.PhotoCountHorizontal = columns;
}

const QList<Entry> kTwoPhotosWithDrawings = {{"P1"}, {"D1"}, {"P2"}, {"D2"}};

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

// Each case paginates its list under its layout, must return true, and must show no message.
TEST_P(Pagination, Pages)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    ReportStyle style{QString()};
    GetParam().layout(style);
    PrintData data;
    data.PrintPhotoList = entries(GetParam().list);
    ASSERT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, state.dir() + QStringLiteral("/Photo/")));
    EXPECT_EQ(pages(data), GetParam().expected);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// The name generator uses each case name, so names must stay unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Pagination,
    ::testing::Values(
        PaginationCase{"PrintFilterDropsPhotoWithItsDrawings",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::ThreePhotos, 3, 1);
                           // P2 has print off and D2 copied it, so both drop, and P1, D1 and P3
                           // fill the three cells.
                           s.DraftLarge = true;
                       },
                       {{"P1"}, {"D1"}, {"P2", 1, "p"}, {"D2"}, {"P3"}}, "1:P1,D1,P3"},
        PaginationCase{"NoPrintFilterKeepsEveryPhoto",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::ThreePhotos, 3, 1);
                           s.FilterPrint = false;
                       },
                       {{"P1"}, {"P2", 1, "p"}}, "1:P1,P2"},
        PaginationCase{"ThreePhotosWithoutDraftLargePutsDrawingsOnNoPage",
                       [](ReportStyle& s) { format(s, LayoutFormat::ThreePhotos, 3, 1); }, kTwoPhotosWithDrawings,
                       "1:P1,P2"},
        PaginationCase{"ThreePhotosDraftLargeGivesEachDrawingTheNextCell",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::ThreePhotos, 3, 1);
                           // Drawings take cells: P1, D1 and P2 fill page 1, and D2 alone makes
                           // page 2.
                           s.DraftLarge = true;
                       },
                       kTwoPhotosWithDrawings, "1:P1,D1,P2|2:D2"},
        PaginationCase{"DraftLargeWithoutDraftEnabledPutsDrawingsOnNoPage",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Free, 2, 2);
                           // DraftEnabled false wins over DraftLarge, so drawings get no cell
                           // here.
                           s.DraftEnabled = false;
                           s.DraftLarge = true;
                       },
                       kTwoPhotosWithDrawings, "1:P1,P2"},
        PaginationCase{"ZoomGivesDrawingsCellsWithDraftEnabledFalse",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Zoom, 1, 1);
                           // A 1 by 1 Zoom page takes one entry, and drawings still get their own
                           // page.
                           s.DraftEnabled = false;
                       },
                       kTwoPhotosWithDrawings, "1:P1|2:D1|3:P2|4:D2"},
        PaginationCase{"IndexNeverGivesDrawingsCells",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Index, 4, 3);
                           s.DraftLarge = true;
                       },
                       kTwoPhotosWithDrawings, "1:P1,P2"},
        PaginationCase{"DigestFilterPassesDrawingsOfDigestPhotosInIndex",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Index, 4, 3);
                           // P1 is digest with print off and passes with its drawing; P2,
                           // representative only, is left out.
                           s.DigeastEnabled = true;
                           s.DaihyoEnabled = true;
                       },
                       {{"P1", 1, "dp"}, {"D1"}, {"P2", 1, "r"}, {"D2"}}, "1:P1,D1"},
        PaginationCase{"DigestFilterPassesDrawingsInThreePhotos",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::ThreePhotos, 3, 1);
                           // Only the digest photo P1 and its drawing pass, and D1 gets a cell
                           // without DraftLarge.
                           s.DigeastEnabled = true;
                       },
                       {{"P1", 1, "d"}, {"D1"}, {"P2"}}, "1:P1,D1"},
        PaginationCase{"RepresentativeFilterPassesNoDrawing",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Zoom, 1, 1);
                           // P1 is representative and passes despite print off; D1 has DaihyoFlg
                           // false from the copy and P2 is not representative, so both drop.
                           s.DaihyoEnabled = true;
                       },
                       {{"P1", 1, "rp"}, {"D1"}, {"P2"}}, "1:P1"},
        PaginationCase{"NewPageOnFullPageStartsExactlyOnePage",
                       [](ReportStyle& s) { format(s, LayoutFormat::ThreePhotos, 3, 1); },
                       {{"P1"}, {"P2"}, {"P3"}, {"P4", 1, "n"}, {"P5"}}, "1:P1,P2,P3|2:P4,P5"},
        PaginationCase{"DrawingAfterNewPagePhotoStartsNoPage",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::ThreePhotos, 3, 1);
                           // P2 starts page 2; D2 copied P2's new-page flag but stays on that
                           // page.
                           s.DraftLarge = true;
                       },
                       {{"P1"}, {"P2", 1, "n"}, {"D2"}}, "1:P1|2:P2,D2"},
        PaginationCase{"NumberingRestartsOnlyOnPageBeginningInAnotherFolder",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Free, 2, 1);
                           // P5 follows P4 of folder 2, so page 3 keeps counting; P7 follows P6 of
                           // folder 2, so its page is numbered 1.
                           s.NextPageNumberFolder = true;
                       },
                       {{"P1", 1}, {"P2", 1}, {"P3", 1}, {"P4", 2}, {"P5", 2}, {"P6", 2}, {"P7", 3}},
                       "1:P1,P2|2:P3,P4|3:P5,P6|1:P7"},
        PaginationCase{"NewPageAndNumberingPerFolder",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Free, 2, 1);
                           // A folder change forces a new page, so P3 ends page 2 alone, and each
                           // folder's pages count from 1.
                           s.NextPageFolder = true;
                           s.NextPageNumberFolder = true;
                       },
                       {{"P1", 1}, {"P2", 1}, {"P3", 1}, {"P4", 2}, {"P5", 3}}, "1:P1,P2|2:P3|1:P4|1:P5"},
        PaginationCase{"NewPagePerFolderKeepsCounting",
                       [](ReportStyle& s) {
                           format(s, LayoutFormat::Free, 2, 1);
                           // The break per folder alone leaves the numbering running, so P2's page
                           // is 2.
                           s.NextPageFolder = true;
                       },
                       {{"P1", 1}, {"P2", 2}, {"P3", 2}}, "1:P1|2:P2,P3"},
        PaginationCase{"NothingPassingGivesNoPages",
                       [](ReportStyle& s) { format(s, LayoutFormat::ThreePhotos, 3, 1); },
                       {{"P1", 1, "p"}, {"D1"}}, ""},
        PaginationCase{"EmptyListGivesNoPages", [](ReportStyle& s) { format(s, LayoutFormat::Index, 4, 3); }, {},
                       ""}),
    [](const ::testing::TestParamInfo<PaginationCase>& info) { return std::string(info.param.name); });

// The blackboard layout: only photos with a blackboard image (found whatever its case), no flag filter, no
// new-page flag.
TEST(PaginationBoard, PhotosWithBlackboardImageOnly)
{
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    const QString album = state.dir() + QStringLiteral("/Album.Files/");
    // The blackboard images are looked up in the Board folder beside this Photo folder.
    QDir().mkpath(album + QStringLiteral("Photo"));
    // Lower-case name and extension, still matched to P0000012.JPG.
    testsupport::writeFile(album + QStringLiteral("Board/p0000012.bmp"), "BM");
    testsupport::writeFile(album + QStringLiteral("Board/P0000013.BMP"), "BM");
    // Only a directory has this name, so P0000015 counts as having no image.
    QDir().mkpath(album + QStringLiteral("Board/P0000015.BMP")); // a folder is no image
    ReportStyle style{QString()};
    format(style, LayoutFormat::Board, 2, 1);
    // P0000012 has print off and is not representative, yet it still passes.
    style.DaihyoEnabled = true;
    style.NextPageNumberFolder = true;
    PrintData data;
    // D0000001 and P0000014 have no blackboard image and drop; P0000013's new-page flag is
    // ignored, so it joins page 1.
    data.PrintPhotoList = entries({{"P0000012.JPG", 1, "pn"}, {"D0000001.JPG"}, {"P0000014.JPG", 1}, {"P0000015.JPG", 1},
                                   {"P0000013.JPG", 2, "n"}});
    ASSERT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, album + QStringLiteral("Photo/")));
    EXPECT_EQ(pages(data), QStringLiteral("1:P0000012.JPG,P0000013.JPG"));
    // With a page break per folder the second photo starts a page numbered 1 again.
    style.NextPageFolder = true;
    // The same data is paginated again; the expectation shows the earlier pages are replaced, not
    // added to.
    ASSERT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, album + QStringLiteral("Photo/")));
    EXPECT_EQ(pages(data), QStringLiteral("1:P0000012.JPG|1:P0000013.JPG"));
    // No blackboard folder at all: no pages.
    ASSERT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, state.dir() + QStringLiteral("/Other/Photo/")));
    EXPECT_TRUE(data.PrintPageList.empty());
    EXPECT_TRUE(seam.messages().isEmpty());
}

TEST(PaginationBoard, BlackboardImagePath)
{
    // The last folder, Photo, becomes its sibling Board, the base name stays, the extension
    // becomes BMP, and backslashes are kept.
    EXPECT_EQ(mdl_PrintSetting::GetBoardFName(QStringLiteral("C:\\工事\\A.Files\\Photo\\"), QStringLiteral("P0000012.JPG")),
              QStringLiteral("C:\\工事\\A.Files\\Board\\P0000012.BMP"));
    // A four-letter extension and forward slashes give the same mapping.
    EXPECT_EQ(mdl_PrintSetting::GetBoardFName(QStringLiteral("/data/A.Files/Photo/"), QStringLiteral("P0000012.jpeg")),
              QStringLiteral("/data/A.Files/Board/P0000012.BMP"));
}

// The delivery flags travel with the cells.
TEST(PaginationFlags, DeliveryFlagsParallelToCells)
{
    testsupport::CleanState state;
    ReportStyle style{QString()};
    // One row of two cells, so three photos make two pages.
    format(style, LayoutFormat::Free, 1, 2);
    PrintData data;
    data.PrintPhotoList = entries({{"P1"}, {"P2"}, {"P3"}});
    // Only P2 has the delivery flag off; it lands in the second cell of page 1.
    data.PrintPhotoList[1].NohinFlg = false;
    ASSERT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, style, QString()));
    ASSERT_EQ(data.PrintPageList.size(), 2u);
    // NohinFlags holds one entry per cell, in FileNames order.
    EXPECT_EQ(data.PrintPageList[0].NohinFlags, QList<bool>({true, false}));
    EXPECT_EQ(data.PrintPageList[1].NohinFlags, QList<bool>({true}));
}

} // namespace
