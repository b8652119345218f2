#include <gtest/gtest.h>

#include <stdexcept>

#include "preview/PreviewGeometry.h"

using brisquel::PreviewGeometry;

namespace {

// A control whose viewport is 10000 x 8000 twips while both bars show.
PreviewGeometry Sized(double vpWidth = 10000, double vpHeight = 8000) {
    PreviewGeometry g;
    g.Resize(vpWidth + PreviewGeometry::kBarSize, vpHeight + PreviewGeometry::kBarSize);
    return g;
}

}  // namespace

TEST(PreviewGeometry, TravelAt16BitsUsesDirectMappingOneMoreScales) {
    struct Case {
        double extra;  // twips of travel beyond 32767
        int maximum;
        double ratio;
    };
    for (const Case c : {Case{0, 32767, 1.0}, Case{1, 32767, 32767.0 / 32768.0}}) {
        PreviewGeometry g = Sized();
        const double pw = 32767 + c.extra + 10000 - 150;  // travel = pw - viewport + 150
        g.StartDoc(1, pw, 16832);
        EXPECT_DOUBLE_EQ(g.HTravel(), 32767 + c.extra);
        EXPECT_EQ(g.hbar.maximum, c.maximum);
        EXPECT_EQ(g.hbar.minimum, 0);
        EXPECT_DOUBLE_EQ(g.hScrollRatio, c.ratio);
        // At the end of the range the page's right edge is 75 twips inside the viewport in both mappings.
        g.SetHValue(g.hbar.maximum);
        EXPECT_NEAR(g.page.Right(), g.viewport.width - 75, 1e-6);
        g.SetHValue(0);
        EXPECT_DOUBLE_EQ(g.page.left, 75);
    }
}

TEST(PreviewGeometry, A4AtZoom3ScrollsEndToEndThroughTheRatio) {
    PreviewGeometry g = Sized();
    g.StartDoc(3, 11907, 16832);
    EXPECT_DOUBLE_EQ(g.page.height, 3 * 16832);
    const double travel = 3 * 16832 - 8000 + 150;
    EXPECT_EQ(g.vbar.maximum, 32767);
    EXPECT_DOUBLE_EQ(g.vScrollRatio, 32767 / travel);
    g.SetVValue(32767);
    EXPECT_NEAR(g.page.Bottom(), 8000 - 75, 1e-6);
    // The shadows travel with the page.
    EXPECT_NEAR(g.line1.y1, g.page.Bottom(), 1e-6);
    EXPECT_NEAR(g.line2.y2, g.page.Bottom(), 1e-6);
    g.SetVValue(16000);
    EXPECT_NEAR(g.page.top, 75 - 16000 / g.vScrollRatio, 1e-6);
}

TEST(PreviewGeometry, NarrowPageHidesTheBarAndGivesTheViewportTheFullSize) {
    struct Case {
        double narrower;  // viewport width - page width
        bool barVisible;
    };
    for (const Case c : {Case{151, false}, Case{150, true}, Case{2000, false}}) {
        PreviewGeometry g = Sized(10000, 8000);
        g.StartDoc(1, 10000 - c.narrower, 30000);
        EXPECT_EQ(g.hbar.visible, c.barVisible) << c.narrower;
        EXPECT_EQ(g.hbar.maximum, 0) << c.narrower;  // travel 0 or below gives 0 to 0
        EXPECT_DOUBLE_EQ(g.viewport.height, c.barVisible ? 8000 : 8000 + PreviewGeometry::kBarSize);
        EXPECT_DOUBLE_EQ(g.hbar.box.width, g.viewport.width);
    }
}

