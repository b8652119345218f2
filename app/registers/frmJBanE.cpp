#include "registers/frmJBanE.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "core/KeyReferences.h"
#include "core/clsEmp.h"
#include "records/clsJB.h"
#include "registers/RegisterMessages.h"
#include "registers/RowDeletion.h"
#include "shell/frmMsg.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmJBanE.h"
#include "vbrt/Vb.h"

namespace {

// Overtime hours are stored as a whole number.
const QString kWholeHours = QStringLiteral("加班小时数只能输入整数（整小时），不能输入小数或其他字符！");

// A department's save shows the wait window once it has taken this long, and repaints this often.
constexpr qint64 kMomentMs = 300;
constexpr qint64 kPaintMs = 50;

}  // namespace

frmJBanE::frmJBanE(QWidget* parent) : RegisterEditor(parent), ui(std::make_unique<Ui::frmJBanE>()) {
    ui->setupUi(this);
    WireEmployee(ui->txtEmpID, ui->txtEmpName, ui->cmdSel);
    WireDate(ui->dtDate_0);
    WireDate(ui->dtDate_1);
    WireTimeBox(ui->txtTime_0, ui->VScrollHour_0, 23);
    WireTimeBox(ui->txtTime_1, ui->VScrollHour_1, 59);
    WireTimeBox(ui->txtTime_2, ui->VScrollMinite_0, 23);
    WireTimeBox(ui->txtTime_3, ui->VScrollMinite_1, 59);
    WireDigitBox(ui->txtHour, kWholeHours);
    WireSelectOnFocus(ui->txtReason);
    ui::Connect(ui->txtHour, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    ui::Connect(ui->txtReason, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    // Here any change of the approver's text counts, also a choice from the list.
    ui::Connect(ui->cboRatify, &QComboBox::currentTextChanged, this, [this] { MarkDirty(); });
    ui::Connect(ui->cboDept, &QComboBox::activated, this, [this] { MarkDirty(); });
    ui::Connect(ui->optHour, &QRadioButton::clicked, this, [this] { OptionClick(); });
    ui::Connect(ui->optCheck, &QRadioButton::clicked, this, [this] { OptionClick(); });
    WireButtons(ui->cmdSaveNew, ui->cmdSaveClose, ui->cmdClose);
    WatchKeys();
}

frmJBanE::~frmJBanE() = default;

bool frmJBanE::ReadStored() {
    if (!IsEdit) return true;
    clsJB jb;
    jb.HConnect(gConn.get());
    jb.FID(RecordID);
    if (!ReadInto(jb, [&] {
            // The re-check date counts only for a re-check; an hours entry stores none.
            std::vector<StoredDate> dates{{"F_DateFr", jb.FDateFr()}};
            if (jb.FKQCheck() != 0) dates.push_back({"F_DateTo", jb.FDateTo()});
            return dates;
        }))
        return false;
    if (jb.FEmpID() != EmpID) EmpName = EmployeeName(jb.FEmpID());
    EmpID = jb.FEmpID();
    DateFr = jb.FDateFr();
    DateTo = jb.FDateTo();
    TimeFr = jb.FTimeFr();
    TimeTo = jb.FTimeTo();
    JBHours = jb.FJBHours();
    Reason = jb.FReason();
    Ratify = jb.FRatify();
    KQCheck = jb.FKQCheck();
    return true;
}

void frmJBanE::FormLoad() {
    IsLoading = true;
    ui::SetBackColor(this, ui::kLightGrey);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->fraJB, ui->fraPerson, ui->fraDept, ui->optCheck, ui->optHour})
        ui::SetBackColor(w, ui::kLightGrey);
    FillRatifyCombo(ui->cboRatify, false);
    if (IsByDept) {
        FillItemList(ui->cboDept, C_ITEM_DEPT, false);
        if (ui->cboDept->count() > 0) ui->cboDept->setCurrentIndex(0);
        ui->fraDept->show();
        ui->fraPerson->hide();
    } else {
        ui->fraPerson->show();
        ui->fraDept->hide();
    }
    ui->cmdSaveNew->setEnabled(!IsEdit);
    if (IsEdit) {
        ShowEmployee(EmpID, EmpName);
        ShowDate(ui->dtDate_0, DateFr, "F_DateFr");
        // An hours entry stores no re-check date: none is shown, so a switch to re-check asks for one.
        ShowDate(ui->dtDate_1, DateTo, "F_DateTo");
        if (DateTo.isEmpty()) EnableRecheck(false);
        LoadTime(TimeFr, ui->txtTime_0, ui->txtTime_1);
        LoadTime(TimeTo, ui->txtTime_2, ui->txtTime_3);
        ui->txtReason->setText(Reason);
        ui->cboRatify->setEditText(Ratify);
        (KQCheck != 0 ? ui->optCheck : ui->optHour)->setChecked(true);
        OptionClick();
        ui->txtHour->setText(unread_.contains(QStringLiteral("F_JBHours")) ? QString()
                                                                           : QString::number(JBHours));
    } else {
        ClearForNew();
        SetDate(ui->dtDate_0, Today());
        SetDate(ui->dtDate_1, Today());
    }
    SetEditorCaption();
    IsDirty = false;
    IsLoading = false;
}

