/*
 * Fills the test database for the calculation tests and reads the results back. SetUp runs every
 * insert inside one transaction, using Shift, Roster, Swipes and Leave to turn compact arguments
 * into INSERT statements with text quoted by Q. MakeDailyRun and MakeMonthlyRun build runs on the
 * fixture's connection with default CalcSettings and a chosen path. KQRows turns T_KQ into KQRow
 * values keyed by employee and date, while Text, KQTable and MTJTable render rows as strings so
 * whole results compare as text.
 */
#include "CalcFixture.h"

#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "vbrt/Vb.h"

namespace calctest {

namespace {

// Wraps ado::Quote so every text value put into the SQL below is written as a quoted literal.
QString Q(const QString& v) {
    return ado::Quote(v);
}

}  // namespace

// Writes one line per row, separated by single spaces: type, the eight times joined by '|' (empty
// times leave adjacent bars), the counts, then the three hours with seven significant digits. With
// that format 8 prints as "8" and 7.5 as "7.5"; shift and note come last.
QString Text(const KQRow& r) {
    QStringList times(r.times.begin(), r.times.end());
    return QStringList{r.type,
                       times.join(QLatin1Char('|')),
                       QString::number(r.isWQ),
                       QString::number(r.cdNum),
                       QString::number(r.cdMin),
                       QString::number(r.ztNum),
                       QString::number(r.ztMin),
                       QString::number(r.jb, 'g', 7),
                       QString::number(r.sbsj, 'g', 7),
                       QString::number(r.qjsj, 'g', 7),
                       r.shift,
                       r.note}
        .join(QLatin1Char(' '));
}

void CalcTest::SetUp() {
    DbTest::SetUp();
    // Nothing below is committed until tx.Commit() at the end of SetUp.
    ado::Transaction tx(conn);  // one disk sync for the whole fixture
    Exec("INSERT INTO T_Dept (F_ID, F_Name) VALUES (1, '生产部')");
    Exec("INSERT INTO T_Dept (F_ID, F_Name) VALUES (2, '质检部')");
    Exec("INSERT INTO T_RostCode (F_ID, F_Name) VALUES (1, 'A组')");
    Exec("INSERT INTO T_RostCode (F_ID, F_Name) VALUES (2, 'B组')");

    // id, name, department, rotation code, takes part
    const struct {
        const char *id, *name, *dept, *code;
        int isKQ;
    } emps[] = {
        {"E01", "张三", "生产部", "", 1},     // personal roster
        {"E02", "李四", "生产部", "A组", 1},  // rotation code before department
        {"E03", "王五", "生产部", "X组", 1},  // unknown code: the department's roster
        {"E04", "赵六", "行政部", "", 1},     // unknown department: the company's roster
        {"E05", "钱七", "生产部", "", 0},     // not subject to attendance
        {"E06", "孙八", "保卫部", "", 1},     // night shift
        {"E07", "周九", "质检部", "B组", 1},  // no roster of his own anywhere but the company's
    };
    // The rotation code from the table is written to F_Shift.
    for (const auto& e : emps)
        Exec(QStringLiteral(
                 "INSERT INTO T_Emp (F_EmpID, F_Name, F_Dept, F_Shift, F_IsKQ) VALUES (%1,%2,%3,%4,%5)")
                 .arg(Q(e.id), Q(QString::fromUtf8(e.name)), Q(QString::fromUtf8(e.dept)),
                      Q(QString::fromUtf8(e.code)))
                 .arg(e.isKQ));

    // Day shift 08:00-12:00, 13:00-17:00, overtime 18:00-20:00. Windows: In1 07:00-10:00, Out1 11:30-12:30,
    // In2 12:30-13:30, Out2 15:00-17:30, ZLIn 17:30-18:30, ZLOut 19:00-21:30.
    Shift("白班", {8, 0, 12, 0, 13, 0, 17, 0, 18, 0, 20, 0},
          {60, 120, 30, 30, 30, 30, 120, 30, 30, 30, 60, 90}, 0b1011, 0);
    // Night shift 22:00 to 06:00 (hour 30), staying after 06:00 is overtime.
    Shift("夜班", {22, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {60, 60, 60, 60, 0, 0, 0, 0, 0, 0, 0, 0}, 0b0001,
          1);

    // Each roster type is paired with the key it fills: type "4" with an employee id, "2" with
    // rotation code 1 (A组), "3" with department 1 (生产部), and "1" with none. This roster for E01
    // lists only days 1 to 12, so the 13th has no entry.
    Roster(1, "200403", "4", 0, "E01", 0,
           {{1, "白班"},
            {2, "白班"},
            {3, "白班"},
            {4, "白班"},
            {5, "白班"},
            {6, "公休"},
            {7, "白班"},
            {8, "白班"},
            {9, "白班"},
            {10, "白班"},
            {11, "白班"},
            {12, "白班"}});
    // 2004 is a leap year, so day 29 of February is a real date.
    Roster(2, "200402", "4", 0, "E01", 0, {{29, "公休"}});
    Roster(3, "200403", "2", 0, "", 1, {{1, "白班"}});
    Roster(4, "200403", "3", 1, "", 0, {{1, "公休"}, {2, "白班"}});
    Roster(5, "200403", "1", 0, "", 0, {{1, "白班"}, {2, "公休"}});
    Roster(6, "200403", "4", 0, "E05", 0, {{1, "白班"}});
    // The night shift falls on the 1st and 3rd; the swipes below end each shift on the next
    // calendar day.
    Roster(7, "200403", "4", 0, "E06", 0, {{1, "夜班"}, {3, "夜班"}});

    // Each time becomes its own T_Trans row. The 5th has only swipes inside the overtime windows,
    // the 6th one swipe on the rest day, and the 8th afternoon swipes beside a four-hour T_XJ
    // entry.
    Swipes("E01", "2004-03-01", {"07:55", "12:02", "12:58", "17:01"});
    Swipes("E01", "2004-03-02", {"08:07", "12:00", "13:03", "17:00"});
    Swipes("E01", "2004-03-03", {"07:59", "11:50", "13:00", "16:45"});
    Swipes("E01", "2004-03-05", {"18:00", "20:10"});
    Swipes("E01", "2004-03-06", {"09:00"});
    Swipes("E01", "2004-03-08", {"13:00", "17:00"});
    Swipes("E01", "2004-03-11", {"08:30", "13:00", "17:00"});
    Swipes("E01", "2004-03-12", {"08:00", "12:00", "13:00", "17:00", "18:00", "19:35"});
    Swipes("E02", "2004-03-01", {"08:00", "12:00", "13:00", "17:00"});
    // On the 1st/2nd E06 swipes in before 22:00 and out after 06:00; on the 3rd/4th in after 22:00
    // and out before 06:00.
    Swipes("E06", "2004-03-01", {"21:55"});
    Swipes("E06", "2004-03-02", {"06:05"});
    Swipes("E06", "2004-03-03", {"22:10"});
    Swipes("E06", "2004-03-04", {"05:50"});

    // One-day entries for E01 on the 7th to the 10th, all 白班 days on roster 1; the 8th carries 4
    // hours, the others 8.
    Leave("T_BJ", 1, "E01", "2004-03-07", "2004-03-07", 8);
    Leave("T_XJ", 1, "E01", "2004-03-08", "2004-03-08", 4);
    Leave("T_SJ", 1, "E01", "2004-03-09", "2004-03-09", 8);
    Leave("T_CC", 1, "E01", "2004-03-10", "2004-03-10", 8);
    Exec(
        "INSERT INTO T_WQ (F_ID, F_EmpID, F_Date, F_CancelIn1, F_CancelOut1) VALUES (1, 'E01', '2004-03-11', "
        "1, 1)");
    // Entered hours on the rest day, and a registration checked against the swipes of the 12th.
    Exec(
        "INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
        "VALUES (1, 'E01', '2004-03-06', '2004-03-06', '', '', 3, 0)");
    // Registration 2 has F_KQCheck 1 and 0 entered hours, set against swipes at 18:00 and 19:35.
    // Registration 1 gives 3 hours with no times.
    Exec(
        "INSERT INTO T_JB (F_ID, F_EmpID, F_DateFr, F_DateTo, F_TimeFr, F_TimeTo, F_JBHours, F_KQCheck) "
        "VALUES (2, 'E01', '2004-03-12', '2004-03-12', '18:00', '20:00', 0, 1)");
    // A record kept by hand on a day without roster.
    Exec(
        "INSERT INTO T_KQ (F_EmpID, F_Name, F_Dept, F_KQType, F_Date, F_SBSJ, F_Note, F_Shift) "
        "VALUES ('E01', '张三', '生产部', '上班', '2004-03-13', 8, '手工', '白班')");
    tx.Commit();
}

// hours and windows are indexed 0 to 11 without checks, so each needs twelve entries: hour/minute
// and Down/Up pairs for In1, Out1, In2, Out2, ZLIn and ZLOut. Bit i of use goes to F_Use(i+1), so
// 0b1011 gives 1, 1, 0, 1.
void CalcTest::Shift(const QString& name, const std::vector<int>& hours, const std::vector<int>& windows,
                     int use, int isOver1, int limitCD, int limitZT) {
    const char* names[] = {"In1", "Out1", "In2", "Out2", "ZLIn", "ZLOut"};
    QStringList cols{"F_Name", "F_Use1", "F_Use2", "F_Use3", "F_Use4", "F_IsOver1", "F_LimitCD", "F_LimitZT"};
    QStringList vals{Q(name),
                     QString::number(use & 1),
                     QString::number(use >> 1 & 1),
                     QString::number(use >> 2 & 1),
                     QString::number(use >> 3 & 1),
                     QString::number(isOver1),
                     QString::number(limitCD),
                     QString::number(limitZT)};
    for (int i = 0; i < 6; ++i) {
        const QString s = QString::fromLatin1(names[i]);
        // Columns and values are appended in the same order so the two lists stay aligned; In1
        // gives F_In1_H, F_In1_M, F_In1Down and F_In1Up.
        cols << "F_" + s + "_H"
             << "F_" + s + "_M"
             << "F_" + s + "Down"
             << "F_" + s + "Up";
        vals << QString::number(hours[i * 2]) << QString::number(hours[i * 2 + 1])
             << QString::number(windows[i * 2]) << QString::number(windows[i * 2 + 1]);
    }
    Exec(QStringLiteral("INSERT INTO T_Shift (%1) VALUES (%2)").arg(cols.join(','), vals.join(',')));
}

// Adds one F_D<day> column per entry, in the map's ascending day order; days not given are left
// out of the INSERT.
void CalcTest::Roster(int num, const QString& month, const QString& type, int dept, const QString& emp,
                      int code, const std::map<int, QString>& days) {
    QStringList cols{"ROSTER_NUM", "FSCL_MONTH", "ROST_TYPE", "DEPT_ID", "EMP_ID", "ROST_CODE"};
    QStringList vals{QString::number(num),  Q(month), Q(type),
                     QString::number(dept), Q(emp),   QString::number(code)};
    for (const auto& [d, entry] : days) {
        cols << QStringLiteral("F_D%1").arg(d);
        vals << Q(entry);
    }
    Exec(QStringLiteral("INSERT INTO T_Roster (%1) VALUES (%2)").arg(cols.join(','), vals.join(',')));
}

void CalcTest::Swipes(const QString& emp, const QString& date, const QStringList& times) {
    for (const QString& t : times)
        Exec(QStringLiteral("INSERT INTO T_Trans (F_Date, F_Time, F_EmpID) VALUES (%1,%2,%3)")
                 .arg(Q(date), Q(t), Q(emp)));
}

// table is pasted into the SQL unquoted, so it must be a table name such as T_BJ.
void CalcTest::Leave(const QString& table, int id, const QString& emp, const QString& from, const QString& to,
                     int hours) {
    Exec(QStringLiteral("INSERT INTO %1 (F_ID, F_EmpID, F_DateFr, F_DateTo, F_Hour) VALUES (%2,%3,%4,%5,%6)")
             .arg(table)
             .arg(id)
             .arg(Q(emp), Q(from), Q(to))
             .arg(hours));
}

// Path is set after construction; CalcPath::Fast is the default.
DailyRun CalcTest::MakeDailyRun(CalcPath path) {
    DailyRun run(conn, CalcSettings{});
    run.Path = path;
    return run;
}

MonthlyRun CalcTest::MakeMonthlyRun(CalcPath path) {
    MonthlyRun run(conn, CalcSettings{});
    run.Path = path;
    return run;
}

std::map<QString, KQRow> CalcTest::KQRows() {
    ado::Recordset rs;
    rs.Open("SELECT * FROM T_KQ ORDER BY F_EmpID, F_Date", conn);
    std::map<QString, KQRow> rows;
    auto text = [&](const std::vector<QVariant>& row, const char* c) {
        return vb::Text(row[rs.FieldIndex(QString::fromLatin1(c))]);
    };
    auto num = [&](const std::vector<QVariant>& row, const char* c) {
        return row[rs.FieldIndex(QString::fromLatin1(c))].toDouble();
    };
    for (const auto& row : rs.Rows()) {
        KQRow r;
        r.type = text(row, "F_KQType");
        const char* times[] = {"F_In1", "F_Out1", "F_In2", "F_Out2", "F_In3", "F_Out3", "F_ZLIn", "F_ZLOut"};
        for (int i = 0; i < 8; ++i) r.times[i] = text(row, times[i]);
        r.isWQ = int(num(row, "F_IsWQ"));
        r.cdNum = int(num(row, "F_CDNum"));
        r.cdMin = int(num(row, "F_CDMinute"));
        r.ztNum = int(num(row, "F_ZTNum"));
        r.ztMin = int(num(row, "F_ZTMinute"));
        r.jb = num(row, "F_JBHours");
        r.sbsj = num(row, "F_SBSJ");
        r.qjsj = num(row, "F_QJSJ");
        r.shift = text(row, "F_Shift");
        r.note = text(row, "F_Note");
        rows[text(row, "F_EmpID") + ' ' + text(row, "F_Date")] = r;
    }
    return rows;
}

namespace {

// Each row becomes "name=value" pairs joined by spaces, with NULL printed as <null> so it differs
// from an empty string. Without withId, F_ID is skipped in any letter case, so runs that number
// rows differently still compare equal.
QStringList TableText(ado::Connection& conn, const QString& sql, bool withId) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    QStringList out;
    for (const auto& row : rs.Rows()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (!withId && rs.FieldName(i).compare("F_ID", Qt::CaseInsensitive) == 0) continue;
            cells << rs.FieldName(i) + '=' + (row[i].isNull() ? QStringLiteral("<null>") : row[i].toString());
        }
        out << cells.join(' ');
    }
    return out;
}

}  // namespace

QStringList CalcTest::KQTable(bool withId, ado::Connection* on) {
    return TableText(on ? *on : conn, "SELECT * FROM T_KQ ORDER BY F_EmpID, F_Date", withId);
}

QStringList CalcTest::MTJTable(bool withId, ado::Connection* on) {
    return TableText(on ? *on : conn, "SELECT * FROM T_MTJ ORDER BY F_EmpID, F_Year, F_Month", withId);
}

}  // namespace calctest
