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
    // a text longer than a cell holds, counted as the sheet writes it (a NUL, U+FFFE, U+FFFF, half a
    // surrogate pair or the underscore of a text that looks like the format's escape takes seven
    // characters there); the workbook keeps the cells set before.
    bool SetText(int row, int col, const QString& text);
    QString Text(int row, int col) const;

    // Writes the workbook to path. The file is first written beside the target under a temporary name and
    // then renamed over it, so a failed save leaves an existing file as it was; a file replaced keeps its
    // rights and group, and a name that is a link stays one. False with a readable reason in error when the
    // file cannot be written. progress, when given, hears how far the save is: every few thousand rows how
    // many have been measured (for the room the file needs) and then written, on the caller's thread; then,
    // while the library makes the file from them, every quarter of a second how many bytes it has written
    // so far, on a thread of its own; then every few megabytes how much of it has been read back.
    enum class Stage { Measuring, Writing, Packing, Checking };
    bool Save(const QString& path, QString* error = nullptr,
              const std::function<void(Stage stage, qint64 done)>& progress = {}) const;

private:
    std::vector<std::vector<QString>> rows_;
};

}  // namespace excel
