// Values no editor of the program writes, stored by another program (an older version, a hand correction
// with a database tool): hours beyond 16 bits, a text in a number column, record numbers beyond 32 bits, a
// terminal address that is no number, holiday dates that are no dates. The lists show every row, the
// editors tell what they cannot take and let it be entered again, every row deletes, and the program goes
// on.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>

#include "ListTest.h"
#include "calc/frmKQ.h"
#include "calc/frmKQE.h"
#include "calc/frmMTJ.h"
#include "calc/frmMTJE.h"
#include "core/mdlConst.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmShua.h"
#include "registers/frmWQin.h"
#include "roster/frmRostB.h"
#include "roster/modRoster.h"
#include "shell/modForms.h"
#include "support/ModalDriver.h"
#include "support/ModalWatch.h"
#include "support/Widgets.h"
#include "terminals/frmKQJ.h"
#include "ui/Application.h"
#include "ui/DateBox.h"
#include "ui/Guard.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

using testsupport::requireChild;

namespace {

const QString kBig = QStringLiteral("5000000000");  // a record number beyond 32 bits

class StoredValues : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        conn.Execute(
            "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ) values('001','张三','生产部',1),"
            "('002','李四','生产部',1),('003','王五','生产部',1)");
    }
    static grid::FlexGrid* Grid(QWidget* w) { return requireChild<grid::FlexGrid>(w, "msfGrid"); }
    // Selects the row whose id cell (column idCol) shows id; false when none does.
    static bool Select(QWidget* list, int idCol, const QString& id) {
        grid::FlexGrid* g = Grid(list);
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (vb::Trim(g->TextMatrix(r, idCol)) == id) {
                g->SetRow(r);
                g->SetRowSel(r);
                g->SetCol(0);
                return true;
            }
        return false;
    }
    static QStringList Column(QWidget* list, int col) {
        grid::FlexGrid* g = Grid(list);
        QStringList out;
        for (int r = g->FixedRows(); r < g->Rows(); ++r) out << vb::Trim(g->TextMatrix(r, col));
        return out;
    }
    static void Press(QWidget* list, const char* key) {
        auto* bar = requireChild<QToolBar>(list, "tlbMain");
        QAction* action = bar->findChild<QAction*>(QString::fromLatin1(key));
        ASSERT_NE(action, nullptr) << key;
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The message of a list that showed rows it could not read whole, naming them line by line.
    static QString UnreadRows(const QString& lines) {
        return QStringLiteral("读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n") +
               lines + QStringLiteral("\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。");
    }
    static void TypeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
};

// One list of the registers, swipes, daily records or monthly rows, with its rows as another program
// wrote them: `big` under record number 5000000000, `bad` with a value the editor cannot take.
struct ListCase {
    const char* name;
    const char* table;
    std::function<std::unique_ptr<QWidget>()> open;
    int idCol;
    QString big, bad;    // inserts (the bad one may be empty: the list has no such value)
    QString badId;       // the bad row's record number
    QString unread;      // the reason its editor tells, naming the column
    bool badOpens;       // the editor then opens with the value's box empty (else it does not open)
    const char* box;     // the box of that value
    QString retyped;     // what the user types into it before saving
    const char* column;  // where it is stored
    bool modal;          // the editor is modal (the register lists), else it opens beside the list
};

std::unique_ptr<QWidget> Leave(int kind) {
    auto l = std::make_unique<frmJiaQi>();
    l->setProperty("LeaveKind", kind);
    return l;
}

QString LeaveRow(const char* table, const QString& id, const QString& hours) {
    return QStringLiteral(
               "insert into %1(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
               "values(%2,'001','2026-03-02','08:00','2026-03-02','17:00',%3,'看病','王经理')")
        .arg(QString::fromLatin1(table), id, hours);
}

QString OvertimeRow(const QString& id, const QString& hours) {
    return QStringLiteral(
               "insert into "
               "T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
               "F_KQCheck) values(%1,'002','2026-05-01','18:00','2026-05-01','21:00',%2,'盘点','王经理',0)")
        .arg(id, hours);
}

