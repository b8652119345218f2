#pragma once

// The calculation fixture's company with a row in every table the program reads, the program's globals
// pointing at it, message boxes recorded; each odd value is stored into a fresh copy of that database.
#include <QFile>

#include "CalcFixture.h"
#include "reference/frmIList.h"
#include "registers/frmJiaQi.h"
#include "roster/modRoster.h"
#include "shell/modForms.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TestFolder.h"

class StoredValuesTest : public calctest::CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        ResetGlobals();
        SetAppPath(folder->Root());
        gConn = std::shared_ptr<ado::Connection>(&conn, [](ado::Connection*) {});
        gDoubleCrLf = QStringLiteral("\r\n\r\n");
        // Rows the company has none of, with Latin letters where a name may have a case twin.
        Exec("INSERT INTO T_BCType (F_ID, F_Name, F_Note) VALUES (1, 'Day班', 'A')");
        Exec(
            "INSERT INTO T_Holiday (F_ID, F_Name, F_DateFr, F_DateTo) VALUES (1, 'May节', '2004-05-01', "
            "'2004-05-03')");
        Exec("INSERT INTO T_PBSet (F_Name, F_Type, F_D1, F_D2) VALUES ('P月', '月', '白班', '公休')");
        Exec(
            "INSERT INTO T_KQJ (F_Name, F_Address, F_State, F_Comm, F_CommSpeed) VALUES ('Gate一', '1', "
            "'OK', 1, 3)");
        Exec(
            "INSERT INTO T_TransLost (F_ID, F_LoadDate, F_ErrMsg, F_CardID, F_Date, F_Time, F_EmpID, F_Name, "
            "F_Dept, F_Flag, F_DcuID, F_Door) VALUES (1, '2004-03-02 10:00', '未登记卡', 'C07', "
            "'2004-03-02', "
            "'08:01', 'E01', '张三', '生产部', 1, '1', 'Gate一')");
        Exec(
            "INSERT INTO T_Log (F_Date, F_Time, F_RecCnt, F_Operator, F_Note) VALUES ('2004-03-02', "
            "'10:00:00', 12, 'Admin', 'Collect')");
        Exec("UPDATE T_Emp SET F_CardID='C01', F_Sex='M', F_Note='Lead' WHERE F_EmpID='E01'");
        // A roster of the month the roster list shows first (the runs compute March 2004).
        Roster(9, roster::CurrentMonthText(), "4", 0, "E07", 0, {{1, "白班"}, {2, "公休"}});
        // Daily and monthly rows, as the lists and the card show them.
        EXPECT_TRUE(MakeDailyRun().Run("2004-03-01", "2004-03-14", CalcScope{}).Ok);
        EXPECT_TRUE(MakeMonthlyRun().Run(2004, 3, CalcScope{}).Ok);
        clean = folder->Path("clean.mdb");
        conn.Close();
        EXPECT_TRUE(QFile::copy(folder->DbPath(), clean));
        conn.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    void TearDown() override {
        ResetGlobals();
        SetAppPath(QString());
        CalcTest::TearDown();
    }
    // The database as SetUp left it.
    void Restore() {
        conn.Close();
        QFile::remove(folder->DbPath());
        ASSERT_TRUE(QFile::copy(clean, folder->DbPath()));
        conn.Open(folder->DbPath(), testsupport::TestDbKey());
    }
    QStringList Prompts() const {
        QStringList out;
        for (const ui::MsgBoxCall& c : boxes.Calls()) out << c.prompt;
        return out;
    }

    QString clean;
    testsupport::MsgBoxRecorder boxes;
};

// The lists both the list and the editor rows open: a leave register of one kind, a code list.
inline QWidget* Leave(int kind) {
    auto* l = new frmJiaQi;
    l->setProperty("LeaveKind", kind);
    return l;
}

inline QWidget* Items(int table) {
    auto* l = new frmIList;
    forms::SetMembers(l, {{"IsEditMode", true}, {"TableIndex", table}});
    return l;
}
