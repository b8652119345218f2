#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

namespace brisquel {

// The page of the preview control: a surface that keeps its drawn image while it is moved, covered or
// scrolled. Drawing coordinates are page units (the scale set by StartDoc); font sizes are screen points
// and the line width is in screen pixels.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent);

    // Outer size in pixels; the kept image is the inner area (inside the border) and keeps what it
    // holds where it overlaps the new size.
    void SetOuterSize(int widthPx, int heightPx);
    // Throws when a page of this outer size cannot be kept as an image.
    static void CheckSize(int widthPx, int heightPx);
    void SetScale(double width, double height);
    double ScaleWidth() const { return scaleWidth_; }
    double ScaleHeight() const { return scaleHeight_; }

    void Clear();
    void Point(double x, double y, const QColor& color);
    void Line(double x1, double y1, double x2, double y2, const QColor& color);
    void Rect(double x1, double y1, double x2, double y2, const QColor& color, bool filled);
    void Circle(double x, double y, double radius, const QColor& color);
    void Text(const QString& text);
    void Picture(const QImage& image, double left, double top, double width, double height);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    QColor background = Qt::white;
    QColor foreground = Qt::black;
    QFont pageFont;
    int drawWidth = 1;
    int drawStyle = 0;
    int drawMode = 13;
    int borderStyle = 1;
    double currentX = 0;
    double currentY = 0;

    const QImage& Image() const { return image_; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF Map(double x, double y) const;
    double UnitsPerPixelX() const;
    double UnitsPerPixelY() const;
    QFont DeviceFont() const;
    bool BeginPaint(class QPainter& p, const QColor& color) const;
    int Border() const { return borderStyle == 1 ? 1 : 0; }

    QImage image_;
    double scaleWidth_ = 11907;
    double scaleHeight_ = 16832;
};

}  // namespace brisquel