std::vector<ListCase> Cases() {
    auto leave = [](const char* name, const char* table, int kind, const QString& bad, const QString& why) {
        return ListCase{name,
                        table,
                        [kind] { return Leave(kind); },
                        10,
                        LeaveRow(table, kBig, "8"),
                        LeaveRow(table, "6", bad),
                        "6",
                        why + "（F_Hour）",
                        true,
                        "txtHour",
                        "4",
                        "F_Hour",
                        true};
    };
    return {
        leave("病假", "T_BJ", QK_BJ, "70000", "溢出"),
        leave("出差", "T_CC", QK_CC, "70000", "溢出"),
        leave("休假", "T_XJ", QK_XJ, "'x'", "类型不匹配"),
        leave("事假", "T_SJ", QK_SJ, "70000", "溢出"),
        {"加班", "T_JB", [] { return std::unique_ptr<QWidget>(new frmJBan); }, 11, OvertimeRow(kBig, "3"),
         OvertimeRow("6", "70000"), "6", "溢出（F_JBHours）", true, "txtHour", "2", "F_JBHours", true},
        {"外勤", "T_WQ", [] { return std::unique_ptr<QWidget>(new frmWQin); }, 14,
         "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify) "
         "values(" +
             kBig + ",'003','2026-06-01','08:30','12:00','展会','王经理')",
         QString(), QString(), QString(), false, "", QString(), "", true},
        {"刷卡", "T_Trans", [] { return std::unique_ptr<QWidget>(new frmShua); }, 9,
         "insert into T_Trans(F_ID,F_Date,F_Time,F_CardID,F_EmpID,F_Name,F_Dept) "
         "values(" +
             kBig + ",'2026-03-01','08:00','C1','001','张三','生产部')",
         QString(), QString(), QString(), false, "", QString(), "", false},
        {"考勤明细", "T_KQ", [] { return std::unique_ptr<QWidget>(new frmKQ); }, 23,
         "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType) "
         "values(" +
             kBig + ",'001','张三','生产部','2026-03-02','上班')",
         "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_CDNum) "
         "values(6,'002','李四','生产部','2026-03-02','正常',70000)",
         "6", "溢出（F_CDNum）", false, "", QString(), "", false},
        {"月统计", "T_MTJ", [] { return std::unique_ptr<QWidget>(new frmMTJ); }, 24,
         "insert into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days) "
         "values(" +
             kBig + ",2026,3,'001','张三','生产部',20)",
         "insert into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days) "
         "values(6,2026,3,'002','李四','生产部',70000)",
         "6", "溢出（F_WK_Days）", false, "", QString(), "", false},
    };
}

