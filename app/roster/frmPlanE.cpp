#include "roster/frmPlanE.h"

#include <QKeyEvent>
#include <exception>

#include "ado/Error.h"
#include "core/KeyReferences.h"
#include "core/clsPBSet.h"
#include "reference/StoredRecord.h"
#include "roster/DayBoard.h"
#include "roster/modRoster.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmPlanE.h"
#include "vbrt/Vb.h"

namespace {
constexpr int kHeaderTop = 270;
constexpr int kCellTop = 690;
constexpr int kCaptionTwips = 405;
}  // namespace

frmPlanE::frmPlanE(QWidget* parent) : RecordEditor<clsPBSet>(parent), ui(std::make_unique<Ui::frmPlanE>()) {
    ui->setupUi(this);
    board_ = new DayBoard(ui->fraPlan, kHeaderTop, kCellTop);
    board_->InitBoard();
    ui::Connect(board_, &DayBoard::CellPressed, this, [this](int i) { CellPressed(i); });
    for (QRadioButton* opt : {ui->optWeek, ui->optMonth})
        ui::Connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on) MarkChanged(true);
        });
    ui::Connect(ui->txtName, &QLineEdit::textChanged, this, [this] { MarkChanged(false); });
    ui::Connect(ui->cboShift, &QComboBox::activated, this, [this] { MarkChanged(false); });
    // Buttons and keys of the editor frame; changes are tracked here, not by control.
    WireControls();
}

frmPlanE::~frmPlanE() = default;

