// The reference-data and roster windows: what their boxes store is read back on the test's own connection.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "BoxTable.h"
#include "ado/JetSql.h"
#include "core/mdlConst.h"
#include "reference/frmEmpE.h"
#include "reference/frmHolE.h"
#include "reference/frmItem.h"
#include "reference/frmShfE.h"
#include "roster/frmPlanE.h"
#include "roster/frmRoster.h"
#include "roster/frmSetPreodic.h"
#include "support/TypeOver.h"
#include "support/Widgets.h"
#include "ui/DateBox.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"

namespace boxes {
namespace {

using testsupport::requireChild;
using testsupport::TypeOver;

// The ways an editor of the reference data saves: F2 and its button close it, F3 and its button save and
// start the next record.
std::vector<Way> EditorWays() {
    return {{QStringLiteral("F2"), Qt::Key_F2, {}},
            {QStringLiteral("保存关闭"), Qt::Key_unknown, QStringLiteral("cmdSaveClose")},
            {QStringLiteral("F3"), Qt::Key_F3, {}},
            {QStringLiteral("保存新增"), Qt::Key_unknown, QStringLiteral("cmdSaveNew")}};
}

Observe Column(const QString& sql) {
    return [sql](BoxTableTest& t) { return t.PeerValue(sql); };
}

// A text box: its good text is one a name or a note could be.
Box Text(const char* name, Expect expect, const QString& sql) {
    Box b;
    b.name = QString::fromLatin1(name);
    b.good = QStringLiteral("甲8");
    b.expect = std::move(expect);
    b.stored = Column(sql);
    return b;
}

// ---- 员工资料 ----

Window Employee() {
    Window w;
    w.form = QStringLiteral("frmEmpE");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* e = new frmEmpE;
        e->mIN_CAPTION = QStringLiteral("员工资料");
        BoxTableTest::Shown(e);
        TypeOver(e, "txtCode", QStringLiteral("E99"));
        TypeOver(e, "txtName", QStringLiteral("赵六"));
        return e;
    };
    w.reset = [](BoxTableTest& t) {
        t.Exec(QStringLiteral("delete from T_Emp where F_EmpID not in ('001','002','003')"));
    };
    w.ways = EditorWays();
    const QString added = QStringLiteral("select %1 from T_Emp where F_EmpID not in ('001','002','003')");
    w.boxes.push_back(Text("txtCode", Required(), added.arg(QStringLiteral("F_EmpID"))));
    w.boxes.push_back(Text("txtName", Required(), added.arg(QStringLiteral("F_Name"))));
    for (const auto& [name, field] : {std::pair{"txtSpell", "F_Spell"},
                                      {"txtCardID", "F_CardID"},
                                      {"txtIDCard", "F_IDCard"},
                                      {"txtWork", "F_Work"},
                                      {"txtDegree", "F_Degree"},
                                      {"txtJoinDate", "F_JoinDate"},
                                      {"txtTel", "F_Tel"},
                                      {"txtPost", "F_PostCode"},
                                      {"txtAddr", "F_Addr"},
                                      {"txtNote", "F_Note"}})
        w.boxes.push_back(
            Text(name, AsTyped(),
                 QStringLiteral("select %1 from T_Emp where F_EmpID='E99'").arg(QString::fromLatin1(field))));
    return w;
}

// ---- 假期 ----

// A date the box takes, as the holiday stores it; refused (nullopt) otherwise.
Expect HolidayDate(const QDate& other, bool isFrom) {
    return [=](const QString& inBox) -> std::optional<QString> {
        ui::DateBox parser;
        const QDate d = parser.Parse(inBox);
        if (!d.isValid()) return std::nullopt;
        if (isFrom ? d > other : d < other) return std::nullopt;  // the last day before the first
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    };
}

bool ToldNoDate(const QString& prompt) {
    return prompt.contains(QStringLiteral("不是正确的日期")) ||
           prompt.contains(QStringLiteral("不在可输入的日期范围")) ||
           prompt == QStringLiteral("结束日期不能早于开始日期，请重新输入！");
}

Window Holiday() {
    Window w;
    w.form = QStringLiteral("frmHolE");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* e = new frmHolE;
        BoxTableTest::Shown(e);
        TypeOver(e, "txtName", QStringLiteral("国庆节"));
        requireChild<ui::DateBox>(e, "dtDateFr")->setDate(QDate(2026, 10, 1));
        requireChild<ui::DateBox>(e, "dtDateTo")->setDate(QDate(2026, 10, 7));
        return e;
    };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_Holiday")); };
    w.ways = EditorWays();
    w.boxes.push_back(Text("txtName", Required(), QStringLiteral("select F_Name from T_Holiday")));
    Box from = Text("dtDateFr", HolidayDate(QDate(2026, 10, 7), true),
                    QStringLiteral("select F_DateFr from T_Holiday"));
    from.good = QStringLiteral("2026-10-02");
    from.told = ToldNoDate;
    w.boxes.push_back(from);
    Box to = Text("dtDateTo", HolidayDate(QDate(2026, 10, 1), false),
                  QStringLiteral("select F_DateTo from T_Holiday"));
    to.good = QStringLiteral("2026-10-08");
    to.told = ToldNoDate;
    w.boxes.push_back(to);
    return w;
}

