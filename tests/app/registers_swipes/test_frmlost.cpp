// The rejected-swipe list: assigning an employee in the grid, re-filing in one transaction, deleting.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <map>

#include "SwipeTest.h"
#include "ado/JetSql.h"
#include "registers/frmLost.h"
#include "support/Screens.h"
#include "support/Widgets.h"
#include "ui/Controls.h"
#include "ui/MsgBox.h"

using testsupport::requireChild;

namespace {

const QString kSwipeSql = QStringLiteral(
    "select "
    "F_Date,F_Time,F_CardID,F_DcuID,F_Door,F_EmpID,F_Name,F_Dept,F_Flag,F_IsEnter,F_IsExit,F_IsKQ,F_IsTJ "
    "from T_Trans order by F_ID");

class Lost : public SwipeTest {
protected:
    void SetUp() override {
        SwipeTest::SetUp();
        AddEmp("001", "张三", "一部", "A001");
        AddEmp("002", "李四", "二部", "A002");
    }
    void AddLost(const QString& err, const QString& card, const QString& date, const QString& time,
                 int flag = 0) {
        Db().Execute(
            QStringLiteral("insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_Flag,"
                           "F_DcuID,F_Door) values('2026-03-09 10:00','%1','%2','%3','%4',%5,'2','二号门')")
                .arg(err, card, date, time)
                .arg(flag));
    }
    void ThreeRejected() {
        AddLost("未登记卡(该卡未入员工资料库)", "FFFF0001", "2026-03-08", "08:01");
        AddLost("考勤日期非法", "A002", "2026-13-45", "08:02");
        AddLost("考勤时间非法", "A001", "2026-03-08", "25:99", 3);
    }
    void Open() {
        form = std::make_unique<frmLost>();
        form->show();
        g = requireChild<grid::FlexGrid>(form.get(), "msfGrid");
        edit = requireChild<QLineEdit>(form.get(), "txtEdit");
        count = requireChild<QLabel>(form.get(), "lblCount");
    }
    void Button(const char* key) { requireChild<QAction>(form.get(), key)->trigger(); }
    void Refresh() {
        boxes.Answer(ui::vbYes);
        Button("BTN_REFRESH");
    }
    // Double-click on a cell, as the user does to open the id box.
    void DoubleClick(int row, int col) {
        g->SetRow(row);
        g->SetCol(col);
        const QPoint at = g->visualRect(g->model()->index(row - g->FixedRows(), col)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // Types an id into the row's box and presses Enter.
    void Assign(int row, const QString& id) {
        DoubleClick(row, 0);
        ASSERT_TRUE(edit->isVisible());
        edit->setText(id);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<frmLost> form;
    grid::FlexGrid* g = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* count = nullptr;
};

TEST_F(Lost, OpensEmptyAndRefreshListsEveryRejectedSwipe) {
    ThreeRejected();
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("异常刷卡记录"));
    EXPECT_EQ(g->Rows(), g->FixedRows());
    EXPECT_EQ(g->Cols(), 12);
    EXPECT_EQ(g->ColWidth(11), 0);
    EXPECT_EQ(count->text(), "0");
    // Nothing listed: nothing to re-file, delete or export, and a double-click opens nothing.
    for (const char* key : {"BTN_SAVE", "BTN_DEL", "BTN_DELALL", "BTN_EXCEL"}) Button(key);
    EXPECT_EQ(boxes.Count(), 0);

    boxes.Answer(ui::vbNo);
    Button("BTN_REFRESH");
    EXPECT_EQ(g->Rows(), g->FixedRows());
    Refresh();
    EXPECT_EQ(count->text(), "3");
    // The longest reasons the collection writes, one alone and three joined, and a whole date fit their
    // columns.
    for (const auto& [col, text] : {std::pair{1, QStringLiteral("未登记卡(该卡未入员工资料库)")},
                                    std::pair{1, QStringLiteral("卡号不正常-考勤日期非法-考勤时间非法")},
                                    std::pair{3, QStringLiteral("2026-03-08")}})
        EXPECT_GT(ui::TwipsToPixels(g->ColWidth(col)), g->fontMetrics().horizontalAdvance(text)) << col;
    EXPECT_EQ(GridRow(g, 1).mid(0, 11),
              (QStringList{"2026-03-09 10:00", "未登记卡(该卡未入员工资料库)", "FFFF0001", "2026-03-08",
                           "08:01", "", "", "", "0", "2", "二号门"}));
}

TEST_F(Lost, TypingAnIdFillsTheRowFromTheRegisterAndAnUnknownIdEmptiesIt) {
    ThreeRejected();
    Open();
    Refresh();
    // Any cell of a data row edits the employee id.
    DoubleClick(1, 2);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(g->Col(), 5);
    edit->setText("002");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    // The employee's card replaces the card the swipe carried.
    EXPECT_EQ(GridRow(g, 1).mid(2, 6), (QStringList{"A002", "2026-03-08", "08:01", "002", "李四", "二部"}));

    // Leaving the box with the id unchanged looks nothing up.
    g->SetTextMatrix(1, 6, "改过");
    DoubleClick(1, 5);
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(g->TextMatrix(1, 6), "改过");

    Assign(1, "999");
    EXPECT_EQ(GridRow(g, 1).mid(5, 3), (QStringList{"", "", ""}));
    EXPECT_TRUE(g->TextMatrix(1, 2).isEmpty());
    EXPECT_EQ(boxes.Count(), 1);  // the refresh question only
    // Nothing of it reached the database.
    EXPECT_EQ(Rows("select F_CardID,F_EmpID from T_TransLost order by F_ID").value(0), "FFFF0001|");

    // Up and Down move the row the box writes into.
    DoubleClick(1, 5);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(g->Row(), 3);
    edit->setText("001");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g->TextMatrix(3, 6), "张三");
    DoubleClick(2, 5);
    testsupport::SaveScreenshot(form.get(), "frmLost");
}

TEST_F(Lost, RefilingMovesTheRowToTheAcceptedSwipes) {
    ThreeRejected();
    Open();
    Refresh();
    // Without an employee: refused.
    g->SetRow(1);
    Button("BTN_SAVE");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("员工库中没有该员工！"));
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});

    // An id still in the box when the button is pressed counts.
    DoubleClick(1, 5);
    edit->setText("002");
    boxes.Clear();
    Button("BTN_SAVE");
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows(kSwipeSql), (QStringList{"2026-03-08|08:01|A002|2|二号门|002|李四|二部|0|1|0|1|0"}));
    EXPECT_EQ(Rows("select F_ErrMsg from T_TransLost order by F_ID"),
              (QStringList{"考勤日期非法", "考勤时间非法"}));
    EXPECT_EQ(count->text(), "2");
    EXPECT_EQ(GridColumn(g, 1), (QStringList{"考勤日期非法", "考勤时间非法"}));
}

