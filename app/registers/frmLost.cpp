#include "registers/frmLost.h"

#include <QAction>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <cmath>
#include <exception>

#include "ado/Connection.h"
#include "core/clsEmp.h"
#include "grid/FlexGrid.h"
#include "records/clsTrans.h"
#include "records/clsTransLost.h"
#include "registers/RegisterMessages.h"
#include "registers/SwipeListParts.h"
#include "shell/frmSql.h"
#include "shell/modExcel.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmLost.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 12;
constexpr int kIdCol = 11;
constexpr int kEmpCol = 5;
// One layout for every print and preview of this list.
const char* const kReportKey = "G_TRANSLOST";

}  // namespace

frmLost::frmLost(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::frmLost>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);

    // BTN_EDIT has no action on this list and is not shown.
    tlbMain = swipelist::MakeToolBar(this,
                                     {
                                         {"BTN_SAVE", "转存当前记录", "存", 0x2E7D32},
                                         {"BTN_DEL", "删除当前所选记录", "删", 0xC62828},
                                         swipelist::kDeleteAll,
                                         swipelist::kFind,
                                         swipelist::kRefresh,
                                         swipelist::kPrint,
                                         swipelist::kPreview,
                                         swipelist::kExcel,
                                         swipelist::kClose,
                                     },
                                     [this](const QString& key) { tlbMain_ButtonClick(key); });
    tlbMain->addWidget(ui->picMsg);

    // The Edit menu is never shown; its print item carries F9.
    mnuEdit = new QMenu(QStringLiteral("Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* print = mnuEdit->addAction(QStringLiteral("打印(&P)\tF9"));
    print->setObjectName(QStringLiteral("mnuEditPrint"));
    connect(print, &QAction::triggered, this, [this] { PrintList(false); });

    cmDialog = new QFileDialog(ui->fraList);
    cmDialog->setObjectName(QStringLiteral("cmDialog"));

    connect(ui->msfGrid, &grid::FlexGrid::MouseDown, this, [this](Qt::MouseButton, auto, int, int y) {
        // The view counts the data rows from 0; the fixed row is its header.
        const int viewRow = ui->msfGrid->rowAt(ui::TwipsToPixels(y));
        mouseRow_ = viewRow < 0 ? -1 : viewRow + ui->msfGrid->FixedRows();
    });
    connect(ui->msfGrid, &grid::FlexGrid::DblClick, this, [this] { OpenEditBox(); });
    swipelist::WatchKeys(this, this);
    Form_Load();
}

frmLost::~frmLost() = default;

void frmLost::Form_Load() {
    setWindowTitle(ResText(1250, QStringLiteral("异常刷卡记录")));
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraList, ui::kLightGrey);
    swipelist::ArrangeControls(this, tlbMain, ui->fraBar, ui->fraList, ui->msfGrid);
    InitGrid();
    ui->txtEdit->hide();
    ui->lblMsg->clear();
    ui->lblCount->setText(QStringLiteral("0"));
}

void frmLost::InitGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetGridStyle(g, false);
    SetGridSelColors(g);
    g->SetRows(g->FixedRows());
    g->SetCols(kCols);
    g->SetRowHeightMin(300);
    g->SetFormatString(ResText(
        1251, QStringLiteral("^提取时间        |<错误原因     |^卡号    |^刷卡日期  |^刷卡时间 "
                             "|^员工编号 |<员工姓名 |<部门     |^班次 |^考勤机地址|<考勤机名称 |ID")));
    g->SetColWidth(kIdCol, 0);
}

void frmLost::ShowCount() {
    const grid::FlexGrid* g = ui->msfGrid;
    ui->lblCount->setText(QString::number(g->Rows() - g->FixedRows()));
}

void frmLost::RefreshAll() {
    if (!regmsg::ConfirmShowAll()) return;
    ui->txtEdit->hide();
    ui->lblMsg->clear();
    int32_t count = 0;
    SearchToGrid(QK_TRANSLOST, QStringLiteral(" 1=1 "), ui->msfGrid, count);
    ui->lblCount->setText(QString::number(count));
}

