/*
 * Keeps all placement and scroll arithmetic for the preview in screen twips. Layout sizes the
 * viewport and bars, derives each scroll range from how far the page can travel, and redraws the
 * shadow segments from the page's position. A scroll value change moves the page and shifts both
 * shadows by the same amount, without running a new layout. StartDoc sizes and centres a new page,
 * resets both scroll values and then runs Layout, so the ranges match the new page.
 */
#include "preview/PreviewGeometry.h"

#include <cmath>
#include <stdexcept>

namespace brisquel {

namespace {

// Range of a scroll bar for a travel: the travel itself (nearest integer, halves to even) or, beyond
// 16 bits, the full range with a ratio.
int RangeFor(double travel, double* ratio) {
    // For example, a travel of 65534 twips gives a ratio of 0.5 and the full range of 32767, so
    // one scroll step moves the page 2 twips.
    if (travel > PreviewGeometry::kMaxScroll) {
        *ratio = PreviewGeometry::kMaxScroll / travel;
        return PreviewGeometry::kMaxScroll;
    }
    const double r = std::nearbyint(travel);
    // A page that fits needs no travel: a negative travel gives a range of 0.
    return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace

PreviewGeometry::PreviewGeometry() {
    // Before the first layout, the viewport is the default control size minus both bar
    // thicknesses.
    viewport = {0, 0, controlWidth - kBarSize, controlHeight - kBarSize};
    // The page starts 3 gaps (75 twips) in from the viewport corner, at the same size as the
    // default scale.
    page = {3 * pageGap, 3 * pageGap, 11907, 16832};
    hbar.box.height = kBarSize;
    vbar.box.width = kBarSize;
    Layout();
}

void PreviewGeometry::Resize(double width, double height) {
    controlWidth = width;
    controlHeight = height;
    Layout();
}

void PreviewGeometry::StartDoc(double zm, double pw, double ph) {
    // The products are rounded to float precision before use.
    const double w = static_cast<float>(zm * pw);
    const double h = static_cast<float>(zm * ph);
    // Centres the page in the viewport. The check below runs before anything is stored, so a throw
    // leaves the geometry as it was.
    double left = (viewport.width - w) / 2;
    double top = (viewport.height - h) / 2;
    if (!(w > 0) || !(h > 0) || !(pw > 0) || !(ph > 0) || !std::isfinite(w) || !std::isfinite(h))
        throw std::invalid_argument("Invalid property value");
    page.height = h;
    page.width = w;
    scaleWidth = pw;
    scaleHeight = ph;
    // A page larger than the viewport is pinned 3 gaps from its top-left corner instead of being
    // centred off-screen.
    if (left < 3 * pageGap) left = 3 * pageGap;
    if (top < 3 * pageGap) top = 3 * pageGap;
    page.left = left;
    page.top = top;
    // These only move the page when a value actually changes. If both values are already 0, the
    // centred position set above stays as it is.
    SetHValue(0);
    SetVValue(0);
    Layout();
}

void PreviewGeometry::Layout() {
    viewport.left = 0;
    viewport.top = 0;
    // The viewport shrinks to make room for a bar only if more than 100 twips (or 400 vertically)
    // would remain; otherwise it keeps its previous size.
    if (controlWidth - vbar.box.width > 100) viewport.width = controlWidth - vbar.box.width;
    if (controlHeight - hbar.box.height > 400) viewport.height = controlHeight - hbar.box.height;
    vbar.box.top = 0;
    vbar.box.left = viewport.width;
    hbar.box.top = viewport.height;
    hbar.box.left = 0;

    // The ranges come first because clamping a value can move the page, and the shadows below must
    // start from the final page position.
    SetHMaximum(RangeFor(HTravel(), &hScrollRatio));
    SetVMaximum(RangeFor(VTravel(), &vScrollRatio));

    PlaceShadows();

    // A bar is hidden when the viewport exceeds the page by more than 6 gaps (150 twips); the
    // viewport then takes the full control size on that axis.
    hbar.visible = !(viewport.width - page.width > 6 * pageGap);
    vbar.visible = !(viewport.height - page.height > 6 * pageGap);
    if (!vbar.visible) viewport.width = controlWidth;
    if (!hbar.visible) viewport.height = controlHeight;
    vbar.box.height = viewport.height;
    hbar.box.width = viewport.width;
}

void PreviewGeometry::SetHMaximum(int maximum) {
    hbar.minimum = 0;
    // A negative maximum becomes 0. A value above the new maximum is pulled down, which also moves
    // the page.
    hbar.maximum = maximum < hbar.minimum ? hbar.minimum : maximum;
    if (hbar.value > hbar.maximum) SetHValue(hbar.maximum);
}

void PreviewGeometry::SetVMaximum(int maximum) {
    vbar.minimum = 0;
    vbar.maximum = maximum < vbar.minimum ? vbar.minimum : maximum;
    if (vbar.value > vbar.maximum) SetVValue(vbar.maximum);
}

void PreviewGeometry::SetHValue(int value) {
    if (value == hbar.value) return;
    hbar.value = value;
    PlaceH();
}

void PreviewGeometry::SetVValue(int value) {
    if (value == vbar.value) return;
    vbar.value = value;
    PlaceV();
}

void PreviewGeometry::PlaceH() {
    // With a ratio of 1 and a value of 1000, the left edge goes to 75 - 1000 = -925; with a larger
    // travel, the value is first divided by the ratio to get twips.
    const double near =
        HTravel() > kMaxScroll ? 3 * pageGap - hbar.value / hScrollRatio : 3 * pageGap - hbar.value;
    // The shadows are shifted by the same amount rather than rebuilt, so they stay aligned with
    // the page.
    const double shift = near - page.left;
    page.left = near;
    line1.x1 += shift;
    line1.x2 += shift;
    line2.x1 += shift;
    line2.x2 += shift;
}

void PreviewGeometry::PlaceV() {
    const double near =
        VTravel() > kMaxScroll ? 3 * pageGap - vbar.value / vScrollRatio : 3 * pageGap - vbar.value;
    const double shift = near - page.top;
    page.top = near;
    line1.y1 += shift;
    line1.y2 += shift;
    line2.y1 += shift;
    line2.y2 += shift;
}

// Re-places both axes from their present values, for example after the page was moved outside of
// this class.
void PreviewGeometry::Refresh() {
    PlaceV();
    PlaceH();
}

void PreviewGeometry::SetPageWidth(double width) {
    // Changes only the size; scroll ranges and shadows are recomputed at the next Resize or
    // StartDoc.
    if (!(width > 0)) throw std::invalid_argument("Invalid property value");
    page.width = width;
}

void PreviewGeometry::SetPageHeight(double height) {
    if (!(height > 0)) throw std::invalid_argument("Invalid property value");
    page.height = height;
}

void PreviewGeometry::SetScale(double width, double height) {
    if (!(width > 0) || !(height > 0)) throw std::invalid_argument("Invalid property value");
    scaleWidth = width;
    scaleHeight = height;
}

void PreviewGeometry::PlaceShadows() {
    const double x0 = page.left, y0 = page.top, w = page.width, h = page.height;
    // The bottom shadow runs from one gap inside the left edge to the right edge. Once the page's
    // left edge has scrolled past minus one gap, the segment starts at the right edge and has zero
    // length, so the viewport draws nothing for it. line2 does the same vertically.
    line1 = {x0 + pageGap > 0 ? x0 + pageGap : x0 + w, y0 + h, x0 + w, y0 + h};
    line2 = {x0 + w, y0 + pageGap > 0 ? y0 + pageGap : y0 + h, x0 + w, y0 + h};
}

}  // namespace brisquel
