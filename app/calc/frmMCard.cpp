#include "calc/frmMCard.h"

#include <QDate>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <exception>

#include "ado/Command.h"
#include "ado/Error.h"
#include "ado/Recordset.h"
#include "calc/frmMake.h"
#include "calc/modCalcForms.h"
#include "records/StoredValues.h"
#include "records/clsKQ.h"
#include "records/clsMTJ.h"
#include "shell/EmployeeBox.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPrintLayouts.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmMCard.h"
#include "vbrt/Vb.h"

namespace {
// The card's one report layout, for printing and preview alike.
const QString kReportKey = QStringLiteral("G_MCARD");
}  // namespace

frmMCard::frmMCard(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::frmMCard>()) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("考勤卡形式的个人月报表"));
    tlbMain_ = new QToolBar(this);
    tlbMain_->setObjectName(QStringLiteral("tlbMain"));
    tlbMain_->setIconSize(QSize(24, 24));
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    // The list buttons this window has no use for (edit, delete, find, refresh) are left out.
    const Button buttons[] = {{"BTN_ADD", "选择要制作考勤卡的员工", QStyle::SP_FileDialogNewFolder},
                              {"BTN_PRINT", "打印", QStyle::SP_DialogSaveButton},
                              {"BTN_PREVIEW", "预览", QStyle::SP_FileDialogInfoView},
                              {"BTN_CLOSE", "关闭", QStyle::SP_DialogCloseButton}};
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = tlbMain_->addAction(style()->standardIcon(b.icon), QString());
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        ui::Connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        if (key == QLatin1String("BTN_ADD") || key == QLatin1String("BTN_PREVIEW")) tlbMain_->addSeparator();
    }
    mnuEdit_ = new QMenu(this);
    mnuEdit_->setObjectName(QStringLiteral("mnuEdit"));
    QAction* print = mnuEdit_->addAction(QStringLiteral("打印(&P)"));
    print->setObjectName(QStringLiteral("mnuEditPrint"));
    ShowShortcut(print, QKeySequence(Qt::Key_F9));
    ui::Connect(print, &QAction::triggered, this, [this] { mnuEditPrint_Click(); });

    AttachUpDown(ui->UpDown2, ui->txtYear);
    AttachUpDown(ui->UpDown1, ui->txtMonth);
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this,
                [this] { PickEmployeeInto(ui->txtEmpID, ui->txtEmpName, ui->txtDept); });
    ui::Connect(ui->cmdGetReport, &QPushButton::clicked, this, [this] { BuildMonthCard(); });
    keys_ = new CalcFormKeys(this);
    keys_->F9Item = print;
    keys_->PickerBoxes.insert(ui->txtEmpID);
    EmployeeBox::Texts texts;
    texts.title = ResText(12, QStringLiteral("系统提示"));
    // A number whose look-up could not read its employee names nobody: the month of the one before goes.
    ui::Connect(EmployeeBox::Attach(ui->txtEmpID, ui->txtEmpName, ui->txtDept, texts), &EmployeeBox::Unread,
                this, [this] { ClearCard(); });
    keys_->PickerButton = ui->cmdSel;
    keys_->OnLeave = [](QLineEdit* box) { EmployeeBox::Of(box)->Leave(); };
    keys_->Attach();
    // A look-up may change the name alone or the number alone (two employees of one name).
    for (QLineEdit* box : {ui->txtEmpName, ui->txtYear, ui->txtMonth})
        ui::Connect(box, &QLineEdit::textChanged, this, [this] { CardFollowsBoxes(); });
    ui->txtEmpName->installEventFilter(this);

    // Form_Load
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraList, ui::kLightGrey);
    ui::SetBackColor(ui->fraSum, ui::kLightGrey);
    SetGreyBox(ui->txtEmpName);
    SetGreyBox(ui->txtDept);
    ArrangeControls();
    SetupCardGrid();
    ui->lblMsg->clear();
    ClearMonthTotals();
    const QDate today = QDate::currentDate();
    ui->txtYear->setText(QString::number(today.year()));
    ui->txtMonth->setText(QString::number(today.month()));
}

