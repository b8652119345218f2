/*
 * Reads the layout settings file for the print library and turns one layout's keys into a
 * PrintLayout, then checks that layout against the paper. Every read goes through an ini::Snapshot
 * of the file, overlaid with sections kept in a map for the program's run, so sections kept by
 * KeepUnsavedSections are seen by later reads of that file. Stored values are cut to the 255-byte
 * limit and parsed with vb::Val, then clamped or given defaults. ReadLayout fills the column
 * tables from the grid, and RowsOnPaper and CutColumns use the result.
 */
#include "library/LayoutFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>

#include "ini/Ini.h"
#include "library/GridSource.h"
#include "vbrt/Vb.h"

namespace olvaster {

namespace {

// The profile functions hand back at most 255 bytes of ANSI text: ASCII takes one byte, a Chinese
// character two. A character is never split.
QString CutTo255Bytes(const QString& text) {
    // ASCII counts 1 byte, any other BMP character 2, and a surrogate pair 4, with its low half
    // skipped. Example: 127 Chinese characters take 254 bytes; one more ASCII character fits at
    // 255, but another Chinese character would need 256, so the text is cut before it.
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        int size = ch.unicode() < 0x80 ? 1 : 2;
        // A high surrogate in the last position has no partner and counts as 2 bytes.
        if (ch.isHighSurrogate() && i + 1 < text.size()) size = 4;
        if (bytes + size > 255) return text.left(i);
        bytes += size;
        if (size == 4) ++i;
    }
    return text;
}

// Integer settings: the number rounded to the nearest integer (halves to even), kept within [lo, hi].
int Rounded(double value, int lo, int hi) {
    // NaN returns 0 directly, without the clamp.
    if (std::isnan(value)) return 0;
    // Under the default rounding mode, halves go to even: 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(value);
    return static_cast<int>(std::clamp(r, static_cast<double>(lo), static_cast<double>(hi)));
}

short IntegerOr(double value, short def, int lo, int hi) {
    // The value is rounded first, so a stored value that rounds to 0 also takes the default.
    // Example: RowsPerPage 0.4 becomes 0 and gives 42, while 40000 is clamped to 32767.
    const int v = Rounded(value, -1000000, 1000000);
    if (v == 0) return def;
    return static_cast<short>(std::clamp(v, lo, hi));
}

float MmOr(double value, float def) {
    // Only 0 and NaN take the default; any other value is clamped to [kMinPaperMm, kMaxPaperMm],
    // so 2000 becomes 1500.
    if (value == 0 || std::isnan(value)) return def;
    return static_cast<float>(
        std::clamp(value, static_cast<double>(kMinPaperMm), static_cast<double>(kMaxPaperMm)));
}

using SectionList = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// A function-local static, built on first use, keyed by absolute path, and alive until the program
// ends.
std::map<QString, SectionList>& Unsaved() {
    static std::map<QString, SectionList> kept;
    return kept;
}

}  // namespace

ini::Snapshot ReadSettings(const QString& File) {
    ini::Snapshot settings(File);
    // The lookup uses the absolute path, so relative and absolute names of one file find the same
    // kept sections.
    const auto kept = Unsaved().find(QFileInfo(File).absoluteFilePath());
    if (kept != Unsaved().end())
        for (const auto& [section, keys] : kept->second) settings.AddSection(section, keys);
    return settings;
}

void KeepUnsavedSections(const QString& File, const SectionList& Sections) {
    const QString path = QFileInfo(File).absoluteFilePath();
    // An empty list forgets what was kept for that file.
    if (Sections.isEmpty())
        Unsaved().erase(path);
    else
        Unsaved()[path] = Sections;
}

QStringList ReadIniKeys(const QString& Section, const ini::Snapshot& Settings) {
    return Settings.Keys(Section);
}

QString ReadIniString(const QString& Section, const QString& Key, const ini::Snapshot& Settings) {
    QString v = Settings.ReadString(Section, Key, QString());
    // Any text after an embedded NUL character is dropped.
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0) v.truncate(nul);
    return CutTo255Bytes(v);
}

double ReadIniNumber(const QString& Section, const QString& Key, const ini::Snapshot& Settings) {
    // A missing key reads as "None", which has no leading number, so Val returns 0; an infinite
    // result or NaN also becomes 0.
    const QString v = CutTo255Bytes(Settings.ReadString(Section, Key, QStringLiteral("None")));
    const double n = vb::Val(v);
    return std::isfinite(n) ? n : 0;
}

QString ReadIniString(const QString& Section, const QString& Key, const QString& File) {
    return ReadIniString(Section, Key, ReadSettings(File));
}

double ReadIniNumber(const QString& Section, const QString& Key, const QString& File) {
    return ReadIniNumber(Section, Key, ReadSettings(File));
}

