#include "registers/RowDeletion.h"

#include <QElapsedTimer>
#include <exception>
#include <memory>
#include <vector>

#include "ado/Connection.h"
#include "grid/FlexGrid.h"
#include "registers/RegisterMessages.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "vbrt/Vb.h"

namespace regrows {

namespace {
constexpr qint64 kBatchMs = 250;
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
            const eDB_RESULT r = remove(vb::CLng(vb::Val(g->TextMatrix(row, idCol))), err);
            if (r == DB_DELOK) {
                pending.push_back(row);
                if (age.elapsed() >= kBatchMs) commit();
            } else {
                commit();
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

}  // namespace regrows
