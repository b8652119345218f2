#include "library/DefaultLayout.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ini/Ini.h"
#include "library/GridSource.h"
#include "library/LayoutFile.h"

namespace olvaster {

namespace {

const QString kFontName = QStringLiteral("宋体");
constexpr float kRowDistanceMm = 6;
// Characters a text column gets room for before the texts on screen when its layout is made.
constexpr int kLeastChars = 6;
// Characters of a shown text that come before that room: a short text on screen prints whole.
constexpr int kShownChars = 2 * kLeastChars;
constexpr short kHeaderSize = 14;
constexpr short kSmallSize = 9;
constexpr short kMinBodySize = 5;
// Rows read between two turns of the caller's LayoutWork.
constexpr int kRowsPerTurn = 4096;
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

// Widths of texts in the font a table prints in, twips, measured on the device a file printout is drawn
// on. Every text gets a gap on both sides.
class Measure {
public:
    explicit Measure(const QString& family) : pdf_(&nowhere_) {
        pdf_.setResolution(1200);  // as a high-resolution printer's PDF
        font_.setFamily(family);
    }
    double Text(const QString& text, short points, bool bold = false) {
        return std::ceil(Metrics(points, bold).horizontalAdvance(text) * 1440.0 / pdf_.resolution()) +
               kGapTwips;
    }
    // Any text of `chars` characters: as many of the widest character a field usually holds.
    double AnyText(int chars, short points) {
        if (chars <= 0) return 0;
        double widest = 0;
        for (const QChar ch : QStringLiteral("国W@%"))
            widest = std::max(widest, Text(QString(ch), points) - kGapTwips);
        return std::ceil(widest * chars) + kGapTwips;
    }

    // Many texts are measured: the metrics of a size are made once.
    const QFontMetricsF& Metrics(short points, bool bold = false) {
        const auto key = std::make_pair(points, bold);
        auto it = metrics_.find(key);
        if (it == metrics_.end()) {
            QFont font = font_;
            font.setPointSizeF(points);
            font.setBold(bold);
            it = metrics_.emplace(key, QFontMetricsF(font, &pdf_)).first;
        }
        return it->second;
    }

private:
    static constexpr double kGapTwips = 120;
    // Measuring draws nothing: the writer's device is never written to.
    QBuffer nowhere_;
    QPdfWriter pdf_;
    QFont font_;
    std::map<std::pair<short, bool>, QFontMetricsF> metrics_;
};

// Of all the texts of a column, the few its layout is sized by: the longest by their number of characters
// and the widest by the sum of their characters' advances in the table's font (a Chinese character takes
// about twice the room of a Latin one, and Latin ones differ among themselves). Going over every row this
// way is quick; only these few are measured whole in the font, so the measuring stays the same however long
// the list, and a text one row in a hundred thousand holds prints whole all the same.
class WidestTexts {
public:
    WidestTexts(const QFontMetricsF& metrics, int cols) : metrics_(metrics), longest_(cols), widest_(cols) {}
    void Add(int col, const QString& text) {
        const qsizetype n = text.size();
        if (n == 0) return;
        Keep(longest_[col], static_cast<double>(n), text);
        double advance = 0;
        for (const QChar ch : text) advance += Advance(ch);
        Keep(widest_[col], advance, text);
    }
    // The texts kept for a column, each once.
    QStringList Of(int col) const {
        QStringList texts;
        for (const auto* kept : {&longest_[col], &widest_[col]})
            for (const auto& [key, text] : *kept)
                if (!texts.contains(text)) texts << text;
        return texts;
    }

private:
    static constexpr size_t kKept = 8;
    using Kept = std::vector<std::pair<double, QString>>;

    static void Keep(Kept& kept, double key, const QString& text) {
        if (kept.size() == kKept && key <= kept.back().first) return;
        for (const auto& k : kept)
            if (k.first == key && k.second == text) return;
        auto at = std::upper_bound(kept.begin(), kept.end(), key,
                                   [](double v, const std::pair<double, QString>& k) { return v > k.first; });
        kept.insert(at, {key, text});
        if (kept.size() > kKept) kept.pop_back();
    }
    // Each character's advance is looked up once; half of a pair that stands for one character outside the
    // first plane counts as half a wide character.
    double Advance(QChar ch) {
        const char16_t u = ch.unicode();
        float& a = advances_[u];
        if (a < 0) {
            a = ch.isSurrogate() ? static_cast<float>(metrics_.horizontalAdvance(QChar(0x56FD)) / 2)
                                 : static_cast<float>(metrics_.horizontalAdvance(ch));
        }
        return a;
    }

