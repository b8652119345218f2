#include "roster/frmPlanE.h"

#include <QKeyEvent>
#include <QTimer>
#include <exception>

#include "core/clsPBSet.h"
#include "roster/DayBoard.h"
#include "roster/modRoster.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmPlanE.h"
#include "vbrt/Vb.h"

namespace {
constexpr int kHeaderTop = 270;
constexpr int kCellTop = 690;
constexpr int kCaptionTwips = 405;
}  // namespace

frmPlanE::frmPlanE(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmPlanE>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    board_ = new DayBoard(ui->fraPlan, kHeaderTop, kCellTop);
    board_->InitBoard();
    connect(board_, &DayBoard::CellPressed, this, [this](int i) { CellPressed(i); });
    for (QRadioButton* opt : {ui->optWeek, ui->optMonth})
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on) MarkDirty(true);
        });
    connect(ui->txtName, &QLineEdit::textChanged, this, [this] { MarkDirty(false); });
    connect(ui->cboShift, &QComboBox::activated, this, [this] { MarkDirty(false); });
    connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(ui->cmdSaveClose, &QPushButton::clicked, this, [this] { cmdSaveClose_Click(); });
    connect(ui->cmdSaveNew, &QPushButton::clicked, this, [this] { cmdSaveNew_Click(); });
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

frmPlanE::~frmPlanE() = default;

void frmPlanE::showEvent(QShowEvent* e) {
    if (!loaded_) FormLoad();
    QDialog::showEvent(e);
}

void frmPlanE::FormLoad() {
    if (loaded_) return;
    loaded_ = true;
    isLoading_ = true;
    setWindowTitle(ResText(850, QStringLiteral("班次定义")));
    for (QWidget* w : std::initializer_list<QWidget*>{this, ui->fraContent, ui->fraType, ui->fraPlan,
                                                      ui->fraCmd, ui->optMonth, ui->optWeek, ui->chkMod})
        ui::SetBackColor(w, ui::kLightGrey);
    weekText_ = ResText(851, QStringLiteral("周"));
    monthText_ = ResText(852, QStringLiteral("月"));
    const QDate today = QDate::currentDate();
    monthDays_ = DaysInMonth(static_cast<int16_t>(today.year()), static_cast<int16_t>(today.month()));
    gMonthDays = static_cast<int16_t>(monthDays_);
    ui->cmdSaveNew->setEnabled(!mIN_ISEDIT);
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
    isDirty_ = false;
    isLoading_ = false;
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
    if (mIN_ISEDIT)
        LoadPlanCells(isWeek, n);
    else
        board_->ClearShifts(n);
    const QDate today = QDate::currentDate();
    const int firstPos = isWeek ? 0 : roster::FirstWeekdayOfMonth(today.year(), today.month());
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
        if (base.DoSearch(err, 0) != DB_SELOK) return;
        if (isWeek) {
            const QString week[] = {plan.FSun(), plan.FMon(), plan.FTue(), plan.FWed(),
                                    plan.FThu(), plan.FFri(), plan.FSat()};
            for (int i = 0; i < 7; ++i) board_->SetShift(i, week[i]);
        } else {
            const QStringList days = roster::DayTexts(plan);
            for (int i = 0; i < cellCount && i < 31; ++i) board_->SetShift(i, days.at(i));
        }
    } catch (const std::exception&) {
        // An unreadable plan leaves the cells as they are.
    }
}

void frmPlanE::MarkDirty(bool relayout) {
    if (isLoading_) return;
    isDirty_ = true;
    if (relayout) LayoutBoard();
}

void frmPlanE::CellPressed(int index) {
    board_->Select(index);
    if (ui->chkMod->isChecked()) {
        board_->SetShift(index, vb::Trim(ui->cboShift->currentText()));
        MarkDirty(false);
    }
}

