#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/mdlConst.h"
#include "grid/FlexGrid.h"

class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class RegisterEditor;

// What the leave, overtime and field-work register lists share: the toolbar, the condition and count line,
// the grid with its hidden department and id columns, the pop-up menu and keys, the refresh and the search
// by record kind, the deletion of the selected rows by their id, the spreadsheet export and printing. Each
// list states its kind, grid, record class and editor.
class RegisterList : public QWidget {
    Q_OBJECT
public:
    ~RegisterList() override;

    grid::FlexGrid* Grid() const { return msfGrid; }

    // The actions of the toolbar, the pop-up menu and the keys.
    void tlbMain_ButtonClick(const QString& key);
    void RefreshAll();
    void FindRecords();
    void OpenEditor(bool modify);
    void DeleteRows();
    void Export();
    void PrintList(bool printAtOnce);
    // True when the grid holds a record (one row with an empty id is a blank, not a record).
    bool HasRecord() const;

protected:
    struct Button {
        QString key;
        QString tip;
        QString picture;
        bool separatorAfter = false;
    };
    RegisterList(QWidget* parent, std::vector<Button> buttons);

    // ---- What each list states ----
    virtual QString ListCaption() const = 0;
    virtual QString HeaderFormat() const = 0;
    virtual int Columns() const = 0;
    virtual eQUERY_KIND Kind() const = 0;
    virtual QString ReportKey() const = 0;
    // What a row shows of its stored record: the table's columns and their values as the grid holds them.
    struct Shown {
        QStringList columns;
        QVariantList values;
    };
    // Deletes the record with this id through the list's class, only while its stored columns still hold
    // what the row shows (DB_DELCHANGED otherwise, DB_DELNONE when it is gone).
    virtual eDB_RESULT DeleteRecord(int64_t id, const Shown& shown, QString& err) = 0;
    // The columns of the list's table that the grid shows verbatim (the cell's text is the stored text),
    // by grid column: what a deletion expects to find. Names, departments and flags a list shows through a
    // join or a yes/no are not among them.
    virtual std::vector<std::pair<const char*, int>> ShownColumns() const = 0;
    // Creates the editor, hands it the current row when modifying, shows it modally.
    virtual void ShowEditor(bool modify, int row) = 0;
    // A toolbar key of the list's own.
    virtual void OwnButton(const QString&) {}

    // Readies an entry form before its modal show: the list's open editor, its stored records announced, the
    // list's caption for its own.
    void PrepareEditor(RegisterEditor& editor);
    // Sets up caption, grid and lines for the list's kind (on load, and when the kind changes).
    void FormLoad();
    // After an editor's save: the current row (modify) or a new row (add, counted) shows the record of id
    // as stored; cells (without the id) are the editor's values, shown only when the stored row cannot be
    // read.
    void PutRow(bool modify, const QStringList& cells, int64_t id);
    // After a save of many records (a department's): new rows, each showing its record as stored, all read
    // back by one query; a failed read is told once and the editor's values stand in.
    struct NewRow {
        QStringList cells;  // without the id
        int64_t id = 0;
    };
    void AddRows(const std::vector<NewRow>& rows);
    int IdColumn() const { return Columns() - 1; }
    void SetCount(int32_t n);

    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QToolBar* tlbMain = nullptr;
    QFrame* fraBar = nullptr;
    QFrame* picMsg = nullptr;
    QLabel* lblMsg = nullptr;
    QLabel* lblRecord = nullptr;
    QLabel* lblCount = nullptr;
    QFrame* fraList = nullptr;
    grid::FlexGrid* msfGrid = nullptr;
    QFileDialog* cmDialog = nullptr;
    QMenu* mnuEdit = nullptr;
    // The editor open over the list, during its modal show.
    QPointer<QWidget> eFRMEDIT;

private:
    // The rows of the records of ids as the list's search shows them, by id; a failed read is told (once)
    // and leaves them out.
    QHash<int64_t, QStringList> StoredRows(const std::vector<int64_t>& ids);
    void BuildControls(const std::vector<Button>& buttons);
    void InitGrid();
    void LayoutFrames();
    bool DeleteSelectedRows();
    bool HandleKey(int keyCode, Qt::KeyboardModifiers mods);

    bool loaded_ = false;
};