    const QFontMetricsF& metrics_;
    std::vector<Kept> longest_, widest_;
    std::vector<float> advances_ = std::vector<float>(0x10000, -1.0f);
};

// Widens the columns towards `target` within `room`: each gets what it lacks where the room allows,
// otherwise the same share of what it lacks, so that every column can show the same part of its texts.
void FillTowards(std::vector<double>& widths, const std::vector<double>& target, double room) {
    double used = 0, lacking = 0;
    for (size_t k = 0; k < widths.size(); ++k) {
        used += widths[k];
        lacking += std::max(0.0, target[k] - widths[k]);
    }
    if (lacking <= 0 || used >= room) return;
    const double share = std::min(1.0, (room - used) / lacking);
    for (size_t k = 0; k < widths.size(); ++k)
        if (target[k] > widths[k]) widths[k] = std::floor(widths[k] + (target[k] - widths[k]) * share);
}

// Widens the columns towards what their fields hold within `room`: where the paper cannot give every
// field all it holds, each gets the same part of what it holds (a field of 50 characters two and a half
// times the room of one of 20), never less than it has.
void FillByHolds(std::vector<double>& widths, const std::vector<double>& holds, double room) {
    auto widened = [&](double part) {
        double total = 0;
        for (size_t k = 0; k < widths.size(); ++k) total += std::max(widths[k], std::floor(holds[k] * part));
        return total;
    };
    double lo = 0, hi = 1;
    if (widened(hi) > room) {
        if (widened(lo) >= room) return;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (widened(mid) <= room ? lo : hi) = mid;
        }
        hi = lo;
    }
    for (size_t k = 0; k < widths.size(); ++k) widths[k] = std::max(widths[k], std::floor(holds[k] * hi));
}

}  // namespace

