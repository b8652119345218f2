#include "reference/frmShfE.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <exception>

#include "ado/Error.h"
#include "reference/StoredRecord.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminals/UpDown.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "ui_frmShfE.h"
#include "vbrt/Vb.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLastHour = 47;  // 24..47 are the hours of the next day

template <class T>
T* Child(QWidget* form, const QString& name) {
    return form->findChild<T*>(name);
}

// Hours of the next day are valid shift times, unlike the 0-23 of a clock time.
bool CheckShiftHour(QLineEdit* box) {
    return ui::ReadNumberBox(box, 0, kLastHour, QStringLiteral("不合法的小时数，合法的小时范围为0-47"),
                             ui::LoadResString(12), 0)
        .has_value();
}

// The most a box may hold: the shift's columns are 16-bit numbers.
constexpr int kMostInColumn = 32767;

// A text box's own background (its base colour), in every state.
void SetBoxColor(QWidget* box, uint32_t rgb) {
    QPalette pal = box->palette();
    const QColor c(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                   static_cast<int>(rgb & 0xFF));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Base, c);
    box->setPalette(pal);
}

}  // namespace

frmShfE::frmShfE(QWidget* parent) : RecordEditor(parent), ui(std::make_unique<Ui::frmShfE>()) {
    ui->setupUi(this);
    for (int i = 0; i < 6; ++i) fraUse[i] = Child<QFrame>(this, QStringLiteral("fraUse_%1").arg(i));
    for (int g = 0; g < 4; ++g) {
        chkUse[g] = Child<QCheckBox>(this, QStringLiteral("chkUse_%1").arg(g));
        chkIsOver[g] = Child<QCheckBox>(this, QStringLiteral("chkIsOver_%1").arg(g));
    }
    for (int t = 0; t < 8; ++t) {
        txtHour[t] = Child<QLineEdit>(this, QStringLiteral("txtHour_%1").arg(t));
        txtMinute[t] = Child<QLineEdit>(this, QStringLiteral("txtMinute_%1").arg(t));
        updHour[t] = Child<UpDown>(this, QStringLiteral("updHour_%1").arg(t));
        updMinute[t] = Child<UpDown>(this, QStringLiteral("updMinute_%1").arg(t));
        updHour[t]->SetBuddy(txtHour[t]);
        updHour[t]->SetRange(0, kLastHour);
        updMinute[t]->SetBuddy(txtMinute[t]);
        updMinute[t]->SetRange(0, 59);
    }
    for (int i = 0; i < 16; ++i) txtUD[i] = Child<QLineEdit>(this, QStringLiteral("txtUD_%1").arg(i));
    for (int i = 0; i < 5; ++i) txtLimit[i] = Child<QLineEdit>(this, QStringLiteral("txtLimit_%1").arg(i));
    // The carried limits are never shown, nor changed here: they are stored back as read.
    for (int i = 0; i < 2; ++i) {
        txtLimit[i]->setVisible(false);
        txtLimit[i]->setReadOnly(true);
        Child<QLabel>(this, QStringLiteral("lblLimit_%1").arg(i))->setVisible(false);
    }
    // A box is named as its refusals name it (the label beside a minute box says 时, the one beside a scan
    // window only 上班后).
    for (const auto& [box, what] : DigitBoxes()) box->setAccessibleName(what);
    for (int g = 0; g < 4; ++g)
        ui::Connect(chkUse[g], &QCheckBox::toggled, this, [this, g] { chkUse_Click(g); });
    WireControls();
}

frmShfE::~frmShfE() = default;

