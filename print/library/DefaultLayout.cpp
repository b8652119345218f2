#include "library/DefaultLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ini/Ini.h"
#include "library/GridSource.h"
#include "library/LayoutFile.h"

namespace olvaster {

namespace {

constexpr float kRowDistanceMm = 6;
constexpr short kHeaderSize = 14;
constexpr short kSmallSize = 9;
constexpr short kMinBodySize = 5;
// Room the footer line needs below its top, mm.
constexpr float kFooterMm = 5;
// Width of the page label "第n/N页", mm.
constexpr float kPageLabelMm = 24;

QString Num(double v) {
    return QString::number(v, 'g', 10);
}

// The grid's column alignment as the layout's: 0 left, 1 right, 2 centred.
int LayoutAlign(int flexAlign) {
    if (flexAlign >= 3 && flexAlign <= 5) return 2;
    if (flexAlign >= 6 && flexAlign <= 8) return 1;
    return 0;
}

// Twips a text (a padded caption too) asks for: a full-width character is as wide as the font size,
// any other character (the padding blanks too) half as wide, plus a gap on both sides.
double TextWidth(const QString& text, short points) {
    int halves = 0;
    for (const QChar ch : text) halves += ch.unicode() < 0x2E80 ? 1 : 2;
    return halves * points * 10.0 + 120;
}

}  // namespace

bool WriteMissingLayout(const QString& File, int ModeIndex, const LayoutDefaults& Defaults,
                        const GridSource* Grid, QString* Error) {
    const SectionNames names = ReadSectionNames(ModeIndex);
    // Every print comes here: a layout that is all there costs one read of the file, not the measuring
    // of the grid.
    const QStringList present = ini::Sections(File);
    auto has = [&](const QString& section) { return present.contains(section, Qt::CaseInsensitive); };
    if (has(names.Common) && has(names.Table) && (Defaults.Custom.isEmpty() || has(names.Custom))) return true;

    const float paperW = Defaults.Landscape ? 297 : 210;
    const float paperH = Defaults.Landscape ? 210 : 297;
    const float margin = kDefaultMarginMm;

    // The visible columns, scaled to the width between the margins when they are wider.
    const int cols = Grid ? std::max(0, Grid->Cols()) : 0;
    std::vector<double> widths(cols, 0);
    int last = -1;
    for (int k = 0; k < cols; ++k) {
        // Hidden columns (width 0) and captionless filler columns stay off the paper.
        if (Grid->TextMatrix(0, k).trimmed().isEmpty()) continue;
        widths[k] = std::max(0.0, Grid->ColWidth(k));
        if (widths[k] <= 0) continue;
        // The grid measured its captions in the screen's font; on paper the caption is bold in the table
        // font and must not run into the next column.
        widths[k] = std::max(widths[k], TextWidth(Grid->TextMatrix(0, k).trimmed(), Defaults.BodySize));
        last = k;
    }
    double total = 0;
    for (double w : widths) total += w;
    // The right table line stands 50 twips beyond the last column.
    const double room = (paperW - 2 * margin) * kTwipsPerMm - 50;
    // What a shown column's texts ask for in a font size (its caption with the blanks that size it included).
    auto needOf = [&](int k, short points) {
        double need = TextWidth(Grid->TextMatrix(0, k), points);
        for (int r = 1; r < Grid->Rows(); ++r)
            need = std::max(need, TextWidth(Grid->TextMatrix(r, k), points));
        return need;
    };
    // A list may stretch its last column over the rest of the window. Before anything shrinks, that
    // column gives up what neither its caption nor its texts need.
    if (total > room && last >= 0) {
        const double need = needOf(last, Defaults.BodySize);
        if (need < widths[last]) {
            total -= widths[last] - need;
            widths[last] = need;
        }
    }
    double scale = total > room ? room / total : 1;
    short body = Defaults.BodySize;
    if (scale < 1) {
        body = static_cast<short>(std::max<double>(kMinBodySize, std::floor(Defaults.BodySize * scale)));
        // A font that cannot shrink further keeps the columns at its own proportion.
        scale = std::min(scale, static_cast<double>(body) / Defaults.BodySize);
    }
    total = 0;
    for (int k = 0; k < cols; ++k) {
        widths[k] = std::floor(widths[k] * scale);
        total += widths[k];
    }
    // The grid sizes its columns for the screen, where a long text is read in full by widening the column.
    // On paper the columns whose texts would be cut share the width the paper has to spare, each in
    // proportion to what it lacks in the table's font; only what still does not fit is cut.
    if (total < room) {
        std::vector<double> lack(cols, 0);
        double lacking = 0;
        for (int k = 0; k < cols; ++k) {
            if (widths[k] <= 0) continue;
            lack[k] = std::max(0.0, needOf(k, body) - widths[k]);
            lacking += lack[k];
        }
        if (lacking > 0) {
            const double share = std::min(1.0, (room - total) / lacking);
            for (int k = 0; k < cols; ++k) widths[k] = std::floor(widths[k] + lack[k] * share);
        }
    }
    double tableMm = 0;
    for (int k = 0; k < cols; ++k) tableMm += widths[k] / kTwipsPerMm;

    const float origin = margin + Defaults.FirstRowY;
    int rows = Defaults.RowsPerPage;
    if (rows <= 0) {
        // Header row, the data rows and the footer line below them.
        rows = static_cast<int>(std::floor((paperH - margin - kFooterMm - origin) / kRowDistanceMm)) - 2;
        rows = std::max(1, rows);
    }
    // The footer line goes below the table and below every custom item (a card's totals under its table).
    float below = (rows + 2) * kRowDistanceMm;
    for (const auto& item : Defaults.Custom) {
        float x, y;
        QString label;
        SplitPos(item.second, x, y, label);
        if (x != 0 || y != 0) below = std::max(below, y + kRowDistanceMm);
    }
    const float footerY = Defaults.FirstRowY + below;
    const float pageX = std::max<float>(0, std::max<float>(static_cast<float>(tableMm), 60) - kPageLabelMm);

    QList<QPair<QString, QString>> common = {
        {"PrintWidth", "210"},
        {"PrintHeight", "297"},
        {"PrintManner", Defaults.Landscape ? "2" : "1"},
        {"HFix", "0"},
        {"VFix", "0"},
        {"LeftMargin", Num(margin)},
        {"TopMargin", Num(margin)},
        {"RowsPerPage", QString::number(rows)},
        {"RowDistance", Num(kRowDistanceMm)},
        {"HeaderSize", QString::number(kHeaderSize)},
        {"BodySize", QString::number(body)},
        {"FooterSize", QString::number(kSmallSize)},
        {"AddSize", QString::number(kSmallSize)},
        {"CustomSize", QString::number(std::min(body, kSmallSize))},
        {"PrintName", "1"},
        {"PrintAddress", "0"},
        {"PrintDate", "1"},
        {"PrintUnderLine", "0"},
        {"PrintPage", "1"},
        {"IsCustom", Defaults.Custom.isEmpty() ? "0" : "1"},
        {"PFontName", QStringLiteral("宋体")},
        {"FirstRowPos", "0," + Num(Defaults.FirstRowY)},
        {"PagePos", Num(std::round(pageX)) + "," + Num(footerY)},
        {"Title", Defaults.Title.isEmpty() ? QString() : "0,0," + Defaults.Title},
    };
    QList<QPair<QString, QString>> table = {
        {"PrintColHeader", "1"},
        {"PrintTableLine", "1"},
        {"PrintLeaveLine", Defaults.RuleAllRows ? "1" : "0"},
    };
    for (int k = 0; k < cols; ++k) {
        // A hidden grid column (width 0) stays off the paper.
        const bool hidden = widths[k] <= 0;
        table.append(
            {"Col" + QString::number(k + 1), QString(hidden ? "1" : "0") + "," + Num(widths[k]) + "," +
                                                 QString::number(LayoutAlign(Grid->ColAlignment(k)))});
    }

    // One write: the layout's sections all or none.
    ini::Changes changes;
    changes.AddSection(names.Common, common);
    changes.AddSection(names.Table, table);
    if (!Defaults.Custom.isEmpty()) changes.AddSection(names.Custom, Defaults.Custom);
    if (ini::Save(File, changes)) return true;
    if (Error) *Error = ini::LastError();
    return false;
}

}  // namespace olvaster
