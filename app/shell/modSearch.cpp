#include "shell/modSearch.h"

#include <exception>

#include "records/RecordFactory.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"

namespace {

const QString kWaitText = QStringLiteral("系统正在取您要的数据，请耐心等待...");

// Hourglass and wait window for the length of one search; both go on every way out. A search made while
// another operation shows the window joins it instead of closing it at the end.
class SearchScreen {
public:
    explicit SearchScreen(bool setShowCancel)
        : wait_(setShowCancel ? false : frmMsg::ShowCancel, kWaitText) {}

private:
    WaitScreen wait_;
};

}  // namespace

bool HasGridSearch(eQUERY_KIND kind) {
    return kind >= QK_BJ && kind <= QK_ROSTER && kind != QK_LOG;
}

bool HasRecordsetSearch(eQUERY_KIND kind) {
    return kind == QK_TRANS || kind == QK_KQ || kind == QK_MTJ || kind == QK_LOG;
}

void SearchToGrid(eQUERY_KIND kind, const QString& where, grid::FlexGrid* grid, int32_t& count) {
    if (!grid) return;
    grid->SetRows(grid->FixedRows());
    count = 0;
    try {
        SearchScreen screen(true);
        if (!HasGridSearch(kind)) return;
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind);
        if (!record) return;
        record->HConnect(gConn.get());
        int32_t found = 0;
        const QString text = record->ExeSearch(where, found, QString());
        if (text.isEmpty()) return;
        count = found;
        int32_t rows = grid->FixedRows() + found;
        int16_t cols = static_cast<int16_t>(grid->Cols());
        FillGridFromClip(grid, text, rows, cols);
    } catch (const std::exception&) {
        // Searches report nothing; the caller sees the rows it got.
    }
}

ado::RecordsetPtr SearchToRecordset(eQUERY_KIND kind, const QString& where) {
    try {
        SearchScreen screen(false);
        if (!HasRecordsetSearch(kind)) return nullptr;
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind);
        if (!record) return nullptr;
        record->HConnect(gConn.get());
        return record->ExeSearchWithRecord(where, QString());
    } catch (const std::exception&) {
        return nullptr;
    }
}
