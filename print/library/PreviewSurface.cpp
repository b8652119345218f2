/*
 * Implements the drawing surface for the on-screen preview by passing each call straight to the
 * preview control given to the constructor, so the surface keeps no state of its own. Drawing
 * calls go to the control's own members (Pset to PsetA, Line to LineA, Box to BoxA, FilledBox to
 * BoxF, Circle to CircleA), and every property getter and setter reads or writes the control's
 * value. Line, Box and Circle take an optional colour, which they put into the control's fore
 * colour only for the length of that one call.
 */
#include "library/PreviewSurface.h"

#include "preview/preview.h"

namespace olvaster {

// The preview receives the zoom and paper size here, while the printer surface ignores all three
// values.
void PreviewSurface::StartDoc(double zoom, double paperWidth, double paperHeight) {
    c_->StartDoc(zoom, paperWidth, paperHeight);
}
void PreviewSurface::Cls() {
    c_->Cls();
}
// On the preview a new page clears the drawing through the same Cls call that Cls makes, so
// earlier drawing is gone rather than kept on an earlier page.
void PreviewSurface::NewPage() {
    c_->Cls();
}
void PreviewSurface::Pset(double x, double y, const QColor& color) {
    // The colour goes to the control with the point, so the fore colour is left unchanged.
    c_->PsetA(x, y, color);
}
void PreviewSurface::Print(const QString& text) {
    c_->PrintA(text);
}
void PreviewSurface::Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    // With a colour given, the fore colour is saved, replaced for the draw and restored. For
    // example, with black set and red passed, the line is red and ForeColor() reads black again
    // afterwards. Without a colour the line takes whatever fore colour is set.
    if (color) {
        const QColor keep = c_->ForeColor();
        c_->SetForeColor(*color);
        c_->LineA(x1, y1, x2, y2);
        c_->SetForeColor(keep);
    } else {
        c_->LineA(x1, y1, x2, y2);
    }
}
void PreviewSurface::Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    if (color) {
        const QColor keep = c_->ForeColor();
        c_->SetForeColor(*color);
        c_->BoxA(x1, y1, x2, y2);
        c_->SetForeColor(keep);
    } else {
        c_->BoxA(x1, y1, x2, y2);
    }
}
// The fill colour goes to the control directly, so unlike Box no fore colour is swapped.
void PreviewSurface::FilledBox(double x1, double y1, double x2, double y2, const QColor& color) {
    c_->BoxF(x1, y1, x2, y2, color);
}
void PreviewSurface::Circle(double x, double y, double radius, const std::optional<QColor>& color) {
    if (color) {
        const QColor keep = c_->ForeColor();
        c_->SetForeColor(*color);
        c_->CircleA(x, y, radius);
        c_->SetForeColor(keep);
    } else {
        c_->CircleA(x, y, radius);
    }
}
void PreviewSurface::PaintPicture(const QImage& picture, double left, double top, double width,
                                  double height) {
    c_->PaintPicture(picture, left, top, width, height);
}
// The control measures the text with its own current font, so a SetFont or font setter call
// changes the result.
double PreviewSurface::TextWidth(const QString& text) const {
    return c_->TextWidth(text);
}
double PreviewSurface::TextHeight(const QString& text) const {
    return c_->TextHeight(text);
}
// The current position is the control's, so it follows whatever the control's drawing calls leave
// there.
double PreviewSurface::CurrentX() const {
    return c_->CurrentX();
}
void PreviewSurface::SetCurrentX(double value) {
    c_->SetCurrentX(value);
}
double PreviewSurface::CurrentY() const {
    return c_->CurrentY();
}
void PreviewSurface::SetCurrentY(double value) {
    c_->SetCurrentY(value);
}
QColor PreviewSurface::BackColor() const {
    return c_->BackColor();
}
void PreviewSurface::SetBackColor(const QColor& value) {
    c_->SetBackColor(value);
}
QColor PreviewSurface::ForeColor() const {
    return c_->ForeColor();
}
void PreviewSurface::SetForeColor(const QColor& value) {
    c_->SetForeColor(value);
}
QColor PreviewSurface::ContainerColor() const {
    return c_->ContainerColor();
}
void PreviewSurface::SetContainerColor(const QColor& value) {
    c_->SetContainerColor(value);
}
QFont PreviewSurface::Font() const {
    return c_->Font();
}
void PreviewSurface::SetFont(const QFont& value) {
    c_->SetFont(value);
}
void PreviewSurface::SetFontName(const QString& value) {
    c_->SetFontName(value);
}
double PreviewSurface::FontSize() const {
    return c_->FontSize();
}
void PreviewSurface::SetFontSize(double value) {
    c_->SetFontSize(value);
}
bool PreviewSurface::FontBold() const {
    return c_->FontBold();
}
void PreviewSurface::SetFontBold(bool value) {
    c_->SetFontBold(value);
}
bool PreviewSurface::FontItalic() const {
    return c_->FontItalic();
}
void PreviewSurface::SetFontItalic(bool value) {
    c_->SetFontItalic(value);
}
bool PreviewSurface::FontStrikethru() const {
    return c_->FontStrikethru();
}
void PreviewSurface::SetFontStrikethru(bool value) {
    c_->SetFontStrikethru(value);
}
bool PreviewSurface::FontUnderline() const {
    return c_->FontUnderline();
}
void PreviewSurface::SetFontUnderline(bool value) {
    c_->SetFontUnderline(value);
}
int PreviewSurface::DrawWidth() const {
    return c_->DrawWidth();
}
void PreviewSurface::SetDrawWidth(int value) {
    c_->SetDrawWidth(value);
}
int PreviewSurface::DrawStyle() const {
    return c_->DrawStyle();
}
void PreviewSurface::SetDrawStyle(int value) {
    c_->SetDrawStyle(value);
}
int PreviewSurface::DrawMode() const {
    return c_->DrawMode();
}
void PreviewSurface::SetDrawMode(int value) {
    c_->SetDrawMode(value);
}
// Scale and paper sizes are read from and written to the control, the same values StartDoc sets.
double PreviewSurface::ScaleWidth() const {
    return c_->ScaleWidth();
}
void PreviewSurface::SetScaleWidth(double value) {
    c_->SetScaleWidth(value);
}
double PreviewSurface::ScaleHeight() const {
    return c_->ScaleHeight();
}
void PreviewSurface::SetScaleHeight(double value) {
    c_->SetScaleHeight(value);
}
double PreviewSurface::PaperWidth() const {
    return c_->PaperWidth();
}
void PreviewSurface::SetPaperWidth(double value) {
    c_->SetPaperWidth(value);
}
double PreviewSurface::PaperHeight() const {
    return c_->PaperHeight();
}
// The last setter, like all the others here, only forwards the value and has no return value or
// check.
void PreviewSurface::SetPaperHeight(double value) {
    c_->SetPaperHeight(value);
}

}  // namespace olvaster
