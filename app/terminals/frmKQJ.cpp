/*
 * Shows the register of terminals as a record list and runs the terminal commands on its selected
 * row. Each row holds the address, the name (the key), a status cell, the port and speed names, a
 * filler column, and two hidden cells with the port and speed indexes. Every command first reads
 * the row's cells through TerminalReach (RowReach), which refuses and explains unreadable values.
 * The simple commands then open the port, select the address and run their call through
 * RunTerminalCommand (RunOn). The connection test instead holds the link and searches on the link
 * thread behind a cancellable wait window.
 */
#include "terminals/frmKQJ.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

#include "ado/Recordset.h"
#include "shell/frmMsg.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminals/TerminalCommand.h"
#include "terminals/TerminalLink.h"
#include "terminals/frmSetDate.h"
#include "terminals/frmSetFCard.h"
#include "terminals/frmSetRate.h"
#include "terminals/modQuelvix.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace {

// There are eight columns: 0 address, 1 name, 2 status, 3 port name, 4 speed name, 5 filler, and 6
// and 7 the hidden port and speed indexes that commands read back.
constexpr int kCols = 8;
constexpr int kPortCol = 6;
constexpr int kSpeedCol = 7;

ListForm::Setup RegisterSetup() {
    ListForm::Setup s;
    s.captionId = 651;
    s.formatId = 650;
    s.cols = kCols;
    s.keyCol = 1;
    s.reportKey = QStringLiteral("G_KQJ");
    // No print key: F9 does nothing here.
    s.keys = ListForm::KeyAdd | ListForm::KeyEdit | ListForm::KeyDelete;
    // BTN_REFRESH, BTN_PRINT and BTN_PREVIEW are shown but do nothing here (BuildCommands).
    s.buttons = {QStringLiteral("BTN_ADD"), QStringLiteral("BTN_EDIT"), QStringLiteral("BTN_DEL"),
                 QStringLiteral("BTN_EXCEL"), QStringLiteral("BTN_CLOSE")};
    // Column 5 takes the rest of the width once the hidden index columns are narrowed (showEvent).
    s.lastColumnFills = false;
    return s;
}

// The whole-number value of a cell's leading digits.
int16_t CellNumber(const QString& text) {
    // vb::Val takes the leading number and nearbyint rounds it; anything outside int16_t becomes
    // 0. For example, "12abc" gives 12 and "40000" gives 0.
    const double v = std::nearbyint(vb::Val(vb::Trim(text)));
    return v >= -32768 && v <= 32767 ? static_cast<int16_t>(v) : 0;
}

// A port or speed the record could not read shows as stored, not as the port or speed its emptied 0 would
// name; the list names the row.
QString LinkText(KQJRegisterRow& r, const char* column, const QString& name) {
    const QString c = QString::fromLatin1(column);
    // The readable name is used when the whole row was read, when this column read fine, or when
    // there is no recordset to fetch the stored field from.
    if (r.RowRead() || !r.RowUnread().contains(c) || !r.HRecordset()) return name;
    return vb::Text(r.HRecordset()->Field(c));
}

}  // namespace

frmKQJ::frmKQJ(QWidget* parent) : RecordList(RegisterSetup(), parent) {
    setObjectName(QStringLiteral("frmKQJ"));
    BuildCommands();
}

frmKQJ::~frmKQJ() = default;

