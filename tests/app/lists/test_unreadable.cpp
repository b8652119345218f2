// A stored value a record class cannot read (a text in a number column, 70000 in a 16-bit one), written by
// another program: the reader empties that column, keeps the rest of the row its own, and notes the
// failure on the connection; the lists show every row and name the unreadable one, or show each row's cells
// as stored.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "ListTest.h"
#include "ado/Error.h"
#include "core/clsEmp.h"
#include "core/clsHoliday.h"
#include "core/clsShift.h"
#include "core/clsUser.h"
#include "records/clsBJ.h"
#include "records/clsJB.h"
#include "records/clsKQ.h"
#include "records/clsMTJ.h"
#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmShf.h"
#include "shell/frmUser.h"
#include "shell/modSearch.h"
#include "support/ModalWatch.h"
#include "support/Widgets.h"

using testsupport::requireChild;

namespace {

// One record class: three rows A, B, C in reading order, told apart by a text column; B gets a value the
// class cannot read in `column`, and `later` is a column the class reads after it.
struct Case {
    const char* kind;
    std::function<std::unique_ptr<clsRecord>()> make;
    QStringList seed;
    QString spoil;  // the statement another program runs on B
    QString column;
    int error;
    std::function<QString(clsRecord&)> identity, later;
    QStringList expected;  // "identity|later|read whole" for A, B, C
    eQUERY_KIND list = QK_BJ;
    bool listed = false;  // shown by SearchToGrid of `list`
};

template <class R>
std::function<QString(clsRecord&)> Get(QString (*f)(R&)) {
    return [f](clsRecord& r) { return f(static_cast<R&>(r)); };
}

const QString kEmps =
    "insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_Tel) values"
    "('E01','张三','生产部',1,'111'),('E02','李四','生产部',1,'222'),('E03','王五','生产部',1,'333')";

std::vector<Case> Cases() {
    return {
        {"employee",
         [] { return std::make_unique<clsEmp>(); },
         {kEmps},
         "update T_Emp set F_IsKQ='x' where F_EmpID='E02'",
         "F_IsKQ",
         ado::hr::TypeMismatch,
         Get<clsEmp>([](clsEmp& r) { return r.FEmpID(); }),
         Get<clsEmp>([](clsEmp& r) { return r.FTel(); }),
         {"E01|111|1", "E02|222|0", "E03|333|1"}},
        {"holiday",
         [] { return std::make_unique<clsHoliday>(); },
         {"insert into T_Holiday(F_ID,F_Name,F_DateFr,F_DateTo) values(1,'元旦','2024-01-01','2024-01-01'),"
          "(2,'春节','2024-02-10','2024-02-17'),(3,'清明','2024-04-04','2024-04-06')"},
         "update T_Holiday set F_ID=70000 where F_ID=2",
         "F_ID",
         ado::hr::Overflow,
         Get<clsHoliday>([](clsHoliday& r) { return r.FName(); }),
         Get<clsHoliday>([](clsHoliday& r) { return r.FDateTo(); }),
         // 70000 now sorts last.
         {"元旦|2024-01-01|1", "清明|2024-04-06|1", "春节|2024-02-17|0"}},
        {"shift",
         [] { return std::make_unique<clsShift>(); },
         {"insert into T_Shift(F_Name,F_Type,F_LimitCD,F_In1_H) values('A班','白',5,7),('B班','中',5,15),"
          "('C班','夜',5,23)"},
         "update T_Shift set F_LimitCD=70000 where F_Name='B班'",
         "F_LimitCD",
         ado::hr::Overflow,
         Get<clsShift>([](clsShift& r) { return r.FName(); }),
         Get<clsShift>([](clsShift& r) { return QString::number(r.FIn1_H()); }),
         {"A班|7|1", "B班|15|0", "C班|23|1"}},
        {"user",
         [] { return std::make_unique<clsUser>(); },
         {"delete from T_User",  // the administrator the new database holds
          "insert into T_User(F_ID,F_UserID,F_Name,F_Pwd,F_Right) "
          "values(11,'a1','甲','',''),"
          "(12,'b2','乙','',''),(13,'c3','丙','','')"},
         "update T_User set F_ID=70000 where F_UserID='b2'",
         "F_ID",
         ado::hr::Overflow,
         Get<clsUser>([](clsUser& r) { return r.FUserID(); }),
         Get<clsUser>([](clsUser& r) { return r.FName(); }),
         {"a1|甲|1", "b2|乙|0", "c3|丙|1"}},
        {"leave",
         [] { return std::make_unique<clsBJ>(); },
         {kEmps,
          "insert into T_BJ(F_ID,F_EmpID,F_DateFr,F_DateTo,F_Reason,F_Hour) values"
          "(1,'E01','2024-03-01','2024-03-01','甲因',8),(2,'E02','2024-03-02','2024-03-02','乙因',8),"
          "(3,'E03','2024-03-03','2024-03-03','丙因',8)"},
         "update T_BJ set F_Hour=70000 where F_ID=2",
         "F_Hour",
         ado::hr::Overflow,
         Get<clsBJ>([](clsBJ& r) { return r.FEmpID(); }),
         Get<clsBJ>([](clsBJ& r) { return r.FEmpName(); }),
         {"E01|张三|1", "E02|李四|0", "E03|王五|1"},
         QK_BJ,
         true},
        {"overtime",
         [] { return std::make_unique<clsJB>(); },
         {kEmps,
          "insert into T_JB(F_ID,F_EmpID,F_DateFr,F_DateTo,F_Reason,F_JBHours) values"
          "(1,'E01','2024-03-01','2024-03-01','甲因',2),(2,'E02','2024-03-02','2024-03-02','乙因',2),"
          "(3,'E03','2024-03-03','2024-03-03','丙因',2)"},
         "update T_JB set F_JBHours=70000 where F_ID=2",
         "F_JBHours",
         ado::hr::Overflow,
         Get<clsJB>([](clsJB& r) { return r.FEmpID(); }),
         Get<clsJB>([](clsJB& r) { return r.FReason(); }),
         {"E01|甲因|1", "E02|乙因|0", "E03|丙因|1"},
         QK_JB,
         true},
        {"daily record",
         [] { return std::make_unique<clsKQ>(); },
         {"insert into T_KQ(F_ID,F_EmpID,F_Name,F_Date,F_CDMinute,F_Note) values"
          "(1,'E01','张三','2024-03-01',1,'甲注'),(2,'E02','李四','2024-03-01',2,'乙注'),"
          "(3,'E03','王五','2024-03-01',3,'丙注')"},
         "update T_KQ set F_CDMinute=70000 where F_ID=2",
         "F_CDMinute",
         ado::hr::Overflow,
         Get<clsKQ>([](clsKQ& r) { return r.FEmpID(); }),
         Get<clsKQ>([](clsKQ& r) { return r.FNote(); }),
         {"E01|甲注|1", "E02|乙注|0", "E03|丙注|1"},
         QK_KQ,
         true},
        {"monthly row",
         [] { return std::make_unique<clsMTJ>(); },
         {"insert into T_MTJ(F_ID,F_Year,F_Month,F_EmpID,F_Name,F_Note) values"
          "(1,2024,3,'E01','张三','甲注'),(2,2024,3,'E02','李四','乙注'),(3,2024,3,'E03','王五','丙注')"},
         "update T_MTJ set F_Year=70000 where F_ID=2",
         "F_Year",
         ado::hr::Overflow,
         Get<clsMTJ>([](clsMTJ& r) { return r.FEmpID(); }),
         Get<clsMTJ>([](clsMTJ& r) { return r.FNote(); }),
         {"E01|甲注|1", "E02|乙注|0", "E03|丙注|1"},
         QK_MTJ,
         true},
    };
}

class Unreadable : public ListTest {
protected:
    QStringList Walk(clsRecord& rec, const Case& c, eDB_RESULT& first) {
        QString err;
        first = rec.DoSearch(err, -1);
        QStringList rows;
        if (!rec.RowFound(first)) return rows;
        while (!rec.ISEOF()) {
            rows << c.identity(rec) + "|" + c.later(rec) + "|" + (rec.RowRead() ? "1" : "0");
            if (!rec.RowRead()) {
                EXPECT_TRUE(rec.RowError().contains(c.column)) << rec.RowError().toStdString();
            }
            rec.MoveNext();
        }
        return rows;
    }
};

// Every record class's reader over a row it cannot read whole: that row comes with its own values (the
// unreadable column empty), the rows around it whole, and the connection knows of the failure.
TEST_F(Unreadable, ReadersNeverHandOnAnotherRowsValues) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.kind);
        for (const QString& s : c.seed) conn.Execute(s);
        Other(c.spoil);
        std::unique_ptr<clsRecord> rec = c.make();
        rec->HConnect(&conn);
        const quint64 before = conn.ErrorCount();
        eDB_RESULT first = DB_FAIL;
        EXPECT_EQ(Walk(*rec, c, first), c.expected);
        EXPECT_EQ(first, DB_SELOK);
        EXPECT_EQ(conn.ErrorCount(), before + 1);
        EXPECT_EQ(conn.LastError().Number, c.error);

        // A gone: the search now starts at the second row (B, except for the holiday whose unreadable
        // key sorts last). On B it says so and still stands on him, holding none of the row read before
        // (the same object last held C's values).
        conn.Execute(QStringLiteral("delete from %1 where rowid=(select min(rowid) from %1)")
                         .arg(c.spoil.section(' ', 1, 1)));
        EXPECT_EQ(Walk(*rec, c, first), c.expected.mid(1));
        EXPECT_EQ(first, c.expected[1].endsWith("|0") ? DB_SELERR : DB_SELOK);
        EXPECT_EQ(conn.ErrorCount(), before + 2);
        Other("delete from " + c.spoil.section(' ', 1, 1));
        conn.Execute("delete from T_Emp");
    }
}

