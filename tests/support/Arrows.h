#pragma once

class QWidget;

namespace testsupport {

// Clicks the upper or lower arrow of an up-down with the mouse, where the control draws it: a vertical
// QScrollBar (the arrow's place asked of its style) or the program's two-button UpDown. Throws when the
// control has no such arrow.
void ClickArrow(QWidget* upDown, bool upper);

}  // namespace testsupport
