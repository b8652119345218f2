/*
 * Reads the table and column declarations from the schema file, sorts each column by type or name
 * into number, date, time or month, and turns what a row stores into the odd variants each Kind
 * describes. SchemaColumns parses the file, and ColumnsOf and KindsOfTable filter its result.
 * OddsOfRow reads one row through a Recordset and asks OddOf for every column and kind. Store
 * writes one such value back over a separate connection, spelling it as SQL through Literal. Each
 * call to ColumnsOf reads and parses the file anew, and nothing is cached between calls.
 */
#include "OddValues.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "ado/JetSql.h"
#include "ado/Recordset.h"
#include "support/TestFolder.h"

namespace oddvalues {

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::TrailingBlank:
            return "trailing blank";
        case Kind::CaseTwin:
            return "case twin";
        case Kind::TextInNumber:
            return "text in a number";
        case Kind::BeyondRange:
            return "beyond range";
        case Kind::OtherWay:
            return "written another way";
        case Kind::TooLong:
            return "too long";
        case Kind::Null:
            return "null";
    }
    // Reached only for a value outside the enum's listed members.
    return "?";
}

const char* KindTag(Kind kind) {
    switch (kind) {
        case Kind::TrailingBlank:
            return "Blank";
        case Kind::CaseTwin:
            return "Case";
        case Kind::TextInNumber:
            return "Text";
        case Kind::BeyondRange:
            return "Range";
        case Kind::OtherWay:
            return "OtherWay";
        case Kind::TooLong:
            return "Long";
        case Kind::Null:
            return "Null";
    }
    return "X";
}

// The order follows the enum's declaration, and KindsOfTable keeps it.
std::vector<Kind> AllKinds() {
    return {Kind::TrailingBlank, Kind::CaseTwin, Kind::TextInNumber, Kind::BeyondRange,
            Kind::OtherWay,      Kind::TooLong,  Kind::Null};
}

// Only these four declared types count as numbers, so VARCHAR and TEXT columns never do.
bool Column::IsNumber() const {
    return type == "SMALLINT" || type == "TINYINT" || type == "INTEGER" || type == "REAL";
}

// Dates are recognised by column name alone, whatever the table.
bool Column::IsDate() const {
    static const QStringList names{"F_Date", "F_DateFr", "F_DateTo", "F_KQDate", "F_JoinDate"};
    return names.contains(name);
}

bool Column::IsTime() const {
    static const QStringList names{"F_Time", "F_TimeFr", "F_TimeTo", "F_KQTime"};
    static const QStringList dayTimes{"F_In1", "F_Out1", "F_In2",  "F_Out2",
                                      "F_In3", "F_Out3", "F_ZLIn", "F_ZLOut"};
    // The in/out names are times only in T_KQ; the same names in another table are not.
    return names.contains(name) || (table == "T_KQ" && dayTimes.contains(name));
}

bool Column::IsMonth() const {
    return name == "FSCL_MONTH";
}