// The row's employee was looked up when the id was typed: one another workstation renumbered since is
// refused at the re-filing, and the row stays rejected.
TEST_F(Lost, AnEmployeeRenumberedSinceTheIdWasTypedIsRefused) {
    ThreeRejected();
    Open();
    Refresh();
    Assign(1, "002");
    ASSERT_EQ(g->TextMatrix(1, 6), "李四");
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    other.Execute("update T_Emp set F_EmpID='092' where F_EmpID='002'");
    boxes.Clear();
    g->SetRow(1);
    Button("BTN_SAVE");
    EXPECT_EQ(Prompts(), QStringList{"员工库中没有该员工！"});
    EXPECT_EQ(testsupport::QueryRows(other, "select count(*) from T_Trans"), QStringList{"0"});
    EXPECT_EQ(testsupport::QueryRows(other, "select count(*) from T_TransLost"), QStringList{"3"});
    EXPECT_EQ(count->text(), "3");
}

// A swipe is filed only with a day that exists and a time of the day; the refusal names the cell and comes
// before anything is stored, and the row stays where it was.
TEST_F(Lost, ARowWithoutARealDateOrTimeIsNotFiled) {
    // Date and time of each rejected swipe, and what re-filing it says.
    const std::map<QString, QString> refused = {
        {"|08:02", "刷卡日期“”不是有效的日期（yyyy-mm-dd），不能转存！"},
        {"2026-13-45|08:02", "刷卡日期“2026-13-45”不是有效的日期（yyyy-mm-dd），不能转存！"},
        {"2026-02-29|08:02", "刷卡日期“2026-02-29”不是有效的日期（yyyy-mm-dd），不能转存！"},
        {"26-3-8|08:02", "刷卡日期“26-3-8”不是有效的日期（yyyy-mm-dd），不能转存！"},
        {"2026-03-08|", "刷卡时间“”不是有效的时间（hh:mm），不能转存！"},
        {"2026-03-08|25:99", "刷卡时间“25:99”不是有效的时间（hh:mm），不能转存！"},
        {"2026-03-08|8:5", "刷卡时间“8:5”不是有效的时间（hh:mm），不能转存！"},
    };
    for (const auto& [at, message] : refused)
        AddLost("考勤日期非法", "A002", at.section('|', 0, 0), at.section('|', 1, 1));
    Open();
    Refresh();
    const QStringList before = Rows("select F_ID,F_Date,F_Time from T_TransLost order by F_ID");
    ASSERT_EQ(g->Rows() - g->FixedRows(), static_cast<int>(refused.size()));
    for (int row = 1; row < g->Rows(); ++row) {
        const QString at = g->TextMatrix(row, 3) + "|" + g->TextMatrix(row, 4);
        SCOPED_TRACE(at.toStdString());
        Assign(row, "002");
        boxes.Clear();
        g->SetRow(row);
        Button("BTN_SAVE");
        EXPECT_EQ(Prompts(), QStringList{refused.at(at)});
        EXPECT_EQ(boxes.Last().title, QStringLiteral("异常刷卡记录"));
        EXPECT_FALSE(gConn->InTransaction());
    }
    EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
    EXPECT_EQ(Rows("select F_ID,F_Date,F_Time from T_TransLost order by F_ID"), before);
    EXPECT_EQ(g->Rows() - g->FixedRows(), static_cast<int>(refused.size()));
    EXPECT_EQ(count->text(), QString::number(refused.size()));
}

