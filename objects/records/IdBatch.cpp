/*
 * Deletes records by F_ID, at most 500 ids to a statement. DeleteShownBatch first collects every
 * distinct column that any row compares. For each chunk of rows it selects F_ID and those columns,
 * and checks each stored row against the values shown with ShownValueHolds. It marks each row
 * Deleted, Changed or Gone, and hands the ids of the rows that still match to DeleteIdBatch.
 * RecordIdOf reads an id cell as a number.
 */
#include "records/IdBatch.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/clsRecord.h"
#include "vbrt/Vb.h"

namespace {
// Well below SQLite's statement length limit.
constexpr size_t kIdsPerStatement = 500;
}  // namespace

int DeleteIdBatch(ado::Connection& conn, const QString& table, const std::vector<int64_t>& ids) {
    int deleted = 0;
    // Example: 1203 ids go out as three statements, of 500, 500 and 203 ids. An empty list runs no
    // statement and returns 0.
    for (size_t at = 0; at < ids.size(); at += kIdsPerStatement) {
        const size_t end = std::min(ids.size(), at + kIdsPerStatement);
        QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE F_ID IN (");
        sql.reserve(sql.size() + static_cast<int>((end - at) * 8));
        for (size_t i = at; i < end; ++i) {
            if (i > at) sql += QLatin1Char(',');
            sql += QString::number(ids[i]);
        }
        sql += QLatin1Char(')');
        // The counts that Execute returns for each statement are added together.
        deleted += conn.Execute(sql);
    }
    return deleted;
}

std::vector<ShownStanding> DeleteShownBatch(ado::Connection& conn, const QString& table,
                                            const std::vector<ShownRecord>& rows,
                                            const std::function<void(size_t done)>& progress) {
    // Every row starts as Gone. A row whose id the SELECT does not return keeps that standing.
    std::vector<ShownStanding> standing(rows.size(), ShownStanding::Gone);
    // Every column any row compares, read once per statement. Most rows compare the same few lists of
    // columns: a name met before costs one look-up, and a batch of many thousand rows gives the wait
    // window its turns meanwhile.
    QStringList columns;
    // met holds the exact spellings already handled, so each one costs one look-up. seen holds the
    // upper-case forms, so names that differ only in case are selected once, in the first spelling
    // met.
    QSet<QString> met, seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        // (i & 1023) == 1023 is true at i = 1023, 2047 and so on, so progress(0) is heard once
        // every 1024 rows.
        if (progress && (i & 1023) == 1023) progress(0);
        for (const QString& c : rows[i].columns) {
            if (met.contains(c)) continue;
            met.insert(c);
            const QString upper = c.toUpper();
            if (seen.contains(upper)) continue;
            seen.insert(upper);
            columns << c;
        }
    }
    // With no compared columns the text is "SELECT F_ID FROM <table> WHERE F_ID IN (".
    const QString select = QStringLiteral("SELECT F_ID") +
                           (columns.isEmpty() ? QString() : QLatin1Char(',') + columns.join(QLatin1Char(','))) +
                           QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE F_ID IN (");
    std::vector<int64_t> holding;
    size_t deleted = 0;
    for (size_t at = 0; at < rows.size(); at += kIdsPerStatement) {
        const size_t end = std::min(rows.size(), at + kIdsPerStatement);
        QString sql = select;
        for (size_t i = at; i < end; ++i) {
            if (i > at) sql += QLatin1Char(',');
            sql += QString::number(rows[i].id);
        }
        sql += QLatin1Char(')');
        ado::Recordset now;
        now.Open(sql, conn);
        QHash<int64_t, size_t> stored;  // F_ID -> its row in `now`
        const auto& data = now.Rows();
        // Column 0 of each row is F_ID, as the SELECT puts it first. The hash maps each id to its
        // row index in the result.
        for (size_t k = 0; k < data.size(); ++k) stored.insert(data[k][0].toLongLong(), k);
        QHash<QString, int> fieldOf;  // a compared column -> its place in `now`
        for (const QString& c : columns) fieldOf.insert(c, now.FieldIndex(c));
        holding.clear();
        for (size_t i = at; i < end; ++i) {
            const ShownRecord& r = rows[i];
            const auto it = stored.constFind(r.id);
            if (it == stored.constEnd()) continue;  // gone
            const auto& values = data[*it];
            bool same = true;
            for (qsizetype c = 0; c < r.columns.size() && same; ++c) {
                const auto known = fieldOf.constFind(r.columns[c]);
                // fieldOf only holds the first spelling of each name. Another spelling of the same
                // column is looked up again with FieldIndex.
                const int index = known != fieldOf.constEnd() ? *known : now.FieldIndex(r.columns[c]);
                // A column missing from the result (index below 0) makes the row Changed. The loop
                // stops at the first value that differs.
                same = index >= 0 && ShownValueHolds(values[index], r.values.value(c));
            }
            standing[i] = same ? ShownStanding::Deleted : ShownStanding::Changed;
            if (same) holding.push_back(r.id);
        }
        // Only the ids of this chunk that still hold are deleted, in the same transaction the
        // caller holds.
        deleted += static_cast<size_t>(DeleteIdBatch(conn, table, holding));
        // progress hears the running total of deletions, not the count for this chunk.
        if (progress) progress(deleted);
    }
    return standing;
}

int64_t RecordIdOf(const QString& cell) {
    bool ok = false;
    const qlonglong id = vb::Trim(cell).toLongLong(&ok);
    // The text is trimmed first, so " 42 " gives 42. Text that is no number gives 0.
    return ok ? id : 0;
}
