#include "shell/modExcel.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ado/Connection.h"
#include "excel/Workbook.h"
#include "shell/JobWindow.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"

namespace {

const QString kDialogTitle = QStringLiteral("导出为Excel文件");

// Hourglass, and the wait window when asked for, until the export ends. The wait window is painted when it
// comes (the file dialog gone from the screen first) and kept painted: the sheet is filled on this thread,
// which paints between rows, and the file is written on a thread of its own.
class ExportScreen {
public:
    explicit ExportScreen(bool showWait) {
        if (showWait)
            wait_.emplace(QStringLiteral("正在导出文件,请等待..."));
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ExportScreen() {
        if (!wait_) QApplication::restoreOverrideCursor();
    }
    ExportScreen(const ExportScreen&) = delete;
    ExportScreen& operator=(const ExportScreen&) = delete;

    void Run(const std::function<void()>& work) {
        if (wait_)
            wait_->Run(work);
        else
            work();
    }
    // The second line while Run's work goes on; may be called from the work's thread.
    void Step(const QString& text) {
        if (wait_) wait_->Step(text);
    }

private:
    std::optional<JobWindow> wait_;
};

// The grid's shown columns side by side in the sheet, as a printout has them: hidden columns (width 0)
// and captionless filler columns stay out. False (with the reason) when a cell cannot be written.
bool FillWorkbook(const grid::FlexGrid& grid, bool withHeader, excel::Workbook& book, QString& error,
                  int& filled) {
    std::vector<int> shown;
    for (int c = 0; c < grid.Cols(); ++c)
        if (grid.ColWidth(c) > 0 && (grid.FixedRows() == 0 || !grid.TextMatrix(0, c).trimmed().isEmpty()))
            shown.push_back(c);
    auto put = [&](int sheetRow, int gridRow, int sheetCol) {
        QString text = grid.TextMatrix(gridRow, shown[sheetCol]);
        // Header captions carry blanks that size the grid's columns; the sheet wants the caption.
        if (gridRow == 0) text = text.trimmed();
        if (book.SetText(sheetRow, sheetCol, text)) return true;
        error = QStringLiteral("第%1行第%2列无法写入工作表").arg(sheetRow + 1).arg(sheetCol + 1);
        return false;
    };
    const int cols = static_cast<int>(shown.size());
    int n = 0;
    if (withHeader) {
        for (int c = 0; c < cols; ++c)
            if (!put(0, 0, c)) return false;
        n = 1;
    }
    for (int r = 1; r < grid.Rows(); ++r, ++n) {
        if ((r & 255) == 0) {
            filled = r;
            ui::KeepPainted();
        }
        for (int c = 0; c < cols; ++c)
            if (!put(n, r, c)) return false;
    }
    return true;
}

}  // namespace

bool ExportGridToExcel(grid::FlexGrid* grid, QFileDialog* dialog, bool withHeader, bool showWait) {
    if (!grid || !dialog) return false;
    // The rows on screen came from a file another workstation has since replaced: they may no longer be
    // the data, and are not written out as if they were (printing refuses them the same way).
    if (gConn && gConn->IsOpen() && gConn->FileReplaced()) {
        ui::MsgBox(ado::ReplacedFileText(), ui::vbExclamation, kDialogTitle);
        return false;
    }
    dialog->setNameFilter(QStringLiteral("Excel文件 (*.xlsx)"));
    dialog->setWindowTitle(kDialogTitle);
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    const QString path = AskSaveFileName(dialog, QString());
    if (path.isEmpty()) return false;

    QString error;
    bool saved = false;
    {
        ExportScreen screen(showWait);
        // The sheet's rows as they are taken from the grid, then as they are written to the file.
        const int rows = grid->Rows() - 1;
        int filled = 0;
        const ui::WaitCount counted(
            [&] { return QStringLiteral("已导出 %1 / %2 行").arg(filled).arg(rows); });
        auto book = std::make_unique<excel::Workbook>();
        saved = FillWorkbook(*grid, withHeader, *book, error, filled);
        // The workbook's texts go with it on the saving thread: freeing a large sheet's takes a while.
        if (saved)
            screen.Run([&] {
                saved = book->Save(path, &error, [&](excel::Workbook::Stage stage, qint64 done) {
                    using Stage = excel::Workbook::Stage;
                    switch (stage) {
                        case Stage::Measuring:
                            screen.Step(QStringLiteral("已核算 %1 / %2 行").arg(done).arg(rows));
                            break;
                        case Stage::Writing:
                            screen.Step(QStringLiteral("已写入 %1 / %2 行").arg(done).arg(rows));
                            break;
                        case Stage::Packing:
                            screen.Step(QStringLiteral("正在生成文件，已写出 %1 KB").arg(done / 1024));
                            break;
                        case Stage::Checking:
                            screen.Step(QStringLiteral("正在核对文件，已读回 %1 KB").arg(done / 1024));
                            break;
                    }
                });
                book.reset();
            });
    }
    // A workbook that was not written is said so, rather than leaving the user to find it missing.
    if (!saved)
        ui::MsgBox(QStringLiteral("导出文件未成功！") + gDoubleCrLf + error, ui::vbExclamation, kDialogTitle);
    return saved;
}
