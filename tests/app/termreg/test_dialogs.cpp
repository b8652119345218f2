/*
 * Tests the terminal command dialogs for clock, speed and port, function card, and record count
 * against simulated serial lines. Each fixture fills a dialog's public mPosNumber, mPosName,
 * mComPort and mComSpeed before showing it, places terminals with PutTerminal and clicks buttons
 * by object name. It then checks the recorded message boxes, the simulated terminal's state, the
 * register table, the ini file and whether ports were left free. Bad typed input or a bad handed
 * terminal must give one box before any exchange on a line.
 */
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "TermTest.h"
#include "Terminal.h"
#include "shell/modPub.h"
#include "support/Widgets.h"
#include "terminals/UpDown.h"
#include "terminals/frmSetDate.h"
#include "terminals/frmSetFCard.h"
#include "terminals/frmSetRate.h"
#include "terminals/frmSetRecordCount.h"
#include "ui/ResString.h"

namespace {

using testsupport::requireChild;

template <class Form>
void Click(Form& form, const char* name) {
    // The button is clicked directly, not through a mouse event.
    requireChild<QPushButton>(&form, QString::fromLatin1(name))->click();
}
QLineEdit* Box(QWidget& form, const QString& name) {
    return requireChild<QLineEdit>(&form, name);
}
// This takes a Latin-1 literal name, while Box takes a QString so callers can build names such as
// txtDate_%1.
QComboBox* Combo(QWidget& form, const char* name) {
    return requireChild<QComboBox>(&form, QString::fromLatin1(name));
}

// ---- Clock dialog ----

class SetDate : public TermTest {
protected:
    // The dialog for terminal 3 on COM1 at 9600, shown.
    std::unique_ptr<frmSetDate> Open(int16_t port = 0) {
        auto form = std::make_unique<frmSetDate>();
        form->mPosNumber = 3;
        form->mPosName = QStringLiteral("大门");
        form->mComPort = port;
        form->mComSpeed = 0;
        form->show();
        return form;
    }
    // The six boxes txtDate_0 to txtDate_5 hold year, month, day, hour, minute and second, in that
    // order, as the yyyyMMddHHmmss join below relies on.
    QStringList Boxes(QWidget& form) {
        QStringList out;
        for (int i = 0; i < 6; ++i) out << Box(form, QStringLiteral("txtDate_%1").arg(i))->text();
        return out;
    }
    // The values list must hold at least six entries; only the first six are used.
    void SetBoxes(QWidget& form, const QStringList& values) {
        for (int i = 0; i < 6; ++i) Box(form, QStringLiteral("txtDate_%1").arg(i))->setText(values[i]);
    }
};

TEST_F(SetDate, OpensWithTheComputersClock) {
    const QDateTime before = QDateTime::currentDateTime();
    auto form = Open();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("设置考勤机时间"));
    EXPECT_EQ(requireChild<QLabel>(form.get(), QStringLiteral("lblAddress"))->text(), QStringLiteral("3"));
    EXPECT_EQ(requireChild<QLabel>(form.get(), QStringLiteral("lblPosName"))->text(), QStringLiteral("大门"));
    const QStringList shown = Boxes(*form);
    // Every box but the year shows exactly two digits.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(shown[i].size(), 2) << i;
    const QDateTime read = QDateTime::fromString(shown.join(QString()), QStringLiteral("yyyyMMddHHmmss"));
    ASSERT_TRUE(read.isValid()) << shown.join(u',').toStdString();
    // The boxes show whole seconds, so the lower bound drops the milliseconds of the start time:
    // 10:00:00.700 becomes 10:00:00.
    EXPECT_GE(read, before.addMSecs(-before.time().msec()));
    EXPECT_LE(read, after);
}