// ---- 代码表 (班次类型) ----

Window Item() {
    Window w;
    w.form = QStringLiteral("frmItem");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* e = new frmItem;
        e->mIN_FORMINDEX = C_ITEM_BCTYPE;
        e->mIN_CAPTION = QStringLiteral("班次类型");
        BoxTableTest::Shown(e);
        TypeOver(e, "txtName", QStringLiteral("常日"));
        return e;
    };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_BCType")); };
    w.ways = EditorWays();
    w.boxes.push_back(Text("txtName", Required(), QStringLiteral("select F_Name from T_BCType")));
    w.boxes.push_back(Text("txtNote", AsTyped(), QStringLiteral("select F_Note from T_BCType")));
    return w;
}

// ---- 班次设置 ----

// The shift the editor is given: four periods in use at 08:00-12:00, 13:00-17:00, 18:00-20:00 and overtime
// 20:00-22:00, so that one time changed is taken or refused by the periods' order alone.
const int kShiftHours[8] = {8, 12, 13, 17, 18, 20, 20, 22};
const char* const kShiftTimes[8] = {"In1", "Out1", "In2", "Out2", "In3", "Out3", "ZLIn", "ZLOut"};

// Whether the times, box t set to minutes, follow one another as the editor asks.
bool InOrder(int t, int minutes) {
    int at[8];
    for (int i = 0; i < 8; ++i) at[i] = kShiftHours[i] * 60;
    at[t] = minutes;
    for (int g = 0; g < 4; ++g)
        if (at[2 * g + 1] < at[2 * g]) return false;
    for (int g = 1; g < 3; ++g)
        if (at[2 * g] < at[2 * g - 1]) return false;
    return true;
}

Expect ShiftTime(int t, bool hour) {
    return [=](const QString& inBox) -> std::optional<QString> {
        const std::optional<int> n = inBox.isEmpty() ? 0 : ui::WholeNumber(inBox, 0, hour ? 47 : 59);
        if (!n) return std::nullopt;
        if (!InOrder(t, hour ? *n * 60 : kShiftHours[t] * 60 + *n)) return std::nullopt;
        return QString::number(*n);
    };
}

