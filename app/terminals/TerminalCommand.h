#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

// Shared pieces of the terminal commands started from the register and its dialogs.

// Runs one terminal command under the error guard: an unexpected error closes the port when the command
// had set opened, and is shown as "出错：" followed by its description (title "系统提示").
void RunTerminalCommand(const std::function<void(bool& opened)>& command);

// The description of an error as the guard shows it.
QString ErrorDescription(const std::exception& e);

// A text holding a number as that number rounded and padded with zeros to `width` places ("5" → "05");
// any other text unchanged, an empty text stays empty.
QString FormatDigits(const QString& text, int width);

// A text in the terminals' code page (GBK); characters GBK lacks become "?".
QByteArray ToAnsi(const QString& text);

// A whole number 0..255 to be sent as a byte; false for anything else (text, fraction, out of range).
bool ToByte(const QString& text, uint8_t& value);