void frmPlanE::showEvent(QShowEvent* e) try {
    if (!formLoaded_) {
        formLoaded_ = true;
        if (mIN_ISEDIT && !StoredRead()) ReadStored();
        FormLoad();
        EditorForm::showEvent(e);
        setWindowTitle(ResText(850, QStringLiteral("班次定义")));
        return;
    }
    EditorForm::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// The plan's own loading; the frame then enables save-and-new, clears IsDirty and ends the loading.
void frmPlanE::FormLoad() {
    IsLoading = true;
    setWindowTitle(ResText(850, QStringLiteral("班次定义")));
    for (QWidget* w : std::initializer_list<QWidget*>{this, ui->fraContent, ui->fraType, ui->fraPlan,
                                                      ui->fraCmd, ui->optMonth, ui->optWeek, ui->chkMod})
        ui::SetBackColor(w, ui::kLightGrey);
    weekText_ = ResText(851, QStringLiteral("周"));
    monthText_ = ResText(852, QStringLiteral("月"));
    if (!Today.isValid()) Today = QDate::currentDate();
    const QDate today = Today;
    monthDays_ = DaysInMonth(static_cast<int16_t>(today.year()), static_cast<int16_t>(today.month()));
    gMonthDays = static_cast<int16_t>(monthDays_);
    FillShiftCombo(ui->cboShift);
    if (ui->cboShift->count() > 0) ui->cboShift->setCurrentIndex(0);
    if (mIN_ISEDIT) {
        ui->txtName->setText(mIN_NAME);
        if (mIN_TYPE == weekText_)
            ui->optWeek->setChecked(true);
        else
            ui->optMonth->setChecked(true);
    } else {
        ui->optMonth->setChecked(true);
    }
    LayoutBoard();
}

void frmPlanE::LayoutBoard() {
    const bool isWeek = ui->optWeek->isChecked();
    board_->UnloadCells();
    const int n = isWeek ? 7 : monthDays_;
    board_->EnsureCells(n);
    if (isWeek) {
        const int ids[] = {958, 952, 953, 954, 955, 956, 957};
        const char* names[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
        for (int i = 0; i < 7; ++i) board_->SetDayCaption(i, ResText(ids[i], QString::fromUtf8(names[i])));
    } else {
        for (int i = 0; i < n; ++i) board_->SetDayCaption(i, QString::number(i + 1));
    }
    laterDays_.clear();
    loadedCells_.clear();
    if (mIN_ISEDIT)
        LoadPlanCells(isWeek, n);
    else
        board_->ClearShifts(n);
    const int firstPos = isWeek ? 0 : roster::FirstWeekdayOfMonth(Today.year(), Today.month());
    board_->Arrange(n, firstPos);

    int planHeight = 0;
    int cmdTop = 0;
    int formHeight = 0;
    const int cmdHeight = 690;
    if (isWeek) {
        planHeight = 3745;
        cmdTop = 4155;
        formHeight = 5295;
    } else {
        planHeight = board_->CellHeight() + board_->CellTop(n - 1) + 60 + 120;
        cmdTop = 225 + planHeight + 250;
        formHeight = cmdTop + cmdHeight + 250 + 200;
    }
    ui->fraPlan->setGeometry(ui::TwipsToPixels(3000), ui::TwipsToPixels(225), ui::TwipsToPixels(5700),
                             ui::TwipsToPixels(planHeight));
    ui->fraContent->resize(ui->fraContent->width(), ui::TwipsToPixels(planHeight));
    ui->fraCmd->move(ui->fraCmd->x(), ui::TwipsToPixels(cmdTop));
    resize(width(), ui::TwipsToPixels(formHeight - kCaptionTwips));
}

void frmPlanE::LoadPlanCells(bool isWeek, int cellCount) {
    const QString type = vb::Trim(mIN_TYPE);
    // A plan whose board type the user has switched shows an empty board.
    if ((isWeek && type == vb::Trim(monthText_)) || (!isWeek && type == vb::Trim(weekText_))) {
        board_->ClearShifts(cellCount);
        return;
    }
    if (vb::Trim(mIN_NAME).isEmpty()) return;
    try {
        clsPBSet plan;
        ClsBase& base = plan;
        base.HConnect(gConn.get());
        plan.FKey(mIN_NAME);
        QString err;
        const eDB_RESULT found = base.DoSearch(err, 0);
        // A read that failed is told (unless the frame's own read of the plan failed and told it): an
        // empty board would show the plan as having no shifts.
        if (found == DB_SELERR && plan.RowError().isEmpty() && StoredRead())
            ShowReadFailure(err, ResText(850, QStringLiteral("班次定义")));
        if (found != DB_SELOK) return;
        if (isWeek) {
            const QString week[] = {plan.FSun(), plan.FMon(), plan.FTue(), plan.FWed(),
                                    plan.FThu(), plan.FFri(), plan.FSat()};
            for (int i = 0; i < 7; ++i) board_->SetShift(i, week[i]);
        } else {
            const QStringList days = roster::DayTexts(plan);
            for (int i = 0; i < cellCount && i < 31; ++i) board_->SetShift(i, days.at(i));
            laterDays_ = days.mid(cellCount);
        }
        for (int i = 0; i < cellCount; ++i) loadedCells_ << board_->ShiftText(i);
    } catch (const std::exception&) {
        // An unreadable plan leaves the cells as they are.
    }
}

void frmPlanE::MarkChanged(bool relayout) {
    if (IsLoading) return;
    MarkDirty();
    if (relayout) LayoutBoard();
}

void frmPlanE::CellPressed(int index) {
    board_->Select(index);
    if (ui->chkMod->isChecked()) {
        board_->SetShift(index, ShiftCodeOf(ui->cboShift));  // a shift code as stored
        MarkChanged(false);
    }
}

std::vector<EditorForm::Required> frmPlanE::RequiredFields() {
    return {{ui->lblName, ui->txtName, ui->txtName->text()}};
}

// Asked here to tell the user at once, and decided again inside the save (DecidingChecks).
bool frmPlanE::ExtraChecks() {
    if (!KeyIsPlain(ui->txtName, ui->lblName, mIN_NAME)) return false;
    try {
        return Allowed(DecidingChecks(*gConn));
    } catch (const ado::Error& e) {
        return ValueIsFree(DB_FAIL, false, e.Text(), QString(), ui->txtName);
    }
}

EditorForm::Refusal frmPlanE::DecidingChecks(ado::Connection& conn) {
    const QString name = KeyOfBox(ui->txtName, mIN_NAME);
    clsPBSet plan;
    static_cast<ClsBase&>(plan).HConnect(&conn);
    bool found = false;
    QString err;
    if (plan.NameTaken(name, mIN_ISEDIT ? mIN_NAME : QString(), found, err) != DB_OK)
        throw ado::Error(ado::hr::Fail, err);
    if (found) return {NameTakenText(QStringLiteral("排班计划"), name), ui->txtName};
    // Employees name a rotation code or a plan in one column: the two kinds never share a name.
    return {KeyReferences::ShiftNameRefusal(conn, KeyReferences::ShiftKind::Plan, name,
                                            mIN_ISEDIT ? mIN_NAME : QString()),
            ui->txtName};
}

QWidget* frmPlanE::FirstField() {
    return ui->txtName;
}

void frmPlanE::UnexpectedError(const std::exception& e) {
    const auto* dbError = dynamic_cast<const ado::Error*>(&e);
    const auto* gone = dynamic_cast<const roster::NamesGone*>(&e);
    if (gone) {
        const QString shift = ShiftCodeOf(ui->cboShift);
        FillShiftCombo(ui->cboShift);
        SelectShiftCode(ui->cboShift, shift);
    }
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf +
                   (dbError ? dbError->Description
                    : gone  ? gone->description
                            : QString::fromLocal8Bit(e.what())),
               ui::vbExclamation, windowTitle());
    if (gone) ui->cboShift->setFocus();
}

std::unique_ptr<ClsBase> frmPlanE::CreateRecord() {
    auto record = std::make_unique<roster::CheckedWrite<clsPBSet>>();
    record->Check = [this](ado::Connection& conn) {
        return roster::GoneShiftsText(conn, placed_, gRestName);
    };
    return record;
}

bool frmPlanE::Assign(clsPBSet& plan) {
    const QString name = KeyOfBox(ui->txtName, mIN_NAME);
    const bool isWeek = ui->optWeek->isChecked();
    // A modified plan is found under its stored name, so a new name renames it.
    plan.FKey(mIN_ISEDIT ? mIN_NAME : name);
    QStringList week;
    for (int i = 0; i < 7; ++i) week << (isWeek ? board_->ShiftText(i) : QString());
    QStringList days;
    // A month plan keeps the days a shorter current month does not show as they were stored.
    for (int d = 1; d <= 31; ++d) {
        if (isWeek)
            days << QString();
        else
            days << (d <= monthDays_ ? board_->ShiftText(d - 1) : laterDays_.value(d - monthDays_ - 1));
    }
    plan.FName(name);
    plan.FType(isWeek ? weekText_ : monthText_);
    plan.FSun(week[0]);
    plan.FMon(week[1]);
    plan.FTue(week[2]);
    plan.FWed(week[3]);
    plan.FThu(week[4]);
    plan.FFri(week[5]);
    plan.FSat(week[6]);
    roster::SetDayTexts(plan, days);

    // Cells left as the stored plan had them, and the later days the board does not show, are not checked.
    placed_.clear();
    const int cells = isWeek ? 7 : monthDays_;
    for (int i = 0; i < cells; ++i) {
        const QString code = board_->ShiftText(i);
        if (i < loadedCells_.size() && loadedCells_.at(i) == code) continue;
        placed_.push_back({isWeek ? board_->DayCaption(i) : QStringLiteral("%1日").arg(i + 1), code});
    }

    saved_ = {plan.FName(), plan.FType(), plan.FSun(), plan.FMon(), plan.FTue(),
              plan.FWed(),  plan.FThu(),  plan.FFri(), plan.FSat()};
    for (const QString& d : roster::DayTexts(plan)) saved_ << d;
    return true;
}

QVariantList frmPlanE::SavedValues() {
    return saved_;
}

// Save and new starts the next plan from the cells of this one.
void frmPlanE::ClearEntries() {
    ui->txtName->clear();
}

bool frmPlanE::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        // Enter moves on from the option buttons and the check box too.
        const bool button = watched == ui->optMonth || watched == ui->optWeek || watched == ui->chkMod;
        if (code == 13 && button) {
            EnterToTab(code);
            return true;
        }
    }
    return EditorForm::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

