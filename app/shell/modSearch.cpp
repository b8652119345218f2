/*
 * Runs a search of one query kind into a grid or a recordset, with the wait window and hourglass
 * up for its length. Every read goes through FailedRead, which turns a thrown failure, or a rise
 * in the connection's error count, into a message in the program's words. A failed grid search is
 * shown at once; a failed recordset search is shown, or handed back through untold. ListingCount
 * gives the wait window its running count. Cells noted as unreadable are cleared before a grid
 * fill and told after it.
 */
#include "shell/modSearch.h"

#include <exception>

#include "ado/Connection.h"
#include "records/RecordFactory.h"
#include "records/RowBlock.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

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

namespace {

const QString kMismatch = QStringLiteral("数据库中有一项数据无法读取（类型不符）。");
const QString kOverflow = QStringLiteral("数据库中有一项数值超出了能显示的范围（溢出）。");

// A stored value the program cannot read is told in the program's words; the database layer keeps the
// provider's texts for these, which its callers classify.
QString ReadFailureText(const ado::Error& e) {
    // The three type codes share one text; query errors keep the provider's description inside the
    // program's text; any other number passes its description through unchanged.
    switch (e.Number) {
        case ado::hr::DataTypeMismatch:
        case ado::hr::TypeMismatch:
        case ado::hr::InvalidUseOfNull:
            return kMismatch;
        case ado::hr::Overflow:
            return kOverflow;
        case ado::hr::SyntaxError:
        case ado::hr::NoSuchColumn:
        case ado::hr::NoSuchTable:
            return QStringLiteral("查询语句有误，数据库无法执行（%1）。").arg(e.Description);
        default:
            return e.Description;
    }
}

}  // namespace

QString FailedRead(const std::function<bool()>& read) {
    return FailedRead(nullptr, read);
}

// The error count taken before the read tells failures the connection logged without throwing.
// When given, named is how many errors the read is expected to add. For example, with a count of 3
// before and *named at 2, the result is empty only if the count ends at 5. A read that returns
// false with the count as expected is no failure and gives an empty text.
QString FailedRead(const int* named, const std::function<bool()>& read) {
    const quint64 before = gConn ? gConn->ErrorCount() : 0;
    try {
        if (!gConn || !gConn->IsOpen()) return ado::ClosedConnectionText();
        // An ado::Error from this check is caught below, like one from the read.
        gConn->CheckFile();
        if (read()) return QString();
    } catch (const ado::Error& e) {
        return ReadFailureText(e);
    } catch (const vb::TypeMismatch&) {
        return kMismatch;
    } catch (const vb::Overflow&) {
        return kOverflow;
    } catch (const std::exception& e) {
        return QStringLiteral("数据无法读取：%1").arg(QString::fromLocal8Bit(e.what()));
    }
    const quint64 expected = before + (named ? static_cast<quint64>(*named) : 0);
    return gConn && gConn->ErrorCount() != expected ? ReadFailureText(gConn->LastError()) : QString();
}

void TellUnreadRows(const QStringList& rows) {
    if (rows.isEmpty()) return;
    ShowReadFailure(QStringLiteral("以下记录有数据无法读取，其余记录已全部列出：") + QStringLiteral("\r\n") +
                    rows.join(QStringLiteral("\r\n")) + gDoubleCrLf +
                    QStringLiteral("可打开该记录更正无法读取的数据，或删除该记录。"));
}

void ShowReadFailure(const QString& description, const QString& title) {
    // These two texts are whole messages already, so they are shown without the failed-read
    // heading.
    if (description == ado::ReplacedFileText() || description == ado::ClosedConnectionText()) {
        ui::MsgBox(description, ui::vbExclamation, title);
        return;
    }
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + description, ui::vbExclamation, title);
}

bool HasGridSearch(eQUERY_KIND kind) {
    // Depends on the enum's order: every kind from QK_BJ to QK_ROSTER lists into a grid except
    // QK_LOG, which is a recordset kind.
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
    TakeUnreadCells();  // what an earlier read noted was told then, or not at all
    {
        // The wait window stays while the grid is filled, which takes as long as the read for a large list.
        SearchScreen screen(true);
        // Given no grid, so the window shows only the read's progress counts.
        const ui::WaitCount counted([] { return ListingCount(nullptr); });
        if (HasGridSearch(kind)) {
            if (std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind)) {
                failure = FailedRead([&] {
                    record->HConnect(gConn.get());
                    text = record->ExeSearch(where, found, QString());
                    // Empty text with no error counted is not a failure: the grid is then cut to
                    // its fixed rows and count becomes 0.
                    return !text.isEmpty();
                });
            }
        }
        if (failure.isEmpty()) {
            grid->SetRows(grid->FixedRows());
            count = 0;
            if (!text.isEmpty()) {
                count = found;
                // The fixed rows plus one row per record found, e.g. 1 fixed + 25 found makes 26
                // rows.
                int32_t rows = grid->FixedRows() + found;
                int16_t cols = static_cast<int16_t>(grid->Cols());
                FillGridFromClip(grid, text, rows, cols);
            }
        }
    }
    // By here the screen's block has ended, so the message comes after the wait window has gone.
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return false;
    }
    TellUnreadRows(TakeUnreadCells());
    return true;
}

QString SearchWaitText() {
    return kWaitText;
}

QString ListingCount(const grid::FlexGrid* grid) {
    const ado::ReadProgress read = ado::ReadingNow();
    // The first non-zero stage wins: records taken, then records scanned, then the grid's filling.
    // Empty when none has started.
    if (read.taken > 0) return QStringLiteral("已取出 %1 条记录").arg(read.taken);
    if (read.scanned > 0) return QStringLiteral("已读取 %1 条记录").arg(read.scanned);
    if (grid) {
        const grid::FlexGrid::Filling fill = grid->FillingNow();
        if (fill.total > 0) return QStringLiteral("已列出 %1 / %2 条记录").arg(fill.done).arg(fill.total);
    }
    return QString();
}

// nullopt only on a failure. An unsupported kind, or a read giving no recordset, still returns a
// value holding a null pointer.
std::optional<ado::RecordsetPtr> SearchToRecordset(eQUERY_KIND kind, const QString& where, QString* untold) {
    ado::RecordsetPtr rs;
    QString failure;
    {
        SearchScreen screen(false);
        const ui::WaitCount counted([] { return ListingCount(nullptr); });
        if (HasRecordsetSearch(kind)) {
            if (std::unique_ptr<clsRecord> record = CreateRecordOfKind(kind)) {
                failure = FailedRead([&] {
                    record->HConnect(gConn.get());
                    rs = record->ExeSearchWithRecord(where, QString());
                    return rs != nullptr;
                });
            }
        }
    }
    if (!failure.isEmpty()) {
        if (untold)
            *untold = failure;
        else
            ShowReadFailure(failure);
        return std::nullopt;
    }
    return rs;
}
