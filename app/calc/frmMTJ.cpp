/*
 * Sets up the monthly statistics list by filling one Setup (table, 25 columns, their format, which
 * columns merge, hold hours, show text or non-zero numbers, and key the row) and handing it with
 * the form's controls to Init. Opening a row builds an editor on the stored record found by the
 * row's id. Each save in an editor emits EForEdit back to eFRMEDIT_EForEdit, which finds the row
 * by the same id and rewrites its day, hour, late, early-leave and note cells.
 */
#include "calc/frmMTJ.h"

#include <exception>

#include "calc/modCalcForms.h"
#include "records/IdBatch.h"
#include "records/clsMTJ.h"
#include "shell/frmMain.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "ui_frmMTJ.h"
#include "vbrt/Vb.h"

namespace {
// The last of the 25 columns ("ID" in the format) holds the record id; the setup, OpenEditor and
// the row lookup all rely on it staying there.
constexpr int kIdCol = 24;
}  // namespace

frmMTJ::frmMTJ(QWidget* parent) : CalcListWindow(parent), ui(std::make_unique<Ui::frmMTJ>()) {
    ui->setupUi(this);
    setWindowTitle(ResText(1501, QStringLiteral("月统计报表")));
    Setup s;
    s.kind = QK_MTJ;
    s.table = "T_MTJ";
    s.cols = 25;
    s.idCol = kIdCol;
    s.format = ResText(
        1500, QStringLiteral(
                  "^年   |^月  |<部门       |<员工编号|<姓名     |^正常上班|^异常出勤|^公休天数|^休假天数|"
                  "^出差天数|^旷工天数|^病假天数|^事假天数|^其他天数|^总工作小时|^请假小时|^平时加班小时|"
                  "^公休加班小时|^加班小时合计|^迟到次数|^迟到分钟|^早退次数|^早退分钟|<备注     |ID"));
    s.mergeCols = {0, 1, 2};
    s.reportKey = QStringLiteral("G_MTJ");
    s.calcWindow = QStringLiteral("frmCalSu");
    s.calcTip = QStringLiteral("生成月统计报表");
    s.editTip = QStringLiteral("编辑当前记录");
    // Columns 14 to 18 pair in order with the five hour fields below.
    s.hourCols = {14, 15, 16, 17, 18};
    s.hourColumns = {"F_WK_Hours", "F_QJ_Hours", "F_JBP_Hours", "F_JBX_Hours", "F_JB_Hours"};
    s.shownCols = {{"F_Year", 0},  {"F_Month", 1}, {"F_Dept", 2},
                   {"F_EmpID", 3}, {"F_Name", 4},  {"F_Note", 23}};
    // Columns 5 to 13 are the nine day counts and 19 to 22 the late and early-leave counts.
    s.nonZeroCols = {{"F_WK_Days", 5},   {"F_YC_Days", 6},  {"F_GX_Days", 7},    {"F_XJ_Days", 8},
                     {"F_CC_Days", 9},   {"F_KG_Days", 10}, {"F_BJ_Days", 11},   {"F_SJ_Days", 12},
                     {"F_QT_Days", 13},  {"F_CD_Num", 19},  {"F_CD_Minute", 20}, {"F_ZT_Num", 21},
                     {"F_ZT_Minute", 22}};
    // Employee number, year and month, in that order.
    s.keyCols = {3, 0, 1};
    Init(s, ui->msfGrid, ui->fraBar, ui->fraList, ui->lblCount, ui->lblMsg);
}

frmMTJ::~frmMTJ() = default;

void frmMTJ::OpenEditor(int row) {
    // Owned by the main window, not the list: closing the list leaves an open editor open.
    auto* e = new frmMTJE(MainWindow());
    e->IsRaiseEvent = true;
    // The editor shows the stored record, not the row's cells; what it cannot take it tells.
    e->ID = RecordIdOf(Grid()->TextMatrix(row, kIdCol));
    // A failed read has already told why, so the editor is dropped unshown.
    if (!e->ReadStored()) {
        delete e;
        return;
    }
    // Every open editor stays hooked to the list: each save rewrites its own row, found by the record's id.
    eFRMEDIT = e;
    ui::Connect(e, &frmMTJE::EForEdit, this, &frmMTJ::eFRMEDIT_EForEdit);
    e->show();
    e->raise();
}

void frmMTJ::eFRMEDIT_EForEdit(const MTJEditValues& v) {
    // A negative row means no row carries that id, and the grid is left as it is.
    const int row = RowOfId(v.ID);
    if (row < 0) return;
    grid::FlexGrid* g = Grid();
    // The nine day counts go to columns 5 to 13 in the editor's box order, matching the format.
    for (int i = 0; i < 9; ++i) g->SetTextMatrix(row, 5 + i, NumOrEmpty(v.Days[i]));
    for (int i = 0; i < 5; ++i) SetHourCell(row, 14 + i, v.Hours[i]);
    const int32_t late[] = {v.CD_Num, v.CD_Minute, v.ZT_Num, v.ZT_Minute};
    for (int i = 0; i < 4; ++i) g->SetTextMatrix(row, 19 + i, NumOrEmpty(late[i]));
    g->SetTextMatrix(row, 23, v.Note);
    ShowSavedRow(v.ID);
}
