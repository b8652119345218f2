/*
 * Draws a job onto a QPrinter, turning twip coordinates into device pixels by the printer's
 * resolution. The document opens lazily in Painter on the first drawing, which is also where
 * output to a file is redirected to a locked scratch file beside the chosen one. NewPage adds
 * pages. EndDoc ends the painter and, for a file, hands over to FinishFile, which checks and syncs
 * the scratch file and renames it onto the chosen name. Each failure runs through Abandon, which
 * discards the output, and then FailFile, which throws. The destructor abandons too, so a job
 * dropped without EndDoc leaves nothing behind.
 */
#include "library/PrinterSurface.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <cerrno>

#include "ui/OwnFiles.h"
#include "ui/ScratchFile.h"
#include "ui/SystemReason.h"

namespace olvaster {

// Only takes ownership of the printer; nothing opens until the first drawing.
PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

PrinterSurface::~PrinterSurface() {
    // After a finished EndDoc the painter is inactive and writing_ is empty, so this does nothing;
    // otherwise it discards the unfinished printout.
    Abandon();
}

double PrinterSurface::K() const {
    // Twips are 1/1440 inch and resolution is in dots per inch. At 1200 dpi, K is about 0.833, so
    // one inch (1440 twips) maps to 1200 pixels.
    return printer_->resolution() / 1440.0;
}

QPainter& PrinterSurface::Painter(const QColor& penColor) {
    // Every drawing passes through here. Only the first call opens the document, and every call
    // resets the pen.
    if (!painter_.isActive()) {
        const QString file = printer_->outputFileName();
        // Paper printing has no output file name, so it skips the scratch file entirely.
        if (!file.isEmpty()) {
            target_ = file;
            // Never onto the program's own files (the database, the settings that hold its key).
            const QString refused = ui::RefuseOwnFile(target_);
            if (!refused.isEmpty()) throw PrintError(refused.toStdString());
            const QString destination = ui::FileBehind(target_);
            // A file the user may not write (or nobody may: read-only for the superuser too) is not replaced
            // behind his back through its folder.
            struct stat st {};
            // A successful stat means a file already stands there. Its mode goes to MakeFile so
            // the new file keeps it.
            const bool replaces = ::stat(QFile::encodeName(destination).constData(), &st) == 0;
            if (replaces) {
                if (::access(QFile::encodeName(destination).constData(), W_OK) != 0) FailFile(errno);
                // 0222 are the write bits for owner, group and others. A mode of 0444 is refused
                // with EACCES even where access() grants write, as it does for the superuser.
                if ((st.st_mode & 0222) == 0) FailFile(EACCES);
            }
            const QString folder = QFileInfo(destination).absolutePath();
            // What a printout or export killed half way left there goes first.
            ui::RemoveDeadScratch(folder);
            // Written beside the chosen file, with the rights and group of the one it replaces, and locked
            // while this printout lives.
            scratch_ = std::make_unique<ui::ScratchFile>();
            if (!scratch_->MakeFile(folder, QStringLiteral("printout"), replaces ? &st : nullptr, true))
                FailFile(errno);
            writing_ = scratch_->Path();
            // From here the printer writes the scratch file, while target_ keeps the chosen name
            // for the rename and for error texts.
            printer_->setOutputFileName(writing_);
        }
        if (!painter_.begin(printer_.get())) {
            if (!writing_.isEmpty()) {
                // The reason is read before Abandon removes the file, since ShortReason looks at
                // the file's folder and size.
                const int err = ShortReason();
                Abandon();
                FailFile(err);
            }
            throw PrintError(QStringLiteral("无法开始打印: %1").arg(printer_->printerName()).toStdString());
        }
        begun_ = true;
        // The first page is counted when the document opens. Each successful NewPage adds one
        // more.
        ++pagesSent_;
    }
    // The draw width is used as device pixels, not scaled by K, and a width of 0 still draws with
    // 1.
    QPen pen(penColor, std::max(1, drawWidth_));
    pen.setCapStyle(Qt::FlatCap);
    // Styles 1 to 4 are dashed or dotted, and 5 draws no outline. Any other value keeps a solid
    // line.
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
    // Without a brush, Box and Circle draw only outlines; fills come from fillRect.
    painter_.setBrush(Qt::NoBrush);
    return painter_;
}

// Zoom and paper are ignored, and the document opens on the first drawing instead.
void PrinterSurface::StartDoc(double, double, double) {}

void PrinterSurface::NewPage() {
    // NewPage before any drawing first opens the document. On a fresh surface this leaves a blank
    // first page, and pagesSent_ ends at 2.
    Painter(foreColor_);
    if (!printer_->newPage()) {
        if (!writing_.isEmpty()) {
            const int err = ShortReason();
            Abandon();
            FailFile(err);
        }
        throw PrintError("打印机无法换页");
    }
    ++pagesSent_;
    // The position returns to the new page's top-left corner.
    currentX_ = 0;
    currentY_ = 0;
}

void PrinterSurface::EndDoc() {
    if (!painter_.isActive()) {
        // A printout to a file makes its file even when nothing was drawn on its page.
        if (begun_ || printer_->outputFileName().isEmpty()) return;
        Painter(foreColor_);
    }
    if (!writing_.isEmpty()) {
        FinishFile();
        return;
    }
    if (!painter_.end()) throw PrintError("打印机无法结束打印");
}

void PrinterSurface::FinishFile() {
    const bool ended = painter_.end();
    // A full disk or a size limit leaves the file empty or cut off without the painter noticing.
    // Its bytes reach the disk before it takes its name, so a crash cannot leave an empty file there.
    const bool whole = ended && FileComplete(writing_, printer_->outputFormat() == QPrinter::PdfFormat) &&
                       ::fsync(scratch_->Fd()) == 0;
    if (!whole) {
        const int err = ShortReason();
        Abandon();
        FailFile(err);
    }
    // The folder synced is the one the file went into, which a link chosen as the name may lead elsewhere.
    const QString destination = ui::FileBehind(target_);
    // The scratch file sits in the destination's folder, so rename replaces any old file there in
    // a single step.
    if (::rename(QFile::encodeName(writing_).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int err = errno;
        Abandon();
        FailFile(err);
    }
    scratch_->Release();
    // Syncing the folder makes the rename itself reach the disk.
    ui::SyncFolder(QFileInfo(destination).absolutePath());
    // Clearing writing_ makes a later Abandon, from KillDoc or the destructor, leave the finished
    // file alone.
    writing_.clear();
    printer_->setOutputFileName(target_);
}

void PrinterSurface::Abandon() {
    if (painter_.isActive()) {
        // The printer is aborted before the painter ends, so a partial job is discarded rather
        // than sent.
        printer_->abort();
        painter_.end();
    }
    // Paper printing stops here because it has no scratch file to remove.
    if (writing_.isEmpty()) return;
    scratch_->Remove();
    writing_.clear();
    printer_->setOutputFileName(target_);
}

int PrinterSurface::ShortReason() const {
    // A negative size is clamped to 0 before it becomes unsigned.
    return ui::ShortWriteReason(QFileInfo(writing_).absolutePath(),
                                quint64(std::max<qint64>(0, QFileInfo(writing_).size())));
}

void PrinterSurface::FailFile(int err) {
    QString text;
    // Out of space, quota, size limit and I/O errors read as an incomplete file; any other error
    // reads as a file that cannot be written. The text names target_, not the scratch file.
    switch (err) {
        case 0:
            text = QStringLiteral("文件没有写完整（磁盘空间不足或文件无法写入）");
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO:
            text = QStringLiteral("文件没有写完整（%1）").arg(ui::SystemReason(err, ui::FileUse::Write));
            break;
        default:
            text = QStringLiteral("文件无法写入（%1）").arg(ui::SystemReason(err, ui::FileUse::Write));
            break;
    }
    throw PrintError(QStringLiteral("%1，打印的内容没有保存：%2").arg(text, target_).toStdString());
}

bool PrinterSurface::FileComplete(const QString& path, bool pdf) {
    QFile f(path);
    // A file that cannot be opened, or one that is empty, counts as not whole.
    if (!f.open(QIODevice::ReadOnly) || f.size() <= 0) return false;
    if (!pdf) return true;
    // A PDF ends in its end-of-file marker, followed at most by a line break.
    if (f.size() > 64 && !f.seek(f.size() - 64)) return false;
    return f.readAll().trimmed().endsWith("%%EOF");
}

void PrinterSurface::KillDoc() {
    Abandon();
}

void PrinterSurface::Pset(double x, double y, const QColor& color) {
    QPainter& p = Painter(color);
    // A point is a square as wide as the draw width, centred on the position: width 3 gives a 3 ×
    // 3 pixel square.
    const double d = std::max(1, drawWidth_);
    const QPointF c = Map(x, y);
    p.fillRect(QRectF(c.x() - d / 2, c.y() - d / 2, d, d), color);
    currentX_ = x;
    currentY_ = y;
}

void PrinterSurface::Print(const QString& text) {
    QPainter& p = Painter(foreColor_);
    p.setFont(font_);
    // Measuring against the printer device makes the sizes match its resolution.
    const QFontMetricsF fm(font_, printer_.get());
    const QPointF at = Map(currentX_, currentY_);
    // drawText places the baseline, so the ascent is added to keep CurrentY at the top of the
    // text.
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    // Moves to the start of the next line, with Y going down by the text's height in twips.
    currentX_ = 0;
    currentY_ += TextHeight(text);
}

void PrinterSurface::Line(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    Painter(color.value_or(foreColor_)).drawLine(Map(x1, y1), Map(x2, y2));
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::Box(double x1, double y1, double x2, double y2, const std::optional<QColor>& color) {
    // Normalising accepts the corners in any order, for example (100,100)-(0,0).
    Painter(color.value_or(foreColor_)).drawRect(QRectF(Map(x1, y1), Map(x2, y2)).normalized());
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::FilledBox(double x1, double y1, double x2, double y2, const QColor& color) {
    QPainter& p = Painter(color);
    const QRectF r = QRectF(Map(x1, y1), Map(x2, y2)).normalized();
    p.fillRect(r, color);
    // The outline is drawn over the fill with the current pen, so style 5 leaves only the fill.
    p.drawRect(r);
    currentX_ = x2;
    currentY_ = y2;
}

void PrinterSurface::Circle(double x, double y, double radius, const std::optional<QColor>& color) {
    // The radius is in twips: 1440 at 1200 dpi gives 1200 pixels.
    Painter(color.value_or(foreColor_)).drawEllipse(Map(x, y), radius * K(), radius * K());
    currentX_ = x;
    currentY_ = y;
}

void PrinterSurface::PaintPicture(const QImage& picture, double left, double top, double width,
                                  double height) {
    // A null image throws instead of drawing nothing. A picture does not move the current
    // position.
    if (picture.isNull()) throw PrintError("没有图片");
    Painter(foreColor_)
        .drawImage(QRectF(Map(left, top), Map(left + width, top + height)).normalized(), picture);
}

double PrinterSurface::TextWidth(const QString& text) const {
    // Dividing by K turns device pixels back into twips.
    return QFontMetricsF(font_, printer_.get()).horizontalAdvance(text) / K();
}

double PrinterSurface::TextHeight(const QString& text) const {
    // Lines are counted from line breaks, so "a\nb" is two lines and twice the font height.
    const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return QFontMetricsF(font_, printer_.get()).height() * lines / K();
}

double PrinterSurface::ScaleWidth() const {
    // The printer's size in device pixels, turned into twips of the printable area, or of the
    // whole paper on a full-page PDF.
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
    // An invalid page size is ignored and the printer keeps its current one.
    if (value.isValid()) printer_->setPageSize(value);
}

}  // namespace olvaster