bool frmPlanE::SaveRecord() {
    if (!isDirty_) return true;
    const QString title = ResText(12, QStringLiteral("系统提示"));
    const QString name = vb::Trim(ui->txtName->text());
    if (name.isEmpty()) {
        ui::MsgBox(ui->lblName->text() + ResText(55, QStringLiteral("不能为空，请输入！")), ui::vbInformation,
                   title);
        ui->txtName->setFocus();
        return false;
    }
    try {
        clsPBSet plan;
        ClsBase& base = plan;
        base.HConnect(gConn.get());
        const bool isWeek = ui->optWeek->isChecked();
        const QString type = isWeek ? weekText_ : monthText_;
        plan.FKey(mIN_ISEDIT ? mIN_NAME : name);
        QStringList week;
        for (int i = 0; i < 7; ++i) week << (isWeek ? board_->ShiftText(i) : QString());
        QStringList days;
        for (int d = 1; d <= 31; ++d)
            days << (!isWeek && d <= monthDays_ ? board_->ShiftText(d - 1) : QString());
        plan.FName(name);
        plan.FType(type);
        plan.FSun(week[0]);
        plan.FMon(week[1]);
        plan.FTue(week[2]);
        plan.FWed(week[3]);
        plan.FThu(week[4]);
        plan.FFri(week[5]);
        plan.FSat(week[6]);
        roster::SetDayTexts(plan, days);
        QString err;
        const eDB_RESULT r = mIN_ISEDIT ? base.Update(err, 0) : base.Add(err, 0);
        if (r == DB_UPDOK || r == DB_ADDOK) {
            if (mIN_ISSENDMSG) {
                PlanSaved v;
                v.Name = plan.FName();
                v.Type = plan.FType();
                v.Week = {plan.FSun(), plan.FMon(), plan.FTue(), plan.FWed(),
                          plan.FThu(), plan.FFri(), plan.FSat()};
                v.Days = roster::DayTexts(plan);
                emit EForEdit(mIN_ISEDIT, v);
            }
            return true;
        }
        if (r == DB_SQLERR) {
            ui::MsgBox(ResText(303, QStringLiteral("数据有误！")), ui::vbInformation,
                       ResText(4, QStringLiteral("保存提示")));
            ui->txtName->setFocus();
        } else if (r == DB_ADDEXIST) {
            ui::MsgBox(ResText(56, QStringLiteral("该代码已经存在，请重新输入！")), ui::vbInformation, title);
            ui->txtName->setFocus();
        } else {
            ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation,
                       ResText(4, QStringLiteral("保存提示")));
        }
    } catch (const std::exception& e) {
        ui::MsgBox(
            ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + QString::fromLocal8Bit(e.what()),
            ui::vbInformation, windowTitle());
    }
    return false;
}

void frmPlanE::ClearFields() {
    ui->txtName->clear();
    isDirty_ = false;
}

void frmPlanE::cmdClose_Click() {
    if (isDirty_) {
        const int answer = ui::MsgBox(ResText(3, QStringLiteral("数据有改变，是否保存？")),
                                      ui::vbYesNo | ui::vbQuestion, windowTitle());
        if (answer == ui::vbYes && !SaveRecord()) return;
    }
    done(QDialog::Rejected);
}

void frmPlanE::cmdSaveClose_Click() {
    if (SaveRecord()) done(QDialog::Accepted);
}

void frmPlanE::cmdSaveNew_Click() {
    if (SaveRecord()) ClearFields();
}

void frmPlanE::keyPressEvent(QKeyEvent* e) {
    switch (ui::KeyCode(e)) {
        case 27:
            cmdClose_Click();
            return;
        case 113:
            cmdSaveClose_Click();
            return;
        case 114:
            if (ui->cmdSaveNew->isEnabled()) cmdSaveNew_Click();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

bool frmPlanE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int16_t code = ui::KeyCode(ke);
        if (code == 27 || code == 113 || code == 114) {
            keyPressEvent(ke);
            return true;
        }
        const bool entry = watched == ui->txtName || watched == ui->cboShift || watched == ui->optMonth ||
                           watched == ui->optWeek || watched == ui->chkMod;
        if (code == 13 && entry) {
            EnterToTab(code);
            return true;
        }
    } else if (watched == ui->txtName && event->type() == QEvent::FocusIn) {
        QTimer::singleShot(0, ui->txtName, [this] { SelectAllText(ui->txtName); });
    }
    return QDialog::eventFilter(watched, event);
}
