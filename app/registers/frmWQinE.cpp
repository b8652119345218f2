/*
 * Runs the field-work entry form on RegisterEditor. The constructor wires each box to the base's
 * helpers so that edits mark the form dirty. FormLoad fills the boxes from the public members, or
 * clears them for a new record, and ReadStored refreshes those members from the database
 * beforehand. SaveRecord validates the boxes, writes a clsWQ and announces the stored values
 * through EForEdit. The six cancel check boxes are always reached through Checks(), whose order
 * matches Flags and the F_Cancel field names.
 */
#include "registers/frmWQinE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollBar>
#include <exception>

#include "records/clsWQ.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmWQinE.h"
#include "vbrt/Vb.h"

frmWQinE::frmWQinE(QWidget* parent) : RegisterEditor(parent), ui(std::make_unique<Ui::frmWQinE>()) {
    ui->setupUi(this);
    WireEmployee(ui->txtEmpID, ui->txtEmpName, ui->cmdSel);
    WireDate(ui->dtDate);
    // txtTime_0 and txtTime_1 are the start hour and minute, and txtTime_2 and txtTime_3 the end
    // ones, as LoadTime and ReadSpan pair them. The last argument is each box's maximum.
    WireTimeBox(ui->txtTime_0, ui->VScrollHour_0, 23);
    WireTimeBox(ui->txtTime_1, ui->VScrollHour_1, 59);
    WireTimeBox(ui->txtTime_2, ui->VScrollMinite_0, 23);
    WireTimeBox(ui->txtTime_3, ui->VScrollMinite_1, 59);
    WireSelectOnFocus(ui->txtReason);
    ui::Connect(ui->txtReason, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    WireRatify(ui->cboRatify);
    for (QCheckBox* c : Checks()) ui::Connect(c, &QCheckBox::clicked, this, [this] { MarkDirty(); });
    WireButtons(ui->cmdSaveNew, ui->cmdSaveClose, ui->cmdClose);
    WatchKeys();
}

frmWQinE::~frmWQinE() = default;

std::array<QCheckBox*, 6> frmWQinE::Checks() const {
    return {ui->chkCancelIn1,  ui->chkCancelOut1, ui->chkCancelIn2,
            ui->chkCancelOut2, ui->chkCancelIn3,  ui->chkCancelOut3};
}

void frmWQinE::FormLoad() {
    // IsDirty is cleared at the end, so the loaded values alone never make SaveRecord write.
    IsLoading = true;
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraJB, ui::kLightGrey);
    for (QCheckBox* c : Checks()) ui::SetBackColor(c, ui::kLightGrey);
    FillRatifyCombo(ui->cboRatify, false);
    // Save-and-new is offered only for a new record.
    ui->cmdSaveNew->setEnabled(!IsEdit);
    if (IsEdit) {
        ShowEmployee(EmpID, EmpName);
        ShowDate(ui->dtDate, WQDate, "F_Date");
        LoadTime(TimeFr, ui->txtTime_0, ui->txtTime_1);
        LoadTime(TimeTo, ui->txtTime_2, ui->txtTime_3);
        ui->txtReason->setText(Reason);
        ui->cboRatify->setEditText(Ratify);
        const Flags flags{CancelIn1, CancelOut1, CancelIn2, CancelOut2, CancelIn3, CancelOut3};
        const auto checks = Checks();
        // Flags and Checks share one order, so index i pairs each stored flag with its box.
        for (size_t i = 0; i < checks.size(); ++i) checks[i]->setChecked(flags[i] != 0);
    } else {
        ClearForNew();
        SetDate(ui->dtDate, Today());
    }
    SetEditorCaption();
    IsDirty = false;
    IsLoading = false;
}

bool frmWQinE::ReadStored() {
    // A new record has nothing stored, which counts as success.
    if (!IsEdit) return true;
    clsWQ wq;
    wq.HConnect(gConn.get());
    wq.FID(RecordID);
    // The record is read by RecordID, with F_Date given as its stored date. On false the caller
    // returns without showing the editor.
    if (!ReadInto(wq, [&] { return std::vector<StoredDate>{{"F_Date", wq.FDate()}}; })) return false;
    // The name is looked up only when the stored employee differs from the grid's, so an unchanged
    // employee keeps the name from the list.
    if (wq.FEmpID() != EmpID) EmpName = EmployeeName(wq.FEmpID());
    EmpID = wq.FEmpID();
    WQDate = wq.FDate();
    TimeFr = wq.FTimeFr();
    TimeTo = wq.FTimeTo();
    Reason = wq.FReason();
    Ratify = wq.FRatify();
    CancelIn1 = wq.FCancelIn1();
    CancelOut1 = wq.FCancelOut1();
    CancelIn2 = wq.FCancelIn2();
    CancelOut2 = wq.FCancelOut2();
    CancelIn3 = wq.FCancelIn3();
    CancelOut3 = wq.FCancelOut3();
    return true;
}

