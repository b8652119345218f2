/*
 * Dialog that takes a year, a month and an employee scope, runs the monthly statistics through
 * CalcMonthStat and, on success, opens the month-statistics list for that year, month and scope.
 * Year and month start at the current date, each with an up-down control attached.
 */
#include "calc/frmCalSu.h"

#include <QDate>
#include <QScrollBar>
#include <QStyle>

#include "calc/modCalc.h"
#include "shell/EmployeeBox.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/NumberBox.h"
#include "ui_frmCalSu.h"
#include "vbrt/Vb.h"

frmCalSu::frmCalSu(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmCalSu>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    setWindowTitle(ResText(1450, QStringLiteral("计算和生成月统计报表")));
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    keys_ = new CalcFormKeys(this);
    keys_->EscButton = ui->cmdClose;
    keys_->F2Button = ui->cmdSaveClose;
    SetUpScope(Scope(), keys_);
    const QDate today = QDate::currentDate();
    ui->txtYear->setText(QString::number(today.year()));
    ui->txtMonth->setText(QString::number(today.month()));
    AttachUpDown(ui->UpDown2, ui->txtYear);
    AttachUpDown(ui->UpDown1, ui->txtMonth);
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    keys_->Attach();
}

frmCalSu::~frmCalSu() {
    keys_->Detach();
}

ScopeControls frmCalSu::Scope() const {
    return {ui->optByAll, ui->optByDept, ui->optByEmp, ui->cboDept, ui->txtEmpID, ui->cmdSel, ui->txtEmpName};
}

void frmCalSu::cmdSaveClose_Click() {
    // There is no date box to commit here; the year and month texts go to the run as typed.
    if (!EmployeeBox::TakeAll(this) || !ListsRead(this)) return;
    CalcInput refused = CalcInput::None;
    // The list shows the month and scope that were calculated, whatever the boxes hold afterwards.
    const QString yearText = ui->txtYear->text(), monthText = ui->txtMonth->text();
    const CalcScope scope = ScopeOf(Scope());
    if (!CalcMonthStat(this, yearText, monthText, scope, &refused)) {
        // A refused year or month gets the focus with its text selected, ready to retype.
        if (refused == CalcInput::Year) ui::FocusSelected(ui->txtYear);
        if (refused == CalcInput::Month) ui::FocusSelected(ui->txtMonth);
        if (refused == CalcInput::Dept) ui->cboDept->setFocus();
        if (refused == CalcInput::EmpID) ui->txtEmpID->setFocus();
        return;
    }
    hide();
    // The run accepted both boxes as whole numbers.
    int16_t year = 0, month = 0;
    // The texts are parsed again into numbers only to build the F_Year and F_Month condition of
    // the list.
    WholeInt16(yearText, year);
    WholeInt16(monthText, month);
    ShowListWithCondition(
        QStringLiteral("frmMTJ"),
        QStringLiteral(" F_Year=%1 and F_Month=%2").arg(year).arg(month) + ScopeCondition(scope));
    close();
}

void frmCalSu::cmdClose_Click() {
    close();
}
