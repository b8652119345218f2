/*
 * Supplies the field-work register's specifics to RegisterList: its toolbar buttons, its caption
 * and header texts from resources, how a row is deleted, and how the editor is opened.
 * DeleteRecord removes a row through clsWQ, passing the values shown in the grid. ShowEditor fills
 * frmWQinE from the row's cells, lets it refresh them from the store and shows it modally. Each
 * save the editor announces through EForEdit is turned into a PutRow.
 */
#include "registers/frmWQin.h"

#include "records/IdBatch.h"
#include "records/clsWQ.h"
#include "registers/frmWQinE.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

frmWQin::frmWQin(QWidget* parent)
    : RegisterList(parent, {
                               {"BTN_ADD", "新增一条记录", "new"},
                               {"BTN_EDIT", "编辑记录", "edit"},
                               {"BTN_DEL", "删除当前记录", "delete", true},
                               {"BTN_FIND", "查找记录", "find"},
                               {"BTN_REFRESH", "刷新所有记录", "refresh"},
                               {"BTN_PRINT", "打印", "print"},
                               {"BTN_PREVIEW", "预览", "preview", true},
                               {"BTN_EXCEL", "输出到Excel文件中", "excel", true},
                               {"BTN_CLOSE", "关闭", "close"},
                           }) {}

frmWQin::~frmWQin() = default;

QString frmWQin::ListCaption() const {
    return ResText(1001, QStringLiteral("外勤登记表"));
}

QString frmWQin::HeaderFormat() const {
    return ResText(1000, QString());
}

// The id, plus the column names and values the user saw, go to clsWQ before deleting; the result
// code and err return to the caller unchanged.
eDB_RESULT frmWQin::DeleteRecord(int64_t id, const Shown& shown, QString& err) {
    clsWQ wq;
    wq.HConnect(gConn.get());
    wq.FID(id);
    wq.ExpectShown(shown.columns, shown.values);
    return wq.Delete(err, 0);
}

void frmWQin::ShowEditor(bool modify, int row) {
    frmWQinE editor(this);
    PrepareEditor(editor);
    editor.IsEdit = modify;
    if (modify) {
        // cell trims the grid text. flag turns the text 是 into 1 and anything else, empty
        // included, into 0, matching how the EForEdit handler writes flags back.
        auto cell = [&](int c) { return vb::Trim(msfGrid->TextMatrix(row, c)); };
        auto flag = [&](int c) -> int16_t { return cell(c) == QStringLiteral("是") ? 1 : 0; };
        // Column 14 holds the record id, and columns 5 to 10 hold the six cancel flags in the
        // editor's In1…Out3 order.
        editor.RecordID = RecordIdOf(cell(14));
        editor.EmpID = cell(0);
        editor.EmpName = cell(1);
        editor.WQDate = cell(2);
        editor.TimeFr = cell(3);
        editor.TimeTo = cell(4);
        editor.Reason = cell(11);
        editor.Ratify = cell(12);
        editor.DeptName = cell(13);
        editor.CancelIn1 = flag(5);
        editor.CancelOut1 = flag(6);
        editor.CancelIn2 = flag(7);
        editor.CancelOut2 = flag(8);
        editor.CancelIn3 = flag(9);
        editor.CancelOut3 = flag(10);
        // ReadStored replaces these grid values with the stored ones; if it fails, the editor is
        // never shown.
        if (!editor.ReadStored()) return;
    }
    ui::Connect(&editor, &frmWQinE::EForEdit, this,
                [this](bool IsEdit, int64_t id, const QString& empId, const QString& empName,
                       const QString& dept, const QString& date, const QString& timeFr, const QString& timeTo,
                       const QString& reason, const QString& ratify, const frmWQinE::Flags& flags) {
                    // Rebuilds the row in grid column order: five texts, then six flags as 是 or
                    // empty, then reason, approver and department, for 14 cells. The id goes
                    // separately to PutRow.
                    QStringList cells{empId, empName, date, timeFr, timeTo};
                    for (int16_t f : flags) cells << (f != 0 ? QStringLiteral("是") : QString());
                    cells << reason << ratify << dept;
                    PutRow(IsEdit, cells, id);
                });
    editor.exec();
}
