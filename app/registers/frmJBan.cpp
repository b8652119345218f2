/*
 * A register list whose toolbar adds, edits and deletes clsJB records, plus a button that adds
 * records for a whole department. Adding and editing go through a modal frmJBanE. The editor
 * reports each saved record by a signal, and the list puts the record's cells into the grid in
 * column order. Records added by department are gathered and joined to the list together when the
 * editor signals its end.
 */
#include "registers/frmJBan.h"

#include "records/IdBatch.h"
#include "records/clsJB.h"
#include "registers/frmJBanE.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

frmJBan::frmJBan(QWidget* parent)
    : RegisterList(parent, {
                               {"BTN_ADD", "新增一条加班记录", "new"},
                               {"BTN_ADDBYDEPT", "按部门添加加班记录", "new"},
                               {"BTN_EDIT", "编辑记录", "edit"},
                               {"BTN_DEL", "删除当前记录", "delete", true},
                               {"BTN_FIND", "查找记录", "find"},
                               {"BTN_REFRESH", "刷新所有记录", "refresh"},
                               {"BTN_PRINT", "打印", "print"},
                               {"BTN_PREVIEW", "预览", "preview", true},
                               {"BTN_EXCEL", "输出到Excel文件中", "excel", true},
                               {"BTN_CLOSE", "关闭", "close"},
                           }) {}

frmJBan::~frmJBan() = default;

QString frmJBan::ListCaption() const {
    return ResText(501, QStringLiteral("加班登记表"));
}

QString frmJBan::HeaderFormat() const {
    return ResText(500, QString());
}

// Uses a fresh record on the process connection and gives it the id and the columns and values the
// grid showed before calling Delete.
eDB_RESULT frmJBan::DeleteRecord(int64_t id, const Shown& shown, QString& err) {
    clsJB jb;
    jb.HConnect(gConn.get());
    jb.FID(id);
    jb.ExpectShown(shown.columns, shown.values);
    return jb.Delete(err, 0);
}

// Only the department button is handled here; any other key does nothing in this method.
void frmJBan::OwnButton(const QString& key) {
    if (key == QLatin1String("BTN_ADDBYDEPT")) OpenDeptEditor();
}

void frmJBan::OpenDeptEditor() {
    frmJBanE editor(this);
    editor.IsEdit = false;
    editor.IsByDept = true;
    RunEditor(editor);
}

// Columns 0 to 9 fill the editor and column 11 holds the record id. KQCheck becomes 1 only when
// column 4 holds the text the edit signal writes for a non-zero check. If the stored record cannot
// be read, the editor is not opened.
void frmJBan::ShowEditor(bool modify, int row) {
    frmJBanE editor(this);
    editor.IsEdit = modify;
    editor.IsByDept = false;
    if (modify) {
        auto cell = [&](int c) { return vb::Trim(msfGrid->TextMatrix(row, c)); };
        editor.RecordID = RecordIdOf(cell(11));
        editor.EmpID = cell(0);
        editor.EmpName = cell(1);
        editor.DateFr = cell(2);
        editor.TimeFr = cell(3);
        editor.DateTo = cell(5);
        editor.TimeTo = cell(6);
        editor.Reason = cell(8);
        editor.Ratify = cell(9);
        editor.KQCheck = cell(4) == QStringLiteral("是") ? 1 : 0;
        PrepareEditor(editor);  // the list's caption titles a message of the read
        if (!editor.ReadStored()) return;
    }
    RunEditor(editor);
}

void frmJBan::RunEditor(frmJBanE& editor) {
    PrepareEditor(editor);
    // A department's records come as one block: they join the list together, read back by one query.
    std::vector<NewRow> block;
    const bool byDept = editor.IsByDept;
    // block is captured by reference. That holds because it is filled only while exec runs the
    // editor modally. Edits and single adds go straight into the grid through PutRow.
    ui::Connect(&editor, &frmJBanE::EForEdit, this,
                [this, byDept, &block](bool IsEdit, int64_t id, const QString& empId, const QString& empName,
                                       const QString& dept, const QString& dateFr, const QString& timeFr,
                                       const QString& dateTo, const QString& timeTo, const QString& reason,
                                       const QString& ratify, int16_t hours, int16_t kqCheck) {
                    const QString check = kqCheck == 0 ? QStringLiteral("否") : QStringLiteral("是");
                    // The cell order matches the columns ShowEditor reads back, with the hours at
                    // 7 and the department at 10.
                    const QStringList cells{empId,  empName, dateFr, timeFr,
                                            check,  dateTo,  timeTo, QString::number(hours),
                                            reason, ratify,  dept};
                    if (byDept && !IsEdit)
                        block.push_back({cells, id});
                    else
                        PutRow(IsEdit, cells, id);
                });
    // The block is cleared after it is added, so a further end signal cannot add the same rows
    // twice.
    ui::Connect(&editor, &frmJBanE::EForEditEnd, this, [this, &block] {
        AddRows(block);
        block.clear();
    });
    editor.exec();
}