frmMCard::~frmMCard() {
    keys_->Detach();
    ui->txtEmpName->removeEventFilter(this);
}

grid::FlexGrid* frmMCard::Grid() const {
    return ui->msfGrid;
}

void frmMCard::ArrangeControls() {
    tlbMain_->setGeometry(0, 0, width(), tlbMain_->sizeHint().height());
    ui->fraBar->setGeometry(0, tlbMain_->height(), width(), 2);
}

void frmMCard::SetupCardGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetGridStyle(g, false);
    SetGridSelColors(g);
    g->SetRows(g->FixedRows());
    g->SetCols(10);
    g->SetRowHeightMin(300);
    g->SetFormatString(
        QStringLiteral("^日期    |^上班1     |^下班1      |^上班2      |^下班2     |^上班3      |^下班3     "
                       "|^加班上班  |^加班下班  |"));
    int sum = 0;
    for (int c = 0; c < 9; ++c) sum += g->ColWidth(c);
    const int width = static_cast<int>(ui::PixelsToTwips(g->width()));
    if (width - 10 > sum) g->SetColWidth(9, width - sum - 10);
}

void frmMCard::ClearMonthTotals() {
    for (QLabel* l : {ui->lblWorks, ui->lblYC, ui->lblGX, ui->lblXJ, ui->lblCC, ui->lblKG, ui->lblBJ,
                      ui->lblSJ, ui->lblOther, ui->lblQJHours, ui->lblJBP, ui->lblJBX, ui->lblJBHours,
                      ui->lblCDNum, ui->lblCDMinute, ui->lblZTNum, ui->lblZTMinute})
        l->setText(QStringLiteral("0"));
}

void frmMCard::ClearCard() {
    ui->msfGrid->SetRows(ui->msfGrid->FixedRows());
    ClearMonthTotals();
    cardFor_.clear();
    shownKey_.clear();
    shownMonth_.clear();
}

void frmMCard::CardFollowsBoxes() {
    if (cardFor_.isEmpty()) return;
    // A year or month typed over the card's (a key at a time, by the arrows): its month goes at once.
    if (BoxesMonth() != shownMonth_) {
        ClearCard();
        return;
    }
    // Typing into the number box forgets the number picked (the tag empties) but leaves the name: the card
    // stays until the box is left. A number no employee has empties the name and names nobody else: the card
    // stays too, and an action tells the number.
    const QString name = vb::Trim(ui->txtEmpName->text());
    const QString tag = BoxTag(ui->txtEmpName);
    if (name.isEmpty() || (name == cardFor_.value(1) && (tag.isEmpty() || tag == cardFor_.value(0)))) return;
    ClearCard();
}