void frmJBanE::ClearForNew() {
    RegisterEditor::ClearForNew();
    // The re-check boxes follow the option that stays selected.
    EnableRecheck(ui->optCheck->isChecked());
}

void frmJBanE::EnableRecheck(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dtDate_1, ui->txtTime_2, ui->txtTime_3,
                                                      ui->VScrollMinite_0, ui->VScrollMinite_1})
        w->setEnabled(on);
}

void frmJBanE::OptionClick() {
    MarkDirty();
    EnableRecheck(ui->optCheck->isChecked());
}

std::vector<stored::Shown::Field> frmJBanE::ShownFields() {
    using F = stored::Shown;
    // An hours entry stores no re-check date and end time.
    return {
        F::Text("F_EmpID", ResText(450, QStringLiteral("员工编号")), ui->txtEmpID, 10),
        F::Of("F_DateFr", {ui->dtDate_0}),
        F::Of("F_TimeFr", {ui->txtTime_0, ui->txtTime_1}),
        F::Of("F_DateTo", {ui->dtDate_1, ui->optCheck}),
        F::Of("F_TimeTo", {ui->txtTime_2, ui->txtTime_3, ui->optCheck}),
        F::Of("F_JBHours", {ui->txtHour}),
        F::Of("F_KQCheck", {ui->optCheck}),
        F::Text("F_Reason", QStringLiteral("加班事由"), ui->txtReason, 50),
        F::Text("F_Ratify", QStringLiteral("批准人"), ui->cboRatify, 20),
    };
}

