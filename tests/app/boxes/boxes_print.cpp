// The print windows: what the print settings write is read back from the settings file on disk.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "BoxTable.h"
#include "library/LayoutFile.h"
#include "library/PrintGlobals.h"
#include "library/frmPSet.h"
#include "library/frmPrint.h"
#include "shell/modPrint.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "vbrt/Vb.h"

namespace boxes {
namespace {

using testsupport::requireChild;

// Layout 3 of a three-column report with one custom item, the rows per page low enough for any paper the
// cases give, a title to place.
QWidget* OpenSettings(BoxTableTest& t) {
    gIniFile = t.Folder().IniPath();
    RoutePrintMessages();
    auto* d = new frmPSet;
    d->mIN_INDEX = 3;
    d->mIN_COLS = 3;
    d->mIN_COLHEADER = {QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期")};
    d->mIN_COLWIDTH = {1500, 1600, 1700};
    d->mIN_CUSTOM = QVariantList{QStringLiteral("Total")};
    if (!d->Prepare()) {
        delete d;
        return nullptr;
    }
    BoxTableTest::Shown(d);
    testsupport::TypeOver(d, "txtPrint_6", QStringLiteral("10"));
    testsupport::TypeOver(d, "txtTitle_2", QStringLiteral("考勤表"));
    return d;
}

// A number as the settings file holds it: the single-precision text the layout reader takes back.
QString Num(double v) {
    return vb::CStrSingle(static_cast<float>(v));
}

Expect Decimal(double low, double high, std::function<QString(double)> write,
               std::optional<QString> ifEmpty) {
    return [=](const QString& inBox) -> std::optional<QString> {
        if (inBox.isEmpty()) return ifEmpty;
        const std::optional<double> v = vb::DecimalNumber(inBox);
        if (!v || *v < low || *v > high) return std::nullopt;
        return write(*v);
    };
}

Observe Setting(const char* section, const char* key) {
    return
        [=](BoxTableTest& t) { return t.IniValue(QString::fromLatin1(section), QString::fromLatin1(key)); };
}

// Brings up the editor of a grid's cell as the user does: the cell made current, then Enter.
std::function<void(QWidget*)> CellEditor(const char* grid, int row, int col) {
    return [=](QWidget* w) {
        auto* t = requireChild<QTableWidget>(w, QString::fromLatin1(grid));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                          t->visualRect(t->model()->index(row, col)).center());
        t->setCurrentCell(row, col);
        QTest::keyClick(t, Qt::Key_Return);
    };
}
void Enter(QLineEdit* box) {
    QTest::keyClick(box, Qt::Key_Return);
}

std::vector<Window> PrintWindows() {
    std::vector<Window> out;

    Window settings;
    settings.form = QStringLiteral("frmPSet");
    settings.open = &OpenSettings;
    settings.reset = [](BoxTableTest& t) {
        t.Folder().WriteFile("File/ZUZA.ini", QByteArray("[DATABASE]\r\nPASSWORD=") +
                                                  testsupport::TestDbKey().toLatin1() + "\r\n");
    };
    settings.ways = {{QStringLiteral("确定"), Qt::Key_unknown, QStringLiteral("cmdOK")},
                     {QStringLiteral("应用"), Qt::Key_unknown, QStringLiteral("cmdApply")}};
    const auto plain = [](double v) { return Num(v); };
    // The paper's own boxes: width and height must be given; a height too short for one row is refused
    // for its rows, which the message names with the paper's height.
    struct Paper {
        const char* box;
        const char* key;
        const char* caption;
        double low, high;
        bool required;
    };
    const Paper paper[] = {
        {"txtPrint_0", "PrintWidth", "宽度", olvaster::kMinPaperMm, olvaster::kMaxPaperMm, true},
        {"txtPrint_1", "PrintHeight", "高度", 100, olvaster::kMaxPaperMm, true},
        {"txtPrint_2", "VFix", "垂直修正", -1000, 1000, false},
        {"txtPrint_3", "HFix", "水平修正", -1000, 1000, false},
        {"txtPrint_4", "LeftMargin", "页左边距", 0, 1000, false},
        {"txtPrint_5", "TopMargin", "页上边距", 0, 150, false},
        {"txtPrint_7", "RowDistance", "行间距", 0, 20, false}};
    for (const Paper& p : paper) {
        Box b;
        b.name = QString::fromLatin1(p.box);
        b.caption = QString::fromUtf8(p.caption);
        b.expect = Decimal(p.low, p.high, plain, p.required ? std::nullopt : std::optional(QString()));
        b.stored = Setting("Common3", p.key);
        settings.boxes.push_back(b);
    }
    {
        Box rows;
        rows.name = QStringLiteral("txtPrint_6");
        rows.caption = QStringLiteral("每页行数");
        rows.expect = WholeNumber(0, olvaster::kMaxRowsPerPage, {}, QString());
        rows.stored = Setting("Common3", "RowsPerPage");
        settings.boxes.push_back(rows);
    }
    // The title's place is written with its text, the first row's and the page number's as a pair that
    // both zeros leave out.
    for (const auto& [box, caption, x] :
         {std::tuple{"txtTitle_0", "标题横坐标", true}, std::tuple{"txtTitle_1", "标题纵坐标", false}}) {
        Box b;
        b.name = QString::fromLatin1(box);
        b.caption = QString::fromUtf8(caption);
        const bool isX = x;
        b.expect = Decimal(
            -2000, 2000,
            [isX](double v) { return (isX ? Num(v) + ",0" : "0," + Num(v)) + QStringLiteral(",考勤表"); },
            QStringLiteral("0,0,考勤表"));
        b.stored = Setting("Common3", "Title");
        settings.boxes.push_back(b);
    }
    {
        Box title;
        title.name = QStringLiteral("txtTitle_2");
        title.caption = QStringLiteral("标题");
        title.good = QStringLiteral("考勤表");
        title.expect = [](const QString& inBox) {
            return std::optional(inBox.isEmpty() ? QString() : QStringLiteral("0,0,") + inBox);
        };
        title.stored = Setting("Common3", "Title");
        settings.boxes.push_back(title);
    }
    struct Pair {
        const char* box;
        const char* caption;
        const char* key;
        bool x;
    };
    const Pair pairs[] = {{"txtTitle_3", "首行横坐标", "FirstRowPos", true},
                          {"txtTitle_4", "首行纵坐标", "FirstRowPos", false},
                          {"txtPageX", "页数横坐标", "PagePos", true},
                          {"txtPageY", "页数纵坐标", "PagePos", false}};
    for (const Pair& p : pairs) {
        Box b;
        b.name = QString::fromLatin1(p.box);
        b.caption = QString::fromUtf8(p.caption);
        const bool isX = p.x;
        b.expect = Decimal(
            -2000, 2000, [isX](double v) { return v == 0 ? QString()
                                                  : isX  ? Num(v) + ",0"
                                                         : "0," + Num(v); },
            QString());
        b.stored = Setting("Common3", p.key);
        settings.boxes.push_back(b);
    }
    // The editors over the grids' cells: a column's width, an added text's place, a custom item's place.
    {
        Box width;
        width.name = QStringLiteral("txtEdit_0");
        width.good = QStringLiteral("1800");
        width.before = CellEditor("MsfTable", 0, 3);
        width.after = &Enter;
        width.told = [](const QString& p) { return p.startsWith(QStringLiteral("表格设置第1行")); };
        width.expect = Decimal(
            0, olvaster::kMaxColWidth, [](double v) { return Num(v); }, QStringLiteral("0"));
        width.stored = [](BoxTableTest& t) {
            return t.IniValue(QStringLiteral("Table3"), QStringLiteral("Col1")).section(u',', 1, 1);
        };
        settings.boxes.push_back(width);

        Box added;
        added.name = QStringLiteral("txtEdit_1");
        added.before = [](QWidget* w) {
            // 增加 opens the new row's first cell; its text is typed first, then its x is opened again.
            QTest::mouseClick(requireChild<QPushButton>(w, QStringLiteral("cmdAdd")), Qt::LeftButton);
            Enter(requireChild<QLineEdit>(w, QStringLiteral("txtEdit_1")));
            CellEditor("msfAdd", 0, 3)(w);
            testsupport::TypeOver(w, "txtEdit_1", QStringLiteral("附加"));
            Enter(requireChild<QLineEdit>(w, QStringLiteral("txtEdit_1")));
            CellEditor("msfAdd", 0, 1)(w);
        };
        added.after = &Enter;
        added.told = [](const QString& p) { return p.startsWith(QStringLiteral("附加设置第1行")); };
        // Its x (an item without text is written empty, so its text is typed first).
        added.expect = Decimal(
            -2000, 2000, [](double v) { return Num(v); }, QStringLiteral("0"));
        added.stored = [](BoxTableTest& t) {
            return t.IniValue(QStringLiteral("AddString3"), QStringLiteral("String1")).section(u',', 0, 0);
        };
        settings.boxes.push_back(added);

        Box custom;
        custom.name = QStringLiteral("txtEdit_2");
        custom.before = CellEditor("msfCustom", 0, 2);
        custom.after = &Enter;
        custom.told = [](const QString& p) { return p.startsWith(QStringLiteral("自定义设置第1行")); };
        custom.expect = Decimal(
            -2000, 2000, [](double v) { return Num(v); }, QStringLiteral("0"));
        custom.stored = [](BoxTableTest& t) {
            return t.IniValue(QStringLiteral("Custom3"), QStringLiteral("Total")).section(u',', 0, 0);
        };
        settings.boxes.push_back(custom);
    }
    out.push_back(settings);

    Window preview;
    preview.form = QStringLiteral("frmPrint");
    preview.open = [](BoxTableTest& t) -> QWidget* {
        gIniFile = t.Folder().IniPath();
        return BoxTableTest::Shown(new frmPrint);
    };
    for (const char* box : {"txtPages", "txtCurPage"}) {
        Box b;
        b.name = QString::fromLatin1(box);
        b.kind = Kind::ReadOnly;
        b.why = QStringLiteral("the preview's page count and the page shown");
        preview.boxes.push_back(b);
    }
    out.push_back(preview);
    return out;
}

const Family family(&PrintWindows);

}  // namespace
}  // namespace boxes
