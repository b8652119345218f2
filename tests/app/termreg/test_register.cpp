/*
 * Drives the terminal register window, its editor and the terminal dialogs through their widgets
 * against simulated serial lines. It then checks the prompts recorded in boxes, the T_KQJ rows,
 * the grid cells and what reached the simulated terminals. The Editor fixture opens one editor
 * with its mIN_ inputs set and records each EForEdit signal in events as a '|'-joined line. The
 * Register_ fixture owns one list window at a time and reaches its grid, actions and test button
 * by object name. Commands that may open modal windows run through ModalDriver or a timer that
 * closes any modal window that appears, so a window that should not open cannot block the run.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "TermTest.h"
#include "Terminal.h"
#include "grid/FlexGrid.h"
#include "shell/frmMain.h"
#include "shell/frmMsg.h"
#include "shell/modForms.h"
#include "shell/modPub.h"
#include "support/Child.h"
#include "support/ModalDriver.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "terminals/TerminalLink.h"
#include "terminals/UpDown.h"
#include "terminals/frmKQJ.h"
#include "terminals/frmKQJE.h"
#include "terminals/frmSKao.h"
#include "terminals/frmSetDate.h"
#include "terminals/frmSetFCard.h"
#include "terminals/frmSetRate.h"
#include "terminals/frmSetRecordCount.h"
#include "ui/Controls.h"
#include "ui/ResString.h"

namespace {

using testsupport::requireChild;

// ---- Editor ----

class Editor : public TermTest {
protected:
    // Builds an editor the way the list hands one over: edit picks add or modify, and name,
    // address, port and speed are the values it starts from. The caption set here is replaced once
    // the window is shown, as AddsATerminal checks.
    std::unique_ptr<frmKQJE> Open(bool edit, const QString& name = {}, const QString& address = {},
                                  int port = 0, int speed = 0) {
        auto e = std::make_unique<frmKQJE>();
        e->mIN_ISSENDMSG = true;
        e->mIN_CAPTION = QStringLiteral("考勤机管理");
        e->mIN_ISEDIT = edit;
        e->mIN_NAME = name;
        e->mIN_ADDRESS = address;
        e->mIN_COMMPORT = port;
        e->mIN_COMMSPEED = speed;
        // Each EForEdit emission becomes one entry in events: 'add' or 'edit', then every list
        // value as text, all joined by '|'. For example, AddsATerminal expects
        // add|7|奥'布莱恩门|2|3|Com3|57600bps.
        QObject::connect(e.get(), &EditorForm::EForEdit, [this](bool isEdit, const QVariantList& v) {
            QStringList cells{isEdit ? QStringLiteral("edit") : QStringLiteral("add")};
            for (const QVariant& x : v) cells << x.toString();
            events << cells.join(u'|');
        });
        // Shown before returning so keys and clicks reach it; the unique_ptr owns the window and
        // destroys it when the test ends.
        e->show();
        return e;
    }
    // requireChild looks the widget up by object name; these helpers take Latin-1 names because
    // every object name used here is ASCII.
    static QLineEdit* Text(QWidget* e, const char* name) {
        return requireChild<QLineEdit>(e, QString::fromLatin1(name));
    }
    static QComboBox* Combo(QWidget* e, const char* name) {
        return requireChild<QComboBox>(e, QString::fromLatin1(name));
    }
    static void Click(QWidget* e, const char* name) {
        requireChild<QPushButton>(e, QString::fromLatin1(name))->click();
    }
    // Delivers a focus-out straight to the box, so the editor's on-leave handling runs whichever
    // widget holds focus.
    static void Leave(QWidget* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    // Ordered by name so expected lists are stable; each row reads name|address|state|port|speed.
    QStringList Table() {
        return Rows(
            QStringLiteral("select F_Name,F_Address,F_State,F_Comm,F_CommSpeed from T_KQJ order by F_Name"));
    }
    // Filled only by the connection made in Open; an empty list means no save was announced.
    QStringList events;
};

TEST_F(Editor, AddsATerminal) {
    auto e = Open(false);
    // A new editor starts at address 1, Com1 and 57600bps, and save-and-new is enabled only while
    // adding.
    EXPECT_EQ(e->windowTitle(), QStringLiteral("考勤机详细资料--添加"));
    EXPECT_EQ(e->mIN_CAPTION, QStringLiteral("考勤机详细资料"));
    EXPECT_EQ(Text(e.get(), "txtAddress")->text(), QStringLiteral("1"));
    EXPECT_EQ(Combo(e.get(), "cboRate")->currentText(), QStringLiteral("57600bps"));
    EXPECT_EQ(Combo(e.get(), "cboCom")->currentText(), QStringLiteral("Com1"));
    EXPECT_TRUE(requireChild<QPushButton>(e.get(), "cmdSaveNew")->isEnabled());

    // The stored row shows the surrounding blanks dropped and the apostrophe kept inside the name.
    Text(e.get(), "txtName")->setText(QStringLiteral(" 奥'布莱恩门 "));
    Text(e.get(), "txtAddress")->setText(QStringLiteral("007"));  // saved without leaving the box
    Combo(e.get(), "cboCom")->setCurrentIndex(2);
    Click(e.get(), "cmdSaveClose");
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    EXPECT_FALSE(e->isVisible());
    // '007' is stored as 7 and cboCom index 2 as port 2. The speed keeps its default index 3, and
    // a new terminal's state is 未知.
    EXPECT_EQ(Table(), QStringList{"奥'布莱恩门|7|未知|2|3"});
    // The event carries the address, name, port and speed indices, then the two texts shown in the
    // combo boxes.
    EXPECT_EQ(events, QStringList{"add|7|奥'布莱恩门|2|3|Com3|57600bps"});
}

TEST_F(Editor, SaveAndNewKeepsTheAddress) {
    auto e = Open(false);
    Text(e.get(), "txtName")->setText(QStringLiteral("一号"));
    Text(e.get(), "txtAddress")->setText(QStringLiteral("4"));
    // Save-and-new clears the name but keeps the address. Dirty is false afterwards, so the
    // cleared editor counts as unchanged.
    Click(e.get(), "cmdSaveNew");
    EXPECT_EQ(Text(e.get(), "txtName")->text(), QString());
    EXPECT_EQ(Text(e.get(), "txtAddress")->text(), QStringLiteral("4"));
    EXPECT_FALSE(e->Dirty());
    // Stepping the up-down control raises the kept address from 4 to 5; F2 then saves and closes,
    // which adds the second row and the second event.
    requireChild<UpDown>(e.get(), QStringLiteral("updAddress"))->Step(true);
    Text(e.get(), "txtName")->setText(QStringLiteral("二号"));
    QTest::keyClick(Text(e.get(), "txtName"), Qt::Key_F2);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(Table(), (QStringList{"二号|5|未知|0|3", "一号|4|未知|0|3"}));
    EXPECT_EQ(events.size(), 2);

    // An unchanged editor closes on Esc without a question and writes nothing.
    auto again = Open(false);
    // This editor is untouched since opening, so Esc closes it with no message and no event.
    QTest::keyClick(Text(again.get(), "txtName"), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(events.size(), 2);
}

TEST_F(Editor, RefusedSaves) {
    // With address 5 taken, both '5' and '005' below are refused as duplicates, so the comparison
    // is by number, not by text.
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 0);
    struct Case {
        const char* name;
        const char* address;
        const char* prompt;
    };
    // Each case is name, address and the one message expected. '99999999999' overflows an int, yet
    // it is digits only, so it is told as out of range rather than as not a number.
    const Case cases[] = {
        {"前门", "5", "该考勤机地址码已经存在！"},
        {"前门", "005", "该考勤机地址码已经存在！"},
        {"前门", "  ", "考勤机地址码不能为空！"},
        {"前门", "300", "考勤机地址码应在1到255之间！"},
        {"前门", "0", "考勤机地址码应在1到255之间！"},
        {"  ", "6", "考勤机名称:不能为空，请输入！"},
        // A text that is no number is told as none, never as a number out of range.
        {"前门", "3x", "考勤机地址码只能输入整数，不能输入小数、字母或其他字符！"},
        {"前门", "1.5", "考勤机地址码只能输入整数，不能输入小数、字母或其他字符！"},
        {"前门", "99999999999", "考勤机地址码应在1到255之间！"},
    };
    // Each case opens a fresh editor. boxes is cleared after typing, so exactly one message per
    // refused save is counted, the editor stays open and the typed name stays in its box.
    for (const Case& c : cases) {
        auto e = Open(false);
        Text(e.get(), "txtName")->setText(QString::fromUtf8(c.name));
        Text(e.get(), "txtAddress")->setText(QString::fromUtf8(c.address));
        boxes.Clear();
        Click(e.get(), "cmdSaveClose");
        ASSERT_EQ(boxes.Count(), 1) << c.address;
        EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.prompt)) << c.address;
        EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(Text(e.get(), "txtName")->text(), QString::fromUtf8(c.name));
    }
    // A name another terminal has: refused before anything is written, naming it, the editor stays open.
    auto e = Open(false);
    Text(e.get(), "txtName")->setText(QStringLiteral("后门"));
    Text(e.get(), "txtAddress")->setText(QStringLiteral("6"));
    boxes.Clear();
    Click(e.get(), "cmdSaveClose");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("考勤机“后门”已经存在，请重新输入！"));
    EXPECT_TRUE(e->isVisible());
    // Only the registered row remains, with the empty state it was registered with; no event was
    // emitted.
    EXPECT_EQ(Table(), QStringList{"后门|5||0|0"});
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Editor, ModifiesByTheOldAddress) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 1, 2);
    // The state is set directly so the checks below can show that a modify keeps it.
    Db().Execute(QStringLiteral("update T_KQJ set F_State='在用'"));
    auto e = Open(true, QStringLiteral("后门"), QStringLiteral("5"), 1, 2);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("考勤机详细资料--修改"));
    // Save-and-new is disabled while modifying; port 1 and speed 2 show as Com2 and 38400bps.
    EXPECT_FALSE(requireChild<QPushButton>(e.get(), "cmdSaveNew")->isEnabled());
    EXPECT_EQ(Combo(e.get(), "cboCom")->currentText(), QStringLiteral("Com2"));
    EXPECT_EQ(Combo(e.get(), "cboRate")->currentText(), QStringLiteral("38400bps"));
    // F3 does nothing while modifying.
    Text(e.get(), "txtName")->setText(QStringLiteral("北门"));
    QTest::keyClick(Text(e.get(), "txtName"), Qt::Key_F3);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(Table(), QStringList{"后门|5|在用|1|2"});
    // The same address passes the duplicate test: it is this terminal's own.
    Click(e.get(), "cmdSaveClose");
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    EXPECT_EQ(Table(), QStringList{"北门|5|在用|1|2"});
    EXPECT_EQ(events, QStringList{"edit|5|北门|1|2|Com2|38400bps"});

    // A stored index the lists lack leaves the list without a selection, and the save is refused.
    auto odd = Open(true, QStringLiteral("北门"), QStringLiteral("5"), 7, 2);
    EXPECT_EQ(Combo(odd.get(), "cboCom")->currentIndex(), -1);
    Text(odd.get(), "txtName")->setText(QStringLiteral("南门"));
    Click(odd.get(), "cmdSaveClose");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("请选择通讯端口和通讯速率！"));
    EXPECT_EQ(Table(), QStringList{"北门|5|在用|1|2"});
}

// Leaving the box keeps what was typed: moving 300 to 255 would let a click on the save button store
// another terminal's address where F2 refuses it (the save reads the box and refuses it either way).
TEST_F(Editor, AddressBoxTakesDigitsAndKeepsWhatWasTypedOnLeaving) {
    // The address box accepts digits only and leaves typed text as it is when focus leaves.
    auto e = Open(false);
    QLineEdit* box = Text(e.get(), "txtAddress");
    box->clear();
    // BeepCounter counts refused keystrokes: in '1a2-3' the 'a' and '-' are dropped, which leaves
    // 123 and gives two beeps.
    testsupport::BeepCounter beeps;
    QTest::keyClicks(box, QStringLiteral("1a2-3"));
    EXPECT_EQ(box->text(), QStringLiteral("123"));
    EXPECT_EQ(beeps.Count(), 2);
    // Each pair is the typed text and the text left after focus-out. All stay unchanged, including
    // 300 and 256 above the range, 0, the empty box and the leading zero of 012.
    const std::pair<const char*, const char*> cases[] = {{"300", "300"}, {"256", "256"}, {"255", "255"},
                                                         {"0", "0"},     {"", ""},       {"012", "012"}};
    for (const auto& [typed, left] : cases) {
        box->setText(QString::fromLatin1(typed));
        Leave(box);
        EXPECT_EQ(box->text(), QString::fromLatin1(left)) << typed;
    }
}

TEST_F(Editor, ChangesTheAddressInTheTerminal) {
    Register(QStringLiteral("5"), QStringLiteral("后门"), 0, 1);
    // PutTerminal(line, address, speed index) places terminal 5 on COM1 at speed index 1; t is the
    // handle State uses to read the terminal back.
    const auto t = PutTerminal(1, 5, 1);
    auto e = Open(true, QStringLiteral("后门"), QStringLiteral("5"), 0, 1);
    Combo(e.get(), "cboCom")->setCurrentIndex(3);  // the combo boxes are not what the command uses
    Text(e.get(), "txtAddress")->setText(QStringLiteral("9"));
    // cmdSet selects the terminal by the stored address 5 and sends 9 from the box; success is
    // told and the simulated terminal now holds address 9.
    Click(e.get(), "cmdSet");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("地址设置成功！"));
    EXPECT_EQ(State(1, t).address, 9);
    EXPECT_EQ(Table(), QStringList{"后门|5||0|1"});  // only a save writes the register
    // The port is given back once the command ends, so the next command can open it.
    EXPECT_TRUE(PortIsFree(1));

    // Terminal 5 is gone now: the terminal does not answer.
    Click(e.get(), "cmdSet");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("地址设置未成功！"));

    // A terminal being added has no address to select it by.
    auto added = Open(false);
    Click(added.get(), "cmdSet");
    // A terminal being added has no stored address. The error is told with the '出错：' prefix, and
    // only that prefix is checked.
    EXPECT_TRUE(boxes.Last().prompt.startsWith(QStringLiteral("出错：")))
        << boxes.Last().prompt.toStdString();
    EXPECT_EQ(boxes.Last().title, QStringLiteral("系统提示"));
    EXPECT_TRUE(PortIsFree(1));
}

// The terminal is selected by its stored address: one outside 1 to 255 (300 would select terminal 44, 0
// every terminal) is refused, named, before anything is sent.
TEST_F(Editor, SettingTheAddressRefusesAStoredAddressBeyondOneByte) {
    // Terminal 44 sits on the line so that a command sent to 300's low byte would reach a terminal
    // and show in Exchanges.
    PutTerminal(1, 44, 1);
    for (const char* stored : {"300", "0"}) {
        SCOPED_TRACE(stored);
        auto e = Open(true, QStringLiteral("越界"), QString::fromLatin1(stored), 0, 1);
        Text(e.get(), "txtAddress")->setText(QStringLiteral("9"));
        boxes.Clear();
        // Exchanges are cleared for each stored address, so an empty list afterwards shows that
        // nothing was sent for that case.
        Line(1).ClearExchanges();
        Click(e.get(), "cmdSet");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(
            boxes.Last().prompt,
            QStringLiteral(
                "考勤机[越界]的地址“%1”无法读取，命令未发送。请修改该考勤机，地址应为1到255之间的整数。")
                .arg(QString::fromLatin1(stored)));
        EXPECT_TRUE(Line(1).Exchanges().empty());
    }
}

// ---- Register ----

class Register_ : public TermTest {
protected:
    // The list window is destroyed before the base fixture tears down, so no window outlives the
    // base cleanup.
    void TearDown() override {
        list.reset();
        TermTest::TearDown();
    }
    // Creates a fresh list window and caches its grid. The cached pointer belongs to list, so
    // after list.reset() a test must call Open again before using grid.
    void Open() {
        list = std::make_unique<frmKQJ>();
        list->resize(900, 520);
        list->show();
        grid = requireChild<grid::FlexGrid>(list.get(), QStringLiteral("msfGrid"));
    }
    // Joins every column of each non-fixed row with '|', including the two hidden index columns,
    // e.g. 1|一号|未知|Com1|19200bps||0|1.
    QStringList GridRows() {
        QStringList out;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->Cols(); ++c) cells << grid->TextMatrix(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    // Menu and Button both trigger a QAction found by object name; the two names only separate
    // menu items from toolbar keys at the call site.
    void Menu(const char* name) { requireChild<QAction>(list.get(), QString::fromLatin1(name))->trigger(); }
    void Button(const char* key) { requireChild<QAction>(list.get(), QString::fromLatin1(key))->trigger(); }
    QToolButton* TestButton() {
        return requireChild<QToolButton>(list.get(), QStringLiteral("BTN_TEST_CONN"));
    }
    // Runs a command of the list by its button or menu item; a dialog it opened after all is closed again,
    // so the test ends either way, and told by the result.
    bool Command(const char* command) {
        bool opened = false;
        // While the command's own event loop runs, the timer fires every 200 ms. It closes any
        // active modal widget and records that one appeared, so a dialog that should not open ends
        // the command instead of blocking it.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        guard.start(200);
        // The connection test is clicked on its QToolButton; every other name is triggered as a
        // QAction.
        if (QString::fromLatin1(command) == QStringLiteral("BTN_TEST_CONN"))
            QTest::mouseClick(TestButton(), Qt::LeftButton);
        else
            Menu(command);
        return opened;
    }
    // Runs `act` on the modal window `trigger` opens; `act` must close it.
    template <class W>
    void WithModal(const std::function<void()>& trigger, const std::function<void(W*)>& act) {
        // A wrong window type fails the ASSERT inside this lambda, which only returns from the
        // lambda. Done and Failure are therefore checked once trigger has returned.
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* window = qobject_cast<W*>(w);
            ASSERT_NE(window, nullptr) << w->metaObject()->className();
            act(window);
        });
        trigger();
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(driver.Failure().isEmpty()) << driver.Failure().toStdString();
    }

    // Owned here and reset in TearDown or by tests that reopen the window.
    std::unique_ptr<frmKQJ> list;
    // Borrowed from list, set by Open; it dangles after list.reset() until Open runs again.
    grid::FlexGrid* grid = nullptr;
};

TEST_F(Register_, ListsTheTerminalsInAddressOrder) {
    Register(QStringLiteral("10"), QStringLiteral("十号"), 3, 3);
    // Port 7 and speed 9 lie outside 0..3, so this row shows its raw indices and is named in the
    // read message.
    Register(QStringLiteral("2"), QStringLiteral("二号"), 7, 9);
    Register(QStringLiteral("1"), QStringLiteral("一号"), 0, 1);
    // The rows appear in numeric address order, 1, 2 and then 10, where a text order would put 10
    // before 2.
    Open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("考勤机管理"));
    // Eight columns. Columns 6 and 7 hold the port and speed indices and are hidden at width zero;
    // column 5 is shown but is empty in these rows.
    ASSERT_EQ(grid->Cols(), 8);
    EXPECT_EQ(grid->TextMatrix(0, 1).trimmed(), QStringLiteral("考勤机名称"));
    EXPECT_EQ(grid->ColWidth(6), 0);
    EXPECT_EQ(grid->ColWidth(7), 0);
    EXPECT_GT(grid->ColWidth(5), 0);
    // A port or speed index beyond 0..3 (no editor writes one) is shown as stored, not as COM1 and 9600, and
    // named.
    EXPECT_EQ(GridRows(), (QStringList{"1|一号|未知|Com1|19200bps||0|1", "2|二号|未知|7|9||7|9",
                                       "10|十号|未知|Com4|57600bps||3|3"}));
    // One message lists every row that could not be read, naming the columns, while the other rows
    // are listed anyway.
    EXPECT_EQ(Prompts(),
              QStringList{"读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n"
                          "二号：通讯端口不是0到3之间的整数（F_Comm）；通讯速率不是0到3之间的整数"
                          "（F_CommSpeed）\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。"});
    // Cleared so the checks below see only messages raised by the actions and keys that follow.
    boxes.Clear();
    EXPECT_EQ(requireChild<QAction>(list.get(), QStringLiteral("BTN_ADD"))->toolTip(),
              QStringLiteral("新增员工记录"));
    EXPECT_TRUE(requireChild<QAction>(list.get(), QStringLiteral("BTN_TEST_CONN"))->isVisible());
    // Refresh, print and preview are there without an action.
    for (const char* key : {"BTN_REFRESH", "BTN_PRINT", "BTN_PREVIEW"}) {
        QAction* a = requireChild<QAction>(list.get(), QString::fromLatin1(key));
        EXPECT_TRUE(a->isVisible()) << key;
        a->trigger();
    }
    // Pressing F9 on the grid must raise no message; the print and look menu items stay hidden.
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_FALSE(requireChild<QAction>(list.get(), QStringLiteral("mnuEditPrint"))->isVisible());
    EXPECT_FALSE(requireChild<QAction>(list.get(), QStringLiteral("mnuEditLook"))->isVisible());
    EXPECT_TRUE(boxes.Calls().empty());
}

// A stored address that is no number is listed with the other terminals (first: it has no numeric place)
// and named, so that it can be corrected or deleted.
TEST_F(Register_, AnAddressThatIsNoNumberIsListedAndNamed) {
    Register(QStringLiteral("1"), QStringLiteral("一号"), 0, 0);
    Register(QStringLiteral("x"), QStringLiteral("坏"), 0, 0);
    Open();
    // Both rows are listed: the row whose address 'x' has no number comes first, ahead of address
    // 1, and a message names it.
    ASSERT_EQ(grid->Rows(), grid->FixedRows() + 2);
    EXPECT_EQ(grid->TextMatrix(grid->FixedRows(), 1), "坏");
    EXPECT_EQ(grid->TextMatrix(grid->FixedRows() + 1, 1), "一号");
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(
        boxes.Calls()[0].prompt,
        "读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n"
        "坏：地址不是1到255之间的整数（F_Address）\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。");
}

TEST_F(Register_, AddModifyAndDeleteThroughTheEditor) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    Register(QStringLiteral("4"), QStringLiteral("四号"), 0, 0);
    Register(QStringLiteral("8"), QStringLiteral("八号"), 0, 0);
    Open();
    // The add runs modally from the list; after its save, the new row is appended at the end of
    // the grid, not sorted in, with speed index 3.
    WithModal<frmKQJE>(
        [&] { Button("BTN_ADD"); },
        [](frmKQJE* e) {
            requireChild<QLineEdit>(e, QStringLiteral("txtName"))->setText(QStringLiteral("一号"));
            requireChild<QLineEdit>(e, QStringLiteral("txtAddress"))->setText(QStringLiteral("1"));
            requireChild<QPushButton>(e, QStringLiteral("cmdSaveClose"))->click();
        });
    EXPECT_EQ(GridRows().last(), QStringLiteral("1|一号|未知|Com1|57600bps||0|3"));

    // Row 1 is 三号 in address order. Its state is changed in the grid only, so the check below
    // shows that a modify keeps the grid's state.
    grid->SetRow(1);  // 三号
    grid->SetTextMatrix(1, 2, QStringLiteral("在线"));
    // Ctrl+E opens the editor on the selected row, handing over its name and address.
    WithModal<frmKQJE>(
        [&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
        [](frmKQJE* e) {
            EXPECT_EQ(e->mIN_NAME, QStringLiteral("三号"));
            EXPECT_EQ(e->mIN_ADDRESS, QStringLiteral("3"));
            requireChild<QLineEdit>(e, QStringLiteral("txtAddress"))->setText(QStringLiteral("30"));
            requireChild<QComboBox>(e, QStringLiteral("cboCom"))->setCurrentIndex(1);
            requireChild<QPushButton>(e, QStringLiteral("cmdSaveClose"))->click();
        });
    // Only 三号's row changes, in place, to address 30 and port 1, and it keeps 在线. The other rows
    // keep their order.
    EXPECT_EQ(GridRows(), (QStringList{"30|三号|在线|Com2|9600bps||1|0", "4|四号|未知|Com1|9600bps||0|0",
                                       "8|八号|未知|Com1|9600bps||0|0", "1|一号|未知|Com1|57600bps||0|3"}));
    EXPECT_EQ(Rows(QStringLiteral("select F_Name,F_Address,F_Comm from T_KQJ where F_Name='三号'")),
              QStringList{"三号|30|1"});

    // Rows 2 and 3 selected: each deleted by its name.
    grid->SetRow(2);
    grid->SetRowSel(3);
    // boxes answers the confirmation, resource string 31, with Yes; both selected rows go, each
    // removed by its name.
    boxes.Answer(ui::vbYes);
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(boxes.Calls().at(0).prompt, ui::LoadResString(31));
    EXPECT_EQ(GridRows().size(), 2);
    // Ordered by F_Address as stored text, so '1' comes before '30'.
    EXPECT_EQ(Rows(QStringLiteral("select F_Name from T_KQJ order by F_Address")),
              (QStringList{"一号", "三号"}));
}

// Terminals at '4' and '4 ' (an older database) are two terminals: a modify through the list reaches the
// one chosen, and an address left as stored is written back as stored (' 3' too). The address box cannot
// show the blanks: that is told on opening.
TEST_F(Register_, AModifyReachesOnlyTheChosenOfTwoAddressesDifferingByBlanks) {
    // Three rows whose addresses differ from a number only by blanks: '4', '4 ' and ' 3'.
    Register(QStringLiteral("4"), QStringLiteral("T4"), 0, 0);
    Register(QStringLiteral("4 "), QStringLiteral("T5"), 0, 0);
    Register(QStringLiteral(" 3"), QStringLiteral("T3"), 0, 0);
    Open();
    // Finds the grid row by name (the last match if a name repeats), selects it and opens the
    // editor with Ctrl+E; change edits the form and F2 saves and closes it.
    auto modify = [&](const QString& name, const std::function<void(frmKQJE*)>& change) {
        int row = -1;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 1) == name) row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        grid->SetRow(row);
        WithModal<frmKQJE>([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
                           [&](frmKQJE* e) {
                               change(e);
                               QTest::keyClick(requireChild<QLineEdit>(e, QStringLiteral("txtName")),
                                               Qt::Key_F2);
                           });
    };
    // Brackets around F_Address make the blanks visible in the rows compared.
    const QString table =
        QStringLiteral("select F_Name||'['||F_Address||']'||F_Comm from T_KQJ order by F_Name");
    // Only the name of T5 is retyped. Its stored address '4 ' must be written back unchanged, and
    // T4 at '4' must not be touched.
    modify(QStringLiteral("T5"), [](frmKQJE* e) {
        auto* box = requireChild<QLineEdit>(e, QStringLiteral("txtName"));
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("T9"));
    });
    // Checks that the one message shown on opening quotes the address as stored, blanks included.
    const auto told = [&](const QString& address) {
        ASSERT_EQ(Prompts().size(), 1) << Prompts().join(u'\n').toStdString();
        EXPECT_TRUE(Prompts()[0].contains("考勤机地址：“" + address + "”")) << Prompts()[0].toStdString();
    };
    told("4 ");
    EXPECT_EQ(Rows(table), (QStringList{"T3[ 3]0", "T4[4]0", "T9[4 ]0"}));
    // Each blank-bearing row is modified again with only its port changed. It keeps its address,
    // and the message is shown again on opening.
    for (const char* name : {"T9", "T3"}) {
        boxes.Clear();
        modify(QString::fromLatin1(name),
               [](frmKQJE* e) { requireChild<QComboBox>(e, QStringLiteral("cboCom"))->setCurrentIndex(1); });
        told(name == QLatin1String("T9") ? "4 " : " 3");
    }
    EXPECT_EQ(Rows(table), (QStringList{"T3[ 3]1", "T4[4]0", "T9[4 ]1"}));
}

TEST_F(Register_, WithoutARowOnlyTheAddressQueryActs) {
    // Terminal 42 is on COM1 but has no register row, so the grid has no row to act on.
    PutTerminal(1, 42, 0);
    Open();
    // Each of these needs a selected row: without one, it raises no message and sends nothing.
    for (const char* item :
         {"mnuEditCheckState", "mnuEditOpen", "mnuEditTiming", "mnuChangeCompanyName", "mnuGetCardNo",
          "mnuEditSetClock", "mnuChangeComSpeed", "mnuSetFunctionCard", "mnuEditMod", "mnuEditDel"})
        Menu(item);
    Button("BTN_TEST_CONN");
    Button("BTN_EXCEL");
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    EXPECT_TRUE(Line(1).Exchanges().empty());

    Menu("mnuGetDeviceAddress");  // COM1 at 9600
    ASSERT_EQ(boxes.Count(), 1);
    // The address query asks whoever is on COM1 and shows the answer under the window's own title.
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("该终端设备地址：42"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("考勤机管理"));
}

TEST_F(Register_, ConnectionTestFindsTheTerminalElsewhereAndKeepsWhatItFound) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    Register(QStringLiteral("7"), QStringLiteral("七号"), 0, 0);
    PutTerminal(1, 3, 2);  // on COM1 at 38400, registered at 9600
    Open();
    // While the search runs, the wait window tells where it is looking (every text it shows is kept, so a
    // slow machine cannot miss the moment).
    QStringList trying;
    QTimer watch;
    // Sampled every 20 ms; a text is appended only when it differs from the last one kept, so the
    // list is the sequence of distinct texts shown.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!frmMsg::IsLoaded()) return;
        const QString text = frmMsg::Load()->lblMsg()->text();
        if (trying.isEmpty() || trying.last() != text) trying << text;
    });
    watch.start(20);
    QTest::mouseClick(TestButton(), Qt::LeftButton);
    watch.stop();
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    // Only the Com1/57600bps attempt is required to have been seen; other attempts may pass
    // between samples.
    EXPECT_TRUE(trying.contains(QStringLiteral("正在尝试：Com1，57600bps")))
        << trying.join(u'\n').toStdString();
    EXPECT_FALSE(frmMsg::IsLoaded());
    // The row shows Com1 at 38400bps and 在线, and its hidden indices become 0 and 2.
    EXPECT_EQ(GridRows().first(), QStringLiteral("3|三号|在线|Com1|38400bps||0|2"));
    EXPECT_TRUE(list->isEnabled());
    // Kept where the speed dialog keeps a change.
    EXPECT_EQ(Rows(QStringLiteral("select F_Comm,F_CommSpeed from T_KQJ where F_Address='3'")),
              QStringList{"0|2"});
    // The found speed index is also written to the BAUDRATEINDEX key of the QUELVIXSET section and
    // to gBaudRateIndex, with gPortCom at port 0.
    EXPECT_EQ(ReadIniString(QStringLiteral("QUELVIXSET"), QStringLiteral("BAUDRATEINDEX"), IniFilePath()),
              QStringLiteral("2"));
    EXPECT_EQ(gBaudRateIndex, 2);
    EXPECT_EQ(gPortCom, 0);

    // The next command uses the row's new settings.
    Line(1).WithTerminal(0, [](termsim::TerminalState& s) { s.cardNo = "12AB"; });
    // The card number query reaches terminal 3 only because the row now carries speed 2, where the
    // terminal answers.
    Menu("mnuGetCardNo");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("最近一次刷卡的卡号为：12AB"));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("考勤机管理"));

    grid->SetRow(2);  // 七号 answers nowhere
    boxes.Clear();
    QTest::mouseClick(TestButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral("[测试连接]未成功，请检查考勤机是否正确连接或地址是否正确"));
    // A failed search leaves the row's settings and state as they were, gives the port back and
    // leaves the window enabled.
    EXPECT_EQ(GridRows().last(), QStringLiteral("7|七号|未知|Com1|9600bps||0|0"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(PortIsFree(1));

    // Opened again, the register shows where the terminal was found; the first probe finds it there.
    list.reset();
    Open();
    EXPECT_EQ(GridRows().first(), QStringLiteral("3|三号|未知|Com1|38400bps||0|2"));
    Line(1).ClearExchanges();
    QTest::mouseClick(TestButton(), Qt::LeftButton);
    // Exactly one exchange: the stored port and speed are probed first, and the terminal answers
    // there.
    EXPECT_EQ(Line(1).Exchanges().size(), 1u);
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("在线"));
}

// A port another program holds (another workstation's collection on this computer): every command that
// opens the terminal's port says that the port is in use, as the system said, not that it cannot connect
// or open it, and nothing reaches the terminal. Once the other program lets go the commands go through.
TEST_F(Register_, APortAnotherProgramHoldsIsToldAsInUseByEveryCommand) {
    Register(QStringLiteral("2"), QStringLiteral("二号门"), 0, 0);
    PutTerminal(1, 2, 0);
    gPortCom = 0;
    gBaudRateIndex = 0;
    const QString inUse = QStringLiteral("串口COM1正被其他程序使用，请稍后再试！");
    // Each entry is a list command, or dialog:button for a dialog opened directly, with the one
    // message expected. For the collection it is the text of its status cell, since it reports in
    // its grid.
    const struct {
        const char* command;
        QString told;
    } commands[] = {
        {"BTN_TEST_CONN", QStringLiteral("[测试连接]未成功，串口COM1正被其他程序使用，请稍后再试！")},
        {"mnuEditCheckState", inUse},
        {"mnuEditOpen", inUse},
        {"mnuEditClose", inUse},
        {"mnuEditWith", inUse},
        {"mnuEditTiming", inUse},
        {"mnuGetCardNo", inUse},
        {"mnuGetDeviceAddress", inUse},
        {"editor:cmdSet", inUse},
        {"frmSetDate:Command1_0", inUse},
        {"frmSetDate:Command1_1", inUse},
        {"frmSetRate:cmdSet", inUse},
        {"frmSetFCard:cmdSet", inUse},
        {"frmSetRecordCount:cmdSetRecordCount", inUse},
        {"frmSKao:cmdOK", QStringLiteral("串口COM1正被其他程序使用")},
    };
    // Hands a terminal dialog terminal 2 on COM1 at speed index 0, as the list would, and shows
    // it.
    const auto hand = [](auto& d) {
        d.mPosNumber = 2;
        d.mPosName = QStringLiteral("二号门");
        d.mComPort = 0;
        d.mComSpeed = 0;
        d.show();
    };
    // Runs one command; returns what it told (the collection: its terminal's state).
    const auto run = [&](const QString& command) -> QStringList {
        boxes.Clear();
        const QString dialog = command.section(u':', 0, 0), button = command.section(u':', 1);
        std::unique_ptr<QDialog> d;
        // The collection selects every terminal and runs. It must raise no message, and the status
        // column 6 of its first selected row is returned.
        if (dialog == QStringLiteral("frmSKao")) {
            frmSKao form;
            auto* sel = requireChild<grid::FlexGrid>(&form, QStringLiteral("msfSel"));
            QTest::mouseClick(requireChild<QPushButton>(&form, QStringLiteral("cmdAddAll")), Qt::LeftButton);
            QTest::mouseClick(requireChild<QPushButton>(&form, QStringLiteral("cmdOK")), Qt::LeftButton);
            EXPECT_EQ(Prompts(), QStringList{});
            return {sel->TextMatrix(sel->FixedRows(), 6)};
        }
        // The editor path opens the list, edits the only row and presses the address button. The
        // messages are taken inside the modal handler, before cmdClose closes the editor.
        if (dialog == QStringLiteral("editor")) {
            Open();
            QStringList told;
            WithModal<frmKQJE>([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
                               [&](frmKQJE* e) {
                                   boxes.Clear();
                                   QTest::mouseClick(requireChild<QPushButton>(e, QStringLiteral("cmdSet")),
                                                     Qt::LeftButton);
                                   told = Prompts();
                                   QTest::mouseClick(requireChild<QPushButton>(e, QStringLiteral("cmdClose")),
                                                     Qt::LeftButton);
                               });
            return told;
        }
        if (dialog == QStringLiteral("frmSetDate")) {
            auto f = std::make_unique<frmSetDate>();
            hand(*f);
            d = std::move(f);
        } else if (dialog == QStringLiteral("frmSetRate")) {
            auto f = std::make_unique<frmSetRate>();
            hand(*f);
            requireChild<QComboBox>(f.get(), QStringLiteral("cboRate"))->setCurrentIndex(0);
            requireChild<QComboBox>(f.get(), QStringLiteral("cboCom"))->setCurrentIndex(0);
            d = std::move(f);
        } else if (dialog == QStringLiteral("frmSetFCard")) {
            auto f = std::make_unique<frmSetFCard>();
            hand(*f);
            requireChild<QLineEdit>(f.get(), QStringLiteral("txtCardNo"))->setText(QStringLiteral("1A2F"));
            d = std::move(f);
        } else if (dialog == QStringLiteral("frmSetRecordCount")) {
            d = std::make_unique<frmSetRecordCount>();
            d->show();
            requireChild<QLineEdit>(d.get(), QStringLiteral("txtRecordCount"))
                ->setText(QStringLiteral("300"));
        }
        if (d) {
            boxes.Clear();
            QTest::mouseClick(requireChild<QPushButton>(d.get(), button), Qt::LeftButton);
            return Prompts();
        }
        // Any other name is a list command, run through Command so that a dialog it opens is
        // closed again.
        Open();
        boxes.Clear();
        Command(command.toLatin1().constData());
        return Prompts();
    };
    {
        // PortHeld opens the line's device, so the port is busy for every command in this block;
        // the port is released when the block ends.
        testsupport::PortHeld other(QString::fromStdString(Line(1).DevicePath()));
        ASSERT_TRUE(other.Held());
        for (const auto& c : commands) {
            SCOPED_TRACE(c.command);
            Line(1).ClearExchanges();
            EXPECT_EQ(run(QString::fromLatin1(c.command)), QStringList{c.told});
            EXPECT_TRUE(Line(1).Exchanges().empty()) << "nothing reached the terminal";
            // Each command gets a fresh list window, so nothing from the previous command carries
            // over.
            list.reset();
        }
    }
    // Let go: the state check and the collection reach the terminal.
    EXPECT_EQ(run(QStringLiteral("mnuEditCheckState")), QStringList{});
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("在线"));
    list.reset();
    // Once the port is free, the collection runs and writes 0 in its status cell, and the port is
    // given back afterwards.
    EXPECT_EQ(run(QStringLiteral("frmSKao:cmdOK")), QStringList{QStringLiteral("0")});
    EXPECT_TRUE(PortIsFree(1));
}

// Cancel in the wait window ends a connection test at once, although the search still has many silent
// probes to go: no probe follows the one under way; nothing changes and nothing is said.
TEST_F(Register_, CancelDuringTheConnectionTestReturnsAtOnce) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    for (int com = 1; com <= 4; ++com) Line(com);  // four lines, none with terminal 3: about 19 s of probes
    Open();
    bool cancelShown = false;
    std::size_t atCancel = 0;
    // Once the search has probed a line: the cancel.
    QTimer probing;
    probing.setInterval(5);
    QObject::connect(&probing, &QTimer::timeout, [&] {
        // Waits until at least one exchange has happened, so the cancel arrives while the search
        // is under way.
        if (Exchanged() == 0) return;
        probing.stop();
        ASSERT_TRUE(frmMsg::IsLoaded());
        auto* cancel = requireChild<QPushButton>(frmMsg::Load(), QStringLiteral("cmdCancel"));
        cancelShown = cancel->isVisible() && cancel->isEnabled();
        // The count at the cancel is kept: at most one more exchange, the probe already under way,
        // may follow.
        atCancel = Exchanged();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    probing.start();
    QTest::mouseClick(TestButton(), Qt::LeftButton);
    probing.stop();
    ASSERT_GT(atCancel, 0u) << "the test ended before it was cancelled";
    // WaitIdle lets the probe in progress finish before exchanges are counted again.
    TerminalLink::WaitIdle();
    EXPECT_LE(Exchanged() - atCancel, 1u) << "the search went on probing after the cancel";
    EXPECT_TRUE(cancelShown);
    EXPECT_FALSE(frmMsg::IsLoaded());
    EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
    EXPECT_TRUE(list->isEnabled());
    // The row, the stored indices and the window are as before the search, and no message was
    // shown.
    EXPECT_EQ(GridRows().first(), QStringLiteral("3|三号|未知|Com1|9600bps||0|0"));
    EXPECT_EQ(Rows(QStringLiteral("select F_Comm,F_CommSpeed from T_KQJ")), QStringList{"0|0"});
    // The probe under way ends on its own and gives the port back.
    EXPECT_TRUE(PortIsFree(1));
}

// An address, port or speed another program stored that neither the editor nor the speed dialog writes:
// every command that talks to the terminal (each command of the register, the editor's address setting,
// the collection) refuses it first, before it asks anything, naming the terminal and the value as stored,
// and opens no port at all: not the first port and speed an emptied value would name, not the terminal
// whose number the leading digits ('2x') or the low byte (300 is 44) name.
TEST_F(Register_, AnUnreadableAddressPortOrSpeedIsRefusedByEveryCommand) {
    PutTerminal(1, 2, 0);
    PutTerminal(1, 44, 0);
    // Message tail for a bad port or speed; %1 takes the value named as stored.
    const char* const line =
        "（地址2）的%1无法读取，命令未发送。请修改该考勤机，重新选择通讯端口和通讯速率。";
    // Message tail for a bad address; %1 takes the value named as stored.
    const char* const address = "的%1无法读取，命令未发送。请修改该考勤机，地址应为1到255之间的整数。";
    // Each kind stores one bad value as a raw SQL literal: a port or speed that is no integer or
    // lies outside 0..3, or an address that is null, carries letters or exceeds 255.
    const struct {
        const char* address;  // as SQL literals
        const char* port;
        const char* speed;
        const char* named;
        const char* message;
    } kinds[] = {
        {"'2'", "'x'", "0", "通讯端口“x”", line},       {"'2'", "'2x'", "0", "通讯端口“2x”", line},
        {"'2'", "7", "0", "通讯端口“7”", line},         {"'2'", "-1", "0", "通讯端口“-1”", line},
        {"'2'", "0", "'x'", "通讯速率“x”", line},       {"'2'", "0", "9", "通讯速率“9”", line},
        {"'2'", "0", "70000", "通讯速率“70000”", line}, {"NULL", "0", "0", "地址（没有值）", address},
        {"'2x'", "0", "0", "地址“2x”", address},        {"'300'", "0", "0", "地址“300”", address},
    };
    // needsAddress false marks the one command that still runs with a bad address and only stops
    // at a bad port or speed.
    const struct {
        const char* command;
        bool needsAddress;  // the address query asks whoever is on the line, so a bad address is no bar
    } commands[] = {
        {"BTN_TEST_CONN", true},      {"mnuEditCheckState", true},    {"mnuEditOpen", true},
        {"mnuEditClose", true},       {"mnuEditWith", true},          {"mnuEditTiming", true},
        {"mnuEditSetClock", true},    {"mnuChangeCompanyName", true}, {"mnuChangeComSpeed", true},
        {"mnuSetFunctionCard", true}, {"mnuGetCardNo", true},         {"mnuGetDeviceAddress", false},
        {"editor:cmdSet", true},      {"frmSKao:cmdOK", true}};
    // Replaces the whole register with one row written by raw SQL, as another program would,
    // bypassing the editor's checks.
    const QString insert = QStringLiteral(
        "delete from T_KQJ;insert into T_KQJ(F_Name,F_Address,F_Comm,F_CommSpeed) values('二号门',%1,%2,%3)");
    for (const auto& kind : kinds) {
        const QString named = QString::fromUtf8(kind.named);
        const QString refusal = QStringLiteral("考勤机[二号门]") + QString::fromUtf8(kind.message).arg(named);
        // Compares the message pointers, which holds because every kind points at one of the two
        // shared constants.
        const bool addressKind = kind.message == address;
        for (const auto& c : commands) {
            const QString command = QString::fromLatin1(c.command);
            SCOPED_TRACE(named.toStdString() + " " + c.command);
            list.reset();
            OtherProgram(insert.arg(QString::fromLatin1(kind.address), QString::fromLatin1(kind.port),
                                    QString::fromLatin1(kind.speed)));
            MarkLines();
            if (command == QStringLiteral("frmSKao:cmdOK")) {
                // Port and speed changed by another program after the terminal was chosen: the run reads
                // them as they are stored when it starts. An address is as listed.
                if (!addressKind)
                    OtherProgram(insert.arg(QStringLiteral("'2'"), QStringLiteral("0"), QStringLiteral("0")));
                frmSKao form;
                auto* sel = requireChild<grid::FlexGrid>(&form, QStringLiteral("msfSel"));
                QTest::mouseClick(requireChild<QPushButton>(&form, QStringLiteral("cmdAddAll")),
                                  Qt::LeftButton);
                ASSERT_EQ(sel->Rows(), sel->FixedRows() + 1);
                // The bad port or speed is stored again after the terminal joined the selection,
                // so the run itself must meet it when it starts.
                if (!addressKind)
                    OtherProgram(insert.arg(QString::fromLatin1(kind.address), QString::fromLatin1(kind.port),
                                            QString::fromLatin1(kind.speed)));
                boxes.Clear();
                QTest::mouseClick(requireChild<QPushButton>(&form, QStringLiteral("cmdOK")), Qt::LeftButton);
                EXPECT_EQ(Prompts(), QStringList{});
                // The status column names the bad value and says nothing was collected, with no
                // message box and no port opened.
                EXPECT_EQ(sel->TextMatrix(sel->FixedRows(), 6), named + QStringLiteral("无法读取，未采集"));
                EXPECT_EQ(requireChild<QLabel>(&form, QStringLiteral("lblState"))->text(),
                          QStringLiteral("处理完毕，但有考勤机未成功：地址或通讯端口、通讯速率无法读取。"
                                         "请查看采集状态，必要时再次采集。"));
                EXPECT_EQ(Opened(), QStringList{});
                continue;
            }
            Open();
            // The list shows the row although one of its values cannot be read, so the commands
            // have a selected row to refuse.
            ASSERT_EQ(grid->Rows(), grid->FixedRows() + 1);
            boxes.Clear();
            if (command == QStringLiteral("editor:cmdSet")) {
                WithModal<frmKQJE>(
                    [&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); },
                    [&](frmKQJE* e) {
                        boxes.Clear();
                        QTest::mouseClick(requireChild<QPushButton>(e, QStringLiteral("cmdSet")),
                                          Qt::LeftButton);
                        EXPECT_EQ(Prompts(), QStringList{refusal});
                        QTest::mouseClick(requireChild<QPushButton>(e, QStringLiteral("cmdClose")),
                                          Qt::LeftButton);
                    });
                EXPECT_EQ(Opened(), QStringList{});
                continue;
            }
            // dialogOpened records whether a dialog appeared and had to be closed by Command's
            // timer.
            const bool dialogOpened = Command(c.command);
            if (!c.needsAddress && addressKind) {
                // The query goes out on the row's line and the terminals on it answer.
                EXPECT_EQ(Opened(), QStringList{QStringLiteral("COM1")});
                continue;
            }
            // A refusal is the only message, shown under the window title, before any dialog opens
            // and before any port is opened.
            ASSERT_EQ(Prompts(), QStringList{refusal});
            EXPECT_EQ(boxes.Last().title, QStringLiteral("考勤机管理"));
            EXPECT_FALSE(dialogOpened);
            EXPECT_EQ(Opened(), QStringList{});
        }
    }
    // The register still holds what the other program stored.
    EXPECT_EQ(Rows(QStringLiteral("select ifnull(F_Address,'NULL'),F_Comm,F_CommSpeed from T_KQJ")),
              QStringList{"300|0|0"});
}

// While a collection holds the terminal link, a command of the register would cut into its exchanges: it
// is refused with a message and sends nothing.
TEST_F(Register_, CommandsWaitForARunningCollection) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    PutTerminal(1, 3, 0);
    Open();
    // Take holds the terminal link as a running collection would; both commands below are refused
    // with BusyMessage and send nothing.
    ASSERT_TRUE(TerminalLink::Take());
    Menu("mnuEditCheckState");
    QTest::mouseClick(TestButton(), Qt::LeftButton);
    TerminalLink::Release();
    EXPECT_EQ(Prompts(), QStringList(2, TerminalLink::BusyMessage()));
    EXPECT_TRUE(Line(1).Exchanges().empty());
    EXPECT_TRUE(list->isEnabled());

    // After Release, the same command reaches the terminal and marks it 在线.
    Menu("mnuEditCheckState");
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("在线"));
}

TEST_F(Register_, StateCheck) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    Register(QStringLiteral("5"), QStringLiteral("五号"), 0, 0);
    Register(QStringLiteral("6"), QStringLiteral("六号"), 1, 0);  // COM2 leads nowhere
    PutTerminal(1, 3, 0);
    Open();
    // Terminal 3 answers: its row turns 在线 with no message.
    Menu("mnuEditCheckState");
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("在线"));
    EXPECT_TRUE(boxes.Calls().empty());
    grid->SetRow(2);
    Menu("mnuEditCheckState");
    // Address 5 has no terminal on COM1: message 1152 followed by the address is shown, and the
    // state stays 未知.
    EXPECT_EQ(boxes.Last().prompt, ui::LoadResString(1152) + QStringLiteral("5"));
    EXPECT_EQ(grid->TextMatrix(2, 2), QStringLiteral("未知"));
    grid->SetRow(3);
    Menu("mnuEditCheckState");
    // Terminal 6 is registered on COM2, where no line leads: message 1151 is shown under the
    // window title.
    EXPECT_EQ(boxes.Last().prompt, ui::LoadResString(1151));
    EXPECT_EQ(boxes.Last().title, QStringLiteral("考勤机管理"));
    EXPECT_TRUE(PortIsFree(1));
}

TEST_F(Register_, BacklightModes) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    const auto t = PutTerminal(1, 3, 0);
    Open();
    struct Case {
        const char* item;
        // Written as the body of the QUELVIXSET section; null leaves the file the previous case
        // wrote.
        const char* ini;  // section text written first, or null
        int mode;         // -1: nothing sent
        const char* start;
        const char* end;
        const char* prompt;  // empty: no message
    };
    // Close, open and with send modes 0, 1 and 2 with times 1900 and 0700. Timing sends mode 3
    // with times from the file, using 1730 and 0130 when a key is absent or blank; it sends
    // nothing for the pair 0100/0200 or a lone 17.
    const Case cases[] = {
        {"mnuEditClose", nullptr, 0, "1900", "0700", ""},
        {"mnuEditOpen", nullptr, 1, "1900", "0700", ""},
        {"mnuEditWith", nullptr, 2, "1900", "0700", ""},
        {"mnuEditTiming", "", 3, "1730", "0130", ""},
        {"mnuEditTiming", "BACKLIGHT_STARTTIME=  \r\nBACKLIGHT_ENDTIME=0200\r\n", 3, "1730", "0200", ""},
        {"mnuEditTiming", "BACKLIGHT_STARTTIME=0100\r\nBACKLIGHT_ENDTIME=0200\r\n", -1, "", "",
         "开始时间和结束时间设置出错"},
        {"mnuEditTiming", "BACKLIGHT_STARTTIME=17\r\n", -1, "", "", "开始时间和结束时间设置出错"},
    };
    for (const Case& c : cases) {
        if (c.ini) folder.WriteFile("File/ZUZA.ini", QByteArray("[QUELVIXSET]\r\n") + c.ini);
        // The terminal's backlight state is reset in every case, so mode -1 with empty times
        // afterwards shows that nothing was sent.
        Line(1).WithTerminal(t, [](termsim::TerminalState& s) {
            s.backlightMode = -1;
            s.backlightStart.clear();
            s.backlightEnd.clear();
        });
        boxes.Clear();
        Menu(c.item);
        const termsim::TerminalState s = State(1, t);
        EXPECT_EQ(s.backlightMode, c.mode) << c.item << " " << (c.ini ? c.ini : "");
        EXPECT_EQ(s.backlightStart, c.start) << c.item;
        EXPECT_EQ(s.backlightEnd, c.end) << c.item;
        if (*c.prompt) {
            ASSERT_EQ(boxes.Count(), 1) << c.item;
            EXPECT_EQ(boxes.Last().prompt, QString::fromUtf8(c.prompt));
            EXPECT_EQ(boxes.Last().title, ui::DefaultTitle());
        } else {
            EXPECT_TRUE(boxes.Calls().empty()) << Prompts().join(u'\n').toStdString();
        }
    }
    // Silence makes the terminal stop answering; the open command then reports a communication
    // fault.
    Line(1).InjectFault(termsim::Fault::Silence());
    Menu("mnuEditOpen");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("通讯出故障"));
}

TEST_F(Register_, CompanyName) {
    Register(QStringLiteral("3"), QStringLiteral("三号"), 0, 0);
    const auto t = PutTerminal(1, 3, 0);
    // Font files for drawing the name: ASC16 gives 'A' sixteen bytes of 0xFF at offset 'A'*16 and
    // leaves the rest zero, and hzk16 is all zero.
    QByteArray asc(256 * 16, '\0');
    for (int r = 0; r < 16; ++r) asc['A' * 16 + r] = char(0xFF);
    folder.WriteFile("File/ASC16", asc);
    folder.WriteFile("File/hzk16", QByteArray(95 * 32, '\0'));
    Open();
    // A blank answer and a cancel both end the command with nothing sent and nothing said.
    for (const char* answer : std::initializer_list<const char*>{"   ", nullptr}) {
        WithModal<QInputDialog>([&] { Menu("mnuChangeCompanyName"); },
                                [answer](QInputDialog* box) {
                                    EXPECT_EQ(box->windowTitle(), QStringLiteral("输入提示"));
                                    EXPECT_EQ(box->labelText(),
                                              QStringLiteral("请输入要在LCD中显示的单位名称："));
                                    if (answer) {
                                        box->setTextValue(QString::fromLatin1(answer));
                                        box->accept();
                                    } else {
                                        box->reject();
                                    }
                                });
    }
    EXPECT_TRUE(Line(1).Exchanges().empty());
    EXPECT_TRUE(boxes.Calls().empty());

    WithModal<QInputDialog>([&] { Menu("mnuChangeCompanyName"); },
                            [](QInputDialog* box) {
                                // ' AA' is accepted: the name is committed once on the terminal
                                // and success is told.
                                box->setTextValue(QStringLiteral(" AA"));
                                box->accept();
                            });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置LCD中显示的单位名称成功"));
    EXPECT_EQ(boxes.Last().title, ui::DefaultTitle());
    EXPECT_EQ(State(1, t).nameCommits, 1);
}

TEST_F(Register_, SpeedDialogResultComesBackIntoTheRow) {
    Register(QStringLiteral("5"), QStringLiteral("五号"), 1, 0);
    const auto t = PutTerminal(2, 5, 0);
    Open();
    // The speed dialog receives the row's number, name and port. Choosing the entry whose data is
    // 3 and pressing Set changes the terminal, then Cancel closes the dialog.
    WithModal<frmSetRate>([&] { Menu("mnuChangeComSpeed"); },
                          [](frmSetRate* d) {
                              EXPECT_EQ(d->mPosNumber, 5);
                              EXPECT_EQ(d->mPosName, QStringLiteral("五号"));
                              EXPECT_EQ(d->mComPort, 1);
                              auto* rate = requireChild<QComboBox>(d, QStringLiteral("cboRate"));
                              rate->setCurrentIndex(rate->findData(3));
                              requireChild<QPushButton>(d, QStringLiteral("cmdSet"))->click();
                              requireChild<QPushButton>(d, QStringLiteral("cmdCancel"))->click();
                          });
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("设置通讯速率和通讯端口成功"));
    EXPECT_EQ(State(2, t).speedIndex, 3);
    // The dialog's result comes back into the row: Com2 at 57600bps, with hidden indices 1 and 3.
    EXPECT_EQ(GridRows(), QStringList{"5|五号|未知|Com2|57600bps||1|3"});
    // The state check now uses the row's new speed and finds the terminal.
    Menu("mnuEditCheckState");
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("在线"));
}

}  // namespace

namespace {

TEST_F(TermTest, WindowsRender) {
    Register(QStringLiteral("1"), QStringLiteral("一号门"), 0, 3);
    Register(QStringLiteral("12"), QStringLiteral("仓库"), 1, 0);
    frmKQJ list;
    // Sized in twips through ui::TwipsToPixels; the title must render with real glyphs and each
    // window must leave a screenshot file.
    list.resize(ui::TwipsToPixels(12000), ui::TwipsToPixels(7530));
    list.show();
    EXPECT_TRUE(testsupport::RendersWithRealGlyphs(list.windowTitle()));
    EXPECT_FALSE(testsupport::SaveScreenshot(&list, QStringLiteral("frmKQJ")).isEmpty());

    frmKQJE editor;
    editor.mIN_ISEDIT = true;
    editor.mIN_NAME = QStringLiteral("仓库");
    editor.mIN_ADDRESS = QStringLiteral("12");
    editor.mIN_COMMPORT = 1;
    editor.show();
    EXPECT_FALSE(testsupport::SaveScreenshot(&editor, QStringLiteral("frmKQJE")).isEmpty());

    frmSetDate clock;
    clock.mPosNumber = 12;
    clock.mPosName = QStringLiteral("仓库");
    clock.show();
    EXPECT_FALSE(testsupport::SaveScreenshot(&clock, QStringLiteral("frmSetDate")).isEmpty());
    frmSetRecordCount count;
    count.show();
    EXPECT_FALSE(testsupport::SaveScreenshot(&count, QStringLiteral("frmSetRecordCount")).isEmpty());
}

}  // namespace

namespace {

TEST_F(TermTest, RegisterExportsItsVisibleColumns) {
    Register(QStringLiteral("2"), QStringLiteral("二号"), 1, 2);
    frmKQJ list;
    list.show();
    // The workbook path lies in the fixture's folder; the file dialog is answered by typing that
    // path into its name box and accepting.
    const QString path = folder.Path(QStringLiteral("考勤机.xlsx"));
    testsupport::ModalDriver user([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        requireChild<QLineEdit>(dialog, QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    testsupport::PressToolButton(&list, QStringLiteral("BTN_EXCEL"));
    ASSERT_TRUE(user.Done()) << user.Failure().toStdString();

    // python3 with openpyxl reads the active sheet back and prints each row's values trimmed and
    // joined by '|', with empty cells as blanks.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "for row in ws.iter_rows(values_only=True):\n"
                                 "    print('|'.join('' if v is None else str(v).strip() for v in row))\n"),
                  path});
    // Waits up to 30 s; two lines are expected, the header and the one terminal.
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines =
        QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("地址|考勤机名称|状态|COMM端口|通讯速率")));
    // The index columns are hidden and stay out of the workbook.
    EXPECT_EQ(lines[1].split(u'|').mid(0, 5), (QStringList{"2", "二号", "未知", "Com2", "38400bps"}));
    // The hidden port and speed indices, 1 and 2, must not follow the visible cells.
    EXPECT_FALSE(lines[1].contains(QStringLiteral("|1|2")));
}

TEST_F(TermTest, RecordCountDialogOpensTheCollectionLog) {
    // Registering the windows lets forms::Existing find frmLog once the button has opened it.
    forms::RegisterAllWindows();
    ASSERT_TRUE(forms::IsRegistered(QStringLiteral("frmLog")));
    frmSetRecordCount count;
    count.show();
    auto* button = requireChild<QPushButton>(&count, QStringLiteral("Command1"));
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QWidget* log = forms::Existing(QStringLiteral("frmLog"));
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    // The log opens beside the record count dialog, which stays visible.
    EXPECT_TRUE(count.isVisible());
    log->close();
}

}  // namespace

namespace {

TEST_F(TermTest, MainMenuOpensTheTerminalWindows) {
    Register(QStringLiteral("2"), QStringLiteral("二号"), 0, 0);
    forms::RegisterAllWindows();
    frmMain main;
    ASSERT_TRUE(main.MenuItem(QStringLiteral("mnuKQJSum"))->isEnabled());
    ASSERT_TRUE(main.MenuItem(QStringLiteral("mnuKQSetRecord"))->isEnabled());
    QSize shown;
    // The menu opens the list modally; the handler records its size, checks the header row plus
    // one terminal, then closes the list through its toolbar button.
    testsupport::ModalDriver user([&](QWidget* w) {
        auto* list = qobject_cast<frmKQJ*>(w);
        ASSERT_NE(list, nullptr) << w->metaObject()->className();
        shown = list->size();
        EXPECT_EQ(requireChild<grid::FlexGrid>(list, QStringLiteral("msfGrid"))->Rows(), 2);
        testsupport::PressToolButton(list, QStringLiteral("BTN_CLOSE"));
    });
    main.RunMenuCommand(QStringLiteral("mnuKQJSum"));
    ASSERT_TRUE(user.Done()) << user.Failure().toStdString();
    // The list opens at 12000 by 7530 twips, the size WindowsRender also uses.
    EXPECT_EQ(shown, QSize(ui::TwipsToPixels(12000), ui::TwipsToPixels(7530)));

    // The record count window opens without blocking and is found by name among the open forms.
    main.RunMenuCommand(QStringLiteral("mnuKQSetRecord"));
    QWidget* count = forms::Existing(QStringLiteral("frmSetRecordCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    count->close();
}

}  // namespace
