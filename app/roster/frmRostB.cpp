#include "roster/frmRostB.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <exception>
#include <stdexcept>

#include "ado/JetSql.h"
#include "core/mdlConst.h"
#include "records/IdBatch.h"
#include "records/RowBlock.h"
#include "reference/StoredRecord.h"
#include "roster/modRoster.h"
#include "shell/frmSql.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 41;
// Hidden columns that carry the stored values for the editor.
constexpr int kColNum = 36;
constexpr int kColType = 37;
constexpr int kColDept = 38;
constexpr int kColEmp = 39;
constexpr int kColRostCode = 40;

ListForm::Setup RosterListSetup() {
    ListForm::Setup s;
    s.captionId = 950;
    s.formatId = 951;
    s.cols = kCols;
    s.reportKey = QStringLiteral("G_PLAN");
    s.keys =
        ListForm::KeyAdd | ListForm::KeyPrint | ListForm::KeyEdit | ListForm::KeyDelete | ListForm::KeySearch;
    s.buttons = {QStringLiteral("BTN_ADD"),   QStringLiteral("BTN_EDIT"),  QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_FIND"),  QStringLiteral("BTN_PRINT"), QStringLiteral("BTN_PREVIEW"),
                 QStringLiteral("BTN_EXCEL"), QStringLiteral("BTN_CLOSE")};
    s.lastColumnFills = false;
    return s;
}

int32_t NumberOfCell(const QString& text) {
    try {
        return vb::CLng(vb::Val(vb::Trim(text)));
    } catch (const std::exception&) {
        return 0;
    }
}

// Whether a roster number cell holds a number beyond the 32 bits the roster editor takes (another
// program's row): such a roster is never read as roster 0.
bool BeyondEditor(const QString& text) {
    const int64_t n = RecordIdOf(text);
    return n != static_cast<int32_t>(n);
}

}  // namespace

frmRostB::frmRostB(QWidget* parent) : RecordList(RosterListSetup(), parent) {
    setObjectName(QStringLiteral("frmRostB"));
    // The status band shows the number of rows listed: the month's at first, then the last search's.
    lblCount->setText(QStringLiteral("0"));
    ShowCountLabels(true);
    const QString tips[][2] = {{"BTN_ADD", "新增排班记录"},
                               {"BTN_EDIT", "编辑记录"},
                               {"BTN_DEL", "删除当前所选记录"},
                               {"BTN_FIND", "查找"},
                               {"BTN_PRINT", "打印"},
                               {"BTN_PREVIEW", "预览"},
                               {"BTN_EXCEL", "输出到Excel文件中"},
                               {"BTN_CLOSE", "关闭"}};
    for (const auto& [key, tip] : tips)
        if (auto* a = tlbMain->findChild<QAction*>(key)) a->setToolTip(tip);
    QAction* preview = mnuEdit->addAction(QStringLiteral("预览(&V)"));
    preview->setObjectName(QStringLiteral("mnuPreview"));
    ui::Connect(preview, &QAction::triggered, this, [this] { PrintList(false); });
}

void frmRostB::showEvent(QShowEvent* e) try {
    RecordList::showEvent(e);
    // The frame's own load addresses roster number 0, which no roster has; the month's rosters come with
    // the names of their department, employee and rotation code from the roster search.
    if (!monthLoaded_) {
        monthLoaded_ = true;
        // The header names 37 columns; the last four carry the stored scope values, all five for the
        // editor only.
        msfGrid->SetCols(kCols);
        for (int c = kColNum; c <= kColRostCode; ++c) msfGrid->SetColWidth(c, 0);
        LoadMonth();
    }
} catch (...) {
    ui::TellUnhandled();
}

