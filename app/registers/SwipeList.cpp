#include "registers/SwipeList.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <algorithm>
#include <exception>

#include "grid/FlexGrid.h"
#include "registers/RegisterMessages.h"
#include "registers/RowDeletion.h"
#include "shell/frmMsg.h"
#include "shell/frmSql.h"
#include "shell/modExcel.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kF9 = 120, kKeyD = 68;

int Twips(int pixels) {
    return static_cast<int>(ui::PixelsToTwips(pixels));
}

}  // namespace

SwipeList::SwipeList(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::Window);
}

SwipeList::~SwipeList() = default;

void SwipeList::SetupList(const Setup& setup, const Controls& controls, std::initializer_list<Button> buttons) {
    setup_ = setup;
    ui_ = controls;

    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setIconSize(QSize(24, 24));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Button& b : buttons) {
        const QString key = QString::fromUtf8(b.key);
        const QString tip = QString::fromUtf8(b.tip);
        QAction* a = tlbMain->addAction(ui::GlyphTile(QString::fromUtf8(b.glyph), b.colour, 24), tip);
        a->setObjectName(key);
        a->setToolTip(tip);
        if (QWidget* w = tlbMain->widgetForAction(a)) w->setObjectName(key);
        ui::Connect(a, &QAction::triggered, this, [this, key] { tlbMain_ButtonClick(key); });
    }
    tlbMain->addWidget(ui_.picMsg);

    // The Edit menu: each list adds its items.
    mnuEdit = new QMenu(QStringLiteral("Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    cmDialog = new QFileDialog(ui_.fraList);
    cmDialog->setObjectName(QStringLiteral("cmDialog"));
    cmDialog->hide();

    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    setWindowTitle(ResText(setup_.captionId, QString::fromUtf8(setup_.caption)));
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui_.fraList, ui::kLightGrey);
    ArrangeControls();
    InitGrid();
    ui_.lblMsg->clear();
    ui_.lblCount->setText(QStringLiteral("0"));
}

QAction* SwipeList::AddMenuItem(const char* name, const char* caption, const char* shortcut,
                                std::function<void()> action) {
    QString text = QString::fromUtf8(caption);
    // The shortcut is shown in the menu; the form's key watch runs it.
    if (shortcut && *shortcut) text += QLatin1Char('\t') + QString::fromLatin1(shortcut);
    QAction* a = mnuEdit->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    ui::Connect(a, &QAction::triggered, this, std::move(action));
    return a;
}

// The rule under the toolbar, the list frame and the grid in it, from the window's inner size in twips.
void SwipeList::ArrangeControls() {
    if (!tlbMain) return;
    const int width = Twips(this->width());
    const int height = Twips(this->height());
    const int barHeight = Twips(tlbMain->sizeHint().height());
    auto place = [](QWidget* w, int left, int top, int wide, int high) {
        w->setGeometry(ui::TwipsToPixels(left), ui::TwipsToPixels(top), ui::TwipsToPixels(std::max(0, wide)),
                       ui::TwipsToPixels(std::max(0, high)));
    };
    tlbMain->setGeometry(0, 0, this->width(), tlbMain->sizeHint().height());
    place(ui_.fraBar, 0, barHeight, width + 50, 30);
    place(ui_.fraList, 0, barHeight - 80, width, height - barHeight + 70);
    // The list frame starts just above the toolbar's lower edge; toolbar and rule stay on top of it.
    ui_.fraBar->raise();
    tlbMain->raise();
    place(ui_.msfGrid, 15, 120, Twips(ui_.fraList->width()) - 45, Twips(ui_.fraList->height()) - 150);
}

void SwipeList::InitGrid() {
    grid::FlexGrid* g = ui_.msfGrid;
    if (setup_.bound) {
        SetHGridStyle(g, false);
        SetHGridSelColors(g);
    } else {
        SetGridStyle(g, false);
        SetGridSelColors(g);
        g->SetRows(g->FixedRows());
    }
    g->SetCols(setup_.cols);
    g->SetRowHeightMin(300);
    g->SetFormatString(ResText(setup_.headerId, QString::fromUtf8(setup_.header)));
    g->SetColWidth(setup_.idCol, 0);
    FillLastColumn();
}

