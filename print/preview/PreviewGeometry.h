#pragma once

namespace brisquel {

// A rectangle in screen twips.
struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

struct TwipSegment {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

struct ScrollBarState {
    TwipRect box;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    bool visible = true;
};

// Placement and scroll arithmetic of the preview control, kept apart from the widgets so it can be
// checked directly. Everything is in screen twips. The page travels inside the viewport; at either end
// of a scroll range it keeps 3 x PageGap from the viewport's edge. Scroll bars are 16-bit, so a travel
// beyond 32767 twips is mapped through a ratio.
class PreviewGeometry {
public:
    static constexpr double kBarSize = 255;  // thickness of either scroll bar
    static constexpr int kMaxScroll = 32767;

    PreviewGeometry();

    // Host changed the control's size: runs the layout.
    void Resize(double width, double height);
    // Begins a page of zm x pw by zm x ph twips with a scale of pw by ph units (throws on a size or
    // scale of zero or less).
    void StartDoc(double zm, double pw, double ph);
    void Layout();
    // A scroll position changed (user or program): re-places the page on that axis.
    void SetHValue(int value);
    void SetVValue(int value);
    // Re-places the page from the present scroll positions.
    void Refresh();
    // PaperWidth / PaperHeight writes: the page's outer size only.
    void SetPageWidth(double width);
    void SetPageHeight(double height);
    void SetScale(double width, double height);

    double HTravel() const { return page.width - viewport.width + 6 * pageGap; }
    double VTravel() const { return page.height - viewport.height + 6 * pageGap; }

    double pageGap = 25;
    double hScrollRatio = 1;
    double vScrollRatio = 1;
    double controlWidth = 3525;
    double controlHeight = 2430;
    double scaleWidth = 11907;
    double scaleHeight = 16832;
    TwipRect viewport;
    TwipRect page;
    ScrollBarState hbar;
    ScrollBarState vbar;
    TwipSegment line1;  // shadow along the page's bottom edge
    TwipSegment line2;  // shadow along the page's right edge

private:
    void PlaceH();
    void PlaceV();
    void SetHMaximum(int maximum);
    void SetVMaximum(int maximum);
    void PlaceShadows();
};

}  // namespace brisquel