bool frmJBanE::SaveRecord() {
    const std::optional<Span> times = ReadSpan(ui->txtTime_0, ui->txtTime_1, ui->txtTime_2, ui->txtTime_3);
    if (!times) return false;
    if (!IsDirty) return true;
    const QString notEmpty = ResText(55, QStringLiteral("不能为空，请输入！"));
    const bool recheck = ui->optCheck->isChecked();
    QString empId;
    QString dept;
    if (IsByDept) {
        if (ui->cboDept->currentIndex() < 0)
            return Refuse(ResText(351, QStringLiteral("请选择部门名称！")), ui->cboDept);
        dept = vb::Trim(ui->cboDept->currentText());
    } else {
        empId = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
        if (empId.isEmpty()) return Refuse(ResText(450, QStringLiteral("员工编号")) + notEmpty, ui->txtEmpID);
    }
    const QString dateFr = vb::Trim(DateText(ui->dtDate_0));
    if (dateFr.isEmpty())
        return Refuse(ResText(550, QStringLiteral("加班开始日期")) + notEmpty, ui->dtDate_0);
    QString dateTo;
    if (recheck) {
        dateTo = vb::Trim(DateText(ui->dtDate_1));
        if (dateTo.isEmpty())
            return Refuse(ResText(551, QStringLiteral("复核截止日期")) + notEmpty, ui->dtDate_1);
    }
    // The hours box is never greyed and its hours are stored with a re-check too, so it is read the same way
    // in either mode, as every number box is: a paste passes no key filter, and "7.5" or "-5" must not be
    // rounded or stored without a word; more hours than the column holds are named with the box, not told
    // as an overflow of the save. An empty box (blanks alone too) is 0.
    const std::optional<int> read = ui::ReadNumberBox(ui->txtHour, 0, 32767, kWholeHours,
                                                      QStringLiteral("加班小时数不能大于32767，请重新输入！"),
                                                      ResText(12, QStringLiteral("系统提示")), 0);
    if (!read) return false;
    const auto hours = static_cast<int16_t>(*read);
    if (!recheck && hours == 0)
        return Refuse(ResText(552, QStringLiteral("请输入指定加班小时数")), ui->txtHour);
    const QString timeFr = times->from;
    QString timeTo;
    if (recheck) {
        timeTo = times->to;
        if (!(dateFr + timeFr < dateTo + timeTo))
            return Refuse(ResText(453, QStringLiteral("起始日期时间不能大于或等于截至日期时间！")),
                          ui->dtDate_0);
    }
    const std::optional<QString> ratified = ReadRatify(ui->cboRatify);
    if (!ratified) return false;
    const QString ratify = *ratified;

    bool stored = false;
    try {
        clsJB jb;
        jb.HConnect(gConn.get());
        const QString reason = ui::BoxText(ui->txtReason);
        const int16_t kqCheck = recheck ? 1 : 0;
        auto fill = [&](int64_t id, const QString& emp) {
            jb.FID(id);
            jb.FEmpID(emp);
            jb.FDateFr(dateFr);
            jb.FTimeFr(timeFr);
            jb.FDateTo(dateTo);
            jb.FTimeTo(timeTo);
            jb.FJBHours(hours);
            jb.FReason(reason);
            jb.FRatify(ratify);
            jb.FKQCheck(kqCheck);
        };
        // Stores one record; false when the store refused it (the user has been told).
        auto store = [&](int64_t id, const QString& emp, const QString& name, const QString& deptName,
                         bool modify) {
            fill(id, emp);
            QString err;
            if (!KeepUntouched(jb)) return false;
            // The employee is checked inside the write of his record: another workstation may delete him
            // in between.
            const std::optional<eDB_RESULT> written =
                WriteForEmployee(emp, !modify || emp != EmpID,
                                 [&] { return modify ? jb.Update(err, 0) : jb.Add(err, 0); });
            if (!written) return RefuseUnknownEmployee();
            const eDB_RESULT result = *written;
            if (result != DB_ADDOK && result != DB_UPDOK) {
                ShowStoreFailure(result, err, !IsByDept);
                return false;
            }
            stored = true;
            if (modify) TakeSaved(jb, jb.FEmpID(), EmpID, EmpName);
            // The list shows the record as stored: texts cut to their columns' width.
            if (IsRaiseEvent)
                emit EForEdit(modify, id, jb.FEmpID(), name, deptName, dateFr, timeFr, dateTo, timeTo,
                              jb.FReason(), jb.FRatify(), hours, kqCheck);
            return true;
        };
        auto nextId = [&] {
            int64_t id = 0;
            QString msg;
            if (jb.GetMaxID(id, msg) != DB_OK) throw std::runtime_error("");
            return id;
        };
        if (!IsByDept) {
            const int64_t id = IsEdit ? RecordID : nextId();
            return store(id, empId, vb::Trim(ui->txtEmpName->text()), QString(), IsEdit);
        }
        // The department list was filled when the editor opened: another workstation may have renamed or
        // deleted the department since, or moved its employees out. Whether it is still stored and who is in
        // it are read in one piece of work, so the two agree; the user is told once the lock is let go.
        QString gone;
        bool unreadable = false;
        QString unread;
        std::vector<std::pair<QString, QString>> members;  // number and name
        {
            KeyReferences::Work work(*gConn);
            gone =
                KeyReferences::ChosenNameText(*gConn, QStringLiteral("T_Dept"), QStringLiteral("部门"), dept);
            if (gone.isEmpty()) {
                clsEmp emp;
                emp.HConnect(gConn.get());
                emp.FDept(dept);
                QString err;
                const eDB_RESULT found = emp.DoSearch(err, EMP_BYDEPT);
                // Only the number and name are taken, which every row gives as stored.
                if (emp.RowFound(found)) {
                    for (; !emp.ISEOF(); emp.MoveNext()) members.emplace_back(emp.FEmpID(), emp.FName());
                } else if (found != DB_SELEMPTY) {
                    unreadable = true;
                    unread = err;
                }
            }
        }
        if (!gone.isEmpty()) {
            FillItemList(ui->cboDept, C_ITEM_DEPT, false);
            ui->cboDept->setCurrentIndex(-1);
            return Refuse(gone, ui->cboDept);
        }
        if (unreadable) {
            ShowSaveError(unread);
            return false;
        }
        if (members.empty()) {
            ui::MsgBox(ResText(1204, QStringLiteral("该部门没有员工，保存未成功！")), ui::vbExclamation,
                       ResText(12, QStringLiteral("系统提示")));
            ui->cboDept->setFocus();
            return false;
        }
        // What every employee's record shares is checked once, naming its box; an employee's own number
        // is named with him.
        fill(0, QString());
        if (!KeepUntouched(jb)) return false;
        return SaveDepartment(jb, fill, dept, members);
    } catch (const std::exception& e) {
        ShowSaveError(e);
    }
    return stored;
}