Window Shift() {
    Window w;
    w.form = QStringLiteral("frmShfE");
    w.open = [](BoxTableTest&) -> QWidget* {
        auto* e = new frmShfE;
        BoxTableTest::Shown(e);
        for (int g = 1; g < 4; ++g)
            QTest::mouseClick(requireChild<QCheckBox>(e, QStringLiteral("chkUse_%1").arg(g)), Qt::LeftButton,
                              {}, QPoint(5, 5));
        // The times as a stored shift would show them (typing sixteen boxes for each case takes long).
        for (int t = 0; t < 8; ++t) {
            requireChild<QLineEdit>(e, QStringLiteral("txtHour_%1").arg(t))
                ->setText(QString::number(kShiftHours[t]));
            requireChild<QLineEdit>(e, QStringLiteral("txtMinute_%1").arg(t))->setText(QStringLiteral("0"));
        }
        TypeOver(e, "txtName", QStringLiteral("夜班"));
        return e;
    };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_Shift where F_Name<>'白班'")); };
    w.ways = EditorWays();
    // The editor's own words for a time out of its range, for a time out of the periods' order, and the
    // box's name for a text that is no whole number.
    auto toldTime = [](const QString& what, const QString& period, bool hour) {
        return [=](const QString& prompt) {
            return prompt == (hour ? QStringLiteral("不合法的小时数，合法的小时范围为0-47")
                                   : QStringLiteral("不合法的分钟数，合法的小时范围为0-59")) ||
                   (prompt.contains(period + QStringLiteral("的")) &&
                    prompt.contains(QStringLiteral("早于"))) ||
                   prompt.startsWith(what + (hour ? QStringLiteral("的小时") : QStringLiteral("的分钟")));
        };
    };
    static const char* const periods[4] = {"上下班时间1", "上下班时间2", "上下班时间3", "加班时间"};
    static const char* const timeNames[8] = {"上班时间1", "下班时间1", "上班时间2", "下班时间2",
                                             "上班时间3", "下班时间3", "加班起点",  "加班终点"};
    for (int t = 0; t < 8; ++t) {
        for (const bool hour : {true, false}) {
            Box b;
            b.name = (hour ? QStringLiteral("txtHour_%1") : QStringLiteral("txtMinute_%1")).arg(t);
            // An hour later than the shift's, which its order takes.
            if (hour) b.good = QString::number(kShiftHours[t] + 1);
            b.expect = ShiftTime(t, hour);
            const QString field = QStringLiteral("F_%1_%2").arg(
                QString::fromLatin1(kShiftTimes[t]), hour ? QStringLiteral("H") : QStringLiteral("M"));
            b.stored = [field](BoxTableTest& bt) {
                return bt.PeerValue(QStringLiteral("select %1 from T_Shift where F_Name='夜班'").arg(field));
            };
            b.told = toldTime(QString::fromUtf8(timeNames[t]), QString::fromUtf8(periods[t / 2]), hour);
            w.boxes.push_back(b);
        }
    }
    // The scan windows: minutes before and after each time, whole numbers a 16-bit column holds.
    for (int i = 0; i < 16; ++i) {
        Box b;
        b.name = QStringLiteral("txtUD_%1").arg(i);
        b.expect = WholeNumber(0, 32767, {}, QStringLiteral("0"));
        const QString field = QStringLiteral("F_%1%2").arg(
            QString::fromLatin1(kShiftTimes[i / 2]), i % 2 ? QStringLiteral("Up") : QStringLiteral("Down"));
        b.stored = [field](BoxTableTest& bt) {
            return bt.PeerValue(QStringLiteral("select %1 from T_Shift where F_Name='夜班'").arg(field));
        };
        w.boxes.push_back(b);
    }
    const char* const limits[5] = {"F_LimitIn", "F_LimitOut", "F_LimitCD", "F_LimitZT", "F_OverLimit"};
    for (int i = 0; i < 5; ++i) {
        Box b;
        b.name = QStringLiteral("txtLimit_%1").arg(i);
        if (i < 2) {
            b.kind = Kind::ReadOnly;
            b.why =
                QStringLiteral("a limit the shift carries and the editor never shows, stored back as read");
        } else {
            b.expect = WholeNumber(0, 32767, {}, QStringLiteral("0"));
            const QString field = QString::fromLatin1(limits[i]);
            b.stored = [field](BoxTableTest& bt) {
                return bt.PeerValue(QStringLiteral("select %1 from T_Shift where F_Name='夜班'").arg(field));
            };
        }
        w.boxes.push_back(b);
    }
    Box name = Text("txtName", Required(), QStringLiteral("select F_Name from T_Shift where F_Name<>'白班'"));
    w.boxes.push_back(name);
    w.boxes.push_back(
        Text("txtType", AsTyped(), QStringLiteral("select F_Type from T_Shift where F_Name='夜班'")));
    return w;
}

