/*
 * Implements a surface by appending one DrawOp per call to a shared Recording instead of drawing.
 * Each op carries the font, colour, page and document number current at the call. The pen moves
 * the way Print and Line move it, so later checks can test positions. A message set with
 * FailOnNextDraw is checked at the start of the drawing calls and NewPage, and it makes exactly
 * one of them throw PrintError.
 */
#include "library/RecordingSurface.h"

namespace olvaster {

// The recording is held by shared pointer so that holders of Shared() can keep it after the
// surface is destroyed.
RecordingSurface::RecordingSurface(bool printer) : rec_(std::make_shared<Recording>()), printer_(printer) {}

// The message is cleared before the throw, so only the next checked call fails.
void RecordingSurface::CheckFail() {
    if (failWith_.isEmpty()) return;
    const QString message = failWith_;
    failWith_.clear();
    throw PrintError(message.toStdString());
}

// The returned reference points into the vector and stays valid only until the next op is
// appended, so callers fill in coordinates right away.
DrawOp& RecordingSurface::Record(DrawOp::Kind kind) {
    DrawOp op;
    op.kind = kind;
    op.fontName = font_.family();
    op.fontSize = font_.pointSizeF();
    op.bold = font_.bold();
    op.underline = font_.underline();
    op.color = foreColor_;
    op.page = page_;
    op.doc = doc_;
    rec_->ops.push_back(op);
    return rec_->ops.back();
}

void RecordingSurface::StartDoc(double zoom, double paperWidth, double paperHeight) {
    ++doc_;
    page_ = 1;
    rec_->orientationAtStartDoc.push_back(orientation_);
    if (!printer_) {
        // On a preview the paper grows by the zoom while the scale keeps the unzoomed size: zoom 2
        // and width 11907 give paper 23814 and scale 11907. A printer keeps its own sizes. The
        // orientation at each start is logged in call order.
        paperHeight_ = zoom * paperHeight;
        paperWidth_ = zoom * paperWidth;
        scaleWidth_ = paperWidth;
        scaleHeight_ = paperHeight;
        currentX_ = currentY_ = 0;
    }
    DrawOp& op = Record(DrawOp::StartDoc);
    op.x1 = zoom;
    op.x2 = paperWidth;
    op.y2 = paperHeight;
}

void RecordingSurface::Cls() {
    Record(DrawOp::Cls);
    currentX_ = currentY_ = 0;
}

void RecordingSurface::NewPage() {
    CheckFail();
    // Only a printer counts pages, so on a preview every op stays on page 1.
    if (printer_) ++page_;
    Record(DrawOp::NewPage);
    currentX_ = currentY_ = 0;
}

void RecordingSurface::EndDoc() {
    Record(DrawOp::EndDoc);
}
void RecordingSurface::KillDoc() {
    Record(DrawOp::KillDoc);
}

void RecordingSurface::Pset(double x, double y, const QColor& color) {
    CheckFail();
    DrawOp& op = Record(DrawOp::Point);
    op.x1 = x;
    op.y1 = y;
    op.color = color;
}

void RecordingSurface::Print(const QString& text) {
    CheckFail();
    DrawOp& op = Record(DrawOp::Text);
    op.x1 = currentX_;
    op.y1 = currentY_;
    op.text = text;
    // Printing acts as a line feed: the pen returns to x 0 and drops by the text's height.
    currentX_ = 0;
    currentY_ += TextHeight(text);
}

void RecordingSurface::Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    CheckFail();
    DrawOp& op = Record(DrawOp::Line);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color.value_or(foreColor_);
    // Line leaves the pen at its end point, while Box and Circle do not move it.
    currentX_ = x2;
    currentY_ = y2;
}

void RecordingSurface::Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    CheckFail();
    DrawOp& op = Record(DrawOp::Box);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color.value_or(foreColor_);
}

void RecordingSurface::FilledBox(double x1, double y1, double x2, double y2, const QColor& color) {
    CheckFail();
    DrawOp& op = Record(DrawOp::FilledBox);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
}

void RecordingSurface::Circle(double x, double y, double radius, const std::optional<QColor>& color) {
    CheckFail();
    DrawOp& op = Record(DrawOp::Circle);
    op.x1 = x;
    op.y1 = y;
    // The radius is stored in x2.
    op.x2 = radius;
    op.color = color.value_or(foreColor_);
}

void RecordingSurface::PaintPicture(const QImage& picture, double left, double top, double width,
                                    double height) {
    CheckFail();
    // A null image fails even without an injected failure. The op records only the placed
    // rectangle, not the image itself.
    if (picture.isNull()) throw PrintError("没有图片");
    DrawOp& op = Record(DrawOp::Picture);
    op.x1 = left;
    op.y1 = top;
    op.x2 = left + width;
    op.y2 = top + height;
}

double RecordingSurface::ModelWidth(const QString& text, double pointSize) {
    double ems = 0;
    // For example, "Ab中" at 10 pt is 0.5 + 0.5 + 1 = 2 em, and 2 × 10 × 20 gives 400 twips.
    for (const QChar ch : text) ems += ch.unicode() < 0x80 ? 0.5 : 1.0;
    return ems * pointSize * 20;
}

double RecordingSurface::TextWidth(const QString& text) const {
    return ModelWidth(text, font_.pointSizeF());
}

double RecordingSurface::TextHeight(const QString& text) const {
    // Height is counted per line: "a\nb" at 10 pt is 2 × 240 = 480. An empty string still counts
    // as one line.
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return ModelHeight(font_.pointSizeF()) * lines;
}

std::vector<DrawOp> Recording::Of(DrawOp::Kind kind, int page) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : this->ops)
        if (op.kind == kind && (page < 0 || op.page == page)) out.push_back(op);
    return out;
}

const DrawOp* Recording::FindText(const QString& text, int page) const {
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Text && op.text == text && (page < 0 || op.page == page)) return &op;
    return nullptr;
}

int Recording::Count(DrawOp::Kind kind) const {
    int n = 0;
    for (const DrawOp& op : ops) n += op.kind == kind;
    return n;
}

}  // namespace olvaster
