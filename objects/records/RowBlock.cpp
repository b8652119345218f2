/*
 * Turns recordset rows into tab-separated, CR-ended text. RowBlock finds each cell's column once,
 * and F_IsKQ as well when a terminal cell is asked for, then writes every row through CellText. A
 * flag cell that cannot be read is written raw, and NoteFlag adds a note to a list shared by the
 * whole process. TakeUnreadCells empties that list. SearchRowBlock reopens the recordset and turns
 * any std::exception into an empty result.
 */
#include "records/RowBlock.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "core/clsRecord.h"
#include "core/mdlConst.h"
#include "vbrt/Vb.h"

namespace {

// A function-local static list, shared by every caller. Notes stay in it until TakeUnreadCells
// swaps them out.
QStringList& UnreadCells() {
    static QStringList cells;
    return cells;
}

// A flag's number: null and blank are 0; throws on a text that is no number.
// A flag's columns are 16-bit: a number beyond them (70000) was stored by no editor and is no "yes".
double FlagValue(const QVariant& v) {
    // Null or blank gives 0, so Yes writes "" and YesNo writes "否".
    if (v.isNull() || vb::Trim(vb::Text(v)).isEmpty()) return 0;
    const double d = vb::CDbl(v);
    // The test is written negated so that a NaN throws Overflow too, as does 70000, which is above
    // INT16_MAX.
    if (!(d >= INT16_MIN && d <= INT16_MAX)) throw vb::Overflow();
    return d;
}

// Names a flag cell's value that cannot be read, by its row's naming cells and its column.
void NoteFlag(const std::vector<QVariant>& row, std::initializer_list<RowBlockCell> cells,
              const std::vector<int>& index, const RowBlockCell& flag, const char* why) {
    QStringList name;
    size_t k = 0;
    // k moves in step with cells, so index[k] is this cell's column. Only cells marked names add
    // to the name, and the parts are joined by a space.
    for (const RowBlockCell& n : cells) {
        if (n.names) name << vb::Trim(vb::Text(row[index[k]]));
        ++k;
    }
    NoteUnreadCell(name.join(QLatin1Char(' ')), QString::fromLatin1(flag.column), QString::fromUtf8(why));
}

QString CellText(const RowBlockCell& cell, const QVariant& v, const QVariant& isKQ) {
    switch (cell.kind) {
        case RowBlockCell::Text:
            return RowCell(v);
        case RowBlockCell::Date: {
            const QString t = vb::Text(v);
            const QDate d = vb::DayOfDateTime(t);
            // A text that does not parse as a date is passed through RowCell unchanged.
            return d.isValid() ? vb::FormatDate(d, QStringLiteral("yyyy-mm-dd")) : RowCell(t);
        }
        case RowBlockCell::Yes:
            return FlagValue(v) != 0 ? QStringLiteral("是") : QString();
        case RowBlockCell::YesNo:
            return FlagValue(v) != 0 ? QStringLiteral("是") : QStringLiteral("否");
        case RowBlockCell::Whole: {
            const int32_t n = vb::CLng(vb::Val(vb::Text(v)));
            return n == 0 ? QString() : QString::number(n);
        }
        case RowBlockCell::TermAddr:
            // isKQ is this row's F_IsKQ value. A zero or non-numeric flag counts as a hand-entered
            // swipe.
            return vb::Val(vb::Text(isKQ)) != 0 ? RowCell(v) : QString();
        case RowBlockCell::TermName:
            return vb::Val(vb::Text(isKQ)) != 0 ? RowCell(v) : QStringLiteral("手工输入");
    }
    return QString();
}

int RequireColumn(const ado::Recordset& rs, const QString& name) {
    const int i = rs.FieldIndex(name);
    // Thrown as an ado::Error, so a missing column reaches callers the same way as other recordset
    // failures.
    if (i < 0)
        throw ado::Error(ado::hr::ItemNotFound, QStringLiteral("Item cannot be found in the collection."));
    return i;
}

}  // namespace

QString RowBlock(ado::Recordset& rs, std::initializer_list<RowBlockCell> cells, int32_t& RetRow) {
    std::vector<int> index;
    index.reserve(cells.size());
    int isKQ = -1;
    for (const RowBlockCell& c : cells) {
        index.push_back(RequireColumn(rs, QString::fromLatin1(c.column)));
        // F_IsKQ is needed only when some cell is TermAddr or TermName. If no cell is, isKQ stays
        // -1 and CellText gets a null value.
        if (c.kind == RowBlockCell::TermAddr || c.kind == RowBlockCell::TermName)
            isKQ = RequireColumn(rs, QStringLiteral("F_IsKQ"));
    }
    QString out;
    for (const auto& row : rs.Rows()) {
        // RetRow is counted before the row's cells are written, so a throw partway through a row
        // has already counted that row.
        ++RetRow;
        size_t i = 0;
        for (const RowBlockCell& c : cells) {
            if (i) out += QLatin1Char('\t');
            const QVariant& v = row[index[i]];
            try {
                out += CellText(c, v, isKQ >= 0 ? row[isKQ] : QVariant());
            } catch (const vb::TypeMismatch& e) {
                // Only the two flag kinds are caught here. Every other kind rethrows to the
                // caller.
                if (c.kind != RowBlockCell::Yes && c.kind != RowBlockCell::YesNo) throw;
                // A flag that is no number is no "no" nor "yes": shown as stored, and named.
                out += RowCell(v);
                NoteFlag(row, cells, index, c, e.what());
            } catch (const vb::Overflow& e) {
                if (c.kind != RowBlockCell::Yes && c.kind != RowBlockCell::YesNo) throw;
                out += RowCell(v);
                NoteFlag(row, cells, index, c, e.what());
            }
            ++i;
        }
        // Every row, the last one included, ends with a carriage return (code 13).
        out += QChar(13);
    }
    // Stand at EOF, as after a reading loop.
    if (rs.RecordCount() > 0) {
        // Moving to the last row and then on leaves the cursor past the end. An empty set is not
        // moved at all.
        rs.MoveLast();
        rs.MoveNext();
    }
    return out;
}

void NoteUnreadCell(const QString& row, const QString& column, const QString& reason) {
    // Written as "row：reason（column）". The arguments go in the order row, reason, column.
    UnreadCells() << QStringLiteral("%1：%2（%3）").arg(row, reason, column);
}

QStringList TakeUnreadCells() {
    QStringList taken;
    // The swap hands back all the notes and leaves the shared list empty in one step.
    taken.swap(UnreadCells());
    return taken;
}

QString SearchRowBlock(ado::RecordsetPtr& rs, ado::Connection* conn, const QString& source,
                       const QString& where, std::initializer_list<RowBlockCell> cells, int32_t& RetRow) {
    try {
        ReopenRecordset(rs, conn,
                        QStringLiteral("select * ") + QStringLiteral(" from ") + source +
                            QStringLiteral(" where ") + where);
        // An empty result returns "" before RowBlock runs, so RetRow is not touched.
        if (rs->RecordCount() < 1) return QString();
        return RowBlock(*rs, cells, RetRow);
    } catch (const std::exception& e) {
        // Any std::exception, including those RowBlock throws, is passed to NoteReadFailure and
        // becomes "". RetRow may already count rows written before the throw.
        NoteReadFailure(conn, e);
        return QString();
    }
}
