// What happens to collected records after the collection: a rejected swipe corrected in the rejected-swipe
// list, rows read before a line failed, and the upgrade of a database made before the record keys.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "CollectTest.h"
#include "Terminal.h"
#include "grid/FlexGrid.h"
#include "mkdb/MakeDatabase.h"
#include "registers/frmLost.h"
#include "support/Widgets.h"
#include "terminals/frmSKao.h"
#include "ui/MsgBox.h"

namespace {

using termsim::SwipeRecord;
using testsupport::requireChild;

class Refile : public CollectTest {
protected:
    void SetUp() override {
        CollectTest::SetUp();
        AddEmployee(QStringLiteral("1001"), QStringLiteral("王五"), QStringLiteral("生产部"),
                    QStringLiteral("8001"));
        AddEmployee(QStringLiteral("1002"), QStringLiteral("赵六"), QStringLiteral("生产部"),
                    QStringLiteral("8002"));
        other.Open(folder.DbPath(), testsupport::TestDbKey());
    }

    // The results of one collection from terminal 1 on COM1.
    std::vector<QString> Collect() {
        std::vector<QString> results;
        SwipeCollector run(Db(), QStringLiteral("管理员"), &view);
        EXPECT_TRUE(run.CollectFromTerminals({CollectTerminal{"1", "大门", 0, 0}}, &results));
        return results;
    }

    // Both swipe tables as a second connection reads them.
    QStringList Tables() {
        QStringList out = testsupport::QueryRows(
            other,
            QStringLiteral("select 'T',F_ID,F_CardID,F_Date,F_Time,F_DcuID,F_EmpID,F_Sent from T_Trans "
                           "order by F_ID"));
        out << testsupport::QueryRows(
            other, QStringLiteral("select 'L',F_ID,F_CardID,F_Date,F_Time,F_DcuID,F_ErrMsg,F_Sent from "
                                  "T_TransLost order by F_ID"));
        return out;
    }