bool frmMCard::eventFilter(QObject* watched, QEvent* event) try {
    if (watched == ui->txtEmpName && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Tag")
        CardFollowsBoxes();
    return QWidget::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

QString frmMCard::BoxesMonth() const {
    int16_t year = 0, month = 0;
    WholeInt16(ui->txtYear->text(), year);
    WholeInt16(ui->txtMonth->text(), month);
    return QString::number(year) + QLatin1Char('\n') + QString::number(month);
}

QString frmMCard::BoxesKey() const {
    return EmpIdOfBox(ui->txtEmpID, ui->txtEmpName) + QLatin1Char('\n') + BoxesMonth();
}

void frmMCard::BuildMonthCard() {
    // The card is the employee's whose number the box holds, also when a key builds it without leaving
    // the box.
    if (!EmployeeBox::TakeAll(this)) return;
    const QString title = ResText(12, QStringLiteral("系统提示"));
    const QString empId = EmpIdOfBox(ui->txtEmpID, ui->txtEmpName);
    if (empId.isEmpty()) {
        ui::MsgBox(
            ResText(450, QStringLiteral("员工编号")) + ResText(55, QStringLiteral("不能为空，请输入！")),
            ui::vbInformation, title);
        ui->txtEmpID->setFocus();
        return;
    }
    // A year or month the calendar cannot hold is refused like a missing one.
    int16_t year = 0, month = 0;
    if (!ReadCardYearMonth(ui->txtYear, ui->txtMonth, year, month)) return;
    // A day or a month total with a value that cannot be read is shown with the rest (the card shows only
    // times, which every row gives as stored) and named with its column; a total that cannot be read shows
    // no figure. Any other failed read is told and the card is not shown: a blank day would read as a day
    // without swipes, and a printed card as the employee's whole month.
    const int16_t days = DaysInMonth(year, month);
    QString text;
    QString unread;     // a failure that the reads returned but did not note on the connection
    QStringList named;  // "2026-03-05：溢出（F_CDNum）"
    int noted = 0;
    clsMTJ mtj;
    bool haveTotals = false;
    QString failure = FailedRead(&noted, [&] {
        clsKQ kq;
        kq.HConnect(gConn.get());
        for (int d = 1; d <= days; ++d) {
            kq.FEmpID(empId);
            kq.FDate(vb::FormatDate(QDate(year, month, d), QStringLiteral("yyyy-mm-dd")));
            text += QString::number(d);
            QString err;
            const eDB_RESULT r = kq.DoSearch(err, KQ_BYEMPIDANDDATE);
            if (r == DB_SELERR && kq.RowFound(r)) {
                named << kq.FDate() + QStringLiteral("：") + kq.RowError();
                ++noted;
            }
            if (kq.RowFound(r)) {
                for (const QString& t : {kq.FIn1(), kq.FOut1(), kq.FIn2(), kq.FOut2(), kq.FIn3(), kq.FOut3(),
                                         kq.FZLIn(), kq.FZLOut()})
                    text += QStringLiteral("\t") + t;
            } else if (r == DB_SELEMPTY) {
                text += QString(8, QLatin1Char('\t'));
            } else {
                unread = kq.RowError().isEmpty() ? err : kq.RowError();
                return false;
            }
            if (d < days) text += QStringLiteral("\r");
        }
        // A daily row dated another way ("2026-12-11 ", "2026-12-3", a byte after the date, none) is found
        // by no day of the card: it is named, never left to look like a day without swipes. Rows of another
        // month are not.
        ado::Command oddDays(*gConn,
                             QStringLiteral("SELECT F_Date FROM T_KQ WHERE F_EmpID=? AND %1 ORDER BY F_Date")
                                 .arg(storedvalues::NotDateSql(QStringLiteral("F_Date"))));
        oddDays.Bind(1, empId);
        for (const auto& row : oddDays.Rows()) {
            const storedvalues::Date read = storedvalues::ReadDate(row[0]);
            const QDate date = read.readsAs ? QDate::fromJulianDay(*read.readsAs) : QDate();
            if (date.isValid() && (date.year() != year || date.month() != month)) continue;
            named << (row[0].isNull() ? QStringLiteral("（没有日期）")
                                      : QStringLiteral("“%1”").arg(storedvalues::Shown(row[0]))) +
                         QStringLiteral("：不是日期（F_Date）");
        }
        // The same for a month's totals whose year or month is no such number ("2004x", 70000): the search
        // by year and month finds no row, and the card would show the month as one without statistics.
        ado::Command oddMonths(*gConn,
                               QStringLiteral("SELECT F_Year, F_Month FROM T_MTJ WHERE F_EmpID=? AND "
                                              "(typeof(F_Year)<>'integer' OR typeof(F_Month)<>'integer' "
                                              "OR F_Year NOT BETWEEN 1 AND 9999 OR F_Month NOT BETWEEN 1 "
                                              "AND 12)"));
        oddMonths.Bind(1, empId);
        for (const auto& row : oddMonths.Rows()) {
            const auto readable = [](const QVariant& v, int most) {
                return (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) &&
                       v.toLongLong() >= 1 && v.toLongLong() <= most;
            };
            const bool yearRead = readable(row[0], 9999), monthRead = readable(row[1], 12);
            if ((yearRead && row[0].toLongLong() != year) || (monthRead && row[1].toLongLong() != month))
                continue;
            QStringList columns;
            if (!yearRead) columns << QStringLiteral("F_Year");
            if (!monthRead) columns << QStringLiteral("F_Month");
            named << QStringLiteral("“%1”年“%2”月统计：不是年份或月份（%3）")
                         .arg(vb::CStr(row[0]), vb::CStr(row[1]), columns.join(QStringLiteral("、")));
        }
        mtj.HConnect(gConn.get());
        mtj.FEmpID(empId);
        mtj.FYear(year);
        mtj.FMonth(month);
        QString err;
        const eDB_RESULT r = mtj.DoSearch(err, MTJ_BYEMPIDANDDATE);
        if (r != DB_SELOK && r != DB_SELEMPTY && !mtj.RowFound(r)) {
            unread = err;
            return false;
        }
        if (r == DB_SELERR) {
            named << QStringLiteral("%1年%2月统计：").arg(year).arg(month) + mtj.RowError();
            ++noted;
        }
        haveTotals = mtj.RowFound(r);
        return true;
    });
    if (failure.isEmpty() && !unread.isEmpty()) failure = unread;
    if (!failure.isEmpty()) {
        ClearCard();
        ShowReadFailure(failure);
        return;
    }
    try {
        int32_t rows = days + 1;
        int16_t cols = 10;
        FillGridFromClip(ui->msfGrid, text, rows, cols);
        cardFor_ = QStringList{empId, vb::Trim(ui->txtEmpName->text()), vb::Trim(ui->txtDept->text()),
                               QStringLiteral("%1年%2月").arg(year).arg(month)};
        shownKey_ = BoxesKey();
        shownMonth_ = BoxesMonth();
        if (haveTotals) {
            // Hours as a clerk reads them; day counts and minutes as they are. A total that could not be
            // read shows no figure (never the 0 it was emptied to).
            struct Total {
                const char* column;
                QLabel* label;
                QString text;
            };
            const Total totals[] = {{"F_WK_Days", ui->lblWorks, PlainNumber(mtj.FWK_Days())},
                                    {"F_YC_Days", ui->lblYC, PlainNumber(mtj.FYC_Days())},
                                    {"F_GX_Days", ui->lblGX, PlainNumber(mtj.FGX_Days())},
                                    {"F_XJ_Days", ui->lblXJ, PlainNumber(mtj.FXJ_Days())},
                                    {"F_CC_Days", ui->lblCC, PlainNumber(mtj.FCC_Days())},
                                    {"F_KG_Days", ui->lblKG, PlainNumber(mtj.FKG_Days())},
                                    {"F_BJ_Days", ui->lblBJ, PlainNumber(mtj.FBJ_Days())},
                                    {"F_SJ_Days", ui->lblSJ, PlainNumber(mtj.FSJ_Days())},
                                    {"F_QT_Days", ui->lblOther, PlainNumber(mtj.FQT_Days())},
                                    {"F_QJ_Hours", ui->lblQJHours, HoursText(mtj.FQJ_Hours())},
                                    {"F_JBP_Hours", ui->lblJBP, HoursText(mtj.FJBP_Hours())},
                                    {"F_JBX_Hours", ui->lblJBX, HoursText(mtj.FJBX_Hours())},
                                    {"F_JB_Hours", ui->lblJBHours, HoursText(mtj.FJB_Hours())},
                                    {"F_CD_Num", ui->lblCDNum, PlainNumber(mtj.FCD_Num())},
                                    {"F_CD_Minute", ui->lblCDMinute, PlainNumber(mtj.FCD_Minute())},
                                    {"F_ZT_Num", ui->lblZTNum, PlainNumber(mtj.FZT_Num())},
                                    {"F_ZT_Minute", ui->lblZTMinute, PlainNumber(mtj.FZT_Minute())}};
            for (const Total& t : totals)
                t.label->setText(mtj.RowUnread().contains(QLatin1String(t.column)) ? QString() : t.text);
        } else {
            ClearMonthTotals();
        }
        if (!named.isEmpty())
            ShowReadFailure(QStringLiteral("以下考勤记录有数据无法读取，其余内容已全部列出：") +
                            QStringLiteral("\r\n") + named.join(QStringLiteral("\r\n")) + gDoubleCrLf +
                            QStringLiteral("该记录由计算生成，可重新计算或删除该记录。"));
        // Alt+E builds without leaving the box: the next number typed replaces the one just built.
        ui::SelectFocusedBox(this);
    } catch (const ado::Error& e) {
        ui::MsgBox(QStringLiteral("统计未成功!") + e.Description, ui::vbInformation, title);
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("统计未成功!") + QString::fromUtf8(e.what()), ui::vbInformation, title);
    }
}

void frmMCard::ChooseAndBuild() {
    frmMake dialog(this);
    dialog.txtEmpIDBox()->setText(ui->txtEmpID->text());
    // The employee shown is handed on as picked or looked up: his number as stored. A number typed over
    // it since goes alone, for the dialog to look up.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtEmpName"));
        name && ui->txtEmpID->text() == BoxTag(ui->txtEmpName)) {
        name->setText(ui->txtEmpName->text());
        SetBoxTag(name, BoxTag(ui->txtEmpName));
    }
    dialog.exec();
    if (!dialog.IsOK) return;
    ui->txtEmpID->setText(dialog.RetEmpID);
    ui->txtEmpName->setText(dialog.RetEmpName);
    SetBoxTag(ui->txtEmpName, dialog.RetEmpID);
    ui->txtDept->setText(dialog.RetEmpDept);
    ui->txtYear->setText(QString::number(dialog.RetYear));
    ui->txtMonth->setText(QString::number(dialog.RetMonth));
    BuildMonthCard();
}

