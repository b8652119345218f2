/*
 * Mouse-click helpers for tests that press where a real user would. ClickArrow asks a scroll bar's
 * style where its arrow lies, and falls back to child tool buttons named up and down on other
 * widgets. UserClick delivers the click to the top window's QWindow rather than to the widget, so
 * the window system's modal blocking applies.
 */
#include "support/Arrows.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

namespace testsupport {

namespace {

// The style option the scroll bar paints and hit-tests with (its own initStyleOption is protected).
QStyleOptionSlider OptionOf(const QScrollBar* bar) {
    // The fields the bar fills for itself are mirrored here, so subControlRect and
    // hitTestComplexControl agree with what the bar paints. SC_All lets every part of the bar be
    // considered.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    return opt;
}

}  // namespace

void ClickArrow(QWidget* upDown, bool upper) {
    if (auto* bar = qobject_cast<QScrollBar*>(upDown)) {
        const QStyleOptionSlider opt = OptionOf(bar);
        // SubLine is the upper or left arrow and AddLine the lower or right one.
        const QStyle::SubControl arrow = upper ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar);
        // The arrow's rectangle may overlap its neighbour's on a short bar; take a point the style itself
        // assigns to this arrow.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Rows are scanned down the centre column, from the top for the upper arrow and from
            // the bottom up for the lower one. The first point the style hit-tests as this arrow
            // is clicked.
            const QPoint p(r.center().x(), upper ? y : r.bottom() - (y - r.top()));
            if (bar->style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, p, bar) == arrow) {
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, p);
                return;
            }
        }
        // Reached only when no row in the rectangle hit-tests as the arrow, for example when the
        // style draws no such arrow.
        throw std::runtime_error("ClickArrow: no arrow on scroll bar " + bar->objectName().toStdString());
    }
    // Any widget that is not a scroll bar must have QToolButton children named "up" and "down".
    auto* button = upDown->findChild<QToolButton*>(upper ? QStringLiteral("up") : QStringLiteral("down"));
    if (!button) throw std::runtime_error("ClickArrow: no arrow on " + upDown->objectName().toStdString());
    QTest::mouseClick(button, Qt::LeftButton);
}

void UserClick(QWidget* w, QPoint pos) {
    // A null point means the centre, so this helper cannot click at exactly 0,0.
    if (pos.isNull()) pos = w->rect().center();
    QWidget* top = w->window();
    // The position is mapped into the top window's coordinates because the click goes to that
    // window.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, pos));
}

}  // namespace testsupport
