#include "roster/frmRoster.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <cmath>
#include <exception>

#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "core/KeyReferences.h"
#include "core/clsRoster.h"
#include "records/StoredValues.h"
#include "reference/StoredRecord.h"
#include "roster/DayBoard.h"
#include "roster/frmSetPreodic.h"
#include "roster/frmSetWeekly.h"
#include "roster/modRoster.h"
#include "shell/frmEmpL.h"
#include "shell/frmRiLi.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmRoster.h"
#include "vbrt/Vb.h"

namespace {
// The whole number of a handed-over cell; -1 (no such item) for one beyond 16 bits.
int CellNumber(const QString& text) {
    const double v = vb::Val(text);
    return std::fabs(v) < 32767.5 ? vb::CInt(v) : -1;
}

// Board geometry of this editor, in twips.
constexpr int kHeaderTop = 240;
constexpr int kCellTop = 560;
// What the title bar and borders take of a window's outer height.
constexpr int kCaptionTwips = 405;

// A failure the save reports as an unexpected error.
struct SaveError : std::exception {
    explicit SaveError(QString text) : description(std::move(text)) {}
    const char* what() const noexcept override { return "save error"; }
    QString description;
};
}  // namespace

frmRoster::frmRoster(QWidget* parent)
    : RecordEditor<clsRoster>(parent), ui(std::make_unique<Ui::frmRoster>()) {
    ui->setupUi(this);
    boardMonth_ = {QDate::currentDate().year(), QDate::currentDate().month()};
    board_ = new DayBoard(ui->fraPlan, kHeaderTop, kCellTop);
    board_->InitBoard();
    ui::Connect(board_, &DayBoard::CellPressed, this, [this](int i) { CellPressed(i); });

    const std::pair<QRadioButton*, int> options[] = {
        {ui->optAll, 1}, {ui->optRostCode, 2}, {ui->optDept, 3}, {ui->optEmpID, 4}};
    for (const auto& [opt, type] : options) {
        ui::Connect(opt, &QRadioButton::toggled, this, [this, type = type](bool on) {
            if (!on) return;
            MarkDirty();
            SetScope(type);
        });
    }
    for (QComboBox* list : {ui->cboDept, ui->cboEmpID, ui->cboRostCode})
        ui::Connect(list, &QComboBox::currentTextChanged, this, [this] { MarkDirty(); });
    ui::Connect(ui->cboShift, &QComboBox::activated, this, [this] { MarkDirty(); });
    ui::Connect(ui->txtYM, &QLineEdit::textChanged, this, [this] { MonthChanged(); });
    ui::Connect(ui->cmdSelYM, &QPushButton::clicked, this, [this] { SelectMonth(); });
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this, [this] { SelectEmployee(); });
    ui::Connect(ui->cmdWeek, &QPushButton::clicked, this, [this] { WeekFill(); });
    ui::Connect(ui->cmdCyc, &QPushButton::clicked, this, [this] { CycleFill(); });
    // Buttons and keys of the editor frame; changes are tracked here, not by control.
    WireControls();
}

frmRoster::~frmRoster() = default;

