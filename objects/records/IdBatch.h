#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ado {
class Connection;
}

// Deletes the rows of table whose F_ID is one of ids, a few hundred ids to a statement; the caller holds
// the transaction. Returns the rows deleted; throws ado::Error.
int DeleteIdBatch(ado::Connection& conn, const QString& table, const std::vector<int32_t>& ids);
