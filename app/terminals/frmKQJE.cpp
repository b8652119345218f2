#include "terminals/frmKQJE.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <stdexcept>

#include "ado/Error.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminals/TerminalCommand.h"
#include "terminals/modQuelvix.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "ui_frmKQJE.h"
#include "vbrt/Vb.h"

frmKQJE::frmKQJE(QWidget* parent) : RecordEditor(parent), ui(std::make_unique<Ui::frmKQJE>()) {
    ui->setupUi(this);
    ui->updAddress->SetBuddy(ui->txtAddress);
    ui->updAddress->SetRange(1, 255);
    FillRateCombo(ui->cboRate);
    FillComCombo(ui->cboCom);
    WireControls();
    ui::Connect(ui->cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
}

frmKQJE::~frmKQJE() = default;

void frmKQJE::showEvent(QShowEvent* e) try {
    // The caption's first part is the editor's own, whatever the register handed over; a new terminal
    // starts at the fastest speed on COM1. Both before the load, which names the window and clears the
    // dirty flag.
    if (!prepared_) {
        prepared_ = true;
        mIN_CAPTION = ui::LoadResString(702);
        if (!mIN_ISEDIT) {
            ui->cboRate->setCurrentIndex(ui->cboRate->count() - 1);
            ui->cboCom->setCurrentIndex(0);
        }
    }
    RecordEditor::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmKQJE::FillFields() {
    ui->txtAddress->setText(QString::number(static_cast<long long>(vb::Val(mIN_ADDRESS))));
    ui->txtName->setText(mIN_NAME);
    ui->cboRate->setCurrentIndex(ui->cboRate->findData(mIN_COMMSPEED));
    ui->cboCom->setCurrentIndex(ui->cboCom->findData(mIN_COMMPORT));
}

std::vector<stored::Shown::Field> frmKQJE::ShownFields() {
    using F = stored::Shown;
    return {F::Text("F_Name", ui->lblName, ui->txtName),
            F::Text("F_Address", QStringLiteral("考勤机地址"), ui->txtAddress),
            F::Choice("F_Comm", ui->Label1_1, ui->cboCom),
            F::Choice("F_CommSpeed", ui->Label1_0, ui->cboRate)};
}

void frmKQJE::StoredKey(KQJRegisterRow& record) {
    record.FKey(mIN_NAME);
}

void frmKQJE::TakeStored(KQJRegisterRow& record) {
    mIN_NAME = record.FName();
    // As stored: the save finds the terminal by it, and '4 ' is another terminal than '4'.
    mIN_ADDRESS = record.FAddress();
    mIN_COMMPORT = record.FComm();
    mIN_COMMSPEED = record.FCommSpeed();
    // The address setting talks to the terminal as stored, not as the boxes show a value they cannot.
    const clsRecord::StoredRow& stored = record.Stored();
    auto value = [&](const char* column) {
        const qsizetype i = stored.columns.indexOf(QString::fromLatin1(column));
        return i < 0 ? QVariant() : stored.values.value(i);
    };
    storedReach_ = TerminalReach::Of(value("F_Address"), value("F_Comm"), value("F_CommSpeed"));
    readStored_ = true;
}

void frmKQJE::ClearEntries() {
    // The address stays, so the next terminal is entered by stepping it.
    if (vb::TrimKeyBlanks(ui->txtAddress->text()).isEmpty()) ui->txtAddress->setText(QStringLiteral("1"));
    ui->txtName->clear();
}

bool frmKQJE::CheckAddress(QString& addr) {
    // Empty by the blank rule the reader below takes the box by: a wide blank alone is no address.
    if (vb::TrimKeyBlanks(ui->txtAddress->text()).isEmpty()) {
        ui::MsgBox(ui::LoadResString(703), ui::vbInformation, ui::LoadResString(12));
        ui::FocusSelected(ui->txtAddress);
        return false;
    }
    // The register keeps addresses 1..255: a terminal is addressed by one byte.
    const std::optional<int> value = ui::ReadNumberBox(
        ui->txtAddress, 1, 255, ui::NotWholeNumberText(QStringLiteral("考勤机地址码")),
        QStringLiteral("考勤机地址码应在1到255之间！"), ui::LoadResString(12), std::nullopt);
    if (!value) return false;
    addr = QString::number(*value);
    return true;
}

std::vector<EditorForm::Required> frmKQJE::RequiredFields() {
    return {{ui->lblName, ui->txtName, vb::Trim(ui->txtName->text())}};
}

bool frmKQJE::ExtraChecks() {
    if (!KeyIsPlain(ui->txtName, ui->lblName, mIN_NAME)) return false;
    // An address, port or speed the boxes could not show, left as it was, is written back as stored.
    if (KeepsStored("F_Address"))
        addr_ = mIN_ADDRESS;
    else if (!CheckAddress(addr_))
        return false;
    const bool noPort = ui->cboCom->currentIndex() < 0 && !KeepsStored("F_Comm");
    if (noPort || (ui->cboRate->currentIndex() < 0 && !KeepsStored("F_CommSpeed"))) {
        ui::MsgBox(QStringLiteral("请选择通讯端口和通讯速率！"), ui::vbInformation, ui::LoadResString(12));
        (noPort ? ui->cboCom : ui->cboRate)->setFocus();
        return false;
    }
    speed_ = static_cast<int16_t>(ui->cboRate->currentIndex() < 0 ? mIN_COMMSPEED
                                                                  : ui->cboRate->currentData().toInt());
    port_ = static_cast<int16_t>(ui->cboCom->currentIndex() < 0 ? mIN_COMMPORT
                                                                : ui->cboCom->currentData().toInt());

    // The address the stored terminal had when the editor read it stays its own: another terminal holding
    // it now means the terminal was changed meanwhile, which the save itself reports.
    if (!readStored_ || addr_ != mIN_ADDRESS) {
        clsKQJ test;
        test.HConnect(gConn.get());
        bool exists = false;
        QString err;
        // When modifying, the row of the old name does not count.
        if (test.TheAddrIsExist(addr_, mIN_NAME, exists, err) != DB_OK) {
            ui::MsgBox(ui::LoadResString(1) + err, ui::vbExclamation, ui::LoadResString(12));
            return false;
        }
        if (exists) {
            ui::MsgBox(ui::LoadResString(704), ui::vbExclamation, ui::LoadResString(12));
            return false;
        }
    }
    // The name is the terminal's key: one that another terminal's looks the same as is refused here, not
    // left to the database's bare refusal of the same name.
    clsKQJ names;
    return NameIsFree(names, QStringLiteral("考勤机"), ui->txtName, KeyOfBox(ui->txtName, mIN_NAME),
                      mIN_ISEDIT ? mIN_NAME : QString());
}

// The address and the name are asked in ExtraChecks to tell the user at once; decided here, inside the save.
EditorForm::Refusal frmKQJE::DecidingChecks(ado::Connection& conn) {
    clsKQJ test;
    test.HConnect(&conn);
    bool exists = false;
    QString err;
    if (!readStored_ || addr_ != mIN_ADDRESS) {
        if (test.TheAddrIsExist(addr_, mIN_NAME, exists, err) != DB_OK) throw ado::Error(ado::hr::Fail, err);
        if (exists) return {ui::LoadResString(704), nullptr, ui::vbExclamation};
    }
    const QString name = KeyOfBox(ui->txtName, mIN_NAME);
    if (test.NameTaken(name, mIN_ISEDIT ? mIN_NAME : QString(), exists, err) != DB_OK)
        throw ado::Error(ado::hr::Fail, err);
    if (exists) return {NameTakenText(QStringLiteral("考勤机"), name), ui->txtName};
    return {};
}

bool frmKQJE::Assign(KQJRegisterRow& record) {
    record.FName(KeyOfBox(ui->txtName, mIN_NAME));
    record.FAddress(addr_);
    record.FComm(port_);
    record.FCommSpeed(speed_);
    record.FOldAddress(mIN_ADDRESS);
    return true;
}

QVariantList frmKQJE::SavedValues() {
    return {addr_,
            KeyOfBox(ui->txtName, mIN_NAME),
            static_cast<int>(port_),
            static_cast<int>(speed_),
            vb::Trim(ui->cboCom->currentText()),
            vb::Trim(ui->cboRate->currentText())};
}

QWidget* frmKQJE::FirstField() {
    return ui->txtName;
}

QList<QWidget*> frmKQJE::Frames() const {
    return {ui->fraKQJ};
}

void frmKQJE::UnexpectedError(const std::exception& e) {
    ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + ErrorDescription(e), ui::vbExclamation,
               ui::LoadResString(4));
}

void frmKQJE::cmdSet_Click() {
    // The terminal is selected by the address it has now, over the port and speed stored with it (those
    // the register handed over when nothing was read): any of them unreadable would reach another
    // terminal or another line.
    TerminalReach reach;
    if (mIN_ISEDIT) {
        reach = readStored_ ? storedReach_ : TerminalReach::Of(mIN_ADDRESS, mIN_COMMPORT, mIN_COMMSPEED);
        if (!reach.Take(mIN_NAME, ui::LoadResString(12))) return;
    }
    QString addr;
    if (!CheckAddress(addr)) return;
    if (!Quelvix::Ready()) return;
    RunTerminalCommand([&](bool& opened) {
        // A terminal being added has no address yet.
        if (!mIN_ISEDIT) throw std::runtime_error("没有考勤机原来的地址，无法选择考勤机");
        if (Quelvix::OpenComm(reach.Port(), static_cast<uint8_t>(reach.Speed())) != 0) {
            ui::MsgBox(OpenCommFailure(reach.Port(), ui::LoadResString(1151)), ui::vbInformation,
                       windowTitle());
            return;
        }
        opened = true;
        Quelvix::SetPosAddress(reach.Address());
        const int16_t r = Quelvix::POS_ChangeDeviceAddress(static_cast<uint8_t>(addr.toInt()));
        ui::MsgBox(r == 0 ? QStringLiteral("地址设置成功！") : QStringLiteral("地址设置未成功！"),
                   ui::vbInformation);
        Quelvix::CloseComm();
    });
}

bool frmKQJE::eventFilter(QObject* watched, QEvent* event) try {
    if (watched == ui->txtAddress) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int16_t code = ui::KeyCode(key);
            // Enter and the editor's keys go to the frame; only digits and Backspace are typed.
            if (code != 9 && code != 13 && code != 27 && code != 113 && code != 114 && DropsNonDigitKey(key))
                return true;
        }
        // Leaving the box keeps what was typed: the save reads it and refuses an address beyond 1..255,
        // whichever key or button saves (moving it into the range would address another terminal).
    }
    return RecordEditor::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
