/*
 * Shows the daily attendance records in a grid run by CalcListWindow, which the constructor sets
 * up once through a Setup passed to Init. After each fill and each shown row, the type cell of a
 * row is coloured orange when it holds the absent text and cyan when it holds the abnormal text;
 * both texts are loaded from resources on the first pass. Opening a row creates an frmKQE that
 * reads the stored record by the id in column 23. Each save that editor makes comes back to
 * eFRMEDIT_EForEdit, which rewrites the row's cells and colours its type cell again.
 */
#include "calc/frmKQ.h"

#include <exception>

#include "records/IdBatch.h"
#include "records/clsKQ.h"
#include "shell/frmMain.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/ResString.h"
#include "ui_frmKQ.h"
#include "vbrt/Vb.h"

namespace {
// Column 5 holds the attendance type and column 23 the record id, the sixth and last entries of
// the format string.
constexpr int kTypeCol = 5;
constexpr int kIdCol = 23;
// Type cell backgrounds: orange for the absent type, cyan for the abnormal type, white to reset a
// cell that matches neither any more.
constexpr uint32_t kOrange = ui::RGB(255, 192, 128);
constexpr uint32_t kCyan = ui::RGB(0, 255, 255);
constexpr uint32_t kWhite = ui::RGB(255, 255, 255);
}  // namespace

frmKQ::frmKQ(QWidget* parent) : CalcListWindow(parent), ui(std::make_unique<Ui::frmKQ>()) {
    ui->setupUi(this);
    setWindowTitle(ResText(1351, QStringLiteral("考勤明细表")));
    Setup s;
    s.kind = QK_KQ;
    s.table = "T_KQ";
    // The format string has 24 entries, one for each column.
    s.cols = 24;
    s.idCol = kIdCol;
    s.format = ResText(
        1350, QStringLiteral(
                  "<部门       |^员工编号 |<姓名      |<班次      |^日期       |<考勤类型    |^上班1   "
                  "|^下班1  |^上班2   |^下班2  |^上班3   |^下班3  |^加班上班|^加班下班|^外勤否|^上班小时|"
                  "^加班小时|^请假小时|^迟到次数|^迟到分钟|^早退次数|^早退分钟|<备注          |id"));
    s.mergeCols = {0, 1, 2};
    s.reportKey = QStringLiteral("G_KAOQIN");
    s.calcWindow = QStringLiteral("frmCalLi");
    s.calcTip = QStringLiteral("计算考勤明细");
    s.editTip = QStringLiteral("编辑记录");
    // Columns 15, 16 and 17 take F_SBSJ, F_JBHours and F_QJSJ, in that order; eFRMEDIT_EForEdit
    // writes the same columns from SBSJ, JBHours and QJSJ.
    s.hourCols = {15, 16, 17};
    s.hourColumns = {"F_SBSJ", "F_JBHours", "F_QJSJ"};
    s.dated = true;
    s.shownCols = {{"F_Dept", 0},  {"F_EmpID", 1},  {"F_Name", 2}, {"F_KQType", 5}, {"F_In1", 6},
                   {"F_Out1", 7},  {"F_In2", 8},    {"F_Out2", 9}, {"F_In3", 10},   {"F_Out3", 11},
                   {"F_ZLIn", 12}, {"F_ZLOut", 13}, {"F_Note", 22}};
    // Columns 18 to 21 are the count and minute columns that eFRMEDIT_EForEdit fills through
    // NumOrEmpty; column 14 is the one it fills with 是 or leaves empty.
    s.nonZeroCols = {{"F_CDNum", 18}, {"F_CDMinute", 19}, {"F_ZTNum", 20}, {"F_ZTMinute", 21}};
    s.flagCols = {{"F_IsWQ", 14}};
    // Columns 1 and 4 are the employee number and the date.
    s.keyCols = {1, 4};
    Init(s, ui->msfGrid, ui->fraBar, ui->fraList, ui->lblCount, ui->lblMsg);
}

frmKQ::~frmKQ() = default;