void frmRoster::showEvent(QShowEvent* e) try {
    if (!formLoaded_) {
        formLoaded_ = true;
        if (mIN_ISEDIT && !StoredRead()) ReadStored();
        FormLoad();
        EditorForm::showEvent(e);
        setWindowTitle(ResText(2000, QStringLiteral("轮值表设定")));
        return;
    }
    EditorForm::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// The roster's own loading; the frame then enables save-and-new, clears IsDirty and ends the loading.
void frmRoster::FormLoad() {
    IsLoading = true;
    openedAsEdit_ = mIN_ISEDIT;
    setWindowTitle(ResText(2000, QStringLiteral("轮值表设定")));
    for (QWidget* w :
         std::initializer_list<QWidget*>{this, ui->fraOperate, ui->fraType, ui->fraPlan, ui->fraCmd,
                                         ui->optAll, ui->optRostCode, ui->optDept, ui->optEmpID, ui->chkMod})
        ui::SetBackColor(w, ui::kLightGrey);

    const QDate today = QDate::currentDate();
    ui->txtYM->setText(roster::CurrentMonthText(today));
    gMonthDays = DaysInMonth(static_cast<int16_t>(today.year()), static_cast<int16_t>(today.month()));

    FillShiftCombo(ui->cboShift);
    FillItemList(ui->cboDept, C_ITEM_DEPT, false);
    FillItemList(ui->cboRostCode, C_ITEM_ROSTCODE, false);
    FillEmpCombo(ui->cboEmpID);

    if (mIN_ISEDIT) {
        ui->txtYM->setText(mIN_FSCLMONTH);
        ui->txtYM->setEnabled(false);
        ui::SetBackColor(ui->txtYM, ui::kLightGrey);
        switch (CellNumber(mIN_ROSTTYPE)) {
            case 1:
                ui->optAll->setChecked(true);
                break;
            case 2:
                ui->optRostCode->setChecked(true);
                SelectComboByItemData(ui->cboRostCode, CellNumber(mIN_ROSTCODE));
                break;
            case 3:
                ui->optDept->setChecked(true);
                SelectComboByItemData(ui->cboDept, CellNumber(mIN_DEPTID));
                break;
            case 4:
                ui->optEmpID->setChecked(true);
                SelectComboByCode(ui->cboEmpID, mIN_EMPID);
                break;
            default:
                break;
        }
        // The month and the scope of a stored roster cannot change.
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui->optAll, ui->optRostCode, ui->optDept, ui->optEmpID,
                                             ui->cboDept, ui->cboEmpID, ui->cboRostCode, ui->cmdSelYM})
            w->setEnabled(false);
        ui->cmdSel->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{ui->cboDept, ui->cboEmpID, ui->cboRostCode})
            ui::SetBackColor(w, ui::kLightGrey);
    } else {
        ui->optAll->setChecked(true);
        SetScope(1);
    }

    LayoutBoard();
}

void frmRoster::SetScope(int rostType) {
    const std::pair<QComboBox*, int> lists[] = {{ui->cboRostCode, 2}, {ui->cboDept, 3}, {ui->cboEmpID, 4}};
    for (const auto& [list, type] : lists) {
        const bool on = type == rostType;
        list->setEnabled(on);
        ui::SetBackColor(list, on ? 0xFFFFFF : ui::kLightGrey);
    }
    ui->cmdSel->setEnabled(rostType == 4);
}

int frmRoster::MonthDayCount() const {
    return DaysInMonth(static_cast<int16_t>(boardMonth_.year), static_cast<int16_t>(boardMonth_.month));
}

QString frmRoster::BoxMonth() const {
    const QString ym = ui::BoxText(ui->txtYM);
    return roster::ReadMonthText(ym) ? ym : QString();
}

void frmRoster::LayoutBoard() {
    // The board shows the month the box holds; while the box holds none, the month shown last.
    if (const std::optional<roster::Month> m = roster::ReadMonthText(ui::BoxText(ui->txtYM)))
        boardMonth_ = *m;
    const int year = boardMonth_.year;
    const int month = boardMonth_.month;
    const int n = MonthDayCount();
    board_->UnloadCells();
    board_->EnsureCells(n);
    loadedDays_.clear();
    // A roster being added (also one that overwrote a stored roster) starts every month empty.
    if (openedAsEdit_)
        LoadRosterCells(n);
    else
        board_->ClearShifts(n);
    for (int i = 0; i < n; ++i) board_->SetDayCaption(i, QString::number(i + 1));
    board_->Arrange(n, roster::FirstWeekdayOfMonth(year, month));

    const int planTop = 3165;
    const int planHeight = board_->CellTop(n - 1) + board_->CellHeight() + 60 + 120;
    ui->fraPlan->setGeometry(ui::TwipsToPixels(240), ui::TwipsToPixels(planTop), ui::TwipsToPixels(5700),
                             ui::TwipsToPixels(planHeight));
    const int formHeight = planTop + planHeight + 600;
    resize(width(), ui::TwipsToPixels(formHeight - kCaptionTwips));
}

// The days of the roster as the frame read it: a column of it that could not be read (one no day shows)
// leaves the days shown.
void frmRoster::LoadRosterCells(int cellCount) {
    for (int i = 0; i < cellCount && i < storedDays_.size(); ++i) {
        board_->SetShift(i, storedDays_.at(i));
        loadedDays_ << board_->ShiftText(i);
    }
}

void frmRoster::CellPressed(int index) {
    board_->Select(index);
    if (ui->chkMod->isChecked()) {
        board_->SetShift(index, ShiftCodeOf(ui->cboShift));  // a shift code as stored
        MarkDirty();
    }
}

