#include "calc/modCalcList.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "calc/modCalcForms.h"
#include "records/IdBatch.h"
#include "records/RecordFactory.h"
#include "records/StoredValues.h"
#include "reference/BlockRefusals.h"
#include "reference/StoredRecord.h"
#include "registers/RowDeletion.h"
#include "shell/frmMain.h"
#include "shell/frmMsg.h"
#include "shell/frmSql.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modMain.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

CalcListWindow::CalcListWindow(QWidget* parent) : QWidget(parent) {}

CalcListWindow::~CalcListWindow() = default;

void CalcListWindow::Init(const Setup& setup, grid::FlexGrid* grid, QFrame* fraBar, QFrame* fraList,
                          QLabel* lblCount, QLabel* lblMsg) {
    setup_ = setup;
    grid_ = grid;
    lblCount_ = lblCount;
    lblMsg_ = lblMsg;
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(fraList, ui::kLightGrey);

    tlbMain_ = new QToolBar(this);
    tlbMain_->setObjectName(QStringLiteral("tlbMain"));
    tlbMain_->setIconSize(QSize(24, 24));
    struct Button {
        const char* key;
        QString tip;
        QStyle::StandardPixmap icon;
        bool separatorAfter;
    };
    const Button buttons[] = {
        {"BTN_CALCULATE", setup.calcTip, QStyle::SP_BrowserReload, false},
        {"BTN_EDIT", setup.editTip, QStyle::SP_FileDialogDetailedView, false},
        {"BTN_DEL", QStringLiteral("删除当前记录"), QStyle::SP_TrashIcon, true},
        {"BTN_FIND", QStringLiteral("查找"), QStyle::SP_FileDialogContentsView, false},
        {"BTN_REFRESH", QStringLiteral("刷新"), QStyle::SP_BrowserReload, true},
        {"BTN_PRINT", QStringLiteral("打印"), QStyle::SP_DialogSaveButton, false},
        {"BTN_PREVIEW", QStringLiteral("预览"), QStyle::SP_FileDialogInfoView, true},
        {"BTN_EXCEL", QStringLiteral("输出到Excel文件中"), QStyle::SP_DriveFDIcon, true},
        {"BTN_CLOSE", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, false},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* a = tlbMain_->addAction(style()->standardIcon(b.icon), QString());
        a->setObjectName(key);
        a->setToolTip(b.tip);
        ui::Connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
        if (b.separatorAfter) tlbMain_->addSeparator();
    }
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(0, tlbMain_);
    ui::SetBackColor(fraBar, ui::kLightGrey);

    mnuEdit_ = new QMenu(this);
    mnuEdit_->setObjectName(QStringLiteral("mnuEdit"));
    auto item = [this](const char* name, const QString& caption, QKeySequence key,
                       std::function<void()> run) {
        QAction* a = mnuEdit_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        ShowShortcut(a, key);
        if (run) ui::Connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    item("mnuEditAdd", QStringLiteral("增加(&A)"), Qt::Key_F3, {});
    mnuEdit_->addSeparator();
    item("mnuEditMod", QStringLiteral("修改(&E)"), Qt::CTRL | Qt::Key_E, [this] { EditCurrentRow(); });
    item("mnuEditDel", QStringLiteral("删除(&D)"), Qt::CTRL | Qt::Key_D, [this] { DeleteSelected(); });
    mnuEdit_->addSeparator();
    item("mnuEditLook", QStringLiteral("查找(&K)..."), Qt::Key_F8, [this] { FindRecords(); });
    mnuEdit_->addSeparator();
    item("mnuEditPrint", QStringLiteral("打印(&P)"), Qt::Key_F9, [this] { PrintList(true); });
    item("mnuPreview", QStringLiteral("预览(&V)"), {}, [this] { PrintList(false); });
    mnuEdit_->addSeparator();
    item("mnuCalculate", setup.calcTip, {}, [this] { OpenCalculation(); });

    SetHGridStyle(grid_, false);
    SetHGridSelColors(grid_);
    grid_->SetCols(setup.cols);
    grid_->SetRowHeightMin(300);
    grid_->SetFormatString(setup.format);
    grid_->SetColWidth(setup.idCol, 0);
    grid_->SetMergeCells(grid::flexMergeRestrictRows);
    for (int c : setup.mergeCols) grid_->SetMergeCol(c, true);
    ui::Connect(grid_, &grid::FlexGrid::DblClick, this, [this] { EditCurrentRow(); });
    ui::Connect(grid_, &grid::FlexGrid::MouseDown, this,
                [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                    if (button == Qt::RightButton) mnuEdit_->popup(QCursor::pos());
                });
    lblMsg_->clear();

    keys_ = new CalcFormKeys(this);
    keys_->F9Item = mnuEdit_->findChild<QAction*>(QStringLiteral("mnuEditPrint"));
    keys_->CtrlDItem = mnuEdit_->findChild<QAction*>(QStringLiteral("mnuEditDel"));
    keys_->Attach();

    // Made after the keys are attached: the save dialog keeps its own keys.
    cmDialog_ = new QFileDialog(this);
    cmDialog_->setObjectName(QStringLiteral("cmDialog"));
    cmDialog_->setOption(QFileDialog::DontUseNativeDialog);
}

void CalcListWindow::ButtonClick(const QString& key) {
    const QString k = vb::Trim(key);
    if (k == QLatin1String("BTN_CALCULATE")) OpenCalculation();
    if (k == QLatin1String("BTN_EDIT")) EditCurrentRow();
    if (k == QLatin1String("BTN_DEL")) DeleteSelected();
    if (k == QLatin1String("BTN_FIND")) FindRecords();
    if (k == QLatin1String("BTN_REFRESH")) {
        QString where;
        DoRefresh(where);
    }
    if (k == QLatin1String("BTN_PRINT")) PrintList(true);
    if (k == QLatin1String("BTN_PREVIEW")) PrintList(false);
    if (k == QLatin1String("BTN_EXCEL")) ExportList();
    if (k == QLatin1String("BTN_CLOSE")) close();
}

void CalcListWindow::ShowRecordset(ado::RecordsetPtr rs) {
    if (!rs) {
        lblCount_->setText(QStringLiteral("0"));
        // The rows and recordset of the list before let go of as a refill lets go of them.
        grid_->SetRecordset(nullptr);
        ClearHGridRow(grid_);
    } else {
        lblCount_->setText(QString::number(rs->RecordCount()));
        grid_->SetRecordset(rs);
    }
    grid_->SetCols(setup_.cols);
    grid_->SetColWidth(setup_.idCol, 0);
    RoundHourCells();
    if (rs) {
        NoteOddCells(*rs);
        checked_ = {};
        NoteOddDays();
    }
    // Another list has come: it opens at its first row and first column, not where the one it replaced
    // was scrolled to.
    grid_->SetTopRow(grid_->FixedRows());
    grid_->horizontalScrollBar()->setValue(0);
}

namespace {

// Why a value where a number belongs cannot be shown as stored: a text no reading takes for a number, a
// number beyond the single precision the cells show ("inf"). Empty when it can.
QString ShownNumberFault(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        bool ok = false;
        text.toDouble(&ok);
        return text.isEmpty() || ok ? QString() : QString::fromUtf8(vb::TypeMismatch().what());
    }
    if (v.isNull() || std::isfinite(static_cast<float>(v.toDouble()))) return QString();
    return QString::fromUtf8(vb::Overflow().what());
}

}  // namespace

