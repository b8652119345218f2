#pragma once

struct sqlite3;

namespace ado {

// Registers the Jet functions the statements use (iif, Format, year, month, day, instr, left, right, mid,
// cint, clng, val, trim, len, now, date) and the JETTEXT collation on a connection.
void RegisterJetFunctions(sqlite3* db);

}  // namespace ado
