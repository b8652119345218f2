#include "ui/KeyButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "ui/BoxRule.h"

namespace ui {

bool Clickable(const QObject* control) {
    if (!control) return false;
    if (const auto* item = qobject_cast<const QAction*>(control))
        return item->isEnabled() && item->isVisible();
    if (!control->isWidgetType()) return false;
    const auto* widget = static_cast<const QWidget*>(control);
    return widget->isEnabled() && widget->isVisibleTo(widget->window());
}

bool ClickByKey(QObject* control) {
    if (!Clickable(control)) return false;
    // The key acts on what the box it was pressed in holds, as a click on the control would.
    TrimBoxEnds(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    if (auto* item = qobject_cast<QAction*>(control)) {
        item->trigger();
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->click();
        return true;
    }
    return false;
}

}  // namespace ui