// When whiteOtherwise is false, a type that is neither absent nor abnormal leaves the cell
// untouched, so the bulk pass paints only the cells that need a colour. When it is true, such a
// cell is reset to white; this is needed when an edited row's type has moved away from absent or
// abnormal.
void frmKQ::ColourTypeCell(int row, const QString& type, bool whiteOtherwise) {
    grid::FlexGrid* g = Grid();
    uint32_t colour = kWhite;
    if (type == absent_)
        colour = kOrange;
    else if (type == abnormal_)
        colour = kCyan;
    else if (!whiteOtherwise)
        return;
    // The colour goes to the current cell; the user's choice (or that no row is chosen) stays as it was.
    const int row0 = g->Row(), col0 = g->Col(), rowSel0 = g->RowSel(), colSel0 = g->ColSel();
    const bool none = g->NothingChosen();
    g->SetRow(row);
    g->SetCol(kTypeCol);
    g->SetCellBackColor(colour);
    // If nothing was chosen before, the grid is put back to no selection instead of being left on
    // the cell just coloured.
    if (none) {
        g->SelectNone();
        return;
    }
    // Row and Col are restored before RowSel and ColSel, because moving the current cell may
    // change the selection extent.
    g->SetRow(row0);
    g->SetCol(col0);
    g->SetRowSel(rowSel0);
    g->SetColSel(colSel0);
}

void frmKQ::ColourTypeCells() {
    // The texts are reloaded on every full pass. AfterRowShown starts a full pass when absent_ is
    // still empty.
    absent_ = ui::LoadResString(112);
    abnormal_ = ui::LoadResString(116);
    grid::FlexGrid* g = Grid();
    g->SetRedraw(false);
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        // Every 256 rows (r = 256, 512, …) the window is kept painted during a long pass while
        // redraw is off.
        if ((r & 255) == 0) ui::KeepPainted();
        ColourTypeCell(r, vb::Trim(g->TextMatrix(r, kTypeCol)), false);
    }
    g->SetRedraw(true);
}

void frmKQ::AfterRowShown(int row) {
    if (absent_.isEmpty()) ColourTypeCells();
    ColourTypeCell(row, vb::Trim(Grid()->TextMatrix(row, kTypeCol)), true);
}

void frmKQ::OpenEditor(int row) {
    // Owned by the main window, not the list: closing the list leaves an open editor open.
    auto* e = new frmKQE(MainWindow());
    // This makes SaveRecord emit EForEdit, so the editor's saves reach this list.
    e->IsRaiseEvent = true;
    // The editor shows the stored record, not the row's cells; what it cannot take it tells.
    e->ID = RecordIdOf(Grid()->TextMatrix(row, kIdCol));
    // When ReadStored fails, the editor is deleted without ever being shown.
    if (!e->ReadStored()) {
        delete e;
        return;
    }
    // Every open editor stays hooked to the list: each save rewrites its own row, found by the record's id.
    eFRMEDIT = e;
    ui::Connect(e, &frmKQE::EForEdit, this, &frmKQ::eFRMEDIT_EForEdit);
    e->show();
    e->raise();
}

void frmKQ::eFRMEDIT_EForEdit(const KQEditValues& v) {
    const int row = RowOfId(v.ID);
    // A save whose id is no longer in the grid is dropped.
    if (row < 0) return;
    grid::FlexGrid* g = Grid();
    g->SetTextMatrix(row, kTypeCol, v.KQType);
    g->SetTextMatrix(row, 14, v.IsWQ != 0 ? QStringLiteral("是") : QString());
    g->SetTextMatrix(row, 18, NumOrEmpty(v.CDNum));
    g->SetTextMatrix(row, 19, NumOrEmpty(v.CDMinute));
    g->SetTextMatrix(row, 20, NumOrEmpty(v.ZTNum));
    g->SetTextMatrix(row, 21, NumOrEmpty(v.ZTMinute));
    SetHourCell(row, 15, v.SBSJ);
    SetHourCell(row, 16, v.JBHours);
    SetHourCell(row, 17, v.QJSJ);
    // Times[0..7] (In1 to ZLOut) go to columns 6 to 13.
    for (int k = 0; k < 8; ++k) g->SetTextMatrix(row, 6 + k, v.Times[k]);
    g->SetTextMatrix(row, 22, v.Note);
    // The row is recoloured with whiteOtherwise set, so a type changed away from absent or
    // abnormal loses its colour.
    ColourTypeCell(row, v.KQType, true);
    ShowSavedRow(v.ID);
}