TEST_F(SetDate, TheClockIsReadFromTheBoxesAsWholeNumbersInTheirRanges) {
    auto form = Open();
    struct Case {
        QStringList boxes;
        const char* clock;  // nullptr: refused, naming the box
        const char* told = nullptr;
    };
    // ReadClock yields twelve digits, two each for year, month, day, hour, minute and second. For
    // example 2009-03-07 08:05:09 gives 090307080509. One-digit values are padded, and ideographic
    // or no-break spaces around a number are ignored.
    const Case cases[] = {
        {{"2009", "03", "07", "08", "05", "09"}, "090307080509"},
        {{"2024", "3", "7", "8", "5", "9"}, "240307080509"},
        {{"\u30002024", "3\u3000", "\u00a07", "8", "5", "9"}, "240307080509"},
        {{"5", "12", "31", "23", "59", "59"}, nullptr, "年应在2000到2099之间，请重新输入！"},
        {{"2024", "123", "07", "08", "05", "09"}, nullptr, "月应在1到12之间，请重新输入！"},
        {{"2024", "", "07", "08", "05", "09"}, nullptr, "月只能输入整数，不能输入小数、字母或其他字符！"},
        {{"2024", "x", "07", "08", "05", "09"}, nullptr, "月只能输入整数，不能输入小数、字母或其他字符！"},
        {{"2024", "02", "30", "08", "05", "09"}, nullptr, "日期或时间不正确，请重新输入！"},
        {{"2024", "02", "29", "24", "05", "09"}, nullptr, "时应在0到23之间，请重新输入！"},
    };
    // Each refusal shows exactly one box naming the faulty part. February 30 passes each box's own
    // range but is refused as a date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.join(u',').toStdString());
        boxes.Clear();
        SetBoxes(*form, c.boxes);
        const std::optional<QString> clock = form->ReadClock();
        if (c.clock) {
            EXPECT_EQ(clock, QString::fromLatin1(c.clock));
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            EXPECT_FALSE(clock);
            EXPECT_EQ(boxes.Prompts(), QStringList{QString::fromUtf8(c.told)});
        }
    }
}

TEST_F(SetDate, ReadsAndSetsTheTerminalsClock) {
    const auto t = PutTerminal(1, 3, 0);
    Line(1).WithTerminal(t, [](termsim::TerminalState& s) {
        // The terminal holds 23:58:00 on 31 December of year 99. Reading it shows the year as
        // 2099, and the seconds are only bounded because the clock runs on from clockSetAt.
        s.clock = "991231235800";
        s.clockSetAt = std::chrono::steady_clock::now();
    });
    auto form = Open();
    Click(*form, "Command1_0");
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    const QStringList shown = Boxes(*form);
    EXPECT_EQ(shown.mid(0, 5), (QStringList{"2099", "12", "31", "23", "58"}));
    EXPECT_LE(shown[5].toInt(), 5);

    // Unpadded month and day are accepted when setting; the terminal receives the padded
    // twelve-digit form.
    SetBoxes(*form, {"2009", "3", "7", "08", "05", "09"});
    Click(*form, "Command1_1");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置考勤机时间成功!"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("设置考勤机时间"));
    EXPECT_EQ(boxes.Last().buttons, ui::vbInformation);
    EXPECT_EQ(State(1, t).clock, "090307080509");
    // The port is closed after each command: another program may open it.
    EXPECT_TRUE(PortIsFree(1));
}

