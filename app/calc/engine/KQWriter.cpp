#include "calc/engine/KQWriter.h"

#include <optional>

#include "ado/Command.h"
#include "ado/Error.h"
#include "calc/engine/RegisterValues.h"
#include "records/ClockTime.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace {

// The columns a computed day sets, in the order the values are bound.
const char* const kColumns[] = {"F_EmpID",   "F_Name", "F_Dept",  "F_KQType",   "F_Date",  "F_In1",
                                "F_Out1",    "F_In2",  "F_Out2",  "F_In3",      "F_Out3",  "F_ZLIn",
                                "F_ZLOut",   "F_IsWQ", "F_CDNum", "F_CDMinute", "F_ZTNum", "F_ZTMinute",
                                "F_JBHours", "F_SBSJ", "F_QJSJ",  "F_Shift"};
constexpr int kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);
constexpr int kDateColumn = 4;
// Columns that T_KQ's indexes hold; an update that leaves them out leaves the indexes alone.
bool IsIndexed(int column) {
    return column == 0 || column == 2 || column == 3 || column == kDateColumn;
}

// The values a computed day stores, in kColumns order, as the record class would store them.
std::vector<QVariant> DayValues(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) {
    std::vector<QVariant> v;
    v.reserve(kColumnCount);
    v.emplace_back(emp.EmpID);  // fits its column: the run leaves out a number that does not
    v.emplace_back(vb::CutToWidth(emp.Name, kNameCopyWidth));
    v.emplace_back(vb::CutToWidth(emp.Dept, kDeptCopyWidth));
    v.emplace_back(vb::CutToWidth(day.KQType, kDayTextWidth));
    v.emplace_back(date.Text);
    for (int s = 0; s < SLOT_COUNT; ++s) v.emplace_back(vb::CutToWidth(day.Slot[s], kDayTextWidth));
    for (int16_t n : {day.IsWQ, day.CDNum, day.CDMinute, day.ZTNum, day.ZTMinute}) v.emplace_back(int(n));
    for (float f : {day.JBHours, day.WorkHours, day.LeaveHours}) v.emplace_back(clsKQ::StoredHours(f));
    v.emplace_back(day.ShiftCode);
    return v;
}

// Whether a stored value is the one a write would store: texts exactly, numbers by value.
bool Same(const QVariant& stored, const QVariant& fresh) {
    if (stored.isNull()) return false;
    const bool storedText = stored.typeId() == QMetaType::QString;
    if (fresh.typeId() == QMetaType::QString) return storedText && stored.toString() == fresh.toString();
    return !storedText && stored.toDouble() == fresh.toDouble();
}

}  // namespace

double StoredSingle(float value) {
    return vb::CStrSingle(value).toDouble();
}

QString UnsettledWriteText(const EmpInfo& emp, const QString& row) {
    const QString who = vb::Trim(emp.Name).isEmpty() ? emp.EmpID : emp.EmpID + QStringLiteral(" ") + emp.Name;
    return QStringLiteral("员工%1的%2正被其他工作站同时写入或删除，无法保存，请稍后重新计算。").arg(who, row);
}

KQFastWriter::KQFastWriter(ado::Connection& conn) {
    QStringList sets, unindexedSets, cols, marks;
    for (int i = 0; i < kColumnCount; ++i) {
        const QString c = QString::fromLatin1(kColumns[i]);
        sets << c + QStringLiteral("=?");
        if (!IsIndexed(i)) unindexedSets << c + QStringLiteral("=?");
        cols << c;
        marks << QStringLiteral("?");
    }
    existing_ = std::make_unique<regvalues::DailyMonthRows>(
        conn, QStringLiteral("F_ID, %1").arg(cols.join(QLatin1Char(','))));
    update_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("UPDATE T_KQ SET %1 WHERE F_ID=?").arg(sets.join(QLatin1Char(','))));
    updateUnindexed_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("UPDATE T_KQ SET %1 WHERE F_ID=?").arg(unindexedSets.join(QLatin1Char(','))));
    // A day stored meanwhile under the same key is not added beside it: the insert leaves it, and the
    // write goes to it by the key. The key is the only constraint it can meet: no value it binds is null.
    insert_ = std::make_unique<ado::Command>(
        conn, QStringLiteral("INSERT OR IGNORE INTO T_KQ (%1, F_Note) VALUES (%2, '')")
                  .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    updateByKey_ = std::make_unique<ado::Command>(
        conn,
        QStringLiteral("UPDATE T_KQ SET %1 WHERE F_EmpID=? AND F_Date=?").arg(sets.join(QLatin1Char(','))));
}

KQFastWriter::~KQFastWriter() = default;

void KQFastWriter::BeginEmployee(const EmpInfo& emp, const QString& first, const QString& last) {
    rows_.clear();
    const int64_t from = *clocktime::JulianDay(first), to = *clocktime::JulianDay(last);
    // The rows of the period's months and those without a date: a day stored written otherwise would stay
    // beside the one written now, so it leaves the employee out (the first as they come, by date, as the
    // record path names it).
    for (auto& row : existing_->Rows(emp.EmpID, from, to)) {
        const QVariant& stored = row[1 + kDateColumn];
        const storedvalues::Date read = storedvalues::ReadDate(stored);
        if (!read.day) {
            if (read.MayBeIn(from, to)) throw EmployeeLeftOut{regvalues::DailyDateText(stored, read)};
            continue;
        }
        if (*read.day < from || *read.day > to) continue;
        const QString date = stored.toString();
        if (rows_.contains(date)) continue;
        Existing e;
        e.id = row[0].toLongLong();
        e.values.assign(row.begin() + 1, row.end());
        rows_.insert(date, std::move(e));
    }
}

