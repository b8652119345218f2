#include "registers/RowDeletion.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "ado/Connection.h"
#include "grid/FlexGrid.h"
#include "reference/StoredRecord.h"
#include "registers/RegisterMessages.h"
#include "shell/frmMsg.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "vbrt/Vb.h"

namespace regrows {

namespace {
constexpr qint64 kBatchMs = 250;
// Rows per transaction of a deletion by id: large enough that syncing the file is rare, small enough that
// the wait window moves on and other workstations get their turn.
constexpr int32_t kRowsPerBatch = 25000;

// While alive, the connection keeps up to 64 MB of pages in memory. The indexes of a large table then stay
// there while a batch deletes from them, instead of being encrypted, written out and read back again within
// the same transaction.
class LargePageCache {
public:
    explicit LargePageCache(ado::Connection& conn) : conn_(conn) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(conn_.Handle(), "PRAGMA cache_size", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            before_ = sqlite3_column_int(stmt, 0);
            known_ = true;
        }
        sqlite3_finalize(stmt);
        if (known_) Set(-65536);
    }
    ~LargePageCache() {
        if (known_) Set(before_);
    }
    LargePageCache(const LargePageCache&) = delete;
    LargePageCache& operator=(const LargePageCache&) = delete;

private:
    void Set(int pages) {
        const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(pages);
        sqlite3_exec(conn_.Handle(), sql.constData(), nullptr, nullptr, nullptr);
    }
    ado::Connection& conn_;
    int before_ = 0;
    bool known_ = false;
};

// Takes the rows first..last (all of them data rows) off the grid at once. A bound grid keeps one blank
// row when no other is left; any grid keeps its fixed rows.
void RemoveBlock(grid::FlexGrid* g, int32_t first, int32_t last, bool bound) {
    const int32_t count = last - first + 1;
    if (g->Rows() - g->FixedRows() > count) {
        g->RemoveItems(first, count);
        return;
    }
    if (bound)
        ClearHGridRow(g);
    else
        g->SetRows(g->FixedRows());
}
}  // namespace

Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse) {
    Outcome out;
    std::unique_ptr<ado::Transaction> batch;
    std::vector<int32_t> pending;  // deleted in the open batch; each lower than the one before
    QElapsedTimer age;
    auto commit = [&] {
        if (batch) batch->Commit();
        batch.reset();
        for (int32_t row : pending)
            if (bound ? RemoveHGridRow(g, row) : RemoveGridRow(g, row)) ++out.removed;
        pending.clear();
    };
    try {
        for (int32_t row = high; row >= low; --row) {
            if (!batch) {
                batch = std::make_unique<ado::Transaction>(*gConn);
                age.start();
            }
            QString err;
            const eDB_RESULT r = remove(row, vb::CLng(vb::Val(g->TextMatrix(row, idCol))), err);
            if (r == DB_DELOK) {
                pending.push_back(row);
                if (age.elapsed() >= kBatchMs) commit();
            } else {
                commit();
                if (bool reload = false;
                    !stored::TellRefused(r, ResText(32, QStringLiteral("删除提示")), reload))
                    regmsg::SayNotDeleted(r, err, sayInUse);
            }
        }
        commit();
    } catch (const std::exception& e) {
        // What the batch deleted before the error stays deleted when it can still be committed.
        try {
            commit();
        } catch (const std::exception&) {
            batch.reset();
            pending.clear();
        }
        regmsg::SayDeleteFailed(e);
        out.completed = false;
    }
    return out;
}

Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse) {
    Outcome out;
    low = std::max(low, static_cast<int32_t>(g->FixedRows()));
    high = std::min(high, static_cast<int32_t>(g->Rows() - 1));
    if (high < low) return out;
    const int32_t total = high - low + 1;
    int32_t last = high;  // the lowest row still to delete is low; the highest is last
    {
        WaitScreen wait(false, QStringLiteral("正在删除记录，请稍候..."));
        const LargePageCache cache(*gConn);
        std::vector<int32_t> ids;
        while (last >= low) {
            const int32_t first = std::max(low, last - kRowsPerBatch + 1);
            ids.clear();
            ids.reserve(last - first + 1);
            for (int32_t row = first; row <= last; ++row)
                ids.push_back(vb::CLng(vb::Val(g->TextMatrix(row, idCol))));
            try {
                ado::Transaction batch(*gConn);
                if (remove.many(ids) != static_cast<int>(ids.size())) break;
                batch.Commit();
            } catch (const std::exception&) {
                break;
            }
            RemoveBlock(g, first, last, bound);
            out.removed += last - first + 1;
            last = first - 1;
            wait.SetMessage(QStringLiteral("已删除 %1 / %2 条记录").arg(out.removed).arg(total));
            QApplication::processEvents();
        }
    }
    if (last >= low) {
        // The batch that stopped was rolled back; its rows and the ones below go one at a time.
        const Outcome rest = DeleteGridRows(g, low, last, idCol, remove.one, bound, sayInUse);
        out.removed += rest.removed;
        out.completed = rest.completed;
    }
    return out;
}

}  // namespace regrows
