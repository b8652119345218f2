#pragma once

class QObject;

// A key bound to a button or a menu item (F2 to save and close, F3 to save and add, Esc to close, Ctrl+D to
// delete, Alt and a letter) does what a click on that control does, and only when the user could click it
// now: a key bound to a greyed or hidden control does nothing. Every window's key handling goes through here,
// so a window that greys a button (save-and-add while modifying, delete without the right) has greyed its
// key too.
namespace ui {

// Whether control could be clicked now: a button (or any widget) enabled and shown within its window,
// whether or not the window is on the screen yet; a menu or toolbar item enabled and visible. False for none.
bool Clickable(const QObject* control);

// What a key bound to control does: when it is Clickable, a click on it (its clicked or triggered signal
// runs its action, so the key and the click can never differ); nothing otherwise. True when it clicked.
bool ClickByKey(QObject* control);

}  // namespace ui