void CalcListWindow::NoteOddCells(const ado::Recordset& rs) {
    std::vector<int> numeric = setup_.hourCols;
    for (const auto& [column, col] : setup_.nonZeroCols) numeric.push_back(col);
    const auto& rows = rs.Rows();
    checked_ = {0, static_cast<qint64>(rows.size())};
    for (size_t i = 0; i < rows.size(); ++i) {
        if ((i & 4095) == 0) {
            checked_.done = static_cast<qint64>(i);
            ui::KeepPainted();
        }
        for (int c : numeric) {
            if (c >= static_cast<int>(rows[i].size())) continue;
            const QString why = ShownNumberFault(rows[i][c]);
            if (why.isEmpty()) continue;
            const int row = grid_->FixedRows() + static_cast<int>(i);
            oddCells_ << QStringLiteral("%1：%2（%3）").arg(RowKey(row), why, Heading(rs, c));
        }
        for (const auto& [column, c] : setup_.flagCols) {
            if (c >= static_cast<int>(rows[i].size())) continue;
            const QVariant& v = rows[i][c];
            if (v.typeId() == QMetaType::QString && (v.toString().isEmpty() || v.toString() == u"是"))
                continue;
            const bool number = v.typeId() != QMetaType::QString && !v.isNull();
            const int row = grid_->FixedRows() + static_cast<int>(i);
            oddCells_ << QStringLiteral("%1：%2（%3，%4）")
                             .arg(RowKey(row),
                                  QString::fromUtf8(number ? vb::Overflow().what()
                                                           : vb::TypeMismatch().what()),
                                  rs.FieldName(c), QString::fromLatin1(column));
        }
    }
}