void frmRostB::LoadMonth() {
    msfGrid->SetRows(msfGrid->FixedRows());
    clsRoster roster;
    int32_t count = 0;
    QString text;
    // A failed load is told; the list shows only its header.
    TakeUnreadCells();  // what an earlier read noted was told then, or not at all
    const QString failure = FailedRead([&] {
        roster.HConnect(gConn.get());
        // With the month's rosters, those whose month cannot be read: they may be of this month, and are
        // named (and can be deleted) rather than left out without a word.
        text = roster.ExeSearch(QStringLiteral("A.FSCL_MONTH=") + ado::Quote(roster::CurrentMonthText()) +
                                    QStringLiteral(" OR ") +
                                    clsRoster::MonthUnreadable(QStringLiteral("A.FSCL_MONTH")),
                                count, QString());
        return !text.isEmpty();
    });
    if (!failure.isEmpty()) {
        ShowCount(true);
        ShowReadFailure(failure);
        return;
    }
    if (!text.isEmpty()) {
        int32_t rows = count + msfGrid->FixedRows();
        int16_t cols = kCols;
        FillGridFromClip(msfGrid, text, rows, cols);
    }
    ShowCount(true);
    TellUnreadRows(TakeUnreadCells());
}

void frmRostB::FindRecords() {
    frmSql dlg(this);
    dlg.QueryKind = QK_ROSTER;
    dlg.exec();
    if (!dlg.IsExecuted) return;
    // Without a condition the grid keeps its rows, and the count goes on saying how many; a failed search
    // (told) keeps the list and its condition line as they were.
    int32_t count = static_cast<int32_t>(vb::Val(lblCount->text()));
    if (!dlg.ExecSql(msfGrid, count)) return;
    lblMsg->setText(dlg.OutConditionSql());
    lblCount->setText(QString::number(count));
}

QStringList frmRostB::RowValues(clsRoster&) {
    return {};  // the frame's load finds no row (see showEvent)
}

void frmRostB::SetKey(clsRoster& r, int row) {
    const QString number = msfGrid->TextMatrix(row, kColNum);
    if (BeyondEditor(number))
        r.KeyAsStored(QStringLiteral("ROSTER_NUM"), static_cast<qlonglong>(RecordIdOf(number)));
    else
        r.FKey(NumberOfCell(number));
}

void frmRostB::HandOverRow(frmRoster& e, int row) {
    const QString number = msfGrid->TextMatrix(row, kColNum);
    if (BeyondEditor(number)) {
        stored::TellUnreadKey(QStringLiteral("编号"), vb::Trim(number), QStringLiteral("溢出（ROSTER_NUM）"),
                              windowTitle());
        throw std::runtime_error("roster number beyond the editor");
    }
    e.mIN_ROSTERID = NumberOfCell(number);
    e.mIN_FSCLMONTH = vb::Trim(msfGrid->TextMatrix(row, 0));
    e.mIN_ROSTTYPE = vb::Trim(msfGrid->TextMatrix(row, kColType));
    e.mIN_DEPTID = vb::Trim(msfGrid->TextMatrix(row, kColDept));
    e.mIN_EMPID = vb::Trim(msfGrid->TextMatrix(row, kColEmp));
    e.mIN_ROSTCODE = vb::Trim(msfGrid->TextMatrix(row, kColRostCode));
}

// The editor's values (month, type, rotation-code id, department id, employee id, number, 31 days, the three
// names) in the grid's columns.
void frmRostB::eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& v) {
    if (v.size() < 40) return;
    QStringList cells;
    cells << v[0].toString() << roster::RostTypeText(v[1].toString()) << v[38].toString() << v[39].toString()
          << v[37].toString();
    for (int d = 0; d < 31; ++d) cells << v[6 + d].toString();
    const int32_t number = static_cast<int32_t>(v[5].toLongLong());
    cells << QString::number(number) << v[1].toString() << v[3].toString() << v[4].toString()
          << v[2].toString();
    QVariantList values;
    for (const QString& c : cells) values << c;
    // A saved roster goes into the row of its number, whichever row is current: a new roster that overwrote
    // a stored one comes back as a modification. A roster the grid does not show is appended.
    if (IsEdit) {
        int row = -1;
        for (int r = msfGrid->FixedRows(); r < msfGrid->Rows() && row < 0; ++r)
            if (NumberOfCell(msfGrid->TextMatrix(r, kColNum)) == number) row = r;
        if (row < 0) {
            RecordList::eFRMEDIT_EForEdit(false, values);
            return;
        }
        msfGrid->SetRow(row);
    }
    RecordList::eFRMEDIT_EForEdit(IsEdit, values);
}
