#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace ado {

// Translates the Jet SQL that the record classes write into SQLite SQL, outside quoted strings:
// #date# and #time# literals become quoted canonical text ('yyyy-mm-dd', 'hh:mm', 'yyyy-mm-dd hh:mm:ss'),
// "delete * from" becomes "delete from", and "&" becomes "||". Throws ado::Error (syntax error) on a
// malformed literal.
QString TranslateJet(const QString& sql);

// A value a statement's text held, to be bound to its parameter: UTF-8 text, or a blob's bytes.
struct Literal {
    QByteArray bytes;
    bool blob = false;
};

// A statement as SQLite is given it: the translation above, with every value literal of a statement that
// reads or writes rows (quoted text, a double-quoted Jet text, a #date#, X'…') taken out of the text and
// put in `literals`, to be bound to the parameters firstLiteral, firstLiteral + 1, … so that no value reaches
// SQLite inside a statement's text, whoever wrote the statement. The caller's own parameters ('?', '?NNN',
// ':name') keep the numbers SQLite gives them in the text as written, and the literals come after them; a
// value met again is the same parameter; a lettered text keeps the text collation ("? COLLATE JETTEXT").
// Literals stay in the text where SQLite takes none: in definitions and pragmas (CREATE, DROP, ALTER,
// PRAGMA, ATTACH …), past maxParameters, and where the program marked them as its constants (Constants).
struct JetStatement {
    QByteArray text;
    int firstLiteral = 1;
    std::vector<Literal> literals;
};
JetStatement TranslateStatement(const QString& sql, int maxParameters);

// Marks every literal of a fragment the program writes itself as a constant that stays in the statement's
// text: where the text must match an index's definition for SQLite to use the index (a partial index's
// condition, an indexed expression), which a parameter never does. Only for the program's own constants,
// never for a value it was given or read.
inline constexpr char kConstantMark[] = "/*const*/";
QString Constants(const QString& fragment);

// The one quoting function for text values pasted into SQL: wraps in single quotes and doubles any quote.
QString Quote(const QString& value);

// "?,?,?": a parameter for each of `count` values, for a list a statement binds (IN (…)).
QString Placeholders(qsizetype count);

}  // namespace ado
