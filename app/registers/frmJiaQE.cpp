/*
 * Edits one absence record of one of the four leave kinds, whose record class LeaveOfKind picks
 * from LeaveKind. The list sets the public members, and when modifying, ReadStored refreshes them
 * from the store. FormLoad then copies them into the boxes. SaveRecord checks the boxes in order,
 * stopping at the first refusal, then adds or updates the record and announces it through
 * EForEdit.
 */
#include "registers/frmJiaQE.h"

#include <QComboBox>
#include <QLineEdit>
#include <exception>

#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsSJ.h"
#include "records/clsXJ.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/NumberBox.h"
#include "ui_frmJiaQE.h"
#include "vbrt/Vb.h"

namespace {

// The hours are stored as a whole number: "7.5" must not become 75 by a dropped point.
const QString kWholeHours = QStringLiteral("每天统计小时只能输入整数（整小时），不能输入小数或其他字符！");

}  // namespace

// Returns a new record object of the kind, owned by the caller; ReadStored answers false for any
// other kind, and SaveRecord throws, which ends as a save error.
std::unique_ptr<clsLeave> LeaveOfKind(int32_t kind) {
    switch (kind) {
        case QK_BJ:
            return std::make_unique<clsBJ>();
        case QK_CC:
            return std::make_unique<clsCC>();
        case QK_XJ:
            return std::make_unique<clsXJ>();
        case QK_SJ:
            return std::make_unique<clsSJ>();
        default:
            return nullptr;
    }
}