// A filler column after the hidden id takes what the columns before it leave of the grid's width.
void SwipeList::FillLastColumn() {
    grid::FlexGrid* g = ui_.msfGrid;
    const int last = setup_.cols - 1;
    if (last > setup_.idCol && g->Cols() > last) {
        int sum = 0;
        for (int c = 0; c < setup_.idCol; ++c) sum += g->ColWidth(c);
        g->SetColWidth(last, std::max(15, g->Width() - sum - 10));
    }
    widths_.clear();
    for (int c = 0; c < g->Cols(); ++c) widths_.push_back(g->ColWidth(c));
}

void SwipeList::resizeEvent(QResizeEvent* e) try {
    QWidget::resizeEvent(e);
    ArrangeControls();
    if (tlbMain) FillLastColumn();
} catch (...) {
    ui::TellUnhandled();
}

void SwipeList::showEvent(QShowEvent* e) try {
    EnableDeleteCommands();
    QWidget::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void SwipeList::changeEvent(QEvent* e) try {
    // Another user may have logged in while the list stayed open.
    if (e->type() == QEvent::ActivationChange) EnableDeleteCommands();
    QWidget::changeEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void SwipeList::EnableDeleteCommands() {
    const bool may = MayDelete();
    for (const char* name : {"BTN_DEL", "BTN_DELALL", "mnuEditDel"})
        for (QAction* a : findChildren<QAction*>(QString::fromLatin1(name))) a->setEnabled(may);
}

bool SwipeList::HasRecord() const {
    const grid::FlexGrid* g = ui_.msfGrid;
    if (g->Rows() <= g->FixedRows()) return false;
    if (g->Rows() == g->FixedRows() + 1 && g->TextMatrix(g->FixedRows(), setup_.idCol).trimmed().isEmpty())
        return false;
    return true;
}

int32_t SwipeList::RowsListed() const {
    return HasRecord() ? ui_.msfGrid->Rows() - ui_.msfGrid->FixedRows() : 0;
}

void SwipeList::ShowCount() {
    ui_.lblCount->setText(QString::number(RowsListed()));
}

// A bound result with its count (none: a blank row and 0); the grid keeps its columns and their widths.
void SwipeList::ShowResult(ado::RecordsetPtr rs) {
    grid::FlexGrid* g = ui_.msfGrid;
    if (!rs) {
        ui_.lblCount->setText(QStringLiteral("0"));
        g->SetRecordset(nullptr);
        ClearHGridRow(g);
    } else {
        ui_.lblCount->setText(QString::number(rs->RecordCount()));
        g->SetRecordset(rs);
    }
    g->SetCols(setup_.cols);
    for (int c = 0; c < setup_.cols && c < static_cast<int>(widths_.size()); ++c) g->SetColWidth(c, widths_[c]);
}

void SwipeList::DoRefresh() {
    if (!regmsg::ConfirmShowAll()) return;
    const QString all = QStringLiteral(" 1=1 ");
    // A failed search (told) keeps the list, its count and its condition line as they were.
    if (setup_.bound) {
        QString failure;
        {
            // One wait window over the read and the fill of the grid.
            WaitScreen wait(false, SearchWaitText());
            const ui::WaitCount counted([this] { return ListingCount(ui_.msfGrid); });
            if (const auto rs = SearchToRecordset(setup_.kind, all, &failure)) ShowResult(*rs);
        }
        if (!failure.isEmpty()) {
            ShowReadFailure(failure);
            return;
        }
    } else {
        int32_t count = 0;
        if (!SearchToGrid(setup_.kind, all, ui_.msfGrid, count)) return;
        ui_.lblCount->setText(QString::number(count));
    }
    ui_.lblMsg->clear();
}

void SwipeList::FindRecords() {
    frmSql dialog(this);
    dialog.QueryKind = setup_.kind;
    dialog.exec();
    if (!dialog.IsExecuted) return;
    if (setup_.bound) {
        const auto rs = dialog.ExecSqlWithRecord();
        if (!rs) return;
        // Filling the grid with a large result takes as long as reading it.
        WaitScreen wait(false, SearchWaitText());
        const ui::WaitCount counted([this] { return ListingCount(ui_.msfGrid); });
        ShowResult(*rs);
    } else {
        // Without a condition the grid keeps its rows, and the count goes on saying how many.
        int32_t count = RowsListed();
        if (!dialog.ExecSql(ui_.msfGrid, count)) return;
        ui_.lblCount->setText(QString::number(count));
    }
    ui_.lblMsg->setText(dialog.OutConditionSql());
}

void SwipeList::DeleteRecords(bool IsAll) {
    EnableDeleteCommands();
    if (!MayDelete() || !HasRecord()) return;
    const grid::FlexGrid* g = ui_.msfGrid;
    if (!IsAll && std::max(g->Row(), g->RowSel()) < g->FixedRows()) return;  // nothing chosen
    if (!regmsg::ConfirmDelete(IsAll)) return;
    const int32_t before = static_cast<int32_t>(vb::Val(ui_.lblCount->text()));
    const bool completed = DeleteRows(IsAll);
    // The selected rows of a bound list lower its count by the rows that went; otherwise, and after a
    // deletion that broke off, the count is what is still listed.
    if (setup_.bound && !IsAll && completed)
        ui_.lblCount->setText(QString::number(std::max(0, before - DeletedCount)));
    else
        ShowCount();
}

bool SwipeList::DeleteRows(bool IsAll) {
    grid::FlexGrid* g = ui_.msfGrid;
    DeletedCount = 0;
    int32_t low = g->FixedRows(), high = g->Rows() - 1;
    if (!IsAll) {
        low = std::max(std::min(g->Row(), g->RowSel()), g->FixedRows());
        high = std::max(g->Row(), g->RowSel());
    }
    Deleter remove;
    try {
        remove = MakeDeleter();
    } catch (const std::exception& e) {
        regmsg::SayDeleteFailed(e);
        return false;
    }
    // A row is named by its first cells: the swipe's date and time, and what follows them.
    auto key = [g](int32_t row) {
        QStringList cells;
        for (int c = 0; c < std::min(3, g->Cols()); ++c) cells << vb::Trim(g->TextMatrix(row, c));
        return cells.join(QLatin1Char(' '));
    };
    const regrows::Outcome out =
        regrows::DeleteGridRowsById(g, low, high, setup_.idCol, remove, setup_.bound, !IsAll, key);
    DeletedCount = out.removed;
    return out.completed;
}

void SwipeList::PrintList(bool printAtOnce) {
    PrintGrid(QString::fromLatin1(setup_.reportKey), IniFilePath(), ui_.msfGrid, printAtOnce);
}

void SwipeList::tlbMain_ButtonClick(const QString& key) {
    const QString k = key.trimmed();
    if (OwnButton(k)) return;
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
    else if (k == QLatin1String("BTN_EXCEL")) {
        if (HasRecord()) ExportGridToExcel(ui_.msfGrid, cmDialog, true, true);
    } else if (k == QLatin1String("BTN_CLOSE"))
        close();
}

bool SwipeList::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = ui::KeyCode(key);
        // F9 and Ctrl+D click the Edit menu's items that carry them, each only while it may be clicked (the
        // deletion is greyed without the right to delete); a list without such an item leaves the key alone.
        const char* name = nullptr;
        if (code == kF9)
            name = "mnuEditPrint";
        else if (code == kKeyD && (key->modifiers() & Qt::ControlModifier))
            name = "mnuEditDel";
        if (QAction* item = name ? mnuEdit->findChild<QAction*>(QString::fromLatin1(name)) : nullptr) {
            ui::ClickByKey(item);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
