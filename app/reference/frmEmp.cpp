/*
 * Lists employee records in an 18-column grid through RecordList over clsEmp and frmEmpE, with
 * search, refresh, print, preview and spreadsheet buttons. RowValues and the editor's saves both
 * render the two yes/no columns through Flag, and HandOverRow reads them back by comparing with
 * the check mark. Search picks an employee with frmEmpL and selects the row whose stored key
 * matches. The count label is filled on the first show and again after each refresh.
 */
#include "reference/frmEmp.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include "shell/frmEmpL.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 18;
const QString kCheck = QStringLiteral("√");

ListForm::Setup EmployeeSetup() {
    ListForm::Setup s;
    s.captionId = 601;
    s.formatId = 600;
    s.cols = kCols;
    s.reportKey = QStringLiteral("G_EMP");
    s.keys =
        ListForm::KeyAdd | ListForm::KeyPrint | ListForm::KeyEdit | ListForm::KeyDelete | ListForm::KeySearch;
    s.buttons = {QStringLiteral("BTN_ADD"),     QStringLiteral("BTN_EDIT"),    QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_FIND"),    QStringLiteral("BTN_REFRESH"), QStringLiteral("BTN_PRINT"),
                 QStringLiteral("BTN_PREVIEW"), QStringLiteral("BTN_EXCEL"),   QStringLiteral("BTN_CLOSE")};
    return s;
}

// Nonzero gives the check mark and 0 an empty cell; HandOverRow turns the mark back into 1 and
// anything else into 0.
QString Flag(int value) {
    return value != 0 ? kCheck : QString();
}

}  // namespace

frmEmp::frmEmp(QWidget* parent) : RecordList(EmployeeSetup(), parent) {
    setObjectName(QStringLiteral("frmEmp"));
    lblCount->setText(QStringLiteral("0"));
    ShowCountLabels(true);
    const char* tips[][2] = {{"BTN_ADD", "新增员工记录"},
                             {"BTN_EDIT", "编辑记录"},
                             {"BTN_DEL", "删除当前所选记录"},
                             {"BTN_FIND", "查找"},
                             {"BTN_REFRESH", "刷新"},
                             {"BTN_PRINT", "打印"},
                             {"BTN_PREVIEW", "预览"},
                             {"BTN_EXCEL", "输出到Excel文件中"},
                             {"BTN_CLOSE", "关闭"}};
    // Each tip goes to the toolbar action named by its key; a key with no action is skipped.
    for (const auto& [key, tip] : tips)
        if (auto* a = tlbMain->findChild<QAction*>(QString::fromLatin1(key)))
            a->setToolTip(QString::fromUtf8(tip));
    if (auto* look = mnuEdit->findChild<QAction*>(QStringLiteral("mnuEditLook")))
        look->setText(QStringLiteral("查找(&K)...\tF8"));
    if (auto* print = mnuEdit->findChild<QAction*>(QStringLiteral("mnuEditPrint")))
        print->setText(QStringLiteral("打印(&P)\tF9"));
    QAction* preview = mnuEdit->addAction(QStringLiteral("预览(&V)"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    ui::Connect(preview, &QAction::triggered, this, [this] { mnuPreview_Click(); });
}

void frmEmp::showEvent(QShowEvent* e) try {
    RecordList::showEvent(e);
    // Counted once, after the base show has run, so the count reflects the grid as it stands on
    // the first showing; the try block keeps any exception inside the event handler.
    if (!counted_) {
        counted_ = true;
        CountLoaded();
    }
} catch (...) {
    ui::TellUnhandled();
}

// Replaces the plain reload so the count label follows the new rows.
void frmEmp::RefreshAll() {
    LoadList();
    CountLoaded();
}

void frmEmp::CountLoaded() {
    // With one fixed row and 11 rows, 10 is shown; with no data rows the label keeps its text, "0"
    // from the constructor or the last count.
    const int rows = msfGrid->Rows() - msfGrid->FixedRows();
    if (rows > 0) lblCount->setText(QString::number(rows));
}

void frmEmp::mnuPreview_Click() {
    PrintList(false);
}

QStringList frmEmp::RowValues(clsEmp& e) {
    return {e.FEmpID(),
            e.FName(),
            e.FSpell(),
            e.FDept(),
            e.FSex(),
            e.FCardID(),
            Flag(e.FIsKQ()),
            e.FShift(),
            e.FWork(),
            e.FDegree(),
            e.FJoinDate(),
            e.FIDCard(),
            e.FTel(),
            e.FPostCode(),
            e.FAddr(),
            e.FPhoto(),
            Flag(e.FIsRatifier()),
            e.FNote()};
}

void frmEmp::SetKey(clsEmp& e, int row) {
    e.FKey(RowKey(row));
}

void frmEmp::HandOverRow(frmEmpE& e, int row) {
    auto cell = [&](int c) { return vb::Trim(msfGrid->TextMatrix(row, c)); };
    // The key comes from RowKey, as stored, not from the trimmed cell; every other cell is
    // trimmed.
    e.mIN_EMPID = RowKey(row);
    e.mIN_NAME = cell(1);
    e.mIN_SPELL = cell(2);
    e.mIN_DEPT = cell(3);
    e.mIN_SEX = cell(4);
    e.mIN_CARDID = cell(5);
    e.mIN_IDCARD = cell(11);
    e.mIN_ISKQ = cell(6) == kCheck ? 1 : 0;
    e.mIN_ROSTCODE = cell(7);
    e.mIN_WORK = cell(8);
    e.mIN_DEGREE = cell(9);
    e.mIN_JOINDATE = cell(10);
    e.mIN_TEL = cell(12);
    e.mIN_POSTCODE = cell(13);
    e.mIN_ADDR = cell(14);
    e.mIN_PHOTO = cell(15);
    e.mIN_ISRATIFIER = cell(16) == kCheck ? 1 : 0;
    e.mIN_NOTE = cell(17);
}

void frmEmp::eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& v) {
    // A report with fewer than 18 values is dropped. Values 0–5 and 12–17 keep their columns,
    // value 7 becomes column 6's flag, values 8–11 move into columns 7–10, and value 6 goes to
    // column 11.
    if (v.size() < 18) return;
    auto s = [&](int i) { return v[i].toString(); };
    // The editor reports the identity-card number eighth; the grid shows it in column 11.
    const QVariantList cells = {
        s(0),  s(1), s(2),  s(3),  s(4),  s(5),  Flag(v[7].toInt()),  s(8), s(9), s(10),
        s(11), s(6), s(12), s(13), s(14), s(15), Flag(v[16].toInt()), s(17)};
    RecordList::eFRMEDIT_EForEdit(IsEdit, cells);
}

void frmEmp::Search() {
    if (!frmEmpL::Pick()) return;
    // The picker hands back the number as stored, and each row keeps its own: 'E06 ' is not 'E06'.
    const QString id = frmEmpL::RetEmpID;
    // Only data rows are searched; when no row holds the key, the selection stays as it was. The
    // found row is scrolled to the top and selected across all columns.
    for (int r = msfGrid->FixedRows(); r < msfGrid->Rows(); ++r) {
        if (RowKey(r) != id) continue;
        msfGrid->SetTopRow(r);
        msfGrid->SetRow(r);
        msfGrid->SetCol(0);
        msfGrid->SetRowSel(r);
        msfGrid->SetColSel(msfGrid->Cols() - 1);
        return;
    }
}
