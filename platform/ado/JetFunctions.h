#pragma once

struct sqlite3;

namespace ado {

// The errors the functions below raise, as Jet words them; the connection maps each to its own number.
inline constexpr char kTypeMismatchText[] = "Data type mismatch in criteria expression.";
inline constexpr char kOverflowText[] = "Overflow";
inline constexpr char kInvalidUseOfNullText[] = "Invalid use of Null";
inline constexpr char kInvalidCallText[] = "Invalid procedure call or argument.";

// Registers the Jet functions the statements use (iif, Format, year, month, day, instr, left, right, mid,
// cint, clng, val, trim, len, now, date) and the JETTEXT collation on a connection.
void RegisterJetFunctions(sqlite3* db);

}  // namespace ado
