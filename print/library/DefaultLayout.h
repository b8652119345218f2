#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace olvaster {

class GridSource;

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
};

// Margin of every default layout on all four sides, mm.
constexpr float kDefaultMarginMm = 10;

// Writes the sections of layout ModeIndex that File lacks (Common, Table, and CUSTOM when the defaults
// have custom items), filled from Defaults and the grid: the grid's visible columns at its own widths
// and alignments, scaled down together with the table font when they would be wider than the paper;
// a column of width 0 is marked not printed. A section that exists is never touched, whatever it holds.
// False, with what to tell the user in *Error, when the file cannot be written.
bool WriteMissingLayout(const QString& File, int ModeIndex, const LayoutDefaults& Defaults,
                        const GridSource* Grid, QString* Error = nullptr);

}  // namespace olvaster