bool WriteMissingLayout(const QString& File, int ModeIndex, const LayoutDefaults& Defaults,
                        const GridSource* Grid, QString* Error, const LayoutWork& Working) {
    const SectionNames names = ReadSectionNames(ModeIndex);
    // Every print comes here: a layout that is all there costs one read of the file, not the measuring
    // of the grid.
    const QStringList present = ini::Sections(File);
    auto has = [&](const QString& section) { return present.contains(section, Qt::CaseInsensitive); };
    if (has(names.Common) && has(names.Table) && (Defaults.Custom.isEmpty() || has(names.Custom)))
        return true;

    const float paperW = Defaults.Landscape ? 297 : 210;
    const float paperH = Defaults.Landscape ? 210 : 297;
    const float margin = kDefaultMarginMm;

    Measure measure(kFontName);
    const auto holdsOf = [&](const QString& caption) -> const ColumnHolds* {
        for (const ColumnHolds& h : Defaults.Holds)
            if (h.Caption == caption) return &h;
        return nullptr;
    };

    // The visible columns at the grid's widths, scaled to the width between the margins when they are wider.
    const int cols = Grid ? std::max(0, Grid->Cols()) : 0;
    std::vector<double> screen(cols, 0);
    int last = -1;
    for (int k = 0; k < cols; ++k) {
        // Hidden columns (width 0) and captionless filler columns stay off the paper.
        if (Grid->TextMatrix(0, k).trimmed().isEmpty()) continue;
        screen[k] = std::max(0.0, Grid->ColWidth(k));
        if (screen[k] <= 0) continue;
        // The grid measured its captions in the screen's font; on paper the caption is bold in the table
        // font and must not run into the next column.
        screen[k] =
            std::max(screen[k], measure.Text(Grid->TextMatrix(0, k).trimmed(), Defaults.BodySize, true));
        last = k;
    }
    double total = 0;
    for (double w : screen) total += w;
    // The right table line stands 50 twips beyond the last column.
    const double room = (paperW - 2 * margin) * kTwipsPerMm - 50;
    // The texts of every row of the shown columns, the widest few of each column kept to be measured.
    std::vector<int> shownCols;
    for (int k = 0; k < cols; ++k)
        if (screen[k] > 0) shownCols.push_back(k);
    WidestTexts widest(measure.Metrics(Defaults.BodySize), cols);
    const int gridRows = Grid ? Grid->Rows() : 0;
    for (int r = 1; r < gridRows; ++r) {
        for (const int k : shownCols) widest.Add(k, Grid->TextMatrix(r, k));
        if (Working && r % kRowsPerTurn == 0) Working(r, gridRows - 1);
    }
    // What a shown column's texts ask for in a font size (its caption with the blanks that size it included).
    auto rowsNeed = [&](int k, short points) {
        double need = measure.Text(Grid->TextMatrix(0, k), points, true);
        for (const QString& text : widest.Of(k)) need = std::max(need, measure.Text(text, points));
        return need;
    };
    // A list may stretch its last column over the rest of the window. Before anything shrinks, that
    // column gives up what neither its caption nor its texts need.
    if (total > room && last >= 0) {
        const double need = rowsNeed(last, Defaults.BodySize);
        if (need < screen[last]) {
            total -= screen[last] - need;
            screen[last] = need;
        }
    }
    double scale = total > room ? room / total : 1;
    short body = Defaults.BodySize;
    if (scale < 1) {
        body = static_cast<short>(std::max<double>(kMinBodySize, std::floor(Defaults.BodySize * scale)));
        // A font that cannot shrink further keeps the columns at its own proportion.
        scale = std::min(scale, static_cast<double>(body) / Defaults.BodySize);
    }

    // What each shown column asks for in the table's font, from what it must have to what it may have.
    // The grid sizes its columns for the screen, where a long text is read in full by widening the column;
    // on paper the texts come first, then what the field can hold (a reason typed later prints whole),
    // and only what is left goes by the screen's widths.
    std::vector<double> base(cols, 0), shown(cols, 0), least(cols, 0), texts(cols, 0), grid(cols, 0),
        holds(cols, 0);
    for (int k = 0; k < cols; ++k) {
        if (screen[k] <= 0) continue;
        const QString caption = Grid->TextMatrix(0, k).trimmed();
        const ColumnHolds* h = holdsOf(caption);
        base[k] = measure.Text(caption, body, true);
        if (h && !h->Form.isEmpty()) base[k] = std::max(base[k], measure.Text(h->Form, body));
        // Before the texts of the moment, every field gets room for a short text of its own: one long text
        // on screen when the layout is made must not leave the other columns their captions alone. A short
        // text that is shown comes first: room kept for texts not there yet must not cut one that is.
        least[k] = std::max(base[k], h ? measure.AnyText(std::min(h->Chars, kLeastChars), body) : 0.0);
        texts[k] = std::max(base[k], rowsNeed(k, body));
        shown[k] = std::min(texts[k], std::max(base[k], measure.AnyText(kShownChars, body)));
        holds[k] = std::max(texts[k], h ? measure.AnyText(h->Chars, body) : 0.0);
        grid[k] = std::max(holds[k], std::floor(screen[k] * scale));
    }
    std::vector<double> widths = base;
    double baseTotal = 0;
    for (double w : base) baseTotal += w;
    // Captions that cannot all stand on the paper even in the smallest font share it in proportion; their
    // texts end in "…".
    if (baseTotal > room)
        for (double& w : widths) w = std::floor(w * room / baseTotal);
    FillTowards(widths, shown, room);
    FillTowards(widths, least, room);
    FillTowards(widths, texts, room);
    FillByHolds(widths, holds, room);
    FillTowards(widths, grid, room);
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
        {"PFontName", kFontName},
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
    if (ini::Save(File, changes)) {
        KeepUnsavedSections(File, {});
        return true;
    }
    if (Error) *Error = ini::LastError();
    // This run prints with the layout all the same; the file gets it when it can be written.
    QList<QPair<QString, QList<QPair<QString, QString>>>> unsaved{{names.Common, common},
                                                                  {names.Table, table}};
    if (!Defaults.Custom.isEmpty()) unsaved.append({names.Custom, Defaults.Custom});
    KeepUnsavedSections(File, unsaved);
    return false;
}

}  // namespace olvaster
