#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Saves what the widget shows (offscreen rendering) as <test binary folder>/screenshots/<name>.png for a
// person to look at, and returns the path; empty when it could not be written.
QString SaveScreenshot(QWidget* widget, const QString& name);

// Whether the application's font renders every character of text with a real glyph (through font
// fallback); false when some would come out as empty boxes, as Chinese does without a CJK font.
bool RendersWithRealGlyphs(const QString& text);

}  // namespace testsupport
