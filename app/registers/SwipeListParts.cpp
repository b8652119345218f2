/*
 * Builds and lays out the parts a swipe or log list form assembles itself: a toolbar whose buttons
 * pass their key to one callback, the twip-based placement of the rule, list frame and grid, and
 * the key watch. The grid helpers work on the FlexGrid they are given: ColumnWidths records the
 * widths once the grid is set up, and ShowResult binds a recordset and then puts those widths
 * back. RefreshAll and FindRows only fill a recordset and the condition label, and that recordset
 * is what ShowResult takes.
 */
#include "registers/SwipeListParts.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <algorithm>

#include "grid/FlexGrid.h"
#include "registers/RegisterMessages.h"
#include "shell/frmSql.h"
#include "shell/modSearch.h"
#include "shell/modPub.h"
#include "ui/Controls.h"

namespace swipelist {

namespace {

// Draws a 24-pixel icon: a rounded square inset by one pixel in the given RGB colour, with the
// glyph centred on it in bold white 14-pixel text.
QIcon Tile(const QString& glyph, uint32_t rgb) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(rgb));
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Converts pixels to twips, and the cast drops any fraction.
int Twips(int pixels) {
    return static_cast<int>(ui::PixelsToTwips(pixels));
}

}  // namespace

// Each click lambda holds its own copy of onClick and the key. Because form is the connection's
// context, clicks stop reaching onClick once the form is destroyed.
QToolBar* MakeToolBar(QWidget* form, std::initializer_list<Button> buttons,
                      std::function<void(const QString&)> onClick) {
    auto* bar = new QToolBar(form);
    bar->setObjectName(QStringLiteral("tlbMain"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Button& b : buttons) {
        const QString key = QString::fromUtf8(b.key);
        QAction* a = AddButton(bar, key, QString::fromUtf8(b.tip), QString::fromUtf8(b.glyph), b.colour);
        QObject::connect(a, &QAction::triggered, form, [onClick, key] { onClick(key); });
    }
    return bar;
}

// The tool button widget exists only once the action is on the bar. Naming it as well lets
// findChild reach either one by the key.
QAction* AddButton(QToolBar* bar, const QString& key, const QString& tip, const QString& glyph,
                   uint32_t colour) {
    QAction* a = bar->addAction(Tile(glyph, colour), tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    if (QWidget* w = bar->widgetForAction(a)) w->setObjectName(key);
    return a;
}

// All sizes are in twips. The list frame starts 80 above the toolbar's foot and runs 70 past the
// window's remaining height. The grid sits 15 in and 120 down, so a 9000 by 6000 frame gives an
// 8955 by 5850 grid. Negative sizes are clamped to zero.
void ArrangeControls(QWidget* form, QToolBar* bar, QFrame* fraBar, QFrame* fraList, QWidget* grid) {
    const int width = Twips(form->width());
    const int height = Twips(form->height());
    const int barHeight = Twips(bar->sizeHint().height());
    auto place = [](QWidget* w, int left, int top, int wide, int high) {
        w->setGeometry(ui::TwipsToPixels(left), ui::TwipsToPixels(top), ui::TwipsToPixels(std::max(0, wide)),
                       ui::TwipsToPixels(std::max(0, high)));
    };
    bar->setGeometry(0, 0, form->width(), bar->sizeHint().height());
    place(fraBar, 0, barHeight, width + 50, 30);
    place(fraList, 0, barHeight - 80, width, height - barHeight + 70);
    // The list frame starts just above the toolbar's lower edge; toolbar and rule stay on top of it.
    fraBar->raise();
    bar->raise();
    place(grid, 15, 120, Twips(fraList->width()) - 45, Twips(fraList->height()) - 150);
}

// Row and RowSel may come in either order, and only low is clamped to the fixed rows. With one
// fixed row, Row 5 and RowSel 2 give 2 to 5. With both on header row 0, low 1 and high 0 make an
// empty range.
void SelectedRows(const grid::FlexGrid* grid, int& low, int& high) {
    low = std::max(std::min(grid->Row(), grid->RowSel()), grid->FixedRows());
    high = std::max(grid->Row(), grid->RowSel());
}

// Only widgets already inside root at the time of the call get the filter; controls added later do
// not.
void WatchKeys(QWidget* root, QObject* filter) {
    root->installEventFilter(filter);
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(filter);
}

// With an id at column 2 and earlier columns of 1000 and 2000 in a 5000-wide grid, the last column
// gets 1990. In a grid too narrow for that, the last column keeps its width. The id column is
// hidden either way.
void FillLastColumn(grid::FlexGrid* grid, int idCol) {
    int sum = 0;
    for (int c = 0; c < idCol; ++c) sum += grid->ColWidth(c);
    const int last = grid->Cols() - 1;
    if (last > idCol && grid->Width() - 10 > sum) grid->SetColWidth(last, grid->Width() - sum - 10);
    grid->SetColWidth(idCol, 0);
}

std::vector<int> ColumnWidths(const grid::FlexGrid* grid) {
    std::vector<int> widths;
    for (int c = 0; c < grid->Cols(); ++c) widths.push_back(grid->ColWidth(c));
    return widths;
}

// The count label shows the recordset's RecordCount. Widths are restored only for columns that are
// both within cols and within widths.
void ShowResult(grid::FlexGrid* grid, QLabel* count, ado::RecordsetPtr rs, int cols,
                const std::vector<int>& widths) {
    if (!rs) {
        count->setText(QStringLiteral("0"));
        grid->SetRecordset(nullptr);
        ClearHGridRow(grid);
    } else {
        count->setText(QString::number(rs->RecordCount()));
        grid->SetRecordset(rs);
    }
    grid->SetCols(cols);
    for (int c = 0; c < cols && c < static_cast<int>(widths.size()); ++c) grid->SetColWidth(c, widths[c]);
}

// A single data row counts as a blank when the id cell of the current row is empty after trimming.
bool HasRecord(const grid::FlexGrid* grid, int idCol) {
    if (grid->Rows() <= grid->FixedRows()) return false;
    if (grid->Rows() == grid->FixedRows() + 1 && grid->TextMatrix(grid->Row(), idCol).trimmed().isEmpty())
        return false;
    return true;
}

// If the confirmation is refused, this returns false and leaves msg and rs untouched. Otherwise
// the label is cleared before the search runs.
bool RefreshAll(eQUERY_KIND kind, QLabel* msg, ado::RecordsetPtr& rs) {
    if (!regmsg::ConfirmShowAll()) return false;
    msg->clear();
    rs = SearchToRecordset(kind, QStringLiteral(" 1=1 "));
    return true;
}

// If the modal query builder closes without running, msg and rs stay as they were. Otherwise the
// condition text is shown before its rows are read into rs.
bool FindRows(QWidget* parent, eQUERY_KIND kind, QLabel* msg, ado::RecordsetPtr& rs) {
    frmSql dialog(parent);
    dialog.QueryKind = kind;
    dialog.exec();
    if (!dialog.IsExecuted) return false;
    msg->setText(dialog.OutConditionSql());
    rs = dialog.ExecSqlWithRecord();
    return true;
}

}  // namespace swipelist