void CalcListWindow::NoteOddDays() {
    if (!setup_.dated || !HasRecord()) return;
    ado::Recordset rs;
    // The list is shown whole; a look at its days that could not read is told as the failed read it is,
    // not as a row that could not be read.
    const QString failure = FailedRead([&] {
        // The rows the runs' reader finds a fault in, as the runs pick them: a byte after the date, a blob,
        // NULL and a day no calendar has too.
        rs.Open(
            QStringLiteral("SELECT F_ID, F_Date FROM %1 WHERE %2")
                .arg(QString::fromLatin1(setup_.table), storedvalues::NotDateSql(QStringLiteral("F_Date"))),
            *gConn);
        return true;
    });
    if (!failure.isEmpty()) {
        oddDaysUnread_ = failure;
        return;
    }
    if (rs.Eof()) return;
    // Only the rows listed are named.
    const QHash<int64_t, int> rowOf = RowsById();
    for (; !rs.Eof(); rs.MoveNext()) {
        const auto found = rowOf.constFind(rs.Field(0).toLongLong());
        if (found == rowOf.constEnd()) continue;
        if (const QString why = storedvalues::ReadDate(rs.Field(1)).fault; !why.isEmpty())
            oddCells_ << QStringLiteral("%1：%2（F_Date）").arg(RowKey(*found), why);
    }
}

QString CalcListWindow::Heading(const ado::Recordset& rs, int col) const {
    for (size_t k = 0; k < setup_.hourCols.size() && k < setup_.hourColumns.size(); ++k)
        if (setup_.hourCols[k] == col)
            return rs.FieldName(col) + QStringLiteral("，") + QString::fromLatin1(setup_.hourColumns[k]);
    for (const auto& [column, c] : setup_.nonZeroCols)
        if (c == col) return rs.FieldName(col) + QStringLiteral("，") + QString::fromLatin1(column);
    return rs.FieldName(col);
}

void CalcListWindow::TellOddCells() {
    QStringList odd;
    odd.swap(oddCells_);
    TellUnreadRows(odd);
    // Only the look at how the days are written failed: the rows are all listed, and the message says so.
    if (!oddDaysUnread_.isEmpty())
        ui::MsgBox(
            QStringLiteral("记录已全部列出，但核对日期（F_Date）时读取数据未成功，写法不对的日期未能指出。") +
                gDoubleCrLf + std::exchange(oddDaysUnread_, QString()),
            ui::vbExclamation);
}