std::vector<Column> SchemaColumns() {
    QFile file(QStringLiteral(VORENTA_SCHEMA_FILE));
    // An unreadable schema file yields no columns, so every table then gets no kinds and no odd
    // values.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    // Comments are stripped first so that a commented-out CREATE TABLE, or a parenthesis or comma
    // inside a comment, does not count.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    std::vector<Column> out;
    static const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+)\\s*\\("));
    static const QRegularExpression column(
        QStringLiteral("^\\s*(\\w+)\\s+(VARCHAR|SMALLINT|TINYINT|INTEGER|REAL|TEXT)(?:\\((\\d+)\\))?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto m = table.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        // The body: up to the parenthesis that closes the table's.
        int depth = 1, i = t.capturedEnd();
        const int from = i;
        for (; i < text.size() && depth > 0; ++i) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')') --depth;
        }
        // After the loop, i is one past the closing parenthesis, so i - 1 - from leaves that
        // parenthesis out of the body.
        const QString body = text.mid(from, i - 1 - from);
        // Columns are separated by commas outside parentheses.
        QStringList parts;
        QString part;
        depth = 0;
        for (const QChar c : body) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            // A comma inside VARCHAR(10) or a nested clause stays in its part; "a VARCHAR(10), b
            // INTEGER" splits into exactly two parts.
            if (c == ',' && depth == 0) {
                parts << part;
                part.clear();
            } else {
                part += c;
            }
        }
        parts << part;
        for (const QString& p : parts) {
            // simplified() folds line breaks and runs of spaces. A table-level clause such as
            // "PRIMARY KEY (F_ID)" fails the pattern, because no type follows its first word, and
            // is skipped.
            const QRegularExpressionMatch c = column.match(p.simplified());
            if (!c.hasMatch()) continue;
            Column col;
            col.table = t.captured(1);
            col.name = c.captured(1);
            col.type = c.captured(2);
            // VARCHAR(20) gives 20, and a type without a parenthesised number gives -1.
            col.width = c.captured(3).isEmpty() ? -1 : c.captured(3).toInt();
            const QString rest = c.captured(4).toUpper();
            // A primary key is treated as not null even without NOT NULL written.
            col.notNull = rest.contains("NOT NULL") || rest.contains("PRIMARY KEY");
            col.rowid = col.type == "INTEGER" && rest.contains("PRIMARY KEY");
            out.push_back(col);
        }
    }
    return out;
}

std::vector<Column> ColumnsOf(const QString& table) {
    std::vector<Column> out;
    for (const Column& c : SchemaColumns())
        if (c.table.compare(table, Qt::CaseInsensitive) == 0) out.push_back(c);
    return out;
}

std::vector<Kind> KindsOfTable(const QString& table) {
    std::vector<Kind> out;
    const std::vector<Column> columns = ColumnsOf(table);
    for (const Kind k : AllKinds()) {
        // A kind fits when at least one column of the table could take it; OddOf still decides
        // column by column and value by value.
        const bool fits = std::any_of(columns.begin(), columns.end(), [k](const Column& c) {
            switch (k) {
                case Kind::TrailingBlank:
                    return true;
                case Kind::CaseTwin:
                    return !c.IsNumber();
                case Kind::TextInNumber:
                case Kind::BeyondRange:
                    return c.IsNumber();
                case Kind::OtherWay:
                    return c.IsDate() || c.IsTime() || c.IsMonth();
                case Kind::TooLong:
                    return c.width > 0;
                case Kind::Null:
                    return !c.notNull;
            }
            return false;
        });
        if (fits) out.push_back(k);
    }
    return out;
}

namespace {

// Only ASCII letters count, so a wholly Chinese name has no case twin.
bool HasLatinLetter(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() < 128 && c.isLetter()) return true;
    return false;
}

// If any ASCII capital is present, every ASCII character is lowered, otherwise raised: "Day班"
// becomes "day班" and "it" becomes "IT".
QString OtherCase(const QString& s) {
    QString out = s;
    bool upper = false;
    for (const QChar c : s)
        if (c.unicode() < 128 && c.isUpper()) upper = true;
    for (QChar& c : out)
        if (c.unicode() < 128) c = upper ? c.toLower() : c.toUpper();
    return out;
}

}  // namespace