void frmRoster::MonthChanged() {
    // Any month typed is a change, also one not yet whole: the save then tests it, rather than closing as
    // if nothing had been typed.
    MarkDirty();
    if (!BoxMonth().isEmpty()) LayoutBoard();
}

// Read as the save reads it: "20261" with a wide blank typed after it is no month, and lays out none.
bool frmRoster::CheckMonthBox() {
    const QString message = roster::MonthTextFault(ui::BoxText(ui->txtYM));
    if (message.isEmpty()) return true;
    ui::MsgBox(message, ui::vbOKOnly, windowTitle());
    ui->txtYM->setFocus();
    return false;
}

void frmRoster::SelectMonth() {
    // The calendar starts from the date picked last (kept in the hidden box) and opens below the month box.
    frmRiLi calendar(this);
    calendar.InDate = vb::Trim(ui->txtYMHide->text());
    calendar.move(ui->txtYM->mapToGlobal(QPoint(0, ui->txtYM->height())));
    QString picked;
    if (!calendar.OutDate(picked) || picked.isEmpty()) return;
    ui->txtYMHide->setText(picked);
    ui->txtYM->setText(vb::Mid(picked, 1, 4) + vb::Mid(picked, 6, 2));
}

void frmRoster::SelectEmployee() {
    if (frmEmpL::Pick()) SelectComboByCode(ui->cboEmpID, frmEmpL::RetEmpID);
}

void frmRoster::WeekFill() {
    frmSetWeekly dlg(this);
    dlg.exec();
    if (!dlg.mOUT_ISOK) return;
    const QString s0 = dlg.ShiftText(0), s1 = dlg.ShiftText(1), s2 = dlg.ShiftText(2);
    const int n = MonthDayCount();
    const int first = roster::FirstWeekdayOfMonth(boardMonth_.year, boardMonth_.month);  // Sunday = 0
    for (int i = 0; i < n; ++i) {
        const int w = (first + i) % 7;
        board_->SetShift(i, w == 0 ? s0 : (w == 6 ? s2 : s1));
    }
    MarkDirty();
}

void frmRoster::CycleFill() {
    frmSetPreodic dlg(this);
    dlg.exec();
    if (!dlg.mOUT_ISOK || dlg.DaysText().isEmpty()) return;
    const int k = dlg.CycleLength();
    if (k < 1 || k > frmSetPreodic::kMaxDays) return;
    const int n = MonthDayCount();
    for (int d = 1; d <= n; ++d) board_->SetShift(d - 1, dlg.ShiftText((d - 1) % k));
    MarkDirty();
}

// The month is tested again on saving: F2 saves without the month box losing the focus. A stored roster
// keeps its month (the box is locked then).
bool frmRoster::ExtraChecks() {
    if (ui->txtYM->isEnabled()) {
        checkingMonth_ = true;
        const bool ok = CheckMonthBox();
        checkingMonth_ = false;
        if (!ok) return false;
    }
    return !EmptyRosterRefused();
}

// A new month clears the board, so a month typed and saved at once would store a roster of that month
// with no shift at all: stored only when the user says so.
bool frmRoster::EmptyRosterRefused() {
    const int n = MonthDayCount();
    for (int i = 0; i < n; ++i)
        if (!board_->ShiftText(i).isEmpty()) return false;
    const int answer = ui::MsgBox(
        QStringLiteral("%1的轮值表中没有安排任何班次。\r\n\r\n确定要保存一个空的轮值表吗？").arg(BoxMonth()),
        ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, windowTitle());
    return answer != ui::vbYes;
}

std::vector<EditorForm::Required> frmRoster::RequiredFields() {
    return {{ui->lblName, ui->txtYM, ui->txtYM->text()}};
}

QWidget* frmRoster::FirstField() {
    return ui->txtYM->isEnabled() ? ui->txtYM : nullptr;
}

void frmRoster::UnexpectedError(const std::exception& e) {
    const auto* dbError = dynamic_cast<const ado::Error*>(&e);
    const auto* saveError = dynamic_cast<const SaveError*>(&e);
    const auto* gone = dynamic_cast<const roster::NamesGone*>(&e);
    const QString description = dbError     ? dbError->Description
                                : saveError ? saveError->description
                                : gone      ? gone->description
                                            : QString::fromLocal8Bit(e.what());
    if (gone) RefreshLists();
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + description, ui::vbExclamation,
               windowTitle());
    if (gone && refusedAt_ && refusedAt_->isEnabled()) refusedAt_->setFocus();
}