// ---- 排班计划 ----

Window Plan() {
    Window w;
    w.form = QStringLiteral("frmPlanE");
    w.open = [](BoxTableTest&) -> QWidget* {
        QWidget* e = BoxTableTest::Shown(new frmPlanE);
        TypeOver(e, "txtName", QStringLiteral("早晚轮换"));
        return e;
    };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_PBSet")); };
    w.ways = EditorWays();
    w.boxes.push_back(Text("txtName", Required(), QStringLiteral("select F_Name from T_PBSet")));
    return w;
}

// ---- 轮值表设定 ----

// A month pasted anew lays out an empty board, which the editor stores only when the user says so: said
// here, every question still recorded for the table to read.
ui::MsgBoxHandler recorded;
void StoreEmptyRosters() {
    recorded = ui::SetMsgBoxHandler([](const ui::MsgBoxCall& call) {
        const int answer = recorded(call);
        return call.prompt.endsWith(QStringLiteral("确定要保存一个空的轮值表吗？")) ? ui::vbYes : answer;
    });
}
void AskAsBefore() {
    if (recorded) ui::SetMsgBoxHandler(std::move(recorded));
    recorded = {};
}

// The editor's own words for a month box that holds no month.
bool ToldNoMonth(const QString& prompt) {
    return prompt.startsWith(QStringLiteral("年月(YYYYMM)")) ||
           prompt == QStringLiteral("请输入正确的年月(如200311)") ||
           prompt == QStringLiteral("正确的年月(如200311)的长度为6。") ||
           prompt == QStringLiteral("正确的月份数不能大于12") ||
           prompt == QStringLiteral("正确的月份数应在01到12之间");
}

// Six digits, a year from 0001 and a month from 01 to 12, stored as they stand.
Expect RosterMonth() {
    return [](const QString& inBox) -> std::optional<QString> {
        if (inBox.size() != 6) return std::nullopt;
        for (const QChar c : inBox)
            if (c < u'0' || c > u'9') return std::nullopt;
        const int month = inBox.mid(4).toInt();
        if (inBox.left(4) == QStringLiteral("0000") || month < 1 || month > 12) return std::nullopt;
        return inBox;
    };
}

Window Roster() {
    Window w;
    w.form = QStringLiteral("frmRoster");
    w.open = [](BoxTableTest&) -> QWidget* {
        StoreEmptyRosters();
        auto* e = new frmRoster;
        BoxTableTest::Shown(e);
        TypeOver(e, "txtYM", QStringLiteral("202603"));
        // 白班 on the first day, so a month left as it was stores no empty roster.
        requireChild<QCheckBox>(e, "chkMod")->setChecked(true);
        auto* shifts = requireChild<QComboBox>(e, "cboShift");
        const int day = shifts->findData(QStringLiteral("白班"));
        shifts->setCurrentIndex(day >= 0 ? day : shifts->findText(QStringLiteral("白班")));
        QTest::mousePress(requireChild<QLabel>(requireChild<QGroupBox>(e, "fraPlan"), "imgPlan_0"),
                          Qt::LeftButton);
        return e;
    };
    w.close = [](BoxTableTest&) { AskAsBefore(); };
    w.reset = [](BoxTableTest& t) { t.Exec(QStringLiteral("delete from T_Roster")); };
    w.ways = EditorWays();
    Box month;
    month.name = QStringLiteral("txtYM");
    month.good = QStringLiteral("202607");
    month.expect = RosterMonth();
    month.stored = Column(QStringLiteral("select FSCL_MONTH from T_Roster"));
    month.told = ToldNoMonth;
    w.boxes.push_back(month);
    w.boxes.push_back(Unstored(
        Kind::ReadOnly, QStringLiteral("txtYMHide"),
        QStringLiteral("never shown: keeps the day the calendar picked last, for its next opening")));
    return w;
}

// ---- 周期排班 ----

