/*
 * Presents one table's records as a grid list. It has a toolbar of up to nine buttons, a record
 * count at the toolbar's right end, and a pop-up edit menu that the keyboard also drives. Controls
 * are built in the constructor, but the list is loaded only on the first show. Each grid row's row
 * data holds its key, either as a plain string or as a stored-value/reason pair when the key could
 * not be read. RowKey, SetRecordKey, modify and delete all go through that key. Add and modify
 * open an EditorForm modally, and its EForEdit signal updates or appends grid rows.
 */
#include "reference/ListForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <exception>

#include "core/clsRecord.h"
#include "reference/EditorForm.h"
#include "reference/StoredRecord.h"
#include "registers/RowDeletion.h"
#include "shell/modExcel.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

// key is matched against setup_.buttons and becomes the object name of the action and its button;
// caption is the shown text.
struct Button {
    const char* key;
    const char* caption;
    QStyle::StandardPixmap icon;
};

// The nine buttons every list carries, in their order.
const Button kButtons[] = {
    {"BTN_ADD", "增加", QStyle::SP_FileDialogNewFolder},
    {"BTN_EDIT", "修改", QStyle::SP_FileDialogDetailedView},
    {"BTN_DEL", "删除", QStyle::SP_TrashIcon},
    {"BTN_FIND", "查找", QStyle::SP_FileDialogContentsView},
    {"BTN_REFRESH", "刷新", QStyle::SP_BrowserReload},
    {"BTN_PRINT", "打印", QStyle::SP_DialogSaveButton},
    {"BTN_PREVIEW", "预览", QStyle::SP_FileDialogInfoView},
    {"BTN_EXCEL", "Excel", QStyle::SP_DriveFDIcon},
    {"BTN_CLOSE", "关闭", QStyle::SP_DialogCloseButton},
};

