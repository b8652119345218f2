/*
 * Builds the swipe-record list on the shared SwipeList base. The constructor hands the base the
 * caption, the column header, the grid widgets and the toolbar buttons, then fills the edit menu.
 * Delete, find, print and preview in that menu call the base's routines. The base calls back
 * through MakeDeleter to learn how rows are removed (as clsTrans records) and through OwnButton
 * for keys it leaves to the subclass. The collection button and the collection menu item both end
 * in OpenCollection.
 */
#include "registers/frmShua.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "grid/FlexGrid.h"
#include "records/clsTrans.h"
#include "shell/modForms.h"
#include "ui/Guard.h"
#include "ui_frmShua.h"

frmShua::frmShua(QWidget* parent) : SwipeList(parent), ui(std::make_unique<Ui::frmShua>()) {
    ui->setupUi(this);
    // idCol 9 is the ID column among the 11 header columns. The collection button is the only one
    // spelled out in full; the others are named constants.
    SetupList({.captionId = 1101,
               .caption = "刷卡记录",
               .headerId = 1100,
               .header = "^刷卡日期    |^刷卡时间 |^卡号    |^员工编号 |<姓名      |<部门     |^班次 "
                         "|^考勤机地址|<考勤机名称   |ID|",
               .cols = 11,
               .idCol = 9,
               .kind = QK_TRANS,
               .reportKey = "G_SHUA",
               .bound = true},
              {ui->picMsg, ui->lblMsg, ui->lblCount, ui->fraBar, ui->fraList, ui->msfGrid},
              {{"BTN_COLLECTION", "采集刷卡记录", "采", 0x2E7D32}, kDelete, kFind, kRefresh, kPrint, kPreview,
               kExcel, kClose});

    AddMenuItem("mnuCollection", "采集考勤数据", "", [this] { OpenCollection(); });
    mnuEdit->addSeparator();
    // Add and modify get empty actions and stay disabled, so swipes can only be deleted from this
    // list.
    AddMenuItem("mnuEditAdd", "增加(&A)", "F3", [] {})->setEnabled(false);
    AddMenuItem("mnuEditMod", "修改(&E)", "Ctrl+E", [] {})->setEnabled(false);
    AddMenuItem("mnuEditDel", "删除(&D)", "Ctrl+D", [this] { DeleteRecords(false); });
    mnuEdit->addSeparator();
    AddMenuItem("mnuEditLook", "查找(&K)...", "F8", [this] { FindRecords(); });
    mnuEdit->addSeparator();
    AddMenuItem("mnuEditPrint", "打印(&P)", "F9", [this] { PrintList(true); });
    AddMenuItem("mnuPreview", "预览(&V)", "", [this] { PrintList(false); });

    // A right press anywhere in the grid pops the edit menu up at the pointer; other buttons are
    // ignored here.
    ui::Connect(ui->msfGrid, &grid::FlexGrid::MouseDown, this,
                [this](Qt::MouseButton button, auto, int, int) {
                    if (button == Qt::RightButton) mnuEdit->popup(QCursor::pos());
                });
}

frmShua::~frmShua() = default;

SwipeList::Deleter frmShua::MakeDeleter() {
    return DeleterOf<clsTrans>();
}

bool frmShua::OwnButton(const QString& key) {
    // Returning false leaves every other key to the base class.
    if (key != QLatin1String("BTN_COLLECTION")) return false;
    OpenCollection();
    return true;
}

void frmShua::OpenCollection() {
    // The collection window runs beside the list, without an owner.
    if (QWidget* w = forms::Instance(QStringLiteral("frmSKao"), nullptr)) forms::ShowModeless(w);
}
