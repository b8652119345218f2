/*
 * Builds a record's SQL lists from its bindings, tests whether a key is already stored, and runs a
 * write together with its dependent changes as one transaction. The list builders walk the
 * bindings in order from `from`, so a column list and a value list pair up column for column when
 * both start at the same index.
 */
#include "core/clsTableRecord.h"

#include "core/KeyReferences.h"

// The first pointer that is set decides the form: texts are quoted by Q, and numbers are written
// as digits by N. A binding with no pointer set gives an empty string.
QString clsTableRecord::SqlValue(const Binding& b) {
    if (b.text) return Q(*b.text);
    if (b.i16) return N(*b.i16);
    if (b.i32) return N(*b.i32);
    if (b.f32) return N(*b.f32);
    if (b.u8) return N(*b.u8);
    return QString();
}

QString clsTableRecord::FieldList(const std::vector<Binding>& cols, size_t from) {
    QString out;
    for (size_t i = from; i < cols.size(); ++i) {
        if (i > from) out += QLatin1Char(',');
        out += QLatin1String(cols[i].column);
    }
    return out;
}

QString clsTableRecord::ValueList(const std::vector<Binding>& cols, size_t from, size_t firstLine) {
    QString out;
    for (size_t i = from; i < cols.size(); ++i) {
        const size_t k = i - from;
        if (k > 0) out += QLatin1Char(',');
        out += SqlValue(cols[i]);
        // k counts from `from`, so firstLine 2 keeps two values on the first line:
        // 1,'ann'CR,'Ann'CR.
        if (k + 1 >= firstLine) out += CR;
    }
    return out;
}

QString clsTableRecord::SetList(const std::vector<Binding>& cols, size_t from) {
    QString out;
    for (size_t i = from; i < cols.size(); ++i) {
        if (i > from) out += QLatin1Char(',');
        out += QLatin1String(cols[i].column) + QLatin1Char('=') + SqlValue(cols[i]) + CR;
    }
    return out;
}

void clsTableRecord::BindDays(std::vector<Binding>& cols, QString (&days)[31]) {
    static const char* const names[31] = {
        "F_D1",  "F_D2",  "F_D3",  "F_D4",  "F_D5",  "F_D6",  "F_D7",  "F_D8",  "F_D9",  "F_D10", "F_D11",
        "F_D12", "F_D13", "F_D14", "F_D15", "F_D16", "F_D17", "F_D18", "F_D19", "F_D20", "F_D21", "F_D22",
        "F_D23", "F_D24", "F_D25", "F_D26", "F_D27", "F_D28", "F_D29", "F_D30", "F_D31"};
    // names[i] is day i+1, so days[0] binds F_D1. The array reference fixes the count at 31.
    for (int i = 0; i < 31; ++i) cols.push_back(Bind(names[i], days[i]));
}

eDB_RESULT clsTableRecord::HasRows(const QString& sql, bool& found, QString& ErrStr) {
    // found is cleared first, so a failed query never leaves an earlier true behind.
    found = false;
    try {
        Reopen(sql);
        found = rs_->RecordCount() > 0;
        return DB_OK;
    } catch (const ado::Error& e) {
        ErrStr = e.Description;
    } catch (const std::exception& e) {
        ErrStr = QString::fromUtf8(e.what());
    }
    return DB_FAIL;
}

eDB_RESULT clsTableRecord::KeyTaken(const QString& column, const QString& Key, const QString& ExceptKey,
                                    bool& found, QString& ErrStr) {
    // The <> compares ExceptKey with the stored value exactly, so only the record's own row, as
    // stored, is excluded from the match.
    return HasRows(QStringLiteral("select ") + column + QStringLiteral(" from ") + SourceName() +
                       QStringLiteral(" where ") + KeyReferences::TrimmedIs(column, Key) +
                       QStringLiteral(" and ") + column + QStringLiteral("<>") + Q(ExceptKey),
                   found, ErrStr);
}

eDB_RESULT clsTableRecord::NameTaken(const QString& Name, const QString& ExceptName, bool& found,
                                     QString& ErrStr) {
    return KeyTaken(QStringLiteral("F_Name"), Name, ExceptName, found, ErrStr);
}

eDB_RESULT clsTableRecord::AsOnePiece(QString& ErrStr, eDB_RESULT ok, eDB_RESULT failed,
                                      const std::function<eDB_RESULT()>& piece) {
    try {
        if (!conn_ || !conn_->IsOpen()) return piece();  // the write itself reports the closed connection
        KeyReferences::Work work(*conn_);
        // Only an ok result reaches Commit; any other result, or an ado::Error, leaves work
        // uncommitted. Exceptions other than ado::Error pass through to the caller.
        const eDB_RESULT r = piece();
        if (r == ok) work.Commit();
        return r;
    } catch (const ado::Error& e) {
        ErrStr = e.Text();
        return failed;
    }
}