// The object name is what HandleKey later finds the action by, so a key and the menu click run the
// same handler.
QAction* MenuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Separators are named too, so the one before the print item can be hidden along with the search
// item.
QAction* MenuSeparator(QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace

// Adds the minimize and maximize boxes and drops the help box. The controls are created here, but
// nothing is read until the first show.
ListForm::ListForm(const Setup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    setWindowFlags((windowFlags() | Qt::WindowMinMaxButtonsHint) & ~Qt::WindowContextHelpButtonHint);
    BuildControls();
}

ListForm::~ListForm() = default;

// Every toolbar action is added but stays hidden unless setup_ lists its key. A click goes through
// tlbMain_ButtonClick, which checks the key against setup_.buttons again.
void ListForm::BuildControls() {
    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbMain->setIconSize(QSize(24, 24));
    for (const Button& b : kButtons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = tlbMain->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setVisible(setup_.buttons.contains(key));
        if (QWidget* w = tlbMain->widgetForAction(a)) w->setObjectName(key);
        ui::Connect(a, &QAction::triggered, this, [this, key] { tlbMain_ButtonClick(key); });
    }
    // The status band sits at the toolbar's right end.
    auto* spacer = new QWidget(tlbMain);
    // The expanding spacer pushes picMsg to the toolbar's right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tlbMain->addWidget(spacer);
    picMsg = new QFrame(tlbMain);
    picMsg->setObjectName(QStringLiteral("picMsg"));
    auto* band = new QHBoxLayout(picMsg);
    band->setContentsMargins(0, 0, 0, 0);
    lblMsg = new QLabel(picMsg);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblRecord = new QLabel(QStringLiteral("记录总数："), picMsg);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblCount = new QLabel(picMsg);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setMinimumWidth(ui::TwipsToPixels(900));
    for (QLabel* label : {lblMsg, lblRecord, lblCount}) band->addWidget(label);
    tlbMain->addWidget(picMsg);
    // Hidden labels here also make the rowsChanged branch of ShowCount skip them.
    ShowCountLabels(setup_.countsRows);

    fraBar = new QFrame(this);
    fraBar->setObjectName(QStringLiteral("fraBar"));
    fraBar->setFrameShape(QFrame::HLine);
    fraBar->setFrameShadow(QFrame::Sunken);
    fraList = new QFrame(this);
    fraList->setObjectName(QStringLiteral("fraList"));
    fraList->setFrameShape(QFrame::StyledPanel);
    msfGrid = new grid::FlexGrid(fraList);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
    // fraList starts 80 twips above the toolbar's bottom (ArrangeControls), so the toolbar is
    // raised to stay drawn over it.
    tlbMain->raise();

    mnuEdit = new QMenu(this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    ui::Connect(MenuItem(mnuEdit, "mnuEditAdd", QStringLiteral("增加(&A)\tF3")), &QAction::triggered, this,
                [this] { mnuEditAdd_Click(); });
    ui::Connect(MenuItem(mnuEdit, "mnuEditMod", QStringLiteral("修改(&E)\tCtrl+E")), &QAction::triggered,
                this, [this] { mnuEditMod_Click(); });
    ui::Connect(MenuItem(mnuEdit, "mnuEditDel", QStringLiteral("删除(&D)\tCtrl+D")), &QAction::triggered,
                this, [this] { mnuEditDel_Click(); });
    MenuSeparator(mnuEdit, "mnuEditN1");
    QAction* look = MenuItem(mnuEdit, "mnuEditLook", QStringLiteral("查找(&K)..."));
    ui::Connect(look, &QAction::triggered, this, [this] { mnuEditLook_Click(); });
    // The search item and the separator before it show or hide together, following the KeySearch
    // bit.
    MenuSeparator(mnuEdit, "mnuEditN2")->setVisible(setup_.keys & KeySearch);
    look->setVisible(setup_.keys & KeySearch);
    ui::Connect(MenuItem(mnuEdit, "mnuEditPrint", QStringLiteral("打印(&P)")), &QAction::triggered, this,
                [this] { mnuEditPrint_Click(); });

    cmDialog = new QFileDialog(this);
    cmDialog->setObjectName(QStringLiteral("cmDialog"));
    cmDialog->setOption(QFileDialog::DontUseNativeDialog);

    // A double-click behaves like the modify item. Right-clicks are caught on the viewport in
    // eventFilter to open mnuEdit.
    ui::Connect(msfGrid, &grid::FlexGrid::DblClick, this, [this] { mnuEditMod_Click(); });
    msfGrid->viewport()->installEventFilter(this);
}

// loaded_ makes Form_Load run only on the first show. Any exception is told here rather than let
// out of the Qt event.
void ListForm::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// Layout comes before InitGrid because a last-column fill measures msfGrid->Width(). WatchKeys
// comes last, so it reaches every control created by then.
void ListForm::Form_Load() {
    ArrangeControls();
    setWindowTitle(ui::LoadResString(setup_.captionId));
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(fraList, ui::kLightGrey);
    InitGrid();
    LoadList();
    WatchKeys(this);
}

// Worked through in twips: with a 6000-high form and a 600-high toolbar, the list frame starts at
// 520 and is 5310 high. The grid inside it is inset 15 from the left and 120 from the top, and is
// 45 narrower and 150 shorter.
void ListForm::ArrangeControls() {
    // Twips from the form's inner size, once: the lists keep this layout when resized later.
    const double width = ui::PixelsToTwips(this->width());
    const double height = ui::PixelsToTwips(this->height());
    const int toolPx = tlbMain->sizeHint().height();
    const double toolHeight = ui::PixelsToTwips(toolPx);
    auto px = [](double twips) { return ui::TwipsToPixels(twips); };
    tlbMain->setGeometry(0, 0, this->width(), toolPx);
    fraBar->setGeometry(0, toolPx, px(width), px(30));
    const double listTop = toolHeight - 80;
    const double listWidth = width;
    const double listHeight = height - listTop - 170;
    fraList->setGeometry(0, px(listTop), px(listWidth), px(listHeight));
    msfGrid->setGeometry(px(15), px(120), px(listWidth - 45), px(listHeight - 150));
}

void ListForm::InitGrid() {
    SetGridStyle(msfGrid, false);
    SetGridSelColors(msfGrid);
    // Leaves only the fixed header rows, so an earlier load's rows never remain.
    msfGrid->SetRows(msfGrid->FixedRows());
    msfGrid->SetCols(setup_.cols);
    msfGrid->SetRowHeightMin(300);
    // A list without a header in the string table sets its own once it has loaded.
    if (setup_.formatId != 0) msfGrid->SetFormatString(ui::LoadResString(setup_.formatId));
    // Stretches the last column over the rest of the width. Example: three columns, the first two
    // 1000 and 1500 wide, grid 4000 wide, so the last becomes 4000-2500-10=1490. When the others
    // already fill the width, the last keeps its own width.
    if (setup_.lastColumnFills && msfGrid->Cols() > 0) {
        int sum = 0;
        for (int c = 0; c < msfGrid->Cols() - 1; ++c) sum += msfGrid->ColWidth(c);
        const int width = msfGrid->Width();
        if (width - 10 > sum) msfGrid->SetColWidth(msfGrid->Cols() - 1, width - sum - 10);
    }
}

namespace {

// The row data of a row whose key could not be read: the key as stored and why it could not be read.
QVariant UnreadKeyData(const QVariant& stored, const QString& why) {
    // A two-element list marks the row, because plain keys are stored as strings. IsUnreadKeyData
    // tells them apart by type and size.
    return QVariantList{stored, why};
}

bool IsUnreadKeyData(const QVariant& data) {
    return data.typeId() == QMetaType::QVariantList && data.toList().size() == 2;
}

}  // namespace

// Builds every row as tab-joined cells ended by a carriage return. It collects keys in the same
// order and fills the grid only once the whole read succeeded.
void ListForm::LoadList() {
    int32_t count = 0;
    QString text;
    QVariantList keys;
    // A row that cannot be read whole is listed with what could be read and named afterwards, so it can
    // be opened, corrected or deleted; any other failed read is told and the list keeps what it showed.
    QStringList unread;
    int named = 0;
    // named counts the rows read only in part; a non-empty failure means the read stopped and the
    // grid was not touched.
    const QString failure = FailedRead(&named, [&] {
        std::unique_ptr<ClsBase> record = CreateRecord();
        record->HConnect(gConn.get());
        auto* rec = dynamic_cast<clsRecord*>(record.get());
        QString err;
        const quint64 errors = gConn->ErrorCount();
        const eDB_RESULT first = record->DoSearch(err, LoadMode());
        // A first row read only in part (RowFound) still starts the loop; any other result ends
        // the read as a failure.
        if (first != DB_SELOK && !(rec && rec->RowFound(first))) return false;
        while (!record->ISEOF()) {
            const bool whole = !rec || rec->RowRead();
            if (!whole) ++named;
            // Only partial rows may add connection errors. Example: 5 errors before, two partial
            // rows, so 7 is expected; any eighth error ends the read.
            if (gConn->ErrorCount() != errors + static_cast<quint64>(named)) return false;
            ++count;
            QStringList cells = RowOf(*record);
            // keys stays parallel to the rows of text; index i belongs to grid row FixedRows()+i.
            keys << cells.value(setup_.keyCol);
            // A key the record could not hold is shown and kept as stored, never as the 0 it was emptied to.
            if (!whole && !setup_.keyField.isEmpty() && rec->RowUnread().contains(setup_.keyField)) {
                const QVariant stored = record->HRecordset()->Field(setup_.keyField);
                cells[setup_.keyCol] = vb::Text(stored);
                keys.back() = UnreadKeyData(stored, rec->RowError());
            }
            // The row is named with the cells UnreadRowName picks, followed by the record's error
            // text.
            if (!whole) unread << vb::Trim(UnreadRowName(cells)) + QStringLiteral("：") + rec->RowError();
            // A tab or line break inside a value must not split the row.
            for (QString& cell : cells) cell = RowCell(cell);
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\r');
            record->MoveNext();
        }
        return true;
    });
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return;
    }
    // The grid is emptied only after a successful read, so a failed refresh keeps the rows shown.
    msfGrid->SetRows(msfGrid->FixedRows());
    if (!text.isEmpty()) {
        int32_t rows = count + msfGrid->FixedRows();
        int16_t cols = static_cast<int16_t>(setup_.cols);
        FillGridFromClip(msfGrid, text, rows, cols);
        // The bound on Rows() keeps SetRowData inside the grid should FillGridFromClip make fewer
        // rows than keys.
        for (int i = 0; i < keys.size() && msfGrid->FixedRows() + i < msfGrid->Rows(); ++i)
            msfGrid->SetRowData(msfGrid->FixedRows() + i, keys[i]);
    }
    ShowCount();
    TellUnreadRows(unread);
}

// For an unread key it returns the stored value's text. Otherwise it returns the row-data string,
// falling back to the trimmed key cell when the row has no data.
QString ListForm::RowKey(int row) const {
    const QVariant key = msfGrid->RowData(row);
    if (IsUnreadKeyData(key)) return vb::Text(key.toList().first());
    return key.isValid() ? key.toString() : vb::Trim(msfGrid->TextMatrix(row, setup_.keyCol));
}

// The reason the row's key could not be read, or empty for a readable key.
QString ListForm::KeyUnread(int row) const {
    const QVariant key = msfGrid->RowData(row);
    return IsUnreadKeyData(key) ? key.toList().value(1).toString() : QString();
}

// An unread key is handed to the record as stored (KeyAsStored), so the record looks up that
// stored value and not the emptied key. Any other row goes through SetKeyOf.
void ListForm::SetRecordKey(ClsBase& record, int row) {
    const QVariant key = msfGrid->RowData(row);
    auto* rec = dynamic_cast<clsRecord*>(&record);
    if (rec && IsUnreadKeyData(key))
        rec->KeyAsStored(setup_.keyField, key.toList().first());
    else
        SetKeyOf(record, row);
}

void ListForm::ShowCountLabels(bool shown) {
    lblRecord->setVisible(shown);
    lblCount->setVisible(shown);
}

// Writes the data-row count when the list counts rows. Otherwise it writes only when rows were
// added or removed and the label is not hidden.
void ListForm::ShowCount(bool rowsChanged) {
    if (setup_.countsRows || (rowsChanged && !lblCount->isHidden()))
        lblCount->setText(QString::number(msfGrid->Rows() - msfGrid->FixedRows()));
}

// A grid of exactly two rows whose current row has a blank first cell counts as holding no record,
// just like a grid of headers only.
bool ListForm::HasRecord() const {
    if (msfGrid->Rows() <= msfGrid->FixedRows()) return false;
    if (msfGrid->Rows() == 2 && vb::Trim(msfGrid->TextMatrix(msfGrid->Row(), 0)).isEmpty()) return false;
    return true;
}

void ListForm::mnuEditAdd_Click() {
    OpenEditor(false);
}

void ListForm::mnuEditMod_Click() {
    // The header is never handed over as a record.
    if (msfGrid->Rows() <= msfGrid->FixedRows() || msfGrid->Row() < msfGrid->FixedRows()) return;
    // A record whose key could not be read is never opened as the record its emptied key would name.
    if (const QString why = KeyUnread(msfGrid->Row()); !why.isEmpty()) {
        // The message names the key column's header (row 0), the key as stored, the reason and the
        // list's title.
        stored::TellUnreadKey(vb::Trim(msfGrid->TextMatrix(0, setup_.keyCol)), RowKey(msfGrid->Row()), why,
                              windowTitle());
        return;
    }
    OpenEditor(true);
}

void ListForm::mnuEditDel_Click() {
    if (msfGrid->Rows() <= msfGrid->FixedRows()) return;
    // After a deletion no row is chosen until the user picks one.
    if (std::max(msfGrid->Row(), msfGrid->RowSel()) < msfGrid->FixedRows()) return;
    // Answering No leaves every row in place.
    if (ui::MsgBox(ui::LoadResString(31), ui::vbYesNo | ui::vbQuestion, ui::LoadResString(32)) == ui::vbNo)
        return;
    DeleteSelectedRows();
    // The rows that moved up into the deleted ones' place were not chosen.
    msfGrid->SelectNone();
}

// F9 and the menu's print item print like BTN_PRINT; the preview is BTN_PREVIEW's.
void ListForm::mnuEditPrint_Click() {
    PrintList(true);
}

void ListForm::mnuEditLook_Click() {
    if (setup_.keys & KeySearch) Search();
}

// true prints at once; false shows the preview.
void ListForm::PrintList(bool printAtOnce) {
    PrintGrid(setup_.reportKey, IniFilePath(), msfGrid, printAtOnce);
}

// The key is trimmed and must be one of setup_.buttons. Refresh runs on any answer but No, and the
// Excel export only when HasRecord finds a row.
void ListForm::tlbMain_ButtonClick(const QString& button) {
    const QString key = vb::Trim(button);
    if (!setup_.buttons.contains(key)) return;
    if (key == QLatin1String("BTN_ADD")) {
        mnuEditAdd_Click();
    } else if (key == QLatin1String("BTN_EDIT")) {
        mnuEditMod_Click();
    } else if (key == QLatin1String("BTN_DEL")) {
        mnuEditDel_Click();
    } else if (key == QLatin1String("BTN_FIND")) {
        Search();
    } else if (key == QLatin1String("BTN_REFRESH")) {
        if (ui::MsgBox(QStringLiteral("您真的想显示所有记录吗？"), ui::vbYesNo | ui::vbQuestion,
                       QStringLiteral("刷新提示")) != ui::vbNo)
            RefreshAll();
    } else if (key == QLatin1String("BTN_PRINT")) {
        PrintList(true);
    } else if (key == QLatin1String("BTN_PREVIEW")) {
        PrintList(false);
    } else if (key == QLatin1String("BTN_EXCEL")) {
        if (HasRecord()) ExportGridToExcel(msfGrid, cmDialog, true, setup_.exportShowsWait);
    } else if (key == QLatin1String("BTN_CLOSE")) {
        close();
    }
}

// The editor is owned here. It is deleted on every path, and eFRMEDIT_ points to it only while it
// exists. For a modify, a throwing HandOver or a false ReadStored drops it unshown.
void ListForm::OpenEditor(bool IsEdit) {
    EditorForm* editor = CreateEditor();
    if (!editor) return;
    eFRMEDIT_ = editor;
    editor->mIN_ISSENDMSG = true;
    editor->mIN_CAPTION = windowTitle();
    editor->mIN_ISEDIT = IsEdit;
    if (IsEdit) {
        try {
            HandOver(editor, msfGrid->Row());
        } catch (const std::exception&) {
            eFRMEDIT_ = nullptr;
            delete editor;
            return;
        }
        if (!editor->ReadStored()) {
            eFRMEDIT_ = nullptr;
            delete editor;
            return;
        }
    }
    // Connected before exec, so each save made during the modal session reaches the list;
    // save-and-new can raise several adds.
    ui::Connect(editor, &EditorForm::EForEdit, this,
                [this](bool isEdit, const QVariantList& values) { eFRMEDIT_EForEdit(isEdit, values); });
    editor->exec();
    eFRMEDIT_ = nullptr;
    delete editor;
}

// A modify rewrites the current row, ignored when that row lies outside the data rows. An add
// appends a row. In both cases the row data becomes the plain key string from setup_.keyCol.
void ListForm::eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values) {
    if (IsEdit) {
        const int row = msfGrid->Row();
        if (row < msfGrid->FixedRows() || row >= msfGrid->Rows()) return;
        for (int c = 0; c < values.size() && c < msfGrid->Cols(); ++c)
            msfGrid->SetTextMatrix(row, c, RowCell(values[c]));
        // This replaces any unread-key pair, so the saved key is what later lookups use.
        msfGrid->SetRowData(row, values.value(setup_.keyCol).toString());
        return;
    }
    QStringList cells;
    for (const QVariant& v : values) cells << RowCell(v);
    msfGrid->AddItem(cells.join(QLatin1Char('\t')));
    msfGrid->SetRowData(msfGrid->Rows() - 1, values.value(setup_.keyCol).toString());
    // The first row added to an empty list becomes the current row, so that it can be modified at once.
    if (msfGrid->Row() < msfGrid->FixedRows()) msfGrid->SetRow(msfGrid->Rows() - 1);
    ShowCount(true);
}