void frmKQJ::BuildCommands() {
    const struct {
        const char* key;
        const char* tip;
    } tips[] = {{"BTN_ADD", "新增员工记录"},
                {"BTN_EDIT", "编辑记录"},
                {"BTN_DEL", "删除当前所选记录"},
                {"BTN_REFRESH", "刷新"},
                {"BTN_PRINT", "打印"},
                {"BTN_PREVIEW", "预览"},
                {"BTN_EXCEL", "输出到Excel文件中"},
                {"BTN_CLOSE", "关闭"}};
    // Actions are looked up by object name; a key with no action on the toolbar is skipped.
    for (const auto& t : tips)
        if (QAction* a = tlbMain->findChild<QAction*>(QString::fromLatin1(t.key)))
            a->setToolTip(QString::fromUtf8(t.tip));

    for (const char* key : {"BTN_REFRESH", "BTN_PRINT", "BTN_PREVIEW"})
        if (QAction* a = tlbMain->findChild<QAction*>(QString::fromLatin1(key))) a->setVisible(true);

    // The connection test stands after the delete button.
    QAction* before = tlbMain->findChild<QAction*>(QStringLiteral("BTN_REFRESH"));
    auto* test = new QAction(QStringLiteral("测试连接"), tlbMain);
    test->setObjectName(QStringLiteral("BTN_TEST_CONN"));
    test->setToolTip(QStringLiteral("测试连接"));
    test->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    // Inserting before BTN_REFRESH places the test after the delete button. If that action is
    // missing, before is null and insertAction appends the test at the end.
    tlbMain->insertAction(before, test);
    if (QWidget* w = tlbMain->widgetForAction(test)) w->setObjectName(QStringLiteral("BTN_TEST_CONN"));
    ui::Connect(test, &QAction::triggered, this, [this] { TestConnection(); });

    // The pattern's search and print items have no place here.
    for (const char* name : {"mnuEditLook", "mnuEditPrint", "mnuEditN2"})
        if (QAction* a = mnuEdit->findChild<QAction*>(QString::fromLatin1(name))) a->setVisible(false);

    auto item = [this](QMenu* menu, const char* name, const char* caption, auto slot) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        ui::Connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    separator(mnuEdit, "mnuEditN3");
    item(mnuEdit, "mnuEditCheckState", "检测连接状态(&S)", [this] { mnuEditCheckState_Click(); });
    QMenu* lcd = mnuEdit->addMenu(QStringLiteral("改变LCD背光模式"));
    lcd->setObjectName(QStringLiteral("mnuChangeLCDMode"));
    lcd->menuAction()->setObjectName(QStringLiteral("mnuChangeLCDMode"));
    // These fixed times go with the non-timed modes; only the timed mode takes its times from
    // ReadBacklightStartTime and ReadBacklightEndTime.
    const QString day = QStringLiteral("1900"), night = QStringLiteral("0700");
    item(lcd, "mnuEditOpen", "常开液晶背光", [this, day, night] { SetBackLight(1, day, night); });
    item(lcd, "mnuEditClose", "常关液晶背光", [this, day, night] { SetBackLight(0, day, night); });
    item(lcd, "mnuEditWith", "使液晶背光伴随", [this, day, night] { SetBackLight(2, day, night); });
    item(lcd, "mnuEditTiming", "使液晶背光定时",
         [this] { SetBackLight(3, ReadBacklightStartTime(), ReadBacklightEndTime()); });
    separator(mnuEdit, "mnuEditN4");
    item(mnuEdit, "mnuEditSetClock", "检测和设置时钟(&Z)...", [this] { mnuEditSetClock_Click(); });
    separator(mnuEdit, "mnuEditN5");
    item(mnuEdit, "mnuChangeCompanyName", "改变LCD显示的单位名称", [this] { mnuChangeCompanyName_Click(); });
    item(mnuEdit, "mnuChangeComSpeed", "改变通讯速率和通讯端口...", [this] { mnuChangeComSpeed_Click(); });
    item(mnuEdit, "mnuSetFunctionCard", "切换功能卡设置...", [this] { mnuSetFunctionCard_Click(); });
    separator(mnuEdit, "mnuEditN6");
    item(mnuEdit, "mnuGetCardNo", "获取最近一次刷卡的卡号", [this] { mnuGetCardNo_Click(); });
    item(mnuEdit, "mnuGetDeviceAddress", "获取终端设备地址", [this] { mnuGetDeviceAddress_Click(); });
}

// This is a function-try-block: an exception from the base or the column setup is reported by
// ui::TellUnhandled instead of leaving the event handler.
void frmKQJ::showEvent(QShowEvent* e) try {
    RecordList::showEvent(e);
    // The hidden index columns are narrowed only on the first show; later shows leave the widths
    // as they are.
    if (arranged_) return;
    arranged_ = true;
    msfGrid->SetColWidth(kPortCol, 0);
    msfGrid->SetColWidth(kSpeedCol, 0);
    FillNameColumn();
} catch (...) {
    ui::TellUnhandled();
}

void frmKQJ::resizeEvent(QResizeEvent* e) try {
    RecordList::resizeEvent(e);
    // Before the first show the hidden columns are not yet narrowed, so filling column 5 would
    // count their widths.
    if (!arranged_) return;
    ArrangeControls();
    FillNameColumn();
} catch (...) {
    ui::TellUnhandled();
}