void CalcListWindow::RoundHourCells() {
    storedHours_.clear();
    if (setup_.hourCols.empty()) return;
    grid_->SetRedraw(false);
    checked_ = {0, static_cast<qint64>(grid_->Rows() - grid_->FixedRows())};
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r) {
        if ((r & 255) == 0) {
            checked_.done = r - grid_->FixedRows();
            ui::KeepPainted();
        }
        RoundHourRow(r);
    }
    checked_ = {};
    grid_->SetRedraw(true);
}

void CalcListWindow::RoundHourRow(int r) {
    const QString idText = vb::Trim(grid_->TextMatrix(r, setup_.idCol));
    if (idText.isEmpty()) return;
    const int64_t id = RecordIdOf(idText);
    for (int c : setup_.hourCols) {
        const QString stored = grid_->TextMatrix(r, c);
        bool number = false;
        const double value = vb::Trim(stored).toDouble(&number);
        // Empty, or no number (shown as stored and named by the fill): nothing to round.
        if (!number) {
            storedHours_.remove(HourKey(id, c));
            continue;
        }
        storedHours_.insert(HourKey(id, c), value);
        grid_->SetTextMatrix(r, c, HoursOrEmpty(value));
    }
}

double CalcListWindow::HourValue(int row, int col) const {
    const int64_t id = RecordIdOf(grid_->TextMatrix(row, setup_.idCol));
    const auto it = storedHours_.constFind(HourKey(id, col));
    return it != storedHours_.constEnd() ? *it : vb::Val(grid_->TextMatrix(row, col));
}

void CalcListWindow::SetHourCell(int row, int col, double value) {
    const int64_t id = RecordIdOf(grid_->TextMatrix(row, setup_.idCol));
    storedHours_.insert(HourKey(id, col), value);
    grid_->SetTextMatrix(row, col, HoursOrEmpty(value));
}

void CalcListWindow::ShowSavedRow(int64_t id) {
    const int row = RowOfId(id);
    if (row < 0) return;
    ado::RecordsetPtr rs;
    const QString failure = FailedRead([&] {
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(setup_.kind);
        if (!record) return true;
        record->HConnect(gConn.get());
        rs = record->ExeSearchWithRecord(QStringLiteral(" F_ID=%1 ").arg(id), QString());
        return true;
    });
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return;
    }
    if (!rs) return;
    const int idField = rs->FieldIndex(QStringLiteral("F_ID"));
    for (const auto& values : rs->Rows()) {
        if (idField < 0 || values[idField].toLongLong() != id) continue;
        for (int c = 0; c < static_cast<int>(values.size()) && c < grid_->Cols(); ++c)
            grid_->SetTextMatrix(row, c, vb::CStr(values[c]));
        RoundHourRow(row);
        AfterRowShown(row);
    }
}

QString CalcListWindow::Counted() const {
    if (QString listing = ListingCount(grid_); !listing.isEmpty()) return listing;
    if (checked_.total > 0)
        return QStringLiteral("已核对 %1 / %2 条记录").arg(checked_.done).arg(checked_.total);
    return QString();
}

void CalcListWindow::DoRefresh(QString& where) {
    if (where.isEmpty()) {
        if (ui::MsgBox(QStringLiteral("您真的想显示所有记录吗？"), ui::vbYesNo | ui::vbQuestion,
                       QStringLiteral("刷新提示")) != ui::vbYes)
            return;
        where = QStringLiteral(" 1=1 ");
    }
    QString failure;
    {
        // One wait window from the answer to the filled grid: the search joins it, and filling a large
        // list takes as long as reading it. A failed read is told once the window is gone; the list keeps
        // what it showed.
        WaitScreen wait(false, SearchWaitText());
        const ui::WaitCount counted([this] { return Counted(); });
        if (const auto rs = SearchToRecordset(setup_.kind, where, &failure)) {
            lblMsg_->clear();
            ShowRecordset(*rs);
            AfterFill();
        }
    }
    if (!failure.isEmpty()) ShowReadFailure(failure);
    TellOddCells();
}

void CalcListWindow::DoRefreshWith(const QString& where) {
    QString w = where;
    DoRefresh(w);
}