TEST_F(Lost, AFailedRefileLeavesNoAcceptedSwipe) {
    ThreeRejected();
    Open();
    Refresh();
    Assign(1, "001");
    Assign(3, "001");

    // The shift number does not fit a byte: nothing is stored.
    g->SetTextMatrix(3, 4, "08:03");
    g->SetTextMatrix(3, 8, "300");
    g->SetRow(3);
    boxes.Clear();
    Button("BTN_SAVE");
    EXPECT_EQ(Prompts(), QStringList{"保存未成功！\r\n\r\n班次“300”无法读取：溢出（F_Flag）"});
    EXPECT_EQ(boxes.Last().title, QStringLiteral("异常刷卡记录"));

    // The rejected row cannot be deleted: the insert is undone. Then the row is gone from the table
    // meanwhile (another workstation re-filed it): nothing is stored and the clerk is told.
    Db().ExecuteNative(
        QStringLiteral("CREATE TRIGGER T_Refuse BEFORE DELETE ON T_TransLost BEGIN "
                       "SELECT RAISE(ABORT, 'kept'); END"));
    const std::vector<std::pair<QString, QString>> failures = {
        {"该资料在被系统使用，不能删除！", "删除提示"},
        {"该记录已被转存或删除，请刷新。", "异常刷卡记录"}};
    for (const auto& [prompt, title] : failures) {
        SCOPED_TRACE(prompt.toStdString());
        if (title != QStringLiteral("删除提示")) {
            Db().ExecuteNative(QStringLiteral("DROP TRIGGER T_Refuse"));
            Db().Execute(QStringLiteral("delete from T_TransLost where F_ID=%1").arg(g->TextMatrix(1, 11)));
        }
        g->SetRow(1);
        boxes.Clear();
        // The refusal is shown with no transaction left open on the connection.
        bool openWhileShown = false;
        ui::MsgBoxHandler recorder;
        recorder = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
            openWhileShown = gConn->InTransaction();
            return recorder(call);
        });
        Button("BTN_SAVE");
        ui::SetMsgBoxHandler(recorder);
        EXPECT_FALSE(openWhileShown);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt, prompt);
        EXPECT_EQ(boxes.Last().title, title);
        EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
        EXPECT_EQ(g->Rows(), 4);
        EXPECT_FALSE(gConn->InTransaction());
    }
}

