#include "shell/modSearch.h"

#include <exception>

#include "ado/Connection.h"
#include "records/RecordFactory.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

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

// Notes the errors raised on the process connection while a search runs. The record classes clear their
// errors and hand back an empty result, so an empty result is a failure exactly when the connection raised
// an error meanwhile.
class ErrorWatch {
public:
    ErrorWatch() : before_(gConn ? gConn->ErrorCount() : 0) {}
    // The description of the failure; empty when none was raised.
    QString Failure() const {
        if (!gConn) return ado::ClosedConnectionText();
        return gConn->ErrorCount() != before_ ? gConn->LastError().Description : QString();
    }

private:
    quint64 before_;
};

QString Describe(const std::exception& e) {
    if (const auto* a = dynamic_cast<const ado::Error*>(&e)) return a->Description;
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

void ShowReadFailure(const QString& description) {
    if (description == ado::ReplacedFileText() || description == ado::ClosedConnectionText()) {
        ui::MsgBox(description, ui::vbExclamation);
        return;
    }
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + description, ui::vbExclamation);
}

bool HasGridSearch(eQUERY_KIND kind) {
    return kind >= QK_BJ && kind <= QK_ROSTER && kind != QK_LOG;
}

bool HasRecordsetSearch(eQUERY_KIND kind) {
    return kind == QK_TRANS || kind == QK_KQ || kind == QK_MTJ || kind == QK_LOG;
}

bool SearchToGrid(eQUERY_KIND kind, const QString& where, grid::FlexGrid* grid, int32_t& count) {
    if (!grid) return false;
    QString text;
    int32_t found = 0;
    QString failure;
    {
        SearchScreen screen(true);
        const ErrorWatch watch;
        try {
            if (HasGridSearch(kind)) {
                if (std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind)) {
                    // A file replaced under the program is told even where the class would not read.
                    if (gConn && gConn->IsOpen()) gConn->CheckFile();
                    record->HConnect(gConn.get());
                    text = record->ExeSearch(where, found, QString());
                    if (text.isEmpty()) failure = watch.Failure();
                }
            }
        } catch (const std::exception& e) {
            failure = Describe(e);
        }
    }
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return false;
    }
    grid->SetRows(grid->FixedRows());
    count = 0;
    if (text.isEmpty()) return true;
    count = found;
    int32_t rows = grid->FixedRows() + found;
    int16_t cols = static_cast<int16_t>(grid->Cols());
    FillGridFromClip(grid, text, rows, cols);
    return true;
}

std::optional<ado::RecordsetPtr> SearchToRecordset(eQUERY_KIND kind, const QString& where) {
    ado::RecordsetPtr rs;
    QString failure;
    {
        SearchScreen screen(false);
        const ErrorWatch watch;
        try {
            if (HasRecordsetSearch(kind)) {
                if (std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind)) {
                    if (gConn && gConn->IsOpen()) gConn->CheckFile();
                    record->HConnect(gConn.get());
                    rs = record->ExeSearchWithRecord(where, QString());
                    if (!rs) failure = watch.Failure();
                }
            }
        } catch (const std::exception& e) {
            failure = Describe(e);
        }
    }
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return std::nullopt;
    }
    return rs;
}