Window Cycle() {
    Window w;
    w.form = QStringLiteral("frmSetPreodic");
    w.open = [](BoxTableTest&) -> QWidget* { return BoxTableTest::Shown(new frmSetPreodic); };
    Box days;
    days.name = QStringLiteral("txtDays");
    days.kind = Kind::Criterion;
    days.why =
        QStringLiteral("the length of the cycle the roster's fill repeats; the roster stores the days");
    w.boxes.push_back(days);
    return w;
}

std::vector<Window> ReferenceWindows() {
    return {Employee(), Holiday(), Item(), Shift(), Plan(), Roster(), Cycle()};
}

const Family family(&ReferenceWindows);

// What the table cannot paste: texts typed into the boxes, and what an input method commits.
class ReferenceBoxes : public BoxTableTest {
protected:
    static QPointer<QWidget> Open(const Window& w, BoxTableTest& t) {
        if (w.reset) w.reset(t);
        return w.open(t);
    }
    static void Done(const Window& w, BoxTableTest& t, QPointer<QWidget>& shown) {
        if (w.close) w.close(t);
        delete shown.data();
        t.Messages().Clear();
    }
    // Types text over what box holds, key by key as an input method hands its characters over.
    static void Type(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), {});
    }
    // Puts text over what box holds as an input method commits a phrase: whole, with what it holds.
    static void Commit(QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        testsupport::CommitText(box, text);
    }
    static int BoardDays(QWidget* roster) {
        auto* board = requireChild<QGroupBox>(roster, "fraPlan");
        int n = 0;
        while (board->findChild<QLabel*>(QStringLiteral("imgPlan_%1").arg(n))) ++n;
        return n;
    }
};

// "20261" and a blank after it is no month: the board keeps the month it showed (February, 28 days), never
// January, and F2 refuses it; a whole month and a blank lays out that month and stores its six digits alone.
TEST_F(ReferenceBoxes, ARosterMonthWithABlankAfterItIsReadAsTheSaveReadsIt) {
    const Window w = Roster();
    const struct {
        bool typed;
        QString text;
        int days;
        QString stored;  // "<none>": refused
    } cases[] = {
        {true, QStringLiteral("20261\u3000"), 28, QStringLiteral("<none>")},
        {true, QStringLiteral("20261\u00a0"), 28, QStringLiteral("<none>")},
        {false, QStringLiteral("20261\t"), 28, QStringLiteral("<none>")},
        {false, QStringLiteral("20261\r\n"), 28, QStringLiteral("<none>")},
        {true, QStringLiteral("202612\u3000"), 31, QStringLiteral("202612")},
        {false, QStringLiteral("\u3000202604\t"), 30, QStringLiteral("202604")},
    };
    for (const auto& c : cases) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(QStringLiteral("“%1” %2").arg(c.text, byKey ? "F2" : "保存关闭").toStdString());
            QPointer<QWidget> roster = Open(w, *this);
            ASSERT_TRUE(roster);
            auto* month = requireChild<QLineEdit>(roster, "txtYM");
            Type(month, QStringLiteral("202602"));
            ASSERT_EQ(BoardDays(roster), 28);
            if (c.typed)
                Type(month, c.text);
            else
                Paste(month, c.text);
            EXPECT_EQ(BoardDays(roster), c.days) << "the board shows the month the save reads";
            Messages().Clear();
            if (byKey)
                QTest::keyClick(month, Qt::Key_F2);
            else
                QTest::mouseClick(requireChild<QPushButton>(roster, "cmdSaveClose"), Qt::LeftButton);
            EXPECT_EQ(PeerValue(QStringLiteral("select FSCL_MONTH from T_Roster")), c.stored);
            if (c.stored == QStringLiteral("<none>")) {
                EXPECT_EQ(Messages().Prompts(),
                          QStringList{QStringLiteral("正确的年月(如200311)的长度为6。")});
                EXPECT_TRUE(roster && roster->isVisible());
            }
            Done(w, *this, roster);
        }
    }
}