// Two employees whose numbers differ only by a blank at the end: a swipe stored under 'E06 ' is filed
// under 'E06 ' (also after its number's box was opened and left unchanged), and one whose number the clerk
// typed as 'E06' under 'E06' with that employee's card, name and department.
TEST_F(Lost, ARefiledSwipeKeepsItsEmployeeNumberAsStored) {
    AddEmp("E06", "郑一", "一部", "C06");
    AddEmp("E06 ", "孙八", "二部", "C68");
    for (const char* time : {"08:01", "08:02"})
        Db().Execute(
            QStringLiteral("insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,"
                           "F_Door,F_EmpID,F_Name,F_Dept) values('2026-03-09 10:00','考勤时间非法',"
                           "'C68','2026-03-08','%1','2','二号门','E06 ','孙八','二部')")
                .arg(QString::fromLatin1(time)));
    Open();
    Refresh();
    ASSERT_EQ(GridColumn(g, 5), (QStringList{"E06 ", "E06 "}));
    // Row 1: the box opened on the number and left with Enter; row 2: 'E06' typed over it.
    DoubleClick(1, 5);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Return);
    DoubleClick(2, 5);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "E06");
    QTest::keyClick(edit, Qt::Key_Return);
    boxes.Clear();
    for (int i = 0; i < 2; ++i) {
        g->SetRow(1);
        Button("BTN_SAVE");
    }
    EXPECT_EQ(Prompts(), QStringList{});
    ado::Connection other;
    other.Open(folder.DbPath(), testsupport::TestDbKey());
    EXPECT_EQ(testsupport::QueryRows(other,
                                     "select F_Time,F_EmpID,F_Name,F_Dept,F_CardID from T_Trans "
                                     "order by F_Time"),
              (QStringList{"08:01|E06 |孙八|二部|C68", "08:02|E06|郑一|一部|C06"}));
    EXPECT_EQ(testsupport::QueryRows(other, "select count(*) from T_TransLost"), QStringList{"0"});
}

TEST_F(Lost, DeletesTheSelectionOrEveryListedRow) {
    for (const bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "upward" : "downward");
        Db().Execute("delete from T_TransLost");
        ThreeRejected();
        AddLost("卡号为空", "", "2026-03-08", "08:04");
        Open();
        Refresh();
        const QStringList ids = GridColumn(g, 11);
        upward ? Select(g, 3, 2) : Select(g, 2, 3);
        boxes.Answer(ui::vbYes);
        Button("BTN_DEL");
        EXPECT_EQ(boxes.Last().prompt, QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?"));
        EXPECT_EQ(GridColumn(g, 11), (QStringList{ids[0], ids[3]}));
        EXPECT_EQ(count->text(), "2");
    }
    // Every listed row goes, a row filed after the listing stays.
    AddLost("卡号不正常", "ZZ", "2026-03-09", "07:00");
    boxes.Answer(ui::vbYes);
    Button("BTN_DELALL");
    EXPECT_EQ(boxes.Last().prompt, QStringLiteral("数据删除不能恢复，您真的删除当前所有的记录吗?"));
    EXPECT_EQ(g->Rows(), g->FixedRows());
    EXPECT_EQ(count->text(), "0");
    EXPECT_EQ(Rows("select F_ErrMsg from T_TransLost"), QStringList{"卡号不正常"});
}

}  // namespace

// A shift another program stored as a text ('x', '7x', ' 7x'), or beyond a byte: the list shows it as
// stored, and 转存 names it and files nothing, rather than the number it starts with or 0.
TEST_F(Lost, AShiftThatIsNoNumberIsNamedAndNotFiled) {
    for (const QString& flag : {QStringLiteral("x"), QStringLiteral("7x"), QStringLiteral("70000")}) {
        SCOPED_TRACE(flag.toStdString());
        Db().Execute("delete from T_TransLost");
        AddLost("未登记卡", "A001", "2026-03-08", "08:01");
        Db().Execute(QStringLiteral("update T_TransLost set F_Flag=%1").arg(ado::Quote(flag)));
        Open();
        Refresh();
        ASSERT_EQ(g->Rows(), 2);
        EXPECT_EQ(g->TextMatrix(1, 8), flag);
        Assign(1, "001");
        g->SetRow(1);
        boxes.Clear();
        Button("BTN_SAVE");
        const QString why = flag == "70000" ? "溢出" : "类型不匹配";
        EXPECT_EQ(Prompts(), QStringList{"保存未成功！\r\n\r\n班次“" + flag + "”无法读取：" + why + "（F_Flag）"});
        EXPECT_EQ(Rows("select count(*) from T_Trans"), QStringList{"0"});
        EXPECT_EQ(Rows("select F_Flag from T_TransLost"), QStringList{flag});
    }
}
