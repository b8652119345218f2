#include "registers/frmLog.h"

#include "core/clsLog.h"
#include "grid/FlexGrid.h"
#include "shell/modRight.h"
#include "ui_frmLog.h"

frmLog::frmLog(QWidget* parent) : SwipeList(parent), ui(std::make_unique<Ui::frmLog>()) {
    ui->setupUi(this);
    // BTN_COLLECTION and BTN_EDIT have no action on this list and are not shown.
    SetupList({.captionId = 1900,
               .caption = "日志管理",
               .headerId = 1901,
               .header = "^日期         |^时间       |^记录数     |<操作员       |<备注                         |id|",
               .cols = 7,
               .idCol = 5,
               .kind = QK_LOG,
               .reportKey = "G_LOG",
               .bound = true},
              {ui->picMsg, ui->lblMsg, ui->lblCount, ui->fraBar, ui->fraList, ui->msfGrid},
              {kDelete, kDeleteAll, kFind, kRefresh, kPrint, kPreview, kClose});
    // The Edit menu is never shown; its items carry Ctrl+D and F9.
    AddMenuItem("mnuEditDel", "删除(&D)", "Ctrl+D", [this] { DeleteRecords(false); });
    AddMenuItem("mnuEditPrint", "打印(&P)", "F9", [this] { PrintList(false); });
}

frmLog::~frmLog() = default;

SwipeList::Deleter frmLog::MakeDeleter() {
    return DeleterOf<clsLog>();
}

bool frmLog::MayDelete() const {
    return IsAdminName(gUserName) || (gUserRight & RIGHT_SYS) != 0;
}
