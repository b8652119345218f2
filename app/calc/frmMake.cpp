/*
 * Asks for an employee and a card year and month, and hands them back through the Ret members. The
 * constructor wires the boxes, the keys and the buttons. Save checks the employee box, then the
 * year and month, then looks the employee up as stored; only when all pass does it fill the
 * members, set IsOK and close as accepted. Close, Esc and the window's close button all end in
 * cmdClose_Click, which clears IsOK.
 */
#include "calc/frmMake.h"

#include <QDate>

#include "calc/modCalcForms.h"
#include "shell/EmployeeBox.h"
#include "shell/modKao.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmMake.h"
#include "vbrt/Vb.h"

namespace {
// Used both as the employee box's not-stored text and as the save's message, so the two always say
// the same.
const QString kNotStored = QStringLiteral("该[员工编号]不存在");
}  // namespace

frmMake::frmMake(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMake>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    setWindowTitle(ResText(1950, QStringLiteral("制作个人考勤卡")));
    SetGreyBox(ui->txtEmpName);
    SetGreyBox(ui->txtDept);
    const QDate today = QDate::currentDate();
    ui->txtYear->setText(QString::number(today.year()));
    ui->txtMonth->setText(QString::number(today.month()));
    AttachUpDown(ui->UpDown1, ui->txtMonth);

    // The keys object is a child of the dialog. Its Attach call comes last because it installs the
    // filter only on children that exist at that moment.
    keys_ = new CalcFormKeys(this);
    keys_->EscButton = ui->cmdClose;
    keys_->F2Button = ui->cmdSaveClose;
    keys_->PickerBoxes.insert(ui->txtEmpID);
    EmployeeBox::Texts texts;
    texts.notStored = kNotStored;
    EmployeeBox::Attach(ui->txtEmpID, ui->txtEmpName, ui->txtDept, texts);
    keys_->PickerButton = ui->cmdSel;
    keys_->OnLeave = [](QLineEdit* box) { EmployeeBox::Of(box)->Leave(); };
    keys_->KeyOpensBoxes.insert(ui->txtYear);
    // In the year box a key press opens the calendar instead of typing, so the year only ever
    // comes from a picked date or the up-down control.
    keys_->OnKeyOpens = [this](QLineEdit*) { PickYear(); };
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this,
                [this] { PickEmployeeInto(ui->txtEmpID, ui->txtEmpName, ui->txtDept); });
    ui::Connect(ui->cmdStart, &QPushButton::clicked, this, [this] { PickYear(); });
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    keys_->Attach();
}

frmMake::~frmMake() {
    // Takes the filters off the dialog and every child it finds before the dialog's members go.
    keys_->Detach();
}

QLineEdit* frmMake::txtEmpIDBox() const {
    return ui->txtEmpID;
}

void frmMake::PickYear() {
    // Seeds the hidden box with today's date for the calendar, which writes the picked date back
    // into it. An empty or unparsable result leaves the year box as it was.
    ui->txtTemp->setText(vb::FormatDate(QDate::currentDate(), QStringLiteral("yyyy-mm-dd")));
    PickDate(ui->txtTemp, this);
    const QString picked = vb::Trim(ui->txtTemp->text());
    if (!picked.isEmpty()) {
        const QDate d = vb::ParseDate(picked);
        if (d.isValid()) ui->txtYear->setText(QString::number(d.year()));
    }
}

void frmMake::cmdSaveClose_Click() {
    if (!EmployeeBox::TakeAll(this)) return;
    const QString id = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
    if (vb::Trim(id).isEmpty()) {
        ui::MsgBox(
            ResText(450, QStringLiteral("员工编号")) + ResText(55, QStringLiteral("不能为空，请输入！")),
            ui::vbInformation, windowTitle());
        ui->txtEmpID->setFocus();
        return;
    }
    // A year or month the calendar cannot hold is refused like a missing one.
    int16_t year = 0, month = 0;
    // ReadCardYearMonth gives its own message on a refused box, so this only returns.
    if (!ReadCardYearMonth(ui->txtYear, ui->txtMonth, year, month)) return;
    const EmployeeLookUp emp = FindStoredEmployee(id);
    if (!emp.failure.isEmpty()) {
        ShowReadFailure(emp.failure);
        ui->txtEmpID->setFocus();
        return;
    }
    // Name and department are copied before the found check. On a miss they hold whatever the
    // look-up gave, while IsOK stays false.
    RetEmpName = emp.name;
    RetEmpDept = emp.dept;
    if (!emp.found) {
        ui::MsgBox(kNotStored, ui::vbInformation, windowTitle());
        ui->txtEmpID->setFocus();
        return;
    }
    IsOK = true;
    RetEmpID = id;
    RetYear = year;
    RetMonth = month;
    hide();
    done(QDialog::Accepted);
}

void frmMake::cmdClose_Click() {
    IsOK = false;
    hide();
    done(QDialog::Rejected);
}

// Esc and the window's close button arrive here. Anything thrown is told by TellUnhandled rather
// than escaping into Qt's event handling.
void frmMake::reject() try { cmdClose_Click(); } catch (...) {
    ui::TellUnhandled();
}
