#pragma once

#include <QString>

namespace ui {

// What the program was doing to the file when the system refused.
enum class FileUse {
    Any,    // opening, reading, replacing: the file itself may be what is missing
    Write,  // writing a new file: a missing entry can only be its folder, and a refusal is about writing
};

// The system's reason (errno) for a failed file operation, in the program's words where it is a common one,
// else the system's own text.
QString SystemReason(int err, FileUse use = FileUse::Any);

// Why settings could not be saved to `file`, in the words every settings store of the program uses (the
// settings file and the per-user store). err 0: the system gave no reason.
QString SettingsNotSaved(int err, const QString& file);

}  // namespace ui
