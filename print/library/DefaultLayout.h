#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace olvaster {

class GridSource;

// What the field behind a column can hold, for the column of that caption: up to Chars characters of any
// kind, or text of the fixed form Form (a date, a time). Form always gets its room; Chars gets what the
// paper has to spare once the texts have theirs, before the grid's widths.
struct ColumnHolds {
    QString Caption;
    int Chars = 0;
    QString Form;
};

// What a report's first layout looks like, beside what every default layout shares (A4, 10 mm margins,
// title centred over the table with the company name, bold column headers, table lines, print date and
// page label on the footer line).
struct LayoutDefaults {
    QString Title;
    bool Landscape = false;
    short BodySize = 9;        // points; made smaller when the grid's columns would not fit otherwise
    short RowsPerPage = 0;     // 0: as many as the paper holds
    bool RuleAllRows = false;  // table lines also below the last row of a short page
    float FirstRowY = 6;       // mm from the top margin down to the table origin
    // Custom items: key → "x,y,label" (mm from the table origin). Any custom item turns IsCustom on.
    QList<QPair<QString, QString>> Custom;
    // What the report's text columns can hold; a column not named gets room for the texts it shows.
    QList<ColumnHolds> Holds;
};

// Margin of every default layout on all four sides, mm.
constexpr float kDefaultMarginMm = 10;

// Told now and then while a layout is made from a long list: how many of its rows (below the header row)
// have been read so far, of how many. The caller may paint its windows meanwhile; the grid must stay as
// it is.
using LayoutWork = std::function<void(int done, int rows)>;

// Writes the sections of layout ModeIndex that File lacks (Common, Table, and CUSTOM when the defaults
// have custom items), filled from Defaults and the grid: the grid's visible columns with its alignments,
// scaled down together with the table font when the grid's widths would be wider than the paper; a column
// of width 0 is marked not printed. Texts are measured in the font the table prints in. Within the
// paper's width each column gets, in this order: its caption and fixed form, the widest text it shows in
// any of its rows, what its field can hold (Defaults.Holds; each field the same part of it where the
// paper has not room for all), and the grid's own width, so that a layout first made from an empty or
// short list still prints later texts whole. A section that exists is never touched, whatever it holds.
// Every row of the grid is read once; Working is told every few thousand rows. False, with what to tell
// the user in *Error, when the file cannot be written.
bool WriteMissingLayout(const QString& File, int ModeIndex, const LayoutDefaults& Defaults,
                        const GridSource* Grid, QString* Error = nullptr, const LayoutWork& Working = {});

}  // namespace olvaster