// A clock that does not exist never reaches the terminal: refused before the port is opened.
TEST_F(SetDate, RefusesADateOrTimeThatDoesNotExist) {
    const auto t = PutTerminal(1, 3, 0);
    Line(1).WithTerminal(t, [](termsim::TerminalState& s) {
        s.clock = "200101080000";
        s.clockSetAt = std::chrono::steady_clock::now();
    });
    const struct {
        QStringList typed;
        const char* told;
    } bad[] = {
        {{"2026", "02", "31", "08", "00", "00"}, "日期或时间不正确，请重新输入！"},
        {{"2026", "13", "01", "08", "00", "00"}, "月应在1到12之间，请重新输入！"},
        {{"2026", "04", "31", "08", "00", "00"}, "日期或时间不正确，请重新输入！"},
        {{"2026", "04", "30", "24", "00", "00"}, "时应在0到23之间，请重新输入！"},
        {{"2026", "04", "30", "08", "60", "00"}, "分应在0到59之间，请重新输入！"},
        {{"1999", "04", "30", "08", "00", "00"}, "年应在2000到2099之间，请重新输入！"},
        {{"2026", "", "30", "08", "00", "00"}, "月只能输入整数，不能输入小数、字母或其他字符！"},
        {{"2026", "x", "30", "08", "00", "00"}, "月只能输入整数，不能输入小数、字母或其他字符！"},
    };
    auto form = Open();
    for (const auto& [typed, told] : bad) {
        SCOPED_TRACE(typed.join(u',').toStdString());
        boxes.Clear();
        // Each box is cleared and typed with real key events, so the values go through the boxes'
        // own input handling and not just setText.
        for (int i = 0; i < 6; ++i) {
            QLineEdit* box = Box(*form, QStringLiteral("txtDate_%1").arg(i));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, typed[i]);
        }
        QTest::mouseClick(requireChild<QPushButton>(form.get(), QStringLiteral("Command1_1")),
                          Qt::LeftButton);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(told));
        // The date part staying 200101 shows that no refused clock reached the terminal.
        EXPECT_EQ(State(1, t).clock.substr(0, 6), "200101");
    }
    // 29 February of a leap year exists.
    boxes.Clear();
    // 2028 is a leap year, so its 29 February is accepted and written as 280229.
    SetBoxes(*form, {"2028", "02", "29", "08", "00", "00"});
    Click(*form, "Command1_1");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置考勤机时间成功!"));
    EXPECT_EQ(State(1, t).clock.substr(0, 6), "280229");
}

TEST_F(SetDate, FailuresLeaveTheBoxes) {
    auto form = Open(1);  // COM2 leads nowhere
    const QStringList shown = {"2030", "01", "02", "03", "04", "05"};
    SetBoxes(*form, shown);
    Click(*form, "Command1_0");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("无法打开串口!"));

    // The only terminal sits at address 9, so the line opens but terminal 3 stays silent.
    PutTerminal(1, 9, 0);  // another address: terminal 3 does not answer
    auto silent = Open(0);
    SetBoxes(*silent, shown);
    Click(*silent, "Command1_0");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("获取考勤机时间出错!"));
    // A failed read leaves the boxes as the user typed them.
    EXPECT_EQ(Boxes(*silent), shown);
    Click(*silent, "Command1_1");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置考勤机时间出错!"));
    EXPECT_TRUE(PortIsFree(1));
}

TEST_F(SetDate, LeavingABoxPadsAllButTheYear) {
    auto form = Open();
    SetBoxes(*form, {"5", "3", "7", "8", "x", "9"});
    for (int i = 0; i < 6; ++i) {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(Box(*form, QStringLiteral("txtDate_%1").arg(i)), &out);
    }
    // Focus-out pads one-digit month, day, hour and second to two digits; the one-digit year 5 and
    // the non-numeric minute x are left as typed.
    EXPECT_EQ(Boxes(*form), (QStringList{"5", "03", "07", "08", "x", "09"}));
}

TEST_F(SetDate, UpDownsStepWithinTheirRanges) {
    auto form = Open();
    SetBoxes(*form, {"2099", "12", "1", "0", "59", "30"});
    auto step = [&](int i, bool up) {
        requireChild<UpDown>(form.get(), QStringLiteral("updDate_%1").arg(i))->Step(up);
    };
    // Stepping clamps at each range's ends rather than wrapping. Year 2099 and month 12 stay put
    // going up, day 1 and hour 0 stay put going down (shown as 01 and 00), minute 59 stays put,
    // and second 30 becomes 31.
    step(0, true);
    step(1, true);
    step(2, false);
    step(3, false);
    step(4, true);
    step(5, true);
    EXPECT_EQ(Boxes(*form), (QStringList{"2099", "12", "01", "00", "59", "31"}));
}

// ---- What every dialog is handed ----

