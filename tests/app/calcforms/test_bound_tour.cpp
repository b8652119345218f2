// A tour of the program's work, watched at the database engine: every statement that reads or writes rows
// reaches SQLite with its values bound, none inside its text, whoever wrote the statement; only the
// program's marked constants stay there.
#include <QLineEdit>
#include <QPushButton>

#include "CalcFormsTest.h"
#include "calc/engine/DailyRun.h"
#include "calc/engine/MonthlyRun.h"
#include "core/clsEmp.h"
#include "records/clsRpt.h"
#include "records/clsSJ.h"
#include "shell/frmSql.h"
#include "support/PreparedTexts.h"

namespace calcforms {
namespace {

using BoundTour = ListWindowsTest;

// The condition list's field with that caption, clicked as the user does.
void ClickField(grid::FlexGrid* fields, const QString& caption) {
    for (int r = 0; r < fields->Rows(); ++r) {
        if (fields->TextMatrix(r, 0) != caption) continue;
        const QModelIndex index = fields->Model()->index(fields->Model()->ToViewRow(r), 0);
        fields->scrollTo(index);
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, Qt::NoModifier, fields->visualRect(index).center());
        return;
    }
    ADD_FAILURE() << caption.toStdString();
}

TEST_F(BoundTour, NoValueReachesTheDatabaseInAStatementsText) {
    Exec("insert into T_Shift (F_Name, F_Use1, F_In1_H, F_Out1_H) values ('白班', 1, 8, 17)");
    QStringList days, shifts;
    for (int d = 1; d <= 31; ++d) days << QStringLiteral("F_D%1").arg(d), shifts << "'白班'";
    Exec("insert into T_Roster (ROSTER_NUM, FSCL_MONTH, ROST_TYPE, DEPT_ID, EMP_ID, ROST_CODE, " + days.join(',') +
         ") values (1, '200403', '1', 0, '', 0, " + shifts.join(',') + ")");
    Exec("insert into T_Trans (F_ID, F_EmpID, F_Date, F_Time) values (1, '001', '2004-03-01', '07:55'), "
         "(2, '001', '2004-03-01', '17:05'), (3, 'E''9', '2004-03-02', '07:50')");
    const QString name = QStringLiteral("O'Neil") + QChar(0) + QStringLiteral("部");
    testsupport::PreparedTexts prepared(*gConn);
    QString err;

    // An employee saved with a quote and a NUL in his name, then modified.
    clsEmp emp;
    emp.HConnect(gConn.get());
    emp.FEmpID("E'9");
    emp.FName(name);
    emp.FDept("生产部");
    emp.FIsKQ(1);
    ASSERT_EQ(emp.Add(err, 0), DB_ADDOK) << err.toStdString();
    clsEmp stored;
    stored.HConnect(gConn.get());
    stored.FKey("E'9");
    ASSERT_EQ(stored.DoSearch(err, 0), DB_SELOK) << err.toStdString();
    EXPECT_EQ(stored.FName(), name);
    stored.FNote("it's him");
    ASSERT_EQ(stored.Update(err, 0), DB_UPDOK) << err.toStdString();

    // A leave entered for him and modified.
    clsSJ leave;
    leave.HConnect(gConn.get());
    int64_t id = 0;
    QString msg;
    ASSERT_EQ(leave.GetMaxID(id, msg), DB_OK) << msg.toStdString();
    leave.FID(id);
    leave.FEmpID("E'9");
    leave.FDateFr("2004-03-03");
    leave.FTimeFr("08:00");
    leave.FDateTo("2004-03-04");
    leave.FTimeTo("17:00");
    leave.FReason("O'Neil's");
    leave.FRatify("李四");
    leave.FHour(16);
    ASSERT_EQ(leave.Add(err, 0), DB_ADDOK) << err.toStdString();
    clsSJ entered;
    entered.HConnect(gConn.get());
    entered.FID(id);
    ASSERT_EQ(entered.DoSearch(err, 0), DB_SELOK) << err.toStdString();
    entered.FReason("家里有事");
    ASSERT_EQ(entered.Update(err, 0), DB_UPDOK) << err.toStdString();

    // A search in the find window for a name with a quote.
    {
        frmSql dlg;
        dlg.QueryKind = QK_SJ;
        dlg.show();
        dlg.activateWindow();
        (void)QTest::qWaitForWindowActive(&dlg);
        ClickField(testsupport::requireChild<grid::FlexGrid>(&dlg, "msfConItem"), "员工姓名");
        auto* text = testsupport::requireChild<QLineEdit>(&dlg, "txtChar");
        QTest::mouseClick(text, Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, "O'N");
        QTest::keyClick(text, Qt::Key_Return);
        testsupport::requireChild<QPushButton>(&dlg, "cmdExecute")->click();
        ASSERT_TRUE(dlg.IsExecuted);
        grid::FlexGrid found;
        found.SetRows(1);
        found.SetFixedRows(1);
        found.SetCols(11);
        int32_t count = -1;
        dlg.ExecSql(&found, count);
        EXPECT_EQ(count, 1);
    }

    // The daily and the monthly run, and the daily records' list refreshed.
    EXPECT_TRUE(DailyRun(*gConn, CalcSettings{}).Run("2004-03-01", "2004-03-31", CalcScope{}).Ok);
    EXPECT_TRUE(MonthlyRun(*gConn, CalcSettings{}).Run(2004, 3, CalcScope{}).Ok);
    kq = new frmKQ;
    kq->show();
    boxes.Answer(ui::vbYes);
    Click(kq, "BTN_REFRESH");
    EXPECT_NE(Count(kq), "0");

    // A clearing of the month.
    clsRpt rpt;
    rpt.HConnect(gConn.get());
    ASSERT_TRUE(rpt.ClearWorkData("2004-03-01", "2004-03-31"));

    // His name as saved, seen on another connection; the leave and the month's rows cleared.
    EXPECT_EQ(testsupport::QueryRows(conn, "select hex(F_Name), F_Note from T_Emp where F_EmpID='E''9'"),
              QStringList{QString::fromLatin1(name.toUtf8().toHex().toUpper()) + "|it's him"});
    EXPECT_EQ(testsupport::QueryRows(conn, "select count(*) from T_SJ"), QStringList{"0"});

    QStringList withValues;
    int rowStatements = 0;
    for (const QString& t : prepared.Texts()) {
        if (!testsupport::ReadsOrWritesRows(t)) continue;
        ++rowStatements;
        if (!testsupport::UnmarkedLiterals(t).isEmpty()) withValues << t;
    }
    withValues.removeDuplicates();
    EXPECT_TRUE(withValues.isEmpty()) << withValues.join("\n\n").toStdString();
    // The tour went through every part: the employee, the leave, the find window, the runs, the list, the
    // clearing.
    for (const char* part : {"T_Emp", "T_SJ", "T_KQ", "T_MTJ", "T_Trans", "T_Collect"}) {
        bool seen = false;
        for (const QString& t : prepared.Texts()) seen = seen || t.contains(QLatin1String(part), Qt::CaseInsensitive);
        EXPECT_TRUE(seen) << part;
    }
    EXPECT_GT(rowStatements, 50);
}

}  // namespace
}  // namespace calcforms