// Every list with such rows: it lists them (record numbers beyond 32 bits as they are), opens the record
// numbered 5000000000, tells what the editor cannot take (naming the column) and then either opens with
// that box empty so that a valid value can be saved, or does not open; both rows delete; the program goes
// on to the next list.
TEST_F(StoredValues, RowsNoEditorWritesAreListedOpenedOrToldAndDeleted) {
    for (const ListCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Other(c.big + (c.bad.isEmpty() ? QString() : ";" + c.bad));
        const int rows = c.bad.isEmpty() ? 1 : 2;
        std::unique_ptr<QWidget> list = c.open();
        list->resize(900, 520);
        list->show();
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_REFRESH");
        QStringList ids = Column(list.get(), c.idCol);
        ids.sort();
        EXPECT_EQ(ids, rows == 1 ? QStringList{kBig} : (QStringList{kBig, c.badId}));
        EXPECT_EQ(Prompts(), QStringList{"您真的想显示所有记录吗？"});

        // The record numbered beyond 32 bits opens (the swipe list has no editor).
        if (QByteArray(c.table) != "T_Trans") {
            ASSERT_TRUE(Select(list.get(), c.idCol, kBig));
            boxes.Clear();
            if (c.modal) {
                testsupport::ModalDriver driver([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
                Press(list.get(), "BTN_EDIT");
                EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
            } else {
                Press(list.get(), "BTN_EDIT");
                QWidget* editor = QByteArray(c.table) == "T_KQ"
                                      ? static_cast<QWidget*>(static_cast<frmKQ*>(list.get())->Editor())
                                      : static_cast<frmMTJ*>(list.get())->Editor();
                ASSERT_NE(editor, nullptr);
                EXPECT_TRUE(editor->isVisible());
                delete editor;
            }
            EXPECT_EQ(Prompts(), QStringList{});
        }

        // The value no editor writes is told with its column.
        if (!c.bad.isEmpty()) {
            ASSERT_TRUE(Select(list.get(), c.idCol, c.badId));
            boxes.Clear();
            if (c.badOpens) {
                testsupport::ModalDriver driver([&](QWidget* w) {
                    auto* box = requireChild<QLineEdit>(w, c.box);
                    EXPECT_EQ(box->text(), "");
                    TypeInto(box, c.retyped);
                    QTest::keyClick(box, Qt::Key_F2);
                });
                Press(list.get(), "BTN_EDIT");
                EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
                EXPECT_EQ(
                    testsupport::QueryRows(
                        conn,
                        QStringLiteral("select %1 from %2 where F_ID=%3").arg(c.column, c.table, c.badId)),
                    QStringList{c.retyped});
            } else {
                Press(list.get(), "BTN_EDIT");
                QWidget* editor = QByteArray(c.table) == "T_KQ"
                                      ? static_cast<QWidget*>(static_cast<frmKQ*>(list.get())->Editor())
                                      : static_cast<frmMTJ*>(list.get())->Editor();
                EXPECT_EQ(editor, nullptr);
            }
            ASSERT_GE(boxes.Count(), 1);
            EXPECT_TRUE(boxes.Calls().front().prompt.startsWith("读取数据未成功！\r\n\r\n" + c.unread))
                << boxes.Calls().front().prompt.toStdString();
        }

        // Every row deletes.
        grid::FlexGrid* g = Grid(list.get());
        g->SetRow(g->FixedRows());
        g->SetRowSel(g->Rows() - 1);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_DEL");
        EXPECT_EQ(Prompts(), QStringList{"数据删除不能恢复，您真的要删除所选的数据吗?"});
        EXPECT_EQ(testsupport::QueryRows(conn, QStringLiteral("select count(*) from %1").arg(c.table)),
                  QStringList{"0"});
    }
}

// An exception out of a window's handler (connected as the program connects them) is told, and the program
// goes on with the next event.
TEST_F(StoredValues, AnExceptionOutOfAHandlerIsToldAndTheProgramGoesOn) {
    ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
    QPushButton button(QStringLiteral("试"));
    int clicks = 0;
    ui::Connect(&button, &QPushButton::clicked, [&] {
        if (++clicks == 1) vb::CInt(70000.0);
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt, ui::UnhandledText("溢出"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.Count(), 1);
}

// An event that fails again while its message is up (the message's own loop delivers it) is not told in a
// message of its own: one message, and the program goes on.
TEST_F(StoredValues, AnExceptionWhileItsMessageIsUpIsNotToldAgain) {
    QPushButton button(QStringLiteral("试"));
    int clicks = 0;
    ui::Connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        vb::CInt(70000.0);
    });
    button.show();
    QStringList told;
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
        told << call.prompt;
        if (told.size() < 5) QTest::mouseClick(&button, Qt::LeftButton);
        return ui::vbOK;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ui::SetMsgBoxHandler(before);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(told, QStringList{ui::UnhandledText("溢出")});
}

// A reference list with one row it cannot read whole lists every row and then names that row by its key
// and column; its editor tells the value, opens with that field empty and saves a value typed into it.
TEST_F(StoredValues, AReferenceListShowsEveryRowAndNamesTheUnreadableOne) {
    const QString tail = QStringLiteral("\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。");
    const QString head =
        QStringLiteral("读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n");

    // The employee list: one 考勤 flag holds 'x'. The employee is deleted from the list.
    Other("update T_Emp set F_IsKQ='x' where F_EmpID='002'");
    {
        auto list = std::make_unique<frmEmp>();
        list->resize(1000, 520);
        list->show();
        EXPECT_EQ(Column(list.get(), 0), (QStringList{"001", "002", "003"}));
        EXPECT_EQ(Prompts(), QStringList{head + "002：类型不匹配（F_IsKQ）" + tail});
        ASSERT_TRUE(Select(list.get(), 0, "002"));
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_DEL");
        EXPECT_EQ(testsupport::QueryRows(conn, "select F_EmpID from T_Emp order by F_EmpID"),
                  (QStringList{"001", "003"}));
        EXPECT_EQ(Column(list.get(), 0), (QStringList{"001", "003"}));
    }

    // The terminal list: one address is no number. Its editor opens with the address empty and stores
    // the address typed.
    boxes.Clear();
    Other(
        "insert into T_KQJ(F_Name,F_Address,F_State,F_Comm,F_CommSpeed) values('一号门','1','未知','1','1'),"
        "('二号门','abc','未知','1','1'),('三号门','3','未知','1','1')");
    auto list = std::make_unique<frmKQJ>();
    list->resize(1000, 520);
    list->show();
    EXPECT_EQ(Column(list.get(), 1), (QStringList{"二号门", "一号门", "三号门"}));
    EXPECT_EQ(Prompts(), QStringList{head + "二号门：地址不是1到255之间的整数（F_Address）" + tail});
    ASSERT_TRUE(Select(list.get(), 1, "二号门"));
    boxes.Clear();
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* address = requireChild<QLineEdit>(w, "txtAddress");
        EXPECT_EQ(address->text(), "");
        TypeInto(address, "7");
        QTest::keyClick(address, Qt::Key_F2);
    });
    Press(list.get(), "BTN_EDIT");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Calls().front().prompt.startsWith(
        "读取数据未成功！\r\n\r\n地址不是1到255之间的整数（F_Address）"))
        << boxes.Calls().front().prompt.toStdString();
    EXPECT_EQ(testsupport::QueryRows(conn, "select F_Address from T_KQJ where F_Name='二号门'"),
              QStringList{"7"});
}

