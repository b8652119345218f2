#pragma once

#include <QString>
#include <functional>

// Message boxes with VB's button, icon and answer numbers, so forms keep the system's own values.
namespace ui {

// Buttons
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
// Answers
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// One message as it was asked for; the title is the one shown (the default title when none was given).
struct MsgBoxCall {
    QString prompt;
    int buttons = vbOKOnly;
    QString title;
};

// Shows a modal message box and returns the answer. Closing the box without a button counts as Cancel
// where there is a Cancel button (as with Esc), otherwise as the only/last button.
// Asked for while the program waits (inside RepaintWindows, which drops the user's input), a box could
// never be answered: it is held back and shown once the wait is over, and the caller goes on as if it had
// been closed. Only messages that tell come that way (a queued commit of a date box, an exception out of a
// handler); a question asked there is answered as closed as well.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// Shows the messages held back during a wait once the event loop runs again outside any wait. Called when
// a wait ends.
void TellHeldMessages();

// Title of boxes that give none.
QString DefaultTitle();
void SetDefaultTitle(const QString& title);

// The answer a box gives when the user just presses Enter: its default button.
int DefaultAnswer(int buttons);

// Test seam: while a handler is installed, MsgBox shows nothing and returns the handler's answer.
// Returns the handler that was installed before (empty for the real boxes).
using MsgBoxHandler = std::function<int(const MsgBoxCall&)>;
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);

// Test seam: called with a box's text (or a window's title) as a box or modal window is about to open,
// before the MsgBox handler answers. Returns the check that was installed before.
using OpeningCheck = std::function<void(const QString& what)>;
OpeningCheck SetOpeningCheck(OpeningCheck check);
void CheckOpening(const QString& what);

// An audible refusal (a key filtered out). Tests may count them through the seam.
void Beep();
using BeepHandler = std::function<void()>;
BeepHandler SetBeepHandler(BeepHandler handler);

}  // namespace ui