void frmKQJ::FillNameColumn() {
    int sum = 0;
    // With 8 columns this sums columns 0 to 4. For example, a sum of 600 in a 900-wide grid sets
    // column 5 to 290, leaving 10 spare; a grid that is too narrow leaves column 5 as it is.
    for (int c = 0; c <= msfGrid->Cols() - 4; ++c) sum += msfGrid->ColWidth(c);
    const int width = msfGrid->Width();
    if (width - 10 > sum) msfGrid->SetColWidth(5, width - sum - 10);
}

QStringList frmKQJ::RowValues(KQJRegisterRow& r) {
    // Cells are listed in column order. The hidden cells get the raw index or, for an unread
    // value, the text as stored, which TerminalReach later refuses.
    return {r.FAddress(),
            r.FName(),
            QStringLiteral("未知"),
            LinkText(r, "F_Comm", GetComName(r.FComm())),
            LinkText(r, "F_CommSpeed", GetRateName(r.FCommSpeed())),
            QString(),
            LinkText(r, "F_Comm", QString::number(r.FComm())),
            LinkText(r, "F_CommSpeed", QString::number(r.FCommSpeed()))};
}

void frmKQJ::SetKey(KQJRegisterRow& record, int row) {
    record.FKey(RowKey(row));
}

void frmKQJ::HandOverRow(frmKQJE& editor, int row) {
    // The editor receives the key, the trimmed address, and the port and speed indexes parsed from
    // the hidden cells.
    editor.mIN_NAME = RowKey(row);
    editor.mIN_ADDRESS = vb::Trim(msfGrid->TextMatrix(row, 0));
    editor.mIN_COMMPORT = CellNumber(msfGrid->TextMatrix(row, kPortCol));
    editor.mIN_COMMSPEED = CellNumber(msfGrid->TextMatrix(row, kSpeedCol));
}

void frmKQJ::eFRMEDIT_EForEdit(bool IsEdit, const QVariantList& v) {
    // v holds the address, name, port index, speed index, port name and speed name in that order;
    // a missing or non-numeric index becomes 0.
    const QString address = v.value(0).toString(), name = v.value(1).toString();
    const QString port = QString::number(v.value(2).toInt()), speed = QString::number(v.value(3).toInt());
    const QString portName = v.value(4).toString(), speedName = v.value(5).toString();
    if (IsEdit) {
        const int row = msfGrid->Row();
        // An edit with no valid current row changes nothing.
        if (row < msfGrid->FixedRows() || row >= msfGrid->Rows()) return;
        msfGrid->SetTextMatrix(row, 0, address);
        msfGrid->SetTextMatrix(row, 1, RowCell(name));
        msfGrid->SetRowData(row, name);
        msfGrid->SetTextMatrix(row, kPortCol, port);
        msfGrid->SetTextMatrix(row, kSpeedCol, speed);
        msfGrid->SetTextMatrix(row, 3, portName);
        msfGrid->SetTextMatrix(row, 4, speedName);
        return;
    }
    // A new row is one tab-separated line in column order, with the same status text a freshly
    // read row gets.
    msfGrid->AddItem(QStringList{address, RowCell(name), QStringLiteral("未知"), portName, speedName,
                                 QString(), port, speed}
                         .join(QLatin1Char('\t')));
    msfGrid->SetRowData(msfGrid->Rows() - 1, name);
    // The new row is selected only when no data row was chosen, so the commands have a row to act
    // on.
    if (msfGrid->Row() < msfGrid->FixedRows()) msfGrid->SetRow(msfGrid->Rows() - 1);
}

bool frmKQJ::GetSelectedAddress(int16_t& addr) const {
    // After a deletion no row is chosen until the user picks one.
    if (msfGrid->Rows() <= msfGrid->FixedRows() || msfGrid->Row() < msfGrid->FixedRows()) return false;
    addr = CellNumber(msfGrid->TextMatrix(msfGrid->Row(), 0));
    return true;
}

bool frmKQJ::RowReach(TerminalReach& reach, bool withAddress) {
    int16_t selected = 0;
    if (!GetSelectedAddress(selected)) return false;
    const int row = msfGrid->Row();
    // The cells as the register read them: a value it could not read is held as stored.
    reach = TerminalReach::Of(msfGrid->TextMatrix(row, 0), msfGrid->TextMatrix(row, kPortCol),
                              msfGrid->TextMatrix(row, kSpeedCol));
    // Take shows its message under this window's title when a needed value is unreadable. With
    // withAddress false, a command that needs no address goes ahead with only the port and speed
    // read.
    return reach.Take(RowKey(row), windowTitle(), withAddress);
}

