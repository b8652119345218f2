#pragma once

// The values another program may have stored (a converted old file, a repair tool, a hand edit), for every
// column of every table the program reads, made from the schema the program creates its databases with.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "ado/Connection.h"

namespace oddvalues {

// The kinds of value no editor of the program writes.
enum class Kind {
    TrailingBlank,  // "生产部 ", "8 "
    CaseTwin,       // the Latin letters in the other case: 'it' where the rows name 'IT'
    TextInNumber,   // "x", "7x" in a number column
    BeyondRange,    // 70000 in a 16-bit column, 300 in a byte, 5000000000 in a 32-bit one, 1e300
    OtherWay,       // a date, time or month written another way: "2004-3-1", "7:55", "08:00:00", "2004-03"
    TooLong,        // a text one character longer than its column keeps
    Null,           // NULL where the column allows it
};
const char* KindName(Kind kind);
const char* KindTag(Kind kind);  // a word for test names: "Blank", "Case", ...
std::vector<Kind> AllKinds();

// A column as objects/schema.sql declares it.
struct Column {
    QString table, name, type;
    int width = -1;  // VARCHAR(n): n
    bool notNull = false;
    bool rowid = false;  // INTEGER PRIMARY KEY: the database holds whole numbers only
    bool IsNumber() const;
    bool IsDate() const;   // yyyy-mm-dd
    bool IsTime() const;   // hh:mm
    bool IsMonth() const;  // yyyymm
};

// Every column of every table, in the schema's order.
std::vector<Column> SchemaColumns();
// The columns of one table.
std::vector<Column> ColumnsOf(const QString& table);

// The kinds the schema lets a column of `table` hold (a case twin in a text, a number beyond range in a
// number column, ...).
std::vector<Kind> KindsOfTable(const QString& table);

// The value of `kind` made from what the column stores in a row (`stored`), or nothing when the kind does
// not apply to that column or that stored value (a case twin of a text without Latin letters).
std::optional<QVariant> OddOf(const Column& column, Kind kind, const QVariant& stored);

// One row of the check: where, what kind, and what is stored there.
struct Odd {
    Column column;
    Kind kind;
    QVariant value;
    QString Name() const;  // "T_Emp.F_Dept 尾随空格 '生产部 '"
};

// The odd values of every column of `table` in the row where `rowCondition` holds (its values as stored
// there); columns listed in `skip` are left out.
std::vector<Odd> OddsOfRow(ado::Connection& conn, const QString& table, const QString& rowCondition,
                           const QStringList& skip = {}, const std::vector<Kind>& kinds = AllKinds());

// Stores the odd value into that row, as another program would: through a connection of its own.
void Store(const QString& dbPath, const Odd& odd, const QString& rowCondition);

// A value as an SQL literal: NULL, a number as a number, a text quoted.
QString Literal(const QVariant& v);

}  // namespace oddvalues
