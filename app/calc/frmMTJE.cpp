/*
 * Edits one stored monthly statistics record in a dialog. ReadStored must run first: it reads the
 * record by ID into the public fields and keeps the stored snapshot, refusing day counts that do
 * not fit 16 bits. The first show runs Form_Load, which fills the boxes and remembers each
 * number's shown text. Edits mark the dialog dirty and recompute the other days and the overtime
 * total; a save checks the changed boxes in DaysFit, writes through clsMTJ against the snapshot
 * and emits EForEdit with the values for the list row.
 */
#include "calc/frmMTJE.h"

#include <QLabel>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include "calc/modCalcForms.h"
#include "records/clsMTJ.h"
#include "reference/StoredRecord.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "ui_frmMTJE.h"
#include "vbrt/Vb.h"

namespace {
double BoxValue(const QLineEdit* box) {
    return BoxTextNumber(box->text());
}

// What a box holds, as its caption names it ("事假天数:" gives "事假天数").
QString Caption(const QLabel* label) {
    QString t = label->text().trimmed();
    // Both the ASCII and the full-width colon are dropped.
    if (t.endsWith(u':') || t.endsWith(u'：')) t.chop(1);
    return t;
}
}  // namespace

frmMTJE::frmMTJE(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmMTJE>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Closing deletes the dialog, which nulls the list's pointer to it and detaches the key
    // handling in the destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->cmdSaveClose->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // The other days and the overtime total are computed from other boxes; the rest name whose
    // record and month it is.
    for (QLineEdit* box :
         {ui->txtQTDays, ui->txtJBHours, ui->txtEmpName, ui->txtEmpID, ui->txtDept, ui->txtDate})
        SetGreyBox(box);

    keys_ = new CalcFormKeys(this);
    keys_->EscButton = ui->cmdClose;
    keys_->F2Button = ui->cmdSaveClose;
    const auto days = DayBoxes();
    // A typed point would be dropped with a beep, and "1.5" become 15: every box of a whole number says so.
    // The days are 16-bit counts, the hours whole as typed held to the same; the late and early-leave sums
    // are the 32-bit numbers the monthly run writes.
    const QLabel* dayLabels[] = {ui->lblWKDays, ui->lblYCDays, ui->lblGXDays, ui->lblXJDays,
                                 ui->lblCCDays, ui->lblKGDays, ui->lblBJDays, ui->lblSJDays};
    // For each typed box this records its caption, its upper bound and the message for a refused
    // key; DaysFit uses all three.
    const auto note = [this](QLineEdit* box, const QLabel* label, const char* unit, int most) {
        captions_.insert(box, Caption(label));
        mostInBox_.insert(box, most);
        keys_->DigitRefusals.insert(box, QStringLiteral("%1只能输入整数%2，不能输入小数或其他字符！")
                                             .arg(Caption(label), QString::fromUtf8(unit)));
    };
    // Only the first eight day boxes: the ninth, other days, is computed and so gets no bound or
    // message.
    for (int i = 0; i < 8; ++i) note(days[i], dayLabels[i], "（整天）", 32767);
    const std::pair<QLineEdit*, const QLabel*> hourBoxes[] = {{ui->txtWKHours, ui->lblWKHours},
                                                              {ui->txtQJHours, ui->lblQJHours},
                                                              {ui->txtJBPHours, ui->lblJBPHours},
                                                              {ui->txtJBXHours, ui->lblJBXHours}};
    // The overtime total is computed, so only four hour boxes are noted.
    for (const auto& [box, label] : hourBoxes) note(box, label, "（整小时）", 32767);
    const std::pair<QLineEdit*, const QLabel*> countBoxes[] = {{ui->txtCDNum, ui->lblCDNum},
                                                               {ui->txtCDMinute, ui->lblCDMinute},
                                                               {ui->txtZTNum, ui->lblZTNum},
                                                               {ui->txtZTMinute, ui->lblZTMinute}};
    for (const auto& [box, label] : countBoxes) note(box, label, "", std::numeric_limits<int32_t>::max());
    // Every day edit recomputes the other days from the month's days.
    for (int i = 0; i < 8; ++i) {
        keys_->DigitBoxes.insert(days[i]);
        ui::Connect(days[i], &QLineEdit::textChanged, this, [this] {
            MarkDirty();
            RecalcOtherDays();
        });
    }
    // Either overtime part recomputes the total.
    for (QLineEdit* box : {ui->txtJBPHours, ui->txtJBXHours}) {
        keys_->DigitBoxes.insert(box);
        ui::Connect(box, &QLineEdit::textChanged, this, [this] {
            MarkDirty();
            RecalcOvertime();
        });
    }
    for (QLineEdit* box :
         {ui->txtWKHours, ui->txtQJHours, ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum, ui->txtZTMinute}) {
        keys_->DigitBoxes.insert(box);
        ui::Connect(box, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    }
    ui::Connect(ui->txtNote, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // Attached only after every box is registered; the destructor detaches.
    keys_->Attach();
}

frmMTJE::~frmMTJE() {
    keys_->Detach();
}

std::array<QLineEdit*, 9> frmMTJE::DayBoxes() const {
    return {ui->txtWKDays, ui->txtYCDays, ui->txtGXDays, ui->txtXJDays, ui->txtCCDays,
            ui->txtKGDays, ui->txtBJDays, ui->txtSJDays, ui->txtQTDays};
}

std::array<QLineEdit*, 5> frmMTJE::HourBoxes() const {
    return {ui->txtWKHours, ui->txtQJHours, ui->txtJBPHours, ui->txtJBXHours, ui->txtJBHours};
}

std::array<QLineEdit*, 16> frmMTJE::NumberBoxes() const {
    const auto days = DayBoxes();
    return {days[0],      days[1],         days[2],        days[3],        days[4],         days[5],
            days[6],      days[7],         ui->txtWKHours, ui->txtQJHours, ui->txtJBPHours, ui->txtJBXHours,
            ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum,   ui->txtZTMinute};
}

std::array<QLineEdit*, 4> frmMTJE::LateBoxes() const {
    return {ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum, ui->txtZTMinute};
}

// Form_Load runs on the first show only; any exception is told here instead of leaving the event
// handler.
void frmMTJE::showEvent(QShowEvent* e) try {
    if (!loaded_) Form_Load();
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmMTJE::Form_Load() {
    loaded_ = true;
    // While loading, setText still fires textChanged, but MarkDirty ignores it, so filling the
    // boxes never counts as an edit.
    loading_ = true;
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraLine, ui::kLightGrey);
    int16_t year = 0, month = 0;
    WholeInt16(TJYear, year);
    WholeInt16(TJMonth, month);
    // An unreadable year or month gives 0: no per-box day limit and no month-sum check in DaysFit,
    // and the other days then come out as 0 minus the day counts.
    monthDays_ = month >= 1 && month <= 12 && year > 0 ? DaysInMonth(year, month) : 0;
    ui->txtEmpID->setText(EmpID);
    ui->txtEmpName->setText(EmpName);
    ui->txtDept->setText(Dept);
    // The year and month texts are simply joined, with nothing between them.
    ui->txtDate->setText(TJYear + TJMonth);
    // The stored other days and overtime total are filled after their inputs, so they show as stored.
    const std::pair<QLineEdit*, double> values[] = {
        {ui->txtCDNum, CD_Num},       {ui->txtCDMinute, CD_Minute}, {ui->txtZTNum, ZT_Num},
        {ui->txtZTMinute, ZT_Minute}, {ui->txtWKDays, WK_Days},     {ui->txtYCDays, YC_Days},
        {ui->txtGXDays, GX_Days},     {ui->txtXJDays, XJ_Days},     {ui->txtCCDays, CC_Days},
        {ui->txtKGDays, KG_Days},     {ui->txtBJDays, BJ_Days},     {ui->txtSJDays, SJ_Days},
        {ui->txtQTDays, QT_Days},     {ui->txtWKHours, WK_Hours},   {ui->txtQJHours, QJ_Hours},
        {ui->txtJBXHours, JBX_Hours}, {ui->txtJBPHours, JBP_Hours}, {ui->txtJBHours, JB_Hours}};
    for (const auto& [box, value] : values) box->setText(NumOrEmpty(value));
    // The texts as shown let DaysFit skip unchanged boxes, so a stored part of a day goes back as
    // stored.
    shownNumbers_.clear();
    for (const auto& [box, value] : values) shownNumbers_.insert(box, box->text());
    ui->txtNote->setText(Note);
    setWindowTitle(ResText(1502, QStringLiteral("修改统计月记录")));
    if (stored_.Armed()) shown_.Open(stored_, ShownFields(), windowTitle());
    // Cleared last, also after a reload from Refused, so the boxes match the record just read.
    dirty_ = false;
    loading_ = false;
}

// Pairs each stored column with the box that shows it; the note is a text field with its label.
std::vector<stored::Shown::Field> frmMTJE::ShownFields() {
    using F = stored::Shown;
    return {
        F::Of("F_WK_Days", {ui->txtWKDays}),         F::Of("F_YC_Days", {ui->txtYCDays}),
        F::Of("F_GX_Days", {ui->txtGXDays}),         F::Of("F_XJ_Days", {ui->txtXJDays}),
        F::Of("F_CC_Days", {ui->txtCCDays}),         F::Of("F_KG_Days", {ui->txtKGDays}),
        F::Of("F_BJ_Days", {ui->txtBJDays}),         F::Of("F_SJ_Days", {ui->txtSJDays}),
        F::Of("F_QT_Days", {ui->txtQTDays}),         F::Of("F_WK_Hours", {ui->txtWKHours}),
        F::Of("F_QJ_Hours", {ui->txtQJHours}),       F::Of("F_JBP_Hours", {ui->txtJBPHours}),
        F::Of("F_JBX_Hours", {ui->txtJBXHours}),     F::Of("F_JB_Hours", {ui->txtJBHours}),
        F::Of("F_CD_Num", {ui->txtCDNum}),           F::Of("F_CD_Minute", {ui->txtCDMinute}),
        F::Of("F_ZT_Num", {ui->txtZTNum}),           F::Of("F_ZT_Minute", {ui->txtZTMinute}),
        F::Text("F_Note", ui->lblNote, ui->txtNote),
    };
}

// A row the read flags (DB_SELERR with a row error) is told as uncalculable; any other result but
// DB_SELOK is told as unread; both return false before the snapshot is taken.
bool frmMTJE::ReadStored() {
    clsMTJ mtj;
    mtj.HConnect(gConn.get());
    mtj.FID(ID);
    QString err;
    const eDB_RESULT r = mtj.ReadStored(err);
    if (r == DB_SELERR && !mtj.RowError().isEmpty()) {
        stored::TellUncalculable(mtj.RowError(), ResText(1502, QStringLiteral("修改统计月记录")));
        return false;
    }
    if (r != DB_SELOK) {
        stored::TellUnread(r, err, ResText(1502, QStringLiteral("修改统计月记录")));
        return false;
    }
    stored_ = mtj.Stored();
    EmpID = mtj.FEmpID();
    EmpName = mtj.FName();
    Dept = mtj.FDept();
    TJYear = QString::number(mtj.FYear());
    TJMonth = QString::number(mtj.FMonth());
    const float days[] = {mtj.FWK_Days(), mtj.FYC_Days(), mtj.FGX_Days(), mtj.FXJ_Days(), mtj.FCC_Days(),
                          mtj.FKG_Days(), mtj.FBJ_Days(), mtj.FSJ_Days(), mtj.FQT_Days()};
    double* to[] = {&WK_Days, &YC_Days, &GX_Days, &XJ_Days, &CC_Days, &KG_Days, &BJ_Days, &SJ_Days, &QT_Days};
    const QLabel* labels[] = {ui->lblWKDays, ui->lblYCDays, ui->lblGXDays, ui->lblXJDays, ui->lblCCDays,
                              ui->lblKGDays, ui->lblBJDays, ui->lblSJDays, ui->lblQTDays};
    QStringList parts;
    static const char* const dayColumns[] = {"F_WK_Days", "F_YC_Days", "F_GX_Days", "F_XJ_Days", "F_CC_Days",
                                             "F_KG_Days", "F_BJ_Days", "F_SJ_Days", "F_QT_Days"};
    for (int i = 0; i < 9; ++i) {
        // The day boxes hold whole 16-bit counts; a stored count beyond them is told, never cut.
        if (!(std::fabs(days[i]) < 32767.5f)) {
            stored::TellUncalculable(QStringLiteral("溢出（%1）").arg(QLatin1String(dayColumns[i])),
                                     ResText(1502, QStringLiteral("修改统计月记录")));
            return false;
        }
        *to[i] = days[i];
        // Part of a day is shown and kept as stored; the boxes take only whole days typed.
        if (days[i] != std::floor(days[i]))
            parts << QStringLiteral("%1：%2（%3）")
                         .arg(Caption(labels[i]), PlainNumber(days[i]), QLatin1String(dayColumns[i]));
    }
    // All fractional counts are told in one message, and the read still succeeds.
    if (!parts.isEmpty())
        ui::MsgBox(QStringLiteral("以下天数不是整天：") + QStringLiteral("\r\n") +
                       parts.join(QStringLiteral("\r\n")) + gDoubleCrLf +
                       QStringLiteral("编辑窗口按存储的值显示，不修改时按存储的值保存；修改时只能输入整天。"),
                   ui::vbInformation, ResText(1502, QStringLiteral("修改统计月记录")));
    WK_Hours = mtj.FWK_Hours();
    QJ_Hours = mtj.FQJ_Hours();
    JBP_Hours = mtj.FJBP_Hours();
    JBX_Hours = mtj.FJBX_Hours();
    JB_Hours = mtj.FJB_Hours();
    CD_Num = mtj.FCD_Num();
    CD_Minute = mtj.FCD_Minute();
    ZT_Num = mtj.FZT_Num();
    ZT_Minute = mtj.FZT_Minute();
    Note = mtj.FNote();
    return true;
}

// Returns false when the result is no refusal; otherwise, after the reload asked for and a
// successful re-read, the boxes show the stored row again, and true stops the save.
bool frmMTJE::Refused(eDB_RESULT r) {
    bool reload = false;
    if (!stored::TellRefused(r, ResText(4, QStringLiteral("保存提示")), reload)) return false;
    if (reload && ReadStored()) Form_Load();
    return true;
}

void frmMTJE::MarkDirty() {
    if (!loading_) dirty_ = true;
}

// The rest is the month's days minus the first eight boxes: a 30-day month with 22 work and 4 rest
// days leaves 4.
void frmMTJE::RecalcOtherDays() {
    double rest = monthDays_;
    const auto days = DayBoxes();
    for (int i = 0; i < 8; ++i) rest -= BoxValue(days[i]);
    ui->txtQTDays->setText(vb::CStrDouble(rest));
}

void frmMTJE::RecalcOvertime() {
    // Parts 3 and 5 give a total of 8.
    ui->txtJBHours->setText(vb::CStrDouble(BoxValue(ui->txtJBPHours) + BoxValue(ui->txtJBXHours)));
}

bool frmMTJE::SaveRecord() {
    // Nothing changed: nothing is written and it counts as saved, so save-and-close just closes.
    if (!dirty_) return true;
    if (shown_.TooLongRefused()) return false;
    if (!DaysFit()) return false;
    try {
        MTJEditValues v;
        v.ID = ID;
        // Every whole-number box is checked before the write, so a value beyond its range (16 bits for the
        // days, 32 for the monthly late and early-leave sums) is refused instead of being stored while the
        // save reports a failure.
        const auto days = DayBoxes();
        // The days sent to the list go through vb::CInt; the record itself gets the box values as
        // float below, so a kept part of a day is written unchanged.
        for (int i = 0; i < 9; ++i) v.Days[i] = vb::CInt(BoxValue(days[i]));
        const auto hours = HourBoxes();
        for (int i = 0; i < 5; ++i) v.Hours[i] = static_cast<float>(BoxValue(hours[i]));
        const auto late = LateBoxes();
        v.CD_Num = vb::CLng(BoxValue(late[0]));
        v.CD_Minute = vb::CLng(BoxValue(late[1]));
        v.ZT_Num = vb::CLng(BoxValue(late[2]));
        v.ZT_Minute = vb::CLng(BoxValue(late[3]));
        v.Note = ui::BoxText(ui->txtNote);
        int16_t year = 0, month = 0;
        // A year or month that is not a whole 16-bit number stops the save by throwing.
        if (!WholeInt16(TJYear, year) || !WholeInt16(TJMonth, month)) throw vb::Overflow();

        clsMTJ mtj;
        mtj.HConnect(gConn.get());
        mtj.FID(ID);
        mtj.FEmpID(EmpID);
        mtj.FName(EmpName);
        mtj.FDept(Dept);
        mtj.FYear(year);
        mtj.FMonth(month);
        mtj.FWK_Days(static_cast<float>(BoxValue(days[0])));
        mtj.FYC_Days(static_cast<float>(BoxValue(days[1])));
        mtj.FGX_Days(static_cast<float>(BoxValue(days[2])));
        mtj.FXJ_Days(static_cast<float>(BoxValue(days[3])));
        mtj.FCC_Days(static_cast<float>(BoxValue(days[4])));
        mtj.FKG_Days(static_cast<float>(BoxValue(days[5])));
        mtj.FBJ_Days(static_cast<float>(BoxValue(days[6])));
        mtj.FSJ_Days(static_cast<float>(BoxValue(days[7])));
        mtj.FQT_Days(static_cast<float>(BoxValue(days[8])));
        mtj.FWK_Hours(v.Hours[0]);
        mtj.FQJ_Hours(v.Hours[1]);
        mtj.FJBP_Hours(v.Hours[2]);
        mtj.FJBX_Hours(v.Hours[3]);
        mtj.FJB_Hours(v.Hours[4]);
        mtj.FCD_Num(v.CD_Num);
        mtj.FCD_Minute(v.CD_Minute);
        mtj.FZT_Num(v.ZT_Num);
        mtj.FZT_Minute(v.ZT_Minute);
        mtj.FNote(v.Note);
        QString err;
        mtj.Expect(stored_);
        if (shown_.Armed()) mtj.KeepAsStored(shown_.Kept());
        // A refusal, or a failure EditorSaved handles, returns false and leaves the dialog open.
        const eDB_RESULT r = mtj.Update(err, 0);
        if (Refused(r) || !EditorSaved(r, err, ui->txtWKDays)) return false;
        // The row as written is what a further save expects.
        stored_ = mtj.Stored();
        shown_.Rebase(stored_);
        // Only an editor opened by the list raises the event; the list then rewrites the record's
        // row.
        if (IsRaiseEvent) emit EForEdit(v);
        return true;
    } catch (const std::exception& e) {
        // Any exception is reported and the save counts as failed.
        EditorSaveFailed(this, QString::fromUtf8(e.what()));
    }
    return false;
}

bool frmMTJE::DaysFit() {
    // A box the user changed takes a whole number from 0 to what its column holds, all of its text, or it
    // is refused naming the box: a pasted sign, letter or point is told as the key tells it, never taken by
    // its leading digits, rounded or stored below 0. What another program stored (part of a day) stays
    // while its box shows it unchanged.
    const auto days = DayBoxes();
    // The sixteen typed boxes; the computed other days and overtime total are never checked here.
    for (QLineEdit* box : NumberBoxes()) {
        // An unchanged box passes as shown, even with part of a day.
        if (box->text() == shownNumbers_.value(box)) continue;
        int most = mostInBox_.value(box);
        // No count of days goes beyond the month's.
        if (monthDays_ > 0 && std::find(days.begin(), days.end(), box) != days.end()) most = monthDays_;
        if (!ui::ReadNumberBox(
                box, 0, most, keys_->DigitRefusals.value(box),
                QStringLiteral("%1必须在0到%2之间，请重新输入！").arg(captions_.value(box)).arg(most),
                QStringLiteral("系统提示"), 0))
            return false;
    }
    // Checked only after every changed box passed: in a 30-day month, 20, 5 and 6 days sum to 31
    // and are refused.
    double sum = 0;
    for (int i = 0; i < 8; ++i) sum += BoxValue(days[i]);
    // The other days are what the month leaves: counts beyond its days would store a negative rest.
    if (monthDays_ > 0 && sum > monthDays_) {
        ui::MsgBox(QStringLiteral("各项天数合计%1天，超过了%2年%3月的%4天（其他天数将为负数），请重新输入！")
                       .arg(vb::CStrDouble(sum), TJYear, TJMonth)
                       .arg(monthDays_),
                   ui::vbInformation, QStringLiteral("系统提示"));
        ui->txtWKDays->setFocus();
        return false;
    }
    return true;
}

void frmMTJE::cmdSaveClose_Click() {
    // Closes only after a save that succeeded or had nothing to write.
    if (SaveRecord()) close();
}

void frmMTJE::cmdClose_Click() {
    // EditorMayClose decides from the dirty flag and may run the save; the dialog closes only when
    // it allows.
    if (EditorMayClose(this, dirty_, [this] { return SaveRecord(); })) close();
}
