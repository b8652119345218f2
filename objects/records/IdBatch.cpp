#include "records/IdBatch.h"

#include <algorithm>

#include "ado/Connection.h"

namespace {
// Well below SQLite's statement length limit.
constexpr size_t kIdsPerStatement = 500;
}  // namespace

int DeleteIdBatch(ado::Connection& conn, const QString& table, const std::vector<int32_t>& ids) {
    int deleted = 0;
    for (size_t at = 0; at < ids.size(); at += kIdsPerStatement) {
        const size_t end = std::min(ids.size(), at + kIdsPerStatement);
        QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE F_ID IN (");
        sql.reserve(sql.size() + static_cast<int>((end - at) * 8));
        for (size_t i = at; i < end; ++i) {
            if (i > at) sql += QLatin1Char(',');
            sql += QString::number(ids[i]);
        }
        sql += QLatin1Char(')');
        deleted += conn.Execute(sql);
    }
    return deleted;
}