// A holiday whose dates are no dates: its editor names them and shows no date (never today); a save of
// another field keeps the stored dates as they are, never today's.
TEST_F(StoredValues, AHolidayWhoseDatesAreNoDatesOpensWithoutThemAndIsNotSavedAsToday) {
    Other(
        "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values(1,'元旦','2026-01-01','2026-01-01'),"
        "(2,'厂庆','abc','2026-13-40')");
    auto list = std::make_unique<frmHol>();
    list->resize(900, 520);
    list->show();
    ASSERT_TRUE(Select(list.get(), 0, "2"));
    boxes.Clear();
    testsupport::ModalDriver driver([&](QWidget* w) {
        auto* from = requireChild<ui::DateBox>(w, "dtDateFr");
        EXPECT_EQ(vb::Trim(from->text()), "");
        EXPECT_EQ(vb::Trim(requireChild<ui::DateBox>(w, "dtDateTo")->text()), "");
        auto* name = requireChild<QLineEdit>(w, "txtName");
        TypeInto(name, "Founders Day");
        QTest::keyClick(name, Qt::Key_F2);
        EXPECT_FALSE(w->isVisible());
        if (!w->isVisible()) return;
        boxes.Answer(ui::vbNo);
        QTest::mouseClick(requireChild<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    });
    Press(list.get(), "BTN_EDIT");
    EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
    ASSERT_EQ(boxes.Count(), 1) << Prompts().join('\n').toStdString();
    EXPECT_TRUE(boxes.Calls()[0].prompt.contains("开始日期：“abc”\r\n结束日期：“2026-13-40”"))
        << boxes.Calls()[0].prompt.toStdString();
    EXPECT_EQ(testsupport::QueryRows(conn, "select F_Name,F_DateFr,F_DateTo from T_Holiday where F_ID=2"),
              QStringList{"Founders Day|abc|2026-13-40"});
}

// A holiday and a department whose number cannot be read (beyond the 16 bits of the column, or a text),
// beside a record numbered 0: listed with the number as stored and named; 修改 on it says why it cannot
// be opened and opens nothing, so the record numbered 0 is neither shown nor overwritten; 删除 deletes it
// alone.
TEST_F(StoredValues, ARecordWhoseNumberCannotBeReadIsNeverActedOnAsRecordZero) {
    const QString head =
        QStringLiteral("读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n");
    const QString tail = QStringLiteral("\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。");
    auto holidays = [] { return std::unique_ptr<QWidget>(new frmHol); };
    auto departments = [] {
        auto l = std::make_unique<frmIList>();
        forms::SetMembers(l.get(), {{"IsEditMode", true}, {"TableIndex", C_ITEM_DEPT}});
        return std::unique_ptr<QWidget>(std::move(l));
    };
    // A record numbered 0 and one numbered id (an SQL literal).
    auto holidayFill = [](const char* id) {
        return QStringLiteral(
                   "insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) "
                   "values(0,'元旦','2026-01-01','2026-01-01'),(%1,'厂庆','2026-06-01','2026-06-01')")
            .arg(QLatin1String(id));
    };
    auto departmentFill = [](const char* id) {
        return QStringLiteral(
                   "delete from T_Dept;insert into T_Dept(F_ID,F_Name,F_Note) "
                   "values(0,'生产部','一楼'),(%1,'质检部','二楼')")
            .arg(QLatin1String(id));
    };
    auto toolbar = [](const char* key) { return [key](QWidget* l) { Press(l, key); }; };
    auto button = [](const char* name) {
        return [name](QWidget* l) { QTest::mouseClick(requireChild<QPushButton>(l, name), Qt::LeftButton); };
    };
    const struct {
        const char* name;
        const char* table;
        QString stored;  // the unreadable number as the list shows it
        QString fill;
        std::function<std::unique_ptr<QWidget>()> open;
        int idCol, clickCol;
        QString named;  // how the load's message names the record
        std::function<void(QWidget*)> modify, remove;
    } cases[] = {
        {"假期 70000", "T_Holiday", "70000", holidayFill("70000"), holidays, 0, 1, "厂庆：溢出（F_ID）",
         toolbar("BTN_EDIT"), toolbar("BTN_DEL")},
        {"假期 x", "T_Holiday", "x", holidayFill("'x'"), holidays, 0, 1, "厂庆：类型不匹配（F_ID）",
         toolbar("BTN_EDIT"), toolbar("BTN_DEL")},
        {"部门 x", "T_Dept", "x", departmentFill("'x'"), departments, 2, 0, "质检部：类型不匹配（F_ID）",
         button("cmdModify"), button("cmdDel")},
        {"部门 70000", "T_Dept", "70000", departmentFill("70000"), departments, 2, 0, "质检部：溢出（F_ID）",
         button("cmdModify"), button("cmdDel")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Other(QStringLiteral("delete from %1;").arg(QLatin1String(c.table)) + c.fill);
        const QString sql =
            QStringLiteral("select F_ID,F_Name from %1 order by F_Name").arg(QLatin1String(c.table));
        const QStringList before = testsupport::QueryRows(conn, sql);
        boxes.Clear();
        std::unique_ptr<QWidget> list = c.open();
        list->resize(900, 520);
        list->show();
        QStringList ids = Column(list.get(), c.idCol);
        ids.sort();
        EXPECT_EQ(ids, (QStringList{"0", c.stored}));
        EXPECT_EQ(Prompts(), QStringList{head + c.named + tail});

        // The unreadable record, clicked: 修改 tells why it is not opened, and opens nothing.
        grid::FlexGrid* g = Grid(list.get());
        int row = -1;
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, c.idCol) == c.stored) row = r;
        ASSERT_GE(row, g->FixedRows());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->Model()->index(g->Model()->ToViewRow(row), c.clickCol)).center());
        ASSERT_EQ(g->Row(), row);
        boxes.Clear();
        {
            testsupport::ModalWatch watch;
            c.modify(list.get());
            QApplication::processEvents();
            EXPECT_EQ(watch.opened, QStringList{});
        }
        const QString reason = c.named.mid(c.named.indexOf(QStringLiteral("：")) + 1);
        EXPECT_EQ(Prompts(),
                  QStringList{QStringLiteral("读取数据未成功！\r\n\r\n该记录的编号“%1”无法读取：%2\r\n\r\n"
                                             "该记录不能修改，可删除该记录。")
                                  .arg(c.stored, reason)});
        EXPECT_EQ(testsupport::QueryRows(conn, sql), before);

        // 删除 takes it alone; the record numbered 0 stays.
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        c.remove(list.get());
        EXPECT_EQ(Prompts(), QStringList{"数据删除不能恢复，您真的要删除所选的数据吗?"});
        EXPECT_EQ(testsupport::QueryRows(conn, sql), before.filter(QRegularExpression("^0\\|")));
        EXPECT_EQ(Column(list.get(), c.idCol), QStringList{"0"});
    }
}