void CalcListWindow::FindRecords() {
    auto sql = std::make_unique<frmSql>(this);
    sql->QueryKind = static_cast<int16_t>(setup_.kind);
    sql->exec();
    sql->hide();
    QApplication::processEvents();
    if (sql->IsExecuted) {
        if (const auto rs = sql->ExecSqlWithRecord()) {
            // Filling the grid with a large result takes as long as reading it.
            WaitScreen wait(false, SearchWaitText());
            const ui::WaitCount counted([this] { return Counted(); });
            lblMsg_->setText(sql->OutConditionSql());
            ShowRecordset(*rs);
        }
    }
    sql.reset();
    AfterFill();
    TellOddCells();
}

bool CalcListWindow::HasRecord() const {
    if (grid_->Rows() <= grid_->FixedRows()) return false;
    if (grid_->Rows() == grid_->FixedRows() + 1 &&
        vb::Trim(grid_->TextMatrix(grid_->FixedRows(), setup_.idCol)).isEmpty())
        return false;
    return true;
}

int CalcListWindow::RowOfId(int64_t id) const {
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r)
        if (RecordIdOf(grid_->TextMatrix(r, setup_.idCol)) == id) return r;
    return -1;
}

void CalcListWindow::EditCurrentRow() {
    // After a deletion no row is current until the user picks one.
    if (!HasRecord() || grid_->Row() < grid_->FixedRows()) return;
    OpenEditor(grid_->Row());
}