void frmLost::FindRecords() {
    frmSql dialog(this);
    dialog.QueryKind = QK_TRANSLOST;
    dialog.exec();
    if (!dialog.IsExecuted) return;
    ui->txtEdit->hide();
    ui->lblMsg->setText(dialog.OutConditionSql());
    int32_t count = static_cast<int32_t>(vb::Val(ui->lblCount->text()));
    dialog.ExecSql(ui->msfGrid, count);
    ui->lblCount->setText(QString::number(count));
}

bool frmLost::HasRecord() const {
    return swipelist::HasRecord(ui->msfGrid, kIdCol);
}

void frmLost::RemoveRow(int row) {
    grid::FlexGrid* g = ui->msfGrid;
    if (g->Rows() == g->FixedRows() + 1)
        g->SetRows(g->FixedRows());
    else
        g->RemoveItem(row);
}

// ---- Typing an employee id into a row ----

void frmLost::OpenEditBox() {
    grid::FlexGrid* g = ui->msfGrid;
    if (g->Rows() <= g->FixedRows() || mouseRow_ < g->FixedRows() || g->Row() < g->FixedRows()) return;
    g->SetCol(kEmpCol);
    OldEmpID = g->TextMatrix(g->Row(), kEmpCol).trimmed();
    PlaceTextOnCell(g, ui->txtEdit);
}

void frmLost::CommitEdit() {
    grid::FlexGrid* g = ui->msfGrid;
    if (ui->txtEdit->isVisible()) ui->txtEdit->hide();
    const QString id = ui->txtEdit->text().trimmed();
    if (id == OldEmpID) return;
    const int row = g->Row();
    if (row < g->FixedRows() || row >= g->Rows()) return;
    try {
        clsEmp emp;
        emp.HConnect(gConn.get());
        emp.FKey(id);
        QString err;
        if (!id.isEmpty() && emp.DoSearch(err, 0) == DB_SELOK) {
            g->SetTextMatrix(row, kEmpCol, id);
            g->SetTextMatrix(row, 2, emp.FCardID());
            g->SetTextMatrix(row, 6, emp.FName());
            g->SetTextMatrix(row, 7, emp.FDept());
        } else {
            for (int c : {kEmpCol, 2, 6, 7}) g->SetTextMatrix(row, c, QString());
        }
    } catch (const std::exception&) {
        // A failed look-up changes nothing and says nothing.
    }
    // The next commit compares with what the row holds now.
    OldEmpID = g->TextMatrix(row, kEmpCol).trimmed();
}

// ---- Re-filing ----

bool frmLost::RefileCurrentRow() {
    grid::FlexGrid* g = ui->msfGrid;
    const int row = g->Row();
    if (!HasRecord() || row < g->FixedRows() || row >= g->Rows()) return false;
    auto cell = [&](int c) { return g->TextMatrix(row, c).trimmed(); };
    if (cell(kEmpCol).isEmpty()) {
        ui::MsgBox(QStringLiteral("员工库中没有该员工！"), ui::vbInformation, ui::DefaultTitle());
        return false;
    }
    const QString failed = ResText(1, QStringLiteral("保存未成功！"));
    try {
        clsTrans trans;
        trans.HConnect(gConn.get());
        trans.FCardID(cell(2));
        trans.FDcuID(cell(9));
        trans.FDoor(cell(10));
        trans.FEmpID(cell(kEmpCol));
        trans.FName(cell(6));
        trans.FDept(cell(7));
        const double flag = std::nearbyint(vb::Val(g->TextMatrix(row, 8)));
        if (flag < 0 || flag > 255) throw vb::Overflow();
        trans.FFlag(static_cast<uint8_t>(flag));
        trans.FDate(cell(3));
        trans.FTime(cell(4));
        trans.FIsEnter(1);
        trans.FIsExit(0);
        trans.FIsKQ(1);

        // Filed and taken off the rejected swipes together, or not at all.
        ado::Transaction work(*gConn);
        QString err;
        if (trans.Add(err, 0) != DB_ADDOK) {
            ui::MsgBox(failed + gDoubleCrLf, ui::vbInformation, windowTitle());
            return false;
        }
        clsTransLost lost;
        lost.HConnect(gConn.get());
        if (DeleteStored(lost, row, false) != DB_DELOK) return false;
        work.Commit();
        RemoveRow(row);
        ShowCount();
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(failed + gDoubleCrLf + regmsg::ErrorText(e), ui::vbInformation, windowTitle());
        return false;
    }
}

