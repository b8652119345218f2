#pragma once

#include <QString>

namespace ui {

// Text number `id` of the program's string table (resources/strings.tsv, compiled in). An id that the
// table does not hold gives the empty text and a warning on the log.
QString LoadResString(int id);

// Whether the table holds `id`.
bool HasResString(int id);

}  // namespace ui
