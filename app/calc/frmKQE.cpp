/*
 * Corrects one stored daily attendance record in a dialog that deletes itself on close. The list
 * calls ReadStored to copy the record of ID into the public members, then shows the dialog. The
 * first show runs Form_Load, which fills the controls, notes what each number box showed and opens
 * shown_ on the stored row. Edits mark the dialog dirty. SaveRecord checks the time boxes and
 * every changed number box, then writes through clsKQ, expecting the row as it was read. On
 * success it rebases on the written row and, when IsRaiseEvent is set, emits EForEdit. Keys and
 * digit-only boxes are handled by a CalcFormKeys that is attached in the constructor and detached
 * in the destructor.
 */
#include "calc/frmKQE.h"

#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <exception>
#include <optional>
#include <utility>

#include "ado/Error.h"
#include "calc/modCalcForms.h"
#include "records/clsKQ.h"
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
#include "ui_frmKQE.h"
#include "vbrt/Vb.h"

namespace {

// The counts and minutes are 16-bit columns; the hours, whole as typed, are held to the same.
constexpr int kMostInBox = 32767;

// What a box holds, as its caption names it ("上班1:" gives "上班1").
QString Caption(const QLabel* label) {
    QString t = label->text().trimmed();
    // Both the ASCII colon and the full-width colon are removed.
    if (t.endsWith(u':') || t.endsWith(u'：')) t.chop(1);
    return t;
}

// "08:05" → 8 and 5; a box whose value is 0 stays empty.
QString TimePart(const QString& text, bool hour) {
    // The hour is read from the first two characters and the minute from the fourth character on,
    // so "08:05" gives "08" → 8 and "05" → 5.
    const double v = vb::Val(hour ? vb::Left(text, 2) : vb::Mid(text, 4));
    const int n = static_cast<int>(v);
    return n == 0 ? QString() : QString::number(n);
}

}  // namespace

