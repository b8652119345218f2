#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <vector>

namespace ado {
class Connection;
}

// Deletes the rows of table whose F_ID is one of ids, a few hundred ids to a statement; the caller holds
// the transaction. Returns the rows deleted; throws ado::Error.
int DeleteIdBatch(ado::Connection& conn, const QString& table, const std::vector<int64_t>& ids);

// The record number a list's id cell shows (SQLite's 64-bit row number); 0, which names no record, when
// the cell holds none.
int64_t RecordIdOf(const QString& cell);

// A list row's record: its F_ID and the values the row shows of the columns it shows as stored.
struct ShownRecord {
    int64_t id = 0;
    QStringList columns;
    QVariantList values;
};
// Where a shown record stood when its deletion was asked for.
enum class ShownStanding { Deleted, Changed, Gone };

// Deletes those records of table that still hold what their rows show (the comparison a single deletion
// from a list makes), reading and deleting a few hundred to a statement; the caller holds the
// transaction, so nothing changes between the comparison and the deletion. Returns each record's standing
// in the order given; throws ado::Error. progress, when given, hears how many records it has deleted so far
// after each statement's share (and now and then before the first, while it looks the rows over), so a
// caller can keep its wait window painted and its count moving.
std::vector<ShownStanding> DeleteShownBatch(ado::Connection& conn, const QString& table,
                                            const std::vector<ShownRecord>& rows,
                                            const std::function<void(size_t deleted)>& progress = {});