void frmKQJ::SetRowLink(int row, int16_t port, int16_t speed) {
    msfGrid->SetTextMatrix(row, kPortCol, QString::number(port));
    msfGrid->SetTextMatrix(row, kSpeedCol, QString::number(speed));
    msfGrid->SetTextMatrix(row, 3, GetComName(port));
    msfGrid->SetTextMatrix(row, 4, GetRateName(speed));
}

void frmKQJ::RunOnSelected(const std::function<void(int16_t address)>& command) {
    TerminalReach reach;
    if (!RowReach(reach)) return;
    RunOn(reach, command);
}

void frmKQJ::RunOn(const TerminalReach& reach, const std::function<void(int16_t address)>& command) {
    // Returns quietly when the terminal library reports that it is not ready.
    if (!Quelvix::Ready()) return;
    RunTerminalCommand([&](bool& opened) {
        // The speed index goes to the library as a byte; a failed open shows the port failure
        // message and runs no command.
        if (Quelvix::OpenComm(reach.Port(), static_cast<uint8_t>(reach.Speed())) != 0) {
            ui::MsgBox(OpenCommFailure(reach.Port(), ui::LoadResString(1151)), ui::vbInformation,
                       windowTitle());
            return;
        }
        // opened tells RunTerminalCommand whether the port is open at each point, and is cleared
        // right after CloseComm.
        opened = true;
        // The address is selected before the command, so the command's calls go to the row's
        // terminal.
        Quelvix::SetPosAddress(reach.Address());
        command(reach.Address());
        Quelvix::CloseComm();
        opened = false;
    });
}

void frmKQJ::TestConnection() {
    TerminalReach reach;
    if (!RowReach(reach)) return;
    const uint8_t address = reach.Address();
    const int16_t rowPort = reach.Port(), rowSpeed = reach.Speed();
    if (!Quelvix::Ready()) return;
    // Take fails while another window's operation holds the link; nothing is disabled or opened
    // then.
    if (!TerminalLink::Take()) {
        ui::MsgBox(TerminalLink::BusyMessage(), ui::vbInformation, windowTitle());
        return;
    }
    const int row = msfGrid->Row();
    DisableForm(this);

    // The search may try sixteen ports and speeds: it runs off this thread, the wait window tells where
    // it is and offers Cancel.
    auto wait = std::make_unique<WaitScreen>(true, QStringLiteral("正在测试与考勤机[") +
                                                       vb::Trim(msfGrid->TextMatrix(row, 1)) +
                                                       QStringLiteral("]的连接，请稍候……"));
    wait->SetMessage(QStringLiteral("正在尝试：") + ProbeText(rowPort, rowSpeed));

    // Shared with the worker through a shared_ptr captured by value, so it stays alive for a
    // cancelled worker that is still finishing after this method has returned.
    struct Found {
        std::atomic<bool> answered{false};
        std::atomic<bool> inUse{false};  // the row's own port is held by another program
        std::atomic<int> port{0}, speed{0};
    };
    auto found = std::make_shared<Found>();
    auto job = std::make_shared<TerminalLink::Job>();
    bool done = false;
    try {
        done = TerminalLink::Run(
            job,
            [job, found, address, rowPort, rowSpeed] {
                // The row's own port and speed are tried first. TestPosReady receives both by
                // reference, and the values they end on are what the worker reports.
                int16_t port = rowPort, speed = rowSpeed;
                // inUse is recorded only when the row's own port fails to open.
                if (Quelvix::OpenComm(port, static_cast<uint8_t>(speed)) != 0)
                    found->inUse.store(Quelvix::PortInUse());
                Quelvix::SetPosAddress(address);
                bool answered = Quelvix::POS_IsReady() >= 0;
                if (!answered && !job->Cancelled()) {
                    bool opened = false;
                    answered = TestPosReady(address, opened, port, speed, job.get());
                }
                found->port.store(port);
                found->speed.store(speed);
                found->answered.store(answered);
                // The worker closes the port itself, so a finished search leaves it closed whether
                // or not the window still waits.
                Quelvix::CloseComm();
            },
            [job, &wait] {
                if (wait->IsCancel()) TerminalLink::Cancel(*job);
                // The job's port stays -1 until the search reports one, so the first message, set
                // before Run, stays shown until then.
                if (job->port.load() >= 0)
                    wait->SetMessage(QStringLiteral("正在尝试：") +
                                     ProbeText(job->port.load(), job->speed.load()));
            });
        wait.reset();
        // Cancelled: the row stays as it was, nothing to say.
        if (done && found->answered.load()) {
            const auto port = static_cast<int16_t>(found->port.load());
            const auto speed = static_cast<int16_t>(found->speed.load());
            // Kept where the speed dialog keeps a change, so the next command and the next collection find
            // the terminal at once instead of searching again.
            QString unsaved;
            // Only a changed link is kept. KeepTerminalLink returns non-empty text when it could
            // not keep the link; that text is shown as a warning while the row is still updated.
            if (port != rowPort || speed != rowSpeed)
                unsaved = KeepTerminalLink(vb::Trim(msfGrid->TextMatrix(row, 0)), port, speed);
            if (!unsaved.isEmpty())
                ui::MsgBox(QStringLiteral("已找到考勤机的通讯端口和速率，但") + unsaved, ui::vbExclamation,
                           windowTitle());
            SetRowLink(row, port, speed);
            msfGrid->SetTextMatrix(row, 2, ui::LoadResString(652));
        } else if (done && found->inUse.load()) {
            ui::MsgBox(QStringLiteral("[测试连接]未成功，") + PortInUseText(rowPort) +
                           QStringLiteral("，请稍后再试！"),
                       ui::vbInformation, windowTitle());
        } else if (done) {
            ui::MsgBox(QStringLiteral("[测试连接]未成功，请检查考勤机是否正确连接或地址是否正确"),
                       ui::vbInformation, windowTitle());
        }
    } catch (const std::exception& e) {
        wait.reset();
        if (!TerminalLink::Busy()) Quelvix::CloseComm();
        TerminalLink::Release();
        EnableForm(this);
        ui::MsgBox(QStringLiteral("出错：") + ErrorDescription(e), ui::vbInformation,
                   QStringLiteral("系统提示"));
        return;
    }
    TerminalLink::Release();
    EnableForm(this);
}

