#pragma once

#include <QString>

namespace ado {

// Translates the Jet SQL that the record classes write into SQLite SQL, outside quoted strings:
// #date# and #time# literals become quoted canonical text ('yyyy-mm-dd', 'hh:mm', 'yyyy-mm-dd hh:mm:ss'),
// "delete * from" becomes "delete from", and "&" becomes "||". Throws ado::Error (syntax error) on a
// malformed literal.
QString TranslateJet(const QString& sql);

// The one quoting function for text values pasted into SQL: wraps in single quotes and doubles any quote.
QString Quote(const QString& value);

// "?,?,?": a parameter for each of `count` values, for a list a statement binds (IN (…)).
QString Placeholders(qsizetype count);

}  // namespace ado
