#include "terminals/frmSetRecordCount.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminals/TerminalReach.h"
#include "terminals/modQuelvix.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmSetRecordCount.h"
#include "vbrt/Vb.h"

namespace {
const QString kLogWindow = QStringLiteral("frmLog");
}

frmSetRecordCount::frmSetRecordCount(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmSetRecordCount>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->txtRecordCount->installEventFilter(this);
    ui::Connect(ui->cmdSetRecordCount, &QPushButton::clicked, this, [this] { cmdSetRecordCount_Click(); });
    ui::Connect(ui->Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    Form_Load();
}

frmSetRecordCount::~frmSetRecordCount() = default;

void frmSetRecordCount::Form_Load() {
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    FillKQJCombo(ui->cboPos);
    // The log list belongs to another folder; without it the button has nothing to open.
    ui->Command1->setEnabled(forms::IsRegistered(kLogWindow));
}

void frmSetRecordCount::cmdSetRecordCount_Click() {
    if (!ListsRead(this)) return;
    const QString caption = windowTitle();
    uint8_t address = 0;
    // The stored address is read as every terminal command reads it: one no terminal has is named, never
    // rounded onto another terminal's.
    if (ui->cboPos->currentIndex() < 0) {
        if (!TerminalAddress(0, address, &caption)) return;
    } else {
        // This dialog opens the line of the program's settings (read and clamped at the start), so only the
        // terminal's address is the register's to read.
        const TerminalReach reach = TerminalReach::Of(ui->cboPos->currentData(), 0, 0);
        if (!reach.Take(ui->cboPos->currentText(), caption)) return;
        address = reach.Address();
    }
    // The terminal takes a count of 0 to 32767; anything else is refused before the port is touched.
    const std::optional<int> count = ui::ReadNumberBox(
        ui->txtRecordCount, 0, 32767, QStringLiteral("记录总数应为0到32767之间的整数！"), caption);
    if (!count) return;
    if (!Quelvix::Ready()) return;
    if (Quelvix::OpenComm(gPortCom, static_cast<uint8_t>(gBaudRateIndex)) != 0) {
        ui::MsgBox(OpenCommFailure(gPortCom, QStringLiteral("无法打开串口!")), ui::vbInformation, caption);
        return;
    }
    lastAddress_ = address;
    Quelvix::SetPosAddress(address);
    if (Quelvix::POS_SetRecordCount(static_cast<int16_t>(*count)) >= 0)
        ui::MsgBox(QStringLiteral("设置考勤机记录总数成功!"), ui::vbInformation, caption);
    else
        ui::MsgBox(QStringLiteral("设置考勤机记录总数出错!"), ui::vbInformation, caption);
    Quelvix::CloseComm();
}

void frmSetRecordCount::Command1_Click() {
    frmMain* main = MainWindow();
    QWidget* log = forms::Instance(kLogWindow, main);
    if (!log) return;
    if (main) main->SetAFormSize(log);
    forms::ShowModeless(log);
}

bool frmSetRecordCount::eventFilter(QObject* watched, QEvent* event) try {
    if (watched == ui->txtRecordCount && event->type() == QEvent::KeyPress) {
        int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
        if (code == 13) {
            EnterToTab(code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
