#include "terminals/frmSKao.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <map>

#include "ado/Recordset.h"
#include "grid/FlexGrid.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "terminals/KQJRegisterRow.h"
#include "terminals/TerminalReach.h"
#include "terminals/modQuelvix.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmSKao.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kStatusCol = 6;

QString Format(int id, const char* fallback) {
    const QString s = ui::LoadResString(id);
    return s.isEmpty() ? QString::fromUtf8(fallback) : s;
}

}  // namespace

frmSKao::frmSKao(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSKao>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::Connect(ui->cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    ui::Connect(ui->cmdAddAll, &QPushButton::clicked, this, [this] { cmdAddAll_Click(); });
    ui::Connect(ui->cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    ui::Connect(ui->cmdDelAll, &QPushButton::clicked, this, [this] { cmdDelAll_Click(); });
    ui::Connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    ui::Connect(ui->Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ui::Connect(ui->msfHad, &grid::FlexGrid::DblClick, this, [this] { cmdAdd_Click(); });
    ui::Connect(ui->msfSel, &grid::FlexGrid::DblClick, this, [this] { cmdDel_Click(); });
    Form_Load();
}

frmSKao::~frmSKao() = default;

void frmSKao::Form_Load() {
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->picState, ui::kLightGrey);
    InitTerminalGrid(ui->msfHad, false);
    InitTerminalGrid(ui->msfSel, true);
    LoadTerminals();
    UpdateButtons();
}

void frmSKao::InitTerminalGrid(grid::FlexGrid* grid, bool WithStatus) {
    SetGridStyle(grid, false);
    SetGridSelColors(grid);
    grid->SetRows(grid->FixedRows());
    grid->SetCols(WithStatus ? 7 : 6);
    grid->SetRowHeightMin(300);
    grid->SetFormatString(WithStatus ? Format(1167, "^地址 |<考勤机名称|^COMM端口|<通讯速率  |||<采集状态")
                                     : Format(1150, "^地址 |<考勤机名称|^COMM端口|<通讯速率  ||"));
    grid->SetColWidth(4, 0);
    grid->SetColWidth(5, 0);
}

void frmSKao::LoadTerminals() {
    if (!gConn) return;
    // A terminal whose port or speed the register cannot read is not offered (a run would talk to another
    // port) but named; one whose address cannot be read is offered, and the run tells it.
    QString text;
    int32_t lines = 0;
    QStringList unread;
    int named = 0;
    const QString failure = FailedRead(&named, [&] {
        KQJRegisterRow row;
        ClsBase& base = row;
        base.HConnect(gConn.get());
        QString err;
        if (!row.RowFound(base.DoSearch(err, -1))) return false;
        for (; !base.ISEOF(); base.MoveNext()) {
            if (!row.RowRead()) ++named;
            if (row.RowUnread().contains(QStringLiteral("F_Comm")) ||
                row.RowUnread().contains(QStringLiteral("F_CommSpeed"))) {
                unread << vb::Trim(row.FName()) + QStringLiteral("：") + row.RowError();
                continue;
            }
            const int16_t p = row.FComm(), s = row.FCommSpeed();
            text += row.FAddress() + u'\t' + row.FName() + u'\t' + GetComName(p) + u'\t' + GetRateName(s) +
                    u'\t' + QString::number(p) + u'\t' + QString::number(s) + u'\r';
            ++lines;
        }
        return true;
    });
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return;
    }
    if (lines > 0) {
        int32_t rows = ui->msfHad->FixedRows() + lines;
        int16_t cols = 6;
        FillGridFromClip(ui->msfHad, text, rows, cols);
    }
    if (!unread.isEmpty())
        ui::MsgBox(QStringLiteral("以下考勤机的通讯端口或通讯速率无法读取，未列出，不能采集：\r\n") +
                       unread.join(QStringLiteral("\r\n")) + gDoubleCrLf +
                       QStringLiteral("请在考勤机设置中修改这些考勤机，重新选择通讯端口和通讯速率。"),
                   ui::vbExclamation, windowTitle());
}

void frmSKao::UpdateButtons() {
    const bool had = ui->msfHad->Rows() > ui->msfHad->FixedRows();
    const bool sel = ui->msfSel->Rows() > ui->msfSel->FixedRows();
    ui->cmdAdd->setEnabled(had);
    ui->cmdAddAll->setEnabled(had);
    ui->cmdDel->setEnabled(sel);
    ui->cmdDelAll->setEnabled(sel);
    ui->cmdOK->setEnabled(sel);
}

void frmSKao::RemoveTerminalRow(grid::FlexGrid* grid, int row) {
    if (grid->Rows() == grid->FixedRows() + 1)
        grid->SetRows(grid->FixedRows());
    else
        grid->RemoveItem(row);
}

void frmSKao::MoveTerminalRows(grid::FlexGrid* source, grid::FlexGrid* target, bool All) {
    ui->lblState->clear();
    if (source->Rows() <= source->FixedRows() || source->Row() < source->FixedRows()) return;
    auto rowText = [&](int row, int cells) {
        QStringList parts;
        // The target keeps as many cells as it has columns.
        for (int c = 0; c < std::min(cells, target->Cols()); ++c) parts << source->TextMatrix(row, c);
        return parts.join(u'\t');
    };
    if (!All) {
        const int row = source->Row();
        target->AddItem(rowText(row, 6));
        RemoveTerminalRow(source, row);
        return;
    }
    for (int row = source->Rows() - 1; row >= source->FixedRows(); --row) {
        target->AddItem(rowText(row, source->Cols()));
        RemoveTerminalRow(source, row);
    }
}

namespace {

// A terminal's address as its staged rows carry it; none for an address the run cannot read.
QString AddressKey(const QString& address) {
    uint8_t value = 0;
    return TerminalReach::AddressOf(address, value) ? QString::number(value) : QString();
}

}  // namespace

void frmSKao::cmdAdd_Click() {
    if (!ui->cmdAdd->isEnabled()) return;
    MoveTerminalRows(ui->msfHad, ui->msfSel, false);
    UpdateButtons();
}

void frmSKao::cmdAddAll_Click() {
    MoveTerminalRows(ui->msfHad, ui->msfSel, true);
    UpdateButtons();
}

void frmSKao::cmdDel_Click() {
    if (!ui->cmdDel->isEnabled()) return;
    MoveTerminalRows(ui->msfSel, ui->msfHad, false);
    UpdateButtons();
}

void frmSKao::cmdDelAll_Click() {
    MoveTerminalRows(ui->msfSel, ui->msfHad, true);
    UpdateButtons();
}

void frmSKao::cmdOK_Click() {
    outcomes_.clear();
    cancelled_ = false;
    const bool ok = CollectFromTerminals();
    if (!ok) {
        ui->lblState->setText(cancelled_ ? QStringLiteral("采集已取消，未采集完的考勤机保留其记录。")
                                         : QStringLiteral("处理失败！"));
        return;
    }
    ui->lblState->setText(Problems().isEmpty()
                              ? QStringLiteral("处理完毕。")
                              : QStringLiteral("处理完毕，但有考勤机未成功：") + Problems().join(u'、') +
                                    QStringLiteral("。请查看采集状态，必要时再次采集。"));
}

// What is left to follow up after the last run: a terminal that kept its records, or did not confirm.
QStringList frmSKao::Problems() const {
    QStringList problems;
    for (const CollectOutcome& o : outcomes_) {
        if (o.Good()) continue;
        QString what;
        switch (o.state) {
            case CollectOutcome::State::Unreadable:
                what = QStringLiteral("地址或通讯端口、通讯速率无法读取");
                break;
            case CollectOutcome::State::NotReached:
                what = o.Text();
                break;
            case CollectOutcome::State::StartFailed:
                what = QStringLiteral("通讯失败");
                break;
            case CollectOutcome::State::ReadError:
                what = QStringLiteral("读取出错，记录未入库");
                break;
            case CollectOutcome::State::FilingFailed:
                what = QStringLiteral("写数据库出错，记录未入库");
                break;
            case CollectOutcome::State::Refiled:
                what = QStringLiteral("记录已重写入库，但仍留在考勤机中");
                break;
            case CollectOutcome::State::Unfinished:
                what = QStringLiteral("记录未读完");
                break;
            case CollectOutcome::State::Filed:
            case CollectOutcome::State::Empty:
                what = QStringLiteral("终端未确认采集结果");
                break;
            default:
                what = QStringLiteral("未完成");
                break;
        }
        if (!problems.contains(what)) problems << what;
    }
    return problems;
}

void frmSKao::cmdCancel_Click() {
    if (running_) {
        running_->Cancel();
        return;
    }
    close();
}

void frmSKao::closeEvent(QCloseEvent* e) try {
    // The run's frame is still on the stack: it ends first, then the form may close.
    if (running_) {
        running_->Cancel();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

// Esc during a run cancels it, as the button does; the window stays until the run has ended.
void frmSKao::reject() try {
    if (running_) {
        running_->Cancel();
        return;
    }
    QDialog::reject();
} catch (...) {
    ui::TellUnhandled();
}

bool frmSKao::CollectFromTerminals() {
    grid::FlexGrid* sel = ui->msfSel;
    if (sel->Rows() <= sel->FixedRows() || !gConn) return false;
    Status(QString());
    ui->lblState->repaint();

    // The port and speed as the register holds them now: the speed dialog or a connection test may have
    // changed them since the window was loaded. They go to the run as stored, which reads them before it
    // talks to the terminal. A terminal no longer registered keeps the listed ones. A register that cannot
    // be read is told, and nothing is collected: the listed values may be out of date.
    std::map<QString, std::pair<QVariant, QVariant>> links;
    const QString failure = FailedRead([&] {
        ado::Recordset rs;
        rs.Open(QStringLiteral("select F_Address,F_Comm,F_CommSpeed from T_KQJ"), *gConn, ado::adOpenStatic,
                ado::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            links.try_emplace(vb::Text(rs.Field(QStringLiteral("F_Address"))),
                              rs.Field(QStringLiteral("F_Comm")), rs.Field(QStringLiteral("F_CommSpeed")));
        return true;
    });
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return false;
    }
    std::vector<CollectTerminal> terminals;
    runAddresses_.clear();
    for (int row = sel->FixedRows(); row < sel->Rows(); ++row) {
        CollectTerminal t;
        t.address = sel->TextMatrix(row, 0);
        t.name = sel->TextMatrix(row, 1);
        t.port = sel->TextMatrix(row, 4);
        t.speed = sel->TextMatrix(row, 5);
        const auto now = links.find(t.address);
        if (now != links.end()) {
            t.port = now->second.first;
            t.speed = now->second.second;
            // Shown as the run reads them: a value it cannot read as stored.
            int16_t port = 0, speed = 0;
            const bool portRead = TerminalReach::IndexOf(t.port, port);
            const bool speedRead = TerminalReach::IndexOf(t.speed, speed);
            sel->SetTextMatrix(row, 2, portRead ? GetComName(port) : vb::Text(t.port));
            sel->SetTextMatrix(row, 3, speedRead ? GetRateName(speed) : vb::Text(t.speed));
            sel->SetTextMatrix(row, 4, vb::Text(t.port));
            sel->SetTextMatrix(row, 5, vb::Text(t.speed));
        }
        terminals.push_back(t);
        runAddresses_.push_back(AddressKey(t.address));
    }
    SwipeCollector collector(*gConn, gUserName, this, windowTitle());
    running_ = &collector;
    const bool ok = collector.CollectFromTerminals(terminals, nullptr, &outcomes_);
    running_ = nullptr;
    cancelled_ = collector.Cancelled();
    return ok;
}

void frmSKao::Command1_Click() {
    const int answer = ui::MsgBox(QStringLiteral("注意：当遇到，正确采集数据，而写数据库出错时，用此功能；") +
                                      gDoubleCrLf + QStringLiteral("请慎用，您真的要用此功能吗？"),
                                  ui::vbYesNo | ui::vbQuestion, QStringLiteral("警告"));
    if (answer != ui::vbYes || !gConn) return;
    SwipeCollector collector(*gConn, gUserName, this, windowTitle());
    FilingCounts counts;
    if (!collector.ProcessCollected(&counts)) {
        ui::MsgBox(QStringLiteral("无数据或写数据出错！"), ui::vbInformation, QStringLiteral("系统提示"));
        return;
    }
    // The terminals whose rows a failure kept show what became of them; the terminals still hold those
    // records, as they were never told the records were taken over.
    grid::FlexGrid* sel = ui->msfSel;
    for (std::size_t i = 0; i < outcomes_.size() && i < runAddresses_.size(); ++i) {
        CollectOutcome& o = outcomes_[i];
        if (o.state != CollectOutcome::State::FilingFailed && o.state != CollectOutcome::State::ReadError &&
            o.state != CollectOutcome::State::DatabaseError)
            continue;
        const auto it = counts.byTerminal.find(runAddresses_[i]);
        if (it == counts.byTerminal.end()) continue;
        o.state = CollectOutcome::State::Refiled;
        o.accepted = it->second.accepted;
        o.rejected = it->second.rejected;
        o.duplicates = it->second.duplicates;
        for (int row = sel->FixedRows(); row < sel->Rows(); ++row)
            if (AddressKey(sel->TextMatrix(row, 0)) == it->first)
                TerminalResult(row - sel->FixedRows(), o.Text());
    }
    QString state =
        QStringLiteral("重写数据库完毕：入库%1，拒收%2").arg(counts.accepted).arg(counts.rejected);
    if (counts.duplicates > 0) state += QStringLiteral("，重复%1").arg(counts.duplicates);
    state += QStringLiteral("。");
    const QStringList problems = Problems();
    if (!problems.isEmpty())
        state += QStringLiteral("有考勤机未成功：") + problems.join(u'、') +
                 QStringLiteral("。请查看采集状态，必要时再次采集。");
    ui->lblState->setText(state);
}

void frmSKao::Busy(bool on) {
    // Locked as a whole, except the button that cancels the run while it waits for a terminal.
    static const char* const locked[] = {"msfHad", "msfSel",    "cmdAdd", "cmdAddAll",
                                         "cmdDel", "cmdDelAll", "cmdOK",  "Command1"};
    HoldInput(on);
    if (on) {
        setCursor(Qt::WaitCursor);
        for (const char* name : locked)
            if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(false);
        ui->cmdCancel->setText(QStringLiteral("取消(&C)"));
        ui->cmdCancel->setCursor(Qt::ArrowCursor);
        return;
    }
    for (const char* name : {"msfHad", "msfSel", "Command1"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(true);
    UpdateButtons();
    ui->cmdCancel->setText(QStringLiteral("关闭(&X)"));
    ui->cmdCancel->unsetCursor();
    unsetCursor();
}

void frmSKao::HoldInput(bool on) {
    // While a run holds the database this window (and its progress window) is the only one that takes
    // input, so its Cancel works and nothing else reaches the database. Qt applies a new modality when the
    // window is shown again, where it was (a dialog shown again would go back over its parent).
    const Qt::WindowModality modality = on ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() == modality) return;
    const bool shown = isVisible();
    const QPoint at = pos();
    if (shown) hide();
    setWindowModality(modality);
    if (shown) {
        move(at);
        show();
        raise();
        activateWindow();
    }
}

void frmSKao::ShowProgress(const QString& caption, float max) {
    progress_.Show(caption, max, this);
}

void frmSKao::SetProgress(float value) {
    progress_.Set(value);
}

void frmSKao::CloseProgress() {
    progress_.Close();
}

void frmSKao::TerminalResult(int index, const QString& text) {
    const int row = ui->msfSel->FixedRows() + index;
    if (row < ui->msfSel->Rows()) {
        ui->msfSel->SetTextMatrix(row, kStatusCol, text);
        // A result such as "共30条：读取30，…，已确认" shows whole.
        ui->msfSel->FitColumnWidth(kStatusCol, text);
    }
    ui->msfSel->repaint();
}

// An empty text puts back the busy text of a run.
void frmSKao::Status(const QString& text) {
    if (text.isEmpty())
        ui->lblState->setText(QStringLiteral("正在处理中，您可趁此休息放松放松……"));
    else
        ui->lblState->setText(text);
}

void frmSKao::Message(const QString& prompt, int buttons, const QString& title) {
    ui::MsgBox(prompt, buttons, title);
}