// Re-reads one row for the deletion: false only when the record is no longer stored. A failed read
// (failure set) or a row index outside the grid returns true and leaves the row unchanged.
bool ListForm::ShowStoredRow(int row, QString& failure) {
    QStringList cells;
    bool read = false, gone = false;
    // A failed read leaves the row as it was.
    failure = FailedRead([&] {
        std::unique_ptr<ClsBase> record = CreateRecord();
        record->HConnect(gConn.get());
        auto* rec = dynamic_cast<clsRecord*>(record.get());
        // A record that is not a clsRecord cannot be re-read, so it counts as a failed read.
        if (!rec) return false;
        SetRecordKey(*record, row);
        QString err;
        const eDB_RESULT r = rec->ReadStored(err);
        if (r == DB_SELEMPTY) {
            gone = read = true;
            return true;
        }
        // A row with a value that cannot be read shows the rest; its editor tells the value.
        if (r != DB_SELOK && rec->RowError().isEmpty()) return false;
        cells = RowOf(*record);
        read = true;
        return true;
    });
    // The range check covers a grid whose rows changed while the row was being read.
    if (!read || !failure.isEmpty() || row < msfGrid->FixedRows() || row >= msfGrid->Rows()) return true;
    if (gone) return false;
    // A key that could not be read stays as stored.
    if (!KeyUnread(row).isEmpty() && setup_.keyCol < cells.size())
        cells[setup_.keyCol] = RowKey(row);
    else
        msfGrid->SetRowData(row, cells.value(setup_.keyCol));
    for (int c = 0; c < cells.size() && c < msfGrid->Cols(); ++c)
        msfGrid->SetTextMatrix(row, c, RowCell(cells[c]));
    return true;
}

