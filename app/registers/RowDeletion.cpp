#include "registers/RowDeletion.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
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
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace regrows {

namespace {
constexpr qint64 kBatchMs = 250;
// What the statements of one batch of a block deletion may take: each commit syncs the file, so fewer and
// larger batches are faster, and another workstation's write waits well within its time-out.
constexpr qint64 kBatchWorkMs = 1000;
// Bounds of a batch: a few rows at least, so syncing stays rare however slow a row is; at most as many as
// memory and the wait window's steps want.
constexpr int32_t kMinBatchRows = 100;
constexpr int32_t kMaxBatchRows = 25000;
}  // namespace

void BatchSize::Start() {
    clock_.start();
    workedNs_ = 0;
}

void BatchSize::Worked() {
    workedNs_ = clock_.nsecsElapsed();
}

void BatchSize::Committed(int32_t rows) {
    if (rows <= 0 || !clock_.isValid()) return;
    const qint64 workedNs = std::max<qint64>(workedNs_, 1);
    // The rows that would fill kBatchWorkMs at the pace of this batch; at most four times as many as now,
    // since a pace measured on few rows is rough.
    const double byWork = static_cast<double>(rows) * kBatchWorkMs * 1e6 / static_cast<double>(workedNs);
    const double next = std::min(byWork, 4.0 * rows);
    rows_ = static_cast<int32_t>(std::clamp<double>(next, kMinBatchRows, kMaxBatchRows));
}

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

namespace {
// Narrows low..high to the grid's data rows; false when none is left.
bool ClampToDataRows(const grid::FlexGrid* g, int32_t& low, int32_t& high) {
    low = std::max(low, static_cast<int32_t>(g->FixedRows()));
    high = std::min(high, static_cast<int32_t>(g->Rows() - 1));
    return low <= high;
}
}  // namespace

void SelectNoRow(grid::FlexGrid* g) {
    if (g->FixedRows() > 0 && g->Rows() > 0) g->SetRow(0);
}

bool DatabaseFailed(quint64 errorsBefore) {
    if (!gConn->InTransaction()) return true;
    if (gConn->ErrorCount() == errorsBefore) return false;
    const ado::Error& e = gConn->LastError();
    return e.File || e.Number == ado::hr::NotOpen || e.Description == ado::BusyText();
}

namespace {

const QString& Title() {
    static const QString title = ResText(32, QStringLiteral("删除提示"));
    return title;
}

// The database layer's text says why; its error number means nothing to the user.
QString Reason(const QString& err) {
    static const QRegularExpression number(QStringLiteral("\\(-?\\d+\\)\\s*$"));
    return QString(err).remove(number);
}

// Whether an error thrown by a batch is the database's own (what follows would fail alike) rather than
// a row's.
bool DatabaseError(const ado::Error& e) {
    return e.File || e.Number == ado::hr::NotOpen || e.Description == ado::BusyText() ||
           !gConn->InTransaction();
}

// Commits a batch. A commit that waited in vain for another workstation's reading is tried once more at
// once, without a second wait (the reader is often done by then); whatever it ends in is the batch's
// outcome: committed, or rolled back with the error thrown.
void CommitBatch(ado::Transaction& batch) {
    try {
        CommitPainted(batch);
    } catch (const ado::Error&) {
        if (!gConn->InTransaction()) throw;
        const ado::NoLockWait once(*gConn);
        CommitPainted(batch);
    }
}

}  // namespace

void CommitPainted(ado::Transaction& work) {
    if (!ui::WaitWindow()) {
        work.Commit();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    std::thread committer([&] {
        try {
            work.Commit();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    while (!done) {
        ui::KeepPainted();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    committer.join();
    if (failure) std::rethrow_exception(failure);
}

namespace {

// The wait window of a deletion of many rows, from its start; none for one row.
class Waiting {
public:
    explicit Waiting(int32_t total) : total_(total) {
        if (total_ <= 1) return;
        wait_.emplace(false, QStringLiteral("正在删除记录，请稍候..."));
        // How far it is, from the start: reading the chosen rows is part of the work.
        wait_->SetMessage(Text(0));
        // A window paints only once the windowing system has shown it: without this the answered question
        // would stay painted until the first batch lets events through. The wait window is modal, so no
        // input reaches the list meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        since_.start();
    }
    // Repaints the wait window with how far the deletion is, at most every kPaintMs unless now.
    void Done(int32_t done, bool now = false) {
        if (!wait_ || (!now && since_.elapsed() < kPaintMs)) return;
        wait_->SetMessage(Text(done));
        since_.restart();
    }
    // Closes the wait window, before anything is told.
    void Close() { wait_.reset(); }

private:
    QString Text(int32_t done) const { return QStringLiteral("已删除 %1 / %2 条记录").arg(done).arg(total_); }
    int32_t total_;
    std::optional<WaitScreen> wait_;
    QElapsedTimer since_;
};

// What a deletion of many rows did, gathered over its steps and told once the work is over. Rows are
// numbered as the grid numbered them before the deletion began: rows leave bottom up, so each row taken
// off still has that number when it goes.
struct Tally {
    Tally(int32_t chosen, bool sayInUse) : refusals(chosen, sayInUse) {}
    void Removed(int32_t row) {
        removed.push_back(row);
        ++out.removed;
        refusals.Deleted();
    }
    // The row's number now, after the rows below it that left.
    int32_t Now(int32_t row) const {
        return row -
               static_cast<int32_t>(std::lower_bound(removed.begin(), removed.end(), row) - removed.begin());
    }

    BlockRefusals refusals;
    Outcome out;
    std::vector<int32_t> removed;  // rows taken off the grid
    struct Refusal {
        int32_t row;
        int64_t id;
        eDB_RESULT result;
    };
    std::vector<Refusal> refused;  // rows refused as changed or gone
};

// The walk of DeleteGridRows over rows high down to low, noting in tally (which may hold earlier rows of
// the same deletion).
void WalkRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove, bool bound,
              bool sayInUse, bool stopAtInUse, const KeyOf& keyOf, Tally& tally, Waiting& waiting) {
    std::unique_ptr<ado::Transaction> batch;
    std::vector<int32_t> pending;  // deleted in the open batch; each lower than the one before
    QElapsedTimer age;
    auto commit = [&] {
        if (batch && !gConn->InTransaction()) {
            // A failure of the file (a full disk) ended the transaction: nothing of the batch was
            // deleted, and its rows stay.
            batch.reset();
            pending.clear();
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
            if (bound ? RemoveHGridRow(g, row) : RemoveGridRow(g, row)) tally.Removed(row);
        pending.clear();
    };
    // What the batch deleted before the database failed stays deleted when it can still be committed; a
    // statement that has waited its time for another workstation is not followed by a second wait.
    auto commitWhatWent = [&] {
        try {
            const ado::NoLockWait once(*gConn);
            commit();
        } catch (const std::exception&) {
            batch.reset();
            pending.clear();
        }
    };
    try {
        for (int32_t row = high; row >= low; --row) {
            waiting.Done(tally.out.removed + static_cast<int32_t>(pending.size()));
            if (!batch) {
                batch = std::make_unique<ado::Transaction>(*gConn);
                age.start();
            }
            QString err;
            const int64_t id = RecordIdOf(g->TextMatrix(row, idCol));
            const quint64 errors = gConn->ErrorCount();
            const eDB_RESULT r = remove(row, id, err);
            if (r == DB_DELOK) {
                pending.push_back(row);
                if (age.elapsed() >= kBatchMs) commit();
                continue;
            }
            if (r == DB_DELINUSE && stopAtInUse) {
                // The walk ends at a record in use; what went before it stays deleted.
                commit();
                tally.refusals.Stopped(ResText(35, QStringLiteral("该资料在被系统使用，不能删除！")), false);
                tally.out.completed = false;
                break;
            }
            // Rows deleted so far in this walk lie above this one: it is still where it was read.
            const QString key = keyOf ? keyOf(row) : QString::number(id);
            if (r == DB_DELCHANGED || r == DB_DELNONE || (r == DB_DELINUSE && sayInUse)) {
                // Told with the others once the work is over.
                tally.refusals.Refused(r, key);
                if (r != DB_DELINUSE) tally.refused.push_back({row, id, r});
                continue;
            }
            if (DatabaseFailed(errors)) {
                // Not this row's failure: the rest would wait and fail alike.
                commitWhatWent();
                tally.refusals.Stopped(Reason(err));
                tally.out.completed = false;
                break;
            }
            tally.refusals.Refused(r, key, Reason(err));
        }
        commit();
    } catch (const std::exception& e) {
        if (batch && gConn->InTransaction()) commitWhatWent();
        batch.reset();
        pending.clear();
        tally.refusals.Stopped(regmsg::ErrorText(e));
        tally.out.completed = false;
    }
}

// After the work, once nothing is held any more: the refused rows show what is stored (gone, or the record
// as it stands now) while the wait window still shows, repainted, and then the one message. Afterwards no
// row is selected.
Outcome Finish(grid::FlexGrid* g, bool bound, const Reshow& reshow, Tally& tally, Waiting& waiting) {
    if (!tally.refused.empty()) {
        std::sort(tally.removed.begin(), tally.removed.end());
        std::sort(tally.refused.begin(), tally.refused.end(),
                  [](const Tally::Refusal& a, const Tally::Refusal& b) { return a.row > b.row; });
        // Highest first, so a row leaving moves none still to come.
        QString unread;
        for (const Tally::Refusal& r : tally.refused) {
            waiting.Done(tally.out.removed);
            const int32_t row = tally.Now(r.row);
            if (row < g->FixedRows() || row >= g->Rows()) continue;
            QString failure;
            const bool gone = r.result == DB_DELNONE || (reshow && !reshow(row, r.id, failure));
            if (unread.isEmpty()) unread = failure;
            if (gone && (bound ? RemoveHGridRow(g, row) : RemoveGridRow(g, row))) ++tally.out.removed;
        }
        tally.refusals.Unread(unread);
    }
    SelectNoRow(g);
    waiting.Close();
    tally.refusals.Tell(Title());
    return tally.out;
}

}  // namespace

// One batch of `rows` rows of a block deletion in its own transaction, committed as CommitBatch does; the
// next batch is sized by what it took. False when it did not go: a failure of the database (a full disk, a
// lock held elsewhere) ends the deletion and is told in the tally, `stopped` set; a row the database refused
// by its own rules leaves `stopped` clear, and the caller takes the rows one at a time.
bool DeleteBatch(Tally& tally, bool& stopped, BatchSize& size, int32_t rows,
                 const std::function<bool()>& work) {
    try {
        size.Start();
        ado::Transaction batch(*gConn);
        try {
            if (!work()) return false;
        } catch (const ado::Error& e) {
            if (DatabaseError(e)) {
                stopped = true;
                tally.refusals.Stopped(e.Description);
            }
            return false;
        }
        size.Worked();
        CommitBatch(batch);
    } catch (const std::exception& e) {
        stopped = true;
        tally.refusals.Stopped(regmsg::ErrorText(e));
        return false;
    }
    size.Committed(rows);
    return true;
}

Outcome DeleteGridRows(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleter& remove,
                       bool bound, bool sayInUse, const Reshow& reshow, const KeyOf& keyOf,
                       bool stopAtInUse) {
    if (!ClampToDataRows(g, low, high)) return Outcome{};
    Tally tally(high - low + 1, sayInUse);
    Waiting waiting(high - low + 1);
    {
        const LargePageCache cache(*gConn);
        WalkRows(g, low, high, idCol, remove, bound, sayInUse, stopAtInUse, keyOf, tally, waiting);
    }
    return Finish(g, bound, reshow, tally, waiting);
}

Outcome DeleteGridRowsById(grid::FlexGrid* g, int32_t low, int32_t high, int idCol, const Deleters& remove,
                           bool bound, bool sayInUse, const KeyOf& keyOf) {
    if (!ClampToDataRows(g, low, high)) return Outcome{};
    const int32_t total = high - low + 1;
    Tally tally(total, sayInUse);
    Waiting waiting(total);
    int32_t last = high;  // the lowest row still to delete is low; the highest is last
    bool stopped = false;
    {
        const LargePageCache cache(*gConn);
        BatchSize size;
        std::vector<int64_t> ids;
        while (last >= low) {
            const int32_t first = std::max(low, last - size.Rows() + 1);
            ids.clear();
            ids.reserve(last - first + 1);
            for (int32_t row = first; row <= last; ++row)
                ids.push_back(RecordIdOf(g->TextMatrix(row, idCol)));
            // After a failure of the database nothing of this batch was deleted, and row by row would only
            // fail again.
            // A few thousand ids to a call, so that the count moves with the statements, not only once
            // the batch is committed.
            if (!DeleteBatch(tally, stopped, size, last - first + 1, [&] {
                    constexpr size_t kIdsPerCall = 2000;
                    std::vector<int64_t> part;
                    size_t deleted = 0;
                    for (size_t at = 0; at < ids.size(); at += kIdsPerCall) {
                        part.assign(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                    ids.begin() +
                                        static_cast<std::ptrdiff_t>(std::min(ids.size(), at + kIdsPerCall)));
                        const int went = remove.many(part);
                        if (went != static_cast<int>(part.size())) return false;
                        deleted += part.size();
                        waiting.Done(tally.out.removed + static_cast<int32_t>(deleted));
                    }
                    return true;
                }))
                break;
            RemoveBlock(g, first, last, bound);
            for (int32_t row = last; row >= first; --row) tally.Removed(row);
            last = first - 1;
            waiting.Done(tally.out.removed, true);
            QApplication::processEvents();
        }
        // The batch that stopped was rolled back; its rows and the ones below go one at a time.
        if (!stopped && last >= low)
            WalkRows(g, low, last, idCol, remove.one, bound, sayInUse, false, keyOf, tally, waiting);
    }
    if (stopped) tally.out.completed = false;
    return Finish(g, bound, {}, tally, waiting);
}

Outcome DeleteGridRowsAsShown(grid::FlexGrid* g, int32_t low, int32_t high, int idCol,
                              const ShownDeleters& remove, bool bound, bool sayInUse, const Reshow& reshow,
                              const KeyOf& keyOf) {
    if (!ClampToDataRows(g, low, high)) return Outcome{};
    const int32_t total = high - low + 1;
    Tally tally(total, sayInUse);
    Waiting waiting(total);
    int32_t last = high;  // the lowest row still to delete is low; the highest is last
    bool stopped = false;
    {
        const LargePageCache cache(*gConn);
        BatchSize size;
        std::vector<ShownRecord> records;
        std::vector<int32_t> rows;
        while (last >= low) {
            const int32_t first = std::max(low, last - size.Rows() + 1);
            // Bottom up, so that taking rows off the grid never moves one still to come.
            records.clear();
            rows.clear();
            for (int32_t row = last; row >= first; --row) {
                if ((row & 1023) == 0) waiting.Done(tally.out.removed);
                records.push_back(remove.shownOf(row));
                rows.push_back(row);
            }
            std::vector<ShownStanding> standing;
            // A row the database refuses (its own rules) makes the whole batch fail: these rows and the ones
            // below go one at a time. A failure of the database ends the deletion.
            if (!DeleteBatch(tally, stopped, size, last - first + 1, [&] {
                    // The count moves with the statements, not only once the batch is committed.
                    standing = DeleteShownBatch(*gConn, remove.table, records, [&](size_t deleted) {
                        waiting.Done(tally.out.removed + static_cast<int32_t>(deleted));
                    });
                    return true;
                }))
                break;
            // The deleted rows leave the grid in blocks of neighbours, highest first.
            int32_t runLast = -1, runFirst = -1;
            auto flush = [&] {
                if (runLast >= 0) RemoveBlock(g, runFirst, runLast, bound);
                for (int32_t row = runLast; runLast >= 0 && row >= runFirst; --row) tally.Removed(row);
                runLast = runFirst = -1;
            };
            for (size_t i = 0; i < standing.size(); ++i) {
                const int32_t row = rows[i];
                waiting.Done(tally.out.removed);
                if (standing[i] != ShownStanding::Deleted) {
                    // Every row removed so far lay above it: it is still where it was read.
                    flush();
                    const eDB_RESULT r = standing[i] == ShownStanding::Gone ? DB_DELNONE : DB_DELCHANGED;
                    tally.refusals.Refused(r, keyOf ? keyOf(row) : QString::number(records[i].id));
                    tally.refused.push_back({row, records[i].id, r});
                    continue;
                }
                if (runFirst >= 0 && row == runFirst - 1) {
                    runFirst = row;
                } else {
                    flush();
                    runFirst = runLast = row;
                }
            }
            flush();
            last = first - 1;
            waiting.Done(tally.out.removed, true);
            QApplication::processEvents();
        }
        if (!stopped && last >= low)
            WalkRows(g, low, last, idCol, remove.one, bound, sayInUse, false, keyOf, tally, waiting);
    }
    if (stopped) tally.out.completed = false;
    return Finish(g, bound, reshow, tally, waiting);
}

}  // namespace regrows
