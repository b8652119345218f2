/*
 * Writes one computed attendance day per call into T_KQ, adding a row for the employee and date or
 * updating the one stored. KQFastWriter prepares its four statements once. BeginEmployee must run
 * for an employee before his Write calls, because Write finds the stored row by date in the rows_
 * map that BeginEmployee fills. KQRecordWriter does the same through the kq_ record object,
 * searching by employee and date on every day, and throws when the store fails.
 */
#include "calc/KQWriter.h"

#include "ado/Command.h"
#include "ado/Error.h"
#include "vbrt/Vb.h"

namespace {

// The columns a computed day sets, in the order the values are bound.
const char* const kColumns[] = {"F_EmpID",   "F_Name", "F_Dept",  "F_KQType",   "F_Date",  "F_In1",
                                "F_Out1",    "F_In2",  "F_Out2",  "F_In3",      "F_Out3",  "F_ZLIn",
                                "F_ZLOut",   "F_IsWQ", "F_CDNum", "F_CDMinute", "F_ZTNum", "F_ZTMinute",
                                "F_JBHours", "F_SBSJ", "F_QJSJ",  "F_Shift"};
// Twenty-two columns. The constructor builds every SET list, column list and placeholder list from
// this array, so BindDay's bind order must stay in step with it.
constexpr int kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);
// Columns that T_KQ's indexes hold; an update that leaves them out leaves the indexes alone.
bool IsIndexed(const QString& c) {
    return c == QLatin1String("F_EmpID") || c == QLatin1String("F_Dept") || c == QLatin1String("F_KQType") ||
           c == QLatin1String("F_Date");
}

// Binds the columns in kColumns order from index 1, the indexed ones only when `indexed`; returns the next
// parameter index.
int BindDay(ado::Command& cmd, const EmpInfo& emp, const CalcDate& date, const DayAttendance& day,
            bool indexed) {
    // Parameters count from 1. Without the indexed columns, F_Name is 1, the slots take 2 to 9,
    // F_Shift is 18, and 19 is returned for the F_ID of the WHERE clause; with them, 23 is
    // returned.
    int i = 1;
    if (indexed) cmd.Bind(i++, vb::CutToWidth(emp.EmpID, 10));
    cmd.Bind(i++, vb::CutToWidth(emp.Name, 20));
    if (indexed) {
        cmd.Bind(i++, vb::CutToWidth(emp.Dept, 50));
        cmd.Bind(i++, vb::CutToWidth(day.KQType, 10));
        cmd.Bind(i++, date.Text);
    }
    // The SLOT_COUNT slot texts fill F_In1 through F_ZLOut in kColumns order.
    for (int s = 0; s < SLOT_COUNT; ++s) cmd.Bind(i++, vb::CutToWidth(day.Slot[s], 10));
    cmd.Bind(i++, static_cast<int>(day.IsWQ));
    cmd.Bind(i++, static_cast<int>(day.CDNum));
    cmd.Bind(i++, static_cast<int>(day.CDMinute));
    cmd.Bind(i++, static_cast<int>(day.ZTNum));
    cmd.Bind(i++, static_cast<int>(day.ZTMinute));
    // The hours go through StoredSingle, so the value written is the one the single's text shows.
    cmd.Bind(i++, StoredSingle(day.JBHours));
    cmd.Bind(i++, StoredSingle(day.WorkHours));
    cmd.Bind(i++, StoredSingle(day.LeaveHours));
    cmd.Bind(i++, day.ShiftCode);
    return i;
}

}  // namespace

// Converts to text and back, so the double stored is the decimal the text shows and not the
// float's exact binary widening. If the text is "0.1", 0.1 is stored rather than
// 0.100000001490116.
double StoredSingle(float value) {
    return vb::CStrSingle(value).toDouble();
}

