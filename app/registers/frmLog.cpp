#include "registers/frmLog.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <exception>

#include "core/clsLog.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "registers/RegisterMessages.h"
#include "registers/SwipeListParts.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "ui_frmLog.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 7;
constexpr int kIdCol = 5;
// One layout for every print and preview of this list.
const char* const kReportKey = "G_LOG";

}  // namespace

frmLog::frmLog(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::frmLog>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);

    // BTN_COLLECTION and BTN_EDIT have no action on this list and are not shown.
    tlbMain = swipelist::MakeToolBar(this,
                                     {
                                         {"BTN_DEL", "删除当前记录", "删", 0xC62828},
                                         swipelist::kDeleteAll,
                                         swipelist::kFind,
                                         swipelist::kRefresh,
                                         swipelist::kPrint,
                                         swipelist::kPreview,
                                         swipelist::kClose,
                                     },
                                     [this](const QString& key) { tlbMain_ButtonClick(key); });
    tlbMain->addWidget(ui->picMsg);

    // The Edit menu is never shown; its items carry Ctrl+D and F9.
    mnuEdit = new QMenu(QStringLiteral("Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    QAction* del = mnuEdit->addAction(QStringLiteral("删除(&D)\tCtrl+D"));
    del->setObjectName(QStringLiteral("mnuEditDel"));
    connect(del, &QAction::triggered, this, [this] { DeleteRecords(false); });
    QAction* print = mnuEdit->addAction(QStringLiteral("打印(&P)\tF9"));
    print->setObjectName(QStringLiteral("mnuEditPrint"));
    connect(print, &QAction::triggered, this, [this] { PrintList(false); });

    swipelist::WatchKeys(this, this);
    Form_Load();
}

frmLog::~frmLog() = default;

void frmLog::Form_Load() {
    setWindowTitle(ResText(1900, QStringLiteral("日志管理")));
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraList, ui::kLightGrey);
    swipelist::ArrangeControls(this, tlbMain, ui->fraBar, ui->fraList, ui->msfGrid);
    InitGrid();
    ui->lblMsg->clear();
    ui->lblCount->setText(QStringLiteral("0"));
}

void frmLog::InitGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetHGridStyle(g, false);
    SetHGridSelColors(g);
    g->SetCols(kCols);
    g->SetRowHeightMin(300);
    g->SetFormatString(ResText(
        1901,
        QStringLiteral(
            "^日期         |^时间       |^记录数     |<操作员       |<备注                         |id|")));
    swipelist::FillLastColumn(g, kIdCol);
    widths_ = swipelist::ColumnWidths(g);
}

void frmLog::ShowResult(ado::RecordsetPtr rs) {
    swipelist::ShowResult(ui->msfGrid, ui->lblCount, std::move(rs), kCols, widths_);
}

void frmLog::DoRefresh() {
    ado::RecordsetPtr rs;
    if (swipelist::RefreshAll(QK_LOG, ui->lblMsg, rs)) ShowResult(std::move(rs));
}

void frmLog::FindRecords() {
    ado::RecordsetPtr rs;
    if (swipelist::FindRows(this, QK_LOG, ui->lblMsg, rs)) ShowResult(std::move(rs));
}

bool frmLog::HasRecord() const {
    return swipelist::HasRecord(ui->msfGrid, kIdCol);
}

void frmLog::DeleteRecords(bool IsAll) {
    if (!HasRecord() || !regmsg::ConfirmDelete(IsAll)) return;
    if (!DeleteRows(IsAll)) return;
    if (IsAll) {
        ui->lblCount->setText(QStringLiteral("0"));
    } else {
        const int left = static_cast<int>(vb::Val(ui->lblCount->text())) - DeletedCount;
        ui->lblCount->setText(QString::number(std::max(0, left)));
    }
}

bool frmLog::DeleteRows(bool IsAll) {
    grid::FlexGrid* g = ui->msfGrid;
    try {
        clsLog log;
        log.HConnect(gConn.get());
        int low = g->FixedRows(), high = g->Rows() - 1;
        if (!IsAll) {
            DeletedCount = 0;
            swipelist::SelectedRows(g, low, high);
        }
        // Last row first, so that removing a row leaves the numbers of the rows still to come.
        for (int row = high; row >= low; --row) {
            log.FID(static_cast<int32_t>(vb::Val(g->TextMatrix(row, kIdCol))));
            QString err;
            const eDB_RESULT r = log.Delete(err, 0);
            if (r == DB_DELOK) {
                RemoveHGridRow(g, static_cast<int16_t>(row));
                if (!IsAll) ++DeletedCount;
            } else {
                regmsg::SayNotDeleted(r, err, !IsAll);
            }
        }
        return true;
    } catch (const std::exception& e) {
        regmsg::SayDeleteFailed(e);
        return false;
    }
}

void frmLog::PrintList(bool printAtOnce) {
    PrintGrid(QString::fromLatin1(kReportKey), IniFilePath(), ui->msfGrid, printAtOnce);
}

void frmLog::tlbMain_ButtonClick(const QString& key) {
    const QString k = key.trimmed();
    if (k == QLatin1String("BTN_DEL"))
        DeleteRecords(false);
    else if (k == QLatin1String("BTN_DELALL"))
        DeleteRecords(true);
    else if (k == QLatin1String("BTN_FIND"))
        FindRecords();
    else if (k == QLatin1String("BTN_REFRESH"))
        DoRefresh();
    else if (k == QLatin1String("BTN_PRINT"))
        PrintList(true);
    else if (k == QLatin1String("BTN_PREVIEW"))
        PrintList(false);
    else if (k == QLatin1String("BTN_CLOSE"))
        close();
}

bool frmLog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int16_t code = ui::KeyCode(key);
        if (code == 120) {
            PrintList(false);
            return true;
        }
        if (code == 68 && (key->modifiers() & Qt::ControlModifier)) {
            DeleteRecords(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
