/*
 * Holds the drawing properties that need no real output: the pen position, colours, font, pen,
 * scale and paper size. Getters return the stored value, and most setters store their argument as
 * given. Size, width, scale and paper setters check their ranges first and throw on a bad value. A
 * derived surface reads these fields when it draws, so changing one here changes what the next
 * drawing call uses.
 */
#pragma once

#include "library/DrawSurface.h"

namespace olvaster {

// The drawing properties that a surface simply keeps (position, colours, font, pen, scale, paper):
// shared by the printer surface and the recording surface.
class SurfaceState : public DrawSurface {
public:
    double CurrentX() const override { return currentX_; }
    void SetCurrentX(double value) override { currentX_ = value; }
    double CurrentY() const override { return currentY_; }
    void SetCurrentY(double value) override { currentY_ = value; }
    QColor BackColor() const override { return backColor_; }
    void SetBackColor(const QColor& value) override { backColor_ = value; }
    QColor ForeColor() const override { return foreColor_; }
    void SetForeColor(const QColor& value) override { foreColor_ = value; }
    QColor ContainerColor() const override { return containerColor_; }
    void SetContainerColor(const QColor& value) override { containerColor_ = value; }
    QFont Font() const override { return font_; }
    // Takes the whole font as given, its size included; only SetFontSize checks a size.
    void SetFont(const QFont& value) override { font_ = value; }
    // Changes only the family, keeping the size, weight and style already set.
    void SetFontName(const QString& value) override { font_.setFamily(value); }
    // Reads the point size, so a size that came in through SetFont goes out unchanged.
    double FontSize() const override { return font_.pointSizeF(); }
    void SetFontSize(double value) override;
    bool FontBold() const override { return font_.bold(); }
    void SetFontBold(bool value) override { font_.setBold(value); }
    bool FontItalic() const override { return font_.italic(); }
    void SetFontItalic(bool value) override { font_.setItalic(value); }
    bool FontStrikethru() const override { return font_.strikeOut(); }
    void SetFontStrikethru(bool value) override { font_.setStrikeOut(value); }
    bool FontUnderline() const override { return font_.underline(); }
    void SetFontUnderline(bool value) override { font_.setUnderline(value); }
    int DrawWidth() const override { return drawWidth_; }
    void SetDrawWidth(int value) override;
    int DrawStyle() const override { return drawStyle_; }
    void SetDrawStyle(int value) override { drawStyle_ = value; }
    int DrawMode() const override { return drawMode_; }
    void SetDrawMode(int value) override { drawMode_ = value; }
    double ScaleWidth() const override { return scaleWidth_; }
    void SetScaleWidth(double value) override;
    double ScaleHeight() const override { return scaleHeight_; }
    void SetScaleHeight(double value) override;
    int ScaleMode() const override { return scaleMode_; }
    void SetScaleMode(int value) override { scaleMode_ = value; }
    double PaperWidth() const override { return paperWidth_; }
    void SetPaperWidth(double value) override;
    double PaperHeight() const override { return paperHeight_; }
    void SetPaperHeight(double value) override;

protected:
    // Protected, so only derived surfaces construct it; the constructor sets the 9-point font.
    SurfaceState();

    double currentX_ = 0;
    double currentY_ = 0;
    QColor backColor_ = Qt::white;
    QColor foreColor_ = Qt::black;
    QColor containerColor_ = Qt::white;
    QFont font_;
    int drawWidth_ = 1;
    int drawStyle_ = 0;
    int drawMode_ = 13;
    // Scale and paper start with the same width and height, so one scale unit is one paper unit
    // until either is set.
    double scaleWidth_ = 11907;
    double scaleHeight_ = 16832;
    int scaleMode_ = 1;  // twips
    double paperWidth_ = 11907;
    double paperHeight_ = 16832;
};

}  // namespace olvaster
