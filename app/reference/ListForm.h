#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <utility>
#include <vector>

#include "core/ClsBase.h"
#include "grid/FlexGrid.h"

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class EditorForm;

// The list half of every maintenance pair: toolbar, band, grid frame and status labels; the grid set up
// from the string table's header text and loaded with every row of the table; keys, pop-up menu and
// toolbar buttons; add and modify through a modal editor whose saves come back as EForEdit and update
// or append the grid row without a reload; deletion of the selected rows. A pair states its table,
// columns, key cell, editor hand-over and report key (through RecordList below); everything else is here.
class ListForm : public QDialog {
    Q_OBJECT
public:
    // Keys the list takes (the form sees them before its controls).
    enum ListKey {
        KeyAdd = 1,      // F3
        KeyPrint = 2,    // F9
        KeyEdit = 4,     // Ctrl+E
        KeyDelete = 8,   // Ctrl+D
        KeySearch = 16,  // F8
    };
    struct Setup {
        int captionId = 0;  // string-table text of the caption
        int formatId = 0;   // string-table text of the grid's header format
        int cols = 0;       // the grid's columns
        QString reportKey;  // "G_<NAME>": its layout number for printing and preview
        int keys = KeyAdd | KeyPrint | KeyEdit | KeyDelete;
        QStringList buttons;           // toolbar keys the list acts on; the others are not shown
        bool lastColumnFills = true;   // the last column takes the rest of the grid's width
        bool countsRows = false;       // lblCount shows the number of rows loaded
        bool exportShowsWait = false;  // the spreadsheet export shows the wait window
        int keyCol = 0;                // the column of the record's key
        bool deletionStopsAtInUse = false;  // a deletion of many rows ends at a record in use
        // The stored column of a key the record's property may fail to hold (a number beyond its range,
        // a text): such a row is listed, deleted and refused for a modify by its key as stored.
        QString keyField;
    };

    ~ListForm() override;

    grid::FlexGrid* Grid() const { return msfGrid; }
    // The editor this list opened, while it is open.
    EditorForm* eFRMEDIT() const { return eFRMEDIT_; }

    // Data rows that are more than a blank placeholder.
    bool HasRecord() const;
    // The key of grid row `row` exactly as stored (its cell shows a tab or line break as a blank and
    // is trimmed, so it cannot name the record); the cell's text for a row the list did not load.
    QString RowKey(int row) const;
    // Why the key of grid row `row` could not be read (the row is named by its key as stored); empty
    // when it was read.
    QString KeyUnread(int row) const;

    void LoadList();
    void mnuEditAdd_Click();
    void mnuEditMod_Click();
    void mnuEditDel_Click();
    void mnuEditPrint_Click();
    void mnuEditLook_Click();
    void tlbMain_ButtonClick(const QString& key);

protected:
    ListForm(const Setup& setup, QWidget* parent);

    // ---- What each pair states ----
    // A new object of the table's class.
    virtual std::unique_ptr<ClsBase> CreateRecord() = 0;
    // The grid cells of the object's current row, in column order.
    virtual QStringList RowOf(ClsBase& record) = 0;
    // Puts the key of grid row `row` into the object, for its deletion.
    virtual void SetKeyOf(ClsBase& record, int row) = 0;
    // A new editor, and the hand-over of grid row `row` into its public values for a modify.
    virtual EditorForm* CreateEditor() = 0;
    virtual void HandOver(EditorForm* editor, int row) = 0;

    // ---- Where a pair may depart from the pattern ----
    // Search mode of the load (every row in key order).
    virtual int32_t LoadMode() const { return -1; }
    // The stored columns the grid shows as they are stored, with their grid column: a deletion acts only
    // while the record still holds what its row shows. None by default.
    virtual std::vector<std::pair<const char*, int>> ShownColumns() const { return {}; }
    // How the message after a load names a row it could not read whole, from the row's cells: its key.
    virtual QString UnreadRowName(const QStringList& cells) const { return cells.value(setup_.keyCol); }
    // The list's search (F8, BTN_FIND, mnuEditLook); none by default.
    virtual void Search() {}
    // Row `row` after its deletion was refused as changed or gone: shows the record as stored now; false
    // when no record holds its key any more. A failed read keeps the row as it was and sets failure to why.
    bool ShowStoredRow(int row, QString& failure);
    // Puts the key of grid row `row` into the record: as stored for a row whose key could not be read.
    void SetRecordKey(ClsBase& record, int row);
    // BTN_REFRESH after the question: all rows again.
    virtual void RefreshAll() { LoadList(); }
    // The EForEdit values written into the grid: into columns 0, 1, ... of the current row, or appended.
    virtual void eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& values);

    void Form_Load();
    void ArrangeControls();
    void InitGrid();
    void OpenEditor(bool IsEdit);
    bool DeleteSelectedRows();
    // Prints (printAtOnce) or previews the grid under the list's report key.
    void PrintList(bool printAtOnce);
    // lblCount, for a list that counts its rows; after rows were added or deleted (rowsChanged) also for a
    // list that shows its count without counting on load.
    void ShowCount(bool rowsChanged = false);
    // Shows or hides the row count and its caption.
    void ShowCountLabels(bool shown);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const Setup setup_;
    QToolBar* tlbMain = nullptr;
    QFrame* fraBar = nullptr;
    QFrame* fraList = nullptr;
    grid::FlexGrid* msfGrid = nullptr;
    QMenu* mnuEdit = nullptr;
    QFrame* picMsg = nullptr;  // the status band: lblMsg, lblRecord, lblCount
    QLabel* lblMsg = nullptr;
    QLabel* lblRecord = nullptr;
    QLabel* lblCount = nullptr;
    QFileDialog* cmDialog = nullptr;  // the spreadsheet export's save box

private:
    void BuildControls();
    void WatchKeys(QWidget* root);
    bool HandleKey(int keyCode, Qt::KeyboardModifiers modifiers);

    QPointer<EditorForm> eFRMEDIT_;
    bool loaded_ = false;
};

// The typed form of the hooks: Rec is the table's class, Editor the pair's editor.
template <class Rec, class Editor>
class RecordList : public ListForm {
protected:
    using ListForm::ListForm;

    virtual QStringList RowValues(Rec& record) = 0;
    virtual void SetKey(Rec& record, int row) = 0;
    virtual void HandOverRow(Editor& editor, int row) = 0;

private:
    std::unique_ptr<ClsBase> CreateRecord() override { return std::make_unique<Rec>(); }
    QStringList RowOf(ClsBase& record) override { return RowValues(static_cast<Rec&>(record)); }
    void SetKeyOf(ClsBase& record, int row) override { SetKey(static_cast<Rec&>(record), row); }
    EditorForm* CreateEditor() override { return new Editor(this); }
    void HandOver(EditorForm* editor, int row) override { HandOverRow(*static_cast<Editor*>(editor), row); }
};