// The clock, speed and function-card dialogs check the terminal they are handed as the register does: an
// address, port or speed no terminal can have is refused, named, before anything is asked or any port opened.
TEST_F(TermTest, TheTerminalDialogsRefuseAnAddressPortOrSpeedNoTerminalHas) {
    // Address 300 cut to its low byte is 44 (300 − 256), so a truncated address would reach this
    // live terminal.
    PutTerminal(1, 44, 0);
    const struct {
        int16_t address, port, speed;
        const char* named;
    } kinds[] = {{300, 0, 0, "地址“300”"},
                 {0, 0, 0, "地址“0”"},
                 {3, 7, 0, "通讯端口“7”"},
                 {3, -1, 0, "通讯端口“-1”"},
                 {3, 0, 9, "通讯速率“9”"}};
    auto hand = [](auto& d, const auto& kind) {
        d.mPosNumber = kind.address;
        d.mPosName = QStringLiteral("仓库");
        d.mComPort = kind.port;
        d.mComSpeed = kind.speed;
        d.show();
    };
    const struct {
        const char* dialog;
        const char* button;
    } commands[] = {{"frmSetDate", "Command1_0"},
                    {"frmSetDate", "Command1_1"},
                    {"frmSetRate", "cmdSet"},
                    {"frmSetFCard", "cmdSet"}};
    for (const auto& kind : kinds) {
        // Only the first two kinds are bad addresses; the rest keep address 3 with a bad port or
        // speed. Address refusals leave out the bracketed address and ask for 1 to 255; the others
        // ask to choose port and speed again.
        const bool address = kind.address != 3;
        const QString refusal =
            QStringLiteral("考勤机[仓库]%1的%2无法读取，命令未发送。请修改该考勤机，%3。")
                .arg(address ? QString() : QStringLiteral("（地址3）"), QString::fromUtf8(kind.named),
                     address ? QStringLiteral("地址应为1到255之间的整数")
                             : QStringLiteral("重新选择通讯端口和通讯速率"));
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(kind.named) + " " + c.dialog + "." + c.button);
            std::unique_ptr<QDialog> d;
            if (QString::fromLatin1(c.dialog) == QStringLiteral("frmSetDate")) {
                auto f = std::make_unique<frmSetDate>();
                hand(*f, kind);
                d = std::move(f);
            } else if (QString::fromLatin1(c.dialog) == QStringLiteral("frmSetRate")) {
                auto f = std::make_unique<frmSetRate>();
                hand(*f, kind);
                // Valid selections in both lists, so the refusal can only come from the handed
                // terminal.
                Combo(*f, "cboRate")->setCurrentIndex(0);
                Combo(*f, "cboCom")->setCurrentIndex(0);
                d = std::move(f);
            } else {
                auto f = std::make_unique<frmSetFCard>();
                hand(*f, kind);
                // A valid four-hex-digit number, so the refusal cannot come from the typed card.
                Box(*f, QStringLiteral("txtCardNo"))->setText(QStringLiteral("1A2F"));
                d = std::move(f);
            }
            // Lines are reset to 1200 baud before every click, since an opened port leaves its
            // line at another speed; an empty Opened() then proves no port was opened.
            MarkLines();
            boxes.Clear();
            QTest::mouseClick(requireChild<QPushButton>(d.get(), QString::fromLatin1(c.button)),
                              Qt::LeftButton);
            EXPECT_EQ(Prompts(), QStringList{refusal});
            EXPECT_EQ(Opened(), QStringList{});
        }
    }
}

// ---- Speed and port dialog ----

class SetRate : public TermTest {
protected:
    // Port and speed are handed as zero-based indexes, as the combos' item data uses them.
    std::unique_ptr<frmSetRate> Open(int16_t address, int16_t port, int16_t speed) {
        auto form = std::make_unique<frmSetRate>();
        form->mPosNumber = address;
        form->mPosName = QStringLiteral("后门");
        form->mComPort = port;
        form->mComSpeed = speed;
        form->show();
        return form;
    }
    // Entries are selected by item data, the speed and port indexes, not by list position.
    static void Choose(frmSetRate& form, int speed, int port) {
        Combo(form, "cboRate")->setCurrentIndex(Combo(form, "cboRate")->findData(speed));
        Combo(form, "cboCom")->setCurrentIndex(Combo(form, "cboCom")->findData(port));
    }
    // Reads a key of the QUELVIXSET section of the program folder's ini file.
    QString Ini(const char* key) {
        return ReadIniString(QStringLiteral("QUELVIXSET"), QString::fromLatin1(key), IniFilePath());
    }
};

