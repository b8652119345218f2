/*
 * Reads a terminal's clock into six text boxes and sets the clock from them over the serial link.
 * The constructor ties each box to an up-down control with its range and digit count, and routes
 * the boxes' key and focus events through eventFilter. The first show fills the boxes from the
 * computer's clock. Command1_Click(0) asks the terminal for its twelve-digit clock and splits it
 * into the boxes; Command1_Click(1) checks the boxes through ReadClock and sends the text it
 * builds. Once the port opens, each click addresses the terminal, runs one command and closes the
 * port again.
 */
#include "terminals/frmSetDate.h"

#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include "shell/modPub.h"
#include "terminals/TerminalCommand.h"
#include "terminals/TerminalReach.h"
#include "terminals/UpDown.h"
#include "terminals/modQuelvix.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui_frmSetDate.h"
#include "vbrt/Vb.h"

frmSetDate::frmSetDate(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSetDate>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The order is year, month, day, hour, minute, second. ReadClock, txtDate_LostFocus and
    // eventFilter all index the boxes by this order.
    txtDate = {ui->txtDate_0, ui->txtDate_1, ui->txtDate_2, ui->txtDate_3, ui->txtDate_4, ui->txtDate_5};
    const std::array<UpDown*, 6> upd = {ui->updDate_0, ui->updDate_1, ui->updDate_2,
                                        ui->updDate_3, ui->updDate_4, ui->updDate_5};
    // These are the same ranges ReadClock checks. The up-down controls only bound clicks, so typed
    // text is checked again when the boxes are read.
    const int ranges[6][2] = {{2000, 2099}, {1, 12}, {1, 31}, {0, 23}, {0, 59}, {0, 59}};
    for (int i = 0; i < 6; ++i) {
        upd[i]->SetBuddy(txtDate[i]);
        upd[i]->SetRange(ranges[i][0], ranges[i][1]);
        // The year box shows four digits and every other box shows two.
        upd[i]->SetDigits(i == 0 ? 4 : 2);
        // The filter makes Enter act as Tab, selects the text on focus, and pads the box when it
        // loses focus.
        txtDate[i]->installEventFilter(this);
    }
    ui::Connect(ui->Command1_0, &QPushButton::clicked, this, [this] { Command1_Click(0); });
    ui::Connect(ui->Command1_1, &QPushButton::clicked, this, [this] { Command1_Click(1); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { close(); });
}

frmSetDate::~frmSetDate() = default;

// Form_Load runs only on the first show, so a dialog that is hidden and shown again keeps the
// values typed into it. Exceptions are reported here instead of being passed on to Qt.
void frmSetDate::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmSetDate::Form_Load() {
    ui::SetBackColor(this, ui::RGB(224, 224, 224));
    ui->lblAddress->setText(QString::number(mPosNumber));
    ui->lblPosName->setText(mPosName);
    // All six parts come from one reading of the clock. Reading each part separately could mix two
    // instants, such as the hour from 12:59:59 with the minute from 13:00:00.
    const QDateTime now = QDateTime::currentDateTime();
    txtDate[0]->setText(now.toString(QStringLiteral("yyyy")));
    txtDate[1]->setText(now.toString(QStringLiteral("MM")));
    txtDate[2]->setText(now.toString(QStringLiteral("dd")));
    txtDate[3]->setText(now.toString(QStringLiteral("HH")));
    txtDate[4]->setText(now.toString(QStringLiteral("mm")));
    txtDate[5]->setText(now.toString(QStringLiteral("ss")));
}

std::optional<QString> frmSetDate::ReadClock() {
    // The terminal keeps the year within the century.
    static const struct {
        const char* what;
        int low, high;
    } parts[6] = {{"年", 2000, 2099}, {"月", 1, 12}, {"日", 1, 31},
                  {"时", 0, 23},      {"分", 0, 59}, {"秒", 0, 59}};
    int v[6] = {};
    // The loop stops at the first box that ReadNumberBox refuses, so the boxes after it are not
    // read.
    for (int i = 0; i < 6; ++i) {
        const QString what = QString::fromUtf8(parts[i].what);
        const std::optional<int> n = ui::ReadNumberBox(
            txtDate[i], parts[i].low, parts[i].high, ui::NotWholeNumberText(what),
            QStringLiteral("%1应在%2到%3之间，请重新输入！").arg(what).arg(parts[i].low).arg(parts[i].high),
            windowTitle(), std::nullopt);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    // A clock that does not exist is never sent: the terminal would stamp its swipes with it.
    if (!QDate(v[0], v[1], v[2]).isValid()) {
        ui::MsgBox(QStringLiteral("日期或时间不正确，请重新输入！"), ui::vbInformation, windowTitle());
        ui::FocusSelected(txtDate[2]);
        return std::nullopt;
    }
    QString clock;
    // Each part is written with two digits, and the year modulo 100. For example, 2024-03-05
    // 08:07:09 gives "240305080709".
    for (int i = 0; i < 6; ++i) clock += QStringLiteral("%1").arg(v[i] % 100, 2, 10, QLatin1Char('0'));
    return clock;
}

void frmSetDate::Command1_Click(int index) {
    const QString caption = windowTitle();
    // The address, port and speed come from the fields the opener set. When Take returns false,
    // the click ends before the port is touched.
    const TerminalReach reach = TerminalReach::Of(mPosNumber, mComPort, mComSpeed);
    if (!reach.Take(mPosName, caption)) return;
    // What is sent is exactly the clock the boxes were read as.
    std::optional<QString> clockToSet;
    // Only setting reads the boxes, and it does so before the library or the port is used, so a
    // refused box never opens the port.
    if (index == 1 && !(clockToSet = ReadClock())) return;
    if (!Quelvix::Ready()) return;
    // Any nonzero result means the port did not open. OpenCommFailure decides whether the message
    // names a port held by another program.
    if (Quelvix::OpenComm(reach.Port(), static_cast<uint8_t>(reach.Speed())) != 0) {
        ui::MsgBox(OpenCommFailure(reach.Port(), QStringLiteral("无法打开串口!")), ui::vbInformation,
                   caption);
        return;
    }
    Quelvix::SetPosAddress(reach.Address());
    if (index == 0) {
        // The buffer holds twelve characters plus a terminating zero, and it starts zeroed.
        char buffer[13] = {};
        if (Quelvix::POS_GetTime(buffer) != 0) {
            ui::MsgBox(QStringLiteral("获取考勤机时间出错!"), ui::vbInformation, caption);
        } else {
            // The reply is read in the same yymmddhhnnss layout that ReadClock builds, and the
            // year gets "20" in front: "24" becomes "2024".
            const QString clock = QString::fromLatin1(buffer, 12);
            txtDate[0]->setText(FormatDigits(QStringLiteral("20") + clock.mid(0, 2), 4));
            // Box i takes the two characters at 2i. For example, the month is at positions 2-3 and
            // the seconds at 10-11.
            for (int i = 1; i < 6; ++i) txtDate[i]->setText(FormatDigits(clock.mid(2 * i, 2), 2));
        }
    } else {
        // The library reads exactly twelve bytes.
        const QByteArray clock = clockToSet->toLatin1();
        if (Quelvix::POS_SetTime(clock.constData()) != 0)
            ui::MsgBox(QStringLiteral("设置考勤机时间出错!"), ui::vbInformation, caption);
        else
            ui::MsgBox(QStringLiteral("设置考勤机时间成功!"), ui::vbInformation, caption);
    }
    // The port is closed whether the command succeeded or failed.
    Quelvix::CloseComm();
}

void frmSetDate::txtDate_LostFocus(int index) {
    // The year keeps its four digits as typed. Only a whole number is written with its two digits: "3." or
    // "1e1" stays as typed, for the check that reads the boxes to refuse.
    if (index < 1) return;
    if (const std::optional<int> n = ui::WholeNumber(ui::BoxText(txtDate[index]), 0, 99))
        txtDate[index]->setText(QStringLiteral("%1").arg(*n, 2, 10, QLatin1Char('0')));
}

bool frmSetDate::eventFilter(QObject* watched, QEvent* event) try {
    // Only the six date boxes are handled; other objects go straight to the base filter.
    const auto it = std::find(txtDate.begin(), txtDate.end(), watched);
    if (it != txtDate.end()) {
        const int index = static_cast<int>(it - txtDate.begin());
        QLineEdit* box = *it;
        if (event->type() == QEvent::KeyPress) {
            int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
            // Enter (code 13) is turned into a Tab move and consumed, so the box never receives
            // it.
            if (code == 13) {
                EnterToTab(code);
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Selecting is delayed to a zero timer so that it runs after the focus change is
            // finished. Because the box is the timer's context object, the call is dropped if the
            // box is destroyed first.
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving a box pads its number, for example "7" becomes "07".
            txtDate_LostFocus(index);
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