void frmKQJ::mnuEditCheckState_Click() {
    RunOnSelected([this](int16_t address) {
        // When the terminal answers, this marks the row's status as the connection test does;
        // otherwise it names the address in the failure message.
        if (Quelvix::POS_IsReady() >= 0)
            msfGrid->SetTextMatrix(msfGrid->Row(), 2, ui::LoadResString(652));
        else
            ui::MsgBox(ui::LoadResString(1152) + QString::number(address), ui::vbInformation, windowTitle());
    });
}

void frmKQJ::SetBackLight(int16_t mode, const QString& start, const QString& end) {
    // The library reads four characters of each time: anything but four digits (a short INI value) is
    // refused here, as the library refuses a time it cannot use.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The times are checked before the port is opened, but a failure is reported only inside the
    // command, after the port and address are set.
    const bool usable = fourDigits.match(start).hasMatch() && fourDigits.match(end).hasMatch();
    // QByteArray keeps a terminating zero, so constData passes each time as a C string.
    const QByteArray from = start.toLatin1(), to = end.toLatin1();
    RunOnSelected([&](int16_t) {
        if (!usable) {
            ui::MsgBox(QStringLiteral("开始时间和结束时间设置出错"), ui::vbInformation);
            return;
        }
        const int16_t r =
            Quelvix::POS_SetBackLightMode(static_cast<uint8_t>(mode), from.constData(), to.constData());
        // Negative results and codes 1 and 2 each get their own message; any other result shows
        // nothing.
        if (r < 0)
            ui::MsgBox(QStringLiteral("通讯出故障"), ui::vbInformation);
        else if (r == 1)
            ui::MsgBox(QStringLiteral("存储器出故障"), ui::vbInformation);
        else if (r == 2)
            ui::MsgBox(QStringLiteral("开始时间和结束时间设置出错"), ui::vbInformation);
    });
}