void CalcListWindow::DeleteSelected() {
    if (!HasRecord() || std::max(grid_->Row(), grid_->RowSel()) < grid_->FixedRows()) return;
    if (ui::MsgBox(ResText(31, QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?")),
                   ui::vbYesNo | ui::vbQuestion, ResText(32, QStringLiteral("删除提示"))) != ui::vbYes)
        return;
    DeleteSelectedRows();
    if (DeletedCount > 0)
        lblCount_->setText(
            QString::number(std::max(0, static_cast<int>(vb::Val(lblCount_->text())) - DeletedCount)));
}

void CalcListWindow::DeleteSelectedRows() {
    DeletedCount = 0;
    const QString title = ResText(32, QStringLiteral("删除提示"));
    const int top = std::max(std::min(grid_->Row(), grid_->RowSel()), grid_->FixedRows());
    const int bottom = std::min(std::max(grid_->Row(), grid_->RowSel()), grid_->Rows() - 1);
    BlockRefusals refusals(bottom - top + 1);
    std::vector<int64_t> reread;  // records another workstation changed or deleted meanwhile, bottom up
    QString failure;
    bool failed = false;  // a batch was rolled back (its error may come without a text)
    {
        // Shown from the answer on: reading a large selection's cells is part of the work.
        WaitScreen wait(false, QStringLiteral("正在删除记录，请稍候..."));
        // A window paints only once the windowing system has shown it: without this it would appear only
        // when the first batch lets events through, the answered question staying painted until then. The
        // wait window is modal, so no input reaches the list meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // How far it is, from the start: every chosen row but the blank one of an empty result counts.
        int total = bottom - top + 1;
        QString progress = QStringLiteral("已删除 0 / %1 条记录").arg(total);
        wait.SetMessage(progress);
        QElapsedTimer sincePaint;
        sincePaint.start();
        // Keeps the wait window painted while a step goes on.
        auto keepPainted = [&] {
            if (sincePaint.elapsed() < regrows::kPaintMs) return;
            wait.SetMessage(progress);
            sincePaint.restart();
        };
        QStringList shownNames, allNames;  // made once, shared by every row that needs no other
        for (const auto& [column, col] : setup_.shownCols) shownNames << QString::fromLatin1(column);
        allNames = shownNames;
        for (const auto& [column, col] : setup_.nonZeroCols) allNames << QString::fromLatin1(column);
        const qsizetype cells = static_cast<qsizetype>(setup_.shownCols.size() + setup_.nonZeroCols.size());
        // A row's record as the row shows it; false for the blank row of an empty result.
        const auto shownRecord = [&](int r, ShownRecord& rec) {
            const QString idText = vb::Trim(grid_->TextMatrix(r, setup_.idCol));
            if (idText.isEmpty()) return false;
            rec.id = RecordIdOf(idText);
            rec.values.reserve(cells);
            for (const auto& [column, col] : setup_.shownCols)
                rec.values << vb::Trim(grid_->TextMatrix(r, col));
            // An empty cell of these stands for 0, which the stored value's text does not read as.
            uint32_t shown = 0;
            for (size_t k = 0; k < setup_.nonZeroCols.size(); ++k) {
                QString text = vb::Trim(grid_->TextMatrix(r, setup_.nonZeroCols[k].second));
                if (text.isEmpty()) continue;
                shown |= 1u << k;
                rec.values << std::move(text);
            }
            if (shown + 1 == 1u << setup_.nonZeroCols.size()) {
                rec.columns = allNames;
            } else {
                rec.columns = shownNames;
                for (size_t k = 0; k < setup_.nonZeroCols.size(); ++k)
                    if (shown & (1u << k))
                        rec.columns << allNames[static_cast<qsizetype>(setup_.shownCols.size() + k)];
            }
            return true;
        };

        const regrows::LargePageCache cache(*gConn);
        regrows::BatchSize size;
        bool anyRecord = false;
        // Batch by batch from the bottom up, so that taking rows off the grid never moves one still to come;
        // each batch's cells are read just before it goes, so the count moves from the start.
        std::vector<int> rows;
        std::vector<ShownRecord> batch;
        for (int last = bottom; last >= top && !failed;) {
            const int first = std::max(top, last - size.Rows() + 1);
            rows.clear();
            batch.clear();
            for (int r = last; r >= first; --r) {
                if ((r & 1023) == 0) keepPainted();
                ShownRecord rec;
                if (!shownRecord(r, rec)) {
                    --total;
                    continue;
                }
                rows.push_back(r);
                batch.push_back(std::move(rec));
            }
            last = first - 1;
            if (batch.empty()) continue;
            anyRecord = true;
            std::vector<ShownStanding> standing;
            try {
                // Each batch compares and deletes in one transaction: a record is deleted only as shown.
                size.Start();
                ado::Transaction work(*gConn);
                // The count moves with the statements, not only once the batch is committed.
                standing =
                    DeleteShownBatch(*gConn, QString::fromLatin1(setup_.table), batch, [&](size_t deleted) {
                        progress = QStringLiteral("已删除 %1 / %2 条记录")
                                       .arg(DeletedCount + static_cast<int>(deleted))
                                       .arg(total);
                        keepPainted();
                    });
                size.Worked();
                regrows::CommitPainted(work);
                size.Committed(static_cast<int32_t>(batch.size()));
            } catch (const ado::Error& e) {
                failure = e.Description;
                failed = true;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                failed = true;
            }
            if (failed) break;  // this batch was rolled back; the rows go on showing
            // The batch's deleted rows leave the grid in blocks of neighbours, highest first.
            int runLast = -1, runFirst = -1;
            auto flush = [&] {
                if (runLast >= 0) regrows::RemoveBlock(grid_, runFirst, runLast, true);
                runLast = runFirst = -1;
            };
            for (size_t i = 0; i < standing.size(); ++i) {
                const int row = rows[i];
                keepPainted();
                if (standing[i] != ShownStanding::Deleted) {
                    // Every row removed so far lay above it: it is still where it was read.
                    flush();
                    refusals.Refused(standing[i] == ShownStanding::Gone ? DB_DELNONE : DB_DELCHANGED,
                                     RowKey(row));
                    reread.push_back(batch[i].id);
                    continue;
                }
                ++DeletedCount;
                if (runFirst >= 0 && row == runFirst - 1) {
                    runFirst = row;
                } else {
                    flush();
                    runFirst = runLast = row;
                }
            }
            flush();
            progress = QStringLiteral("已删除 %1 / %2 条记录").arg(DeletedCount).arg(total);
            wait.SetMessage(progress);
            sincePaint.restart();
            QApplication::processEvents();
        }
        if (!anyRecord) return;
        // A batch that failed ended the deletion: the batches before it stay deleted, and the message says
        // so. Counted before the refused rows are read again: a row gone meanwhile was not deleted here.
        refusals.Deleted(DeletedCount);
        if (failed) refusals.Stopped(failure);
        // Each refused row shows its record as stored (or leaves) while the wait window still shows: the
        // grid is as it will stay before the user is told.
        if (!reread.empty()) refusals.Unread(ShowStoredRows(reread));
    }
    regrows::SelectNoRow(grid_);
    // Told once nothing is held any more, in one message however many.
    refusals.Tell(title);
}

QString CalcListWindow::RowKey(int row) const {
    QStringList cells;
    for (int c : setup_.keyCols) cells << vb::Trim(grid_->TextMatrix(row, c));
    return cells.join(QLatin1Char(' '));
}

QHash<int64_t, int> CalcListWindow::RowsById() const {
    QHash<int64_t, int> rowOf;
    for (int r = grid_->FixedRows(); r < grid_->Rows(); ++r) {
        if ((r & 4095) == 0) ui::KeepPainted();
        const QString idText = vb::Trim(grid_->TextMatrix(r, setup_.idCol));
        if (!idText.isEmpty()) rowOf.insert(RecordIdOf(idText), r);
    }
    return rowOf;
}

QString CalcListWindow::ShowStoredRows(const std::vector<int64_t>& ids) {
    QString failure;
    // Thousands of rows read again in many searches, under the deletion's wait window, kept painted. The
    // rows not read again stay as they were.
    const QHash<int64_t, int> rowOf = RowsById();
    QSet<int64_t> found;
    constexpr size_t kIdsPerRead = 500;
    for (size_t at = 0; at < ids.size(); at += kIdsPerRead) {
        QStringList list;
        for (size_t i = at; i < std::min(ids.size(), at + kIdsPerRead); ++i) list << QString::number(ids[i]);
        const auto rs =
            SearchToRecordset(setup_.kind, QStringLiteral(" F_ID IN (%1) ").arg(list.join(',')), &failure);
        if (!rs) return failure;
        if (!*rs) continue;
        const int idField = (*rs)->FieldIndex(QStringLiteral("F_ID"));
        if (idField < 0) return failure;
        for (const auto& values : (*rs)->Rows()) {
            ui::KeepPainted();
            const int64_t id = values[idField].toLongLong();
            const auto it = rowOf.constFind(id);
            if (it == rowOf.constEnd()) continue;
            found.insert(id);
            for (int c = 0; c < static_cast<int>(values.size()) && c < grid_->Cols(); ++c)
                grid_->SetTextMatrix(*it, c, vb::CStr(values[c]));
            RoundHourRow(*it);
            AfterRowShown(*it);
        }
    }
    // Rows whose records are gone leave the list, highest first so the others keep their numbers.
    std::vector<int> gone;
    for (int64_t id : ids)
        if (!found.contains(id) && rowOf.contains(id)) gone.push_back(rowOf.value(id));
    std::sort(gone.begin(), gone.end(), std::greater<>());
    for (int r : gone) {
        ui::KeepPainted();
        regrows::RemoveBlock(grid_, r, r, true);
        ++DeletedCount;
    }
    regrows::SelectNoRow(grid_);
    return failure;
}

void CalcListWindow::PrintList(bool printAtOnce) {
    PrintGrid(setup_.reportKey, IniFilePath(), grid_, printAtOnce);
}

void CalcListWindow::ExportList() {
    if (HasRecord()) ExportGridToExcel(grid_, cmDialog_, true, true);
}

void CalcListWindow::OpenCalculation() {
    QWidget* dialog = forms::Instance(setup_.calcWindow, MainWindow());
    if (dialog) forms::ShowModeless(dialog);
}
