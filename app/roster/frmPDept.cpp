/*
 * Assigns one roster plan to every employee of a chosen department. The constructor fills the
 * department and plan combos and wires the buttons; save-and-close calls SaveRecord and closes the
 * dialog only when it returns true. SaveRecord first checks the choices and name lengths. It then
 * re-checks, inside one database work, that both names still exist, and updates the employees,
 * committing only on DB_UPDOK. An event filter on every child widget sends key codes 27 and 113 to
 * keyPressEvent, so they act whichever control has focus.
 */
#include "roster/frmPDept.h"

#include <QKeyEvent>
#include <exception>
#include <tuple>

#include "core/KeyReferences.h"
#include "core/clsEmp.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui_frmPDept.h"
#include "vbrt/Vb.h"

namespace {
// Widths of T_Emp.F_Dept and T_Emp.F_Shift.
constexpr qsizetype kDeptWidth = 50, kPlanWidth = 20;
}  // namespace

frmPDept::frmPDept(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPDept>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::SetBackColor(this, ui::kLightGrey);
    FillItemList(ui->cboDept, C_ITEM_DEPT, false);
    // Selects the first department when there is one, so an empty table leaves index -1 and
    // SaveRecord refuses.
    if (ui->cboDept->count() > 0) ui->cboDept->setCurrentIndex(0);
    FillPBSetCombo(ui->cboPBSet);
    setWindowTitle(ResText(350, QStringLiteral("按部门排班")));
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] {
        if (SaveRecord()) close();
    });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // Only children that exist at this point are watched; widgets created later would not forward
    // their keys.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

frmPDept::~frmPDept() = default;

bool frmPDept::SaveRecord() {
    // Nothing is checked or written while ListsRead reports false.
    if (!ListsRead(this)) return false;
    const QString title = ResText(12, QStringLiteral("系统提示"));
    if (ui->cboDept->currentIndex() < 0) {
        ui::MsgBox(ResText(351, QStringLiteral("请选择部门名称！")), ui::vbInformation, title);
        ui->cboDept->setFocus();
        return false;
    }
    if (ui->cboPBSet->currentIndex() < 0) {
        ui::MsgBox(ResText(352, QStringLiteral("请选择班次名称！")), ui::vbInformation, title);
        ui->cboPBSet->setFocus();
        return false;
    }
    // Both names are trimmed before the length check and the write, so surrounding spaces neither
    // count nor get stored.
    const QString dept = vb::Trim(ui->cboDept->currentText());
    const QString plan = vb::Trim(ui->cboPBSet->currentText());
    // The names go into the employees' columns (F_Dept 50, F_Shift 20 characters): one longer would be cut
    // there, onto another department or plan whose name it begins with.
    for (const auto& [name, noun, width, box] : {std::tuple{dept, "部门", kDeptWidth, ui->cboDept},
                                                 std::tuple{plan, "排班计划", kPlanWidth, ui->cboPBSet}}) {
        // A department name of 50 characters passes; one of 51 shows the message, focuses cboDept
        // and stops the save before any database work.
        if (name.size() <= width) continue;
        ui::MsgBox(QStringLiteral("%1“%2”有%3个字符，员工资料中只能存%4个字符，不能按它排班。")
                       .arg(QString::fromUtf8(noun), name)
                       .arg(name.size())
                       .arg(width),
                   ui::vbInformation, title);
        box->setFocus();
        return false;
    }
    try {
        // The lists were filled when the dialog opened; another workstation may have renamed or deleted
        // since. Checked in one piece of work with the write, so nothing can change them in between; the
        // user is told once it is over.
        QString gone;
        QWidget* goneBox = nullptr;
        QString err;
        eDB_RESULT r = DB_UPDERR;
        {
            KeyReferences::Work work(*gConn);
            for (const auto& [table, noun, name, box] :
                 {std::tuple{"T_Dept", "部门", dept, ui->cboDept},
                  std::tuple{"T_PBSet", "排班计划", plan, ui->cboPBSet}}) {
                // An empty text means the name still exists. The department is checked before the
                // plan, and the loop stops at the first missing name, so only one is reported.
                gone = KeyReferences::ChosenNameText(*gConn, QString::fromLatin1(table),
                                                     QString::fromUtf8(noun), name);
                if (gone.isEmpty()) continue;
                goneBox = box;
                break;
            }
            // The update runs only when both names were found; otherwise r stays DB_UPDERR, but
            // that path returns before the switch.
            if (gone.isEmpty()) {
                clsEmp emp;
                ClsBase& base = emp;
                base.HConnect(gConn.get());
                emp.FDept(dept);
                emp.FShift(plan);
                r = base.Update(err, EMP_UPDSHIFT);
                // Commit is reached only on DB_UPDOK, and the work's scope closes before any
                // message box is shown.
                if (r == DB_UPDOK) work.Commit();
            }
        }
        if (!gone.isEmpty()) {
            ui::MsgBox(gone, ui::vbInformation, title);
            goneBox->setFocus();
            return false;
        }
        switch (r) {
            case DB_UPDOK:
                return true;
            // DB_UPDNONE means no employee row matched the department, which is reported as the
            // department having no staff.
            case DB_UPDNONE:
                ui::MsgBox(ResText(353, QStringLiteral("该部门没有员工！")), ui::vbInformation, title);
                ui->cboDept->setFocus();
                break;
            case DB_SQLERR:
                ui::MsgBox(ResText(303, QStringLiteral("数据有误！")), ui::vbInformation,
                           ResText(4, QStringLiteral("保存提示")));
                ui->cboDept->setFocus();
                break;
            // Any other result shows the error text that Update filled in.
            default:
                ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
                           ResText(4, QStringLiteral("保存提示")));
                break;
        }
    } catch (const std::exception& e) {
        // Exceptions from the checks or the update land here, with the dialog left open.
        ui::MsgBox(
            ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + QString::fromLocal8Bit(e.what()),
            ui::vbExclamation, windowTitle());
    }
    // Every path except DB_UPDOK ends here with false, so save-and-close keeps the dialog open.
    return false;
}

void frmPDept::keyPressEvent(QKeyEvent* e) try {
    switch (ui::KeyCode(e)) {
        case 27:
            ui::ClickByKey(ui->cmdClose);
            return;
        case 113:
            ui::ClickByKey(ui->cmdSaveClose);
            return;
        default:
            QDialog::keyPressEvent(e);
    }
} catch (...) {
    ui::TellUnhandled();
}

bool frmPDept::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        if (code == 27 || code == 113) {
            keyPressEvent(ke);
            return true;
        }
        // Enter on either combo moves focus on through EnterToTab and is consumed; on other
        // controls it goes to the base handling.
        if (code == 13 && (watched == ui->cboDept || watched == ui->cboPBSet)) {
            EnterToTab(code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
