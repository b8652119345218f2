#include "calc/modCalc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "ado/Command.h"
#include "ado/Error.h"
#include "ado/JetSql.h"
#include "calc/engine/DailyRun.h"
#include "calc/engine/MonthlyRun.h"
#include "core/KeyReferences.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

const QString kDailyTitle = QStringLiteral("计算和生成考勤明细报表");
const QString kDailyFailed = QStringLiteral("计算考勤记录未成功！");

std::function<void()>& StepObserver() {
    static std::function<void()> observer;
    return observer;
}

// Disabled dialog and the wait window (hourglass, Cancel, database held) for the length of a run.
class RunScreen {
public:
    explicit RunScreen(QWidget* form) : form_(form), wait_(true) {
        DisableForm(form_);
        QApplication::processEvents();
        shown_.start();
    }
    ~RunScreen() { EnableForm(form_); }
    RunScreen(const RunScreen&) = delete;
    RunScreen& operator=(const RunScreen&) = delete;

    // The second line of the wait window; repainted and the events let through a few dozen times a second,
    // not for every one of tens of thousands of days.
    void Show(const QString& text, bool now) {
        if (!now && shown_.elapsed() < 40) return;
        shown_.restart();
        wait_.SetMessage(text);
        QApplication::processEvents();
        if (StepObserver()) StepObserver()();
    }
    bool Cancelled() const { return wait_.IsCancel(); }

private:
    QWidget* form_;
    WaitScreen wait_;
    QElapsedTimer shown_;
};

// The department or employee chosen in the dialog, looked up as stored now: another workstation may have
// renamed, renumbered or deleted it since the dialog filled its lists, and a run over nobody says nothing.
// A look-up that fails is told under the run's failure heading: the run has not started.
bool ScopeStillStored(const CalcScope& scope, const QString& title, const QString& failed,
                      CalcInput* refused) {
    if (scope.kind == CalcScope::ALL || !gConn || !gConn->IsOpen()) return true;
    const bool dept = scope.kind == CalcScope::DEPT;
    // An employee is the one whose number the dialog gave, exactly as stored.
    const QString value = dept ? vb::TrimKeyBlanks(scope.Value) : scope.Value;
    QString ambiguous;
    try {
        // A department is found as the run finds it: by its name trimmed, blind to Latin case. A name that
        // two departments share so compared would take both one's employees and the other's roster.
        if (dept) {
            const QStringList names = KeyReferences::NamesLike(*gConn, QStringLiteral("T_Dept"), value);
            if (names.size() == 1) return true;
            if (names.size() > 1) ambiguous = KeyReferences::AmbiguousNameText(QStringLiteral("部门"), names);
        } else {
            ado::Command stored(*gConn, QStringLiteral("SELECT count(*) FROM T_Emp WHERE F_EmpID=?"));
            stored.Bind(1, value);
            const auto rows = stored.Rows();
            if (!rows.empty() && rows.front()[0].toLongLong() > 0) return true;
        }
    } catch (const ado::Error& e) {
        ui::MsgBox(failed + FailureText(ListFailure(e)), ui::vbExclamation);
        if (refused) *refused = dept ? CalcInput::Dept : CalcInput::EmpID;
        return false;
    }
    QString why = ambiguous;
    if (why.isEmpty())
        why = dept ? QStringLiteral("部门“%1”已不存在（可能已被改名或删除），请重新选择部门。").arg(value)
                   : QStringLiteral("员工编号“%1”已不存在（可能已被改号或删除），请重新输入。").arg(value);
    ui::MsgBox(why, ui::vbExclamation, title);
    if (refused) *refused = dept ? CalcInput::Dept : CalcInput::EmpID;
    return false;
}

bool ScopeAccepted(const CalcScope& scope, const QString& title, const QString& failed, CalcInput* refused) {
    if (scope.kind == CalcScope::DEPT && vb::Trim(scope.Value).isEmpty()) {
        ui::MsgBox(QStringLiteral("若想按部门统计，请先选择部门。"), ui::vbOKOnly, title);
        if (refused) *refused = CalcInput::Dept;
        return false;
    }
    if (scope.kind == CalcScope::EMP && vb::Trim(scope.Value).isEmpty()) {
        ui::MsgBox(QStringLiteral("若想按单个员工统计，请输入员工ID。"), ui::vbOKOnly, title);
        if (refused) *refused = CalcInput::EmpID;
        return false;
    }
    return ScopeStillStored(scope, title, failed, refused);
}

// A box's whole text as a 16-bit whole number (ui::WholeNumber): "1l" is no month 1.
std::optional<int16_t> BoxNumber(const QString& text) {
    const std::optional<int> v = ui::WholeNumber(text, -32768, 32767);
    if (!v) return std::nullopt;
    return static_cast<int16_t>(*v);
}