void frmKQJ::mnuChangeCompanyName_Click() {
    // The terminal is checked before the name is asked: a name typed for a terminal no command reaches
    // would be typed for nothing.
    TerminalReach reach;
    if (!RowReach(reach)) return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(QStringLiteral("输入提示"));
    box.setLabelText(QStringLiteral("请输入要在LCD中显示的单位名称："));
    box.setTextValue(QString());
    if (box.exec() != QDialog::Accepted) return;
    const QString text = box.textValue();
    // A cancelled box, or a name of only blanks, sends nothing, although the row was already
    // checked.
    if (vb::Trim(text).isEmpty()) return;
    // ToAnsi turns the name into the bytes passed to the library.
    const QByteArray gbk = ToAnsi(text);
    RunOn(reach, [&](int16_t) {
        const int16_t r = Quelvix::POS_ChangeCompanyName(gbk.constData());
        ui::MsgBox(r == 0 ? QStringLiteral("设置LCD中显示的单位名称成功") : QStringLiteral("设置未成功"),
                   ui::vbInformation);
    });
}

void frmKQJ::mnuGetCardNo_Click() {
    RunOnSelected([this](int16_t) {
        // The buffer starts zeroed, and the message shows its first four bytes as Latin-1 text.
        char card[5] = {};
        if (Quelvix::POS_GetCardNo(card) == 0)
            ui::MsgBox(QStringLiteral("最近一次刷卡的卡号为：") + QString::fromLatin1(card, 4),
                       ui::vbInformation, windowTitle());
        else
            ui::MsgBox(QStringLiteral("通讯出故障"), ui::vbInformation);
    });
}

void frmKQJ::mnuGetDeviceAddress_Click() {
    // Asks whichever terminal is alone on the row's line, so the row's address is not needed (this is how
    // a terminal whose stored address cannot be read is found); without a data row, COM1 at 9600.
    int16_t port = 0, speed = 0, selected = 0;
    // With a data row selected, only its port and speed must be readable (withAddress false), so
    // an unreadable address does not stop the query.
    if (GetSelectedAddress(selected)) {
        TerminalReach reach;
        if (!RowReach(reach, false)) return;
        port = reach.Port();
        speed = reach.Speed();
    }
    if (!Quelvix::Ready()) return;
    RunTerminalCommand([this, port, speed](bool& opened) {
        if (Quelvix::OpenComm(port, static_cast<uint8_t>(speed)) != 0) {
            ui::MsgBox(OpenCommFailure(port, ui::LoadResString(1151)), ui::vbInformation, windowTitle());
            return;
        }
        opened = true;
        // A non-negative result is the address of the answering terminal.
        const int16_t r = Quelvix::POS_GetDeviceAddress();
        if (r >= 0)
            ui::MsgBox(QStringLiteral("该终端设备地址：") + QString::number(r), ui::vbInformation,
                       windowTitle());
        else
            ui::MsgBox(QStringLiteral("通讯出故障"), ui::vbInformation, windowTitle());
        Quelvix::CloseComm();
        opened = false;
    });
}

namespace {

// Copies the row's address, trimmed name, and port and speed indexes into a dialog's public
// fields; frmSetDate, frmSetRate and frmSetFCard each use it.
template <class Dialog>
void HandRow(Dialog& d, grid::FlexGrid* grid, const TerminalReach& reach) {
    d.mPosNumber = reach.Address();
    d.mPosName = vb::Trim(grid->TextMatrix(grid->Row(), 1));
    d.mComPort = reach.Port();
    d.mComSpeed = reach.Speed();
}

}  // namespace

void frmKQJ::mnuEditSetClock_Click() {
    TerminalReach reach;
    if (!RowReach(reach)) return;
    frmSetDate dialog(this);
    HandRow(dialog, msfGrid, reach);
    dialog.exec();
}

void frmKQJ::mnuChangeComSpeed_Click() {
    TerminalReach reach;
    if (!RowReach(reach)) return;
    const int row = msfGrid->Row();
    frmSetRate dialog(this);
    HandRow(dialog, msfGrid, reach);
    dialog.exec();
    // The dialog's port and speed, changed or not, become the row's.
    SetRowLink(row, dialog.mComPort, dialog.mComSpeed);
}

void frmKQJ::mnuSetFunctionCard_Click() {
    TerminalReach reach;
    if (!RowReach(reach)) return;
    frmSetFCard dialog(this);
    HandRow(dialog, msfGrid, reach);
    dialog.exec();
}