std::vector<stored::Shown::Field> frmWQinE::ShownFields() {
    using F = stored::Shown;
    std::vector<F::Field> fields = {
        F::Text("F_EmpID", ResText(450, QStringLiteral("员工编号")), ui->txtEmpID, 10),
        F::Of("F_Date", {ui->dtDate}),
        F::Of("F_TimeFr", {ui->txtTime_0, ui->txtTime_1}),
        F::Of("F_TimeTo", {ui->txtTime_2, ui->txtTime_3}),
        F::Text("F_Reason", ui->lblReason, ui->txtReason, 50),
        F::Text("F_Ratify", QStringLiteral("批准人"), ui->cboRatify, 20),
    };
    static const char* const flags[6] = {"F_CancelIn1",  "F_CancelOut1", "F_CancelIn2",
                                         "F_CancelOut2", "F_CancelIn3",  "F_CancelOut3"};
    const auto checks = Checks();
    // The flag names are listed in Checks order, so the i-th box is tied to the i-th F_Cancel
    // field.
    for (size_t i = 0; i < checks.size(); ++i) fields.push_back(F::Of(flags[i], {checks[i]}));
    return fields;
}

bool frmWQinE::SaveRecord() {
    // With nothing changed, the form reports success without touching the database.
    if (!IsDirty) return true;
    // When the four time boxes give no span, the save stops before any other check.
    const std::optional<Span> times = ReadSpan(ui->txtTime_0, ui->txtTime_1, ui->txtTime_2, ui->txtTime_3);
    if (!times) return false;
    const QString notEmpty = ResText(55, QStringLiteral("不能为空，请输入！"));
    const QString empId = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
    if (empId.isEmpty()) return Refuse(ResText(450, QStringLiteral("员工编号")) + notEmpty, ui->txtEmpID);
    const QString date = vb::Trim(DateText(ui->dtDate));
    if (date.isEmpty()) return Refuse(ResText(1050, QStringLiteral("外勤日期")) + notEmpty, ui->dtDate);
    const QString timeFr = times->from;
    const QString timeTo = times->to;
    // The span texts are compared as strings, and an end equal to the start is refused as well as
    // an earlier one.
    if (timeFr >= timeTo)
        return Refuse(ResText(453, QStringLiteral("起始日期时间不能大于或等于截至日期时间！")),
                      ui->txtTime_0);
    const std::optional<QString> ratified = ReadRatify(ui->cboRatify);
    if (!ratified) return false;
    const QString ratify = *ratified;

    try {
        clsWQ wq;
        wq.HConnect(gConn.get());
        int64_t id = RecordID;
        int64_t newId = 0;
        QString err;
        // A new record takes its id from GetMaxID, and a modified one keeps RecordID. A failed
        // lookup stops the save before any field is set.
        if (!IsEdit && wq.GetMaxID(newId, err) != DB_OK) {
            ShowSaveError(QString());
            return false;
        }
        if (!IsEdit) id = newId;
        // Check states become 1 or 0 in Flags order; the same array is later sent with EForEdit.
        Flags flags{};
        const auto checks = Checks();
        for (size_t i = 0; i < checks.size(); ++i) flags[i] = checks[i]->isChecked() ? 1 : 0;
        const QString reason = ui::BoxText(ui->txtReason);
        wq.FID(id);
        wq.FEmpID(empId);
        wq.FDate(date);
        wq.FTimeFr(timeFr);
        wq.FTimeTo(timeTo);
        wq.FReason(reason);
        wq.FRatify(ratify);
        wq.FCancelIn1(flags[0]);
        wq.FCancelOut1(flags[1]);
        wq.FCancelIn2(flags[2]);
        wq.FCancelOut2(flags[3]);
        wq.FCancelIn3(flags[4]);
        wq.FCancelOut3(flags[5]);
        err.clear();
        // KeepUntouched runs only after every field is set, and a false return abandons the save.
        if (!KeepUntouched(wq)) return false;
        // The flag passed is true for a new record or a changed employee, and the Add or Update
        // runs inside WriteForEmployee. An empty result goes to RefuseUnknownEmployee.
        const std::optional<eDB_RESULT> written = WriteForEmployee(
            empId, !IsEdit || empId != EmpID, [&] { return IsEdit ? wq.Update(err, 0) : wq.Add(err, 0); });
        if (!written) return RefuseUnknownEmployee();
        const eDB_RESULT result = *written;
        // Only DB_UPDOK or DB_ADDOK counts as stored. Any other code is shown together with err,
        // and the save fails.
        if (result == DB_UPDOK || result == DB_ADDOK) {
            if (IsEdit) TakeSaved(wq, wq.FEmpID(), EmpID, EmpName);
            // The list shows the record as stored: texts cut to their columns' width.
            if (IsRaiseEvent)
                emit EForEdit(IsEdit, id, wq.FEmpID(), vb::Trim(ui->txtEmpName->text()), QString(), date,
                              timeFr, timeTo, wq.FReason(), wq.FRatify(), flags);
            return true;
        }
        ShowStoreFailure(result, err, true);
        return false;
    } catch (const std::exception& e) {
        ShowSaveError(e);
    }
    return false;
}