    // The rejected-swipe list, opened and refreshed as the clerk does.
    void OpenList() {
        list = std::make_unique<frmLost>();
        list->show();
        g = requireChild<grid::FlexGrid>(list.get(), "msfGrid");
        edit = requireChild<QLineEdit>(list.get(), "txtEdit");
        boxes.Answer(ui::vbYes);
        testsupport::PressToolButton(list.get(), "BTN_REFRESH");
    }
    // The list's row of a card; -1 when none.
    int RowOfCard(const QString& card) {
        for (int r = g->FixedRows(); r < g->Rows(); ++r)
            if (g->TextMatrix(r, 2) == card) return r;
        return -1;
    }
    // Types the employee into the card's row (double-click, id, Enter) and clicks 转存当前记录.
    void Correct(const QString& card, const QString& empId) {
        const int row = RowOfCard(card);
        ASSERT_GE(row, g->FixedRows()) << card.toStdString();
        g->SetRow(row);
        const QPoint at = g->visualRect(g->model()->index(row - g->FixedRows(), 0)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(edit->isVisible());
        edit->setText(empId);
        QTest::keyClick(edit, Qt::Key_Return);
        boxes.Clear();
        testsupport::PressToolButton(list.get(), "BTN_SAVE");
    }

    // Makes the table as it was before the key column, with its other indexes and views.
    void WithoutKey(const QString& table) {
        ado::Command objects(Db(), QStringLiteral("select type,sql from sqlite_master where tbl_name=? or "
                                                  "(type='view' and sql like ?) order by type='table' desc"));
        objects.Bind(1, table).Bind(2, QStringLiteral("% FROM ") + table);
        QStringList again;
        for (const auto& row : objects.Rows()) {
            QString sql = row[1].toString();
            if (row[0].toString() == QLatin1String("table"))
                sql.remove(
                    QRegularExpression(QStringLiteral(",\\s*(--[^\\n]*\\n\\s*)*F_Sent TEXT DEFAULT ''")));
            if (!sql.contains(QLatin1String("F_Sent")) && !sql.isEmpty()) again << sql;
        }
        if (table == QLatin1String("T_Trans")) Db().ExecuteNative(QStringLiteral("DROP VIEW Q_Trans"));
        Db().ExecuteNative(QStringLiteral("DROP TABLE ") + table);
        for (const QString& sql : again) Db().ExecuteNative(sql);
    }

    // The swipe tables that have the key column.
    static QStringList Keyed(ado::Connection& conn) {
        QStringList out;
        for (const QString& table : {QStringLiteral("T_Trans"), QStringLiteral("T_TransLost")})
            for (const QString& column : testsupport::QueryRows(conn, "PRAGMA table_info(" + table + ")"))
                if (column.section(u'|', 1, 1) == QLatin1String("F_Sent")) out << table;
        return out;
    }

    RecordingView view;
    ado::Connection other;
    std::unique_ptr<frmLost> list;
    grid::FlexGrid* g = nullptr;
    QLineEdit* edit = nullptr;
};

// Unregistered cards among good records; the terminal misses its acknowledgement, so it sends them all
// again. Corrected and re-filed in the list, each record is known when it comes back, and a correction
// that names a swipe stored already adds no second one.
TEST_F(Refile, CorrectedRejectedSwipeIsADuplicateWhenTheTerminalSendsItAgain) {
    const std::vector<std::string> records = {
        SwipeRecord("8001", 2027, 1, 5, 8, 0), SwipeRecord("8002", 2027, 1, 5, 8, 5),
        SwipeRecord("9999", 2027, 1, 5, 8, 1), SwipeRecord("9998", 2027, 1, 5, 8, 1),
        SwipeRecord("9997", 2027, 1, 5, 8, 5), SwipeRecord("8001", 2027, 1, 5, 17, 30)};
    const std::size_t t = PutTerminal(1, 1, 0, records);
    Line(1).InjectFault(termsim::Fault::LoseRequest(), 1, 1, 0x2E);
    EXPECT_EQ(Collect(), std::vector<QString>{"共6条：读取6，入库3，拒收3，终端未确认采集结果"});
    EXPECT_EQ(Stored(1, t), 6u);

    OpenList();
    ASSERT_EQ(g->Rows() - g->FixedRows(), 3);
    // 9999 becomes employee 1001's swipe at 08:01: filed, the row leaves the list.
    Correct(QStringLiteral("9999"), QStringLiteral("1001"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(RowOfCard(QStringLiteral("9999")), -1);
    EXPECT_EQ(
        testsupport::QueryRows(other, QStringLiteral("select F_CardID,F_EmpID,F_Sent from T_Trans where "
                                                     "F_Time='08:01'")),
        QStringList{"8001|1001|9999\t2027-01-05\t08:01"});
    const int filed = Count(QStringLiteral("T_Trans"));

    // 9998 at the same minute, also given to 1001: that swipe is stored, as another record of the
    // terminal. Nothing is added and the row stays, keeping its record known.
    Correct(QStringLiteral("9998"), QStringLiteral("1001"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(
        boxes.Last().prompt,
        QStringLiteral("该刷卡记录（卡号8001，2027-01-05 08:01，考勤机1）已在刷卡记录中，不能重复转存！"));
    EXPECT_EQ(Count(QStringLiteral("T_Trans")), filed);
    EXPECT_EQ(Count(QStringLiteral("T_TransLost")), 2);

    // 9997 given to 1002 at 08:05, which 1002's own card swiped at that terminal: nothing is added, the
    // rejected row is taken off, and the stored swipe takes its key.
    Correct(QStringLiteral("9997"), QStringLiteral("1002"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().prompt,
              QStringLiteral("该刷卡记录（卡号8002，2027-01-05 08:05，考勤机1）已在刷卡记录中，不再重复转存；"
                             "已从异常刷卡记录中删除。"));
    EXPECT_EQ(RowOfCard(QStringLiteral("9997")), -1);
    EXPECT_EQ(Count(QStringLiteral("T_Trans")), filed);
    EXPECT_EQ(testsupport::QueryRows(other, QStringLiteral("select F_CardID,F_Sent from T_TransLost")),
              QStringList{"9998|9998\t2027-01-05\t08:01"});
    EXPECT_FALSE(Db().InTransaction());

    // The terminal sends the six again, twice: every one is a duplicate, nothing changes.
    const QStringList before = Tables();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // The terminal was cleared; the same records reach it again (a restored terminal).
            Line(1).WithTerminal(t, [&](termsim::TerminalState& s) {
                s.records = records;
                s.delivered = 0;
            });
        }
        EXPECT_EQ(Collect(), std::vector<QString>{"共6条：读取6，入库0，拒收0，重复6，已确认"});
        EXPECT_EQ(Tables(), before);
        EXPECT_EQ(Stored(1, t), 0u);
    }

    // The list, refreshed, holds the one row still rejected; filing it under 1001 is still refused.
    OpenList();
    ASSERT_EQ(g->Rows() - g->FixedRows(), 1);
    Correct(QStringLiteral("9998"), QStringLiteral("1001"));
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Tables(), before);
}

// The line is cut after half of 300 records. 重写数据库 files exactly the records read, once; a clean
// collection afterwards files the rest and finds the first half stored. The same when the terminal was
// emptied by hand and collected in between: the rows read before the cut are not cleared with the run's
// other rows.
TEST_F(Refile, RowsReadBeforeTheLineWasCutAreFiledOnceByTheRefiling) {
    for (const bool emptiedFirst : {false, true}) {
        SCOPED_TRACE(emptiedFirst ? "terminal emptied and collected before the refiling" : "refiled at once");
        Db().Execute(QStringLiteral("delete from T_Trans"));
        Db().Execute(QStringLiteral("delete from T_Collect"));
        lines.clear();
        std::vector<std::string> records;
        for (int i = 0; i < 300; ++i)
            records.push_back(SwipeRecord(i % 2 ? "8001" : "8002", 2027, 1, 1 + i / 24, i % 24, i % 60));
        const std::size_t t = PutTerminal(1, 1, 0, records);
        Line(1).InjectFault(termsim::Fault::Silence(), -1, 151, 0x21);  // from the 151st record on
        Line(1).InjectFault(termsim::Fault::Silence(), -1, 1, 0x22);
        Line(1).InjectFault(termsim::Fault::Silence(), -1, 1, 0x2E);
        EXPECT_EQ(Collect(), std::vector<QString>{"共300条：第151条读取出错，未入库，记录留在考勤机中"});
        EXPECT_EQ(Count(QStringLiteral("T_Trans")), 0);
        Line(1).ClearFaults();

        if (emptiedFirst) {
            Line(1).WithTerminal(t, [](termsim::TerminalState& s) {
                s.records.clear();
                s.delivered = 0;
            });
            EXPECT_EQ(Collect(), std::vector<QString>{"0"});
        }
        frmSKao form;
        QPushButton* refile = requireChild<QPushButton>(&form, QStringLiteral("Command1"));
        boxes.Clear();
        boxes.Answer(ui::vbYes);
        QTest::mouseClick(refile, Qt::LeftButton);
        EXPECT_EQ(boxes.Count(), 1);  // the warning only
        const QString readRows = QStringLiteral(
            "select count(*), count(distinct F_CardID||F_Date||F_Time), "
            "min(F_Date||F_Time), max(F_Date||F_Time) from T_Trans");
        const QStringList firstHalf = testsupport::QueryRows(other, readRows);
        EXPECT_EQ(firstHalf, QStringList{"150|150|2027-01-0100:00|2027-01-0705:29"});
        // Refiled again: nothing left to file.
        boxes.Answer(ui::vbYes);
        QTest::mouseClick(refile, Qt::LeftButton);
        EXPECT_EQ(boxes.Last().prompt, QStringLiteral("无数据或写数据出错！"));
        EXPECT_EQ(testsupport::QueryRows(other, readRows), firstHalf);

        if (emptiedFirst) continue;
        // The terminal kept every record: the clean collection files the other 150.
        EXPECT_EQ(Collect(), std::vector<QString>{"共300条：读取300，入库150，拒收0，重复150，已确认"});
        EXPECT_EQ(testsupport::QueryRows(other, readRows),
                  QStringList{"300|300|2027-01-0100:00|2027-01-1311:59"});
        EXPECT_EQ(Stored(1, t), 0u);
    }
}

// Adding the key columns to a database made before them and keying the rejected swipes it holds is one
// step: when the keying fails, the database stays as it was (no column without its keys); the next
// filing upgrades it whole. A database whose earlier upgrade left the column without keys gets them too.
TEST_F(Refile, UpgradeThatFailsHalfWayIsDoneWholeTheNextTime) {
    for (const bool columnAlready : {false, true}) {
        SCOPED_TRACE(columnAlready ? "column there, keys missing" : "no column");
        Db().Execute(QStringLiteral("delete from T_TransLost"));
        for (const QString& table : Keyed(Db())) WithoutKey(table);
        // Rejected swipes filed by an earlier version: nothing emptied, an empty card, an emptied date.
        Db().Execute(QStringLiteral(
            "insert into T_TransLost(F_LoadDate,F_ErrMsg,F_CardID,F_Date,F_Time,F_DcuID,F_Door) values"
            "('2027-01-05 09:00','未登记卡(该卡未入员工资料库) ','999','2027-01-05','08:01','1','大门'),"
            "('2027-01-05 09:00','卡号为空','','2027-01-05','08:02','1','大门'),"
            "('2027-01-05 09:00','考勤日期非法','8001','','08:03','1','大门')"));
        // The program takes such a database for its own (a backup of it restores).
        const mkdb::SchemaCheck earlier = mkdb::CheckSchema(Db());
        EXPECT_TRUE(earlier.Ours()) << earlier.foreign.join(u' ').toStdString()
                                    << earlier.missing.join(u' ').toStdString();
        if (columnAlready)
            Db().ExecuteNative(QStringLiteral("ALTER TABLE T_TransLost ADD COLUMN F_Sent TEXT DEFAULT ''"));
        // The keying fails (a read-only moment, a disk error: here a trigger that refuses it).
        Db().ExecuteNative(
            QStringLiteral("CREATE TRIGGER T_NoKeys BEFORE UPDATE ON T_TransLost BEGIN "
                           "SELECT RAISE(ABORT, 'disk I/O error'); END"));
        Stage(QStringLiteral("8001"), QStringLiteral("2027-01-05"), QStringLiteral("08:04"),
              QStringLiteral("1"), QStringLiteral("大门"));
        {
            SwipeCollector failing(Db(), QStringLiteral("管理员"), &view);
            EXPECT_FALSE(failing.ProcessCollected());
        }
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Keyed(other), columnAlready ? QStringList{"T_TransLost"} : QStringList{});
        EXPECT_EQ(Count(QStringLiteral("T_Trans")), 0);

        Db().ExecuteNative(QStringLiteral("DROP TRIGGER T_NoKeys"));
        FilingCounts counts;
        SwipeCollector upgrading(Db(), QStringLiteral("管理员"), &view);
        ASSERT_TRUE(upgrading.ProcessCollected(&counts));
        EXPECT_EQ(counts.accepted, 1);
        EXPECT_EQ(Keyed(other), (QStringList{"T_Trans", "T_TransLost"}));
        EXPECT_EQ(
            testsupport::QueryRows(other, QStringLiteral("select F_Sent from T_TransLost order by F_ID")),
            (QStringList{"999 \t2027-01-05\t08:01", "    \t2027-01-05\t08:02", ""}));
    }
    // The terminal sends the two keyed records again: both are known.
    PutTerminal(1, 1, 0, {SwipeRecord("999", 2027, 1, 5, 8, 1), SwipeRecord("", 2027, 1, 5, 8, 2)});
    EXPECT_EQ(Collect(), std::vector<QString>{"共2条：读取2，入库0，拒收0，重复2，已确认"});
}

}  // namespace
