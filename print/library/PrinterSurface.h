#pragma once

#include <QPainter>
#include <memory>

#include "library/SurfaceState.h"

class QPrinter;
namespace ui {
class ScratchFile;
}

namespace olvaster {

// The drawing interface over a Qt printer (a system printer or a PDF file). One document holds every
// page of a job: the document opens with the first drawing after StartDoc, NewPage starts the next
// page and EndDoc sends the document. Coordinates are twips from the printable area's corner (from the
// paper's corner on a PDF file). A printout to a file is written beside it and takes its name only when
// it is whole: a failed one leaves no file of its own and the file that was there before as it was.
class PrinterSurface : public SurfaceState {
public:
    explicit PrinterSurface(std::unique_ptr<QPrinter> printer);
    ~PrinterSurface() override;

    bool IsPrinter() const override { return true; }
    void StartDoc(double zoom, double paperWidth, double paperHeight) override;
    void Cls() override {}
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
    double ScaleWidth() const override;
    double ScaleHeight() const override;

    QPageLayout::Orientation Orientation() const override;
    void SetOrientation(QPageLayout::Orientation value) override;
    QPageSize PaperSize() const override;
    void SetPaperSize(const QPageSize& value) override;

    QPrinter* Printer() const { return printer_.get(); }
    int PagesSent() const { return pagesSent_; }

    // Whether a printout written to `path` is there whole: not empty, and a PDF with its end marker.
    static bool FileComplete(const QString& path, bool pdf);

private:
    double K() const;  // device pixels per twip
    QPointF Map(double x, double y) const { return {x * K(), y * K()}; }
    QPainter& Painter(const QColor& penColor);
    // Sends the document to the file the user chose; throws the file text when it is not there whole.
    void FinishFile();
    // Ends an open document and removes what this printout wrote.
    void Abandon();
    // Throws the file text with the system's reason err (0: none known).
    [[noreturn]] void FailFile(int err);
    // The reason a file written through the printer came out short, asked before it is removed.
    int ShortReason() const;

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    int pagesSent_ = 0;
    bool begun_ = false;
    QString target_;   // the file the user chose (empty when printing on paper)
    QString writing_;  // the file being written beside it, until it takes target_'s name
    std::unique_ptr<ui::ScratchFile> scratch_;  // writing_, locked while this printout writes it
};

}  // namespace olvaster
