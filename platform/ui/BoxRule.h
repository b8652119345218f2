#pragma once

#include <QString>

class QEvent;
class QLineEdit;
class QObject;

// How every line box of the program takes text, whichever window it sits in. The application object hands
// each event here before the box sees it (Application::notify), so a window added later follows the same
// rule without doing anything.
//
// - A paste (Ctrl+V, Shift+Insert, the box's own menu, the middle button) and a drop: the blanks at the ends
//   of what is put in (vb::IsKeyBlank: the tab or line break a copied cell of a sheet brings, U+3000,
//   U+00A0) are left out first, and only then does the box's length cut it, so "　30" in a two-character
//   box gives 30, never "　3". Blanks alone put in nothing. A text holding a control character within (a
//   tab between two cells, a line break, a NUL) is refused whole, naming the box, and the box keeps its text.
// - The blanks the user typed at the ends of a box are dropped as the box is left, as Enter or Esc is pressed
//   in it, as its window closes, and before a key or a click acts (a mnemonic, a shortcut, a click on a
//   button or a menu elsewhere): so
//   the text every save, run or command reads is the text the user sees, without blanks at its ends, and a
//   box holding only blanks is empty. Only what the user changed is touched: a stored text shown in a box and
//   left alone keeps its every character.
//
// Boxes that keep every character as typed: password boxes (a blank is part of a password), read-only boxes,
// and the line edits inside spin boxes and combo boxes, which read their own text.
namespace ui {

// Whether box follows the rule above.
bool FollowsBoxRule(const QLineEdit* box);

// The box's text by the rule: without the blanks at its ends (a password box's as typed). What a save reads
// from a box it may be left in while the save runs.
QString BoxText(const QLineEdit* box);

// Drops the blanks at the ends of box's text when the user changed it (the box keeps counting as changed).
void TrimBoxEnds(QLineEdit* box);

// The name a message gives the box: its accessible name when it has one, else the label that is its buddy,
// else the label beside it on its left (or just above it), without a mnemonic mark or a colon at its end.
QString BoxCaption(const QLineEdit* box);

// Puts text into box as a paste does under the rule. False when it was refused (the user has been told).
bool PasteIntoBox(QLineEdit* box, const QString& text);

// What Application::notify calls for every event before it is delivered; true when the event was handled
// here and must not be delivered.
bool BoxRuleTakes(QObject* receiver, QEvent* event);

}  // namespace ui
