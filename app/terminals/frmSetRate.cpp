/*
 * Changes a terminal's line speed and the computer port it is recorded on. Form_Load fills both
 * lists and selects the entries whose data match mComSpeed and mComPort. cmdSet_Click reaches the
 * terminal at its current port and speed and asks it to switch speed. Only when the terminal
 * accepts does it store the new pair through KeepTerminalLink and in mComSpeed and mComPort.
 */
#include "terminals/frmSetRate.h"

#include <QComboBox>
#include <QPushButton>

#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminals/TerminalCommand.h"
#include "terminals/TerminalReach.h"
#include "terminals/modQuelvix.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmSetRate.h"

frmSetRate::frmSetRate(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSetRate>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::Connect(ui->cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { close(); });
}

frmSetRate::~frmSetRate() = default;

void frmSetRate::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmSetRate::Form_Load() {
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    ui->lblAddress->setText(QString::number(mPosNumber));
    ui->lblPosName->setText(mPosName);
    FillRateCombo(ui->cboRate);
    // findData returns -1 for a stored value outside 0-3, which leaves nothing selected;
    // cmdSet_Click then refuses to send.
    ui->cboRate->setCurrentIndex(ui->cboRate->findData(static_cast<int>(mComSpeed)));
    FillComCombo(ui->cboCom);
    ui->cboCom->setCurrentIndex(ui->cboCom->findData(static_cast<int>(mComPort)));
}

void frmSetRate::cmdSet_Click() {
    const QString caption = windowTitle();
    const TerminalReach reach = TerminalReach::Of(mPosNumber, mComPort, mComSpeed);
    if (!reach.Take(mPosName, caption)) return;
    // An index the lists do not offer gives nothing to send.
    if (ui->cboRate->currentIndex() < 0 || ui->cboCom->currentIndex() < 0) {
        ui::MsgBox(QStringLiteral("请选择通讯速率和通讯端口！"), ui::vbInformation, caption);
        return;
    }
    // The item data equal the list index 0-3, as FillRateCombo and FillComCombo add them.
    const auto newSpeed = static_cast<int16_t>(ui->cboRate->currentData().toInt());
    const auto newPort = static_cast<int16_t>(ui->cboCom->currentData().toInt());
    if (!Quelvix::Ready()) return;
    RunTerminalCommand([&](bool& opened) {
        // The port opened here is the terminal's current one from reach, not the newly chosen
        // port.
        if (Quelvix::OpenComm(reach.Port(), static_cast<uint8_t>(reach.Speed())) != 0) {
            ui::MsgBox(OpenCommFailure(reach.Port(), ui::LoadResString(1151)), ui::vbInformation, caption);
            return;
        }
        opened = true;
        Quelvix::SetPosAddress(reach.Address());
        if (Quelvix::POS_ChangeCommSpeed(static_cast<uint8_t>(newSpeed)) != 0) {
            ui::MsgBox(QStringLiteral("设置未成功"), ui::vbInformation, caption);
            // When the terminal refuses, nothing stored is changed and the port is closed.
            Quelvix::CloseComm();
            return;
        }
        // From here the terminal talks at the new speed.
        const QString unsaved = KeepTerminalLink(QString::number(mPosNumber), newPort, newSpeed);
        // An empty result means the settings file was saved too; otherwise the returned error text
        // is appended to the message.
        if (unsaved.isEmpty())
            ui::MsgBox(QStringLiteral("设置通讯速率和通讯端口成功"), ui::vbInformation, caption);
        else
            ui::MsgBox(QStringLiteral("考勤机已改用新的通讯速率和通讯端口，但") + unsaved, ui::vbExclamation,
                       caption);
        // The fields change even when the settings file was not saved, since the terminal already
        // talks at the new speed.
        mComSpeed = newSpeed;
        mComPort = newPort;
        Quelvix::CloseComm();
    });
}