frmJiaQE::frmJiaQE(QWidget* parent) : RegisterEditor(parent), ui(std::make_unique<Ui::frmJiaQE>()) {
    ui->setupUi(this);
    WireEmployee(ui->txtEmpID, ui->txtEmpName, ui->cmdSel);
    WireDate(ui->dtDate_0);
    WireDate(ui->dtDate_1);
    // Each time box is tied to its spin bar and capped: the hour boxes at 23, the minute boxes at
    // 59.
    WireTimeBox(ui->txtTime_0, ui->VScrollHour_0, 23);
    WireTimeBox(ui->txtTime_1, ui->VScrollMinite_0, 59);
    WireTimeBox(ui->txtTime_2, ui->VScrollHour_1, 23);
    WireTimeBox(ui->txtTime_3, ui->VScrollMinite_1, 59);
    WireDigitBox(ui->txtHour, kWholeHours);
    WireSelectOnFocus(ui->txtReason);
    ui::Connect(ui->txtHour, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    ui::Connect(ui->txtReason, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    WireRatify(ui->cboRatify);
    WireButtons(ui->cmdSaveNew, ui->cmdSaveClose, ui->cmdClose);
    WatchKeys();
}

frmJiaQE::~frmJiaQE() = default;

// IsDirty is cleared only after every box is filled, so what the loading itself changes does not
// count as the user's change.
void frmJiaQE::FormLoad() {
    IsLoading = true;
    ui::SetBackColor(this, ui::kLightGrey);
    FillRatifyCombo(ui->cboRatify, false);
    ui->cmdSaveNew->setEnabled(!IsEdit);
    if (IsEdit) {
        ShowEmployee(EmpID, EmpName);
        ShowDate(ui->dtDate_0, DateFr, "F_DateFr");
        ShowDate(ui->dtDate_1, DateTo, "F_DateTo");
        LoadTime(TimeFr, ui->txtTime_0, ui->txtTime_1);
        LoadTime(TimeTo, ui->txtTime_2, ui->txtTime_3);
        ui->txtReason->setText(Reason);
        ui->cboRatify->setEditText(Ratify);
        // An hours value listed in unread_ leaves the box empty instead of showing the member's
        // Hour.
        ui->txtHour->setText(unread_.contains(QStringLiteral("F_Hour")) ? QString() : QString::number(Hour));
    } else {
        ClearForNew();
        SetDate(ui->dtDate_0, Today());
        SetDate(ui->dtDate_1, Today());
    }
    // The same label names the reason box in ShownFields, so a business trip's reason is named as
    // such there too.
    ui->lblReason->setText(LeaveKind == QK_CC ? ResText(462, QStringLiteral("出差事由"))
                                              : ResText(461, QStringLiteral("请假事由")));
    SetEditorCaption();
    IsDirty = false;
    IsLoading = false;
}

// Only a modification reads: the record is fetched again by RecordID and overwrites the members
// the list gave; the name is looked up anew only when the stored employee differs from EmpID.
bool frmJiaQE::ReadStored() {
    if (!IsEdit) return true;
    std::unique_ptr<clsLeave> leave = LeaveOfKind(LeaveKind);
    if (!leave) return false;
    leave->HConnect(gConn.get());
    leave->FID(RecordID);
    if (!ReadInto(*leave, [&] {
            return std::vector<StoredDate>{{"F_DateFr", leave->FDateFr()}, {"F_DateTo", leave->FDateTo()}};
        }))
        return false;
    if (leave->FEmpID() != EmpID) EmpName = EmployeeName(leave->FEmpID());
    EmpID = leave->FEmpID();
    DateFr = leave->FDateFr();
    DateTo = leave->FDateTo();
    TimeFr = leave->FTimeFr();
    TimeTo = leave->FTimeTo();
    Reason = leave->FReason();
    Ratify = leave->FRatify();
    Hour = leave->FHour();
    return true;
}

std::vector<stored::Shown::Field> frmJiaQE::ShownFields() {
    using F = stored::Shown;
    return {
        F::Text("F_EmpID", ResText(450, QStringLiteral("员工编号")), ui->txtEmpID, 10),
        F::Of("F_DateFr", {ui->dtDate_0}),
        F::Of("F_DateTo", {ui->dtDate_1}),
        F::Of("F_TimeFr", {ui->txtTime_0, ui->txtTime_1}),
        F::Of("F_TimeTo", {ui->txtTime_2, ui->txtTime_3}),
        F::Text("F_Reason", ui->lblReason, ui->txtReason, 50),
        F::Text("F_Ratify", QStringLiteral("批准人"), ui->cboRatify, 20),
        F::Of("F_Hour", {ui->txtHour}),
    };
}

bool frmJiaQE::SaveRecord() {
    // The times are read before the dirty check, so a malformed time box refuses the save even
    // when nothing else changed; an unchanged record then closes without a write.
    const std::optional<Span> times = ReadSpan(ui->txtTime_0, ui->txtTime_1, ui->txtTime_2, ui->txtTime_3);
    if (!times) return false;
    if (!IsDirty) return true;
    const QString notEmpty = ResText(55, QStringLiteral("不能为空，请输入！"));
    const QString empId = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
    if (empId.isEmpty()) return Refuse(ResText(450, QStringLiteral("员工编号")) + notEmpty, ui->txtEmpID);
    const QString dateFr = vb::Trim(DateText(ui->dtDate_0));
    if (dateFr.isEmpty()) return Refuse(ResText(451, QStringLiteral("起始日期")) + notEmpty, ui->dtDate_0);
    const QString dateTo = vb::Trim(DateText(ui->dtDate_1));
    if (dateTo.isEmpty()) return Refuse(ResText(452, QStringLiteral("结束日期")) + notEmpty, ui->dtDate_1);
    const QString timeFr = times->from;
    const QString timeTo = times->to;
    // The start and end are compared as joined date and time texts, so an equal start and end is
    // refused as well as a reversed one.
    if (dateFr + timeFr >= dateTo + timeTo)
        return Refuse(ResText(453, QStringLiteral("起始日期时间不能大于或等于截至日期时间！")), ui->dtDate_0);
    const std::optional<QString> ratified = ReadRatify(ui->cboRatify);
    if (!ratified) return false;
    const QString ratify = *ratified;
    // A leave day counted with no hours would take nothing off the employee's time. A business trip's
    // hours are not counted: an empty box stores 0 hours a day. The box is read as every number box is (a
    // paste passes no key filter): blanks at its ends aside, a wide one too; a sign, point or letter told as
    // the key tells it, digits beyond a day's hours as such.
    const bool trip = LeaveKind == QK_CC;
    if (!trip && ui::BoxText(ui->txtHour).isEmpty())
        return Refuse(QStringLiteral("每天统计小时") + notEmpty, ui->txtHour);
    const std::optional<int> hours = ui::ReadNumberBox(ui->txtHour, 0, 24, kWholeHours,
                                                       QStringLiteral("每天统计小时不能大于24，请重新输入！"),
                                                       ResText(12, QStringLiteral("系统提示")), 0);
    if (!hours) return false;
    // Zero passes the 0..24 range but is kept only for a business trip: "0" entered for sick leave
    // is refused here.
    if (!trip && *hours == 0)
        return Refuse(QStringLiteral("每天统计小时必须大于0，请重新输入！"), ui->txtHour);

    try {
        std::unique_ptr<clsLeave> leave = LeaveOfKind(LeaveKind);
        if (!leave) throw std::invalid_argument("leave kind");
        leave->HConnect(gConn.get());
        int64_t id = RecordID;
        int64_t newId = 0;
        QString err;
        // Only a new record takes an id from GetMaxID; a modification keeps RecordID. If the id
        // cannot be read, nothing is written.
        if (!IsEdit && leave->GetMaxID(newId, err) != DB_OK) {
            ShowSaveError(QString());
            return false;
        }
        if (!IsEdit) id = newId;
        const QString reason = ui::BoxText(ui->txtReason);
        const auto hour = static_cast<int16_t>(*hours);
        leave->FID(id);
        leave->FEmpID(empId);
        leave->FDateFr(dateFr);
        leave->FDateTo(dateTo);
        leave->FTimeFr(timeFr);
        leave->FTimeTo(timeTo);
        leave->FReason(reason);
        leave->FRatify(ratify);
        leave->FHour(hour);
        err.clear();
        // When KeepUntouched answers false, the record is not written.
        if (!KeepUntouched(*leave)) return false;
        // The employee is checked when adding, or when a modification moves the record to another
        // employee; no result at all means he is not stored.
        const std::optional<eDB_RESULT> written = WriteForEmployee(empId, !IsEdit || empId != EmpID, [&] {
            return IsEdit ? leave->Update(err, 0) : leave->Add(err, 0);
        });
        if (!written) return RefuseUnknownEmployee();
        const eDB_RESULT result = *written;
        if (result == DB_UPDOK || result == DB_ADDOK) {
            if (IsEdit) TakeSaved(*leave, leave->FEmpID(), EmpID, EmpName);
            // The list shows the record as stored: texts cut to their columns' width.
            if (IsRaiseEvent)
                emit EForEdit(IsEdit, id, leave->FEmpID(), vb::Trim(ui->txtEmpName->text()), QString(),
                              dateFr, timeFr, dateTo, timeTo, leave->FReason(), leave->FRatify(), hour);
            return true;
        }
        // Any other result is told to the user, and the editor stays open for another try.
        ShowStoreFailure(result, err, true);
        return false;
    } catch (const std::exception& e) {
        ShowSaveError(e);
    }
    // Reached only after an exception, whose text ShowSaveError has shown.
    return false;
}
