#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ado/Recordset.h"
#include "core/mdlConst.h"

class QAction;
class QFrame;
class QLabel;
class QObject;
class QToolBar;
class QWidget;

namespace grid {
class FlexGrid;
}

// What the swipe and log lists share: toolbar buttons, the one-time placement of their frames and grid,
// the selected rows and the key watch.
namespace swipelist {

// A toolbar button as a list declares it.
struct Button {
    const char* key;
    const char* tip;
    const char* glyph;
    uint32_t colour;
};

// The buttons the lists have in common, alike on each.
inline constexpr Button kDeleteAll{"BTN_DELALL", "删除所有记录", "清", 0xC62828};
inline constexpr Button kFind{"BTN_FIND", "查找", "查", 0x1565C0};
inline constexpr Button kRefresh{"BTN_REFRESH", "刷新", "刷", 0x1565C0};
inline constexpr Button kPrint{"BTN_PRINT", "打印", "印", 0x6A1B9A};
inline constexpr Button kPreview{"BTN_PREVIEW", "预览", "览", 0x6A1B9A};
inline constexpr Button kExcel{"BTN_EXCEL", "输出到Excel文件中", "表", 0xEF6C00};
inline constexpr Button kClose{"BTN_CLOSE", "关闭", "关", 0x455A64};

// The list's toolbar "tlbMain" with its buttons in order; a click passes the button's key to onClick.
QToolBar* MakeToolBar(QWidget* form, std::initializer_list<Button> buttons,
                      std::function<void(const QString&)> onClick);

// A toolbar button: its action and its widget are both named after the key, the text is the tooltip.
QAction* AddButton(QToolBar* bar, const QString& key, const QString& tip, const QString& glyph,
                   uint32_t colour);

// Places the rule under the toolbar, the list frame and the grid in the frame from the window's inner
// size, in twips as the lists do once when they load.
void ArrangeControls(QWidget* form, QToolBar* bar, QFrame* fraBar, QFrame* fraList, QWidget* grid);

// The lowest and highest selected data row, whichever way the selection was made.
void SelectedRows(const grid::FlexGrid* grid, int& low, int& high);

// Sends the key presses of root and of every control in it through filter, so the form sees them first.
void WatchKeys(QWidget* root, QObject* filter);

// Gives the last column what the columns before the hidden id column leave of the grid's width, and
// hides the id column.
void FillLastColumn(grid::FlexGrid* grid, int idCol);

// The width of every column, to be restored after each rebinding.
std::vector<int> ColumnWidths(const grid::FlexGrid* grid);

// Binds a search result to the grid with its count (no result: a blank row and 0), then restores the
// columns and their widths.
void ShowResult(grid::FlexGrid* grid, QLabel* count, ado::RecordsetPtr rs, int cols,
                const std::vector<int>& widths);

// Refresh of a recordset-bound list: asks whether to show every record; on yes clears the condition
// label, puts every row of the kind into rs and returns true.
bool RefreshAll(eQUERY_KIND kind, QLabel* msg, ado::RecordsetPtr& rs);

// Search of a recordset-bound list through the query builder: when the user ran a condition, shows its
// readable form in msg, puts the rows into rs and returns true.
bool FindRows(QWidget* parent, eQUERY_KIND kind, QLabel* msg, ado::RecordsetPtr& rs);

// Whether the grid holds a record: a lone data row without an id is a blank left behind.
bool HasRecord(const grid::FlexGrid* grid, int idCol);

}  // namespace swipelist