// A field-work cancel flag or a roster kind that is no number, or a flag beyond its column's numbers, is
// shown as stored, never as blank or as 是, and the list names it with its row and column.
TEST_F(StoredValues, AFlagOrKindThatIsNoNumberIsShownAsStoredAndNamed) {
    Other(
        "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_CancelIn1,F_Reason,F_Ratify) values"
        "(1,'001','2026-06-01','08:30','12:00','x','展会','王经理'),"
        "(2,'002','2026-06-02','08:30','12:00','7x','展会','王经理'),"
        "(3,'003','2026-06-03','08:30','12:00',1,'展会','王经理'),"
        "(4,'004','2026-06-04','08:30','12:00',70000,'展会','王经理')");
    {
        auto list = std::make_unique<frmWQin>();
        list->resize(900, 520);
        list->show();
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_REFRESH");
        EXPECT_EQ(Column(list.get(), 5), (QStringList{"x", "7x", "是", "70000"}));
        const QString named = UnreadRows(
            "001 2026-06-01：类型不匹配（F_CancelIn1）\r\n"
            "002 2026-06-02：类型不匹配（F_CancelIn1）\r\n"
            "004 2026-06-04：溢出（F_CancelIn1）");
        EXPECT_EQ(Prompts(), (QStringList{"您真的想显示所有记录吗？", named}));
    }
    const QString month = roster::CurrentMonthText();
    Other(QStringLiteral("insert into T_Roster(ROSTER_NUM,FSCL_MONTH,ROST_TYPE,EMP_ID) values"
                         "(5,'%1','x','001'),(6,'%1','4','002')")
              .arg(month));
    boxes.Clear();
    auto rosters = std::make_unique<frmRostB>();
    rosters->resize(900, 520);
    rosters->show();
    EXPECT_EQ(Column(rosters.get(), 1), (QStringList{"x", "按个别员工排班"}));
    EXPECT_EQ(Prompts(), QStringList{UnreadRows(month + " 编号5：类型不匹配（ROST_TYPE）")});
}

