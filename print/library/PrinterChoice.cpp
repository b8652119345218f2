/*
 * Chooses and opens the print target for a job. OpenPrinter uses an installed opener when there is
 * one. Otherwise OpenDefault picks a printer in this order: the stored position, then the system
 * default, then the first installed printer, and wraps it in a PrinterSurface. With no printer at
 * all, it asks for a PDF path and opens a full-page PDF with the request's paper size.
 */
#include "library/PrinterChoice.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "library/PrinterSurface.h"
#include "vbrt/Vb.h"

namespace olvaster {

namespace {

PrinterOpener& Opener() {
    static PrinterOpener opener;
    return opener;
}

PdfPathChooser& Chooser() {
    static PdfPathChooser chooser;
    return chooser;
}

QString ChoosePdfPath(QWidget* parent) {
    if (Chooser()) return Chooser()(parent);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("打印到文件"), QString(),
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

std::unique_ptr<DrawSurface> OpenDefault(const PrinterRequest& request) {
    const QStringList names = InstalledPrinters();
    QPrinterInfo chosen;
    const QString index = request.printerIndex.trimmed();
    if (!index.isEmpty()) {
        // The cast truncates the number, so a value of 1.7 picks the second name. A negative
        // position, or one at or past the printer count, leaves chosen null and falls back to the
        // default.
        const double n = vb::Val(index);
        if (n >= 0 && n < names.size()) chosen = QPrinterInfo::printerInfo(names.at(static_cast<int>(n)));
    }
    if (chosen.isNull()) chosen = QPrinterInfo::defaultPrinter();
    // The first installed printer is used only when the system reports no default printer.
    if (chosen.isNull() && !names.isEmpty()) chosen = QPrinterInfo::printerInfo(names.first());

    if (!chosen.isNull()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(chosen.printerName());
        // The name may be set but still not lead to a usable printer, and that case throws a
        // PrintError naming the printer.
        if (!printer->isValid())
            throw PrintError(QStringLiteral("打印机 %1 不可用").arg(chosen.printerName()).toStdString());
        return std::make_unique<PrinterSurface>(std::move(printer));
    }

    QString path = ChoosePdfPath(request.parent);
    // An empty path means the user cancelled the file choice, so no surface is returned.
    if (path.isEmpty()) return nullptr;
    // A name without a suffix gains one, so "report" becomes "report.pdf", while "report.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    return OpenPdfFile(path, request);
}

}  // namespace

std::unique_ptr<DrawSurface> OpenPdfFile(const QString& path, const PrinterRequest& request) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // A file has no paper of its own: it takes the layout's, and positions count from the paper's corner.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // FuzzyMatch lets a size close to a standard paper be taken as that paper, for example 210 ×
    // 297 as A4.
    printer->setPageSize(QPageSize(QSizeF(request.paperWidthMm, request.paperHeightMm), QPageSize::Millimeter,
                                   QString(), QPageSize::FuzzyMatch));
    return std::make_unique<PrinterSurface>(std::move(printer));
}

QStringList InstalledPrinters() {
    return QPrinterInfo::availablePrinterNames();
}

std::unique_ptr<DrawSurface> OpenPrinter(const PrinterRequest& request) {
    // An installed opener replaces the whole choice, including the PDF fallback.
    if (Opener()) return Opener()(request);
    return OpenDefault(request);
}

void SetPrinterOpener(PrinterOpener opener) {
    Opener() = std::move(opener);
}
void SetPdfPathChooser(PdfPathChooser chooser) {
    Chooser() = std::move(chooser);
}

}  // namespace olvaster
