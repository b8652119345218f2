#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "ado/Recordset.h"
#include "core/mdlConst.h"
#include "records/IdBatch.h"
#include "registers/RowDeletion.h"
#include "shell/modPublic.h"

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;

namespace grid {
class FlexGrid;
}

// What the accepted-swipe, rejected-swipe and collection-log lists share: the toolbar with its message
// strip, the frames and grid that follow the window's size, the empty start, the refresh and the search of
// the list's kind, the deletion of the selected or of every listed row by id through the list's record
// class, the count, the export, printing and the keys. Each list states its kind, grid and record class,
// and adds what is its own.
class SwipeList : public QWidget {
    Q_OBJECT
public:
    ~SwipeList() override;

    // Every row of the kind again, after the user confirms.
    void DoRefresh();
    // The rows of a condition built in the query builder.
    void FindRecords();
    // The selected rows, or every listed row, after the user confirms.
    void DeleteRecords(bool IsAll);
    void PrintList(bool printAtOnce);
    void tlbMain_ButtonClick(const QString& key);
    // False for an empty grid and for the one blank row an empty result leaves.
    bool HasRecord() const;

protected:
    // A toolbar button as a list declares it.
    struct Button {
        const char* key;
        const char* tip;
        const char* glyph;
        uint32_t colour;
    };
    static constexpr Button kDelete{"BTN_DEL", "删除当前记录", "删", 0xC62828};
    static constexpr Button kDeleteAll{"BTN_DELALL", "删除所有记录", "清", 0xC62828};
    static constexpr Button kFind{"BTN_FIND", "查找", "查", 0x1565C0};
    static constexpr Button kRefresh{"BTN_REFRESH", "刷新", "刷", 0x1565C0};
    static constexpr Button kPrint{"BTN_PRINT", "打印", "印", 0x6A1B9A};
    static constexpr Button kPreview{"BTN_PREVIEW", "预览", "览", 0x6A1B9A};
    static constexpr Button kExcel{"BTN_EXCEL", "输出到Excel文件中", "表", 0xEF6C00};
    static constexpr Button kClose{"BTN_CLOSE", "关闭", "关", 0x455A64};

    // The controls of the form's own layout that the list works with.
    struct Controls {
        QWidget* picMsg;
        QLabel* lblMsg;
        QLabel* lblCount;
        QFrame* fraBar;
        QFrame* fraList;
        grid::FlexGrid* msfGrid;
    };
    // What one list is.
    struct Setup {
        int captionId;
        const char* caption;
        int headerId;
        const char* header;
        int cols;
        int idCol;  // hidden; the key of each row
        eQUERY_KIND kind;
        const char* reportKey;
        bool bound;  // rows come as a recordset bound to the grid, else as a row text block
    };
    // Deletes the stored rows of ids, one or many at once; made for one deletion walk.
    using Deleter = regrows::Deleters;

    explicit SwipeList(QWidget* parent);
    // Called by the form once its layout exists: toolbar, frames, grid, keys, and the list opens empty.
    void SetupList(const Setup& setup, const Controls& controls, std::initializer_list<Button> buttons);

    virtual Deleter MakeDeleter() = 0;
    // A key of the form's own, tried before the shared ones; true when handled.
    virtual bool OwnButton(const QString&) { return false; }
    // Whether the user may delete rows of this list; without it the delete commands are off.
    virtual bool MayDelete() const { return true; }

    // Deleters of the rows of a record class's table by their F_ID, on the process connection: one row
    // through the record class, many by one statement per few hundred ids.
    template <class Record>
    static Deleter DeleterOf() {
        auto record = std::make_shared<Record>();
        record->HConnect(gConn.get());
        const QString table = record->WrittenTable();
        return {[record](int32_t, int64_t id, QString& err) {
                    record->FID(id);
                    return record->Delete(err, 0);
                },
                [table](const std::vector<int64_t>& ids) { return DeleteIdBatch(*gConn, table, ids); }};
    }

    // An item of the Edit menu, named, with its shortcut shown.
    QAction* AddMenuItem(const char* name, const char* caption, const char* shortcut,
                         std::function<void()> action);
    // The rows listed now.
    int32_t RowsListed() const;
    // The count label from the rows listed.
    void ShowCount();

    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QToolBar* tlbMain = nullptr;
    QMenu* mnuEdit = nullptr;
    QFileDialog* cmDialog = nullptr;
    // How many rows the last deletion removed.
    int32_t DeletedCount = 0;
    Controls ui_{};
    Setup setup_{};

private:
    void ArrangeControls();
    void InitGrid();
    void FillLastColumn();
    void ShowResult(ado::RecordsetPtr rs);
    // The walk over the rows; false when an error broke it off.
    bool DeleteRows(bool IsAll);
    void EnableDeleteCommands();

    std::vector<int> widths_;  // column widths of InitGrid, kept over each rebinding
};