std::unique_ptr<ClsBase> frmRoster::CreateRecord() {
    auto record = std::make_unique<roster::CheckedWrite<clsRoster>>();
    record->Check = [this](ado::Connection& conn) { return GoneNames(conn); };
    return record;
}

QString frmRoster::GoneNames(ado::Connection& conn) {
    if (!sameScope_.isEmpty()) {
        ado::Recordset rs;
        rs.Open(sameScope_, conn);
        if (!rs.Eof()) {
            refusedAt_ = ui->txtYM;
            return sameScopeMonth_ +
                   QStringLiteral("的这种排班方式刚被保存（另一个窗口或其他工作站），本次没有保存。"
                                  "请再保存一次，以决定是否覆盖它。");
        }
    }
    if (!pending_.table.isEmpty()) {
        const QString gone = KeyReferences::GoneRowText(conn, pending_.table, pending_.condition,
                                                        pending_.noun, pending_.name);
        if (!gone.isEmpty()) {
            refusedAt_ = pending_.table == QStringLiteral("T_Dept")       ? ui->cboDept
                         : pending_.table == QStringLiteral("T_RostCode") ? ui->cboRostCode
                                                                          : ui->cboEmpID;
            return gone;
        }
    }
    refusedAt_ = ui->cboShift;
    return roster::GoneShiftsText(conn, pending_.days, gRestName);
}

void frmRoster::RefreshLists() {
    const QString shift = ShiftCodeOf(ui->cboShift);
    FillShiftCombo(ui->cboShift);
    SelectShiftCode(ui->cboShift, shift);
    // A stored roster's scope is locked and kept as stored.
    if (openedAsEdit_) return;
    const bool loading = IsLoading;
    IsLoading = true;
    for (auto [list, table] :
         {std::pair{ui->cboDept, C_ITEM_DEPT}, std::pair{ui->cboRostCode, C_ITEM_ROSTCODE}}) {
        const QVariant id = list->currentData();
        FillItemList(list, table, false);
        list->setCurrentIndex(id.isValid() ? list->findData(id) : -1);
    }
    const QString emp = GetCodePart(ui->cboEmpID->currentText());
    FillEmpCombo(ui->cboEmpID);
    SelectComboByCode(ui->cboEmpID, emp);
    IsLoading = loading;
}

