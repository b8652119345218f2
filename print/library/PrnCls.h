#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace olvaster {

class DrawSurface;

// The output layer: one set of drawing operations and properties that works on the printer or on the
// preview control, so a page is drawn once and either printed or shown. Coordinates are twips on both.
// On the preview every font size set is multiplied by the zoom and every size read divided by it.
// Failures of the target go back to the caller.
class PrnCls {
public:
    void NewLine();
    void NewLineBG(float TSpace);
    void CenterPrn(double LeftArea);
    void PrintSetPsize(const QString& PStr, double x, double y);
    void PrintInit(DrawSurface* objtoprinton);
    void PrintStartDoc(DrawSurface* ObjPrn, double zmratio);
    void PrintSet(double X, double Y, const QColor& color);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    void PrintPrint(const QString& PrintVar);
    void PrintLine(double bLeft0, double bTop0, double bLeft1, double bTop1);
    void PrintBox(double bLeft, double bTop, double bLeft1, double bTop1);
    void PrintFilledBox(double bLeft, double bTop, double bLeft1, double bTop1, const QColor& color);
    void PrintCircle(double bLeft, double bTop, double bRadius);
    void NewPage();
    void PrintPicture(const QImage& picture, double pLeft, double pTop, double pWidth, double pHeight);
    void EndDoc();
    // Cancels an open printer document.
    void KillDoc();

    double CurrentX() const;
    void SetCurrentX(double value);
    double CurrentY() const;
    void SetCurrentY(double value);
    QColor BackColor() const;
    void SetBackColor(const QColor& value);
    QColor ForeColor() const;
    void SetForeColor(const QColor& value);
    QColor ContainerColor() const;
    void SetContainerColor(const QColor& value);
    QFont Font() const;
    void SetFont(const QFont& value);
    void SetFontName(const QString& value);
    double FontSize() const;
    void SetFontSize(double value);
    bool FontBold() const;
    void SetFontBold(bool value);
    bool FontItalic() const;
    void SetFontItalic(bool value);
    bool FontStrikethru() const;
    void SetFontStrikethru(bool value);
    bool FontUnderline() const;
    void SetFontUnderline(bool value);
    int DrawWidth() const;
    void SetDrawWidth(int value);
    int DrawStyle() const;
    void SetDrawStyle(int value);
    int DrawMode() const;
    void SetDrawMode(int value);
    double PaperHeight() const;
    double PaperWidth() const;
    int ScaleMode() const;
    void SetScaleMode(int value);

    // One table cell whose top-left corner is the current position; leaves the pen at its top-right
    // corner. str1 is shortened from the right until it fits len1 (when len1 > 0). Bord holds one digit
    // per side (left, top, right, bottom): the side's line width, 0 for none.
    void BoxOut(QString& str1, double len1, const QString& A1, double TSpace, const QString& Bord);
    // The same cell with a full rectangle of line width 1.
    void BoxOutA(QString& str1, double len1, const QString& A1, double TSpace);

    DrawSurface* Target() const { return Target_; }
    bool IsPrinter() const { return IsPrinter_; }
    double PaperW() const { return PaperW_; }
    double PaperH() const { return PaperH_; }

private:
    DrawSurface& T() const;
    double Zoom() const { return ZoomRatio_ > 0 ? ZoomRatio_ : 1; }
    void CellText(QString& str1, double len1, const QString& A1, double TSpace, double x1, double y1,
                  bool anyCase);

    DrawSurface* Target_ = nullptr;
    bool IsPrinter_ = false;
    double ZoomRatio_ = 0;
    double PaperW_ = 0;
    double PaperH_ = 0;
    double XPos_ = 0;
    double YPos_ = 0;
    double CellGap_ = 0;
};

}  // namespace olvaster
