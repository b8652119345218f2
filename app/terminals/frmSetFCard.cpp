/*
 * Writes one of a terminal's two function-card numbers. Form_Load fills the list with the two card
 * slots, whose item data are 1 and 2. cmdSet_Click requires exactly four hexadecimal digits, turns
 * them into a number and, inside RunTerminalCommand, opens the port, addresses the terminal and
 * sends the slot and the number. eventFilter makes Enter in the card box act as Tab and selects
 * the box's text on focus.
 */
#include "terminals/frmSetFCard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "shell/modPub.h"
#include "terminals/TerminalCommand.h"
#include "terminals/TerminalReach.h"
#include "terminals/modQuelvix.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmSetFCard.h"
#include "vbrt/Vb.h"

frmSetFCard::frmSetFCard(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSetFCard>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->txtCardNo->installEventFilter(this);
    ui::Connect(ui->cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { close(); });
}

frmSetFCard::~frmSetFCard() = default;

void frmSetFCard::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmSetFCard::Form_Load() {
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    ui->lblAddress->setText(QString::number(mPosNumber));
    ui->lblPosName->setText(mPosName);
    ui->cboCardIndex->clear();
    // The item data, not the row, is sent as the card's index.
    ui->cboCardIndex->addItem(QStringLiteral("第一张"), 1);
    ui->cboCardIndex->addItem(QStringLiteral("第二张"), 2);
    ui->cboCardIndex->setCurrentIndex(0);
}

// A character that is not a hex digit gives 0. cmdSet_Click calls this only after every character
// has passed its own check.
int frmSetFCard::HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return 0;
}

void frmSetFCard::cmdSet_Click() {
    const QString caption = windowTitle();
    const TerminalReach reach = TerminalReach::Of(mPosNumber, mComPort, mComSpeed);
    if (!reach.Take(mPosName, caption)) return;
    QLineEdit* box = ui->txtCardNo;
    const QString card = ui::BoxText(box);
    auto refuse = [box](const QString& prompt) {
        ui::MsgBox(prompt, ui::vbInformation);
        box->setFocus();
    };
    // Each refusal shows its message and returns focus to the box without touching the port.
    if (card.isEmpty()) return refuse(QStringLiteral("请输入功能卡卡号"));
    if (card.size() != 4) return refuse(QStringLiteral("请输入一个长度为四的字符串"));
    for (const QChar c : card) {
        const QChar upper = c.toUpper();
        // Comparing the upper-cased character lets lower-case a-f pass.
        if (!((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'F')))
            return refuse(QStringLiteral("功能卡卡号中有非法字符“%1”，只能输入0-9和A-F").arg(c));
    }
    // The digits are read most significant first: "1A2F" gives 1*4096 + 10*256 + 2*16 + 15 = 6703,
    // and "FFFF" gives 65535.
    const int number = HexDigitValue(card[0]) * 4096 + HexDigitValue(card[1]) * 256 +
                       HexDigitValue(card[2]) * 16 + HexDigitValue(card[3]);
    const auto index = static_cast<uint8_t>(ui->cboCardIndex->currentData().toInt());
    if (!Quelvix::Ready()) return;
    RunTerminalCommand([&](bool& opened) {
        if (Quelvix::OpenComm(reach.Port(), static_cast<uint8_t>(reach.Speed())) != 0) {
            ui::MsgBox(OpenCommFailure(reach.Port(), ui::LoadResString(1151)), ui::vbInformation, caption);
            return;
        }
        // opened is set only once the port has actually opened.
        opened = true;
        Quelvix::SetPosAddress(reach.Address());
        // Zero is success; any other result is reported as not set.
        const int16_t r = Quelvix::POS_SetFunctionCard(index, number);
        ui::MsgBox(r == 0 ? QStringLiteral("功能卡设置成功") : QStringLiteral("设置未成功"),
                   ui::vbInformation);
        // The port is closed after the message for either result.
        Quelvix::CloseComm();
    });
}

bool frmSetFCard::eventFilter(QObject* watched, QEvent* event) try {
    if (watched == ui->txtCardNo) {
        if (event->type() == QEvent::KeyPress) {
            int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
            if (code == 13) {
                EnterToTab(code);
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            QLineEdit* box = ui->txtCardNo;
            // Selecting is delayed to a zero timer so that it runs after the focus change, as in
            // the other terminal dialogs.
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