bool frmRoster::Assign(clsRoster& roster) {
    // The month as checked (ExtraChecks; a stored roster's when it was opened), its six digits alone.
    const QString ym = BoxMonth();
    int type = 1;
    QString rostCodeId, rostCodeName, deptId, deptName, empId, empName;
    auto chosen = [](QComboBox* list, const QString& what) {
        if (list->currentIndex() < 0) throw SaveError(QStringLiteral("没有选择%1。").arg(what));
        return QString::number(list->currentData().toInt());
    };
    // A stored roster keeps its scope (the lists are locked then) as stored, also when its employee or
    // department is no longer listed: an unlisted one would otherwise be saved as none.
    auto stored = [](const QString& id) { return QString::number(vb::CInt(vb::Val(id))); };
    QString sameScope;
    if (ui->optRostCode->isChecked()) {
        type = 2;
        rostCodeId =
            openedAsEdit_ ? stored(mIN_ROSTCODE) : chosen(ui->cboRostCode, QStringLiteral("轮值组合"));
        rostCodeName = vb::Trim(ui->cboRostCode->currentText());
    } else if (ui->optDept->isChecked()) {
        type = 3;
        deptId = openedAsEdit_ ? stored(mIN_DEPTID) : chosen(ui->cboDept, QStringLiteral("部门"));
        deptName = vb::Trim(ui->cboDept->currentText());
    } else if (ui->optEmpID->isChecked()) {
        type = 4;
        const QString s = ui->cboEmpID->currentText();  // "number | name", the number as stored
        empId = openedAsEdit_ ? mIN_EMPID : GetCodePart(s);
        empName = GetNamePart(s);
    }

    int32_t number = 0;
    if (openedAsEdit_) {
        roster.FKey(mIN_ROSTERID);
        number = mIN_ROSTERID;
    } else {
        // An editor opened to add tests each save against the stored rosters afresh, so a save after
        // save-and-new adds or overwrites by its own month and scope.
        QString sql = QStringLiteral("SELECT ROSTER_NUM FROM T_ROSTER WHERE FSCL_MONTH=") + ado::Quote(ym);
        if (type == 3) sql += QStringLiteral(" AND DEPT_ID=") + deptId;
        // His roster stored with blanks at the ends of his number is his too: it is offered to overwrite.
        if (type == 4)
            sql += QStringLiteral(" AND trim(EMP_ID,%1)=").arg(vb::KeyBlankSqlChars()) + ado::Quote(empId);
        if (type == 2) sql += QStringLiteral(" AND ROST_CODE=") + rostCodeId;
        sql += QStringLiteral(" AND ROST_TYPE='%1'").arg(type);
        ado::Recordset rs;
        rs.Open(sql, *gConn);
        sameScope = rs.Eof() ? sql : QString();
        if (rs.Eof()) {
            QString msg;
            eDB_RESULT r = DB_FAIL;
            try {
                r = roster.GetMaxID(number, msg);
            } catch (const ado::Error& e) {
                msg = e.Description;
            }
            if (r != DB_OK) {
                if (!msg.isEmpty()) ui::MsgBox(msg, ui::vbInformation, QStringLiteral("提示"));
                return false;
            }
            mIN_ISEDIT = false;
        } else {
            const int answer = ui::MsgBox(ym + QStringLiteral("的这种排班方式已经存在，要覆盖吗？"),
                                          ui::vbYesNo, windowTitle());
            if (answer != ui::vbYes) return false;
            number = vb::CLng(rs.Field(QStringLiteral("ROSTER_NUM")));
            roster.FKey(number);
            mIN_ISEDIT = true;
        }
    }

    const int n = MonthDayCount();
    QStringList days;
    for (int d = 1; d <= 31; ++d) days << (d <= n ? board_->ShiftText(d - 1) : QString());
    roster.FRoster_Num(number);
    roster.FFscl_Month(ym);
    roster.FRost_Type(QString::number(type));
    roster.FRost_Code(static_cast<int16_t>(rostCodeId.toInt()));
    roster.FEmp_ID(empId);
    roster.FDept_ID(static_cast<int16_t>(deptId.toInt()));
    roster.FMon_Work_Hours(0);
    roster::SetDayTexts(roster, days);

    // Checked by the record inside its write: the scope chosen from the lists (a stored roster keeps its
    // own) and every day whose shift differs from the stored roster's.
    pending_ = Pending{};
    if (!openedAsEdit_ && type == 2)
        pending_ = {QStringLiteral("T_RostCode"),
                    QStringLiteral("F_ID=") + rostCodeId,
                    QStringLiteral("轮值组合"),
                    rostCodeName,
                    {}};
    else if (!openedAsEdit_ && type == 3)
        pending_ = {
            QStringLiteral("T_Dept"), QStringLiteral("F_ID=") + deptId, QStringLiteral("部门"), deptName, {}};
    else if (!openedAsEdit_ && type == 4 && !empId.isEmpty())
        pending_ = {QStringLiteral("T_Emp"),
                    QStringLiteral("F_EmpID=") + ado::Quote(empId),
                    QStringLiteral("员工编号"),
                    empId,
                    {}};
    sameScope_ = sameScope;
    sameScopeMonth_ = ym;
    for (int d = 1; d <= n; ++d) {
        const QString& code = days.at(d - 1);
        if (d <= loadedDays_.size() && loadedDays_.at(d - 1) == code) continue;
        pending_.days.push_back({QStringLiteral("%1日").arg(d), code});
    }

    saved_ = {ym, QString::number(type), rostCodeId, deptId, empId, number};
    for (const QString& d : roster::DayTexts(roster)) saved_ << d;
    saved_ << rostCodeName << deptName << empName;
    return true;
}

QVariantList frmRoster::SavedValues() {
    return saved_;
}

void frmRoster::ClearEntries() {
    // The next roster is an addition again, whatever the last save overwrote.
    mIN_ISEDIT = openedAsEdit_;
    ui->txtYM->setText(roster::CurrentMonthText());
}

