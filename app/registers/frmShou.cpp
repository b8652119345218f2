#include "registers/frmShou.h"

#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <exception>

#include "core/KeyReferences.h"
#include "core/clsEmp.h"
#include "records/clsTrans.h"
#include "registers/RegisterEditor.h"
#include "registers/RegisterMessages.h"
#include "shell/EmployeeBox.h"
#include "shell/frmEmpL.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/DateBox.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmShou.h"
#include "vbrt/Vb.h"

namespace {

constexpr uint32_t kWindowColour = 0x80000005;

// A text box or list shows its back colour where the text stands.
void SetBoxColor(QWidget* box, uint32_t value) {
    ui::SetBackColor(box, value);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, ui::VbColor(value));
    box->setPalette(pal);
}

}  // namespace

frmShou::frmShou(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmShou>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BindUpDown(ui->txtTime_0, ui->VScrollHour_0, 23);
    BindUpDown(ui->txtTime_1, ui->VScrollHour_1, 59);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    ui::Connect(ui->optByEmp, &QRadioButton::clicked, this, [this] {
        SetEntryMode(true);
        MarkChanged();
    });
    ui::Connect(ui->optByDept, &QRadioButton::clicked, this, [this] {
        SetEntryMode(false);
        MarkChanged();
    });
    ui::Connect(ui->txtEmpID, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    // The save reads the employee again and tells a failed read as the save's.
    EmployeeBox::Texts texts;
    texts.notStored = QStringLiteral("员工库中没有该员工！");
    texts.title = ResText(12, QStringLiteral("系统提示"));
    texts.actionTellsUnread = true;
    EmployeeBox::Attach(ui->txtEmpID, ui->txtEmpName, ui->txtDept, texts);
    ui::Connect(ui->txtTime_0, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    ui::Connect(ui->txtTime_1, &QLineEdit::textChanged, this, [this] { MarkChanged(); });
    ui::Connect(ui->dtDate, &ui::DateBox::dateChanged, this, [this] { MarkChanged(); });
    // Another department is another swipe to store, so choosing one counts as a change.
    ui::Connect(ui->cboDept, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(); });
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this, [this] { SelectEmployee(); });
    ui::Connect(ui->cmdSaveNew, &QPushButton::clicked, this, [this] { cmdSaveNew_Click(); });
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    Form_Load();
}

frmShou::~frmShou() = default;

void frmShou::BindUpDown(QLineEdit* box, QScrollBar* updown, int max) {
    updown->setRange(0, max);
    updown->setSingleStep(1);
    updown->setPageStep(1);
    ui::MakeUpDown(updown);
    ui::Connect(updown, &QScrollBar::valueChanged, box, [box, updown](int v) {
        if (updown->signalsBlocked()) return;
        box->setText(QString::number(v));
    });
    ui::Connect(box, &QLineEdit::textChanged, updown, [updown, max](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > max) return;
        const bool was = updown->blockSignals(true);
        updown->setValue(v);
        updown->blockSignals(was);
    });
}

void frmShou::Form_Load() {
    IsLoading = true;
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->optByEmp, ui::kLightGrey);
    ui::SetBackColor(ui->optByDept, ui::kLightGrey);
    SetBoxColor(ui->txtEmpName, ui::kLightGrey);
    SetBoxColor(ui->txtDept, ui::kLightGrey);
    ui->cmdSaveNew->setEnabled(true);
    ClearChanged();
    ui->dtDate->setDate(QDate::currentDate());
    ui->txtTime_0->setText(QStringLiteral("8"));
    ui->txtTime_1->setText(QStringLiteral("0"));
    FillItemList(ui->cboDept, C_ITEM_DEPT, false);
    if (ui->cboDept->count() > 0) ui->cboDept->setCurrentIndex(0);
    setWindowTitle(ResText(1200, QStringLiteral("手工输入刷卡记录")));
    ui->optByEmp->setChecked(true);
    SetEntryMode(true);
    // A number typed as soon as the window opens lands in the employee box.
    ui->txtEmpID->setFocus();
    IsChanged = false;
    IsLoading = false;
}

void frmShou::SetEntryMode(bool byEmp) {
    ui->txtEmpID->setEnabled(byEmp);
    SetBoxColor(ui->txtEmpID, byEmp ? kWindowColour : ui::kLightGrey);
    ui->cboDept->setEnabled(!byEmp);
    SetBoxColor(ui->cboDept, byEmp ? ui::kLightGrey : kWindowColour);
}

void frmShou::MarkChanged() {
    if (!IsLoading) IsChanged = true;
}

void frmShou::ClearChanged() {
    IsChanged = false;
}

void frmShou::LookUpEmployee() {
    EmployeeBox::Of(ui->txtEmpID)->Leave();
}

void frmShou::SelectEmployee() {
    frmEmpL::PickInto(ui->txtEmpID, ui->txtEmpName, ui->txtDept);
}