// The lists show each row's cells as stored, under its own key: the value a reader cannot convert is shown
// as it stands, the rows around it as theirs.
TEST_F(Unreadable, RegisterAndDayListsShowEachRowAsStored) {
    for (const Case& c : Cases()) {
        if (!c.listed) continue;
        SCOPED_TRACE(c.kind);
        for (const QString& s : c.seed) conn.Execute(s);
        Other(c.spoil);
        grid::FlexGrid grid;
        grid.SetCols(40);
        grid.SetRows(1);
        grid.SetFixedRows(1);
        int32_t count = 0;
        ASSERT_TRUE(SearchToGrid(c.list, " 1=1 ", &grid, count));
        ASSERT_EQ(count, 3);
        EXPECT_EQ(boxes.Count(), 0);
        const QString table = c.spoil.section(' ', 1, 1);
        // Every row's employee with that row's own later column and the bad value as stored.
        const QStringList stored =
            Rows(QStringLiteral("select F_EmpID, %1 from %2 order by F_ID").arg(c.column, table));
        ASSERT_EQ(stored.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString id = stored[i].section('|', 0, 0), value = stored[i].section('|', 1);
            const QString later = c.expected[i].section('|', 1, 1);
            int found = 0;
            for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
                QStringList cells;
                for (int col = 0; col < grid.Cols(); ++col) cells << grid.TextMatrix(r, col);
                if (!cells.contains(id)) continue;
                ++found;
                EXPECT_TRUE(cells.contains(later)) << cells.join('|').toStdString();
                EXPECT_TRUE(cells.contains(value))
                    << value.toStdString() << " " << cells.join('|').toStdString();
            }
            EXPECT_EQ(found, 1) << id.toStdString();
        }
        EXPECT_TRUE(stored[1].endsWith("|70000")) << stored[1].toStdString();
        Other("delete from " + table);
        conn.Execute("delete from T_Emp");
    }
}

