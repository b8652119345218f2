#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace excel {

// A new workbook of one sheet whose cells hold texts, written as an .xlsx file (Office Open XML).
// Cells are numbered from 0 here; row 0, column 0 is the sheet's A1.
class Workbook {
public:
    // Excel's limits.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 16384;
    static constexpr int kMaxTextLength = 32767;

    // Puts a text into a cell (an empty text leaves the cell blank). False for a cell outside the sheet or
    // a text longer than a cell holds; the workbook keeps the cells set before.
    bool SetText(int row, int col, const QString& text);
    QString Text(int row, int col) const;

    // Writes the workbook to path. The file is first written beside the target under a temporary name and
    // then renamed over it, so a failed save leaves an existing file as it was; a file replaced keeps its
    // rights and group, and a name that is a link stays one. False with a readable reason in error when the
    // file cannot be written. rowsWritten, when given, hears every few thousand rows how many have been
    // written so far, on the caller's thread.
    bool Save(const QString& path, QString* error = nullptr,
              const std::function<void(int rowsWritten)>& rowsWritten = {}) const;

private:
    std::vector<std::vector<QString>> rows_;
};

}  // namespace excel
