#pragma once

#include <memory>
#include <vector>

#include "library/SurfaceState.h"

namespace olvaster {

// One call recorded by the recording surface.
struct DrawOp {
    enum Kind { StartDoc, Cls, NewPage, EndDoc, KillDoc, Text, Line, Box, FilledBox, Circle, Point, Picture };
    Kind kind = Text;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool underline = false;
    QColor color;
    int page = 0;  // printer: page within the document, from 1; preview: 1 after StartDoc
    int doc = 0;   // number of StartDoc calls so far
};

// What a recording surface recorded; it outlives the surface (a printer goes with its report window).
struct Recording {
    std::vector<DrawOp> ops;
    std::vector<QPageLayout::Orientation> orientationAtStartDoc;

    std::vector<DrawOp> Of(DrawOp::Kind kind, int page = -1) const;
    std::vector<DrawOp> Texts(int page = -1) const { return Of(DrawOp::Text, page); }
    std::vector<DrawOp> Lines(int page = -1) const { return Of(DrawOp::Line, page); }
    const DrawOp* FindText(const QString& text, int page = -1) const;
    int Count(DrawOp::Kind kind) const;
};

// A drawing surface that records every call instead of drawing, so reports can be checked by their
// positions. It plays a printer or a preview. Text metrics follow a fixed model: a character below
// U+0080 is half an em wide, any other a full em (one em = the font size in points x 20 twips), and a
// line is 1.2 em high.
class RecordingSurface : public SurfaceState {
public:
    explicit RecordingSurface(bool printer);

    bool IsPrinter() const override { return printer_; }
    void StartDoc(double zoom, double paperWidth, double paperHeight) override;
    void Cls() override;
    void NewPage() override;
    void EndDoc() override;
    void KillDoc() override;
    void Pset(double x, double y, const QColor& color) override;
    void Print(const QString& text) override;
    void Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) override;
    void Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) override;
    void FilledBox(double x1, double y1, double x2, double y2, const QColor& color) override;
    void Circle(double x, double y, double radius, const std::optional<QColor>& color) override;
    void PaintPicture(const QImage& picture, double left, double top, double width, double height) override;
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;

    QPageLayout::Orientation Orientation() const override { return orientation_; }
    void SetOrientation(QPageLayout::Orientation value) override { orientation_ = value; }
    QPageSize PaperSize() const override { return paperSize_; }
    void SetPaperSize(const QPageSize& value) override { paperSize_ = value; }

    // Makes the next drawing call throw, to exercise the failure path.
    void FailOnNextDraw(const QString& message) { failWith_ = message; }

    const std::shared_ptr<Recording>& Shared() const { return rec_; }
    std::vector<DrawOp>& Ops() { return rec_->ops; }
    std::vector<DrawOp> Of(DrawOp::Kind kind, int page = -1) const { return rec_->Of(kind, page); }
    std::vector<DrawOp> Texts(int page = -1) const { return rec_->Texts(page); }
    std::vector<DrawOp> Lines(int page = -1) const { return rec_->Lines(page); }
    const DrawOp* FindText(const QString& text, int page = -1) const { return rec_->FindText(text, page); }
    int Count(DrawOp::Kind kind) const { return rec_->Count(kind); }

    // Metrics of the model, for a font size in points.
    static double ModelWidth(const QString& text, double pointSize);
    static double ModelHeight(double pointSize) { return pointSize * 24; }

private:
    DrawOp& Record(DrawOp::Kind kind);
    void CheckFail();

    std::shared_ptr<Recording> rec_;
    bool printer_;
    int page_ = 0;
    int doc_ = 0;
    QString failWith_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QPageSize paperSize_{QPageSize::A4};
};

}  // namespace olvaster
