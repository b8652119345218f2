/*
 * Maps a query kind to a newly made record object of its class, which the caller owns through the
 * unique_ptr.
 */
#include "records/RecordFactory.h"

#include "core/clsLog.h"
#include "core/clsRoster.h"
#include "records/clsBJ.h"
#include "records/clsCC.h"
#include "records/clsJB.h"
#include "records/clsKQ.h"
#include "records/clsMTJ.h"
#include "records/clsSJ.h"
#include "records/clsTrans.h"
#include "records/clsTransLost.h"
#include "records/clsWQ.h"
#include "records/clsXJ.h"

std::unique_ptr<clsRecord> CreateRecordOfKind(eQUERY_KIND kind) {
    switch (kind) {
        case QK_BJ:
            return std::make_unique<clsBJ>();
        case QK_CC:
            return std::make_unique<clsCC>();
        case QK_XJ:
            return std::make_unique<clsXJ>();
        case QK_SJ:
            return std::make_unique<clsSJ>();
        case QK_JB:
            return std::make_unique<clsJB>();
        case QK_WQ:
            return std::make_unique<clsWQ>();
        case QK_TRANS:
            return std::make_unique<clsTrans>();
        case QK_TRANSLOST:
            return std::make_unique<clsTransLost>();
        case QK_KQ:
            return std::make_unique<clsKQ>();
        case QK_MTJ:
            return std::make_unique<clsMTJ>();
        case QK_LOG:
            return std::make_unique<clsLog>();
        case QK_ROSTER:
            return std::make_unique<clsRoster>();
        // Any kind not listed here gives null, so callers must check the result before using it.
        default:
            return nullptr;
    }
}