TEST_F(SetRate, AConfirmedChangeIsStoredEverywhere) {
    // Both terminals are registered on port index 1 at speed index 0, but only address 5 is on a
    // line, on COM2.
    Register(QStringLiteral("5"), QStringLiteral("后门"), 1, 0);
    Register(QStringLiteral("6"), QStringLiteral("侧门"), 1, 0);
    const auto t = PutTerminal(2, 5, 0);
    auto form = Open(5, 1, 0);
    EXPECT_EQ(Combo(*form, "cboRate")->currentText(), QStringLiteral("9600bps"));
    EXPECT_EQ(Combo(*form, "cboCom")->currentText(), QStringLiteral("Com2"));
    // Speed index 2 (38400bps) on port index 1 (Com2).
    Choose(*form, 2, 1);
    Click(*form, "cmdSet");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置通讯速率和通讯端口成功"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("改变通讯速率"));
    EXPECT_EQ(State(2, t).speedIndex, 2);
    // Only the row of address 5 takes the new port and speed; address 6 keeps 1|0.
    EXPECT_EQ(Rows(QStringLiteral("select F_Address,F_Comm,F_CommSpeed from T_KQJ order by F_Address")),
              (QStringList{"5|1|2", "6|1|0"}));
    EXPECT_EQ(Ini("PORTCOM"), QStringLiteral("1"));
    EXPECT_EQ(Ini("BAUDRATEINDEX"), QStringLiteral("2"));
    EXPECT_EQ(gPortCom, 1);
    EXPECT_EQ(gBaudRateIndex, 2);
    EXPECT_EQ(form->mComPort, 1);
    EXPECT_EQ(form->mComSpeed, 2);

    // A second change opens the port at the speed just set.
    Choose(*form, 3, 1);
    Click(*form, "cmdSet");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置通讯速率和通讯端口成功"));
    EXPECT_EQ(State(2, t).speedIndex, 3);
    EXPECT_EQ(form->mComSpeed, 3);
    EXPECT_TRUE(PortIsFree(2));  // closed again
}

TEST_F(SetRate, NothingIsStoredUnlessTheTerminalConfirms) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    PutTerminal(1, 5, 1);  // listens at 19200: the request at 9600 goes unanswered
    auto form = Open(5, 0, 0);
    Choose(*form, 3, 2);
    Click(*form, "cmdSet");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置未成功"));

    auto nowhere = Open(5, 3, 0);  // COM4 cannot be opened
    Choose(*nowhere, 3, 2);
    Click(*nowhere, "cmdSet");
    EXPECT_EQ(boxes.Last().prompt, ui::LoadResString(1151));

    // Speed index 7 selects no entry, so the click sends nothing and adds the third box.
    auto unknown = Open(5, 0, 7);  // a speed the list does not offer
    EXPECT_EQ(Combo(*unknown, "cboRate")->currentIndex(), -1);
    Line(1).ClearExchanges();
    Click(*unknown, "cmdSet");
    EXPECT_TRUE(Line(1).Exchanges().empty());
    EXPECT_EQ(boxes.Count(), 3);

    // None of the three failures stored anything: the register row, the ini keys, the globals and
    // each form's handed port and speed are as before.
    EXPECT_EQ(Rows(QStringLiteral("select F_Comm,F_CommSpeed from T_KQJ")), QStringList{"0|0"});
    EXPECT_TRUE(Ini("PORTCOM").isEmpty());
    EXPECT_TRUE(Ini("BAUDRATEINDEX").isEmpty());
    EXPECT_EQ(gBaudRateIndex, 0);
    EXPECT_EQ(form->mComSpeed, 0);
    EXPECT_EQ(nowhere->mComPort, 3);
}

TEST_F(SetRate, ADatabaseErrorIsShownAndThePortClosed) {
    const auto t = PutTerminal(1, 5, 0);
    // Without the register table, the database step fails after the terminal has already taken the
    // new speed.
    Db().Execute(QStringLiteral("drop table T_KQJ"));
    auto form = Open(5, 0, 0);
    Choose(*form, 1, 0);
    Click(*form, "cmdSet");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("出错：")))
        << boxes.Last().prompt.toStdString();
    EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
    EXPECT_EQ(State(1, t).speedIndex, 1);  // the terminal had already changed
    // The form keeps speed 0 and the ini file stays unwritten, even though the terminal moved to
    // speed 1.
    EXPECT_EQ(form->mComSpeed, 0);
    EXPECT_TRUE(Ini("BAUDRATEINDEX").isEmpty());
    EXPECT_TRUE(PortIsFree(1));
}