KQFastWriter::KQFastWriter(ado::Connection& conn) {
    QStringList sets, unindexedSets, cols, marks;
    for (int i = 0; i < kColumnCount; ++i) {
        const QString c = QString::fromLatin1(kColumns[i]);
        sets << c + QStringLiteral("=?");
        if (!IsIndexed(c)) unindexedSets << c + QStringLiteral("=?");
        cols << c;
        marks << QStringLiteral("?");
    }
    // Reads every stored row of one employee between two date texts, with the indexed values Write
    // compares against.
    existing_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("SELECT F_ID, F_Date, F_EmpID, F_Dept, F_KQType FROM T_KQ "
                             "WHERE F_EmpID=? AND F_Date>=? AND F_Date<=?"));
    update_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("UPDATE T_KQ SET %1 WHERE F_ID=?").arg(sets.join(QLatin1Char(','))));
    updateUnindexed_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("UPDATE T_KQ SET %1 WHERE F_ID=?").arg(unindexedSets.join(QLatin1Char(','))));
    // F_Note lies outside kColumns and gets an empty literal, so BindDay needs no parameter for
    // it.
    insert_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("INSERT INTO T_KQ (%1, F_Note) VALUES (%2, '')")
                  .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
}

KQFastWriter::~KQFastWriter() = default;

void KQFastWriter::BeginEmployee(const EmpInfo& emp, const QString& first, const QString& last) {
    rows_.clear();
    // The number is cut to 10 here as it is when written, so rows stored by this writer are found
    // again.
    existing_->Bind(1, vb::CutToWidth(emp.EmpID, 10)).Bind(2, first).Bind(3, last);
    for (const auto& row : existing_->Rows()) {
        const QString date = row[1].toString();
        // Where two stored rows share a date, only the first one returned is kept and updated; the
        // other is left as it is.
        if (!rows_.contains(date))
            rows_.insert(date,
                         {row[0].toLongLong(), row[2].toString(), row[3].toString(), row[4].toString()});
    }
}

void KQFastWriter::Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) {
    const auto it = rows_.constFind(date.Text);
    if (it == rows_.constEnd()) {
        BindDay(*insert_, emp, date, day, true);
        insert_->Execute();
        return;
    }
    // A rerun mostly finds the indexed values as they were: then only the other columns are written.
    const bool sameIndexed = it->empId == vb::CutToWidth(emp.EmpID, 10) &&
                             it->dept == vb::CutToWidth(emp.Dept, 50) &&
                             it->type == vb::CutToWidth(day.KQType, 10);
    ado::Command& cmd = sameIndexed ? *updateUnindexed_ : *update_;
    const int next = BindDay(cmd, emp, date, day, !sameIndexed);
    cmd.Bind(next, it->id);
    cmd.Execute();
}

// A search that fails, or that finds no record, counts as "not stored": the day is then added.
void KQRecordWriter::Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) {
    QString err;
    kq_.FEmpID(emp.EmpID);
    kq_.FDate(date.Text);
    const bool exists = kq_.DoSearch(err, KQ_BYEMPIDANDDATE) == DB_SELOK && !kq_.ISEOF();
    kq_.FEmpID(emp.EmpID);
    kq_.FName(emp.Name);
    kq_.FDept(emp.Dept);
    kq_.FKQType(day.KQType);
    kq_.FDate(date.Text);
    kq_.FIn1(day.In1());
    kq_.FOut1(day.Out1());
    kq_.FIn2(day.In2());
    kq_.FOut2(day.Out2());
    kq_.FIn3(day.In3());
    kq_.FOut3(day.Out3());
    kq_.FZLIn(day.ZLIn());
    kq_.FZLOut(day.ZLOut());
    kq_.FIsWQ(day.IsWQ);
    kq_.FCDNum(day.CDNum);
    kq_.FCDMinute(day.CDMinute);
    kq_.FZTNum(day.ZTNum);
    kq_.FZTMinute(day.ZTMinute);
    kq_.FJBHours(day.JBHours);
    kq_.FSBSJ(day.WorkHours);
    kq_.FQJSJ(day.LeaveHours);
    kq_.FShift(day.ShiftCode);
    eDB_RESULT result;
    if (exists) {
        result = kq_.Update(err, 0);
        if (result == DB_UPDOK) return;
    } else {
        // A new row gets an empty note, as the fast insert writes ''.
        kq_.FNote(QString());
        result = kq_.Add(err, 0);
        if (result == DB_ADDOK) return;
    }
    // A day that cannot be stored fails the employee: his days are rolled back and the run says so.
    throw ado::Error(ado::hr::Fail, err.isEmpty() ? QStringLiteral("T_KQ: %1").arg(int(result)) : err);
}
