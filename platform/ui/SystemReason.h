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

// Why a file written through a library that does not report failed writes came out short or not at all:
// EFBIG when `size` (the bytes it holds or was to hold) reaches this process's file-size limit, ENOSPC when
// the disk of `folder` has no more room than that, else 0 (the system shows no reason any more).
int ShortWriteReason(const QString& folder, quint64 size);

// Why settings could not be saved to `file`, in the words every settings store of the program uses (the
// settings file and the per-user store). err 0: the system gave no reason.
QString SettingsNotSaved(int err, const QString& file);

}  // namespace ui
