/*
 * Renders a grid-backed report through a PrnCls, either to a printer opened for the job or to a
 * preview control. Layout and section names come from an ini snapshot loaded by LoadLayout.
 * RenderReport opens and starts the target, then runs RenderPages or RenderCustomPage. Each page
 * is built in the same order: header, placed titles, placed lines, custom items, the table with
 * its rules, then the footer, with CurY carrying the vertical position from header to table. Each
 * section saves the font size and restores it afterwards. RenderReport catches any exception,
 * cancels the printer document, reports the error and restores the printer's settings.
 */
#include "library/ReportEngine.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "ini/Ini.h"
#include "library/DrawSurface.h"
#include "library/GridSource.h"
#include "library/PrintGlobals.h"
#include "library/PrintMessage.h"
#include "library/PrinterChoice.h"
#include "library/PrnCls.h"
#include "vbrt/Vb.h"

namespace olvaster {

namespace {

// Layout values are in millimetres, and every position drawn is converted to twips here.
float Twips(double mm) {
    return static_cast<float>(mm * kTwipsPerMm);
}

bool IsArray(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

// Number of items a count key announces, kept to what a 16-bit count can hold.
int CountOf(double value) {
    // The negated test also turns NaN into 0. For example, 2.6 gives 3 and 40000 gives 32767.
    if (!(value > 0)) return 0;
    return static_cast<int>(std::min(32767.0, std::nearbyint(value)));
}

// The keys of a section, upper-cased, so items that were never written are skipped without a read.
QSet<QString> KeysOf(const ini::Snapshot& settings, const QString& section) {
    QSet<QString> keys;
    for (const QString& k : ReadIniKeys(section, settings)) keys.insert(k.toUpper());
    return keys;
}

}  // namespace

ReportEngine::ReportEngine() : PrintObj(std::make_unique<PrnCls>()) {}
ReportEngine::~ReportEngine() = default;

// Gives the left edge of the table in twips: the first-row X plus the left margin, less HFix.
double ReportEngine::X0() const {
    return Twips(Layout.FirstRowX + Layout.LeftMargin - Layout.HFix);
}
double ReportEngine::Y0() const {
    return Twips(Layout.FirstRowY + Layout.TopMargin - Layout.VFix);
}
// Gives the row pitch of the table in twips.
double ReportEngine::RD() const {
    return Twips(Layout.RowDistance);
}

// Rows per page are capped by what fits on the paper and never drop below 1, which RenderPages
// relies on when it divides.
int ReportEngine::PageRows() const {
    return std::max(1, std::min<int>(Layout.RowsPerPage, RowsThatFit(Layout)));
}

void ReportEngine::LoadLayout() {
    // Section names depend on ModeIndex and must be read before the layout that uses them.
    Sections = ReadSectionNames(ModeIndex);
    ReadLayoutAgain();
}

void ReportEngine::ReadLayoutAgain() {
    // Replaces the snapshot and recomputes the layout from it. Anyone still holding the old
    // snapshot keeps it through the shared pointer.
    Settings = std::make_shared<const ini::Snapshot>(ReadSettings(mIniFile));
    Layout = ReadLayout(*Settings, Sections, ReportGrid, IsOnlyCustom);
}

const ini::Snapshot& ReportEngine::SettingsRead() const {
    // The file is read only when no snapshot is held yet.
    if (!Settings) Settings = std::make_shared<const ini::Snapshot>(ReadSettings(mIniFile));
    return *Settings;
}

int ReportEngine::KeepFontSize() const {
    return static_cast<int>(std::nearbyint(PrintObj->FontSize()));
}

void ReportEngine::RestoreFontSize(int size) {
    // A kept size that rounded to 0 or less leaves the current size alone.
    if (size > 0) PrintObj->SetFontSize(size);
}

// Returns false only when an exception was caught and reported. A missing PrnCls, or a printer
// request that opens nothing, counts as success with nothing drawn.
bool ReportEngine::RenderReport(double Zoom) {
    if (!PrintObj) return true;
    const bool printing = IsPrint;
    DrawSurface* printer = nullptr;
    bool docStarted = false;
    bool saved = false;
    QPageSize keepPaper;
    QPageLayout::Orientation keepOrientation = QPageLayout::Portrait;
    int keepFontSize = 0;
    QString keepFontName;
    // Puts back what was read from the printer before the job changed it. It does nothing until
    // those values are saved, so an early failure leaves the printer untouched.
    auto restorePrinter = [&] {
        if (!saved || !printer) return;
        printer->SetPaperSize(keepPaper);
        printer->SetOrientation(keepOrientation);
        if (keepFontSize > 0) printer->SetFontSize(keepFontSize);
        printer->SetFontName(keepFontName);
    };
    try {
        // The name matches neither A4 nor A5, so the layout's width and height are used.
        PrintObj->PrintSetPsize("Customer", Twips(Layout.PrintWidth), Twips(Layout.PrintHeight));
        if (printing) {
            PrinterRequest request;
            request.printerIndex = Layout.PrinterIndex;
            // A PrintManner of 2 is treated as landscape, so the requested paper has its width and
            // height swapped.
            const bool landscape = Layout.PrintManner == 2;
            request.paperWidthMm = landscape ? Layout.PrintHeight : Layout.PrintWidth;
            request.paperHeightMm = landscape ? Layout.PrintWidth : Layout.PrintHeight;
            request.parent = MessageParent;
            std::unique_ptr<DrawSurface> opened = OpenPrinter(request);
            if (!opened) return true;  // no file chosen: nothing to print
            // The engine keeps ownership of the opened printer; the raw pointer is only used
            // during this call.
            printer_ = std::move(opened);
            printer = printer_.get();
            keepPaper = printer->PaperSize();
            keepOrientation = printer->Orientation();
            keepFontSize = static_cast<int>(std::nearbyint(printer->FontSize()));
            keepFontName = printer->Font().family();
            saved = true;
            // Orientation is changed only after the old value was saved, so restorePrinter can
            // undo it.
            printer->SetOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            PrintObj->PrintStartDoc(printer, Zoom);
            docStarted = true;
        } else {
            if (!PreviewTarget) throw PrintError("没有预览控件");
            PrintObj->PrintStartDoc(PreviewTarget, Zoom);
            PrintObj->SetForeColor(Qt::black);
        }
        PrintObj->SetFontName(Layout.PFontName);
        // A preview shows only CurPage, so a CurPage of 0 is taken as the first page.
        if (CurPage == 0) CurPage = 1;
        if (IsOnlyCustom)
            RenderCustomPage();
        else
            RenderPages();
        restorePrinter();
        return true;
    } catch (const std::exception& e) {
        // Cancelling is tried only when a printer document was started. Its own failure is
        // swallowed so the message below still appears.
        if (printing && docStarted) {
            try {
                PrintObj->KillDoc();
            } catch (const std::exception&) {
            }
        }
        Message(QStringLiteral("抱歉!") + (printing ? QStringLiteral("打印") : QStringLiteral("预览")) +
                    QStringLiteral("未成功") + "\n\n" + QString::fromUtf8(e.what()),
                vbExclamation, QStringLiteral("提示"), MessageParent);
        try {
            // Restoring is best effort here; a second failure must not hide the first.
            restorePrinter();
        } catch (const std::exception&) {
        }
        return false;
    }
}

void ReportEngine::RenderPages() {
    // Fixed rows are headers, not data. Without a grid there are no data rows.
    const int dataRows = ReportGrid ? std::max(0, ReportGrid->Rows() - ReportGrid->FixedRows()) : 0;
    const int rpp = PageRows();
    // For example, 25 data rows at 10 per page give 2 full pages and a rest of 5, so PageCount is
    // 3 with 5 rows on the last page. With 0 rows there is still one page.
    const int pages = dataRows / rpp;
    const int rest = dataRows % rpp;
    // A list without rows is still a report: one page with its title, headers and footer.
    PageCount = std::max(1, rest > 0 ? pages + 1 : pages);

    // Every page goes to the printer on this thread: a long printout says how far it is.
    PrintProgress progress(IsPrint ? PageCount : 0);
    bool first = true;
    for (int i = 1; i <= PageCount; ++i) {
        // The preview draws only CurPage, while the printer draws every page.
        if (!IsPrint && i != CurPage) continue;
        progress.Page(i);
        // Only a short last page takes the remainder. Every other page takes a full page, and an
        // empty list gives 0 rows.
        const int rowsOnPage = (i == PageCount && rest > 0) ? rest : std::min(rpp, dataRows);
        // One printer document per job: each report page after the first starts a new sheet.
        if (IsPrint && !first) PrintObj->NewPage();
        first = false;
        PrintHeader();
        PrintTitles();
        PrintLines();
        if (Layout.IsCustom) PrintCustomItems();
        PrintTablePage(i, rowsOnPage);
        PrintFooter(i);
        // PrnCls forwards EndDoc only to a printer target.
        if (!IsPrint) PrintObj->EndDoc();
    }
    // The single printer document is closed after its last page.
    if (IsPrint) PrintObj->EndDoc();
}

// Draws a page of placed items only: no table is drawn, and the page count is fixed at one.
void ReportEngine::RenderCustomPage() {
    PageCount = 1;
    CurPage = 1;
    PrintHeader();
    PrintTitles();
    PrintLines();
    PrintCustomItems();
    PrintFooter(1);
    PrintObj->EndDoc();
}

void ReportEngine::PrintHeader() {
    // CurY starts at the top margin even when there is no title to print.
    CurY = Twips(Layout.TopMargin - Layout.VFix);
    if (Layout.TitleSpec.isEmpty()) return;
    float x, y;
    QString text;
    SplitPos(Layout.TitleSpec, x, y, text);
    // A title without text ("10,5") prints nothing.
    if (text.isEmpty()) return;
    const int keep = KeepFontSize();
    if (Layout.HeaderSize > 0) PrintObj->SetFontSize(Layout.HeaderSize);
    PrintObj->SetFontBold(true);
    if (Layout.PrintName) text = gOurCompany + "-" + text;
    double X;
    // A title with a position is placed relative to the first row and the margins. One without a
    // position is centred: with 10000 twips across and text 2000 wide, it starts at X0 + 4000. A
    // custom-only page centres across the paper width, a table page across the table width.
    if (x != 0 || y != 0) {
        X = Twips(Layout.FirstRowX + Layout.LeftMargin + x - Layout.HFix);
        CurY = Twips(y + Layout.TopMargin - Layout.VFix);
    } else {
        const double across = IsOnlyCustom ? Twips(Layout.PrintWidth) : Layout.TableWidth;
        X = X0() + (across - PrintObj->TextWidth(text)) / 2;
    }
    PrintObj->SetCurrentX(X);
    PrintObj->SetCurrentY(CurY);
    PrintObj->SetFontUnderline(Layout.PrintUnderLine);
    PrintObj->PrintPrint(text);
    // Underline and bold are cleared so later sections start plain.
    PrintObj->SetFontUnderline(false);
    PrintObj->SetFontBold(false);
    RestoreFontSize(keep);
}

void ReportEngine::PrintPlacedText(const QString& Spec, bool IsCustom, const QString& Value) {
    if (vb::Trim(Spec).isEmpty()) return;
    float x, y;
    QString label;
    SplitPos(Spec, x, y, label);
    // A position of 0,0 means the item is not placed, so nothing prints.
    if (x == 0 && y == 0) return;
    PrintObj->SetCurrentX(Twips(Layout.FirstRowX + Layout.LeftMargin + x - Layout.HFix));
    PrintObj->SetCurrentY(Twips(Layout.FirstRowY + Layout.TopMargin + y - Layout.VFix));
    if (IsCustom) {
        QString text = Value;
        // A label gets a colon before the value unless it already contains one: label "Total" with
        // value "12" prints "Total:12", and label "Total:" prints the same. Without a label only
        // the value prints.
        if (!label.isEmpty()) {
            const QString l = vb::Trim(label);
            text = l.contains(QLatin1Char(':')) ? l + Value : l + ":" + Value;
        }
        PrintObj->PrintPrint(text);
    } else if (!label.isEmpty()) {
        PrintObj->PrintPrint(label);
    }
}

void ReportEngine::PrintTitles() {
    const int keep = KeepFontSize();
    PrintObj->SetFontSize(Layout.AddSize);
    // The count key says how many numbered keys to try. The key set lets missing numbers be
    // skipped, and the upper-cased comparison makes the key case in the file irrelevant.
    const int count = CountOf(ReadIniNumber(Sections.AddString, "StringRows", SettingsRead()));
    const QSet<QString> keys = count > 0 ? KeysOf(SettingsRead(), Sections.AddString) : QSet<QString>();
    for (int i = 1; i <= count; ++i) {
        const QString key = "String" + QString::number(i);
        if (!keys.contains(key.toUpper())) continue;
        PrintPlacedText(ReadIniString(Sections.AddString, key, SettingsRead()), false, QString());
    }
    RestoreFontSize(keep);
}

void ReportEngine::PrintLines() {
    const int keep = KeepFontSize();
    PrintObj->SetFontSize(Layout.AddSize);
    const int count = CountOf(ReadIniNumber(Sections.AddLine, "LineRows", SettingsRead()));
    const QSet<QString> keys = count > 0 ? KeysOf(SettingsRead(), Sections.AddLine) : QSet<QString>();
    for (int i = 1; i <= count; ++i) {
        const QString key = "Line" + QString::number(i);
        if (!keys.contains(key.toUpper())) continue;
        float x1, y1, x2, y2;
        SplitLine(ReadIniString(Sections.AddLine, key, SettingsRead()), x1, y1, x2, y2);
        // A line whose ends coincide (also an empty value) draws nothing.
        if (x1 == x2 && y1 == y2) continue;
        // Line ends are converted from millimetres as given, without the margin offsets used for
        // placed text.
        PrintObj->PrintLine(Twips(x1), Twips(y1), Twips(x2), Twips(y2));
    }
    RestoreFontSize(keep);
}

void ReportEngine::PrintCustomItems() {
    if (!IsArray(CustomKey)) return;
    const QVariantList keys = CustomKey.toList();
    // A key list holding only one empty entry counts as no keys.
    if (keys.isEmpty() || (keys.size() == 1 && vb::Text(keys.at(0)).isEmpty())) return;
    const QVariantList values = IsArray(CustomValue) ? CustomValue.toList() : QVariantList();
    const int keep = KeepFontSize();
    PrintObj->SetFontSize(Layout.CustomSize);
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const QString key = vb::Text(keys.at(k));
        if (key.isEmpty()) continue;
        // A value the caller did not give prints as empty text.
        const QString value = k < values.size() ? vb::Text(values.at(k)) : QString();
        // Each key's placement is read from the custom section, and the value is paired by
        // position.
        PrintPlacedText(ReadIniString(Sections.Custom, key, SettingsRead()), true, value);
    }
    RestoreFontSize(keep);
}

namespace {

// Text wider than its cell would run over the next columns (or off the table): it is cut to the cell and
// ends in "…", so the reader sees that there is more.
QString FitCell(const PrnCls& surface, const QString& text, double room) {
    // Binary search finds the longest prefix that still fits with the ellipsis appended. The full
    // text is known not to fit, so hi starts one short of its length. For example, if 6 characters
    // plus "…" fit and 7 do not, the cell shows those 6 and "…".
    if (text.isEmpty() || surface.TextWidth(text) <= room) return text;
    const QString more = QStringLiteral("…");
    int lo = 0, hi = static_cast<int>(text.size()) - 1;  // the longest prefix that fits lies in [lo, hi]
    while (lo < hi) {
        // Rounding mid up means lo = mid always moves, so the loop ends.
        const int mid = (lo + hi + 1) / 2;
        if (surface.TextWidth(text.left(mid) + more) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A surrogate pair is never split.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
    if (lo > 0) return text.left(lo) + more;
    // When no character fits, the ellipsis alone is shown, or nothing if even that is too wide.
    return surface.TextWidth(more) <= room ? more : QString();
}

}  // namespace

// x advances only past printed columns, so hidden columns take no room. ColWidths and ColAlign are
// indexed by the same k as ColPrinted.
void ReportEngine::DrawTableRow(int row) {
    double x = X0();
    const int cols = ReportGrid->Cols();
    for (int k = 0; k < cols && k < static_cast<int>(Layout.ColPrinted.size()); ++k) {
        if (!Layout.ColPrinted[k]) continue;
        const double width = Layout.ColWidths[k];
        // A right-aligned cell keeps 100 twips clear at its right edge, so its room shrinks by the
        // same amount. Alignment 1 is right, 2 is centre, and anything else is left.
        const QString text = FitCell(*PrintObj, vb::Trim(ReportGrid->TextMatrix(row, k)),
                                     width - (Layout.ColAlign[k] == 1 ? 100 : 0));
        // An empty cell prints nothing but still advances x.
        if (!text.isEmpty()) {
            double at = x;
            if (Layout.ColAlign[k] == 1)
                at = x + width - PrintObj->TextWidth(text) - 100;
            else if (Layout.ColAlign[k] == 2)
                at = x + (width - PrintObj->TextWidth(text)) / 2;
            PrintObj->SetCurrentX(at);
            PrintObj->SetCurrentY(CurY);
            PrintObj->PrintPrint(text);
        }
        x += width;
    }
}

void ReportEngine::PrintTablePage(int Page, int RowsOnPage) {
    if (!ReportGrid || ReportGrid->Cols() == 0) return;
    const int keep = KeepFontSize();
    if (Layout.BodySize > 0) PrintObj->SetFontSize(Layout.BodySize);
    // The first table row sits one row pitch below Y0.
    CurY = static_cast<float>(Y0() + RD());
    if (Layout.PrintColHeader) {
        PrintObj->SetFontBold(true);
        DrawTableRow(0);
        PrintObj->SetFontBold(false);
        CurY = static_cast<float>(CurY + RD());
    }
    // This is the first data row of the page: page 3 at 10 rows per page starts at row 21. The
    // 64-bit arithmetic keeps large page numbers from overflowing.
    const long long first = static_cast<long long>(Page - 1) * PageRows() + 1;
    const long long last = first + RowsOnPage - 1;
    for (long long r = first; r <= last; ++r) {
        // Stops at the grid's last row even if RowsOnPage asks for more.
        if (r > ReportGrid->Rows() - 1) break;
        DrawTableRow(static_cast<int>(r));
        CurY = static_cast<float>(CurY + RD());
    }
    // With PrintLeaveLine, every page gets a full page of rules even when it has fewer rows.
    DrawTableLines(Layout.PrintLeaveLine ? PageRows() + 1 : RowsOnPage + 1);
    RestoreFontSize(keep);
}

void ReportEngine::DrawTableLines(int RuleRows) {
    if (!Layout.PrintTableLine) return;
    // Without a header row, the fixed rows are not ruled.
    const int rows = Layout.PrintColHeader ? RuleRows : RuleRows - ReportGrid->FixedRows();
    const double rd = RD();
    const double left = X0() - 50;
    // Rules are shifted up by half the space the text leaves in a row, so the text sits centred
    // between them. A pitch of 300 with text 240 high shifts them up by 30.
    const double top = Y0() - (rd - PrintObj->TextHeight("x")) / 2;
    const double right = left + Layout.TableWidth + 50;
    // The rows + 1 horizontal rules start at top + rd and close every row at top and bottom.
    for (int k = 1; k <= rows + 1; ++k) PrintObj->PrintLine(left, top + k * rd, right, top + k * rd);
    const double y1 = top + rd, y2 = top + rd + rows * rd;
    double x = left;
    // One vertical rule is drawn at the left edge of each printed column, then one more at the
    // right edge.
    for (size_t k = 0; k < Layout.ColPrinted.size() && static_cast<int>(k) < ReportGrid->Cols(); ++k) {
        if (!Layout.ColPrinted[k]) continue;
        PrintObj->PrintLine(x, y1, x, y2);
        x += Layout.ColWidths[k];
    }
    PrintObj->PrintLine(right, y1, right, y2);
}

void ReportEngine::PrintFooter(int pageNo) {
    const int keep = KeepFontSize();
    PrintObj->SetFontSize(Layout.FooterSize);
    QString text;
    if (Layout.PrintAddress) text = QStringLiteral("公司地址:") + gOurAddress;
    if (Layout.PrintDate) {
        if (!text.isEmpty()) text += QStringLiteral("  ");
        text += QStringLiteral("打印日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    const int fixed = ReportGrid ? ReportGrid->FixedRows() : 0;
    int m;
    // The footer sits m row pitches below Y0. For example, 10 rows per page with column headers
    // and 1 fixed row give m = 12.
    if (IsOnlyCustom)
        m = Layout.PrintColHeader ? Layout.RowsPerPage + 2 : Layout.RowsPerPage + 1;
    else
        m = Layout.PrintColHeader ? fixed + PageRows() + 1 : PageRows() + 1;
    const double belowTable = Y0() + m * RD();
    double y = belowTable;
    // Custom items placed below the table (a card's totals) keep the footer line below them.
    if (Layout.IsCustom && IsArray(CustomKey)) {
        // Each placed item pushes the footer to at least one row pitch below itself.
        for (const QVariant& k : CustomKey.toList()) {
            const QString key = vb::Text(k);
            if (key.isEmpty()) continue;
            float itemX, itemY;
            QString label;
            SplitPos(ReadIniString(Sections.Custom, key, SettingsRead()), itemX, itemY, label);
            if (itemX == 0 && itemY == 0) continue;
            y = std::max(y, Y0() + Twips(itemY) + RD());
        }
        // An item placed near the bottom edge must not push the footer line off the paper.
        const double lowest = PrintObj->PaperHeight() - PrintObj->TextHeight(QStringLiteral("x"));
        // The footer is clamped to one text line above the paper's bottom, but never above the
        // table's end. With paper height 16832 and text height 240, y stops at 16592.
        if (y > lowest) y = std::max(belowTable, lowest);
    }
    // Address and date print only under a table; a custom-only page shows neither.
    if (!IsOnlyCustom && !vb::Trim(text).isEmpty()) {
        PrintObj->SetCurrentX(X0() - 50);
        PrintObj->SetCurrentY(y);
        PrintObj->PrintPrint(text);
    }
    if (Layout.PrintPage) {
        // A custom-only page is always numbered 1 of 1.
        const int n = IsOnlyCustom ? 1 : pageNo;
        const int total = IsOnlyCustom ? 1 : PageCount;
        // The page number is placed from the margins plus PageX and PageY, independent of the
        // table.
        PrintObj->SetCurrentX(Twips(Layout.LeftMargin - Layout.HFix + Layout.PageX));
        PrintObj->SetCurrentY(Twips(Layout.TopMargin - Layout.VFix + Layout.PageY));
        PrintObj->PrintPrint(QStringLiteral("第%1/%2页").arg(n).arg(total));
    }
    RestoreFontSize(keep);
}

}  // namespace olvaster