CalcProgress ProgressOn(RunScreen& screen, bool monthly) {
    CalcProgress p;
    auto last = std::make_shared<QString>();
    p.OnStep = [&screen, monthly, last](const EmpInfo& emp, const QString& date) {
        const bool newEmployee = *last != emp.EmpID;
        *last = emp.EmpID;
        if (monthly)
            screen.Show(ui::LoadResString(1453) + QStringLiteral("(") + emp.Dept + QStringLiteral("--") +
                            emp.Name + QStringLiteral(")"),
                        newEmployee);
        else
            screen.Show(
                emp.Dept + QStringLiteral("--") + emp.Name + QStringLiteral("(") + date + QStringLiteral(")"),
                newEmployee);
    };
    p.IsCancelled = [&screen] {
        QApplication::processEvents();
        return screen.Cancelled();
    };
    return p;
}

// A run on the process connection behind the hourglass and the wait window.
CalcOutcome RunOnScreen(QWidget* form, bool monthly,
                        const std::function<CalcOutcome(ado::Connection&, const CalcProgress&)>& run) {
    RunScreen screen(form);
    if (!gConn || !gConn->IsOpen()) {
        CalcOutcome out;
        out.Ok = false;
        out.Error = ado::ClosedConnectionText();
        return out;
    }
    return run(*gConn, ProgressOn(screen, monthly));
}

QString Person(const QString& id, const QString& name) {
    return vb::Trim(name).isEmpty() ? id : id + QStringLiteral(" ") + name;
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Employee numbers in the order a reader expects: digits by their value, so E2 comes before E10.
bool ByNumber(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (!IsDigit(a[i]) || !IsDigit(b[j])) {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
            continue;
        }
        qsizetype endA = i, endB = j;
        while (endA < a.size() && IsDigit(a[endA])) ++endA;
        while (endB < b.size() && IsDigit(b[endB])) ++endB;
        while (i + 1 < endA && a[i] == QLatin1Char('0')) ++i;
        while (j + 1 < endB && b[j] == QLatin1Char('0')) ++j;
        if (endA - i != endB - j) return endA - i < endB - j;
        const int c = QStringView(a).mid(i, endA - i).compare(QStringView(b).mid(j, endB - j));
        if (c != 0) return c < 0;
        i = endA;
        j = endB;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;  // E02 and E2: equal in value, still one order
}

// Employees by number: all of them when they fit on a screen, else the first ones and how many more.
QString EmployeeList(std::vector<EmpInfo> employees) {
    constexpr size_t kNamed = 20;
    std::stable_sort(employees.begin(), employees.end(),
                     [](const EmpInfo& a, const EmpInfo& b) { return ByNumber(a.EmpID, b.EmpID); });
    QStringList names;
    for (size_t i = 0; i < employees.size() && i < kNamed; ++i)
        names << Person(employees[i].EmpID, employees[i].Name);
    QString text = names.join(QStringLiteral("、"));
    if (employees.size() > kNamed) text += QStringLiteral("……另有%1名").arg(employees.size() - kNamed);
    return text;
}

// How far a run that stopped part-way came: how many employees keep their computed rows, whose rows of
// this run were undone (unless only the one named with the error), and whom the run never reached.
QString DoneText(const CalcOutcome& out, bool onlyHim) {
    QString text = QStringLiteral("已计算并保存%1名员工的记录。").arg(out.Employees);
    if (!onlyHim && !out.Undone.empty())
        text += gDoubleCrLf +
                QStringLiteral("数据库撤销了自上次保存以来的全部计算结果，以下%1名员工本次计算的记录已撤销：")
                    .arg(out.Undone.size()) +
                EmployeeList(out.Undone);
    if (!out.NotReached.empty())
        text += gDoubleCrLf +
                QStringLiteral("计算在此停止，以下%1名员工没有计算：").arg(out.NotReached.size()) +
                EmployeeList(out.NotReached);
    return text;
}

}  // namespace

// The error, the employee in hand, and what the run had done when it stopped: how many employees keep
// their computed rows, whose rows of this run the error undid, and whom the run never reached.
QString FailureText(const CalcOutcome& out) {
    QString text = out.Error.isEmpty() ? QStringLiteral("(%1)").arg(out.ErrorNumber) : out.Error;
    const bool onlyHim =
        out.Undone.size() == 1 && !out.FailedEmpID.isEmpty() && out.Undone.front().EmpID == out.FailedEmpID;
    if (!out.FailedEmpID.isEmpty())
        text += gDoubleCrLf + QStringLiteral("出错的员工：") + Person(out.FailedEmpID, out.FailedEmpName) +
                (onlyHim ? QStringLiteral("（该员工本次计算的记录已撤销）") : QString());
    // A run that failed before its list was read has nothing more to tell.
    if (out.Employees == 0 && out.Undone.empty() && out.NotReached.empty()) return text;
    return text + gDoubleCrLf + DoneText(out, onlyHim);
}