bool frmShou::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(key);
        // The form sees its command keys before any control; each clicks its button while it may be clicked.
        switch (code) {
            case 27:
                ui::ClickByKey(ui->cmdClose);
                return true;
            case 113:
                ui::ClickByKey(ui->cmdSaveClose);
                return true;
            case 114:
                ui::ClickByKey(ui->cmdSaveNew);
                return true;
            default:
                break;
        }
        if (code == 13) {
            if (watched == ui->txtEmpID && (key->modifiers() & Qt::ControlModifier)) {
                ui::ClickByKey(ui->cmdSel);
                return true;
            }
            if (watched == ui->txtEmpID || watched == ui->txtEmpName || watched == ui->txtDept ||
                watched == ui->txtTime_0 || watched == ui->txtTime_1 || watched == ui->dtDate) {
                EnterToTab(code);
                return true;
            }
        }
        // The time boxes take digits as typed, and a paste as the register editors' time boxes do: the save
        // reads what it brings and names the box when it is no hour or minute.
        if ((watched == ui->txtTime_0 || watched == ui->txtTime_1) && DropsNonDigitKey(key)) return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == ui->txtEmpID || watched == ui->txtTime_0 || watched == ui->txtTime_1) {
            auto* box = static_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
        }
    } else if (event->type() == QEvent::FocusOut && watched == ui->txtEmpID) {
        // Another window or a popup taking the focus is no leaving of the box.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) LookUpEmployee();
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

bool frmShou::SaveSwipes() {
    // The date and the employee typed are taken first: a date counts as a change only once the box has
    // taken it, and the keys save without leaving the boxes.
    if (!ui::DateBox::CommitAll(this) || !EmployeeBox::TakeAll(this)) return false;
    const std::optional<QString> time = ReadTimeBoxes(ui->txtTime_0, ui->txtTime_1);
    if (!time) return false;
    if (!IsChanged) return true;
    if (!ListsRead(this)) return false;

    const QString title = ResText(12, QStringLiteral("系统提示"));
    const QString saveTitle = ResText(4, QStringLiteral("保存提示"));
    const bool byEmp = ui->optByEmp->isChecked();
    const QString empID = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
    const QString dept = vb::TrimKeyBlanks(ui->cboDept->currentText());
    if (byEmp && empID.isEmpty()) {
        ui::MsgBox(
            ResText(450, QStringLiteral("员工编号")) + ResText(55, QStringLiteral("不能为空，请输入！")),
            ui::vbInformation, title);
        ui->txtEmpID->setFocus();
        return false;
    }
    if (!byEmp && dept.isEmpty()) {
        ui::MsgBox(ResText(1201, QStringLiteral("请选择部门！")), ui::vbInformation, title);
        ui->cboDept->setFocus();
        return false;
    }
    const QString date = vb::FormatDate(ui->dtDate->date(), QStringLiteral("yyyy-mm-dd"));
    if (date.isEmpty()) {
        ui::MsgBox(
            ResText(451, QStringLiteral("起始日期")) + ResText(55, QStringLiteral("不能为空，请输入！")),
            ui::vbInformation, title);
        ui->dtDate->setFocus();
        return false;
    }

    const QString source = ResText(1102, QStringLiteral("手工输入"));
    // Reports a refused Add; true when the row was stored.
    auto added = [&](eDB_RESULT r, const QString& err) {
        if (r == DB_ADDOK) return true;
        if (r == DB_SQLERR)
            ui::MsgBox(ResText(303, QStringLiteral("数据有误！")), ui::vbInformation, saveTitle);
        else
            ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
                       saveTitle);
        return false;
    };
    auto fill = [&](clsTrans& trans, const QString& id, const QString& card, const QString& name,
                    const QString& department) {
        trans.FDate(date);
        trans.FTime(*time);
        trans.FCardID(card);
        trans.FDcuID(QStringLiteral("0"));
        trans.FDoor(source);
        trans.FEmpID(id);
        trans.FName(name);
        trans.FDept(department);
        trans.FIsEnter(1);
        trans.FIsExit(0);
        trans.FIsKQ(0);
    };

    try {
        clsTrans trans;
        trans.HConnect(gConn.get());
        clsEmp emp;
        emp.HConnect(gConn.get());
        QString err;
        if (byEmp) {
            // An id that names no employee would store a swipe that no one owns. The employee is read in
            // the transaction that stores the swipe, so no renumbering comes in between; the user is told
            // once it is over.
            bool found = false;
            bool noCard = false;
            QString unread;
            eDB_RESULT r = DB_ADDOK;
            {
                ado::Transaction work(*gConn);
                emp.FKey(empID);
                const eDB_RESULT read = emp.DoSearch(err, 0);
                found = emp.RowFound(read);
                if (!found && read != DB_SELEMPTY) unread = err;
                noCard = found && emp.FCardID().trimmed().isEmpty();
                if (found && !noCard) {
                    fill(trans, empID, emp.FCardID(), emp.FName(), emp.FDept());
                    err.clear();
                    r = trans.Add(err, 0);
                    if (r == DB_ADDOK) work.Commit();
                }
            }
            // An employee who could not be read is no employee missing.
            if (!found && !unread.isEmpty()) {
                ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + unread,
                           ui::vbExclamation, saveTitle);
                return false;
            }
            if (!found) {
                ui::MsgBox(QStringLiteral("员工库中没有该员工！"), ui::vbInformation, title);
                ui->txtEmpID->setFocus();
                return false;
            }
            if (noCard) {
                ui::MsgBox(ResText(1202, QStringLiteral("该员工的卡号为空，保存未成功！")), ui::vbInformation,
                           title);
                return false;
            }
            if (added(r, err)) return true;
            if (r == DB_SQLERR) ui->txtEmpID->setFocus();
            return false;
        }

        // The whole department gets the swipe or no one does: any stop rolls back, and only then is it
        // told, so that no other workstation waits on the lock while the message is read. The department
        // comes from a list filled when the window opened; it and its employees are read inside the
        // transaction, so a department renamed or deleted since is told as such, and nothing renames or
        // renumbers them before the swipes are stored.
        QString gone;
        bool none = false;
        bool noCard = false;
        eDB_RESULT refused = DB_ADDOK;
        {
            ado::Transaction work(*gConn);
            gone =
                KeyReferences::ChosenNameText(*gConn, QStringLiteral("T_Dept"), QStringLiteral("部门"), dept);
            emp.FDept(dept);
            // The swipe takes only the number, card and name, which every row gives as stored (another
            // column it cannot read is no reason to leave the employee out).
            const eDB_RESULT found = gone.isEmpty() ? emp.DoSearch(err, EMP_BYDEPT) : DB_SELEMPTY;
            none = gone.isEmpty() && found == DB_SELEMPTY;
            // Employees that could not be read are no empty department: told as the failure it is.
            if (gone.isEmpty() && !none && !emp.RowFound(found)) refused = DB_SELERR;
            while (gone.isEmpty() && !none && refused == DB_ADDOK && !emp.ISEOF()) {
                if (emp.FCardID().trimmed().isEmpty()) {
                    noCard = true;
                    break;
                }
                fill(trans, emp.FEmpID(), emp.FCardID(), emp.FName(), dept);
                err.clear();
                refused = trans.Add(err, 0);
                if (refused != DB_ADDOK) break;
                emp.MoveNext();
            }
            if (gone.isEmpty() && !none && !noCard && refused == DB_ADDOK) work.Commit();
        }
        if (!gone.isEmpty()) {
            FillItemList(ui->cboDept, C_ITEM_DEPT, false);
            ui->cboDept->setCurrentIndex(-1);
            ui::MsgBox(gone, ui::vbInformation, title);
            ui->cboDept->setFocus();
            return false;
        }
        if (none) {
            ui::MsgBox(ResText(1204, QStringLiteral("该部门没有员工，保存未成功！")), ui::vbExclamation,
                       title);
            ui->cboDept->setFocus();
            return false;
        }
        if (noCard) {
            ui::MsgBox(ResText(1203, QStringLiteral("该部门有员工的卡号为空，保存未成功！")),
                       ui::vbInformation, title);
            return false;
        }
        return added(refused, err);
    } catch (const std::exception& e) {
        ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + regmsg::ErrorText(e),
                   ui::vbExclamation, windowTitle());
        return false;
    }
}

void frmShou::cmdSaveNew_Click() {
    if (!SaveSwipes()) return;
    ClearChanged();
    // The box may have the focus already (F3 was pressed in it), so no focus-in selects its text: it is
    // selected here, and the next number typed replaces the one just saved, as after a click.
    if (ui->optByEmp->isChecked())
        ui::FocusSelected(ui->txtEmpID);
    else
        ui->cboDept->setFocus();
}

void frmShou::cmdSaveClose_Click() {
    if (SaveSwipes()) Unload();
}

void frmShou::cmdClose_Click() {
    if (!ui::DateBox::CommitAll(this)) return;
    if (IsChanged) {
        const int answer = ui::MsgBox(ResText(3, QStringLiteral("数据有改变，是否保存？")),
                                      ui::vbYesNo | ui::vbQuestion, windowTitle());
        if (answer == ui::vbYes && !SaveSwipes()) return;
    }
    Unload();
}

void frmShou::reject() try {
    if (unloading_) {
        QDialog::reject();
        return;
    }
    cmdClose_Click();
} catch (...) {
    ui::TellUnhandled();
}

void frmShou::Unload() {
    unloading_ = true;
    QDialog::done(QDialog::Rejected);
}
