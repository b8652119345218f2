/*
 * Builds the SQL text and bindings for card swipe rows and answers when an employee swiped. Insert
 * and update text covers the twelve swipe columns, a separate update only marks F_IsTj, and the
 * searches read the query Q_Trans. HasTrans and HasTransByFlag build parameterised selects on
 * T_Trans and pass them to FirstTime. FirstTime keeps only the time of the first row returned, so
 * each caller's order clause decides whether that is the earliest or the latest swipe.
 */
#include "records/clsTrans.h"

#include "ado/JetSql.h"
#include "records/ClockTime.h"
#include "records/RowBlock.h"

namespace {

const QChar C(',');

}  // namespace

// F_ID and F_IsTj are left out of the insert, and GetValuesString must list the same twelve
// columns in this order.
QString clsTrans::GetValueFields(int32_t) {
    return QStringLiteral("F_Date,F_Time,F_CardID,F_DCuID,F_Door,") +
           QStringLiteral("F_EmpID,F_Name,F_Dept,F_Flag,F_IsEnter,F_IsExit,F_IsKQ");
}

QString clsTrans::GetValuesString(int32_t) {
    return Q(FDate()) + CR + C + Q(FTime()) + CR + C + Q(FCardID()) + CR + C + Q(FDcuID()) + CR + C +
           Q(FDoor()) + CR + C + Q(FEmpID()) + CR + C + Q(FName()) + CR + C + Q(FDept()) + CR + C +
           N(FFlag()) + CR + C + N(FIsEnter()) + CR + C + N(FIsExit()) + CR + C + N(FIsKQ()) + CR;
}

// TRANS_UPDTJ writes only F_IsTj from FIsTJ and leaves the swipe itself as it is; any other Rev
// rewrites the twelve swipe columns but never F_IsTj.
QString clsTrans::GetBodyString(int32_t Rev) {
    if (Rev == TRANS_UPDTJ) return QStringLiteral("F_IsTj=") + N(FIsTJ()) + CR;
    return QStringLiteral("F_Date=") + Q(FDate()) + CR + QStringLiteral(",F_Time=") + Q(FTime()) + CR +
           QStringLiteral(",F_CardID=") + Q(FCardID()) + CR + QStringLiteral(",F_DCuID=") + Q(FDcuID()) + CR +
           QStringLiteral(",F_Door=") + Q(FDoor()) + CR + QStringLiteral(",F_EmpID=") + Q(FEmpID()) + CR +
           QStringLiteral(",F_Name=") + Q(FName()) + CR + QStringLiteral(",F_Dept=") + Q(FDept()) + CR +
           QStringLiteral(",F_Flag=") + N(FFlag()) + CR + QStringLiteral(",F_IsEnter=") + N(FIsEnter()) + CR +
           QStringLiteral(",F_IsExit=") + N(FIsExit()) + CR + QStringLiteral(",F_IsKQ=") + N(FIsKQ()) + CR;
}

// Rev -1 lists the rows whose F_IsTj is 0, by date and then card; every other Rev selects the
// single row of FID.
QString clsTrans::GetWhereString(int32_t Rev) {
    if (Rev == -1) return QStringLiteral(" F_IsTj=0 ORDER BY F_Date,F_CardID ");
    return QStringLiteral(" F_ID=") + N(FID());
}

// The four yes/no columns are bound with Conv::Flag; F_Flag is a plain number and is not.
std::vector<clsRecord::Binding> clsTrans::Columns() {
    return {Bind("F_ID", m_FID),
            Bind("F_Date", m_FDate),
            Bind("F_Time", m_FTime),
            Bind("F_CardID", m_FCardID),
            Bind("F_DcuID", m_FDcuID),
            Bind("F_Door", m_FDoor),
            Bind("F_EmpID", m_FEmpID),
            Bind("F_Name", m_FName),
            Bind("F_Dept", m_FDept),
            Bind("F_Flag", m_FFlag),
            Bind("F_IsEnter", m_FIsEnter, Conv::Flag),
            Bind("F_IsExit", m_FIsExit, Conv::Flag),
            Bind("F_IsKQ", m_FIsKQ, Conv::Flag),
            Bind("F_IsTJ", m_FIsTJ, Conv::Flag)};
}

bool clsTrans::GetSQLField(SQLFieldArray& MySql) {
    return FillSQLField(MySql, {{"F_EmpID", "员工编号", FT_CHAR},
                                {"F_Name", "员工姓名", FT_CHAR},
                                {"F_Dept", "部门", FT_DEPT},
                                {"F_Date", "刷卡日期", FT_DATE},
                                {"F_Time", "刷卡时间", FT_CHAR},
                                {"F_CardID", "卡号", FT_CHAR},
                                {"F_DCuID", "考勤机地址", FT_CHAR},
                                {"F_Door", "考勤机名称", FT_CHAR},
                                {"F_Flag", "班次", FT_NUMERIC}});
}

// The terminal's address and name get their own cell kinds and the rest are plain; rows come by
// date, employee, then time.
QString clsTrans::ExeSearch(const QString& InSql, int32_t& RetRow, const QString&) {
    using K = RowBlockCell;
    return SearchRowBlock(rs_, conn_, QStringLiteral("Q_Trans"),
                          InSql + QStringLiteral(" order by F_Date,F_EmpID,F_Time"),
                          {{"F_Date"},
                           {"F_Time"},
                           {"F_CardID"},
                           {"F_EmpID"},
                           {"F_Name"},
                           {"F_Dept"},
                           {"F_Flag"},
                           {"F_DcuID", K::TermAddr},
                           {"F_Door", K::TermName},
                           {"F_ID"}},
                          RetRow);
}