bool frmJBanE::SaveDepartment(clsJB& jb, const std::function<void(int64_t, const QString&)>& fill,
                              const QString& dept, const std::vector<std::pair<QString, QString>>& members) {
    // Every employee's record in one piece of work, the ids taken as one block: a failure of the database
    // (another workstation's lock, a full disk) stores none of them and the entry stays for another try. An
    // employee the store refuses on his own is left out, checked inside the same work (another workstation
    // may have deleted him since the department was read), and named afterwards.
    const auto total = static_cast<int32_t>(members.size());
    struct Written {
        int64_t id;
        QString emp, name;
    };
    std::vector<Written> written;
    QStringList refused;             // "number name：reason"
    std::optional<QString> failure;  // the database's reason: nothing was stored
    {
        // Shown once the work takes longer than a moment; the windows repaint meanwhile.
        std::optional<WaitScreen> wait;
        QElapsedTimer clock;
        clock.start();
        qint64 painted = 0;
        try {
            KeyReferences::Work work(*gConn);
            int64_t first = 0;
            QString msg;
            if (jb.GetIDBlock(total, first, msg) != DB_OK) throw std::runtime_error(msg.toStdString());
            for (int32_t i = 0; i < total; ++i) {
                const auto& [emp, name] = members[i];
                fill(first + i, emp);
                QString err;
                const quint64 errors = gConn->ErrorCount();
                const std::optional<eDB_RESULT> result =
                    WriteForEmployee(emp, true, [&] { return jb.Add(err, 0); });
                const QString who = vb::Trim(name).isEmpty() ? emp : emp + QStringLiteral(" ") + name;
                if (!result) {
                    refused << who + QStringLiteral("：员工库中没有该员工！");
                } else if (*result == DB_ADDOK) {
                    written.push_back({first + i, jb.FEmpID(), name});
                } else if (regrows::DatabaseFailed(errors)) {
                    failure = err.isEmpty() ? gConn->LastError().Text() : err;
                    break;
                } else {
                    refused << who + QStringLiteral("：") +
                                   (*result == DB_SQLERR ? ResText(303, QStringLiteral("数据有误！")) : err);
                }
                if (clock.elapsed() - painted >= kPaintMs) {
                    painted = clock.elapsed();
                    if (!wait && painted >= kMomentMs)
                        wait.emplace(false, QStringLiteral("正在保存加班记录，请稍候..."));
                    if (wait) {
                        wait->SetMessage(QStringLiteral("正在保存第 %1 / %2 名员工").arg(i + 1).arg(total));
                        QApplication::processEvents();
                    }
                }
            }
            if (!failure) work.Commit();
        } catch (const std::exception& e) {
            failure = regmsg::ErrorText(e);
        }
    }
    if (failure) {
        ShowSaveError(*failure);
        return false;
    }
    // Told only once stored: the list shows no record that a failure took back.
    if (IsRaiseEvent) {
        for (const Written& w : written)
            emit EForEdit(false, w.id, w.emp, w.name, dept, jb.FDateFr(), jb.FTimeFr(), jb.FDateTo(),
                          jb.FTimeTo(), jb.FReason(), jb.FRatify(), jb.FJBHours(), jb.FKQCheck());
        emit EForEditEnd();
    }
    if (!refused.isEmpty()) {
        constexpr qsizetype kShown = 30;  // a message box, not a report
        QStringList lines = refused.mid(0, kShown);
        if (refused.size() > kShown) lines << QStringLiteral("……另有%1名").arg(refused.size() - kShown);
        ui::MsgBox(QStringLiteral("已保存%1名员工的加班记录；以下%2名员工的加班记录没有保存：")
                           .arg(written.size())
                           .arg(refused.size()) +
                       QStringLiteral("\n") + lines.join(QStringLiteral("\n")),
                   ui::vbExclamation, ResText(4, QStringLiteral("保存提示")));
    }
    return !written.empty();
}