void frmMCard::mnuEditPrint_Click() {
    PrintCard(false);
}

void frmMCard::PrintCard(bool atOnce) {
    // What is printed is the card of the employee and month the boxes hold: typed over since the card was
    // built, it is built again first, and nothing is printed when it cannot be.
    if (!EmployeeBox::TakeAll(this)) return;
    if (!vb::TrimKeyBlanks(ui->txtEmpID->text()).isEmpty() && BoxesKey() != shownKey_) {
        BuildMonthCard();
        if (BoxesKey() != shownKey_) return;
    }
    // The totals as the panel shows them, caption and value, on two lines.
    auto line = [](std::initializer_list<std::pair<QLabel*, QLabel*>> totals) {
        QStringList parts;
        for (const auto& [caption, value] : totals) parts << caption->text() + value->text();
        return parts.join(QStringLiteral("  "));
    };
    QVariantList values;
    for (int i = 0; i < 4; ++i) values << cardFor_.value(i);
    values << line({{ui->lblCapWorks, ui->lblWorks},
                    {ui->lblCapGX, ui->lblGX},
                    {ui->lblCapYC, ui->lblYC},
                    {ui->lblCapBJ, ui->lblBJ},
                    {ui->lblCapSJ, ui->lblSJ},
                    {ui->lblCapKG, ui->lblKG},
                    {ui->lblCapCC, ui->lblCC},
                    {ui->lblCapXJ, ui->lblXJ},
                    {ui->lblCapOther, ui->lblOther}});
    values << line({{ui->lblCapQJHours, ui->lblQJHours},
                    {ui->lblCapJBP, ui->lblJBP},
                    {ui->lblCapJBX, ui->lblJBX},
                    {ui->lblCapJBHours, ui->lblJBHours},
                    {ui->lblCapCDNum, ui->lblCDNum},
                    {ui->lblCapCDMinute, ui->lblCDMinute},
                    {ui->lblCapZTNum, ui->lblZTNum},
                    {ui->lblCapZTMinute, ui->lblZTMinute}});
    PrintGrid(kReportKey, IniFilePath(), ui->msfGrid, atOnce, false, false, CardPrintKeys(), values);
}

void frmMCard::ButtonClick(const QString& key) {
    const QString k = vb::Trim(key);
    if (k == QLatin1String("BTN_ADD")) ChooseAndBuild();
    if (k == QLatin1String("BTN_PRINT")) PrintCard(true);
    if (k == QLatin1String("BTN_PREVIEW")) PrintCard(false);
    if (k == QLatin1String("BTN_CLOSE")) close();
}