// Outputs are reset first, so an exception before a row is read returns DB_FAIL with HasIt false
// and RetTime empty. Only the first row is read. A found row without a time returns DB_FAIL with
// HasIt already true, so callers must check the result before trusting HasIt.
eDB_RESULT clsTrans::FirstTime(const QString& sql, const QVariantList& values, bool& HasIt, QString& RetTime) {
    HasIt = false;
    RetTime.clear();
    try {
        Reopen(sql, values);
        if (rs_->RecordCount() > 0) {
            HasIt = true;
            const QVariant t = rs_->Field(QStringLiteral("F_Time"));
            if (t.isNull()) return DB_FAIL;  // a swipe without a time cannot be used
            RetTime = vb::Text(t);
        }
        return DB_OK;
    } catch (const std::exception&) {
        return DB_FAIL;
    }
}

// When both bounds parse through clocktime::At, all four texts are rewritten, the start time
// through Text and the end time through FullText; if either fails, the texts are used exactly as
// given. IsIn true sorts ascending so the earliest swipe in the window is returned, false sorts
// descending so the latest is.
eDB_RESULT clsTrans::HasTrans(const QString& StartDate, const QString& EndDate, const QString& EmpID,
                              const QString& StartTime, const QString& EndTime, bool IsIn, bool& HasIt,
                              QString& RetTime, QString) {
    QString fromDate = StartDate, toDate = EndDate, fromTime = StartTime, toTime = EndTime;
    const clocktime::Moment from = clocktime::At(StartDate, StartTime);
    const clocktime::Moment to = clocktime::At(EndDate, EndTime);
    if (from.date.isValid() && to.date.isValid()) {
        fromDate = from.date.toString(Qt::ISODate);
        fromTime = clocktime::Text(from.second);
        toDate = to.date.toString(Qt::ISODate);
        toTime = clocktime::FullText(to.second);
    }
    QString sql = QStringLiteral("select * ") + QStringLiteral(" from ") + QStringLiteral("T_Trans") +
                  QStringLiteral(" where ") + QStringLiteral(" F_EmpID=?") + QStringLiteral(" and ");
    QVariantList values{EmpID};
    // On a single day, F_Date and F_Time are compared separately. A window across days compares
    // date and time joined as one text. For 22:00 on day D to 06:00 on day D+1, swipes at 23:30 on
    // D and at 05:00 on D+1 both fall inside, which separate time bounds would reject.
    if (fromDate == toDate) {
        sql += QStringLiteral(" F_Date=?") + QStringLiteral(" and F_Time>=?") + QStringLiteral(" and F_Time<=?");
        values << fromDate << fromTime << toTime;
    } else {
        // Written as the swipes' moment index (IX_Trans_EmpAt) is, so the index serves it.
        const QString moment = QStringLiteral("(F_Date & ") + ado::Constants(QStringLiteral("' '")) +
                               QStringLiteral(" & F_Time)");
        sql += QLatin1Char(' ') + moment + QStringLiteral(">=? and ") + moment + QStringLiteral("<=?");
        values << fromDate + QLatin1Char(' ') + fromTime << toDate + QLatin1Char(' ') + toTime;
    }
    sql += IsIn ? QStringLiteral(" order by F_Date ASC,F_Time ASC")
                : QStringLiteral(" order by F_Date DESC,F_Time DESC");
    return FirstTime(sql, values, HasIt, RetTime);
}

// Returns the earliest swipe of the day whose F_Flag equals intFlag; the flag is written into the
// text, while the employee and date are bound.
eDB_RESULT clsTrans::HasTransByFlag(const QString& strDate, const QString& EmpID, int16_t intFlag,
                                    bool& HasIt, QString& RetTime, QString) {
    return FirstTime(QStringLiteral("select * ") + QStringLiteral(" from ") + QStringLiteral("T_Trans") +
                         QStringLiteral(" where ") + QStringLiteral(" F_EmpID=?") + QStringLiteral(" and ") +
                         QStringLiteral(" F_Date=?") + QStringLiteral(" and F_Flag=") + N(intFlag) +
                         QStringLiteral(" order by F_Date,F_Time ") + QStringLiteral(" ASC"),
                     {EmpID, strDate}, HasIt, RetTime);
}

// Uses the same columns and order as ExeSearch, with Chinese headers; InSql goes straight after
// where, so it must be a whole condition.
ado::RecordsetPtr clsTrans::ExeSearchWithRecord(const QString& InSql, const QString&) {
    return RecordsetOf(
        QStringLiteral("select F_Date as 刷卡日期 ,F_Time as 刷卡时间, ") +
        QStringLiteral(" F_CardID as 卡号 ,F_EmpID as 员工编号,") +
        QStringLiteral("F_Name as 姓名,F_Dept as 部门,F_Flag as 班次,F_DCuID as 考勤机地址, ") +
        QStringLiteral("F_Door as 考勤机名称,F_ID") + QStringLiteral(" from ") + QStringLiteral("Q_Trans") +
        QStringLiteral(" where ") + InSql + QStringLiteral(" order by F_Date,F_EmpID,F_Time"));
}
