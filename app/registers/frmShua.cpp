#include "registers/frmShua.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <exception>

#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "records/clsTrans.h"
#include "registers/RegisterMessages.h"
#include "registers/SwipeListParts.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmShua.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 11;
constexpr int kIdCol = 9;
const char* const kReportKey = "G_SHUA";

}  // namespace

frmShua::frmShua(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::frmShua>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);

    tlbMain = swipelist::MakeToolBar(this,
                                     {
                                         {"BTN_COLLECTION", "采集刷卡记录", "采", 0x2E7D32},
                                         {"BTN_DEL", "删除当前记录", "删", 0xC62828},
                                         swipelist::kFind,
                                         swipelist::kRefresh,
                                         swipelist::kPrint,
                                         swipelist::kPreview,
                                         swipelist::kExcel,
                                         swipelist::kClose,
                                     },
                                     [this](const QString& key) { tlbMain_ButtonClick(key); });
    tlbMain->addWidget(ui->picMsg);

    mnuEdit = new QMenu(QStringLiteral("Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    auto item = [this](const char* name, const char* caption, const QString& shortcut, auto slot) {
        QAction* a = mnuEdit->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromUtf8(name));
        // The shortcut is shown in the menu; the form's key handler runs it.
        if (!shortcut.isEmpty()) a->setText(a->text() + QLatin1Char('\t') + shortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item("mnuCollection", "采集考勤数据", QString(), [this] { OpenCollection(); });
    mnuEdit->addSeparator();
    item("mnuEditAdd", "增加(&A)", QStringLiteral("F3"), [] {})->setEnabled(false);
    item("mnuEditMod", "修改(&E)", QStringLiteral("Ctrl+E"), [] {})->setEnabled(false);
    item("mnuEditDel", "删除(&D)", QStringLiteral("Ctrl+D"), [this] { mnuEditDel_Click(); });
    mnuEdit->addSeparator();
    item("mnuEditLook", "查找(&K)...", QStringLiteral("F8"), [this] { FindRecords(); });
    mnuEdit->addSeparator();
    item("mnuEditPrint", "打印(&P)", QStringLiteral("F9"), [this] { mnuEditPrint_Click(); });
    item("mnuPreview", "预览(&V)", QString(), [this] { mnuPreview_Click(); });

    cmDialog = new QFileDialog(ui->fraList);
    cmDialog->setObjectName(QStringLiteral("cmDialog"));

    connect(ui->msfGrid, &grid::FlexGrid::MouseDown, this, [this](Qt::MouseButton button, auto, int, int) {
        if (button == Qt::RightButton) mnuEdit->popup(QCursor::pos());
    });
    swipelist::WatchKeys(this, this);
    Form_Load();
}

frmShua::~frmShua() = default;

void frmShua::Form_Load() {
    setWindowTitle(ResText(1101, QStringLiteral("刷卡记录")));
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraList, ui::kLightGrey);
    ArrangeControls();
    InitGrid();
    ui->lblMsg->clear();
    ui->lblCount->setText(QStringLiteral("0"));
}

void frmShua::ArrangeControls() {
    swipelist::ArrangeControls(this, tlbMain, ui->fraBar, ui->fraList, ui->msfGrid);
}

void frmShua::InitGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetHGridStyle(g, false);
    SetHGridSelColors(g);
    g->SetCols(kCols);
    g->SetRowHeightMin(300);
    g->SetFormatString(ResText(
        1100, QStringLiteral("^刷卡日期    |^刷卡时间 |^卡号    |^员工编号 |<姓名      |<部门     |^班次 "
                             "|^考勤机地址|<考勤机名称   |ID|")));
    swipelist::FillLastColumn(g, kIdCol);
    widths_ = swipelist::ColumnWidths(g);
}

// The result of a refresh or a search: bound to the grid, or a blank row and a count of 0.
void frmShua::ShowResult(ado::RecordsetPtr rs) {
    swipelist::ShowResult(ui->msfGrid, ui->lblCount, std::move(rs), kCols, widths_);
}

void frmShua::DoRefresh() {
    ado::RecordsetPtr rs;
    if (swipelist::RefreshAll(QK_TRANS, ui->lblMsg, rs)) ShowResult(std::move(rs));
}

void frmShua::FindRecords() {
    ado::RecordsetPtr rs;
    if (swipelist::FindRows(this, QK_TRANS, ui->lblMsg, rs)) ShowResult(std::move(rs));
}

bool frmShua::HasRecord() const {
    return swipelist::HasRecord(ui->msfGrid, kIdCol);
}

void frmShua::mnuEditDel_Click() {
    if (!HasRecord() || !regmsg::ConfirmDelete(false)) return;
    if (DeleteSelectedRows()) {
        const int left = static_cast<int>(vb::Val(ui->lblCount->text())) - DeletedCount;
        ui->lblCount->setText(QString::number(std::max(0, left)));
    }
}

bool frmShua::DeleteSelectedRows() {
    bool deleted = false;
    try {
        clsTrans trans;
        trans.HConnect(gConn.get());
        DeletedCount = 0;
        grid::FlexGrid* g = ui->msfGrid;
        int low = 0, high = 0;
        swipelist::SelectedRows(g, low, high);
        // Last row first, so that removing a row leaves the numbers of the rows still to come.
        for (int row = high; row >= low; --row) {
            trans.FID(static_cast<int32_t>(vb::Val(g->TextMatrix(row, kIdCol))));
            QString err;
            const eDB_RESULT r = trans.Delete(err, 0);
            if (r == DB_DELOK) {
                deleted = true;
                RemoveHGridRow(g, static_cast<int16_t>(row));
                ++DeletedCount;
            } else {
                regmsg::SayNotDeleted(r, err, true);
            }
        }
    } catch (const std::exception& e) {
        regmsg::SayDeleteFailed(e);
    }
    return deleted;
}

void frmShua::PrintList(bool printAtOnce) {
    PrintGrid(QString::fromLatin1(kReportKey), IniFilePath(), ui->msfGrid, printAtOnce);
}

void frmShua::mnuEditPrint_Click() {
    PrintList(true);
}
void frmShua::mnuPreview_Click() {
    PrintList(false);
}

void frmShua::OpenCollection() {
    // The collection window runs beside the list, without an owner.
    if (QWidget* w = forms::Instance(QStringLiteral("frmSKao"), nullptr)) forms::ShowModeless(w);
}

void frmShua::tlbMain_ButtonClick(const QString& key) {
    const QString k = key.trimmed();
    if (k == QLatin1String("BTN_COLLECTION"))
        OpenCollection();
    else if (k == QLatin1String("BTN_DEL"))
        mnuEditDel_Click();
    else if (k == QLatin1String("BTN_FIND"))
        FindRecords();
    else if (k == QLatin1String("BTN_REFRESH"))
        DoRefresh();
    else if (k == QLatin1String("BTN_PRINT"))
        PrintList(true);
    else if (k == QLatin1String("BTN_PREVIEW"))
        PrintList(false);
    else if (k == QLatin1String("BTN_EXCEL")) {
        if (HasRecord()) ExportGridToExcel(ui->msfGrid, cmDialog, true, true);
    } else if (k == QLatin1String("BTN_CLOSE"))
        close();
}

bool frmShua::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int16_t code = ui::KeyCode(key);
        if (code == 120) {
            mnuEditPrint_Click();
            return true;
        }
        if (code == 68 && (key->modifiers() & Qt::ControlModifier)) {
            mnuEditDel_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
