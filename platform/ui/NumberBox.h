#pragma once

#include <QString>
#include <optional>

#include "vbrt/Vb.h"

class QLineEdit;
class QWidget;

namespace ui {

// The one reader of a box's text as a number (vbrt/Vb.h), which layers without windows use too.
using vb::DecimalNumber;
using vb::IsWholeNumberText;
using vb::WholeNumber;

// Reads box by WholeNumber; an empty box gives ifEmpty where the caller has a value for it. When the box
// holds no number it may take, message (which names the box) is told under title, the box gets the focus
// with its text selected so that the next thing typed replaces it, and nullopt comes back. Every save or
// run of a window reads its number boxes through here, so a key and its button take the same value or
// refuse with the same message.
std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& message,
                                 const QString& title, std::optional<int> ifEmpty = std::nullopt);
// The same for a box whose refusals say two things: notWhole for a text that is no whole number the box
// may take (a letter, a point, a sign the range has no room for: what its key filter refuses as typed),
// outOfRange for plain digits beyond low..high.
std::optional<int> ReadNumberBox(QLineEdit* box, int low, int high, const QString& notWhole,
                                 const QString& outOfRange, const QString& title, std::optional<int> ifEmpty);

// "<what>只能输入整数，不能输入小数、字母或其他字符！": how a box named what tells a text that is no whole
// number.
QString NotWholeNumberText(const QString& what);

// Gives box the focus with its whole text selected, also when it has the focus already (no focus-in comes
// then, so a select-on-focus never runs): what is typed next replaces the text.
void FocusSelected(QLineEdit* box);
// After an action started by a key in a box of window (a mnemonic, F3): the box that has the focus gets
// its text selected, as a click on the action's button and back into the box would leave it.
void SelectFocusedBox(QWidget* window);

}  // namespace ui
