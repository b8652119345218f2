/*
 * Declares the DrawSurface used for the screen preview, which holds a raw pointer to the preview
 * control and never deletes it.
 */
#pragma once

#include "library/DrawSurface.h"

// The preview control's type lives in the global namespace, outside olvaster, so it is declared
// before that namespace opens.
class preview;

namespace olvaster {

// The drawing interface over the preview control: every member calls the control's member of the
// same name (StartDoc, Cls, PsetA, PrintA, LineA, BoxA, BoxF, CircleA, PaintPicture, ...).
class PreviewSurface : public DrawSurface {
public:
    // The control is not owned and is used by nearly every member without a null check, so it must
    // be non-null and must outlive this surface.
    explicit PreviewSurface(preview* control) : c_(control) {}

    // Returning false lets callers tell a screen preview apart from a printer surface.
    bool IsPrinter() const override { return false; }
    void StartDoc(double zoom, double paperWidth, double paperHeight) override;
    void Cls() override;
    void NewPage() override;
    // The preview has no document to send or throw away, so EndDoc and KillDoc do nothing.
    void EndDoc() override {}
    void KillDoc() override {}
    void Pset(double x, double y, const QColor& color) override;
    void Print(const QString& text) override;
    void Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) override;
    void Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) override;
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) override;
    void Circle(double x, double y, double radius, const std::optional<QColor>& color) override;
    void PaintPicture(const QImage& picture, double left, double top, double width, double height) override;
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    double CurrentX() const override;
    void SetCurrentX(double value) override;
    double CurrentY() const override;
    void SetCurrentY(double value) override;
    QColor BackColor() const override;
    void SetBackColor(const QColor& value) override;
    QColor ForeColor() const override;
    void SetForeColor(const QColor& value) override;
    QColor ContainerColor() const override;
    void SetContainerColor(const QColor& value) override;
    QFont Font() const override;
    void SetFont(const QFont& value) override;
    void SetFontName(const QString& value) override;
    double FontSize() const override;
    void SetFontSize(double value) override;
    bool FontBold() const override;
    void SetFontBold(bool value) override;
    bool FontItalic() const override;
    void SetFontItalic(bool value) override;
    bool FontStrikethru() const override;
    void SetFontStrikethru(bool value) override;
    bool FontUnderline() const override;
    void SetFontUnderline(bool value) override;
    int DrawWidth() const override;
    void SetDrawWidth(int value) override;
    int DrawStyle() const override;
    void SetDrawStyle(int value) override;
    int DrawMode() const override;
    void SetDrawMode(int value) override;
    double ScaleWidth() const override;
    void SetScaleWidth(double value) override;
    double ScaleHeight() const override;
    void SetScaleHeight(double value) override;
    // The scale mode always reads 1 and setting it has no effect, so the preview's units cannot be
    // switched through this interface.
    int ScaleMode() const override { return 1; }
    void SetScaleMode(int) override {}
    double PaperWidth() const override;
    void SetPaperWidth(double value) override;
    double PaperHeight() const override;
    void SetPaperHeight(double value) override;

    // Gives callers the control itself, for members that DrawSurface does not cover.
    preview* Control() const { return c_; }

private:
    // Set only by the constructor and never changed afterwards.
    preview* c_;
};

}  // namespace olvaster
