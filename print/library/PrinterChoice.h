#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace olvaster {

class DrawSurface;

// What a print job asks of the printer: the stored printer position (text, empty when none was
// chosen) and the layout's paper in millimetres, portrait.
struct PrinterRequest {
    QString printerIndex;
    double paperWidthMm = 210;
    double paperHeightMm = 297;
    QWidget* parent = nullptr;
};

// Opens the printer for a job: the printer the layout names when it exists, else the system's default
// printer; where no printer exists, a PDF file the user picks. Returns nullptr when the user cancels the
// choice of file. Throws PrintError when the printer cannot be used.
std::unique_ptr<DrawSurface> OpenPrinter(const PrinterRequest& request);

// A printer that writes the job to a PDF file with the request's paper (what OpenPrinter uses where no
// printer exists).
std::unique_ptr<DrawSurface> OpenPdfFile(const QString& path, const PrinterRequest& request);

// Seams: replace how printers are opened (tests record or print to a file) and how the PDF file is
// picked. An empty function restores the default.
using PrinterOpener = std::function<std::unique_ptr<DrawSurface>(const PrinterRequest&)>;
void SetPrinterOpener(PrinterOpener opener);
using PdfPathChooser = std::function<QString(QWidget* parent)>;
void SetPdfPathChooser(PdfPathChooser chooser);

// The printers installed on the computer, in the system's order (the settings dialog lists them).
QStringList InstalledPrinters();

}  // namespace olvaster