frmKQE::frmKQE(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmKQE>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Because the dialog is deleted on close, the list's QPointer to it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->cmdSaveClose->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui->cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QLineEdit* box : {ui->txtEmpID, ui->txtEmpName, ui->txtDept, ui->txtDate}) SetGreyBox(box);

    keys_ = new CalcFormKeys(this);
    keys_->EscButton = ui->cmdClose;
    keys_->F2Button = ui->cmdSaveClose;
    // A typed point or letter would be dropped with a beep ("1.5" becoming 15): every digit box says so. The
    // hour boxes may show a stored fraction; refusing a key leaves it as it is.
    const auto refuse = [this](QLineEdit* box, const QString& what, const QString& unit = QString()) {
        keys_->DigitRefusals.insert(
            box, what + QStringLiteral("只能输入整数%1，不能输入小数或其他字符！").arg(unit));
    };
    // Time box 2k holds the hour and box 2k+1 the minute of the time captioned by lblTime_k.
    for (int k = 0; k < 8; ++k) {
        const QString time = Caption(findChild<QLabel*>(QStringLiteral("lblTime_%1").arg(k)));
        refuse(Time(2 * k), time + QStringLiteral("的小时"));
        refuse(Time(2 * k + 1), time + QStringLiteral("的分钟"));
    }
    for (const auto& [box, label] :
         {std::pair{ui->txtCDNum, ui->lblCDNum}, std::pair{ui->txtCDMinute, ui->lblCDMinute},
          std::pair{ui->txtZTNum, ui->lblZTNum}, std::pair{ui->txtZTMinute, ui->lblZTMinute}})
        refuse(box, Caption(label));
    for (const auto& [box, label] :
         {std::pair{ui->txtSBSJ, ui->lblSBSJ}, std::pair{ui->txtJBHours, ui->lblJBHours},
          std::pair{ui->txtQJSJ, ui->lblQJSJ}})
        refuse(box, Caption(label), QStringLiteral("（整小时）"));
    // SaveRecord shows these messages for a changed count or hour box whose number is above
    // kMostInBox.
    for (const auto& [box, label] :
         {std::pair{ui->txtCDNum, ui->lblCDNum}, std::pair{ui->txtCDMinute, ui->lblCDMinute},
          std::pair{ui->txtZTNum, ui->lblZTNum}, std::pair{ui->txtZTMinute, ui->lblZTMinute},
          std::pair{ui->txtSBSJ, ui->lblSBSJ}, std::pair{ui->txtJBHours, ui->lblJBHours},
          std::pair{ui->txtQJSJ, ui->lblQJSJ}})
        outOfRange_.insert(
            box, QStringLiteral("%1必须在0到%2之间，请重新输入！").arg(Caption(label)).arg(kMostInBox));
    for (int i = 0; i < 16; ++i) {
        keys_->DigitBoxes.insert(Time(i));
        ui::Connect(Time(i), &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    }
    for (QLineEdit* box : {ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum, ui->txtZTMinute, ui->txtSBSJ,
                           ui->txtJBHours, ui->txtQJSJ}) {
        keys_->DigitBoxes.insert(box);
        ui::Connect(box, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    }
    ui::Connect(ui->txtNote, &QLineEdit::textChanged, this, [this] { MarkDirty(); });
    // activated fires only on a user's choice, not when Form_Load selects the stored type.
    ui::Connect(ui->cboKQType, qOverload<int>(&QComboBox::activated), this, [this] { MarkDirty(); });
    ui::Connect(ui->chkIsWQ, &QCheckBox::clicked, this, [this] { MarkDirty(); });
    for (int k = 0; k < 8; ++k) {
        QScrollBar* bars[] = {findChild<QScrollBar*>(QStringLiteral("VScrollHour_%1").arg(k)),
                              findChild<QScrollBar*>(QStringLiteral("VScrollMinite_%1").arg(k))};
        for (int j = 0; j < 2; ++j) {
            // Scroll bar j of pair k steps box 2k+j: j = 0 steps the hour box, j = 1 the minute
            // box.
            const int box = 2 * k + j;
            ui::MakeUpDown(bars[j], [this, box](int delta) { StepTime(box, delta); });
        }
    }
    ui::Connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    keys_->Attach();
}

frmKQE::~frmKQE() {
    // keys_ is a child of the dialog and is detached here, in the destructor.
    keys_->Detach();
}

QLineEdit* frmKQE::Time(int i) const {
    // The box is found by its object name on every call; i runs from 0 to 15.
    return findChild<QLineEdit*>(QStringLiteral("txtTime_%1").arg(i));
}

// The up-down beside a box steps its number within the hour or minute range.
void frmKQE::StepTime(int i, int delta) {
    // Even boxes are hours (0 to 23) and odd boxes are minutes (0 to 59). For example, box 3 is
    // the minute of Out1 and steps within 0 to 59.
    const int max = i % 2 == 0 ? 23 : 59;
    Time(i)->setText(QString::number(ui::UpDownStep(BoxTextNumber(Time(i)->text()), delta, 0, max)));
}

// Exceptions are reported here rather than being let out of Qt's event handling.
void frmKQE::showEvent(QShowEvent* e) try {
    if (!loaded_) Form_Load();
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmKQE::Form_Load() {
    // loading_ stays true while the controls are filled, so the textChanged handlers do not mark
    // the dialog dirty.
    loaded_ = true;
    loading_ = true;
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraLine, ui::kLightGrey);
    ui->cboKQType->clear();
    // The combo box lists gRestName followed by resources 110 to 116. The list's absent and
    // abnormal texts, resources 112 and 116, are among them.
    ui->cboKQType->addItem(gRestName);
    for (int i = 0; i < 7; ++i) {
        types_[i] = ui::LoadResString(110 + i);
        ui->cboKQType->addItem(types_[i]);
    }
    ui->txtEmpID->setText(EmpID);
    ui->txtEmpName->setText(EmpName);
    ui->txtDept->setText(Dept);
    ui->txtDate->setText(KQDate);
    ui->chkIsWQ->setChecked(IsWQ != 0);
    SelectComboByText(ui->cboKQType, KQType);
    ui->txtCDNum->setText(NumOrEmpty(CDNum));
    ui->txtCDMinute->setText(NumOrEmpty(CDMinute));
    ui->txtZTNum->setText(NumOrEmpty(ZTNum));
    ui->txtZTMinute->setText(NumOrEmpty(ZTMinute));
    // Hours in the text they are stored in: seven digits would turn 12.416667 into 12.41667 on any save.
    auto hours = [](float h) { return h == 0 ? QString() : clsKQ::H(h); };
    ui->txtSBSJ->setText(hours(SBSJ));
    ui->txtJBHours->setText(hours(JBHours));
    ui->txtQJSJ->setText(hours(QJSJ));
    // This is recorded after the boxes are filled. SaveRecord skips the integer check for a box
    // still showing this text, so a stored fraction of an hour survives a save that leaves its box
    // alone.
    shownNumbers_.clear();
    for (QLineEdit* box : {ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum, ui->txtZTMinute, ui->txtSBSJ,
                           ui->txtJBHours, ui->txtQJSJ})
        shownNumbers_.insert(box, box->text());
    // Same order as Times in KQEditValues and as the field pairs in ShownFields.
    const QString times[] = {In1, Out1, In2, Out2, In3, Out3, ZLIn, ZLOut};
    for (int k = 0; k < 8; ++k) {
        Time(2 * k)->setText(TimePart(times[k], true));
        Time(2 * k + 1)->setText(TimePart(times[k], false));
    }
    ui->txtNote->setText(Note);
    setWindowTitle(ResText(1400, QStringLiteral("修改考勤记录")));
    // shown_ is opened only when ReadStored has armed stored_.
    if (stored_.Armed()) shown_.Open(stored_, ShownFields(), windowTitle());
    dirty_ = false;
    loading_ = false;
}

std::vector<stored::Shown::Field> frmKQE::ShownFields() {
    using F = stored::Shown;
    // Each field pairs a stored column with the controls that show it. Each time field takes both
    // its hour box and its minute box.
    std::vector<F::Field> fields = {
        F::Text("F_KqType", ui->lblKQType, ui->cboKQType, 10),
        F::Of("F_IsWQ", {ui->chkIsWQ}),
        F::Of("F_CDNum", {ui->txtCDNum}),
        F::Of("F_CDMinute", {ui->txtCDMinute}),
        F::Of("F_ZTNum", {ui->txtZTNum}),
        F::Of("F_ZTMinute", {ui->txtZTMinute}),
        F::Of("F_SBSJ", {ui->txtSBSJ}),
        F::Of("F_JBHours", {ui->txtJBHours}),
        F::Of("F_QJSJ", {ui->txtQJSJ}),
        F::Text("F_Note", ui->lblReason, ui->txtNote),
    };
    static const char* const times[8] = {"F_In1", "F_Out1", "F_In2",  "F_Out2",
                                         "F_In3", "F_Out3", "F_ZLIn", "F_ZLOut"};
    for (int k = 0; k < 8; ++k) fields.push_back(F::Of(times[k], {Time(2 * k), Time(2 * k + 1)}));
    return fields;
}

bool frmKQE::ReadStored() {
    clsKQ kq;
    kq.HConnect(gConn.get());
    kq.FID(ID);
    QString err;
    const eDB_RESULT r = kq.ReadStored(err);
    // A selection error with a row error means the record was found but one of its values could
    // not be read; this is told as a record that cannot be calculated. Any other result except
    // DB_SELOK is told as an unread record.
    if (r == DB_SELERR && !kq.RowError().isEmpty()) {
        stored::TellUncalculable(kq.RowError(), ResText(1400, QStringLiteral("修改考勤记录")));
        return false;
    }
    if (r != DB_SELOK) {
        stored::TellUnread(r, err, ResText(1400, QStringLiteral("修改考勤记录")));
        return false;
    }
    // stored_ is what a later Update expects to find unchanged.
    stored_ = kq.Stored();
    Dept = kq.FDept();
    EmpID = kq.FEmpID();
    EmpName = kq.FName();
    Shift = kq.FShift();
    KQDate = kq.FDate();
    KQType = kq.FKQType();
    In1 = kq.FIn1();
    Out1 = kq.FOut1();
    In2 = kq.FIn2();
    Out2 = kq.FOut2();
    In3 = kq.FIn3();
    Out3 = kq.FOut3();
    ZLIn = kq.FZLIn();
    ZLOut = kq.FZLOut();
    IsWQ = kq.FIsWQ();
    SBSJ = kq.FSBSJ();
    JBHours = kq.FJBHours();
    QJSJ = kq.FQJSJ();
    CDNum = kq.FCDNum();
    CDMinute = kq.FCDMinute();
    ZTNum = kq.FZTNum();
    ZTMinute = kq.FZTMinute();
    Note = kq.FNote();
    return true;
}

bool frmKQE::Refused(eDB_RESULT r) {
    bool reload = false;
    if (!stored::TellRefused(r, ResText(4, QStringLiteral("保存提示")), reload)) return false;
    // After a reload, Form_Load refills every control, clears the combo box before refilling it,
    // and resets dirty_.
    if (reload && ReadStored()) Form_Load();
    return true;
}

void frmKQE::MarkDirty() {
    if (!loading_) dirty_ = true;
}

bool frmKQE::SaveRecord() {
    // Nothing is written when nothing changed, so Save and Close then only closes.
    if (!dirty_) return true;
    if (shown_.TooLongRefused()) return false;
    // Each time is made of what its two boxes' checks took, and of nothing else.
    std::array<QString, 8> times;
    for (int k = 0; k < 8; ++k) {
        // A time whose boxes are refused stops the save; no value is written.
        const std::optional<QString> time = ReadTimeBoxes(Time(2 * k), Time(2 * k + 1));
        if (!time) return false;
        times[k] = *time;
    }
    // A count, minute or hour box the user changed takes a whole number from 0 to what its column holds (the
    // hours as whole hours, as the key filter lets them be typed), all of its text, or it is refused naming
    // the box: a pasted sign, letter or point is told as the key tells it, never taken by its leading digits,
    // rounded or stored below 0. A box shown unchanged keeps what was stored (a fraction of an hour).
    for (QLineEdit* box : {ui->txtCDNum, ui->txtCDMinute, ui->txtZTNum, ui->txtZTMinute, ui->txtSBSJ,
                           ui->txtJBHours, ui->txtQJSJ}) {
        if (box->text() == shownNumbers_.value(box)) continue;
        if (!ui::ReadNumberBox(box, 0, kMostInBox, keys_->DigitRefusals.value(box), outOfRange_.value(box),
                               QStringLiteral("系统提示"), 0))
            return false;
    }
    try {
        KQEditValues v;
        v.ID = ID;
        // The trimmed combo text is the type that is written.
        v.KQType = vb::Trim(ui->cboKQType->currentText());
        v.IsWQ = ui->chkIsWQ->isChecked() ? 1 : 0;
        // Each changed box has passed the 0 to 32767 check. An unchanged box keeps the stored
        // number.
        v.CDNum = vb::CInt(BoxTextNumber(ui->txtCDNum->text()));
        v.CDMinute = vb::CInt(BoxTextNumber(ui->txtCDMinute->text()));
        v.ZTNum = vb::CInt(BoxTextNumber(ui->txtZTNum->text()));
        v.ZTMinute = vb::CInt(BoxTextNumber(ui->txtZTMinute->text()));
        v.SBSJ = static_cast<float>(BoxTextNumber(ui->txtSBSJ->text()));
        v.JBHours = static_cast<float>(BoxTextNumber(ui->txtJBHours->text()));
        v.QJSJ = static_cast<float>(BoxTextNumber(ui->txtQJSJ->text()));
        v.Note = ui::BoxText(ui->txtNote);
        const QString stored[] = {In1, Out1, In2, Out2, In3, Out3, ZLIn, ZLOut};
        for (int k = 0; k < 8; ++k) {
            v.Times[k] = times[k];
            // 00:00 and the field-work cancellation mark show as two empty boxes; left empty they keep
            // what was stored rather than losing it on an unrelated correction.
            if (v.Times[k].isEmpty() && TimePart(stored[k], true).isEmpty() &&
                TimePart(stored[k], false).isEmpty())
                v.Times[k] = stored[k];
        }

        clsKQ kq;
        kq.HConnect(gConn.get());
        kq.FID(v.ID);
        // Number, name, department, date and shift come from the members read by ReadStored, not
        // from the grey boxes.
        kq.FEmpID(EmpID);
        kq.FName(EmpName);
        kq.FDept(Dept);
        kq.FDate(KQDate);
        kq.FShift(Shift);
        kq.FKQType(v.KQType);
        kq.FIsWQ(v.IsWQ);
        kq.FCDNum(v.CDNum);
        kq.FCDMinute(v.CDMinute);
        kq.FZTNum(v.ZTNum);
        kq.FZTMinute(v.ZTMinute);
        kq.FSBSJ(v.SBSJ);
        kq.FJBHours(v.JBHours);
        kq.FQJSJ(v.QJSJ);
        kq.FIn1(v.Times[0]);
        kq.FOut1(v.Times[1]);
        kq.FIn2(v.Times[2]);
        kq.FOut2(v.Times[3]);
        kq.FIn3(v.Times[4]);
        kq.FOut3(v.Times[5]);
        kq.FZLIn(v.Times[6]);
        kq.FZLOut(v.Times[7]);
        kq.FNote(v.Note);
        QString err;
        // The update is written only if the row still stands as read. Fields the user left as
        // opened are written back as stored.
        kq.Expect(stored_);
        if (shown_.Armed()) kq.KeepAsStored(shown_.Kept());
        const eDB_RESULT r = kq.Update(err, 0);
        // Refused handles a write refused because the record changed or went. EditorSaved handles
        // every other result. Either one failing keeps the dialog open.
        if (Refused(r) || !EditorSaved(r, err, ui->cboKQType)) return false;
        // The row as written is what a further save expects; the list shows it as stored.
        stored_ = kq.Stored();
        shown_.Rebase(stored_);
        // The list receives the type as the record now holds it.
        v.KQType = kq.FKQType();
        if (IsRaiseEvent) emit EForEdit(v);
        return true;
    } catch (const ado::Error& e) {
        EditorSaveFailed(this, e.Description);
    } catch (const std::exception& e) {
        EditorSaveFailed(this, QString::fromUtf8(e.what()));
    }
    return false;
}

void frmKQE::cmdSaveClose_Click() {
    // The dialog closes only after a successful save, or when nothing changed.
    if (SaveRecord()) close();
}

void frmKQE::cmdClose_Click() {
    // EditorMayClose is given dirty_ and SaveRecord, so it can offer to save before closing.
    if (EditorMayClose(this, dirty_, [this] { return SaveRecord(); })) close();
}
