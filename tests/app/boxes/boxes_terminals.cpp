// The terminal windows: what their boxes send is read back from the simulated terminal, what they store
// from the test's own connection.
#include <QLineEdit>

#include "BoxTable.h"
#include "shell/modPublic.h"
#include "support/TypeOver.h"
#include "terminals/frmKQJE.h"
#include "terminals/frmSetDate.h"
#include "terminals/frmSetFCard.h"
#include "terminals/frmSetRecordCount.h"
#include "ui/NumberBox.h"

namespace boxes {
namespace {

// The clock the dialog opens with is set over by these, so every case sends a known clock: 2026-03-15
// 08:05:09, one part replaced by the box under test.
const char* const kClockBoxes[6] = {"2026", "03", "15", "08", "05", "09"};

// Builds the check for clock box `part`. Text outside [low, high] as a whole number gives nullopt,
// meaning the box should be refused. Otherwise the expected clock is the six preset parts with
// that one replaced, each taken modulo 100 and padded to two digits. Example: part 0 with "2027"
// gives 27, so "270315080509"; part 1 with "8" gives "260815080509".
Expect ClockPart(int part, int low, int high) {
    return [=](const QString& inBox) -> std::optional<QString> {
        const std::optional<int> n = ui::WholeNumber(inBox, low, high);
        if (!n) return std::nullopt;
        QString clock;
        for (int i = 0; i < 6; ++i) {
            // The modulo keeps only the year's last two digits, so 2026 becomes 26; the other
            // parts are already below 100.
            const int v = i == part ? *n : QString::fromLatin1(kClockBoxes[i]).toInt();
            clock += QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
        }
        return clock;
    };
}

std::vector<Window> TerminalWindows() {
    std::vector<Window> out;

    Window clock;
    clock.form = QStringLiteral("frmSetDate");
    // The terminal is put in place before the dialog exists, and the six boxes are typed over only
    // after Shown, so each case starts from the same known clock.
    clock.open = [](BoxTableTest& t) -> QWidget* {
        t.PutTheTerminal();
        auto* w = new frmSetDate;
        w->mPosNumber = 3;
        w->mPosName = QStringLiteral("大门");
        w->mComPort = 0;
        w->mComSpeed = 0;
        BoxTableTest::Shown(w);
        for (int i = 0; i < 6; ++i)
            testsupport::TypeOver(w, QStringLiteral("txtDate_%1").arg(i).toLatin1().constData(),
                                  QString::fromLatin1(kClockBoxes[i]));
        return w;
    };
    // The only way to send is the Command1_1 button, with no key.
    clock.ways = {{QStringLiteral("设置考勤机时间"), Qt::Key_unknown, QStringLiteral("Command1_1")}};
    // One entry per box, in txtDate_0..5 order: caption, the range handed to ClockPart, and an
    // in-range value used as the good entry.
    const struct {
        const char* caption;
        int low, high;
        const char* good;
    } parts[6] = {{"年", 2000, 2099, "2027"}, {"月", 1, 12, "8"}, {"日", 1, 31, "8"},
                  {"时", 0, 23, "8"},         {"分", 0, 59, "8"}, {"秒", 0, 59, "8"}};
    for (int i = 0; i < 6; ++i) {
        Box b;
        b.name = QStringLiteral("txtDate_%1").arg(i);
        b.good = QString::fromLatin1(parts[i].good);
        b.caption = QString::fromUtf8(parts[i].caption);
        b.expect = ClockPart(i, parts[i].low, parts[i].high);
        // Every clock box is checked against the whole clock string the simulated terminal
        // received, not just its own part.
        b.stored = [](BoxTableTest& t) { return QString::fromStdString(t.TheTerminal().clock); };
        clock.boxes.push_back(b);
    }
    out.push_back(clock);

    Window card;
    card.form = QStringLiteral("frmSetFCard");
    card.open = [](BoxTableTest& t) -> QWidget* {
        t.PutTheTerminal();
        auto* w = new frmSetFCard;
        w->mPosNumber = 3;
        w->mPosName = QStringLiteral("大门");
        w->mComPort = 0;
        w->mComSpeed = 0;
        return BoxTableTest::Shown(w);
    };
    card.ways = {{QStringLiteral("设置"), Qt::Key_unknown, QStringLiteral("cmdSet")}};
    {
        Box b;
        b.name = QStringLiteral("txtCardNo");
        b.good = QStringLiteral("12aF");
        // Four hexadecimal digits, sent as their number to the first function card.
        b.expect = [](const QString& inBox) -> std::optional<QString> {
            bool ok = false;
            const int n = inBox.toInt(&ok, 16);
            // The length and sign checks follow the parse because toInt alone would accept shorter
            // strings. "12aF" is expected to be stored as 0x12AF = 4783.
            if (inBox.size() != 4 || !ok || inBox.startsWith(u'+') || inBox.startsWith(u'-'))
                return std::nullopt;
            return QString::number(n);
        };
        // The card number is read back in decimal, so it compares directly with what expect
        // returns.
        b.stored = [](BoxTableTest& t) { return QString::number(t.TheTerminal().functionCards[0]); };
        // A refusal counts only with one of the dialog's prompts: card number missing, length not
        // four, or illegal characters. The last is matched by prefix, so any trailing detail is
        // allowed.
        b.told = [](const QString& prompt) {
            return prompt == QStringLiteral("请输入功能卡卡号") ||
                   prompt == QStringLiteral("请输入一个长度为四的字符串") ||
                   prompt.startsWith(QStringLiteral("功能卡卡号中有非法字符"));
        };
        card.boxes.push_back(b);
    }
    out.push_back(card);

    Window count;
    count.form = QStringLiteral("frmSetRecordCount");
    // Unlike the other two dialogs, this one is given no fields. Instead the table is cleared to
    // one terminal row and the port globals are set, carrying the same name, address 3, port 0 and
    // speed 0.
    count.open = [](BoxTableTest& t) -> QWidget* {
        t.PutTheTerminal();
        t.Exec(QStringLiteral("delete from T_KQJ"));
        t.Exec(
            QStringLiteral("insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('大门','3',0,0)"));
        gPortCom = 0;
        gBaudRateIndex = 0;
        return BoxTableTest::Shown(new frmSetRecordCount);
    };
    count.ways = {{QStringLiteral("设置"), Qt::Key_unknown, QStringLiteral("cmdSetRecordCount")}};
    {
        Box b;
        b.name = QStringLiteral("txtRecordCount");
        b.caption = QStringLiteral("记录总数");
        b.expect = WholeNumber(0, 32767);
        b.stored = [](BoxTableTest& t) { return QString::number(t.TheTerminal().recordCount); };
        count.boxes.push_back(b);
    }
    out.push_back(count);

    Window reg;
    reg.form = QStringLiteral("frmKQJE");
    // No terminal is put for this window; its boxes are checked against T_KQJ. Both boxes get
    // valid text, so only the box under test can make the save fail.
    reg.open = [](BoxTableTest&) -> QWidget* {
        QWidget* w = BoxTableTest::Shown(new frmKQJE);
        testsupport::TypeOver(w, "txtName", QStringLiteral("一号机"));
        testsupport::TypeOver(w, "txtAddress", QStringLiteral("7"));
        return w;
    };
    // Emptying T_KQJ lets the stored queries, which have no WHERE, read the row this window saved.
    reg.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_KQJ")); };
    // The window can be saved either with the F2 key and no button, or with the cmdSaveClose
    // button.
    reg.ways = {{QStringLiteral("F2"), Qt::Key_F2, {}},
                {QStringLiteral("保存关闭"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")}};
    {
        Box name;
        name.name = QStringLiteral("txtName");
        name.expect = Required();
        name.stored = [](BoxTableTest& t) { return t.PeerValue(QStringLiteral("select F_Name from T_KQJ")); };
        reg.boxes.push_back(name);
        Box address;
        address.name = QStringLiteral("txtAddress");
        address.caption = QStringLiteral("考勤机地址码");
        address.expect = WholeNumber(1, 255);
        address.stored = [](BoxTableTest& t) {
            return t.PeerValue(QStringLiteral("select F_Address from T_KQJ"));
        };
        reg.boxes.push_back(address);
    }
    out.push_back(reg);
    return out;
}

// Hands TerminalWindows to a Family object at namespace scope; the unnamed namespace keeps the
// name local to this file.
const Family family(&TerminalWindows);

}  // namespace
}  // namespace boxes
