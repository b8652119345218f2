#include "roster/frmPlan.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "roster/modRoster.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 40;

// The header of the list: name, type, the weekdays Sunday first, the days 1 to 31.
QString PlanHeader() {
    QStringList parts = {QStringLiteral("<排班名称        "), QStringLiteral("<类型  ")};
    for (const char* day : {"周日", "周一", "周二", "周三", "周四", "周五", "周六"})
        parts << QStringLiteral("<%1    ").arg(QString::fromUtf8(day));
    for (int d = 1; d <= 31; ++d) parts << QStringLiteral("<%1号    ").arg(d);
    return parts.join(QLatin1Char('|'));
}

ListForm::Setup PlanListSetup() {
    ListForm::Setup s;
    s.captionId = 950;
    s.cols = kCols;
    s.reportKey = QStringLiteral("G_PBSET");
    s.keys = ListForm::KeyAdd | ListForm::KeyPrint | ListForm::KeyEdit | ListForm::KeyDelete;
    s.buttons = {QStringLiteral("BTN_ADD"),   QStringLiteral("BTN_EDIT"),    QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_PRINT"), QStringLiteral("BTN_PREVIEW"), QStringLiteral("BTN_EXCEL"),
                 QStringLiteral("BTN_CLOSE")};
    s.lastColumnFills = false;
    // A plan that an employee's shift names stays, and the deletion ends there.
    s.deletionStopsAtInUse = true;
    return s;
}

}  // namespace

frmPlan::frmPlan(QWidget* parent) : RecordList(PlanListSetup(), parent) {
    setObjectName(QStringLiteral("frmPlan"));
    QAction* preview = mnuEdit->addAction(QStringLiteral("预览(&V)"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    ui::Connect(preview, &QAction::triggered, this, [this] { PrintList(false); });
}

void frmPlan::showEvent(QShowEvent* e) try {
    RecordList::showEvent(e);
    // The string table has no header of this list; it is set over the loaded rows.
    if (!headerSet_) {
        headerSet_ = true;
        msfGrid->SetFormatString(PlanHeader());
    }
} catch (...) {
    ui::TellUnhandled();
}

QStringList frmPlan::RowValues(clsPBSet& p) {
    QStringList row = {p.FName(), p.FType(), p.FSun(), p.FMon(), p.FTue(),
                       p.FWed(),  p.FThu(),  p.FFri(), p.FSat()};
    row << roster::DayTexts(p);
    return row;
}

void frmPlan::SetKey(clsPBSet& p, int row) {
    p.FKey(RowKey(row));
}

void frmPlan::HandOverRow(frmPlanE& e, int row) {
    e.mIN_NAME = RowKey(row);
    e.mIN_TYPE = vb::Trim(msfGrid->TextMatrix(row, 1));
}
