#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QVariantMap>
#include <QWidget>

#include "preview/PreviewGeometry.h"

class QScrollBar;

namespace brisquel {
class PreviewPage;
class PreviewViewport;
}  // namespace brisquel

// The preview control (programmatic identifier "Tovrek.preview"): one page at a chosen zoom inside a
// scrollable viewport, with a drop shadow along the page's right and bottom edges. Drawing members and
// drawing properties work on the page in paper units (twips of the paper), drawn as large as the zoom
// says; font sizes are screen points and DrawWidth screen pixels. Members that fail throw
// std::exception (invalid sizes or scales, a picture that is missing), and the control shows nothing.
class preview : public QWidget {
    Q_OBJECT
public:
    explicit preview(QWidget* parent = nullptr);
    ~preview() override;

    // Drawing members.
    void PsetA(double X, double Y, const QColor& color);
    double TextWidth(const QString& str) const;
    double TextHeight(const QString& str) const;
    void PaintPicture(const QImage& pic, double pLeft, double pTop, double pWidth, double pHeight);
    void Refresh();
    void StartDoc(double zm, double Pw, double Ph);
    void CircleA(double bLeft, double bTop, double bRadius);
    void PrintA(const QString& PrintVar);
    void BoxA(double bLeft, double bTop, double bLeft1, double bTop1);
    void BoxF(double bLeft, double bTop, double bLeft1, double bTop1, const QColor& color);
    void LineA(double bLeft, double bTop, double bLeft1, double bTop1);
    void Cls();

    // Properties.
    int DrawWidth() const;
    void SetDrawWidth(int value);
    double CurrentX() const;
    void SetCurrentX(double value);
    double CurrentY() const;
    void SetCurrentY(double value);
    QColor ContainerColor() const { return containerColor_; }
    void SetContainerColor(const QColor& value);
    QColor BackColor() const { return viewportColor_; }
    void SetBackColor(const QColor& value);
    QColor ForeColor() const;
    void SetForeColor(const QColor& value);
    QFont Font() const;
    void SetFont(const QFont& value);
    QString FontName() const;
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
    QPixmap MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(const QPixmap& value);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int value);
    double PaperWidth() const;
    void SetPaperWidth(double value);
    double PaperHeight() const;
    void SetPaperHeight(double value);
    double ScaleWidth() const;
    void SetScaleWidth(double value);
    double ScaleHeight() const;
    void SetScaleHeight(double value);
    int DrawStyle() const;
    void SetDrawStyle(int value);
    int DrawMode() const;
    void SetDrawMode(int value);

    // Stored properties: the container's property bag. A key that is missing takes its default; a
    // value equal to its default is not written.
    void ReadProperties(const QVariantMap& bag);
    void WriteProperties(QVariantMap& bag) const;

    // Read-only views for the host and for checks.
    const brisquel::PreviewGeometry& Geometry() const { return geometry_; }
    const QImage& PageImage() const;
    double TwipsPerPixel() const { return twipsPerPixel_; }

signals:
    void Click();
    // Declared for hosts that connect them; the control never raises them.
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);
    void MouseDown(short Button, short Shift, float X, float Y);
    // Every property write notifies the container under the property's name.
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplyGeometry();
    void OnHScroll(int value);
    void OnVScroll(int value);
    int Px(double twips) const;
    void ApplyCursor();

    brisquel::PreviewGeometry geometry_;
    brisquel::PreviewViewport* outp_;
    brisquel::PreviewPage* dc_;
    QScrollBar* hs1_;
    QScrollBar* vs1_;
    QColor containerColor_;
    QColor viewportColor_;
    QPixmap mouseIcon_;
    int mousePointer_ = 0;
    int backStyle_ = 1;
    double twipsPerPixel_ = 15;
    bool applying_ = false;
};
