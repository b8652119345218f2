#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <optional>
#include <stdexcept>

namespace olvaster {

// A failure while drawing or printing; its text is shown to the user after "抱歉!…未成功".
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The drawing interface the output layer works on: the members it calls on the printer or, by name,
// on the preview control. Coordinates are twips of the page. A member that fails throws.
class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    virtual bool IsPrinter() const = 0;

    // Document. On the preview StartDoc begins a page at a zoom; on the printer it opens the document.
    virtual void StartDoc(double zoom, double paperWidth, double paperHeight) = 0;
    virtual void Cls() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void KillDoc() = 0;

    // Drawing. A colour of nullopt draws in ForeColor.
    virtual void Pset(double x, double y, const QColor& color) = 0;
    // Writes the text with its top-left corner at the current position, then moves to the next line.
    virtual void Print(const QString& text) = 0;
    virtual void Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) = 0;
    virtual void Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) = 0;
    virtual void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) = 0;
    virtual void Circle(double x, double y, double radius, const std::optional<QColor>& color) = 0;
    virtual void PaintPicture(const QImage& picture, double left, double top, double width,
                              double height) = 0;
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0;

    // Properties.
    virtual double CurrentX() const = 0;
    virtual void SetCurrentX(double value) = 0;
    virtual double CurrentY() const = 0;
    virtual void SetCurrentY(double value) = 0;
    virtual QColor BackColor() const = 0;
    virtual void SetBackColor(const QColor& value) = 0;
    virtual QColor ForeColor() const = 0;
    virtual void SetForeColor(const QColor& value) = 0;
    virtual QColor ContainerColor() const = 0;
    virtual void SetContainerColor(const QColor& value) = 0;
    virtual QFont Font() const = 0;
    virtual void SetFont(const QFont& value) = 0;
    virtual void SetFontName(const QString& value) = 0;
    virtual double FontSize() const = 0;
    virtual void SetFontSize(double value) = 0;
    virtual bool FontBold() const = 0;
    virtual void SetFontBold(bool value) = 0;
    virtual bool FontItalic() const = 0;
    virtual void SetFontItalic(bool value) = 0;
    virtual bool FontStrikethru() const = 0;
    virtual void SetFontStrikethru(bool value) = 0;
    virtual bool FontUnderline() const = 0;
    virtual void SetFontUnderline(bool value) = 0;
    virtual int DrawWidth() const = 0;
    virtual void SetDrawWidth(int value) = 0;
    virtual int DrawStyle() const = 0;
    virtual void SetDrawStyle(int value) = 0;
    virtual int DrawMode() const = 0;
    virtual void SetDrawMode(int value) = 0;
    virtual double ScaleWidth() const = 0;
    virtual void SetScaleWidth(double value) = 0;
    virtual double ScaleHeight() const = 0;
    virtual void SetScaleHeight(double value) = 0;
    virtual int ScaleMode() const = 0;
    virtual void SetScaleMode(int value) = 0;
    virtual double PaperWidth() const = 0;
    virtual void SetPaperWidth(double value) = 0;
    virtual double PaperHeight() const = 0;
    virtual void SetPaperHeight(double value) = 0;

    // Printer settings the report saves and puts back; a preview has none.
    virtual QPageLayout::Orientation Orientation() const { return QPageLayout::Portrait; }
    virtual void SetOrientation(QPageLayout::Orientation) {}
    virtual QPageSize PaperSize() const { return {}; }
    virtual void SetPaperSize(const QPageSize&) {}
};

}  // namespace olvaster