TEST(PreviewGeometry, StartDocCentresASmallPageAndScrolledPageGoesToTheEdge) {
    PreviewGeometry g = Sized(10000, 8000);
    g.StartDoc(0.25, 11907, 16832);
    const double w = static_cast<float>(0.25 * 11907), h = static_cast<float>(0.25 * 16832);
    EXPECT_NEAR(g.page.left, (10000 - w) / 2, 1e-3);
    EXPECT_NEAR(g.page.top, (8000 - h) / 2, 1e-3);
    // Refresh moves it to where the scroll positions place it.
    g.Refresh();
    EXPECT_DOUBLE_EQ(g.page.left, 75);
    EXPECT_DOUBLE_EQ(g.page.top, 75);

    // A big page never comes nearer than 75 twips.
    g.StartDoc(1, 11907, 16832);
    EXPECT_DOUBLE_EQ(g.page.left, 75);
    EXPECT_DOUBLE_EQ(g.page.top, 75);

    // A horizontal position that was not 0 puts the page's left edge at 75 even for a narrow page.
    g.StartDoc(2, 11907, 16832);
    g.SetHValue(5000);
    EXPECT_DOUBLE_EQ(g.page.left, 75 - 5000);
    g.StartDoc(0.25, 11907, 16832);
    EXPECT_EQ(g.hbar.value, 0);
    EXPECT_DOUBLE_EQ(g.page.left, 75);
    EXPECT_NEAR(g.page.top, (8000 - h) / 2, 1e-3);
}

TEST(PreviewGeometry, RangeLoweredBelowThePositionMovesThePage) {
    PreviewGeometry g = Sized(10000, 8000);
    g.StartDoc(1, 30000, 30000);
    g.SetHValue(g.hbar.maximum);  // 20150
    // The control grows: travel shrinks by 5000, the position follows and the page keeps its far edge in.
    g.Resize(15000 + PreviewGeometry::kBarSize, 8000 + PreviewGeometry::kBarSize);
    EXPECT_EQ(g.hbar.maximum, 30000 - 15000 + 150);
    EXPECT_EQ(g.hbar.value, g.hbar.maximum);
    EXPECT_NEAR(g.page.Right(), 15000 - 75, 1e-6);
}

TEST(PreviewGeometry, ShadowShrinksToAPointWhenThePageIsScrolledOffTheLeft) {
    PreviewGeometry g = Sized(10000, 8000);
    g.StartDoc(1, 30000, 30000);
    EXPECT_DOUBLE_EQ(g.line1.x1, g.page.left + 25);
    EXPECT_DOUBLE_EQ(g.line1.x2, g.page.Right());
    EXPECT_DOUBLE_EQ(g.line2.y1, g.page.top + 25);
    g.SetHValue(1000);  // left = 75 - 1000: left + 25 is not above 0
    g.Layout();
    EXPECT_DOUBLE_EQ(g.line1.x1, g.page.Right());
    EXPECT_DOUBLE_EQ(g.line1.x2, g.page.Right());
    // A scroll moves the point along; only a later layout restores the line.
    g.SetHValue(0);
    EXPECT_DOUBLE_EQ(g.line1.x1, g.page.Right());
    g.Layout();
    EXPECT_DOUBLE_EQ(g.line1.x1, g.page.left + 25);
}

TEST(PreviewGeometry, TooSmallControlKeepsTheViewportSize) {
    PreviewGeometry g = Sized(10000, 8000);
    g.StartDoc(1, 30000, 30000);
    g.Resize(PreviewGeometry::kBarSize + 100, PreviewGeometry::kBarSize + 400);
    EXPECT_DOUBLE_EQ(g.viewport.width, 10000);
    EXPECT_DOUBLE_EQ(g.viewport.height, 8000);
    g.Resize(PreviewGeometry::kBarSize + 101, PreviewGeometry::kBarSize + 401);
    EXPECT_DOUBLE_EQ(g.viewport.width, 101);
    EXPECT_DOUBLE_EQ(g.viewport.height, 401);
}

TEST(PreviewGeometry, InvalidPageSizeIsAnErrorAndChangesNothing) {
    PreviewGeometry g = Sized();
    g.StartDoc(1, 11907, 16832);
    const auto before = g.page;
    EXPECT_THROW(g.StartDoc(0, 11907, 16832), std::invalid_argument);
    EXPECT_THROW(g.StartDoc(1, -5, 16832), std::invalid_argument);
    EXPECT_DOUBLE_EQ(g.page.width, before.width);
    EXPECT_DOUBLE_EQ(g.scaleWidth, 11907);
}