// A month stored as no six digits (another program wrote it) opens no editor that could store it again.
TEST_F(ReferenceBoxes, AStoredRosterWhoseMonthIsNoSixDigitsIsNotOpened) {
    for (const QString& stored : {QStringLiteral("20261\u3000"), QStringLiteral("2e+051"),
                                  QStringLiteral("000012"), QStringLiteral(" 20261")}) {
        SCOPED_TRACE(stored.toStdString());
        Exec(QStringLiteral("delete from T_Roster"));
        Exec(QStringLiteral(
                 "insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,F_D1) values(1,%1,'1','白班')")
                 .arg(ado::Quote(stored)));
        frmRoster editor;
        editor.mIN_ISEDIT = true;
        editor.mIN_ROSTERID = 1;
        Messages().Clear();
        EXPECT_FALSE(editor.ReadStored());
        ASSERT_EQ(Messages().Count(), 1);
        EXPECT_TRUE(Messages().Last().prompt.contains(QStringLiteral("不是年月(如200311)")))
            << Messages().Last().prompt.toStdString();
    }
}

// A tab or a NUL an input method commits within a text is refused by every editor's save, naming the box,
// and nothing is stored; the same text a paste brings never gets into the box.
TEST_F(ReferenceBoxes, AControlCharacterWithinAnEditorsTextIsRefusedNamingTheBox) {
    const struct {
        Window (*window)();
        const char* box;
        const char* caption;
        const char* stored;
    } rows[] = {
        {&Holiday, "txtName", "假期名称", "select count(*) from T_Holiday"},
        {&Employee, "txtName", "姓名", "select count(*) from T_Emp"},
        {&Employee, "txtAddr", "地址", "select count(*) from T_Emp"},
        {&Item, "txtNote", "描述", "select count(*) from T_BCType"},
        {&Shift, "txtType", "班次描述", "select count(*) from T_Shift"},
        {&Plan, "txtName", "排班名称", "select count(*) from T_PBSet"},
    };
    for (const auto& row : rows) {
        const Window w = row.window();
        for (const QString& text :
             {QStringLiteral("春\t节"), QStringLiteral("春\n节"), QString::fromUtf16(u"春\0节", 3)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(w.form, QString::fromLatin1(row.box)).toStdString());
            QPointer<QWidget> editor = Open(w, *this);
            ASSERT_TRUE(editor);
            auto* box = requireChild<QLineEdit>(editor, row.box);
            const QString before = PeerValue(QString::fromLatin1(row.stored));
            Paste(box, text);
            EXPECT_NE(box->text(), text) << "a paste holding it is refused by the box";
            Commit(box, text);
            ASSERT_EQ(box->text(), text);
            Messages().Clear();
            QTest::keyClick(box, Qt::Key_F2);
            EXPECT_EQ(PeerValue(QString::fromLatin1(row.stored)), before) << "nothing stored";
            EXPECT_EQ(Messages().Prompts(),
                      QStringList{QString::fromUtf8(row.caption) +
                                  QStringLiteral("不能含有制表符、换行符等控制字符，请重新输入！")});
            EXPECT_TRUE(editor && editor->isVisible());
            Done(w, *this, editor);
        }
    }
}

// A holiday another program stored with a tab in its name keeps it when the user changes only its days.
TEST_F(ReferenceBoxes, AStoredNameWithAControlCharacterLeftAloneIsKeptAsStored) {
    Exec(
        QStringLiteral("insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                       "values(1,'春'||char(9)||'节','2026-02-16','2026-02-22')"));
    auto* editor = new frmHolE;
    editor->mIN_ISEDIT = true;
    editor->mIN_ID = 1;
    ASSERT_TRUE(editor->ReadStored());
    QPointer<QWidget> shown = Shown(editor);
    requireChild<ui::DateBox>(shown, "dtDateTo")->setDate(QDate(2026, 2, 23));
    QTest::keyClick(requireChild<QLineEdit>(shown, "txtName"), Qt::Key_F2);
    EXPECT_EQ(Messages().Prompts(), QStringList());
    EXPECT_EQ(
        PeerRows(QStringLiteral("select hex(F_Name),F_DateTo from T_Holiday")),
        QStringList{QStringLiteral("%1|2026-02-23")
                        .arg(QString::fromLatin1(QStringLiteral("春\t节").toUtf8().toHex().toUpper()))});
    delete shown.data();
}

}  // namespace
}  // namespace boxes
