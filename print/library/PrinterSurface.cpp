#include "library/PrinterSurface.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>

namespace olvaster {

PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

PrinterSurface::~PrinterSurface() {
    if (painter_.isActive()) {
        printer_->abort();
        painter_.end();
    }
}

double PrinterSurface::K() const {
    return printer_->resolution() / 1440.0;
}

QPainter& PrinterSurface::Painter(const QColor& penColor) {
    if (!painter_.isActive()) {
        if (!painter_.begin(printer_.get())) {
            const QString where =
                printer_->outputFileName().isEmpty() ? printer_->printerName() : printer_->outputFileName();
            throw PrintError(QStringLiteral("无法开始打印: %1").arg(where).toStdString());
        }
        ++pagesSent_;
    }
    QPen pen(penColor, std::max(1, drawWidth_));
    pen.setCapStyle(Qt::FlatCap);
    switch (drawStyle_) {
        case 1:
            pen.setStyle(Qt::DashLine);
            break;
        case 2:
            pen.setStyle(Qt::DotLine);
            break;
        case 3:
            pen.setStyle(Qt::DashDotLine);
            break;
        case 4:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        case 5:
            pen.setStyle(Qt::NoPen);
            break;
        default:
            break;
    }
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    return painter_;
}

void PrinterSurface::StartDoc(double, double, double) {}

void PrinterSurface::NewPage() {
    Painter(foreColor_);
    if (!printer_->newPage()) throw PrintError("打印机无法换页");
    ++pagesSent_;
    currentX_ = 0;
    currentY_ = 0;
}

void PrinterSurface::EndDoc() {
    if (!painter_.isActive()) return;
    const bool ended = painter_.end();
    // A printout to a file is done only when the whole file is on disk: a full disk or a size limit
    // leaves it empty or cut off without the painter noticing.
    const QString file = printer_->outputFileName();
    if (!file.isEmpty() && !FileComplete(file, printer_->outputFormat() == QPrinter::PdfFormat))
        throw PrintError(
            QStringLiteral("文件没有写完整（磁盘空间不足或文件无法写入），打印的内容没有保存：%1")
                .arg(file)
                .toStdString());
    if (!ended) throw PrintError("打印机无法结束打印");
}

bool PrinterSurface::FileComplete(const QString& path, bool pdf) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return false;
    if (!pdf) return true;
    // A PDF ends in its end-of-file marker, followed at most by a line break.
    if (f.size() > 64 && !f.seek(f.size() - 64)) return false;
    return f.readAll().trimmed().endsWith("%%EOF");
}

void PrinterSurface::KillDoc() {
    if (painter_.isActive()) {
        printer_->abort();
        painter_.end();
    }
}

void PrinterSurface::Pset(double x, double y, const QColor& color) {
    QPainter& p = Painter(color);
    const double d = std::max(1, drawWidth_);
    const QPointF c = Map(x, y);
    p.fillRect(QRectF(c.x() - d / 2, c.y() - d / 2, d, d), color);
    currentX_ = x;
    currentY_ = y;
}

void PrinterSurface::Print(const QString& text) {
    QPainter& p = Painter(foreColor_);
    p.setFont(font_);
    const QFontMetricsF fm(font_, printer_.get());
    const QPointF at = Map(currentX_, currentY_);
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    currentX_ = 0;
    currentY_ += TextHeight(text);
}

void PrinterSurface::Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    Painter(color.value_or(foreColor_)).drawLine(Map(x1, y1), Map(x2, y2));
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    Painter(color.value_or(foreColor_)).drawRect(QRectF(Map(x1, y1), Map(x2, y2)).normalized());
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::FilledBox(double x1, double y1, double x2, double y2, const QColor& color) {
    QPainter& p = Painter(color);
    const QRectF r = QRectF(Map(x1, y1), Map(x2, y2)).normalized();
    p.fillRect(r, color);
    p.drawRect(r);
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::Circle(double x, double y, double radius, const std::optional<QColor>& color) {
    Painter(color.value_or(foreColor_)).drawEllipse(Map(x, y), radius * K(), radius * K());
    currentX_ = x;
    currentY_ = y;
}

void PrinterSurface::PaintPicture(const QImage& picture, double left, double top, double width,
                                  double height) {
    if (picture.isNull()) throw PrintError("没有图片");
    Painter(foreColor_)
        .drawImage(QRectF(Map(left, top), Map(left + width, top + height)).normalized(), picture);
}

double PrinterSurface::TextWidth(const QString& text) const {
    return QFontMetricsF(font_, printer_.get()).horizontalAdvance(text) / K();
}

double PrinterSurface::TextHeight(const QString& text) const {
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return QFontMetricsF(font_, printer_.get()).height() * lines / K();
}

double PrinterSurface::ScaleWidth() const {
    return printer_->width() / K();
}
double PrinterSurface::ScaleHeight() const {
    return printer_->height() / K();
}

QPageLayout::Orientation PrinterSurface::Orientation() const {
    return printer_->pageLayout().orientation();
}
void PrinterSurface::SetOrientation(QPageLayout::Orientation value) {
    printer_->setPageOrientation(value);
}
QPageSize PrinterSurface::PaperSize() const {
    return printer_->pageLayout().pageSize();
}
void PrinterSurface::SetPaperSize(const QPageSize& value) {
    if (value.isValid()) printer_->setPageSize(value);
}

}  // namespace olvaster