// The reference lists read through the record classes: a refresh meeting a row it cannot read whole lists
// every row (that one with what could be read) and names it by its key and column; a list without a
// refresh button does so when it is opened again.
TEST_F(Unreadable, ReferenceListsShowEveryRowAndNameTheUnreadableOne) {
    struct ListCase {
        const char* kind;
        std::function<std::unique_ptr<QWidget>()> make;
        bool refreshes;
        QString named;  // the unreadable row as the message names it
        int keyCol;     // a column that tells the rows apart
    } lists[] = {
        {"employee", [] { return std::make_unique<frmEmp>(); }, true, "E02：类型不匹配（F_IsKQ）", 0},
        {"holiday", [] { return std::make_unique<frmHol>(); }, true, "春节：溢出（F_ID）", 1},
        {"shift", [] { return std::make_unique<frmShf>(); }, false, "B班：溢出（F_LimitCD）", 0},
    };
    const std::vector<Case> cases = Cases();
    for (const ListCase& l : lists) {
        SCOPED_TRACE(l.kind);
        const Case& c = *std::find_if(cases.begin(), cases.end(),
                                      [&](const Case& k) { return QByteArray(k.kind) == l.kind; });
        for (const QString& s : c.seed) conn.Execute(s);
        std::unique_ptr<QWidget> list = l.make();
        list->resize(900, 520);
        list->show();
        auto* grid = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        const QStringList shown = GridRows(grid, grid->Cols());
        ASSERT_EQ(shown.size(), 3);
        Other(c.spoil);
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        if (l.refreshes) {
            testsupport::PressToolButton(list.get(), "BTN_REFRESH");
        } else {
            list.reset();
            list = l.make();
            list->show();
            grid = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        }
        // Every row, each under its own key, and the rows around the unreadable one as they were.
        const QStringList now = GridRows(grid, grid->Cols());
        ASSERT_EQ(now.size(), 3);
        QStringList keysBefore, keysNow;
        for (const QString& r : shown) keysBefore << r.section('|', l.keyCol, l.keyCol);
        for (const QString& r : now) keysNow << r.section('|', l.keyCol, l.keyCol);
        keysBefore.sort();
        keysNow.sort();
        EXPECT_EQ(keysNow, keysBefore);
        for (const QString& r : now) {
            if (!r.contains(l.named.section(QStringLiteral("："), 0, 0))) {
                EXPECT_TRUE(shown.contains(r)) << r.toStdString();
            }
        }
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().prompt,
                  QStringLiteral("读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\n") +
                      l.named + QStringLiteral("\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。"));
        list.reset();
        Other("delete from " + c.spoil.section(' ', 1, 1));
        conn.Execute("delete from T_Emp");
    }
}