std::optional<QVariant> OddOf(const Column& column, Kind kind, const QVariant& stored) {
    // A NULL stored value is handled as an empty string by every kind except Null.
    const QString s = stored.isNull() ? QString() : stored.toString();
    // The row's own number can hold nothing but a whole number: only one beyond 32 bits is odd there.
    if (column.rowid && kind != Kind::BeyondRange) return std::nullopt;
    static const QRegularExpression dateShape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression timeShape(QStringLiteral("^\\d{2}:\\d{2}$"));
    static const QRegularExpression monthShape(QStringLiteral("^\\d{6}$"));
    switch (kind) {
        case Kind::TrailingBlank:
            if (s.isEmpty()) return std::nullopt;
            return QVariant(s + ' ');
        case Kind::CaseTwin:
            if (column.IsNumber() || !HasLatinLetter(s)) return std::nullopt;
            return QVariant(OtherCase(s));
        case Kind::TextInNumber:
            if (!column.IsNumber()) return std::nullopt;
            // An empty value or "0" becomes "x", and "7" becomes "7x".
            return QVariant(s.isEmpty() || s == "0" ? QStringLiteral("x") : s + 'x');
        case Kind::BeyondRange:
            // Fixed values just past each type's range, whatever the row stores.
            if (column.type == "SMALLINT") return QVariant(qlonglong(70000));
            if (column.type == "TINYINT") return QVariant(qlonglong(300));
            if (column.type == "INTEGER") return QVariant(qlonglong(5000000000LL));
            if (column.type == "REAL") return QVariant(1e300);
            return std::nullopt;
        case Kind::OtherWay:
            if (column.IsDate() && dateShape.match(s).hasMatch()) {
                QString other = s;
                // "2004-03-01" becomes "2004-3-1". "2004-12-10" has no "-0", so it gets a time
                // appended instead.
                other.replace(QStringLiteral("-0"), QStringLiteral("-"));
                return QVariant(other == s ? s + QStringLiteral(" 00:00:00") : other);
            }
            if (column.IsTime() && timeShape.match(s).hasMatch())
                return QVariant(s.startsWith('0') ? s.mid(1) : s + QStringLiteral(":00"));
            if (column.IsMonth() && monthShape.match(s).hasMatch())
                return QVariant(s.left(4) + '-' + s.mid(4));
            return std::nullopt;
        case Kind::TooLong:
            if (column.width < 0) return std::nullopt;
            // Pads with X to exactly width + 1 characters, and always adds at least one X: width
            // 10 and "生产部" gives eight X's, while a stored value already over the width gets a
            // single X.
            return QVariant(s + QString(std::max<int>(1, column.width + 1 - int(s.size())), QChar('X')));
        case Kind::Null:
            // A number column read NULL as 0, as a blank, by the program's rule for numbers: not odd.
            if (column.notNull || column.IsNumber() || stored.isNull()) return std::nullopt;
            return QVariant();
    }
    return std::nullopt;
}

QString Literal(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(v.toLongLong());
        case QMetaType::Double:
            // Seventeen significant digits keep a double such as 1e300 intact. Text holding
            // digits, such as "7x", goes through Quote like any other text.
            return QString::number(v.toDouble(), 'g', 17);
        default:
            return ado::Quote(v.toString());
    }
}

QString Odd::Name() const {
    return QStringLiteral("%1.%2 %3 %4")
        .arg(column.table, column.name, QString::fromLatin1(KindName(kind)), Literal(value));
}

std::vector<Odd> OddsOfRow(ado::Connection& conn, const QString& table, const QString& rowCondition,
                           const QStringList& skip, const std::vector<Kind>& kinds) {
    std::vector<Odd> out;
    ado::Recordset rs;
    // The table and the condition are inserted verbatim; the values come from the record the
    // recordset stands on after opening.
    rs.Open(QStringLiteral("select * from %1 where %2").arg(table, rowCondition), conn);
    // No matching row gives no odd values.
    if (rs.Eof()) return out;
    for (const Column& c : ColumnsOf(table)) {
        if (skip.contains(c.name)) continue;
        const QVariant stored = rs.Field(c.name);
        for (const Kind k : kinds)
            if (const std::optional<QVariant> v = OddOf(c, k, stored)) out.push_back(Odd{c, k, *v});
    }
    return out;
}

// Uses a connection of its own rather than the caller's, so the caller's open connection does not
// write the value; the condition is inserted verbatim.
void Store(const QString& dbPath, const Odd& odd, const QString& rowCondition) {
    ado::Connection other;
    other.Open(dbPath, testsupport::TestDbKey());
    other.ExecuteNative(QStringLiteral("update %1 set %2=%3 where %4")
                            .arg(odd.column.table, odd.column.name, Literal(odd.value), rowCondition));
}

}  // namespace oddvalues