std::vector<EditorForm::StoredText> frmPlanE::StoredTexts() {
    return {{ui->lblName, ui->txtName, mIN_NAME, 20}};  // the width clsPBSet keeps
}

// The board shows a plan by weekday or by day of the month: a plan of another type cannot be shown, and
// a save would store it as one of the two.
bool frmPlanE::MayOpen() {
    if (mIN_TYPE == ResText(851, QStringLiteral("周")) || mIN_TYPE == ResText(852, QStringLiteral("月")))
        return true;
    stored::TellUnreadKey(QStringLiteral("类型"), mIN_TYPE,
                          QStringLiteral("不是“%1”或“%2”")
                              .arg(ResText(851, QStringLiteral("周")), ResText(852, QStringLiteral("月"))),
                          ResText(850, QStringLiteral("班次定义")));
    return false;
}

std::vector<stored::Shown::Field> frmPlanE::ShownFields() {
    using F = stored::Shown;
    std::vector<F::Field> fields = {F::Of("F_Name", {ui->txtName}), F::Of("F_Type", {ui->optWeek})};
    // A cell's column changes with the plan's type: the other type's columns are stored empty.
    static const char* const week[7] = {"F_Sun", "F_Mon", "F_Tue", "F_Wed", "F_Thu", "F_Fri", "F_Sat"};
    for (int i = 0; i < 7; ++i)
        fields.push_back(F::State(
            QString::fromLatin1(week[i]),
            [this, i] {
                return ui->optWeek->isChecked() ? QStringLiteral("W") + board_->ShiftText(i)
                                                : QStringLiteral("M");
            },
            (ui->optWeek->isChecked() ? board_->DayCaption(i) : QString()) + QStringLiteral("班次")));
    for (int d = 1; d <= 31; ++d)
        fields.push_back(F::State(
            QStringLiteral("F_D%1").arg(d),
            [this, d] {
                if (ui->optWeek->isChecked()) return QStringLiteral("W");
                return QStringLiteral("M") + (d <= monthDays_ ? board_->ShiftText(d - 1) : QString());
            },
            QStringLiteral("%1日班次").arg(d)));
    return fields;
}

void frmPlanE::StoredKey(clsPBSet& plan) {
    plan.FKey(mIN_NAME);
}

void frmPlanE::TakeStored(clsPBSet& plan) {
    mIN_NAME = plan.FName();
    mIN_TYPE = plan.FType();
}