// Deletes the rows from the smaller to the larger of Row and RowSel. It returns whether any was
// removed and updates the count if so.
bool ListForm::DeleteSelectedRows() {
    // A selection dragged upwards covers the same rows as one dragged downwards.
    const int first = std::min(msfGrid->Row(), msfGrid->RowSel());
    const int last = std::max(msfGrid->Row(), msfGrid->RowSel());
    const auto columns = ShownColumns();
    // For each row, the record is keyed as SetRecordKey does and given the shown columns' names
    // with their trimmed cell texts. An exception becomes DB_DELERR with its text.
    auto remove = [this, &columns](int32_t row, int64_t, QString& err) {
        try {
            std::unique_ptr<ClsBase> record = CreateRecord();
            record->HConnect(gConn.get());
            SetRecordKey(*record, row);
            QStringList names;
            QVariantList shown;
            for (const auto& [column, col] : columns) {
                names << QString::fromLatin1(column);
                shown << vb::Trim(msfGrid->TextMatrix(row, col));
            }
            if (auto* rec = dynamic_cast<clsRecord*>(record.get()); rec && !names.isEmpty())
                rec->ExpectShown(names, shown);
            return record->Delete(err, 0);
        } catch (const std::exception& e) {
            err = QString::fromLocal8Bit(e.what());
            return DB_DELERR;
        }
    };
    // A row is named by its key and the cell after it.
    auto key = [this](int32_t row) {
        QString key = vb::Trim(msfGrid->TextMatrix(row, setup_.keyCol));
        if (setup_.keyCol + 1 < msfGrid->Cols())
            key += QLatin1Char(' ') + vb::Trim(msfGrid->TextMatrix(row, setup_.keyCol + 1));
        return key;
    };
    // Removal goes through the remove lambda, and ShowStoredRow shows a row again from its stored
    // record. setup_ decides whether the deletion stops at a record in use.
    const regrows::Outcome out = regrows::DeleteGridRows(
        msfGrid, first, last, setup_.keyCol, remove, false, true,
        [this](int32_t row, int64_t, QString& failure) { return ShowStoredRow(row, failure); }, key,
        setup_.deletionStopsAtInUse);
    if (out.removed > 0) ShowCount(true);
    return out.removed > 0;
}