// ---- Function-card dialog ----

class SetFCard : public TermTest {
protected:
    std::unique_ptr<frmSetFCard> Open() {
        auto form = std::make_unique<frmSetFCard>();
        // Terminal 4 on COM1 at speed index 1 (19200bps).
        form->mPosNumber = 4;
        form->mPosName = QStringLiteral("仓库");
        form->mComPort = 0;
        form->mComSpeed = 1;
        form->show();
        return form;
    }
};

TEST_F(SetFCard, CardNumbersAreFourHexDigits) {
    const auto t = PutTerminal(1, 4, 1);
    struct Case {
        const char* typed;
        int card;  // 1 or 2
        const char* prompt;
        int sent;  // number the terminal holds afterwards for that card, -1 none
    };
    // A number is trimmed and read as hex in either case, then stored as its value: " 1a2F "
    // becomes 0x1A2F. A bad character is named, any length but four after trimming is refused, and
    // blank input asks for a number.
    const Case cases[] = {
        {" 1a2F ", 1, "功能卡设置成功", 0x1A2F},
        {"00E0", 2, "功能卡设置成功", 0x00E0},
        {"ffff", 1, "功能卡设置成功", 0xFFFF},
        {"12G4", 1, "功能卡卡号中有非法字符“G”，只能输入0-9和A-F", -1},
        {"123", 1, "请输入一个长度为四的字符串", -1},
        {"12345", 1, "请输入一个长度为四的字符串", -1},
        {"   ", 1, "请输入功能卡卡号", -1},
    };
    for (const Case& c : cases) {
        // Both cards are reset to none before each case, so each case sees only its own write.
        Line(1).WithTerminal(t, [](termsim::TerminalState& s) { s.functionCards = {-1, -1}; });
        auto form = Open();
        EXPECT_EQ(Combo(*form, "cboCardIndex")->currentText(), QStringLiteral("第一张"));
        Combo(*form, "cboCardIndex")->setCurrentIndex(c.card - 1);
        Box(*form, QStringLiteral("txtCardNo"))->setText(QString::fromUtf8(c.typed));
        boxes.Clear();
        Click(*form, "cmdSet");
        ASSERT_EQ(boxes.Count(), 1) << c.typed;
        EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.prompt)) << c.typed;
        EXPECT_EQ(boxes.Last().title, ui::DefaultTitle());
        EXPECT_EQ(State(1, t).functionCards[c.card - 1], c.sent) << c.typed;
        // The card that was not chosen stays at -1.
        EXPECT_EQ(State(1, t).functionCards[2 - c.card], -1) << c.typed;
    }
}

TEST_F(SetFCard, FailuresOfTheLink) {
    auto form = Open();
    Box(*form, QStringLiteral("txtCardNo"))->setText(QStringLiteral("0001"));
    // No terminal is on the line yet, so the set fails with resource string 1151 under the
    // dialog's own title.
    Click(*form, "cmdSet");
    EXPECT_EQ(boxes.Last().prompt, ui::LoadResString(1151));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("设置功能卡卡号"));

    const auto t = PutTerminal(1, 4, 1);
    // The reply is patched so the terminal reports a refusal; the dialog reports failure and still
    // closes the port.
    Line(1).InjectFault(termsim::Fault::Patch(5, std::string(1, '\x01')));  // status 1: refused
    Click(*form, "cmdSet");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置未成功"));
    EXPECT_TRUE(PortIsFree(1));
    (void)t;
}

// ---- Record-count dialog ----