// A number another program stored that the list cannot read: the terminal list shows the port and speed as
// stored (not the first port and speed); the daily and monthly lists show the cell as stored and name it,
// by its row and its column's heading, as the other lists name such values.
TEST_F(StoredValues, ANumberTheListCannotReadIsShownAsStoredAndNamed) {
    Other(
        "insert into T_KQJ(F_Name,F_Address,F_State,F_Comm,F_CommSpeed) values('一号门','1','未知','1','1'),"
        "('二号门','2','未知','x','70000')");
    {
        auto list = std::make_unique<frmKQJ>();
        list->resize(1000, 520);
        list->show();
        EXPECT_EQ(Column(list.get(), 3), (QStringList{"Com2", "x"}));
        EXPECT_EQ(Column(list.get(), 4), (QStringList{"19200bps", "70000"}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().prompt.contains("二号门：")) << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(boxes.Last().prompt.contains("F_Comm")) << boxes.Last().prompt.toStdString();
        EXPECT_TRUE(boxes.Last().prompt.contains("F_CommSpeed")) << boxes.Last().prompt.toStdString();
    }
    Other(
        "insert into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Dept,F_WK_Days,F_CD_Num,F_QJ_Hours) values"
        "(1,2026,3,'001','张三','生产部',20,'x',2),(2,2026,3,'002','李四','生产部',21,1,'y'),"
        "(3,2026,3,'003','王五','生产部',22,2,1.5);"
        "insert into T_KQ(F_ID,F_EmpID,F_Name,F_Dept,F_Date,F_KQType,F_CDNum,F_IsWQ) values"
        "(1,'001','张三','生产部','2026-03-02','正常','x',1),(2,'002','李四','生产部','2026-03-02','正常',1,70000)");
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
        int col;
        QStringList shown;
        int hourCol;  // -1: none checked
        QStringList hours;
        QString named;
    } lists[] = {
        {"月统计报表",
         [] { return std::unique_ptr<QWidget>(new frmMTJ); },
         19,
         {"x", "1", "2"},
         15,
         {"2", "y", "1.5"},
         "001 2026 3：类型不匹配（迟到次数，F_CD_Num）\r\n002 2026 3：类型不匹配（请假小时，F_QJ_Hours）"},
        {"考勤明细表",
         [] { return std::unique_ptr<QWidget>(new frmKQ); },
         18,
         {"x", "1"},
         -1,
         {},
         "001 2026-03-02：类型不匹配（迟到次数，F_CDNum）\r\n002 2026-03-02：溢出（外勤否，F_IsWQ）"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        auto list = l.open();
        list->resize(1000, 520);
        list->show();
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_REFRESH");
        EXPECT_EQ(Column(list.get(), l.col), l.shown);
        if (l.hourCol >= 0) {
            EXPECT_EQ(Column(list.get(), l.hourCol), l.hours);
        }
        if (l.col == 18) {
            EXPECT_EQ(Column(list.get(), 14), (QStringList{"是", "70000"}));
        }
        EXPECT_EQ(Prompts(), (QStringList{"您真的想显示所有记录吗？", UnreadRows(l.named)}));
    }
}

// A leave, overtime or field-work record whose stored date is no date "yyyy-mm-dd" (another program wrote
// it): its editor opens with no date in that box and says so; a save asks for the date instead of storing
// some other day, and stores the date typed.
TEST_F(StoredValues, ARegisterRecordWhoseDateIsNoDateOpensWithoutItAndIsNotSavedAsSomeDay) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        int idCol;
        QString row;
        const char* column;
        const char* box;
        const char* typed;
        const char* table;
    } cases[] = {
        {"事假", [] { return Leave(QK_SJ); }, 10,
         "insert into T_SJ(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_Hour,F_Reason,F_Ratify) "
         "values(6,'001','abc','08:00','2026-03-02','17:00',8,'看病','王经理')",
         "F_DateFr", "dtDate_0", "2026-03-02", "T_SJ"},
        {"加班", [] { return std::unique_ptr<QWidget>(new frmJBan); }, 11,
         "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_TimeFr,F_DateTo,F_TimeTo,F_JBHours,F_Reason,F_Ratify,"
         "F_KQCheck) values(6,'002','2026-05-01','18:00','2026-02-30','21:00',0,'盘点','王经理',1)",
         "F_DateTo", "dtDate_1", "2026-05-01", "T_JB"},
        {"外勤", [] { return std::unique_ptr<QWidget>(new frmWQin); }, 14,
         "insert into T_WQ(F_ID,F_EmpID,F_Date,F_TimeFr,F_TimeTo,F_Reason,F_Ratify) "
         "values(6,'003','2026-6-1','08:30','12:00','展会','王经理')",
         "F_Date", "dtDate", "2026-06-01", "T_WQ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Other(c.row);
        std::unique_ptr<QWidget> list = c.open();
        list->resize(900, 520);
        list->show();
        boxes.Answer(ui::vbYes);
        Press(list.get(), "BTN_REFRESH");
        ASSERT_TRUE(Select(list.get(), c.idCol, "6"));
        boxes.Clear();
        QString shown = "(not opened)";
        testsupport::ModalDriver driver([&](QWidget* w) {
            auto* date = requireChild<ui::DateBox>(w, c.box);
            shown = date->text();
            // Another change, then F2: the save asks for the date.
            TypeInto(requireChild<QLineEdit>(w, "txtReason"), "fix");
            QTest::keyClick(w->focusWidget(), Qt::Key_F2);
            EXPECT_TRUE(w->isVisible());
            TypeInto(date, QString::fromLatin1(c.typed));
            QTest::keyClick(date, Qt::Key_F2);
            EXPECT_FALSE(w->isVisible());
        });
        Press(list.get(), "BTN_EDIT");
        EXPECT_TRUE(driver.Done()) << driver.Failure().toStdString();
        EXPECT_EQ(shown, "");
        ASSERT_EQ(boxes.Count(), 2) << Prompts().join('\n').toStdString();
        EXPECT_EQ(boxes.Calls()[0].prompt.section("\r\n\r\n", 0, 1),
                  QStringLiteral("读取数据未成功！\r\n\r\n不是日期（%1）").arg(c.column));
        EXPECT_TRUE(boxes.Calls()[1].prompt.endsWith(ui::LoadResString(55)))
            << boxes.Calls()[1].prompt.toStdString();
        EXPECT_EQ(testsupport::QueryRows(
                      conn, QStringLiteral("select %1,F_Reason from %2 where F_ID=6").arg(c.column, c.table)),
                  QStringList{QString::fromLatin1(c.typed) + "|fix"});
        list.reset();
    }
}

}  // namespace
