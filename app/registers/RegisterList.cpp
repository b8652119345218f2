/*
 * Builds the shared list window: the constructor creates the toolbar, the message and count line,
 * the grid, the hidden file dialog and the Edit menu, and the first show runs FormLoad to set the
 * caption and grid columns from the list's own overrides. Toolbar keys, menu items, keys and a
 * grid double-click all lead to OpenEditor, DeleteRows, FindRecords, RefreshAll, PrintList or
 * Export. After an editor's save, PutRow and AddRows read the saved records back through
 * StoredRows, a search on their ids, so rows show stored values. A deletion hands DeleteRecord the
 * shown column values, so a record changed since it was listed is kept and its row reshown. One
 * event filter on the window and its children turns keys into Edit menu clicks and a right-click
 * on the grid into the pop-up menu.
 */
#include "registers/RegisterList.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <exception>

#include "records/IdBatch.h"
#include "records/RecordFactory.h"
#include "registers/RegisterEditor.h"
#include "registers/RegisterMessages.h"
#include "registers/RowDeletion.h"
#include "shell/frmSql.h"
#include "shell/modExcel.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace {

// Compared with what ui::KeyCode returns; HandleKey pairs E and D with Ctrl and takes F3 and F9
// only without it.
constexpr int kF3 = 114, kF9 = 120, kKeyE = 69, kKeyD = 68;

// Maps a button's picture key to a standard style icon; a key not in the table gives an empty
// QIcon.
QIcon Picture(QStyle* style, const QString& key) {
    static const std::pair<const char*, QStyle::StandardPixmap> pictures[] = {
        {"new", QStyle::SP_FileIcon},
        {"edit", QStyle::SP_FileDialogDetailedView},
        {"delete", QStyle::SP_TrashIcon},
        {"find", QStyle::SP_FileDialogContentsView},
        {"refresh", QStyle::SP_BrowserReload},
        {"print", QStyle::SP_DialogSaveButton},
        {"preview", QStyle::SP_FileDialogInfoView},
        {"excel", QStyle::SP_DriveFDIcon},
        {"close", QStyle::SP_DialogCloseButton},
    };
    for (const auto& [name, pixmap] : pictures)
        if (key == QLatin1String(name)) return style->standardIcon(pixmap);
    return QIcon();
}

}  // namespace

// Only the controls are built here; FormLoad waits for the first show because it calls pure
// virtuals (ListCaption, Columns, HeaderFormat) that a base constructor cannot reach in the
// derived list.
RegisterList::RegisterList(QWidget* parent, std::vector<Button> buttons) : QWidget(parent, Qt::Window) {
    BuildControls(buttons);
}

RegisterList::~RegisterList() = default;