TEST_F(TermTest, RecordCountGoesToTheChosenTerminalOverTheLinkSettings) {
    // Both terminals are registered on port 3 at speed 3, where nothing listens. The command uses
    // gPortCom and gBaudRateIndex instead, which are COM1 at 19200.
    Register(QStringLiteral("1"), QStringLiteral("一号"), 3, 3);
    Register(QStringLiteral("2"), QStringLiteral("二号"), 3, 3);  // its own settings are not used
    const auto one = PutTerminal(1, 1, 1);
    const auto two = PutTerminal(1, 2, 1);
    gPortCom = 0;
    gBaudRateIndex = 1;
    frmSetRecordCount form;
    form.show();
    QComboBox* pos = Combo(form, "cboPos");
    ASSERT_EQ(pos->count(), 2);
    // The list holds one entry per registered terminal with the address as item data, and the
    // first entry starts selected.
    EXPECT_EQ(pos->currentIndex(), 0);
    EXPECT_EQ(Box(form, QStringLiteral("txtRecordCount"))->text(), QStringLiteral("0"));
    pos->setCurrentIndex(pos->findText(QStringLiteral("二号")));
    EXPECT_EQ(pos->currentData().toInt(), 2);
    Box(form, QStringLiteral("txtRecordCount"))->setText(QStringLiteral("300"));
    Click(form, "cmdSetRecordCount");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置考勤机记录总数成功!"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("设置考勤机记录总数"));
    EXPECT_EQ(State(1, two).recordCount, 300);
    // -1 marks a count never set, so only the chosen terminal received 300.
    EXPECT_EQ(State(1, one).recordCount, -1);

    // Counts the terminal cannot take never reach it.
    for (const char* bad : {"abc", "-1", "32768", "1.5", ""}) {
        Box(form, QStringLiteral("txtRecordCount"))->setText(QString::fromLatin1(bad));
        Line(1).ClearExchanges();
        Click(form, "cmdSetRecordCount");
        EXPECT_EQ(boxes.Last().prompt, QStringLiteral("记录总数应为0到32767之间的整数！")) << bad;
        EXPECT_TRUE(Line(1).Exchanges().empty()) << bad;
    }

    // At a speed the terminal does not listen at, nothing answers.
    gBaudRateIndex = 0;
    Box(form, QStringLiteral("txtRecordCount"))->setText(QStringLiteral("0"));
    Click(form, "cmdSetRecordCount");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置考勤机记录总数出错!"));
    gPortCom = 2;  // COM3 leads nowhere
    Click(form, "cmdSetRecordCount");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("无法打开串口!"));
}

// A stored address no terminal has reaches none, and is named as stored: not the one its low byte names
// (300 is 44), nor the one its low sixteen bits name (65,537 is 1), nor the one it rounds to ("4.6" is 5).
TEST_F(TermTest, RecordCountRefusesAnAddressNoTerminalHas) {
    Register(QStringLiteral("300"), QStringLiteral("越界"), 0, 1);
    Register(QStringLiteral("65537"), QStringLiteral("远界"), 0, 1);
    Register(QStringLiteral("4.6"), QStringLiteral("小数"), 0, 1);
    PutTerminal(1, 44, 1);
    PutTerminal(1, 1, 1);
    // Terminals at 44, 1 and 5 sit where a truncated or rounded address would land, so any such
    // conversion would reach one of them.
    PutTerminal(1, 5, 1);
    gPortCom = 0;
    gBaudRateIndex = 1;
    frmSetRecordCount form;
    form.show();
    QComboBox* pos = Combo(form, "cboPos");
    ASSERT_EQ(pos->count(), 3);
    for (int i = 0; i < pos->count(); ++i) {
        SCOPED_TRACE(pos->itemText(i).toStdString());
        pos->setCurrentIndex(i);
        Box(form, QStringLiteral("txtRecordCount"))->setText(QStringLiteral("300"));
        boxes.Clear();
        Line(1).ClearExchanges();
        Click(form, "cmdSetRecordCount");
        // The refusal must name the address exactly as stored in the register, fraction and all.
        const QString stored = pos->itemText(i) == QStringLiteral("越界")   ? QStringLiteral("300")
                               : pos->itemText(i) == QStringLiteral("远界") ? QStringLiteral("65537")
                                                                            : QStringLiteral("4.6");
        EXPECT_EQ(Prompts(),
                  QStringList{QStringLiteral("考勤机[%1]的地址“%2”无法读取，命令未发送。请修改该考勤机，"
                                             "地址应为1到255之间的整数。")
                                  .arg(pos->itemText(i), stored)});
        // Nothing was sent on the line for any of the three.
        EXPECT_TRUE(Line(1).Exchanges().empty());
    }
}

}  // namespace