void frmShfE::showEvent(QShowEvent* e) try {
    if (!started_) {
        started_ = true;
        if (mIN_ISEDIT && !StoredRead()) ReadStored();
        for (QCheckBox* box : chkUse) ui::SetBackColor(box, ui::kLightGrey);
        for (QCheckBox* box : chkIsOver) ui::SetBackColor(box, ui::kLightGrey);
        if (!mIN_ISEDIT) {
            // A new shift: period 1 in use, the others not; every box empty.
            chkUse[0]->setChecked(true);
            chkUse_Click(0);
            for (int g = 1; g < 4; ++g) chkUse[g]->setChecked(false);
            SetPeriodEnabled(0, true);
            for (int g = 1; g < 4; ++g) SetPeriodEnabled(g, false);
        }
    }
    // The frame's load fills the fields (LoadRecord when modifying) and starts the form unchanged.
    RecordEditor::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

QList<QWidget*> frmShfE::Frames() const {
    return {fraUse.begin(), fraUse.end()};
}

void frmShfE::SetPeriodEnabled(int g, bool enabled) {
    if (g < 0 || g > 3) return;
    const uint32_t back = enabled ? kWhite : ui::kLightGrey;
    for (int t = 2 * g; t <= 2 * g + 1; ++t) {
        for (QLineEdit* box : {txtHour[t], txtMinute[t]}) {
            SetBoxColor(box, back);
            box->setEnabled(enabled);
        }
    }
    for (int t = 2 * g; t <= 2 * g + 1; ++t) {
        updHour[t]->setEnabled(enabled);
        updMinute[t]->setEnabled(enabled);
    }
    for (int i = 4 * g; i <= 4 * g + 3; ++i) {
        SetBoxColor(txtUD[i], back);
        txtUD[i]->setEnabled(enabled);
    }
    chkIsOver[g]->setEnabled(enabled);
}

void frmShfE::chkUse_Click(int index) {
    const bool enabled = chkUse[index]->isChecked();
    fraUse[index]->setEnabled(enabled);
    SetPeriodEnabled(index, enabled);
    MarkDirty();
}

QString frmShfE::IntToText(int16_t value) {
    return QString::number(value);
}

int16_t frmShfE::WholeValue(const QString& text) {
    return vb::CInt(BoxTextNumber(text));
}

// A time of a group in use passed the checks; one of a group switched off was not checked, so a value
// outside the box's range is taken as 0 rather than stored.
int16_t frmShfE::BoxTime(QLineEdit* box, bool used, int last) {
    if (used) return WholeValue(box->text());
    const double r = std::nearbyint(BoxTextNumber(box->text()));
    return r >= 0 && r <= last ? static_cast<int16_t>(r) : 0;
}

int16_t frmShfE::TextToInt(QLineEdit* box, bool used) const {
    return used ? WholeValue(box->text()) : 0;
}

void frmShfE::ShowRead() {
    if (!read_) return;
    const clsShift& shift = *read_;
    ui->txtName->setText(mIN_NAME);
    ui->txtType->setText(shift.FType());
    const int16_t use[4] = {shift.FUse1(), shift.FUse2(), shift.FUse3(), shift.FUse4()};
    const int16_t over[4] = {shift.FIsOver1(), shift.FIsOver2(), shift.FIsOver3(), shift.FIsOver4()};
    for (int g = 0; g < 4; ++g) {
        chkUse[g]->setChecked(use[g] != 0);
        chkIsOver[g]->setChecked(over[g] != 0);
        SetPeriodEnabled(g, use[g] != 0);
    }
    const int16_t hours[8] = {shift.FIn1_H(), shift.FOut1_H(), shift.FIn2_H(),  shift.FOut2_H(),
                              shift.FIn3_H(), shift.FOut3_H(), shift.FZLIn_H(), shift.FZLOut_H()};
    const int16_t minutes[8] = {shift.FIn1_M(), shift.FOut1_M(), shift.FIn2_M(),  shift.FOut2_M(),
                                shift.FIn3_M(), shift.FOut3_M(), shift.FZLIn_M(), shift.FZLOut_M()};
    for (int t = 0; t < 8; ++t) {
        txtHour[t]->setText(IntToText(hours[t]));
        txtMinute[t]->setText(IntToText(minutes[t]));
    }
    const int16_t limits[5] = {shift.FLimitIn(), shift.FLimitOut(), shift.FLimitCD(), shift.FLimitZT(),
                               shift.FOverLimit()};
    for (int i = 0; i < 5; ++i) txtLimit[i]->setText(IntToText(limits[i]));
    const int16_t windows[16] = {shift.FIn1Down(),  shift.FIn1Up(),  shift.FOut1Down(),  shift.FOut1Up(),
                                 shift.FIn2Down(),  shift.FIn2Up(),  shift.FOut2Down(),  shift.FOut2Up(),
                                 shift.FIn3Down(),  shift.FIn3Up(),  shift.FOut3Down(),  shift.FOut3Up(),
                                 shift.FZLInDown(), shift.FZLInUp(), shift.FZLOutDown(), shift.FZLOutUp()};
    for (int i = 0; i < 16; ++i) txtUD[i]->setText(IntToText(windows[i]));
    shownTexts_.clear();
    for (const auto& [box, what] : DigitBoxes()) shownTexts_.insert(box, box->text());
}

void frmShfE::FillFields() {
    ShowRead();
}

void frmShfE::ClearEntries() {
    ui->txtName->clear();
}

std::vector<EditorForm::Required> frmShfE::RequiredFields() {
    return {};  // the code is checked after the times (ExtraChecks)
}

// Only the groups in use are checked: the boxes of a group switched off are disabled, so a bad value left
// there could never be mended and would block every save.
bool frmShfE::ExtraChecks() {
    if (NotDigitsRefused()) return false;
    for (int t = 0; t < 8; ++t) {
        if (!chkUse[t / 2]->isChecked()) continue;
        if (!CheckShiftHour(txtHour[t])) {
            txtHour[t]->setFocus();
            return false;
        }
        if (!CheckMinuteText(txtMinute[t])) {
            txtMinute[t]->setFocus();
            return false;
        }
    }
    auto minutes = [this](int t) {
        return WholeValue(txtHour[t]->text()) * 60 + WholeValue(txtMinute[t]->text());
    };
    auto clock = [](int m) {
        return QStringLiteral("%1:%2")
            .arg(m / 60, 2, 10, QLatin1Char('0'))
            .arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    auto period = [this](int g) { return chkUse[g]->text().mid(2); };
    // A period ends after it starts; one that runs into the next day is typed with hours 24-47, or the
    // calculation would look for the end swipe before the start swipe.
    for (int g = 0; g < 4; ++g) {
        if (!chkUse[g]->isChecked()) continue;
        const int from = minutes(2 * g), to = minutes(2 * g + 1);
        if (to >= from) continue;
        ui::MsgBox(QStringLiteral("%1的结束时间%2早于开始时间%3。").arg(period(g), clock(to), clock(from)) +
                       gDoubleCrLf +
                       QStringLiteral("结束时间在第二天时，请把小时数加上24(24-47表示第二天)，"
                                      "例如第二天早上08:00应输入32:00。"),
                   ui::vbInformation, ui::LoadResString(12));
        txtHour[2 * g + 1]->setFocus();
        return false;
    }
    // The duty periods in use follow one another through the day, for the same reason: a period after
    // midnight is typed with hours 24-47 as well.
    int previous = -1;
    for (int g = 0; g < 3; ++g) {
        if (!chkUse[g]->isChecked()) continue;
        const int from = minutes(2 * g);
        const int before = previous >= 0 ? minutes(2 * previous + 1) : 0;
        if (from < before) {
            ui::MsgBox(QStringLiteral("%1的开始时间%2早于%3的结束时间%4。")
                               .arg(period(g), clock(from), period(previous), clock(before)) +
                           gDoubleCrLf +
                           QStringLiteral("时间在第二天时，请把小时数加上24(24-47表示第二天)，"
                                          "例如第二天凌晨00:30应输入24:30。"),
                       ui::vbInformation, ui::LoadResString(12));
            txtHour[2 * g]->setFocus();
            return false;
        }
        previous = g;
    }
    if (vb::TrimKeyBlanks(ui->txtName->text()).isEmpty()) {
        ui::MsgBox(ui->lblName->text() + ui::LoadResString(55), ui::vbInformation, ui::LoadResString(12));
        ui->txtName->setFocus();
        return false;
    }
    if (!KeyIsPlain(ui->txtName, ui->lblName, mIN_NAME)) return false;
    clsShift shift;
    return NameIsFree(shift, QStringLiteral("班次"), ui->txtName, KeyOfBox(ui->txtName, mIN_NAME),
                      mIN_ISEDIT ? mIN_NAME : QString());
}

// The code is asked in ExtraChecks to tell the user at once; decided here, inside the save.
EditorForm::Refusal frmShfE::DecidingChecks(ado::Connection& conn) {
    const QString code = KeyOfBox(ui->txtName, mIN_NAME);
    clsShift shift;
    static_cast<ClsBase&>(shift).HConnect(&conn);
    bool found = false;
    QString err;
    if (shift.NameTaken(code, mIN_ISEDIT ? mIN_NAME : QString(), found, err) != DB_OK)
        throw ado::Error(ado::hr::Fail, err);
    if (found) return {NameTakenText(QStringLiteral("班次"), code), ui->txtName};
    return {};
}

bool frmShfE::Assign(clsShift& s) {
    const QString code = KeyOfBox(ui->txtName, mIN_NAME);
    const QString type = KeyOfBox(ui->txtType, storedType_);
    bool use[4];
    int16_t useValue[4], overValue[4];
    for (int g = 0; g < 4; ++g) {
        use[g] = chkUse[g]->isChecked();
        useValue[g] = use[g] ? 1 : 0;
        overValue[g] = chkIsOver[g]->isChecked() ? 1 : 0;
    }
    int16_t limit[5];
    for (int i = 0; i < 5; ++i) limit[i] = WholeValue(txtLimit[i]->text());
    int16_t hour[8], minute[8];
    for (int t = 0; t < 8; ++t) {
        hour[t] = BoxTime(txtHour[t], use[t / 2], kLastHour);
        minute[t] = BoxTime(txtMinute[t], use[t / 2], 59);
    }
    int16_t window[16];
    for (int i = 0; i < 16; ++i) window[i] = WholeValue(txtUD[i]->text());

    s.FKey(mIN_ISEDIT ? mIN_NAME : code);
    s.FName(code);
    s.FType(type);
    s.FUse1(useValue[0]);
    s.FUse2(useValue[1]);
    s.FUse3(useValue[2]);
    s.FUse4(useValue[3]);
    s.FLimitIn(limit[0]);
    s.FLimitOut(limit[1]);
    s.FLimitCD(limit[2]);
    s.FLimitZT(limit[3]);
    // A duty period not in use keeps no times.
    s.FIn1_H(TextToInt(txtHour[0], use[0]));
    s.FIn1_M(TextToInt(txtMinute[0], use[0]));
    s.FOut1_H(TextToInt(txtHour[1], use[0]));
    s.FOut1_M(TextToInt(txtMinute[1], use[0]));
    s.FIn2_H(TextToInt(txtHour[2], use[1]));
    s.FIn2_M(TextToInt(txtMinute[2], use[1]));
    s.FOut2_H(TextToInt(txtHour[3], use[1]));
    s.FOut2_M(TextToInt(txtMinute[3], use[1]));
    s.FIn3_H(TextToInt(txtHour[4], use[2]));
    s.FIn3_M(TextToInt(txtMinute[4], use[2]));
    s.FOut3_H(TextToInt(txtHour[5], use[2]));
    s.FOut3_M(TextToInt(txtMinute[5], use[2]));
    // The overtime period keeps its times whether in use or not.
    s.FZLIn_H(hour[6]);
    s.FZLIn_M(minute[6]);
    s.FZLOut_H(hour[7]);
    s.FZLOut_M(minute[7]);
    s.FIsOver1(overValue[0]);
    s.FIsOver2(overValue[1]);
    s.FIsOver3(overValue[2]);
    s.FIsOver4(overValue[3]);
    s.FOverLimit(limit[4]);
    s.FIn1Down(window[0]);
    s.FIn1Up(window[1]);
    s.FOut1Down(window[2]);
    s.FOut1Up(window[3]);
    s.FIn2Down(window[4]);
    s.FIn2Up(window[5]);
    s.FOut2Down(window[6]);
    s.FOut2Up(window[7]);
    s.FIn3Down(window[8]);
    s.FIn3Up(window[9]);
    s.FOut3Down(window[10]);
    s.FOut3Up(window[11]);
    s.FZLInDown(window[12]);
    s.FZLInUp(window[13]);
    s.FZLOutDown(window[14]);
    s.FZLOutUp(window[15]);

    saved_ = {code, type};
    for (int g = 0; g < 4; ++g) saved_ << useValue[g];
    for (int i = 0; i < 4; ++i) saved_ << limit[i];
    for (int t = 0; t < 8; ++t) saved_ << hour[t] << minute[t];
    for (int g = 0; g < 4; ++g) saved_ << overValue[g];
    saved_ << limit[4];
    return true;
}

QVariantList frmShfE::SavedValues() {
    return saved_;
}

QWidget* frmShfE::FirstField() {
    return nullptr;  // the focus stays where it is after a refused save
}

QWidget* frmShfE::FocusAfterSaveNew() {
    return ui->txtName;
}

void frmShfE::UnexpectedError(const std::exception& e) {
    ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + QString::fromUtf8(e.what()), ui::vbExclamation,
               windowTitle());
}

bool frmShfE::eventFilter(QObject* watched, QEvent* event) try {
    // Digit boxes take digits and Backspace; any other character is told, never taken ("30N" would be
    // saved as 30). Enter and the other control keys pass on.
    if (event->type() == QEvent::KeyPress &&
        !(static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const auto& [box, what] : DigitBoxes()) {
            if (watched != box) continue;
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (!typed.isEmpty() && typed.at(0).isPrint() && !ui::IsWholeNumberText(typed, 0)) {
                ui::MsgBox(ui::NotWholeNumberText(what), ui::vbInformation, ui::LoadResString(12));
                return true;
            }
            break;
        }
    }
    return RecordEditor::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

void frmShfE::StoredKey(clsShift& shift) {
    shift.FKey(mIN_NAME);
}

// The fields are shown by FillFields, which reads the stored shift again; a change between the two reads
// makes the save refused, never lost.
void frmShfE::TakeStored(clsShift& shift) {
    mIN_NAME = shift.FName();
    storedType_ = shift.FType();
    read_ = std::make_unique<clsShift>(shift);
}

std::vector<stored::Shown::Field> frmShfE::ShownFields() {
    using F = stored::Shown;
    // A time or a scan window counts as changed with the use of its period: a period switched off stores
    // no times.
    std::vector<F::Field> fields = {F::Of("F_Name", {ui->txtName}), F::Of("F_Type", {ui->txtType})};
    static const char* const use[4] = {"F_Use1", "F_Use2", "F_Use3", "F_Use4"};
    static const char* const over[4] = {"F_IsOver1", "F_IsOver2", "F_IsOver3", "F_IsOver4"};
    for (int g = 0; g < 4; ++g) {
        fields.push_back(F::Of(use[g], {chkUse[g]}));
        fields.push_back(F::Of(over[g], {chkIsOver[g]}));
    }
    static const char* const times[8] = {"In1", "Out1", "In2", "Out2", "In3", "Out3", "ZLIn", "ZLOut"};
    for (int t = 0; t < 8; ++t) {
        const QString name = QString::fromLatin1(times[t]);
        QCheckBox* inUse = chkUse[t / 2];
        const auto timeOf = [inUse](QLineEdit* box) {
            return [box, inUse] {
                return box->text() + (inUse->isChecked() ? QStringLiteral("|1") : QStringLiteral("|0"));
            };
        };
        fields.push_back(F::State(QStringLiteral("F_%1_H").arg(name), timeOf(txtHour[t])));
        fields.push_back(F::State(QStringLiteral("F_%1_M").arg(name), timeOf(txtMinute[t])));
        fields.push_back(F::Of(QStringLiteral("F_%1Down").arg(name), {txtUD[2 * t]}));
        fields.push_back(F::Of(QStringLiteral("F_%1Up").arg(name), {txtUD[2 * t + 1]}));
    }
    static const char* const limits[5] = {"F_LimitIn", "F_LimitOut", "F_LimitCD", "F_LimitZT", "F_OverLimit"};
    for (int i = 0; i < 5; ++i) fields.push_back(F::Of(limits[i], {txtLimit[i]}));
    return fields;
}

std::vector<std::pair<QLineEdit*, QString>> frmShfE::DigitBoxes() const {
    std::vector<std::pair<QLineEdit*, QString>> boxes;
    for (int t = 0; t < 8; ++t) {
        const auto* label = findChild<QLabel*>(QStringLiteral("lblText_%1").arg(1 + 7 * t));
        const QString time = stored::CaptionOf(label);
        boxes.emplace_back(txtHour[t], time + QStringLiteral("的小时"));
        boxes.emplace_back(txtMinute[t], time + QStringLiteral("的分钟"));
        boxes.emplace_back(txtUD[2 * t], time + QStringLiteral("的扫描范围"));
        boxes.emplace_back(txtUD[2 * t + 1], time + QStringLiteral("的扫描范围"));
    }
    for (int i = 0; i < 5; ++i)
        boxes.emplace_back(txtLimit[i],
                           stored::CaptionOf(findChild<QLabel*>(QStringLiteral("lblLimit_%1").arg(i))));
    return boxes;
}

// Every digit box holds a whole number, or nothing (0), or the text shown for the stored value (a number
// stored negative is kept as it is, never typed). A text that is no number the box may take (a pasted sign,
// point or letter) is told as its keys tell it; a scan window or limit must fit its column, digits beyond
// it told as out of range however many they are. Hours and minutes have their own ranges, checked next.
bool frmShfE::NotDigitsRefused() {
    for (const auto& [box, what] : DigitBoxes()) {
        if (!box->isEnabled()) continue;
        const auto shown = shownTexts_.constFind(box);
        if (shown != shownTexts_.constEnd() && *shown == box->text()) continue;
        const bool time = std::find(txtHour.begin(), txtHour.end(), box) != txtHour.end() ||
                          std::find(txtMinute.begin(), txtMinute.end(), box) != txtMinute.end();
        if (time && (ui::IsWholeNumberText(box->text(), 0) || vb::TrimKeyBlanks(box->text()).isEmpty()))
            continue;
        if (!ui::ReadNumberBox(box, 0, kMostInColumn, ui::NotWholeNumberText(what),
                               QStringLiteral("%1必须在0到%2之间，请重新输入！").arg(what).arg(kMostInColumn),
                               ui::LoadResString(12), 0))
            return true;
    }
    return false;
}

std::vector<EditorForm::StoredText> frmShfE::StoredTexts() {
    // The widths clsShift keeps.
    return {{ui->lblName, ui->txtName, mIN_NAME, 10}, {ui->lblType, ui->txtType, storedType_, 20}};
}
