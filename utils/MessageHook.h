#pragma once

#include <QString>
#include <functional>

namespace halvune {

// Shows an error message of the library ("系统出错"). By default a stop-icon message box under the
// application's title when a QApplication runs on the calling thread, else a warning on the log.
using MessageHook = std::function<void(const QString& text)>;

// Installs hook for every later message and returns the one it replaces; an empty hook restores the
// default. Tests install a recorder so no box ever blocks.
MessageHook SetMessageHook(MessageHook hook);

// Hands text to the installed hook.
void ShowErrorMessage(const QString& text);

}  // namespace halvune
