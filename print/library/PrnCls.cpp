/*
 * Wraps one DrawSurface, the target, so report code draws through one object whether the target is
 * a printer or a preview. PrintStartDoc binds the target through PrintInit and must come first,
 * because every other call reaches the target through T(), which throws PrintError while no target
 * is bound. The printer flag taken at binding decides how colours, font zoom, page breaks and the
 * end of the document behave. BoxOut and BoxOutA share CellText and the cell gap, and they move
 * the current position along a row of cells.
 */
#include "library/PrnCls.h"

#include "library/DrawSurface.h"

namespace olvaster {

namespace {
// Paper sizes are in the drawing units. PrintInit also falls back to these sizes when no size was
// set.
constexpr double kA4Width = 11907;
constexpr double kA4Height = 16832;
}  // namespace

// Every forwarding method goes through here, so a call made before PrintInit fails with PrintError
// instead of dereferencing null.
DrawSurface& PrnCls::T() const {
    if (!Target_) throw PrintError("没有打印目标");
    return *Target_;
}

// Moves down one line height, measured on a two-character sample in the target's current font, and
// returns to the left position kept by CenterPrn.
void PrnCls::NewLine() {
    T().SetCurrentY(T().CurrentY() + T().TextHeight("AA"));
    T().SetCurrentX(XPos_);
}

// Works like NewLine, but also adds the cell gap and TSpace to the step down.
void PrnCls::NewLineBG(float TSpace) {
    T().SetCurrentY(T().CurrentY() + T().TextHeight("AA") + CellGap_ + TSpace);
    T().SetCurrentX(XPos_);
}

// Centres a block LeftArea wide on the target's scale width. With scale width 11907 and LeftArea
// 10000, XPos_ is 953.5. A block wider than the page is clamped to 0, and a LeftArea of zero or
// less uses a fixed left position of 50. The pen then moves to XPos_ and the stored YPos_.
void PrnCls::CenterPrn(double LeftArea) {
    if (LeftArea > 0) {
        const double x = (T().ScaleWidth() - LeftArea) / 2;
        XPos_ = x > 0 ? x : 0;
    } else {
        XPos_ = 50;
    }
    T().SetCurrentX(XPos_);
    T().SetCurrentY(YPos_);
}

// Names are matched case-insensitively, so "a4" also works. Any other name takes x and y as the
// size. Only the stored size changes here; PrintInit pushes it to the target.
void PrnCls::PrintSetPsize(const QString& PStr, double x, double y) {
    const QString name = PStr.toUpper();
    if (name == QLatin1String("A4")) {
        PaperW_ = kA4Width;
        PaperH_ = kA4Height;
    } else if (name == QLatin1String("A5")) {
        PaperW_ = 8392;
        PaperH_ = 11907;
    } else {
        PaperW_ = x;
        PaperH_ = y;
    }
}

// A printer target returns early. Its paper and scale stay as the printer has them, and CellGap_,
// XPos_ and YPos_ keep their earlier values.
void PrnCls::PrintInit(DrawSurface* objtoprinton) {
    Target_ = objtoprinton;
    if (T().IsPrinter()) {
        IsPrinter_ = true;
        return;
    }
    CellGap_ = 10;
    IsPrinter_ = false;
    // Because LeftArea equals the scale width, x is 0 and XPos_ becomes 0. This runs before YPos_
    // is set below, so the Y it applies is the earlier YPos_.
    CenterPrn(T().ScaleWidth());
    YPos_ = 50;
    // (Qt printers always work in device units; there is no printer scale mode to set here.)
    if (PaperW_ == 0 || PaperH_ == 0) {
        // A size that was never set (both start at 0) falls back to A4.
        PaperW_ = kA4Width;
        PaperH_ = kA4Height;
    }
    // Scale is set equal to the paper size, so coordinates given in paper units span exactly the
    // page.
    T().SetPaperWidth(PaperW_);
    T().SetScaleWidth(PaperW_);
    T().SetPaperHeight(PaperH_);
    T().SetScaleHeight(PaperH_);
}

// The stored zoom drives the font-size conversions in FontSize and SetFontSize. A printer always
// starts at zoom 1. A preview is cleared first and then started with the stored zoom.
void PrnCls::PrintStartDoc(DrawSurface* ObjPrn, double zmratio) {
    ZoomRatio_ = zmratio;
    PrintInit(ObjPrn);
    if (IsPrinter_) {
        T().StartDoc(1, PaperW_, PaperH_);
    } else {
        T().Cls();
        T().StartDoc(ZoomRatio_, PaperW_, PaperH_);
    }
}

void PrnCls::PrintSet(double X, double Y, const QColor& color) {
    T().Pset(X, Y, color);
}
double PrnCls::TextWidth(const QString& text) const {
    return T().TextWidth(text);
}
double PrnCls::TextHeight(const QString& text) const {
    return T().TextHeight(text);
}
void PrnCls::PrintPrint(const QString& PrintVar) {
    T().Print(PrintVar);
}

// The printer gets black explicitly. The preview passes no colour, which leaves the choice of
// colour to the surface.
void PrnCls::PrintLine(double bLeft0, double bTop0, double bLeft1, double bTop1) {
    if (IsPrinter_)
        T().Line(bLeft0, bTop0, bLeft1, bTop1, QColor(Qt::black));
    else
        T().Line(bLeft0, bTop0, bLeft1, bTop1, std::nullopt);
}

// Uses the same colour rule as PrintLine.
void PrnCls::PrintBox(double bLeft, double bTop, double bLeft1, double bTop1) {
    if (IsPrinter_)
        T().Box(bLeft, bTop, bLeft1, bTop1, QColor(Qt::black));
    else
        T().Box(bLeft, bTop, bLeft1, bTop1, std::nullopt);
}

// Unlike the outline shapes, the caller's colour is used on both kinds of target.
void PrnCls::PrintFilledBox(double bLeft, double bTop, double bLeft1, double bTop1, const QColor& color) {
    T().FilledBox(bLeft, bTop, bLeft1, bTop1, color);
}

// Uses the same colour rule as PrintLine.
void PrnCls::PrintCircle(double bLeft, double bTop, double bRadius) {
    if (IsPrinter_)
        T().Circle(bLeft, bTop, bRadius, QColor(Qt::black));
    else
        T().Circle(bLeft, bTop, bRadius, std::nullopt);
}

// A preview shows one page at a time, so a new page only clears it.
void PrnCls::NewPage() {
    if (IsPrinter_)
        T().NewPage();
    else
        T().Cls();
}

void PrnCls::PrintPicture(const QImage& picture, double pLeft, double pTop, double pWidth, double pHeight) {
    T().PaintPicture(picture, pLeft, pTop, pWidth, pHeight);
}

// The preview has no document to close, so nothing is forwarded to it.
void PrnCls::EndDoc() {
    if (IsPrinter_) T().EndDoc();
}

// Checks Target_ directly rather than through T(), so it never throws for a missing target and can
// run from an error handler.
void PrnCls::KillDoc() {
    if (Target_ && IsPrinter_) Target_->KillDoc();
}

double PrnCls::CurrentX() const {
    return T().CurrentX();
}
void PrnCls::SetCurrentX(double value) {
    T().SetCurrentX(value);
}
double PrnCls::CurrentY() const {
    return T().CurrentY();
}
void PrnCls::SetCurrentY(double value) {
    T().SetCurrentY(value);
}
QColor PrnCls::BackColor() const {
    return T().BackColor();
}
void PrnCls::SetBackColor(const QColor& value) {
    T().SetBackColor(value);
}
QColor PrnCls::ForeColor() const {
    return T().ForeColor();
}
void PrnCls::SetForeColor(const QColor& value) {
    T().SetForeColor(value);
}
// On a printer the container colour always reads as black, and changes to it are ignored.
QColor PrnCls::ContainerColor() const {
    return IsPrinter_ ? QColor(Qt::black) : T().ContainerColor();
}
void PrnCls::SetContainerColor(const QColor& value) {
    if (!IsPrinter_) T().SetContainerColor(value);
}
QFont PrnCls::Font() const {
    return T().Font();
}
void PrnCls::SetFont(const QFont& value) {
    T().SetFont(value);
}
void PrnCls::SetFontName(const QString& value) {
    T().SetFontName(value);
}

// On a preview the target holds the size multiplied by the zoom, so both directions convert. With
// zoom 1.5, SetFontSize(10) stores 15 and FontSize() reads 10 back. Zoom() treats a ratio of 0 or
// less as 1.
double PrnCls::FontSize() const {
    return IsPrinter_ ? T().FontSize() : T().FontSize() / Zoom();
}
void PrnCls::SetFontSize(double value) {
    T().SetFontSize(IsPrinter_ ? value : value * Zoom());
}

bool PrnCls::FontBold() const {
    return T().FontBold();
}
void PrnCls::SetFontBold(bool value) {
    T().SetFontBold(value);
}
bool PrnCls::FontItalic() const {
    return T().FontItalic();
}
void PrnCls::SetFontItalic(bool value) {
    T().SetFontItalic(value);
}
bool PrnCls::FontStrikethru() const {
    return T().FontStrikethru();
}
void PrnCls::SetFontStrikethru(bool value) {
    T().SetFontStrikethru(value);
}
bool PrnCls::FontUnderline() const {
    return T().FontUnderline();
}
void PrnCls::SetFontUnderline(bool value) {
    T().SetFontUnderline(value);
}
int PrnCls::DrawWidth() const {
    return T().DrawWidth();
}
void PrnCls::SetDrawWidth(int value) {
    T().SetDrawWidth(value);
}
int PrnCls::DrawStyle() const {
    return T().DrawStyle();
}
void PrnCls::SetDrawStyle(int value) {
    T().SetDrawStyle(value);
}
int PrnCls::DrawMode() const {
    return T().DrawMode();
}
void PrnCls::SetDrawMode(int value) {
    T().SetDrawMode(value);
}
// Both read the target's scale size, not the stored PaperW_ and PaperH_.
double PrnCls::PaperHeight() const {
    return T().ScaleHeight();
}
double PrnCls::PaperWidth() const {
    return T().ScaleWidth();
}
int PrnCls::ScaleMode() const {
    return T().ScaleMode();
}
void PrnCls::SetScaleMode(int value) {
    T().SetScaleMode(value);
}

// Text starts one cell gap in from x1 by default. str1 is cut one character at a time from the
// right while it is wider than len1, and the caller sees the shortened string; a len1 of 0 or less
// skips the cut. A1 of "R" right-aligns to x1 + len1, "C" centres within len1, and anything else
// stays left. anyCase makes the match case-insensitive.
void PrnCls::CellText(QString& str1, double len1, const QString& A1, double TSpace, double x1, double y1,
                      bool anyCase) {
    T().SetCurrentX(x1 + CellGap_);
    T().SetCurrentY(y1);
    while (len1 > 0 && !str1.isEmpty() && T().TextWidth(str1) > len1) str1.chop(1);
    const QString a = anyCase ? A1.toUpper() : A1;
    if (a == QLatin1String("R"))
        T().SetCurrentX(x1 + len1 - T().TextWidth(str1));
    else if (a == QLatin1String("C"))
        T().SetCurrentX(x1 + (len1 - T().TextWidth(str1)) / 2);
    // Half of the extra height goes above the text to centre it vertically. For example, TSpace 20
    // and cell gap 10 lower the text by 15.
    T().SetCurrentY(T().CurrentY() + (TSpace + CellGap_) / 2);
    PrintPrint(str1);
}

// The cell is len1 plus the cell gap wide, and one text line plus TSpace plus the gap high.
void PrnCls::BoxOut(QString& str1, double len1, const QString& A1, double TSpace, const QString& Bord) {
    const double x1 = T().CurrentX(), y1 = T().CurrentY();
    const double x2 = x1 + len1 + CellGap_;
    const double y2 = y1 + T().TextHeight(QStringLiteral("XX的")) + TSpace + CellGap_;
    const int keepWidth = T().DrawWidth();
    for (int k = 1; k <= 4; ++k) {
        // A missing digit counts as 0 and a non-digit gives a digitValue of -1, so both skip that
        // side. With Bord "1020", the left side is drawn at width 1, the right at width 2, and the
        // top and bottom not at all.
        const int width = k <= Bord.size() ? Bord.at(k - 1).digitValue() : 0;
        if (width <= 0) continue;
        T().SetDrawWidth(width);
        switch (k) {
            case 1:
                PrintLine(x1, y1, x1, y2);
                break;
            case 2:
                PrintLine(x1, y1, x2, y1);
                break;
            case 3:
                PrintLine(x2, y1, x2, y2);
                break;
            default:
                PrintLine(x1, y2, x2, y2);
                break;
        }
    }
    // The caller's line width is restored before the text is printed.
    T().SetDrawWidth(keepWidth);
    CellText(str1, len1, A1, TSpace, x1, y1, true);
    // Leaving the pen at the top-right corner lets the next BoxOut continue the same row.
    T().SetCurrentX(x2);
    T().SetCurrentY(y1);
}

void PrnCls::BoxOutA(QString& str1, double len1, const QString& A1, double TSpace) {
    const double x1 = T().CurrentX(), y1 = T().CurrentY();
    const double x2 = x1 + len1 + CellGap_;
    const double y2 = y1 + T().TextHeight(QStringLiteral("XX的")) + TSpace + CellGap_;
    const int keepWidth = T().DrawWidth();
    // The rectangle is always drawn at line width 1, and the caller's width is put back right
    // after.
    T().SetDrawWidth(1);
    PrintBox(x1, y1, x2, y2);
    T().SetDrawWidth(keepWidth);
    CellText(str1, len1, A1, TSpace, x1, y1, true);
    T().SetCurrentX(x2);
    T().SetCurrentY(y1);
}

}  // namespace olvaster