// The accounts window: an account whose number cannot be read is listed with its number as stored and
// told; its rights and password are not opened (they would be another account's), it deletes alone, and
// the account numbered 0 stays as it was.
TEST_F(Unreadable, TheAccountsWindowListsAnAccountWhoseNumberCannotBeReadAndDeletesIt) {
    gUserName = "管理员";
    const Case c = Cases()[3];
    for (const QString& s : c.seed) conn.Execute(s);
    conn.Execute("update T_User set F_ID=0,F_Pwd='p0',F_Right='r0' where F_UserID='a1'");
    Other(c.spoil);
    frmUser list;
    list.show();
    auto* tree = requireChild<QTreeWidget>(&list, "tvwList");
    // Each node with the account number it stands for.
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        nodes << tree->topLevelItem(i)->text(0) + "#" +
                     tree->topLevelItem(i)->data(0, Qt::UserRole + 2).toString();
    EXPECT_EQ(nodes, (QStringList{"a1(甲)#0", "b2(乙)#70000", "c3(丙)#13"}));
    EXPECT_EQ(
        Prompts(),
        QStringList{"读取数据未成功！\r\n\r\n以下记录有数据无法读取，其余记录已全部列出：\r\nb2：溢出（F_ID）"
                    "\r\n\r\n可打开该记录更正无法读取的数据，或删除该记录。"});
    const QString sql = "select F_ID,F_UserID,F_Pwd,F_Right from T_User order by F_UserID";
    const QStringList before = testsupport::QueryRows(conn, sql);

    QTreeWidgetItem* b2 = tree->topLevelItem(1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(b2).center());
    ASSERT_TRUE(b2->isSelected());
    const QString told =
        "读取数据未成功！\r\n\r\n该记录的编号“70000”无法读取：溢出（F_ID）\r\n\r\n"
        "该记录不能修改，可删除该记录。";
    for (const char* action : {"cmdRight", "cmdClear", "cmdChange"}) {
        SCOPED_TRACE(action);
        boxes.Clear();
        testsupport::ModalWatch watch;
        QTest::mouseClick(requireChild<QPushButton>(&list, action), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(watch.opened, QStringList{});
        EXPECT_EQ(Prompts(), QStringList{told});
        EXPECT_EQ(testsupport::QueryRows(conn, sql), before);
    }
    boxes.Clear();
    boxes.Answer(ui::vbYes);
    QTest::mouseClick(requireChild<QPushButton>(&list, "cmdDel"), Qt::LeftButton);
    EXPECT_EQ(Prompts(), QStringList{"您真的要删除用户b2(乙)吗?"});
    EXPECT_EQ(testsupport::QueryRows(conn, sql), (QStringList{before[0], before[2]}));
    EXPECT_EQ(tree->topLevelItemCount(), 2);
}

}  // namespace
