#include "calc/modCalc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "calc/engine/DailyRun.h"
#include "calc/engine/MonthlyRun.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

const QString kDailyTitle = QStringLiteral("计算和生成考勤明细报表");

// Hourglass, disabled dialog and the wait window for the length of a run.
class RunScreen {
public:
    explicit RunScreen(QWidget* form) : form_(form) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        DisableForm(form_);
        frmMsg::ShowCancel = true;
        frmMsg* w = frmMsg::Load();
        w->show();
        w->repaint();
        QApplication::processEvents();
        shown_.start();
    }
    ~RunScreen() {
        if (frmMsg::IsLoaded()) frmMsg::Unload();
        EnableForm(form_);
        QApplication::restoreOverrideCursor();
    }

    // The second line of the wait window; repainted and the events let through a few dozen times a second,
    // not for every one of tens of thousands of days.
    void Show(const QString& text, bool now) {
        if (!now && shown_.elapsed() < 40) return;
        shown_.restart();
        if (!frmMsg::IsLoaded()) return;
        frmMsg* w = frmMsg::Load();
        w->lblMsg()->setText(text);
        w->repaint();
        QApplication::processEvents();
    }
    bool Cancelled() const { return frmMsg::IsLoaded() && frmMsg::Load()->IsCancel; }

private:
    QWidget* form_;
    QElapsedTimer shown_;
};

bool ScopeAccepted(const CalcScope& scope, const QString& title, CalcInput* refused) {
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
    return true;
}

// The leading number of a box's text as a 16-bit whole number; nullopt beyond 16 bits.
std::optional<int16_t> BoxNumber(const QString& text) {
    const double v = vb::Val(text);
    if (!(std::fabs(v) < 32767.5)) return std::nullopt;
    return vb::CInt(v);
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
        out.Error = QStringLiteral("Operation is not allowed when the object is closed.");
        return out;
    }
    return run(*gConn, ProgressOn(screen, monthly));
}

QString FailureText(const CalcOutcome& out) {
    if (!out.Error.isEmpty()) return out.Error;
    return QStringLiteral("(%1)").arg(out.ErrorNumber);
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
    if (!ScopeAccepted(scope, kDailyTitle, refused)) return false;

    CalcOutcome out;
    {
        RunScreen screen(form);
        if (!gConn || !gConn->IsOpen()) {
            out.Ok = false;
            out.Error = QStringLiteral("Operation is not allowed when the object is closed.");
        } else {
            DailyRun run(
                *gConn, CurrentCalcSettings(),
                [](const QString& n) { return GetItemIDByName(gRostCodeList, n); },
                [](const QString& n) { return GetItemIDByName(gDeptList, n); });
            out = run.Run(startDate, endDate, scope, ProgressOn(screen, false));
        }
    }
    if (out.Ok) return true;
    ui::MsgBox(QStringLiteral("计算考勤记录未成功！") + FailureText(out), ui::vbExclamation);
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
    if (!ScopeAccepted(scope, ui::LoadResString(1450), refused)) return false;

    const CalcOutcome out = RunOnScreen(form, true, [&](ado::Connection& conn, const CalcProgress& progress) {
        return MonthlyRun(conn, CurrentCalcSettings()).Run(*year, *month, scope, progress);
    });
    if (out.Ok) return true;
    ui::MsgBox(ui::LoadResString(1454) + FailureText(out), ui::vbExclamation);
    return false;
}
