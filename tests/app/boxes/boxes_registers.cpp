// The time-record registers: a leave, an overtime (counted in hours, or a re-check of the swipes), a field
// work entry, a swipe entered by hand and a rejected swipe re-filed. What their boxes store is read from
// the test's own connection.
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <map>

#include "BoxTable.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "registers/frmJBanE.h"
#include "registers/frmJiaQE.h"
#include "registers/frmLost.h"
#include "registers/frmShou.h"
#include "registers/frmWQinE.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"

namespace boxes {
namespace {

const QString kHour = QStringLiteral("不合法的小时数，合法的小时范围为0-23");
const QString kMinute = QStringLiteral("不合法的分钟数，合法的小时范围为0-59");
const QString kOrder = QStringLiteral("起始日期时间不能大于或等于截至日期时间！");
const QString kNoEmployee = QStringLiteral("员工库中没有该员工！");
const QString kEmployeeEmpty = QStringLiteral("员工编号不能为空，请输入！");

// The employees the table's database holds: any other number is refused.
Expect StoredEmployee() {
    return [](const QString& inBox) -> std::optional<QString> {
        if (QStringList{"001", "002", "003"}.contains(inBox)) return inBox;
        return std::nullopt;
    };
}

Box EmployeeBox(const char* column, const char* table) {
    Box b;
    b.name = QStringLiteral("txtEmpID");
    b.good = QStringLiteral("002");
    b.expect = StoredEmployee();
    const QString sql = QStringLiteral("select %1 from %2").arg(QLatin1String(column), QLatin1String(table));
    b.stored = [sql](BoxTableTest& t) { return t.PeerValue(sql); };
    b.told = [](const QString& p) { return p == kNoEmployee || p == kEmployeeEmpty; };
    return b;
}

Box NameBox() {
    Box b;
    b.name = QStringLiteral("txtEmpName");
    b.kind = Kind::ReadOnly;
    b.why = QStringLiteral("the name of the employee the number box finds");
    return b;
}

// An hour or minute box: a whole number in its range, an empty box 0; `time` gives what the entry then
// stores in its column (nullopt where the entry refuses the time it makes, told as `order`).
Box TimeBox(const char* name, bool hour, const QString& sql, std::function<std::optional<QString>(int)> time,
            const QString& good = QStringLiteral("8")) {
    Box b;
    b.name = QString::fromLatin1(name);
    b.good = good;
    b.expect = [hour, time](const QString& inBox) -> std::optional<QString> {
        const std::optional<int> n = inBox.isEmpty() ? 0 : ui::WholeNumber(inBox, 0, hour ? 23 : 59);
        if (!n) return std::nullopt;
        return time(*n);
    };
    b.stored = [sql](BoxTableTest& t) { return t.PeerValue(sql); };
    const QString range = hour ? kHour : kMinute;
    b.told = [range](const QString& p) { return p == range || p == kOrder; };
    return b;
}

QString Hhmm(int h, int m) {
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// A date box: a whole date, stored as "yyyy-mm-dd"; anything else is told by the box itself (its wording
// quotes the text, not the box) and the box keeps its date.
Box DateBox(const char* name, const QString& sql, const QString& good) {
    Box b;
    b.name = QString::fromLatin1(name);
    b.good = good;
    b.expect = [](const QString& inBox) -> std::optional<QString> {
        const QDate d = QDate::fromString(inBox, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) return std::nullopt;
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    };
    b.stored = [sql](BoxTableTest& t) { return t.PeerValue(sql); };
    b.told = [](const QString& p) { return p.contains(QStringLiteral("不是正确的日期")); };
    return b;
}

// A free-text box: stored as the box holds it.
Box ReasonBox(const QString& sql) {
    Box b;
    b.name = QStringLiteral("txtReason");
    b.good = QStringLiteral("看病");
    b.expect = AsTyped();
    b.stored = [sql](BoxTableTest& t) { return t.PeerValue(sql); };
    return b;
}

std::vector<Way> EditorWays() {
    return {{QStringLiteral("F2"), Qt::Key_F2, {}},
            {QStringLiteral("保存关闭"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")},
            {QStringLiteral("F3"), Qt::Key_F3, {}},
            {QStringLiteral("保存新增"), Qt::Key_unknown, QStringLiteral("cmdSaveNew")}};
}

// An entry the editor saves as it stands: employee 001 from 2004-03-02 8:00 to (for a span of days)
// 2004-03-03 17:00, 3 hours where it asks for hours, an approver and a reason.
QWidget* Entry(RegisterEditor* w) {
    BoxTableTest::Shown(w);
    testsupport::FillRegisterEntry(w);
    if (auto* to = w->findChild<ui::DateBox*>("dtDate_1")) to->setDate(QDate(2004, 3, 3));
    testsupport::requireChild<QComboBox>(w, "cboRatify")->setCurrentText(QStringLiteral("王经理"));
    testsupport::TypeOver(w, "txtReason", QStringLiteral("事由"));
    return w;
}

// A personal leave; the other kinds of leave share the form and its reading.
Window Leave() {
    Window leave;
    leave.form = QStringLiteral("frmJiaQE");
    leave.open = [](BoxTableTest&) -> QWidget* {
        auto* w = new frmJiaQE;
        w->LeaveKind = QK_SJ;
        return Entry(w);
    };
    leave.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_SJ")); };
    leave.ways = EditorWays();
    const QString from = QStringLiteral("select F_TimeFr from T_SJ");
    const QString to = QStringLiteral("select F_TimeTo from T_SJ");
    leave.boxes.push_back(EmployeeBox("F_EmpID", "T_SJ"));
    leave.boxes.push_back(NameBox());
    leave.boxes.push_back(DateBox("dtDate_0", QStringLiteral("select F_DateFr from T_SJ"), "2004-03-01"));
    leave.boxes.push_back(DateBox("dtDate_1", QStringLiteral("select F_DateTo from T_SJ"), "2004-03-05"));
    leave.boxes.push_back(TimeBox("txtTime_0", true, from, [](int h) { return Hhmm(h, 0); }));
    leave.boxes.push_back(TimeBox("txtTime_1", false, from, [](int m) { return Hhmm(8, m); }));
    leave.boxes.push_back(TimeBox("txtTime_2", true, to, [](int h) { return Hhmm(h, 0); }));
    leave.boxes.push_back(TimeBox("txtTime_3", false, to, [](int m) { return Hhmm(17, m); }));
    {
        // Whole hours a day, at least one and up to a day's.
        Box hours;
        hours.name = QStringLiteral("txtHour");
        hours.expect = WholeNumber(1, 24);
        hours.stored = [](BoxTableTest& t) { return t.PeerValue(QStringLiteral("select F_Hour from T_SJ")); };
        leave.boxes.push_back(hours);
    }
    leave.boxes.push_back(ReasonBox(QStringLiteral("select F_Reason from T_SJ")));
    return leave;
}

Window Overtime(bool recheck) {
    Window jb;
    jb.form = QStringLiteral("frmJBanE");
    jb.open = [recheck](BoxTableTest&) -> QWidget* {
        auto* w = new frmJBanE;
        BoxTableTest::Shown(w);
        if (recheck)
            QTest::mouseClick(testsupport::requireChild<QRadioButton>(w, "optCheck"), Qt::LeftButton);
        return Entry(w);
    };
    jb.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_JB")); };
    jb.ways = EditorWays();
    const QString from = QStringLiteral("select F_TimeFr from T_JB");
    const QString to = QStringLiteral("select F_TimeTo from T_JB");
    jb.boxes.push_back(EmployeeBox("F_EmpID", "T_JB"));
    jb.boxes.push_back(NameBox());
    jb.boxes.push_back(DateBox("dtDate_0", QStringLiteral("select F_DateFr from T_JB"), "2004-03-01"));
    jb.boxes.push_back(TimeBox("txtTime_0", true, from, [](int h) { return Hhmm(h, 0); }));
    jb.boxes.push_back(TimeBox("txtTime_1", false, from, [](int m) { return Hhmm(8, m); }));
    if (recheck) {
        jb.boxes.push_back(DateBox("dtDate_1", QStringLiteral("select F_DateTo from T_JB"), "2004-03-05"));
        jb.boxes.push_back(TimeBox("txtTime_2", true, to, [](int h) { return Hhmm(h, 0); }));
        jb.boxes.push_back(TimeBox("txtTime_3", false, to, [](int m) { return Hhmm(17, m); }));
    } else {
        for (const char* end : {"dtDate_1", "txtTime_2", "txtTime_3"}) {
            Box b;
            b.name = QString::fromLatin1(end);
            b.kind = Kind::ReadOnly;
            b.why = QStringLiteral("the end of a re-check, greyed while the overtime is counted in hours");
            jb.boxes.push_back(b);
        }
    }
    {
        // Whole hours; counted in hours at least one, with a re-check none too (an empty box is none).
        Box hours;
        hours.name = QStringLiteral("txtHour");
        hours.expect = [recheck](const QString& inBox) -> std::optional<QString> {
            const std::optional<int> n = inBox.isEmpty() ? 0 : ui::WholeNumber(inBox, 0, 32767);
            if (!n || (!recheck && *n == 0)) return std::nullopt;
            return QString::number(*n);
        };
        hours.stored = [](BoxTableTest& t) {
            return t.PeerValue(QStringLiteral("select F_JBHours from T_JB"));
        };
        jb.boxes.push_back(hours);
    }
    jb.boxes.push_back(ReasonBox(QStringLiteral("select F_Reason from T_JB")));
    return jb;
}

Window FieldWork() {
    Window wq;
    wq.form = QStringLiteral("frmWQinE");
    wq.open = [](BoxTableTest&) -> QWidget* { return Entry(new frmWQinE); };
    wq.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_WQ")); };
    wq.ways = EditorWays();
    const QString from = QStringLiteral("select F_TimeFr from T_WQ");
    const QString to = QStringLiteral("select F_TimeTo from T_WQ");
    // One day: the start must come before the end at 17:00 (from 8:00).
    wq.boxes.push_back(EmployeeBox("F_EmpID", "T_WQ"));
    wq.boxes.push_back(NameBox());
    wq.boxes.push_back(DateBox("dtDate", QStringLiteral("select F_Date from T_WQ"), "2004-03-05"));
    wq.boxes.push_back(TimeBox("txtTime_0", true, from, [](int h) -> std::optional<QString> {
        if (h >= 17) return std::nullopt;
        return Hhmm(h, 0);
    }));
    wq.boxes.push_back(TimeBox("txtTime_1", false, from, [](int m) { return Hhmm(8, m); }));
    wq.boxes.push_back(TimeBox(
        "txtTime_2", true, to,
        [](int h) -> std::optional<QString> {
            if (h <= 8) return std::nullopt;
            return Hhmm(h, 0);
        },
        QStringLiteral("18")));
    wq.boxes.push_back(TimeBox("txtTime_3", false, to, [](int m) { return Hhmm(17, m); }));
    wq.boxes.push_back(ReasonBox(QStringLiteral("select F_Reason from T_WQ")));
    return wq;
}

Window ByHand() {
    Window shou;
    shou.form = QStringLiteral("frmShou");
    shou.open = [](BoxTableTest&) -> QWidget* {
        QWidget* w = BoxTableTest::Shown(new frmShou);
        testsupport::TypeOver(w, "txtEmpID", QStringLiteral("001"));
        testsupport::requireChild<ui::DateBox>(w, "dtDate")->setDate(QDate(2004, 3, 2));
        testsupport::TypeOver(w, "txtTime_0", QStringLiteral("8"));
        testsupport::TypeOver(w, "txtTime_1", QStringLiteral("0"));
        return w;
    };
    shou.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_Trans")); };
    shou.ways = EditorWays();
    const QString time = QStringLiteral("select F_Time from T_Trans");
    shou.boxes.push_back(EmployeeBox("F_EmpID", "T_Trans"));
    shou.boxes.push_back(NameBox());
    {
        Box dept;
        dept.name = QStringLiteral("txtDept");
        dept.kind = Kind::ReadOnly;
        dept.why = QStringLiteral("the department of the employee the number box finds");
        shou.boxes.push_back(dept);
    }
    shou.boxes.push_back(DateBox("dtDate", QStringLiteral("select F_Date from T_Trans"), "2004-03-05"));
    shou.boxes.push_back(TimeBox("txtTime_0", true, time, [](int h) { return Hhmm(h, 0); }));
    shou.boxes.push_back(TimeBox("txtTime_1", false, time, [](int m) { return Hhmm(8, m); }));
    return shou;
}

Window Rejected() {
    Window lost;
    lost.form = QStringLiteral("frmLost");
    lost.reset = [](BoxTableTest& t) {
        t.Exec(QStringLiteral("delete from T_Trans"));
        t.Exec(QStringLiteral("delete from T_TransLost"));
        t.Exec(QStringLiteral(
            "insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_Flag,F_DcuID,F_Door) "
            "values('2026-03-09 10:00','未登记卡(该卡未入员工资料库)','FFFF0001','2026-03-08','08:01',0,'2',"
            "'二号门')"));
    };
    lost.open = [](BoxTableTest& t) -> QWidget* {
        auto* w = new frmLost;
        BoxTableTest::Shown(w);
        t.Messages().Answer(ui::vbYes);
        testsupport::PressToolButton(w, QStringLiteral("BTN_REFRESH"));
        // A double-click on the row opens the box of its employee's number.
        auto* g = testsupport::requireChild<grid::FlexGrid>(w, "msfGrid");
        g->SetRow(g->FixedRows());
        g->SetCol(0);
        const QPoint at = g->visualRect(g->model()->index(0, 0)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(testsupport::requireChild<QLineEdit>(w, "txtEdit")->isVisible());
        return w;
    };
    // The number typed is taken as the row is re-filed.
    lost.ways = {{QStringLiteral("转存"), Qt::Key_unknown, QStringLiteral("BTN_SAVE")}};
    lost.boxes.push_back(EmployeeBox("F_EmpID", "T_Trans"));
    lost.boxes.back().name = QStringLiteral("txtEdit");
    return lost;
}

std::vector<Window> RegisterWindows() {
    return {Leave(), Overtime(false), Overtime(true), FieldWork(), ByHand(), Rejected()};
}

const Family family(&RegisterWindows);

// The words each box is named by in a refusal: what its window shows beside it.
const std::map<QString, std::map<QString, QString>> kCaptions = {
    {"frmJiaQE",
     {{"txtEmpID", "员工编号"},
      {"dtDate_0", "起始日期"},
      {"dtDate_1", "结束日期"},
      {"txtTime_0", "起始时间（时）"},
      {"txtTime_1", "起始时间（分）"},
      {"txtTime_2", "结束时间（时）"},
      {"txtTime_3", "结束时间（分）"},
      {"txtHour", "每天统计小时"},
      {"txtReason", "请假事由"}}},
    {"frmJBanE",
     {{"txtEmpID", "员工编号"},
      {"dtDate_0", "加班开始时间"},
      {"dtDate_1", "复核截止时间"},
      {"txtTime_0", "加班开始时间（时）"},
      {"txtTime_1", "加班开始时间（分）"},
      {"txtTime_2", "复核截止时间（时）"},
      {"txtTime_3", "复核截止时间（分）"},
      {"txtHour", "加班小时数"},
      {"txtReason", "加班事由"}}},
    {"frmWQinE",
     {{"txtEmpID", "员工编号"},
      {"dtDate", "外勤日期"},
      {"txtTime_0", "时间起（时）"},
      {"txtTime_1", "时间起（分）"},
      {"txtTime_2", "时间止（时）"},
      {"txtTime_3", "时间止（分）"},
      {"txtReason", "外勤事由"}}},
    {"frmShou", {{"txtEmpID", "员工编号"}, {"dtDate", "日期"}, {"txtTime_0", "小时"}, {"txtTime_1", "分钟"}}},
    {"frmLost", {{"txtEdit", "员工编号"}}},
};

class RegisterBoxes : public BoxTableTest {};

// A paste holding a control character within (two cells of a sheet, a NUL) is refused naming the box by
// the words its window shows beside it, and the box keeps its text: the save then stores that text (a
// reason "ab", NUL, "cd" never reaches the list, the printout or the workbook). Every box of the registers'
// windows a user can paste into.
TEST_F(RegisterBoxes, APasteWithAControlCharacterWithinIsRefusedNamingTheBoxAndTheSaveKeepsTheText) {
    for (const Window& window : RegisterWindows()) {
        for (const Box& row : window.boxes) {
            if (row.kind != Kind::Stores) continue;
            const QString pasted = row.name == QLatin1String("txtReason")
                                       ? QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                       : row.good + QStringLiteral("\t") + row.good;
            SCOPED_TRACE((window.form + QLatin1Char(' ') + row.name).toStdString());
            window.reset(*this);
            QPointer<QWidget> w = window.open(*this);
            ASSERT_TRUE(w);
            auto* box = testsupport::requireChild<QLineEdit>(w, row.name);
            const QString before = box->text();
            const QString stored = row.stored(*this);
            Messages().Clear();
            Paste(box, pasted);
            EXPECT_EQ(Messages().Prompts(),
                      QStringList{kCaptions.at(window.form).at(row.name) +
                                  QStringLiteral("不能含有制表符、换行符等控制字符，粘贴的内容没有放入。")});
            EXPECT_EQ(box->text(), before);
            const Way& way = window.ways.front();
            if (way.button.isEmpty())
                QTest::keyClick(box, way.key);
            else
                testsupport::PressToolButton(w, way.button);
            const std::optional<QString> want = row.expect(box->text());
            EXPECT_EQ(row.stored(*this), want ? *want : stored);
            delete w.data();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
}  // namespace boxes
