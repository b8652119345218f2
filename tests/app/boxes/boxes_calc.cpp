// The attendance windows: the daily and monthly record editors store through their records, the two runs
// write the rows of the month or the days their boxes name, all read back on the test's own connection; the
// card and its dialog only build a card from their boxes.
#include <QDate>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <map>

#include "BoxTable.h"
#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQE.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJE.h"
#include "calc/frmMake.h"
#include "calc/modCalcWindows.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"

namespace boxes {
namespace {

using testsupport::requireChild;

// The daily record every case of the daily editor opens: four times stored, four empty, no counts.
const char* const kDayRow =
    "insert or replace into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_Shift,F_In1,F_Out1,F_In2,"
    "F_Out2,F_In3,F_Out3,F_ZLIn,F_ZLOut,F_CDNum,F_CDMinute,F_ZTNum,F_ZTMinute,F_SBSJ,F_JBHours,F_QJSJ,F_Note)"
    " "
    "values(100,'001','张三','生产部','2004-03-01','上班','白班','08:01','12:02','13:03','17:04','','','','',"
    "0,0,0,0,0,0,0,'')";
// The times as stored, and the hour and minute each shows (an empty box for a time not stored).
const char* const kTimeColumns[8] = {"F_In1", "F_Out1", "F_In2",  "F_Out2",
                                     "F_In3", "F_Out3", "F_ZLIn", "F_ZLOut"};
const char* const kShownHour[8] = {"8", "12", "13", "17", "", "", "", ""};
const char* const kShownMinute[8] = {"1", "2", "3", "4", "", "", "", ""};

const char* const kMonthRow =
    "insert or replace into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_YC_Days,F_GX_Days,"
    "F_XJ_Days,F_CC_Days,F_KG_Days,F_BJ_Days,F_SJ_Days,F_QT_Days,F_WK_Hours,F_QJ_Hours,F_JBP_Hours,"
    "F_JBX_Hours,F_JB_Hours,F_CD_Num,F_CD_Minute,F_ZT_Num,F_ZT_Minute,F_Note) "
    "values(100,2004,3,'001','张三','生产部',0,0,0,0,0,0,0,0,31,0,0,0,0,0,0,0,0,0,'')";

// A record editor on record 100, shown as the list shows it.
template <typename Editor>
QWidget* OpenEditor() {
    auto* e = new Editor;
    e->ID = 100;
    EXPECT_TRUE(e->ReadStored());
    return BoxTableTest::Shown(e);
}

std::vector<Way> SaveWays() {
    return {{QStringLiteral("F2"), Qt::Key_F2, {}},
            {QStringLiteral("保存关闭"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")}};
}

Observe Column(const QString& table, const QString& column) {
    return [=](BoxTableTest& t) {
        return t.PeerValue(QStringLiteral("select %1 from %2 where F_ID=100").arg(column, table));
    };
}

// A time of the daily record from its hour box and its minute box, one of them as pasted, the other as it
// shows the stored time: both empty keep the empty time; an empty one of two is 0.
Expect TimeOfBoxes(int k, bool hourBox) {
    return [=](const QString& inBox) -> std::optional<QString> {
        const QString h = hourBox ? inBox : QString::fromLatin1(kShownHour[k]);
        const QString m = hourBox ? QString::fromLatin1(kShownMinute[k]) : inBox;
        if (h.isEmpty() && m.isEmpty()) return QString();
        const std::optional<int> hh = h.isEmpty() ? 0 : ui::WholeNumber(h, 0, 23);
        const std::optional<int> mm = m.isEmpty() ? 0 : ui::WholeNumber(m, 0, 59);
        if (!hh || !mm) return std::nullopt;
        return QStringLiteral("%1:%2").arg(*hh, 2, 10, QLatin1Char('0')).arg(*mm, 2, 10, QLatin1Char('0'));
    };
}

Window DailyEditor() {
    Window w;
    w.form = QStringLiteral("frmKQE");
    w.reset = [](BoxTableTest& t) { t.Exec(QString::fromLatin1(kDayRow)); };
    w.open = [](BoxTableTest&) { return OpenEditor<frmKQE>(); };
    w.ways = SaveWays();
    for (const char* name : {"txtEmpID", "txtEmpName", "txtDept", "txtDate"}) {
        w.boxes.push_back(
            Unstored(Kind::ReadOnly, QString::fromLatin1(name),
                     QStringLiteral("whose record of which day: the list's row, not changed here")));
    }
    const QString hourWords = QStringLiteral("不合法的小时数，合法的小时范围为0-23");
    const QString minuteWords = QStringLiteral("不合法的分钟数，合法的小时范围为0-59");
    for (int k = 0; k < 8; ++k) {
        for (const bool hour : {true, false}) {
            Box b;
            b.name = QStringLiteral("txtTime_%1").arg(2 * k + (hour ? 0 : 1));
            b.expect = TimeOfBoxes(k, hour);
            b.stored = Column(QStringLiteral("T_KQ"), QString::fromLatin1(kTimeColumns[k]));
            // The hour and minute checks every time box of the program shares; the box refused takes the
            // focus.
            const QString words = hour ? hourWords : minuteWords;
            b.told = [words](const QString& prompt) { return prompt == words; };
            w.boxes.push_back(b);
        }
    }
    for (const char* name :
         {"txtCDNum", "txtCDMinute", "txtZTNum", "txtZTMinute", "txtSBSJ", "txtJBHours", "txtQJSJ"}) {
        Box b;
        b.name = QString::fromLatin1(name);
        b.expect = WholeNumber(0, 32767, {}, QStringLiteral("0"));
        static const std::map<QString, QString> columns = {
            {"txtCDNum", "F_CDNum"},       {"txtCDMinute", "F_CDMinute"}, {"txtZTNum", "F_ZTNum"},
            {"txtZTMinute", "F_ZTMinute"}, {"txtSBSJ", "F_SBSJ"},         {"txtJBHours", "F_JBHours"},
            {"txtQJSJ", "F_QJSJ"}};
        b.stored = Column(QStringLiteral("T_KQ"), columns.at(b.name));
        w.boxes.push_back(b);
    }
    Box note;
    note.name = QStringLiteral("txtNote");
    note.good = QStringLiteral("补打卡");
    note.expect = AsTyped();
    note.stored = Column(QStringLiteral("T_KQ"), QStringLiteral("F_Note"));
    w.boxes.push_back(note);
    return w;
}

Window MonthlyEditor() {
    Window w;
    w.form = QStringLiteral("frmMTJE");
    w.reset = [](BoxTableTest& t) { t.Exec(QString::fromLatin1(kMonthRow)); };
    w.open = [](BoxTableTest&) { return OpenEditor<frmMTJE>(); };
    w.ways = SaveWays();
    const std::pair<const char*, const char*> readOnly[] = {
        {"txtEmpID", "whose month: the list's row, not changed here"},
        {"txtEmpName", "whose month: the list's row, not changed here"},
        {"txtDept", "whose month: the list's row, not changed here"},
        {"txtDate", "which month: the list's row, not changed here"},
        {"txtQTDays", "the days the month leaves after the others, worked out as they are typed"},
        {"txtJBHours", "the overtime's total, worked out from its two boxes as they are typed"}};
    for (const auto& [name, why] : readOnly) {
        w.boxes.push_back(Unstored(Kind::ReadOnly, QString::fromLatin1(name), QString::fromLatin1(why)));
    }
    // Days no more than March's 31; hours to what a 16-bit count holds; the late and early-leave sums to
    // what the monthly run writes (32 bits).
    const struct {
        const char* box;
        const char* column;
        int most;
    } numbers[] = {{"txtWKDays", "F_WK_Days", 31},        {"txtYCDays", "F_YC_Days", 31},
                   {"txtGXDays", "F_GX_Days", 31},        {"txtXJDays", "F_XJ_Days", 31},
                   {"txtCCDays", "F_CC_Days", 31},        {"txtKGDays", "F_KG_Days", 31},
                   {"txtBJDays", "F_BJ_Days", 31},        {"txtSJDays", "F_SJ_Days", 31},
                   {"txtWKHours", "F_WK_Hours", 32767},   {"txtQJHours", "F_QJ_Hours", 32767},
                   {"txtJBPHours", "F_JBP_Hours", 32767}, {"txtJBXHours", "F_JBX_Hours", 32767},
                   {"txtCDNum", "F_CD_Num", 2147483647},  {"txtCDMinute", "F_CD_Minute", 2147483647},
                   {"txtZTNum", "F_ZT_Num", 2147483647},  {"txtZTMinute", "F_ZT_Minute", 2147483647}};
    for (const auto& n : numbers) {
        Box b;
        b.name = QString::fromLatin1(n.box);
        b.expect = WholeNumber(0, n.most, {}, QStringLiteral("0"));
        b.stored = Column(QStringLiteral("T_MTJ"), QString::fromLatin1(n.column));
        w.boxes.push_back(b);
    }
    Box note;
    note.name = QStringLiteral("txtNote");
    note.good = QStringLiteral("补记");
    note.expect = AsTyped();
    note.stored = Column(QStringLiteral("T_MTJ"), QStringLiteral("F_Note"));
    w.boxes.push_back(note);
    return w;
}

// What the runs need besides the table's employees: March 2004's roster, every employee a card, the list
// windows they open when done, the rest day's name.
void PrepareRuns(BoxTableTest& t) {
    RegisterCalcWindows();
    gRestName = ui::LoadResString(100);
    gWorkHours = 8;
    LoadItemArray(C_ITEM_DEPT, gDeptList);
    t.Exec(QStringLiteral("delete from T_Roster"));
    t.Exec(QStringLiteral(
        "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D1,F_D2,F_D3) values(1,'200403','1','白班',"
        "'白班','白班')"));
}

// The list window a run opened when it was done.
void CloseList(const char* name) {
    if (QWidget* list = forms::Existing(QString::fromLatin1(name))) delete list;
}

// One employee's run: the option clicked, his number typed.
void ForOneEmployee(QWidget* w) {
    QTest::mouseClick(requireChild<QRadioButton>(w, "optByEmp"), Qt::LeftButton);
    testsupport::TypeOver(w, "txtEmpID", QStringLiteral("001"));
}

bool IsEmployee(const QString& text) {
    return text == QLatin1String("001") || text == QLatin1String("002") || text == QLatin1String("003");
}

// How a run dialog tells an employee box it cannot run for.
bool TellsEmployee(const QString& prompt) {
    return prompt.contains(QStringLiteral("员工"));
}

std::vector<Way> RunWays() {
    return {{QStringLiteral("F2"), Qt::Key_F2, {}},
            {QStringLiteral("确定"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")}};
}

// A run's employee box and the name it shows: a stored employee's number runs for that employee alone,
// written into the rows `rows` reads as `written` gives them.
void EmployeeBoxes(Window& w, const Observe& rows, std::function<QString(const QString& id)> written) {
    Box emp;
    emp.name = QStringLiteral("txtEmpID");
    emp.good = QStringLiteral("002");
    emp.expect = [written = std::move(written)](const QString& inBox) -> std::optional<QString> {
        if (!IsEmployee(inBox)) return std::nullopt;
        return written(inBox);
    };
    emp.stored = rows;
    emp.told = TellsEmployee;
    w.boxes.push_back(emp);
    w.boxes.push_back(Unstored(Kind::ReadOnly, QStringLiteral("txtEmpName"),
                               QStringLiteral("the name of the employee the number box holds")));
}

Window MonthlyRun() {
    Window w;
    w.form = QStringLiteral("frmCalSu");
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_MTJ")); };
    w.open = [](BoxTableTest& t) -> QWidget* {
        PrepareRuns(t);
        QWidget* d = BoxTableTest::Shown(new frmCalSu);
        ForOneEmployee(d);
        testsupport::TypeOver(d, "txtYear", QStringLiteral("2004"));
        testsupport::TypeOver(d, "txtMonth", QStringLiteral("3"));
        return d;
    };
    w.close = [](BoxTableTest&) { CloseList("frmMTJ"); };
    w.ways = RunWays();
    // The employees, the year and the month of the rows the run wrote.
    const Observe rows = [](BoxTableTest& t) {
        return t.PeerValue(
            QStringLiteral("select group_concat(distinct F_EmpID||'|'||F_Year||'|'||F_Month) from T_MTJ"));
    };
    Box year;
    year.name = QStringLiteral("txtYear");
    year.good = QStringLiteral("2004");
    year.expect = WholeNumber(1901, 2999, [](int n) { return QStringLiteral("001|%1|3").arg(n); });
    year.stored = rows;
    w.boxes.push_back(year);
    Box month;
    month.name = QStringLiteral("txtMonth");
    month.good = QStringLiteral("2");
    month.expect = WholeNumber(1, 12, [](int n) { return QStringLiteral("001|2004|%1").arg(n); });
    month.stored = rows;
    w.boxes.push_back(month);
    EmployeeBoxes(w, rows, [](const QString& id) { return id + QStringLiteral("|2004|3"); });
    return w;
}

// A date as the date box takes one typed whole.
std::optional<QDate> DateOf(const QString& text) {
    for (const char* format : {"yyyy-MM-dd", "yyyyMMdd", "yyyy/MM/dd"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

Window DailyRun() {
    Window w;
    w.form = QStringLiteral("frmCalLi");
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_KQ")); };
    w.open = [](BoxTableTest& t) -> QWidget* {
        PrepareRuns(t);
        QWidget* d = BoxTableTest::Shown(new frmCalLi);
        ForOneEmployee(d);
        requireChild<ui::DateBox>(d, "dtDateFr")->setDate(QDate(2004, 3, 1));
        requireChild<ui::DateBox>(d, "dtDateTo")->setDate(QDate(2004, 3, 3));
        return d;
    };
    w.close = [](BoxTableTest&) { CloseList("frmKQ"); };
    w.ways = RunWays();
    // The first and last day and the employees of the rows the run wrote.
    const Observe rows = [](BoxTableTest& t) {
        return t.PeerValue(QStringLiteral(
            "select min(F_Date)||'|'||max(F_Date)||'|'||group_concat(distinct F_EmpID) from T_KQ"));
    };
    const auto dateBox = [&](const char* name, bool first) {
        Box b;
        b.name = QString::fromLatin1(name);
        b.good = QStringLiteral("2004-03-02");
        b.expect = [first](const QString& inBox) -> std::optional<QString> {
            const std::optional<QDate> d = DateOf(inBox);
            if (!d) return std::nullopt;
            const QString day = d->toString(QStringLiteral("yyyy-MM-dd"));
            return first ? day + QStringLiteral("|2004-03-03|001")
                         : QStringLiteral("2004-03-01|") + day + "|001";
        };
        b.stored = rows;
        // The date box tells a text that is no date in its own words, whichever box it is.
        b.told = [](const QString& prompt) {
            return prompt.contains(QStringLiteral("不是正确的日期")) ||
                   prompt.contains(QStringLiteral("不在可输入的日期范围"));
        };
        w.boxes.push_back(b);
    };
    dateBox("dtDateFr", true);
    dateBox("dtDateTo", false);
    EmployeeBoxes(w, rows, [](const QString& id) { return QStringLiteral("2004-03-01|2004-03-03|") + id; });
    return w;
}

// The card and the dialog that picks its employee and month build a card to show and print: nothing is
// stored. Both are asked for an employee, a year and a month, and show the employee's name and department.
std::vector<Box> CardBoxes(const QString& why) {
    std::vector<Box> boxes;
    const std::pair<const char*, const char*> criteria[] = {
        {"txtEmpID", "001"}, {"txtYear", "2004"}, {"txtMonth", "3"}};
    for (const auto& [name, good] : criteria)
        boxes.push_back(Unstored(Kind::Criterion, QString::fromLatin1(name), why, QString::fromLatin1(good)));
    for (const char* name : {"txtEmpName", "txtDept"}) {
        boxes.push_back(Unstored(Kind::ReadOnly, QString::fromLatin1(name),
                                 QStringLiteral("of the employee the number box holds")));
    }
    return boxes;
}

Window Card() {
    Window w;
    w.form = QStringLiteral("frmMCard");
    w.open = [](BoxTableTest&) -> QWidget* {
        QWidget* card = BoxTableTest::Shown(new frmMCard);
        testsupport::TypeOver(card, "txtEmpID", QStringLiteral("001"));
        testsupport::TypeOver(card, "txtYear", QStringLiteral("2004"));
        testsupport::TypeOver(card, "txtMonth", QStringLiteral("3"));
        return card;
    };
    w.boxes = CardBoxes(QStringLiteral("whose card of which month is built and printed"));
    return w;
}

Window CardDialog() {
    Window w;
    w.form = QStringLiteral("frmMake");
    w.open = [](BoxTableTest&) -> QWidget* {
        QWidget* d = BoxTableTest::Shown(new frmMake);
        testsupport::TypeOver(d, "txtEmpID", QStringLiteral("001"));
        testsupport::TypeOver(d, "txtMonth", QStringLiteral("3"));
        return d;
    };
    w.boxes = CardBoxes(QStringLiteral("whose card of which month the card window builds"));
    // Any key in the year box opens the year picker.
    for (Box& b : w.boxes) b.byMenu = b.name == QLatin1String("txtYear");
    w.boxes.push_back(
        Unstored(Kind::ReadOnly, QStringLiteral("txtTemp"),
                 QStringLiteral("hidden: carries the day between the year picker and the year box")));
    return w;
}

std::vector<Window> CalcWindows() {
    return {DailyEditor(), MonthlyEditor(), MonthlyRun(), DailyRun(), Card(), CardDialog()};
}

const Family family(&CalcWindows);

}  // namespace
}  // namespace boxes