void RegisterList::BuildControls(const std::vector<Button>& buttons) {
    resize(636, 467);
    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setIconSize(QSize(24, 24));
    // Each button's key names both its action and its tool button, and its click hands that key to
    // tlbMain_ButtonClick.
    for (const Button& b : buttons) {
        QAction* a = tlbMain->addAction(Picture(style(), b.picture), b.tip);
        a->setObjectName(b.key);
        a->setToolTip(b.tip);
        // The tool button gets the key as its object name too, so it can be found by that name
        // like its action.
        if (QWidget* w = tlbMain->widgetForAction(a)) w->setObjectName(b.key);
        ui::Connect(a, &QAction::triggered, this, [this, key = b.key] { tlbMain_ButtonClick(key); });
        if (b.separatorAfter) tlbMain->addSeparator();
    }
    fraBar = new QFrame(this);
    fraBar->setObjectName(QStringLiteral("fraBar"));
    fraBar->setFrameShape(QFrame::HLine);
    picMsg = new QFrame(this);
    picMsg->setObjectName(QStringLiteral("picMsg"));
    lblMsg = new QLabel(picMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblRecord = new QLabel(QStringLiteral("记录总数："), picMsg);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblCount = new QLabel(QStringLiteral("0"), picMsg);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    fraList = new QFrame(this);
    fraList->setObjectName(QStringLiteral("fraList"));
    fraList->setFrameShape(QFrame::StyledPanel);
    msfGrid = new grid::FlexGrid(fraList);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
    // Kept hidden and handed to ExportGridToExcel; it is a child, so the event filter also sees
    // its keys.
    cmDialog = new QFileDialog(fraList);
    cmDialog->setObjectName(QStringLiteral("cmDialog"));
    cmDialog->hide();

    mnuEdit = new QMenu(QStringLiteral("Edit"), this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // The shortcut is only text after a tab in the caption; the action gets no QAction shortcut,
    // so the key itself is handled by HandleKey through the event filter.
    auto item = [this](const char* name, const QString& caption, const QString& shortcut, auto action) {
        QAction* a =
            mnuEdit->addAction(caption + (shortcut.isEmpty() ? QString() : QStringLiteral("\t") + shortcut));
        a->setObjectName(QString::fromLatin1(name));
        ui::Connect(a, &QAction::triggered, this, action);
    };
    auto separator = [this](const char* name) {
        mnuEdit->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    item("mnuEditAdd", QStringLiteral("增加(&A)"), QStringLiteral("F3"), [this] { OpenEditor(false); });
    item("mnuEditMod", QStringLiteral("修改(&E)"), QStringLiteral("Ctrl+E"), [this] { OpenEditor(true); });
    item("mnuEditDel", QStringLiteral("删除(&D)"), QStringLiteral("Ctrl+D"), [this] { DeleteRows(); });
    separator("mnuEditN1");
    item("mnuEditLook", QStringLiteral("查找(&K)..."), QStringLiteral("F8"), [this] { FindRecords(); });
    separator("mnuEditN2");
    item("mnuEditPrint", QStringLiteral("打印(&P)"), QStringLiteral("F9"), [this] { PrintList(true); });
    item("mnuPreview", QStringLiteral("预览(&V)"), QString(), [this] { PrintList(false); });

    ui::Connect(msfGrid, &grid::FlexGrid::DblClick, this, [this] { OpenEditor(true); });
    msfGrid->viewport()->installEventFilter(this);
    // Only the children that exist now are watched, so a key typed in any of them reaches
    // HandleKey whatever has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    installEventFilter(this);
}

// An exception from FormLoad is reported through ui::TellUnhandled rather than leaving the event
// handler.
void RegisterList::showEvent(QShowEvent* e) try {
    // loaded_ makes FormLoad run once, on the first show, when the derived overrides can be
    // called.
    if (!loaded_) {
        loaded_ = true;
        FormLoad();
    }
    QWidget::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void RegisterList::FormLoad() {
    setWindowTitle(ListCaption());
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(fraList, ui::kLightGrey);
    LayoutFrames();
    InitGrid();
    lblMsg->setText(QString());
    lblCount->setText(QStringLiteral("0"));
}

void RegisterList::InitGrid() {
    SetGridStyle(msfGrid, false);
    SetGridSelColors(msfGrid);
    // Only the fixed rows remain, so the grid opens empty before the headers are set for Columns()
    // columns.
    msfGrid->SetRows(msfGrid->FixedRows());
    msfGrid->SetCols(Columns());
    msfGrid->SetRowHeightMin(300);
    msfGrid->SetFormatString(HeaderFormat());
    // The department and the record id are kept, not shown.
    msfGrid->SetColWidth(Columns() - 2, 0);
    msfGrid->SetColWidth(Columns() - 1, 0);
}

// Stacks the toolbar, a 2-pixel bar, a 22-pixel message line and the list frame, which fills the
// rest less 6 pixels at the right and bottom. At 636 by 467 with a 30-pixel toolbar, top is 54,
// the frame 630 by 407 and the grid 627 by 397 from (1, 8). std::max keeps every size at zero or
// more on a tiny window.
void RegisterList::LayoutFrames() {
    const int h = tlbMain->sizeHint().height();
    const int w = width();
    const int H = height();
    const int msgHeight = 22;
    tlbMain->setGeometry(0, 0, w, h);
    fraBar->setGeometry(0, h, w, 2);
    picMsg->setGeometry(0, h + 2, w, msgHeight);
    // lblMsg ends at w - 194, just left of lblRecord at w - 190, followed by lblCount at w - 110.
    lblMsg->setGeometry(6, 2, std::max(0, w - 200), msgHeight - 4);
    lblRecord->setGeometry(std::max(0, w - 190), 2, 80, msgHeight - 4);
    lblCount->setGeometry(std::max(0, w - 110), 2, 100, msgHeight - 4);
    const int top = h + 2 + msgHeight;
    fraList->setGeometry(0, top, std::max(0, w - 6), std::max(0, H - top - 6));
    msfGrid->setGeometry(1, 8, std::max(0, fraList->width() - 3), std::max(0, fraList->height() - 10));
}

void RegisterList::resizeEvent(QResizeEvent* e) try {
    QWidget::resizeEvent(e);
    LayoutFrames();
} catch (...) {
    ui::TellUnhandled();
}

void RegisterList::SetCount(int32_t n) {
    lblCount->setText(QString::number(n));
}

// With one fixed row, a count of 2 is a single data row; it counts as a record only when its id
// cell holds text after trimming.
bool RegisterList::HasRecord() const {
    const int rows = msfGrid->Rows();
    if (rows <= msfGrid->FixedRows()) return false;
    // The one data row may be a blank left behind rather than a record.
    if (rows == 2) return !vb::Trim(msfGrid->TextMatrix(msfGrid->FixedRows(), IdColumn())).isEmpty();
    return true;
}

// The key is trimmed before matching; a key none of these match goes to OwnButton, which does
// nothing unless the list overrides it.
void RegisterList::tlbMain_ButtonClick(const QString& key) {
    const QString k = vb::Trim(key);
    if (k == QLatin1String("BTN_ADD"))
        OpenEditor(false);
    else if (k == QLatin1String("BTN_EDIT"))
        OpenEditor(true);
    else if (k == QLatin1String("BTN_DEL"))
        DeleteRows();
    else if (k == QLatin1String("BTN_FIND"))
        FindRecords();
    else if (k == QLatin1String("BTN_REFRESH"))
        RefreshAll();
    else if (k == QLatin1String("BTN_PRINT"))
        PrintList(true);
    else if (k == QLatin1String("BTN_PREVIEW"))
        PrintList(false);
    else if (k == QLatin1String("BTN_EXCEL"))
        Export();
    else if (k == QLatin1String("BTN_CLOSE"))
        close();
    else
        OwnButton(k);
}

// A modify needs a data row that is current; an add opens whatever row is current.
void RegisterList::OpenEditor(bool modify) {
    // After a deletion no row is current until the user picks one.
    if (modify && (msfGrid->Rows() <= msfGrid->FixedRows() || msfGrid->Row() < msfGrid->FixedRows())) return;
    ShowEditor(modify, msfGrid->Row());
    // ShowEditor shows the editor modally, so when it returns the editor is closed and the list no
    // longer holds it.
    eFRMEDIT = nullptr;
}

// eFRMEDIT is set here and cleared by OpenEditor once ShowEditor returns.
void RegisterList::PrepareEditor(RegisterEditor& editor) {
    eFRMEDIT = &editor;
    editor.IsRaiseEvent = true;
    editor.OwnerCaption = windowTitle();
}

// An add goes through AddRows, which also updates the count; a modify rewrites the current row in
// place.
void RegisterList::PutRow(bool modify, const QStringList& cells, int64_t id) {
    if (!modify) {
        AddRows({{cells, id}});
        return;
    }
    // The row shows the record as stored, every column read back through the list's own search: the
    // employee's stored name (the editor's name box follows its number box only when that loses the
    // focus, and F2 may come first) and department. The editor's values stand in only for a failed read,
    // which is told.
    QStringList row = cells + QStringList{QString::number(id)};
    const QHash<int64_t, QStringList> stored = StoredRows({id});
    if (stored.contains(id)) row = stored.value(id);
    const int r = msfGrid->Row();
    // Without a current data row nothing is written; cells past the grid's Cols() are dropped.
    if (r < msfGrid->FixedRows()) return;
    for (int c = 0; c < row.size() && c < msfGrid->Cols(); ++c) msfGrid->SetTextMatrix(r, c, row[c]);
}

// All ids are read back with one search, so a failed read is told once for the whole batch.
void RegisterList::AddRows(const std::vector<NewRow>& rows) {
    if (rows.empty()) return;
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const NewRow& n : rows) ids.push_back(n.id);
    const QHash<int64_t, QStringList> stored = StoredRows(ids);
    for (const NewRow& n : rows) {
        const auto it = stored.constFind(n.id);
        const QStringList row = it != stored.constEnd() ? *it : n.cells + QStringList{QString::number(n.id)};
        // The grid takes a new row as one text with its cells joined by tabs.
        msfGrid->AddItem(row.join(QLatin1Char('\t')));
    }
    // The count is taken from the grid's data rows, not from rows.size().
    SetCount(msfGrid->Rows() - msfGrid->FixedRows());
}

// Ids {12, 15} give the condition " F_ID IN (12,15) "; each result line is keyed by the id parsed
// from its id column.
QHash<int64_t, QStringList> RegisterList::StoredRows(const std::vector<int64_t>& ids) {
    QHash<int64_t, QStringList> stored;
    QStringList list;
    for (int64_t id : ids) list << QString::number(id);
    const QString failure = FailedRead([&] {
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(Kind());
        // With no record class for the kind, nothing is searched and the map stays empty.
        if (!record) return true;
        record->HConnect(gConn.get());
        int32_t found = 0;
        const QString text = record->ExeSearch(
            QStringLiteral(" F_ID IN (%1) ").arg(list.join(QLatin1Char(','))), found, QString());
        // Search results come as lines split on carriage returns, each line's cells split on tabs.
        for (const QString& line : text.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            stored.insert(RecordIdOf(cells.value(IdColumn())), cells);
        }
        // The search answers a failure with nothing found: the connection's errors tell them apart.
        return found > 0;
    });
    // A non-empty failure text is shown once; callers then use the editor's values for the ids
    // left out.
    if (!failure.isEmpty()) ShowReadFailure(failure);
    return stored;
}

// Nothing happens with no data rows or when neither end of the selection is a data row.
void RegisterList::DeleteRows() {
    if (msfGrid->Rows() <= msfGrid->FixedRows()) return;
    if (std::max(msfGrid->Row(), msfGrid->RowSel()) < msfGrid->FixedRows()) return;  // nothing chosen
    if (!regmsg::ConfirmDelete(false)) return;
    // The rows still listed, also after a deletion that ended early.
    DeleteSelectedRows();
    // The count is recomputed from the grid whatever DeleteSelectedRows returns.
    SetCount(msfGrid->Rows() - msfGrid->FixedRows());
}

bool RegisterList::DeleteSelectedRows() {
    // The selection's rows, whichever way it was made.
    const int32_t high = std::max(msfGrid->Row(), msfGrid->RowSel());
    // low is clamped to the first data row: a selection dragged from row 5 up to header row 0,
    // with one fixed row, gives low 1 and high 5.
    const int32_t low = std::max(std::min(msfGrid->Row(), msfGrid->RowSel()), msfGrid->FixedRows());
    const auto columns = ShownColumns();
    // Builds the row's Shown from ShownColumns, pairing each column name with its trimmed cell
    // text, and hands it to DeleteRecord.
    auto remove = [this, &columns](int32_t row, int64_t id, QString& err) {
        Shown shown;
        for (const auto& [column, col] : columns) {
            shown.columns << QString::fromLatin1(column);
            shown.values << vb::Trim(msfGrid->TextMatrix(row, col));
        }
        return DeleteRecord(id, shown, err);
    };
    // A row whose record changed meanwhile shows the record as stored now.
    // A failed read is told with the deletion and keeps the row as it was: the record is not known to be
    // gone.
    auto reshow = [this](int32_t row, int64_t id, QString& failure) {
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(Kind());
        if (!record) return true;
        record->HConnect(gConn.get());
        int32_t found = 0;
        QString text;
        failure = FailedRead([&] {
            text = record->ExeSearch(QStringLiteral(" F_ID=%1 ").arg(id), found, QString());
            return found > 0 && !text.isEmpty();
        });
        if (!failure.isEmpty()) return true;
        if (found < 1 || text.isEmpty()) return false;
        // A single result line ends in a carriage return, removed before splitting so the last
        // cell keeps no trailing character.
        if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
        const QStringList cells = text.split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size() && c < msfGrid->Cols(); ++c)
            msfGrid->SetTextMatrix(row, c, cells[c]);
        return true;
    };
    // A row is named by its employee and when it starts.
    auto key = [this](int32_t row) {
        return QStringList{vb::Trim(msfGrid->TextMatrix(row, 0)), vb::Trim(msfGrid->TextMatrix(row, 2)),
                           vb::Trim(msfGrid->TextMatrix(row, 3))}
            .join(QLatin1Char(' '));
    };
    // Many rows at once: each record only while it holds what its row shows, as one row's deletion asks.
    regrows::ShownDeleters deleters;
    // An empty table name sends the deletion to DeleteGridRows, which removes records one at a
    // time through remove.
    if (std::unique_ptr<clsRecord> record = CreateRecordOfKind(Kind()))
        deleters.table = record->WrittenTable();
    QStringList names;
    for (const auto& [column, col] : columns) names << QString::fromLatin1(column);
    // Captures columns and names by reference; deleters must not be used after this method
    // returns.
    deleters.shownOf = [this, &columns, &names](int32_t row) {
        ShownRecord shown;
        shown.id = RecordIdOf(msfGrid->TextMatrix(row, IdColumn()));
        shown.columns = names;
        shown.values.reserve(names.size());
        for (const auto& [column, col] : columns) shown.values << vb::Trim(msfGrid->TextMatrix(row, col));
        return shown;
    };
    deleters.one = remove;
    const regrows::Outcome out =
        deleters.table.isEmpty()
            ? regrows::DeleteGridRows(msfGrid, low, high, IdColumn(), remove, false, true, reshow, key)
            : regrows::DeleteGridRowsAsShown(msfGrid, low, high, IdColumn(), deleters, false, true, reshow,
                                             key);
    // True when at least one row was removed; DeleteRows does not use the result.
    return out.removed > 0;
}

void RegisterList::RefreshAll() {
    if (!regmsg::ConfirmShowAll()) return;
    int32_t count = 0;
    // " 1=1 " matches every record; a failed search leaves the condition line and count as they
    // were.
    if (!SearchToGrid(Kind(), QStringLiteral(" 1=1 "), msfGrid, count)) return;
    lblMsg->setText(QString());
    SetCount(count);
}

void RegisterList::FindRecords() {
    frmSql dialog(this);
    dialog.QueryKind = static_cast<int16_t>(Kind());
    dialog.exec();
    // Only a search the dialog reports as run changes the list.
    if (!dialog.IsExecuted) return;
    // Without a condition the grid keeps its rows, and the count must go on saying how many; a failed
    // search (told) keeps the list and its condition line as they were.
    int32_t count = msfGrid->Rows() - msfGrid->FixedRows();
    if (!dialog.ExecSql(msfGrid, count)) return;
    lblMsg->setText(dialog.OutConditionSql());
    SetCount(count);
}

void RegisterList::Export() {
    // A grid holding only a blank row is not exported.
    if (HasRecord()) ExportGridToExcel(msfGrid, cmDialog, true, true);
}

// printAtOnce is true from Print or F9, false from Preview.
void RegisterList::PrintList(bool printAtOnce) {
    PrintGrid(ReportKey(), IniFilePath(), msfGrid, printAtOnce);
}

// Returns true once a key maps to an item, even when ClickByKey does not click it, so the key is
// still consumed; Ctrl+E, for example, clicks mnuEditMod, which opens the current row for modify.
bool RegisterList::HandleKey(int keyCode, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier;
    // Each key clicks the Edit menu's item that carries it, only while that may be clicked.
    const char* name = nullptr;
    if (keyCode == kF3 && !ctrl)
        name = "mnuEditAdd";
    else if (keyCode == kF9 && !ctrl)
        name = "mnuEditPrint";
    else if (keyCode == kKeyE && ctrl)
        name = "mnuEditMod";
    else if (keyCode == kKeyD && ctrl)
        name = "mnuEditDel";
    else
        return false;
    ui::ClickByKey(mnuEdit->findChild<QAction*>(QString::fromLatin1(name)));
    return true;
}

// An exception is reported by ui::TellUnhandled, whose result becomes the filter's answer.
bool RegisterList::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        // Keys typed into the export's file dialog belong to that dialog.
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Objects that are not widgets and keys that map to no item are passed on unhandled.
        if (widget && widget->window() == this && HandleKey(ui::KeyCode(key), key->modifiers())) return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == msfGrid->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The pop-up opens on the release at the cursor; the event is still passed on, so the grid
        // sees it too.
        if (mouse->button() == Qt::RightButton) mnuEdit->popup(mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