// The employees a run did not calculate, one a line with the reason. Rows an earlier run gave them stay
// as they were: the list shows them beside this run's, so the message says they are not this run's.
QString LeftOutText(const CalcOutcome& out) {
    if (out.LeftOut.empty()) return QString();
    constexpr size_t kShown = 30;  // a message box, not a report
    QStringList lines;
    for (size_t i = 0; i < out.LeftOut.size() && i < kShown; ++i)
        lines << Person(out.LeftOut[i].EmpID, out.LeftOut[i].Name) + QStringLiteral("：") +
                     out.LeftOut[i].Reason;
    if (out.LeftOut.size() > kShown) lines << QStringLiteral("……另有%1名").arg(out.LeftOut.size() - kShown);
    return QStringLiteral("以下%1名员工未计算，他们原有的记录保持不变，不是本次计算的结果：")
               .arg(out.LeftOut.size()) +
           QStringLiteral("\n") + lines.join(QStringLiteral("\n"));
}

namespace {

// A run that ended without an error: a cancelled one says how far it came, as one stopped by a failure
// does; either names whom it left out. The list opens after it with what is stored.
void TellDone(const CalcOutcome& out, const QString& leftOut, const QString& title) {
    QString text =
        out.Cancelled ? QStringLiteral("计算已取消。") + gDoubleCrLf + DoneText(out, false) : QString();
    if (!leftOut.isEmpty()) text += (text.isEmpty() ? QString() : gDoubleCrLf) + leftOut;
    if (!text.isEmpty()) ui::MsgBox(text, ui::vbExclamation, title);
}

}  // namespace

CalcSettings CurrentCalcSettings() {
    CalcSettings s;
    s.RestName = gRestName;
    s.WorkHours = gWorkHours;
    QString* types[] = {&s.Types.Work, &s.Types.Trip,     &s.Types.Absent,  &s.Types.Vacation,
                        &s.Types.Sick, &s.Types.Personal, &s.Types.Abnormal};
    for (int i = 0; i < 7; ++i) {
        const QString text = ui::LoadResString(110 + i);
        if (!text.isEmpty()) *types[i] = text;
    }
    return s;
}

bool CalcDayKaoQin(QWidget* form, const QString& startDate, const QString& endDate, const CalcScope& scope,
                   CalcInput* refused) {
    if (refused) *refused = CalcInput::None;
    if (!CheckDateRange(startDate, endDate)) {
        if (refused) *refused = CalcInput::Dates;
        return false;
    }
    if (!ScopeAccepted(scope, kDailyTitle, kDailyFailed, refused)) return false;

    const CalcOutcome out =
        RunOnScreen(form, false, [&](ado::Connection& conn, const CalcProgress& progress) {
            return DailyRun(conn, CurrentCalcSettings()).Run(startDate, endDate, scope, progress);
        });
    const QString leftOut = LeftOutText(out);
    if (out.Ok) {
        TellDone(out, leftOut, kDailyTitle);
        return true;
    }
    ui::MsgBox(kDailyFailed + FailureText(out) + (leftOut.isEmpty() ? QString() : gDoubleCrLf + leftOut),
               ui::vbExclamation);
    return false;
}

bool CalcMonthStat(QWidget* form, const QString& yearText, const QString& monthText, const CalcScope& scope,
                   CalcInput* refused) {
    if (refused) *refused = CalcInput::None;
    const std::optional<int16_t> year = BoxNumber(yearText);
    if (!year || *year < 1901 || *year > 2999) {
        ui::MsgBox(ui::LoadResString(1451), ui::vbInformation);
        if (refused) *refused = CalcInput::Year;
        return false;
    }
    const std::optional<int16_t> month = BoxNumber(monthText);
    if (!month || *month < 1 || *month > 12) {
        ui::MsgBox(ui::LoadResString(1452), ui::vbInformation);
        if (refused) *refused = CalcInput::Month;
        return false;
    }
    if (!ScopeAccepted(scope, ui::LoadResString(1450), ui::LoadResString(1454), refused)) return false;

    const CalcOutcome out = RunOnScreen(form, true, [&](ado::Connection& conn, const CalcProgress& progress) {
        return MonthlyRun(conn, CurrentCalcSettings()).Run(*year, *month, scope, progress);
    });
    const QString leftOut = LeftOutText(out);
    if (out.Ok) {
        TellDone(out, leftOut, ui::LoadResString(1450));
        return true;
    }
    ui::MsgBox(
        ui::LoadResString(1454) + FailureText(out) + (leftOut.isEmpty() ? QString() : gDoubleCrLf + leftOut),
        ui::vbExclamation);
    return false;
}

void SetCalcStepObserver(std::function<void()> observer) {
    StepObserver() = std::move(observer);
}
