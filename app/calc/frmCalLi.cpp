/*
 * Dialog that takes a date range and an employee scope, runs the daily calculation through
 * CalcDayKaoQin and, on success, opens the daily-record list filtered to that range and scope. The
 * constructor wires Esc and F2 to the close and run buttons through CalcFormKeys and sets both
 * dates to today; the shortcut buttons refill the dates through SetShortcutDates.
 */
#include "calc/frmCalLi.h"

#include <QStyle>

#include "calc/modCalc.h"
#include "shell/EmployeeBox.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmCalLi.h"
#include "vbrt/Vb.h"

frmCalLi::frmCalLi(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmCalLi>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    // keys_ is parented to the dialog, so Qt deletes it; Attach runs last, once its buttons and
    // boxes are set.
    keys_ = new CalcFormKeys(this);
    keys_->EscButton = ui->cmdClose;
    keys_->F2Button = ui->cmdSaveClose;
    SetUpScope(Scope(), keys_);
    // The date boxes select themselves when tabbed into; a click leaves the caret where it was put.
    keys_->NoSelectBoxes << ui->dtDateFr << ui->dtDateTo;
    const QDate today = QDate::currentDate();
    ui->dtDateFr->setDate(today);
    ui->dtDateTo->setDate(today);
    const std::pair<QPushButton*, const char*> shortcuts[] = {{ui->cmdToday, "today"},
                                                              {ui->cmdYestoday, "yesterday"},
                                                              {ui->cmdWeek, "week"},
                                                              {ui->cmdMonth, "month"}};
    for (const auto& [button, which] : shortcuts) {
        const QString w = QString::fromLatin1(which);
        ui::Connect(button, &QPushButton::clicked, this,
                    [this, w] { SetShortcutDates(w, QDate::currentDate()); });
    }
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    keys_->Attach();
}

frmCalLi::~frmCalLi() {
    keys_->Detach();
}

ScopeControls frmCalLi::Scope() const {
    return {ui->optByAll, ui->optByDept, ui->optByEmp, ui->cboDept, ui->txtEmpID, ui->cmdSel, ui->txtEmpName};
}

void frmCalLi::SetShortcutDates(const QString& which, const QDate& today) {
    QDate from = today, to = today;
    if (which == QLatin1String("yesterday")) {
        from = to = today.addDays(-1);
    } else if (which == QLatin1String("week")) {
        // The Monday-to-Sunday week before the one holding today.
        from = today.addDays(-(today.dayOfWeek() - 1) - 7);
        to = from.addDays(6);
    } else if (which == QLatin1String("month")) {
        // Qt clamps the day when going back a month, so the 31st becomes the previous month's last
        // day, but only year and month are used and the range is the whole previous month.
        const QDate last = today.addMonths(-1);
        from = QDate(last.year(), last.month(), 1);
        to = QDate(last.year(), last.month(),
                   DaysInMonth(static_cast<int16_t>(last.year()), static_cast<int16_t>(last.month())));
    }
    ui->dtDateFr->setDate(from);
    ui->dtDateTo->setDate(to);
}

void frmCalLi::cmdSaveClose_Click() {
    // Any failed check ends the click; the run starts only once the date boxes, employee boxes and
    // lists have all been taken.
    if (!ui::DateBox::CommitAll(this) || !EmployeeBox::TakeAll(this) || !ListsRead(this)) return;
    const QString from = vb::FormatDate(ui->dtDateFr->date(), QStringLiteral("yyyy-mm-dd"));
    const QString to = vb::FormatDate(ui->dtDateTo->date(), QStringLiteral("yyyy-mm-dd"));
    CalcInput refused = CalcInput::None;
    // The list shows the scope that was calculated, whatever the boxes hold afterwards.
    const CalcScope scope = ScopeOf(Scope());
    if (!CalcDayKaoQin(this, from, to, scope, &refused)) {
        // The box the calculation refused gets the focus so it can be corrected.
        if (refused == CalcInput::Dates) ui->dtDateFr->setFocus();
        if (refused == CalcInput::Dept) ui->cboDept->setFocus();
        if (refused == CalcInput::EmpID) ui->txtEmpID->setFocus();
        return;
    }
    hide();
    // The dates enter the list condition between # signs as date literals; the dialog hides before
    // the list opens and closes after.
    ShowListWithCondition(QStringLiteral("frmKQ"), QStringLiteral(" F_Date>=#") + from +
                                                       QStringLiteral("# ") +
                                                       QStringLiteral(" and F_Date<=#") + to +
                                                       QStringLiteral("#") + ScopeCondition(scope));
    close();
}

void frmCalLi::cmdClose_Click() {
    close();
}
