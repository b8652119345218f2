#pragma once

#include <QPoint>

class QWidget;

namespace testsupport {

// Clicks the upper or lower arrow of an up-down with the mouse, where the control draws it: a vertical
// QScrollBar (the arrow's place asked of its style) or the program's two-button UpDown. Throws when the
// control has no such arrow.
void ClickArrow(QWidget* upDown, bool upper);

// A left click as the user makes it, at pos in w (its centre when null): through w's window, so a window
// that a modal one blocks drops it.
void UserClick(QWidget* w, QPoint pos = {});

}  // namespace testsupport