// ---- Deleting ----

eDB_RESULT frmLost::DeleteStored(clsTransLost& lost, int row, bool IsAll) {
    lost.FID(static_cast<int32_t>(vb::Val(ui->msfGrid->TextMatrix(row, kIdCol))));
    QString err;
    const eDB_RESULT r = lost.Delete(err, 0);
    if (r != DB_DELOK) regmsg::SayNotDeleted(r, err, !IsAll);
    return r;
}

void frmLost::DeleteRecords(bool IsAll) {
    const grid::FlexGrid* g = ui->msfGrid;
    if (g->Rows() <= g->FixedRows()) return;
    if (!regmsg::ConfirmDelete(IsAll)) return;
    ui->txtEdit->hide();
    if (DeleteRows(IsAll)) ShowCount();
}

bool frmLost::DeleteRows(bool IsAll) {
    grid::FlexGrid* g = ui->msfGrid;
    try {
        clsTransLost lost;
        lost.HConnect(gConn.get());
        int low = g->FixedRows(), high = g->Rows() - 1;
        if (!IsAll) swipelist::SelectedRows(g, low, high);
        // Last row first, so that removing a row leaves the numbers of the rows still to come.
        for (int row = high; row >= low; --row) {
            if (DeleteStored(lost, row, IsAll) == DB_DELOK) RemoveRow(row);
        }
        return true;
    } catch (const std::exception& e) {
        regmsg::SayDeleteFailed(e);
        return false;
    }
}

void frmLost::PrintList(bool printAtOnce) {
    PrintGrid(QString::fromLatin1(kReportKey), IniFilePath(), ui->msfGrid, printAtOnce);
}

void frmLost::tlbMain_ButtonClick(const QString& key) {
    const QString k = key.trimmed();
    // The toolbar takes no focus, so an id still being typed is committed here first: re-filing must see
    // the employee the box shows.
    if (ui->txtEdit->isVisible()) CommitEdit();
    if (k == QLatin1String("BTN_SAVE"))
        RefileCurrentRow();
    else if (k == QLatin1String("BTN_DEL"))
        DeleteRecords(false);
    else if (k == QLatin1String("BTN_DELALL"))
        DeleteRecords(true);
    else if (k == QLatin1String("BTN_FIND"))
        FindRecords();
    else if (k == QLatin1String("BTN_REFRESH"))
        RefreshAll();
    else if (k == QLatin1String("BTN_PRINT"))
        PrintList(true);
    else if (k == QLatin1String("BTN_PREVIEW"))
        PrintList(false);
    else if (k == QLatin1String("BTN_EXCEL")) {
        if (HasRecord()) ExportGridToExcel(ui->msfGrid, cmDialog, true, true);
    } else if (k == QLatin1String("BTN_CLOSE"))
        close();
}

bool frmLost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->txtEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            grid::FlexGrid* g = ui->msfGrid;
            switch (ui::KeyCode(key)) {
                case 13:
                    ui->txtEdit->hide();
                    g->setFocus();
                    CommitEdit();
                    return true;
                case 38:  // Up: the row above becomes current; the box stays where it is
                    if (g->Row() > g->FixedRows()) g->SetRow(g->Row() - 1);
                    return true;
                case 40:  // Down
                    if (g->Row() < g->Rows() - 1) g->SetRow(g->Row() + 1);
                    return true;
                case 120:
                    PrintList(false);
                    return true;
                default:
                    return false;
            }
        }
        if (event->type() == QEvent::FocusOut && ui->txtEdit->isVisible()) CommitEdit();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (ui::KeyCode(static_cast<QKeyEvent*>(event)) == 120) {
            PrintList(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
