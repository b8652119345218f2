#include "registers/SwipeListParts.h"

#include <QAction>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <algorithm>

#include "grid/FlexGrid.h"
#include "ui/Controls.h"

namespace swipelist {

namespace {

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

int Twips(int pixels) {
    return static_cast<int>(ui::PixelsToTwips(pixels));
}

}  // namespace

QAction* AddButton(QToolBar* bar, const QString& key, const QString& tip, const QString& glyph,
                   uint32_t colour) {
    QAction* a = bar->addAction(Tile(glyph, colour), tip);
    a->setObjectName(key);
    a->setToolTip(tip);
    if (QWidget* w = bar->widgetForAction(a)) w->setObjectName(key);
    return a;
}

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

void SelectedRows(const grid::FlexGrid* grid, int& low, int& high) {
    low = std::max(std::min(grid->Row(), grid->RowSel()), grid->FixedRows());
    high = std::max(grid->Row(), grid->RowSel());
}

void WatchKeys(QWidget* root, QObject* filter) {
    root->installEventFilter(filter);
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(filter);
}

void FillLastColumn(grid::FlexGrid* grid, int idCol) {
    int sum = 0;
    for (int c = 0; c < idCol; ++c) sum += grid->ColWidth(c);
    const int last = grid->Cols() - 1;
    if (last > idCol && grid->Width() - 10 > sum) grid->SetColWidth(last, grid->Width() - sum - 10);
    grid->SetColWidth(idCol, 0);
}

}  // namespace swipelist
