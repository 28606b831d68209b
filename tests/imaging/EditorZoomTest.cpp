// The editor's zoom: the fitted zoom and the walk through the eleven steps.
#include "imaging/EditorZoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One walk from the fitted zoom: the view and image sizes fix the fitted zoom, which is checked
// first, then each letter of steps is applied and compared with the entry of zooms at the same
// index.
struct ZoomCase {
    const char* name;
    QSize view;
    QSize image;
    int fit;
    std::string steps;       // "i" zoom in, "o" zoom out, "f" back to the fitted zoom
    std::vector<int> zooms;  // the zoom after each step
};

class ZoomSteps : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomSteps, WalkFromTheFittedZoom)
{
    const ZoomCase& c = GetParam();
    EditorZoom zoom;
    // Every walk must start from fit(): right after it both FitZoom() and zoom() are expected to
    // hold the fitted value, and the steps move away from there.
    zoom.fit(c.view, c.image);
    EXPECT_EQ(zoom.FitZoom(), c.fit);
    EXPECT_EQ(zoom.zoom(), c.fit);
    // An assert and not an expect, because a case with fewer zooms than steps would read past the
    // end of zooms in the loop below.
    ASSERT_EQ(c.steps.size(), c.zooms.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        switch (c.steps[i]) {
        case 'i': zoom.zoomIn(); break;
        case 'o': zoom.zoomOut(); break;
        // Any letter other than 'i' and 'o' lands here, so a mistyped step would also go back to
        // the fitted zoom instead of failing.
        default: zoom.zoomOff(); break;
        }
        EXPECT_EQ(zoom.zoom(), c.zooms[i]) << "step " << i << " (" << c.steps[i] << ")";
    }
}

// A view of 500 x 400 throughout; the image sizes give the fitted zooms named.
INSTANTIATE_TEST_SUITE_P(
    EditorZoom, ZoomSteps,
    ::testing::Values(
        ZoomCase{"SmallImageFitsAbove100", {500, 400}, {200, 100}, 250, "ifo", {400, 250, 200}},
        ZoomCase{"Fit37", {500, 400}, {1000, 1080}, 37, "ioofi", {50, 25, 10, 37, 50}},
        ZoomCase{"Fit37OutFirst", {500, 400}, {1000, 1080}, 37, "oo", {25, 10}},
        ZoomCase{"Fit6OutGoesUpTo10", {500, 400}, {8000, 6000}, 6, "o", {10}},
        ZoomCase{"Fit6InGivesTwentyFive", {500, 400}, {8000, 6000}, 6, "i", {25}},
        ZoomCase{"Fit100InSkipsTheStepItStandsOn", {500, 400}, {500, 300}, 100, "i", {125}},
        ZoomCase{"Fit100Out", {500, 400}, {500, 300}, 100, "o", {75}},
        ZoomCase{"Fit1600InStays", {500, 400}, {31, 25}, 1600, "ii", {1600, 1600}},
        ZoomCase{"ByHeight", {500, 400}, {400, 800}, 50, "ooo", {25, 10, 10}},
        ZoomCase{"AllTheWayUp", {500, 400}, {500, 400}, 100, "iiiiiii", {125, 150, 200, 400, 800, 1600, 1600}}),
    [](const ::testing::TestParamInfo<ZoomCase>& info) { return std::string(info.param.name); });

// The smaller of the two ratios wins and its fraction is dropped: for a 500 x 400 view and a 3000
// x 2000 image the width gives 16.66 % and the height 20 %, so 16; an empty image gives 100.
TEST(EditorZoomTest, FitByWidthOrHeightRoundsDown)
{
    EXPECT_EQ(EditorZoom::FitZoomFor({500, 400}, {200, 100}), 250);
    EXPECT_EQ(EditorZoom::FitZoomFor({500, 400}, {300, 400}), 100); // by height
    EXPECT_EQ(EditorZoom::FitZoomFor({500, 400}, {3000, 2000}), 16); // 16.66 -> 16
    EXPECT_EQ(EditorZoom::FitZoomFor({500, 400}, {0, 0}), 100);
}

TEST(EditorZoomTest, StatusText)
{
    EditorZoom zoom;
    zoom.fit({500, 400}, {200, 100});
    EXPECT_EQ(zoom.statusText(), QStringLiteral("表示倍率 = 250 %"));
}

} // namespace