void KQFastWriter::Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) {
    const std::vector<QVariant> values = DayValues(emp, date, day);
    // Every write lands on the day's one row: one that found nothing (the row went, or came, since it was
    // read) is done again by the key.
    auto insert = [&] {
        for (int i = 0; i < kColumnCount; ++i) insert_->Bind(i + 1, values[i]);
        return insert_->Execute() == 1;
    };
    auto byKey = [&] {
        for (int i = 0; i < kColumnCount; ++i) updateByKey_->Bind(i + 1, values[i]);
        updateByKey_->Bind(kColumnCount + 1, values[0]).Bind(kColumnCount + 2, values[kDateColumn]);
        if (updateByKey_->Execute() == 1 || insert()) return;
        throw ado::Error(ado::hr::Fail,
                         UnsettledWriteText(emp, QStringLiteral("%1的考勤记录").arg(date.Text)));
    };
    const auto it = rows_.constFind(date.Text);
    if (it == rows_.constEnd()) {
        if (!insert()) byKey();
        return;
    }
    // A rerun mostly finds the row as it would write it, or at least its indexed values unchanged: then it
    // writes nothing, or only the other columns.
    bool sameIndexed = true, sameAll = true;
    for (int i = 0; i < kColumnCount; ++i) {
        if (Same(it->values[i], values[i])) continue;
        sameAll = false;
        if (IsIndexed(i)) sameIndexed = false;
    }
    if (sameAll) return;
    ado::Command& cmd = sameIndexed ? *updateUnindexed_ : *update_;
    int p = 1;
    for (int i = 0; i < kColumnCount; ++i)
        if (!sameIndexed || !IsIndexed(i)) cmd.Bind(p++, values[i]);
    cmd.Bind(p, it->id);
    if (cmd.Execute() != 1) byKey();
}

void KQRecordWriter::Write(const EmpInfo& emp, const CalcDate& date, const DayAttendance& day) {
    StoreByKey(
        kq_, KQ_BYEMPIDANDDATE,
        [&](bool exists) {
            // The day's copies of the name and department and its texts are cut to their columns, as
            // DayValues cuts them: both ways of writing store the same row.
            const auto cut = [](const QString& text, int width) { return vb::CutToWidth(text, width); };
            kq_.FEmpID(emp.EmpID);
            kq_.FName(cut(emp.Name, kNameCopyWidth));
            kq_.FDept(cut(emp.Dept, kDeptCopyWidth));
            kq_.FKQType(cut(day.KQType, kDayTextWidth));
            kq_.FDate(date.Text);
            kq_.FIn1(cut(day.In1(), kDayTextWidth));
            kq_.FOut1(cut(day.Out1(), kDayTextWidth));
            kq_.FIn2(cut(day.In2(), kDayTextWidth));
            kq_.FOut2(cut(day.Out2(), kDayTextWidth));
            kq_.FIn3(cut(day.In3(), kDayTextWidth));
            kq_.FOut3(cut(day.Out3(), kDayTextWidth));
            kq_.FZLIn(cut(day.ZLIn(), kDayTextWidth));
            kq_.FZLOut(cut(day.ZLOut(), kDayTextWidth));
            kq_.FIsWQ(day.IsWQ);
            kq_.FCDNum(day.CDNum);
            kq_.FCDMinute(day.CDMinute);
            kq_.FZTNum(day.ZTNum);
            kq_.FZTMinute(day.ZTMinute);
            kq_.FJBHours(day.JBHours);
            kq_.FSBSJ(day.WorkHours);
            kq_.FQJSJ(day.LeaveHours);
            kq_.FShift(day.ShiftCode);
            if (!exists) kq_.FNote(QString());
        },
        [&] { return UnsettledWriteText(emp, QStringLiteral("%1的考勤记录").arg(date.Text)); });
}

void StoreByKey(clsRecord& rec, int32_t byKey, const std::function<void(bool exists)>& set,
                const std::function<QString()>& unsettled) {
    // Looked up inside the run's transaction, so the row is as it stands; a write that still finds it gone
    // (update) or there (add) looks again once. A failure fails the employee: his rows are rolled back and
    // the run says so.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString err;
        set(false);
        // A stored row that cannot be read whole is still his: it is rewritten, not doubled.
        eDB_RESULT found = rec.DoSearch(err, byKey);
        // A search that failed is no "not stored": adding would give the row twice.
        if (found == DB_SELERR && !rec.RowFound(found)) throw ado::Error(ado::hr::Fail, err);
        const bool exists = rec.RowFound(found) && !rec.ISEOF();
        set(exists);
        const eDB_RESULT result = exists ? rec.Update(err, 0) : rec.Add(err, 0);
        if (result == DB_UPDOK || result == DB_ADDOK) return;
        if (result == DB_UPDNONE) continue;
        if (result == DB_ADDERR && attempt == 0) {
            // Refused since the row is there after all: written as found.
            QString again;
            set(false);
            found = rec.DoSearch(again, byKey);
            if (rec.RowFound(found) && !rec.ISEOF()) continue;
        }
        throw ado::Error(
            ado::hr::Fail,
            err.isEmpty() ? QStringLiteral("%1: %2").arg(rec.WrittenTable()).arg(int(result)) : err);
    }
    throw ado::Error(ado::hr::Fail, unsettled());
}