// Only the root and the children existing now are filtered; widgets created later do not reach
// HandleKey.
void ListForm::WatchKeys(QWidget* root) {
    root->installEventFilter(this);
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
}

// Each key code leads to its menu item only when its setup_.keys bit is set, and the two letter
// codes also need Ctrl. Any other key goes on to its control.
bool ListForm::HandleKey(int keyCode, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Each key the list takes clicks the pop-up menu's item that carries it, only while that may be clicked.
    const char* name = nullptr;
    if (keyCode == 114 && (setup_.keys & KeyAdd))
        name = "mnuEditAdd";
    else if (keyCode == 120 && (setup_.keys & KeyPrint))
        name = "mnuEditPrint";
    else if (keyCode == 119 && (setup_.keys & KeySearch))
        name = "mnuEditLook";
    else if (keyCode == 69 && ctrl && (setup_.keys & KeyEdit))
        name = "mnuEditMod";
    else if (keyCode == 68 && ctrl && (setup_.keys & KeyDelete))
        name = "mnuEditDel";
    else
        return false;
    // The click goes to the named mnuEdit action; the key is consumed.
    ui::ClickByKey(mnuEdit->findChild<QAction*>(QString::fromLatin1(name)));
    return true;
}

// Exceptions are told through TellUnhandled, and its result decides whether the event is consumed.
bool ListForm::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(ui::KeyCode(key), key->modifiers())) return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == msfGrid->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            mnuEdit->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

// Calls done directly because reject is empty; this ends the dialog and accepts the close.
void ListForm::closeEvent(QCloseEvent* e) try {
    // The close box and BTN_CLOSE unload the list; Esc does not (see reject).
    QDialog::done(QDialog::Rejected);
    e->accept();
} catch (...) {
    ui::TellUnhandled();
}

// Left empty so Esc does not close the list.
void ListForm::reject() {}
