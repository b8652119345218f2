/*
 * Lists the records of one leave kind at a time and opens frmJiaQE to add or modify them. TextOf
 * maps the current kind to its caption, header and report texts. SetLeaveKind reloads a visible
 * list when the kind changes. Deletion goes through the record class of the current kind, and the
 * editor's EForEdit signal writes the saved values back into the grid.
 */
#include "registers/frmJiaQi.h"

#include "records/IdBatch.h"
#include "records/clsLeave.h"
#include "registers/frmJiaQE.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Guard.h"
#include "vbrt/Vb.h"

namespace {

// Resource ids for the caption (with fallback text) and the header, plus the report key of one
// kind.
struct KindText {
    int caption;
    const char* captionText;
    int header;
    const char* report;
};

const KindText& TextOf(int32_t kind) {
    static const KindText texts[] = {
        {400, "病假登记表", 404, "G_BJ"},
        {401, "出差登记表", 405, "G_CC"},
        {402, "休假登记表", 406, "G_XJ"},
        {403, "事假登记表", 404, "G_SJ"},
    };
    // The clamp keeps the index within the four rows: 7 becomes 4 (index 3), and 0 becomes 1
    // (index 0).
    return texts[std::clamp(kind, 1, 4) - 1];
}

}  // namespace

frmJiaQi::frmJiaQi(QWidget* parent)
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

frmJiaQi::~frmJiaQi() = default;

void frmJiaQi::SetLeaveKind(int kind) {
    if (kind < QK_BJ || kind > QK_SJ) return;
    const bool changed = kind != LeaveKind;
    LeaveKind = kind;
    // An unchanged kind, or a list that is not shown, is not reloaded.
    if (changed && isVisible()) FormLoad();
}

QString frmJiaQi::ListCaption() const {
    const KindText& t = TextOf(LeaveKind);
    return ResText(t.caption, QString::fromUtf8(t.captionText));
}

QString frmJiaQi::HeaderFormat() const {
    return ResText(TextOf(LeaveKind).header, QString());
}

QString frmJiaQi::ReportKey() const {
    return QString::fromLatin1(TextOf(LeaveKind).report);
}

eDB_RESULT frmJiaQi::DeleteRecord(int64_t id, const Shown& shown, QString& err) {
    // LeaveKind is always one of the four leave kinds.
    std::unique_ptr<clsLeave> leave = LeaveOfKind(LeaveKind);
    leave->HConnect(gConn.get());
    leave->FID(id);
    // The row's shown column values go to the record before the delete, paired as ShownColumns
    // lists them.
    leave->ExpectShown(shown.columns, shown.values);
    return leave->Delete(err, 0);
}

void frmJiaQi::ShowEditor(bool modify, int row) {
    frmJiaQE editor(this);
    PrepareEditor(editor);
    editor.LeaveKind = LeaveKind;
    editor.IsEdit = modify;
    if (modify) {
        // Cells are read trimmed. Column 10 holds the record id, and column 6 (hours) is not
        // passed to the editor.
        auto cell = [&](int c) { return vb::Trim(msfGrid->TextMatrix(row, c)); };
        editor.RecordID = RecordIdOf(cell(10));
        editor.EmpID = cell(0);
        editor.EmpName = cell(1);
        editor.DateFr = cell(2);
        editor.TimeFr = cell(3);
        editor.DateTo = cell(4);
        editor.TimeTo = cell(5);
        editor.Reason = cell(7);
        editor.Ratify = cell(8);
        editor.DeptName = cell(9);
        // If the stored record cannot be read, the editor is not opened.
        if (!editor.ReadStored()) return;
    }
    ui::
        Connect(
            &editor, &frmJiaQE::EForEdit, this,
            [this](bool IsEdit, int64_t id, const QString& empId, const QString& empName, const QString& dept,
                   const QString& dateFr, const QString& timeFr, const QString& dateTo, const QString& timeTo,
                   const QString& reason, const QString& ratify, int16_t hour) {
                // Values go in grid column order 0–9, with the hour in column 6. The id is passed
                // on its own.
                PutRow(IsEdit,
                       {empId, empName, dateFr, timeFr, dateTo, timeTo, QString::number(hour), reason, ratify,
                        dept},
                       id);
            });
    editor.exec();
}