bool frmRoster::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        // Enter moves on from the option buttons and the check box too.
        const bool button = watched == ui->chkMod || watched == ui->optAll || watched == ui->optRostCode ||
                            watched == ui->optDept || watched == ui->optEmpID;
        if (code == 13 && button) {
            EnterToTab(code);
            return true;
        }
        // Letters typed into the month box are dropped; shortcuts such as Ctrl+A still work.
        if (watched == ui->txtYM && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int16_t ascii = ui::KeyAscii(ke);
            if ((ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z')) return true;
        }
    } else if (watched == ui->txtYM && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or a popup is no leaving of the box; the three buttons test the month
        // themselves when they save.
        QWidget* next = QApplication::focusWidget();
        const bool toButton = next == cmdSaveNew || next == cmdSaveClose || next == cmdClose;
        if (!checkingMonth_ && !toButton && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason && isVisible()) {
            checkingMonth_ = true;
            CheckMonthBox();
            checkingMonth_ = false;
        }
    }
    return EditorForm::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

void frmRoster::StoredKey(clsRoster& roster) {
    roster.FKey(mIN_ROSTERID);
}

void frmRoster::TakeStored(clsRoster& roster) {
    mIN_FSCLMONTH = roster.FFscl_Month();
    mIN_ROSTTYPE = roster.FRost_Type();
    mIN_DEPTID = QString::number(roster.FDept_ID());
    mIN_EMPID = roster.FEmp_ID();
    mIN_ROSTCODE = QString::number(roster.FRost_Code());
    storedDays_ = roster::DayTexts(roster);
    // What the editor shows as the roster's month and scope: a value it cannot show would be saved as
    // another month or scope, so the roster is not opened.
    const clsRecord::StoredRow& row = roster.Stored();
    auto value = [&](const char* column) {
        for (qsizetype i = 0; i < row.columns.size(); ++i)
            if (row.columns.at(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return row.values.value(i);
        return QVariant();
    };
    auto asStored = [&](const char* column) { return vb::Text(value(column)); };
    // In a message as the stored-values reader shows it: a NUL or a line end within it written out.
    auto shown = [&](const char* column) { return storedvalues::Shown(value(column)); };
    unopenable_.clear();
    const QString type = asStored("ROST_TYPE");
    const QString month = asStored("FSCL_MONTH");
    const char* scope = type == QStringLiteral("2")   ? "ROST_CODE"
                        : type == QStringLiteral("3") ? "DEPT_ID"
                                                      : nullptr;
    if (type.size() != 1 || type < QStringLiteral("1") || type > QStringLiteral("4"))
        unopenable_ = QStringLiteral("排班方式“%1”无法读取：不是1到4").arg(shown("ROST_TYPE"));
    else if (!roster::ReadMonthText(month))
        unopenable_ = QStringLiteral("年月“%1”无法读取：不是年月(如200311)").arg(shown("FSCL_MONTH"));
    else if (type == QStringLiteral("4") && vb::HasKeyBlankAtEnd(asStored("EMP_ID")))
        // Compared as it stands, such a number is nobody's: the runs tell it and leave out the one it may be.
        unopenable_ = QStringLiteral("员工编号“%1”无法读取：首尾有空格").arg(shown("EMP_ID"));
    else if (scope && unread_.contains(QString::fromLatin1(scope), Qt::CaseInsensitive))
        unopenable_ =
            QStringLiteral("%1“%2”无法读取：%3")
                .arg(type == QStringLiteral("2") ? QStringLiteral("轮值组合") : QStringLiteral("部门"),
                     shown(scope), roster.RowError());
}

bool frmRoster::MayOpen() {
    if (unopenable_.isEmpty()) return true;
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + unopenable_ + gDoubleCrLf +
                   QStringLiteral("该记录不能修改，可删除该记录。"),
               ui::vbExclamation, ResText(2000, QStringLiteral("轮值表设定")));
    return false;
}

std::vector<stored::Shown::Field> frmRoster::ShownFields() {
    std::vector<stored::Shown::Field> fields;
    for (int d = 1; d <= 31; ++d)
        fields.push_back(stored::Shown::State(
            QStringLiteral("F_D%1").arg(d),
            [this, d] { return d <= MonthDayCount() ? board_->ShiftText(d - 1) : QString(); },
            QStringLiteral("%1日班次").arg(d)));
    return fields;
}
