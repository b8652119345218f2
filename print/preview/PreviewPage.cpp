/*
 * Implements the preview's page as a widget that keeps everything drawn in a QImage of its inner
 * area. Drawing methods map page units to image pixels through the scale and the image size, paint
 * into the image and update the page position. paintEvent only copies the image onto the widget,
 * with a one-pixel frame when borderStyle is 1. SetOuterSize must be called before drawing, since
 * a null image makes each drawing call a no-op.
 */
#include "preview/PreviewPage.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <stdexcept>

#include "ui/Guard.h"

namespace brisquel {

namespace {

// A kept image larger than this cannot be previewed; the caller gets an error instead of an
// allocation the machine cannot afford.
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

// drawStyle values outside 1 to 5, including 6, draw solid lines.
Qt::PenStyle PenStyleOf(int drawStyle) {
    switch (drawStyle) {
        case 1:
            return Qt::DashLine;
        case 2:
            return Qt::DotLine;
        case 3:
            return Qt::DashDotLine;
        case 4:
            return Qt::DashDotDotLine;
        case 5:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

// Every other drawMode, including the default of 13, paints the source over the destination.
QPainter::CompositionMode CompositionOf(int drawMode) {
    switch (drawMode) {
        case 4:
            return QPainter::RasterOp_NotSource;
        case 6:
            return QPainter::RasterOp_NotDestination;
        case 7:
            return QPainter::RasterOp_SourceXorDestination;
        case 9:
            return QPainter::RasterOp_SourceAndDestination;
        case 15:
            return QPainter::RasterOp_SourceOrDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

}  // namespace

// paintEvent covers every pixel of the widget, so Qt need not clear it first.
PreviewPage::PreviewPage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    pageFont = font();
}

void PreviewPage::CheckSize(int widthPx, int heightPx) {
    // Sizes of 0 or less count as 1. The product is taken in 64 bits, so two large ints cannot
    // overflow before the limit check.
    if (static_cast<qint64>(std::max(1, widthPx)) * std::max(1, heightPx) > kMaxImagePixels)
        throw std::runtime_error("页面太大, 无法预览");
}

void PreviewPage::SetOuterSize(int widthPx, int heightPx) {
    // The image is the area inside the border; an outer size of 100 x 50 with a border gives a 98
    // x 48 image.
    const int w = std::max(1, widthPx - 2 * Border());
    const int h = std::max(1, heightPx - 2 * Border());
    CheckSize(w, h);
    // A new image is allocated only when the size changes; otherwise the drawing is kept as it is.
    if (image_.width() != w || image_.height() != h) {
        QImage next(w, h, QImage::Format_RGB32);
        if (next.isNull()) throw std::runtime_error("页面太大, 无法预览");
        next.fill(background);
        // Stores the screen resolution in the image (96 dpi gives qRound(3779.5) = 3780 dots per
        // metre), so fonts measured against the image get the same pixel sizes as on screen.
        const int dpm = qRound(logicalDpiX() / 0.0254);
        next.setDotsPerMeterX(dpm);
        next.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        // Old content is copied at the top-left corner, so whatever overlaps the new size
        // survives.
        if (!image_.isNull()) {
            QPainter p(&next);
            p.drawImage(0, 0, image_);
        }
        image_ = next;
    }
    resize(widthPx, heightPx);
    update();
}

void PreviewPage::SetScale(double width, double height) {
    if (!(width > 0) || !(height > 0)) throw std::invalid_argument("Invalid property value");
    scaleWidth_ = width;
    scaleHeight_ = height;
}

double PreviewPage::UnitsPerPixelX() const {
    // Page units per image pixel, for example 11907 units over 794 pixels is about 15. With no
    // image, 1 is used, so coordinates pass through unscaled.
    return image_.isNull() ? 1 : scaleWidth_ / image_.width();
}
double PreviewPage::UnitsPerPixelY() const {
    return image_.isNull() ? 1 : scaleHeight_ / image_.height();
}

QPointF PreviewPage::Map(double x, double y) const {
    return {x / UnitsPerPixelX(), y / UnitsPerPixelY()};
}

QFont PreviewPage::DeviceFont() const {
    return pageFont;
}

bool PreviewPage::BeginPaint(QPainter& p, const QColor& color) const {
    // The painter is inactive when the image is null; callers then draw nothing and leave the
    // current position unchanged.
    if (!p.isActive()) return false;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(CompositionOf(drawMode));
    // The pen is at least 1 pixel wide with flat caps, so line ends stop exactly at their
    // endpoints.
    QPen pen(color, std::max(1, drawWidth), PenStyleOf(drawStyle));
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    return true;
}

void PreviewPage::Clear() {
    if (!image_.isNull()) image_.fill(background);
    // Clearing also returns the text position to the top-left corner.
    currentX = 0;
    currentY = 0;
    update();
}

void PreviewPage::Point(double x, double y, const QColor& color) {
    QPainter p(&image_);
    if (!BeginPaint(p, color)) return;
    const QPointF c = Map(x, y);
    const double d = std::max(1, drawWidth);
    // A point is a square of drawWidth pixels centred on the mapped position.
    p.fillRect(QRectF(c.x() - (d - 1) / 2, c.y() - (d - 1) / 2, d, d), color);
    currentX = x;
    currentY = y;
    update();
}

void PreviewPage::Line(double x1, double y1, double x2, double y2, const QColor& color) {
    QPainter p(&image_);
    if (!BeginPaint(p, color)) return;
    p.drawLine(Map(x1, y1), Map(x2, y2));
    currentX = x2;
    currentY = y2;
    update();
}

void PreviewPage::Rect(double x1, double y1, double x2, double y2, const QColor& color, bool filled) {
    QPainter p(&image_);
    if (!BeginPaint(p, color)) return;
    const QRectF r = QRectF(Map(x1, y1), Map(x2, y2)).normalized();
    // A filled rectangle is filled and then also outlined with the current pen.
    if (filled) p.fillRect(r, color);
    p.drawRect(r);
    currentX = x2;
    currentY = y2;
    update();
}

void PreviewPage::Circle(double x, double y, double radius, const QColor& color) {
    QPainter p(&image_);
    if (!BeginPaint(p, color)) return;
    // The radius is converted with the horizontal scale only, so the circle stays round in pixels
    // even when the two scales differ.
    const double r = radius / UnitsPerPixelX();
    p.drawEllipse(Map(x, y), r, r);
    currentX = x;
    currentY = y;
    update();
}

void PreviewPage::Text(const QString& text) {
    {
        QPainter p(&image_);
        if (BeginPaint(p, foreground)) {
            p.setFont(DeviceFont());
            const QFontMetricsF fm(DeviceFont(), &image_);
            const QPointF at = Map(currentX, currentY);
            // currentY is the top of the text: the baseline lies one ascent below it.
            p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
        }
    }
    // Like a line of printed text, the next text starts at the left edge, one text height lower.
    currentX = 0;
    currentY += TextHeight(text);
    update();
}

void PreviewPage::Picture(const QImage& image, double left, double top, double width, double height) {
    if (image.isNull()) throw std::invalid_argument("Object doesn't support this property or method");
    QPainter p(&image_);
    if (!p.isActive()) return;
    p.drawImage(QRectF(Map(left, top), Map(left + width, top + height)).normalized(), image);
    update();
}

double PreviewPage::TextWidth(const QString& text) const {
    const QFontMetricsF fm(DeviceFont(), image_.isNull() ? nullptr : &image_);
    return fm.horizontalAdvance(text) * UnitsPerPixelX();
}

double PreviewPage::TextHeight(const QString& text) const {
    const QFontMetricsF fm(DeviceFont(), image_.isNull() ? nullptr : &image_);
    // Counts lines by newlines, so "a\nb" measures as 2 lines.
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return fm.height() * lines * UnitsPerPixelY();
}

void PreviewPage::paintEvent(QPaintEvent*) try {
    QPainter p(this);
    const int b = Border();
    if (b) {
        p.setPen(Qt::black);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    p.drawImage(b, b, image_);
} catch (...) {
    ui::TellUnhandled();
}

void PreviewPage::mouseReleaseEvent(QMouseEvent* event) try {
    // Clicked is emitted only when the left button is released inside the page.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
} catch (...) {
    ui::TellUnhandled();
}

}  // namespace brisquel