bool WriteIniString(const QString& Section, const QString& Key, const QString& Value, const QString& File) {
    return ini::WriteString(File, Section, Key, Value);
}

bool FileExists(const QString& Path) {
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

void SplitPos(const QString& Text, float& X, float& Y, QString& Rest) {
    // The outputs are reset first, so a caller reads 0 or empty for parts the text lacks. Example:
    // "12.5,30" gives X 12.5, Y 30 and an empty Rest; "5,6, Hi" gives Rest " Hi".
    X = 0;
    Y = 0;
    Rest.clear();
    const qsizetype p1 = Text.indexOf(QLatin1Char(','));
    if (p1 < 0) {
        Rest = vb::Trim(Text);
        return;
    }
    X = static_cast<float>(vb::Val(Text.left(p1)));
    const qsizetype p2 = Text.indexOf(QLatin1Char(','), p1 + 1);
    if (p2 < 0) {
        Y = static_cast<float>(vb::Val(Text.mid(p1 + 1)));
        return;
    }
    Y = static_cast<float>(vb::Val(Text.mid(p1 + 1, p2 - p1 - 1)));
    Rest = Text.mid(p2 + 1);
}

void SplitLine(const QString& Text, float& X1, float& Y1, float& X2, float& Y2) {
    QString rest, ignored;
    SplitPos(Text, X1, Y1, rest);
    // The second split works on the text after the second comma. Example: "1,2,3,4,5" gives the
    // rest "3,4,5", so X2 is 3, Y2 is 4, and "5" is ignored.
    SplitPos(rest, X2, Y2, ignored);
}

SectionNames ReadSectionNames(int ModeIndex) {
    const QString n = QString::number(ModeIndex);
    return {"Common" + n, "Table" + n, "AddString" + n, "AddLine" + n, "CUSTOM" + n, "List" + n};
}

PrintLayout ReadLayout(const QString& File, const SectionNames& Sections, const GridSource* Grid,
                       bool OnlyCustom) {
    return ReadLayout(ReadSettings(File), Sections, Grid, OnlyCustom);
}

PrintLayout ReadLayout(const ini::Snapshot& File, const SectionNames& Sections, const GridSource* Grid,
                       bool OnlyCustom) {
    PrintLayout l;
    const QString& c = Sections.Common;
    auto num = [&](const char* key) { return ReadIniNumber(c, QLatin1String(key), File); };
    auto flag = [&](const QString& section, const char* key) {
        return ReadIniNumber(section, QLatin1String(key), File) != 0;
    };

    // The defaults are A4 portrait.
    l.PrintWidth = MmOr(num("PrintWidth"), 210);
    l.PrintHeight = MmOr(num("PrintHeight"), 297);
    l.PrintManner = static_cast<short>(Rounded(num("PrintManner"), -32768, 32767));
    l.HFix = static_cast<float>(num("HFix"));
    l.VFix = static_cast<float>(num("VFix"));
    auto numOr = [&](const char* key, float def) {
        const double v = num(key);
        return v == 0 ? def : static_cast<float>(v);
    };
    l.LeftMargin = numOr("LeftMargin", 4);
    l.TopMargin = numOr("TopMargin", 8);
    l.RowsPerPage = IntegerOr(num("RowsPerPage"), 42, kMinRowsPerPage, kMaxRowsPerPage);
    l.RowDistance = numOr("RowDistance", 6);
    l.HeaderSize = IntegerOr(num("HeaderSize"), 11, kMinFontSize, kMaxFontSize);
    l.BodySize = IntegerOr(num("BodySize"), 9, kMinFontSize, kMaxFontSize);
    l.FooterSize = IntegerOr(num("FooterSize"), 9, kMinFontSize, kMaxFontSize);
    l.AddSize = IntegerOr(num("AddSize"), 9, kMinFontSize, kMaxFontSize);
    l.CustomSize = IntegerOr(num("CustomSize"), 9, kMinFontSize, kMaxFontSize);
    // PrintManner 2 swaps width and height after clamping, so they describe the paper as printed.
    if (l.PrintManner == 2) std::swap(l.PrintWidth, l.PrintHeight);

    l.PrintName = flag(c, "PrintName");
    l.PrintAddress = flag(c, "PrintAddress");
    l.PrintDate = flag(c, "PrintDate");
    l.PrintUnderLine = flag(c, "PrintUnderLine");
    l.PrintPage = flag(c, "PrintPage");
    l.IsCustom = flag(c, "IsCustom");
    l.PFontName = ReadIniString(c, "PFontName", File);
    if (l.PFontName.isEmpty()) l.PFontName = QStringLiteral("宋体");
    l.PrinterIndex = ReadIniString(c, "PrinterIndex", File);

    QString rest;
    SplitPos(ReadIniString(c, "FirstRowPos", File), l.FirstRowX, l.FirstRowY, rest);
    SplitPos(ReadIniString(c, "PagePos", File), l.PageX, l.PageY, rest);
    l.TitleSpec = ReadIniString(c, "Title", File);

    l.PrintColHeader = flag(Sections.Table, "PrintColHeader");
    l.PrintTableLine = flag(Sections.Table, "PrintTableLine");
    l.PrintLeaveLine = flag(Sections.Table, "PrintLeaveLine");

    // Returning here leaves the single-element column tables set by PrintLayout's initialisers.
    if (OnlyCustom || !Grid) return l;
    const int cols = std::max(0, Grid->Cols());
    // Each table has at least one element, even for a grid with no columns.
    l.ColPrinted.assign(std::max(1, cols), true);
    l.ColWidths.assign(std::max(1, cols), 0);
    l.ColAlign.assign(std::max(1, cols), 0);
    double tableWidth = 0;
    for (int k = 0; k < cols; ++k) {
        float flagValue, width;
        // The key Col<k+1> (1-based) holds "flag,width,alignment".
        SplitPos(ReadIniString(Sections.Table, "Col" + QString::number(k + 1), File), flagValue, width, rest);
        // A stored width of 0 falls back to the grid's width in twips; the result is clamped to
        // [0, kMaxColWidth].
        double w = width == 0 ? Grid->ColWidth(k) : width;
        l.ColWidths[k] = static_cast<float>(std::clamp(w, 0.0, kMaxColWidth));
        // A column without width (the lists' hidden key columns) would print its text over the next one.
        l.ColPrinted[k] = Rounded(flagValue, -1000000, 1000000) != 1 && l.ColWidths[k] > 0;
        // An alignment other than left, right or centred is drawn left-aligned.
        const int align = Rounded(vb::Val(rest), -1000000, 1000000);
        l.ColAlign[k] = static_cast<short>(align >= 0 && align <= 2 ? align : 0);
        // The sum is rounded after each printed column is added, so TableWidth counts whole twips.
        if (l.ColPrinted[k]) tableWidth = std::nearbyint(tableWidth + l.ColWidths[k]);
    }
    l.TableWidth = static_cast<int>(tableWidth);
    return l;
}

int RowsOnPaper(double PaperHeight, double TopMargin, double VFix, double FirstRowY, double RowDistance,
                bool ColHeader) {
    // A distance of zero, below zero or NaN gives 0 rows, so the division below never divides by
    // zero.
    if (!(RowDistance > 0)) return 0;
    const double top = FirstRowY + TopMargin - VFix;
    const double bottom = PaperHeight - TopMargin;
    // Row j (the header is row 1 when printed) has its text at top + j × distance.
    const double rows = std::floor((bottom - top) / RowDistance + 1e-6) - 1 - (ColHeader ? 1 : 0);
    return static_cast<int>(std::clamp(rows, 0.0, static_cast<double>(kMaxRowsPerPage)));
}

int RowsThatFit(const PrintLayout& Layout) {
    return RowsOnPaper(Layout.PrintHeight, Layout.TopMargin, Layout.VFix, Layout.FirstRowY,
                       Layout.RowDistance, Layout.PrintColHeader);
}

QStringList CutColumns(const PrintLayout& Layout, const GridSource* Grid) {
    QStringList cut;
    if (!Grid) return cut;
    // The limit is the paper width less the left margin, in twips; the running right edge starts
    // at the table origin, shifted by HFix.
    const double limit = (Layout.PrintWidth - Layout.LeftMargin) * kTwipsPerMm;
    double right = (Layout.FirstRowX + Layout.LeftMargin - Layout.HFix) * kTwipsPerMm;
    // The loop reads only as many columns as both the grid and ColPrinted have, so a layout read
    // without a grid checks column 0 only.
    const int cols = std::min<int>(Grid->Cols(), static_cast<int>(Layout.ColPrinted.size()));
    for (int k = 0; k < cols; ++k) {
        if (!Layout.ColPrinted[k]) continue;
        right += Layout.ColWidths[k];
        // Half a millimetre of tolerance for widths rounded to whole twips.
        if (right <= limit + 28) continue;
        const QString caption = vb::Trim(Grid->TextMatrix(0, k));
        if (!caption.isEmpty()) {
            cut << caption;
            continue;
        }
        // A column without caption counts only when it holds something (a list's filler column does not).
        for (int r = 1; r < Grid->Rows(); ++r) {
            if (!vb::Trim(Grid->TextMatrix(r, k)).isEmpty()) {
                // The label carries the 1-based column number.
                cut << QStringLiteral("第%1列").arg(k + 1);
                break;
            }
        }
    }
    return cut;
}

}  // namespace olvaster
