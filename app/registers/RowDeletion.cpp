#include "registers/RowDeletion.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "grid/FlexGrid.h"
#include "records/IdBatch.h"
#include "reference/BlockRefusals.h"
#include "registers/RegisterMessages.h"
#include "shell/frmMsg.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace regrows {

namespace {
constexpr qint64 kBatchMs = 250;
}  // namespace

LargePageCache::LargePageCache(ado::Connection& conn) : conn_(conn) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn_.Handle(), "PRAGMA cache_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        before_ = sqlite3_column_int(stmt, 0);
        known_ = true;
    }
    sqlite3_finalize(stmt);
    if (known_) Set(-65536);
}

LargePageCache::~LargePageCache() {
    if (known_) Set(before_);
}

void LargePageCache::Set(int pages) {
    const QByteArray sql = "PRAGMA cache_size=" + QByteArray::number(pages);
    sqlite3_exec(conn_.Handle(), sql.constData(), nullptr, nullptr, nullptr);
}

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

void SelectNoRow(grid::FlexGrid* g) {
    if (g->FixedRows() > 0 && g->Rows() > 0) g->SetRow(0);
}

namespace {

// Commits a batch. A commit that waited in vain for another workstation's reading is tried once more at
// once, without a second wait (the reader is often done by then); whatever it ends in is the batch's
// outcome: committed, or rolled back with the error thrown.
void CommitBatch(ado::Transaction& batch) {
    try {
        batch.Commit();
    } catch (const ado::Error&) {
        if (!gConn->InTransaction()) throw;
        const ado::NoLockWait once(*gConn);
        batch.Commit();
    }
}

// The rows still in the grid by the ids in idCol.
QHash<int64_t, int32_t> RowsById(const grid::FlexGrid* g, int idCol) {
    QHash<int64_t, int32_t> rows;
    for (int32_t r = g->FixedRows(); r < g->Rows(); ++r) rows.insert(RecordIdOf(g->TextMatrix(r, idCol)), r);
    return rows;
}

// The walk of DeleteGridRows, noting in refusals (which may hold earlier rows of the same deletion).
Outcome WalkRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove, bool bound,
                 bool sayInUse, const Reshow& reshow, const KeyOf& keyOf, BlockRefusals& refusals) {
    Outcome out;
    std::vector<std::pair<int64_t, eDB_RESULT>> refused;  // ids refused as changed or gone, highest row first
    std::unique_ptr<ado::Transaction> batch;
    std::vector<int32_t> pending;  // deleted in the open batch; each lower than the one before
    QElapsedTimer age;
    bool undone = false;  // SQLite rolled the open batch back itself
    bool broke = false;   // an error broke the walk off
    QString failure;      // and what it said
    auto commit = [&] {
        if (batch && !gConn->InTransaction()) {
            // A failure of the file (a full disk) ended the transaction: nothing of the batch was
            // deleted, and its rows stay.
            batch.reset();
            pending.clear();
            undone = true;
            return;
        }
        if (batch) {
            std::unique_ptr<ado::Transaction> done = std::move(batch);
            try {
                CommitBatch(*done);
            } catch (...) {
                pending.clear();  // rolled back as `done` goes: the rows stay
                throw;
            }
        }
        for (int32_t row : pending)
            if (bound ? RemoveHGridRow(g, row) : RemoveGridRow(g, row)) {
                ++out.removed;
                refusals.Deleted();
            }
        pending.clear();
    };
    try {
        for (int32_t row = high; row >= low; --row) {
            if (!batch) {
                batch = std::make_unique<ado::Transaction>(*gConn);
                age.start();
            }
            QString err;
            const int64_t id = RecordIdOf(g->TextMatrix(row, idCol));
            const eDB_RESULT r = remove(row, id, err);
            if (r == DB_DELOK) {
                pending.push_back(row);
                if (age.elapsed() >= kBatchMs) commit();
                continue;
            }
            // Rows deleted so far in this walk lie above this one: it is still where it was read.
            const QString key = keyOf ? keyOf(row) : QString::number(id);
            if (r == DB_DELCHANGED || r == DB_DELNONE || (r == DB_DELINUSE && sayInUse)) {
                // Told with the others once the work is over.
                refusals.Refused(r, key);
                if (r != DB_DELINUSE) refused.emplace_back(id, r);
                continue;
            }
            commit();
            // The database layer's text says why; its error number means nothing to the user.
            static const QRegularExpression number(QStringLiteral("\\(-?\\d+\\)\\s*$"));
            refusals.Refused(r, key, QString(err).remove(number));
            if (undone) {
                // The rest would fail alike.
                out.completed = false;
                break;
            }
        }
        commit();
    } catch (const std::exception& e) {
        // What the batch deleted before the error stays deleted when it can still be committed (an error
        // of a row's own deletion, not of the commit); a statement that has waited its time for another
        // workstation is not followed by a second wait.
        if (batch && gConn->InTransaction()) {
            try {
                const ado::NoLockWait once(*gConn);
                commit();
            } catch (const std::exception&) {
                batch.reset();
                pending.clear();
            }
        }
        batch.reset();
        pending.clear();
        broke = true;
        failure = regmsg::ErrorText(e);
        out.completed = false;
    }
    SelectNoRow(g);
    // Told once nothing is held any more; the refused rows then show at once what is stored: gone, or the
    // record as it stands now.
    refusals.Tell(ResText(32, QStringLiteral("删除提示")));
    if (broke)
        ui::MsgBox(ResText(33, QStringLiteral("删除未成功！")) + gDoubleCrLf + failure, ui::vbExclamation,
                   ResText(32, QStringLiteral("删除提示")));
    if (!refused.empty()) {
        const QHash<int64_t, int32_t> rowOf = RowsById(g, idCol);
        // Highest first, so a row leaving moves none still to come.
        for (const auto& [id, r] : refused) {
            const auto it = rowOf.constFind(id);
            if (it == rowOf.constEnd()) continue;
            const bool gone = r == DB_DELNONE || (reshow && !reshow(*it, id));
            if (gone && (bound ? RemoveHGridRow(g, *it) : RemoveGridRow(g, *it))) ++out.removed;
        }
        SelectNoRow(g);
    }
    return out;
}

}  // namespace

Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse, const Reshow& reshow, const KeyOf& keyOf) {
    BlockRefusals refusals(high - low + 1, sayInUse);
    return WalkRows(g, low, high, idCol, remove, bound, sayInUse, reshow, keyOf, refusals);
}

Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse, const KeyOf& keyOf) {
    Outcome out;
    low = std::max(low, static_cast<int32_t>(g->FixedRows()));
    high = std::min(high, static_cast<int32_t>(g->Rows() - 1));
    if (high < low) return out;
    const int32_t total = high - low + 1;
    int32_t last = high;  // the lowest row still to delete is low; the highest is last
    bool failed = false;  // a batch failed as a whole (its error may come without a text)
    QString failure;
    {
        WaitScreen wait(false, QStringLiteral("正在删除记录，请稍候..."));
        const LargePageCache cache(*gConn);
        std::vector<int64_t> ids;
        while (last >= low) {
            const int32_t first = std::max(low, last - kRowsPerBatch + 1);
            ids.clear();
            ids.reserve(last - first + 1);
            for (int32_t row = first; row <= last; ++row)
                ids.push_back(RecordIdOf(g->TextMatrix(row, idCol)));
            try {
                ado::Transaction batch(*gConn);
                try {
                    if (remove.many(ids) != static_cast<int>(ids.size())) break;
                } catch (const ado::Error& e) {
                    // A failure of the file (a full disk), not a refusal of a row: nothing of this batch
                    // was deleted, and row by row would only fail again, in a transaction the database
                    // may already have rolled back.
                    if (e.File || !gConn->InTransaction()) {
                        failed = true;
                        failure = e.Description;
                    }
                    break;
                }
                batch.Commit();
            } catch (const std::exception& e) {
                failed = true;
                failure = regmsg::ErrorText(e);
                break;
            }
            RemoveBlock(g, first, last, bound);
            out.removed += last - first + 1;
            last = first - 1;
            wait.SetMessage(QStringLiteral("已删除 %1 / %2 条记录").arg(out.removed).arg(total));
            QApplication::processEvents();
        }
    }
    if (failed) {
        const QString title = ResText(32, QStringLiteral("删除提示"));
        const QString notDeleted = ResText(33, QStringLiteral("删除未成功！"));
        ui::MsgBox(failure.isEmpty() ? notDeleted : notDeleted + gDoubleCrLf + failure, ui::vbExclamation, title);
        out.completed = false;
    } else if (last >= low) {
        // The batch that stopped was rolled back; its rows and the ones below go one at a time.
        BlockRefusals refusals(total, sayInUse);
        refusals.Deleted(out.removed);
        const Outcome rest = WalkRows(g, low, last, idCol, remove.one, bound, sayInUse, {}, keyOf, refusals);
        out.removed += rest.removed;
        out.completed = rest.completed;
    }
    SelectNoRow(g);
    return out;
}

}  // namespace regrows
