#include "calc/engine/MonthlyRun.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/JetSql.h"
#include "calc/engine/DailyRun.h"
#include "calc/engine/KQWriter.h"
#include "calc/engine/RegisterValues.h"
#include "calc/engine/ShiftTable.h"
#include "records/clsKQ.h"
#include "records/StoredValues.h"
#include "records/clsMTJ.h"
#include "vbrt/Vb.h"

namespace {

// The eight counted types in the order of MonthFigures.
QStringList CountedTypes(const CalcSettings& s) {
    return {s.Types.Work, s.Types.Abnormal, s.RestName,   s.Types.Vacation,
            s.Types.Trip, s.Types.Absent,   s.Types.Sick, s.Types.Personal};
}

float* CountSlot(MonthFigures& f, int i) {
    float* counts[] = {&f.WK, &f.YC, &f.GX, &f.XJ, &f.CC, &f.KG, &f.BJ, &f.SJ};
    return counts[i];
}

void Finish(MonthFigures& f, int days) {
    float counted = 0;
    for (int i = 0; i < 8; ++i) counted += *CountSlot(f, i);
    f.QT = std::max(0.0f, static_cast<float>(days) - counted);
    f.JBP = f.JB - f.JBX;
}

QString MonthRowText(int year, int month) {
    return QStringLiteral("%1年%2月的月统计报表").arg(year).arg(month);
}
// A daily row whose type is none the daily run or the daily editor writes ('上班 ', NULL, another program's
// text) would be counted as 其他 without a word: its employee is left out, naming the day and the type.
// An empty type is one the daily editor stores. So is he for a row of his without a date (NULL; the index on
// the month refuses any other date it cannot read): it may be a day of any month.
class TypeCheck {
public:
    TypeCheck(ado::Connection& conn, const CalcSettings& s) : types_(CountedTypes(s)) {
        undated_ = std::make_unique<ado::Command>(
            conn, QStringLiteral("SELECT F_Date") + regvalues::UndatedDailyWhere() + QStringLiteral(" LIMIT 1"));
        rows_ = std::make_unique<ado::Command>(
            conn,
            QStringLiteral("SELECT F_Date, F_KQType FROM T_KQ WHERE F_EmpID=? AND year(F_Date)=? AND "
                           "month(F_Date)=? AND (F_KQType IS NULL OR F_KQType NOT IN ('',%1)) ORDER BY F_Date")
                .arg(ado::Placeholders(types_.size())));
    }
    void Employee(const QString& empId, int year, int month) {
        Undated(empId);
        Types(empId, year, month);
    }
    void Undated(const QString& empId) {
        undated_->Bind(1, empId);
        if (const auto undated = undated_->Rows(); !undated.empty())
            throw EmployeeLeftOut{
                regvalues::DailyDateText(undated[0][0], storedvalues::ReadDate(undated[0][0]))};
    }
    void Types(const QString& empId, int year, int month) {
        rows_->Bind(1, empId).Bind(2, year).Bind(3, month);
        int i = 4;
        for (const QString& t : types_) rows_->Bind(i++, t);
        const auto rows = rows_->Rows();
        if (rows.empty()) return;
        const QVariant& type = rows[0][1];
        throw EmployeeLeftOut{regvalues::RowFaultText(
            QStringLiteral("考勤记录"), rows[0][0], QStringLiteral("考勤类型"),
            type.isNull()
                ? QStringLiteral("没有值")
                : storedvalues::Fault(type, QStringLiteral("考勤类型")) + QStringLiteral("（F_KQType）"))};
    }

private:
    const QStringList types_;
    std::unique_ptr<ado::Command> undated_, rows_;
};

// Reads and writes one employee's month.
class MonthPart {
public:
    virtual ~MonthPart() = default;
    // Reads his month. True when none of its daily records is dated otherwise than "yyyy-mm-dd", read by his
    // number as the daily run reads his stored days.
    virtual bool Read(const EmpInfo& emp) = 0;
    // The month Read read.
    virtual MonthFigures Figures(const EmpInfo& emp) = 0;
    virtual void Write(const EmpInfo& emp, const MonthFigures& f) = 0;
};

// The daily-record class's sums and the monthly record class: the sums the monthly statistics are made of.
class RecordMonthPart : public MonthPart {
public:
    RecordMonthPart(ado::Connection& conn, const CalcSettings& s, int16_t year, int16_t month)
        : conn_(conn),
          settings_(s),
          year_(year),
          month_(month),
          days_(QDate(year, month, 1).daysInMonth()),
          check_(conn),
          types_(conn, s) {
        kq_.HConnect(&conn);
        mtj_.HConnect(&conn);
        otherwise_ = std::make_unique<ado::Command>(
            conn, QStringLiteral("SELECT count(*)") + regvalues::DailyMonthsWhere() +
                      QStringLiteral(" AND ") + regvalues::DailyRowFaultySql());
    }
    bool Read(const EmpInfo& emp) override {
        // A record the sums would not take as the editor stores it, its date among them.
        otherwise_->Bind(1, emp.EmpID).Bind(2, year_).Bind(3, month_).Bind(4, month_);
        const auto rows = otherwise_->Rows();
        return !rows.empty() && rows[0][0].toLongLong() == 0;
    }
    MonthFigures Figures(const EmpInfo& emp) override {
        // The sums would take a value no editor stores as it stands, a text as 0.
        check_.Employee(emp.EmpID, year_, month_);
        types_.Employee(emp.EmpID, year_, month_);
        MonthFigures f;
        const QStringList types = CountedTypes(settings_);
        // A sum that failed is no 0: the month would be stored with it.
        const quint64 errors = conn_.ErrorCount();
        auto summed = [&](eDB_RESULT r) {
            if (r != DB_OK)
                ThrowReadFailure(conn_, errors, QStringLiteral("员工%1的考勤明细无法合计").arg(emp.EmpID));
        };
        for (int i = 0; i < 8; ++i)
            summed(kq_.CalcKaoQinDays(year_, month_, types[i], emp.EmpID, *CountSlot(f, i)));
        summed(kq_.CalcJBHours(year_, month_, settings_.RestName, emp.EmpID, f.JB, f.JBX));
        summed(kq_.CalcQTMTJ(year_, month_, emp.EmpID, f.CDNum, f.CDMinute, f.ZTNum, f.ZTMinute, f.WKHours,
                             f.QJHours));
        Finish(f, days_);
        return f;
    }
    void Write(const EmpInfo& emp, const MonthFigures& f) override {
        StoreByKey(
            mtj_, MTJ_BYEMPIDANDDATE,
            [&](bool) {
                mtj_.FYear(year_);
                mtj_.FMonth(month_);
                mtj_.FEmpID(emp.EmpID);
                // Cut to their columns as the statement's write cuts them: both ways store the same row.
                mtj_.FName(vb::CutToWidth(emp.Name, kNameCopyWidth));
                mtj_.FDept(vb::CutToWidth(emp.Dept, kDeptCopyWidth));
                mtj_.FWK_Days(f.WK);
                mtj_.FYC_Days(f.YC);
                mtj_.FGX_Days(f.GX);
                mtj_.FXJ_Days(f.XJ);
                mtj_.FCC_Days(f.CC);
                mtj_.FKG_Days(f.KG);
                mtj_.FBJ_Days(f.BJ);
                mtj_.FSJ_Days(f.SJ);
                mtj_.FQT_Days(f.QT);
                mtj_.FJB_Hours(static_cast<float>(f.JB));
                mtj_.FJBX_Hours(static_cast<float>(f.JBX));
                mtj_.FJBP_Hours(static_cast<float>(f.JBP));
                mtj_.FCD_Num(f.CDNum);
                mtj_.FCD_Minute(f.CDMinute);
                mtj_.FZT_Num(f.ZTNum);
                mtj_.FZT_Minute(f.ZTMinute);
                mtj_.FWK_Hours(static_cast<float>(f.WKHours));
                mtj_.FQJ_Hours(static_cast<float>(f.QJHours));
                mtj_.FNote(QString());
            },
            [&] { return UnsettledWriteText(emp, MonthRowText(year_, month_)); });
    }

private:
    ado::Connection& conn_;
    const CalcSettings& settings_;
    int16_t year_, month_;
    int days_;
    clsKQ kq_;
    clsMTJ mtj_;
    regvalues::DailyRowCheck check_;
    TypeCheck types_;
    std::unique_ptr<ado::Command> otherwise_;
};

const char* const kMTJColumns[] = {"F_Year",      "F_Month",    "F_EmpID",   "F_Name",      "F_Dept",
                                   "F_WK_Days",   "F_YC_Days",  "F_GX_Days", "F_XJ_Days",   "F_CC_Days",
                                   "F_KG_Days",   "F_BJ_Days",  "F_SJ_Days", "F_QT_Days",   "F_JBP_Hours",
                                   "F_JBX_Hours", "F_JB_Hours", "F_CD_Num",  "F_CD_Minute", "F_ZT_Num",
                                   "F_ZT_Minute", "F_WK_Hours", "F_QJ_Hours"};
constexpr int kMTJColumnCount = sizeof(kMTJColumns) / sizeof(kMTJColumns[0]);

// The same sums with prepared statements of the same shape, and the month's rows found once.
class FastMonthPart : public MonthPart {
public:
    FastMonthPart(ado::Connection& conn, const CalcSettings& s, int16_t year, int16_t month)
        : settings_(s), year_(year), month_(month), days_(QDate(year, month, 1).daysInMonth()) {
        // The month's counts and sums by type in one statement: the rest day's overtime is its type's, the
        // month's the sum of every type's.
        months_ = std::make_unique<ado::Command>(
            conn, QStringLiteral("SELECT F_KQType, count(F_KQType), sum(F_JBHours), sum(F_CDNum), "
                                 "sum(F_CDMinute), sum(F_ZTNum), sum(F_ZTMinute), sum(F_SBSJ), sum(F_QJSJ), "
                                 "sum(%1) FROM T_KQ WHERE F_EmpID=? AND year(F_Date)=? AND month(F_Date)=? "
                                 "GROUP BY F_KQType")
                      .arg(regvalues::DailyRowFaultySql()));
        check_ = std::make_unique<regvalues::DailyRowCheck>(conn);
        types_ = std::make_unique<TypeCheck>(conn, s);
        QStringList sets, cols, marks;
        for (int i = 0; i < kMTJColumnCount; ++i) {
            const QString c = QString::fromLatin1(kMTJColumns[i]);
            sets << c + QStringLiteral("=?");
            cols << c;
            marks << QStringLiteral("?");
        }
        // Both by the month's key, which the table holds once: what another workstation deleted or added
        // since the run began is found as it stands inside the run's transaction. The insert leaves a row
        // of the key stored meanwhile (no value it binds is null, so the key is all it can meet).
        update_ = std::make_unique<ado::Command>(
            conn, QStringLiteral("UPDATE T_MTJ SET %1, F_Note='' WHERE F_EmpID=? AND F_Year=? AND F_Month=?")
                      .arg(sets.join(QLatin1Char(','))));
        insert_ = std::make_unique<ado::Command>(
            conn, QStringLiteral("INSERT OR IGNORE INTO T_MTJ (%1, F_Note) VALUES (%2, '')")
                      .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // Which employees had the month when the run began: only which write to try first.
        ado::Command existing(conn, QStringLiteral("SELECT F_EmpID FROM T_MTJ WHERE F_Year=? AND F_Month=?"));
        existing.Bind(1, static_cast<int>(year)).Bind(2, static_cast<int>(month));
        for (const auto& row : existing.Rows()) stored_.insert(JetKey(row[0].toString()));
        const QStringList types = CountedTypes(s);
        for (int i = 0; i < 8; ++i) typeSlots_.insert(JetKey(types[i]), i);
        known_ = {QString()};
        for (const QString& t : types) known_.insert(JetKey(t));
    }

    bool Read(const EmpInfo& emp) override {
        months_->Bind(1, emp.EmpID).Bind(2, static_cast<int>(year_)).Bind(3, static_cast<int>(month_));
        monthRows_ = months_->Rows();
        return Sum(9) == 0;
    }

    MonthFigures Figures(const EmpInfo& emp) override {
        MonthFigures f;
        bool unknownType = false;
        const QString rest = JetKey(settings_.RestName);
        for (const auto& row : monthRows_) {
            // Several counted types may share one text (a rest-day name equal to a type): each gets the
            // count.
            const QString key = JetKey(row[0].toString());
            for (auto it = typeSlots_.constFind(key); it != typeSlots_.constEnd() && it.key() == key; ++it)
                *CountSlot(f, *it) = static_cast<float>(row[1].toDouble());
            // A type stored as no text (a blob spelling one) is none the run writes, as TypeCheck reads it.
            if (row[0].typeId() != QMetaType::QString || !known_.contains(key)) unknownType = true;
            if (!row[0].isNull() && key == rest && !row[2].isNull()) f.JBX += row[2].toDouble();
        }
        // Only a month holding a record the editor would not store is read row by row, to name it.
        if (Sum(9) > 0) check_->Employee(emp.EmpID, year_, month_);
        types_->Undated(emp.EmpID);
        if (unknownType) types_->Types(emp.EmpID, year_, month_);
        f.JB = Sum(2);
        f.CDNum = vb::CLng(Sum(3));
        f.CDMinute = vb::CLng(Sum(4));
        f.ZTNum = vb::CLng(Sum(5));
        f.ZTMinute = vb::CLng(Sum(6));
        f.WKHours = Sum(7);
        f.QJHours = Sum(8);
        Finish(f, days_);
        return f;
    }

    void Write(const EmpInfo& emp, const MonthFigures& f) override {
        const QString& empId = emp.EmpID;
        auto bind = [&](ado::Command& cmd) {
            int i = 1;
            cmd.Bind(i++, static_cast<int>(year_));
            cmd.Bind(i++, static_cast<int>(month_));
            cmd.Bind(i++, empId);
            cmd.Bind(i++, vb::CutToWidth(emp.Name, kNameCopyWidth));
            cmd.Bind(i++, vb::CutToWidth(emp.Dept, kDeptCopyWidth));
            for (float v : {f.WK, f.YC, f.GX, f.XJ, f.CC, f.KG, f.BJ, f.SJ, f.QT})
                cmd.Bind(i++, StoredSingle(v));
            for (double v : {f.JBP, f.JBX, f.JB}) cmd.Bind(i++, StoredSingle(static_cast<float>(v)));
            for (int32_t v : {f.CDNum, f.CDMinute, f.ZTNum, f.ZTMinute}) cmd.Bind(i++, static_cast<int>(v));
            cmd.Bind(i++, StoredSingle(static_cast<float>(f.WKHours)));
            cmd.Bind(i++, StoredSingle(static_cast<float>(f.QJHours)));
            if (&cmd == update_.get()) {
                cmd.Bind(i++, empId);
                cmd.Bind(i++, static_cast<int>(year_));
                cmd.Bind(i++, static_cast<int>(month_));
            }
            return cmd.Execute() == 1;
        };
        // The write lands on exactly his one row: the other write when the first finds the row gone, or
        // there already.
        const bool stored = stored_.contains(JetKey(empId));
        if (bind(stored ? *update_ : *insert_) || bind(stored ? *insert_ : *update_)) return;
        throw ado::Error(ado::hr::Fail, UnsettledWriteText(emp, MonthRowText(year_, month_)));
    }

private:
    const CalcSettings& settings_;
    int16_t year_, month_;
    int days_;
    std::unique_ptr<ado::Command> months_, update_, insert_;
    std::unique_ptr<regvalues::DailyRowCheck> check_;
    QSet<QString> stored_;
    std::unique_ptr<TypeCheck> types_;
    QMultiHash<QString, int> typeSlots_;
    QSet<QString> known_;  // JetKey of every type the daily run or editor writes
    // What Read read: a row per type.
    std::vector<std::vector<QVariant>> monthRows_;
    // A column summed over every type (as one sum over the month's rows would give it).
    double Sum(int i) const {
        double sum = 0;
        for (const auto& row : monthRows_)
            if (!row[i].isNull()) sum += row[i].toDouble();
        return sum;
    }
};

}  // namespace

MonthlyRun::MonthlyRun(ado::Connection& conn, CalcSettings settings)
    : conn_(conn), settings_(std::move(settings)) {}

CalcOutcome MonthlyRun::Run(int16_t year, int16_t month, const CalcScope& scope,
                            const CalcProgress& progress) {
    int64_t version = -1;
    std::vector<EmpInfo> list;
    try {
        list = SelectEmployees(conn_, scope, &version);
    } catch (const std::exception& e) {
        return ListFailure(e);
    }
    return Run(year, month, list, progress, version);
}

CalcOutcome MonthlyRun::Run(int16_t year, int16_t month, const std::vector<EmpInfo>& employees,
                            const CalcProgress& progress, int64_t listVersion) {
    CalcOutcome out;
    if (!QDate(year, month, 1).isValid()) {
        out.Ok = false;
        out.Error = QStringLiteral("Invalid month: %1-%2").arg(year).arg(month);
        return out;
    }
    std::unique_ptr<MonthPart> part;
    std::unique_ptr<DailyCheck> days;
    return RunEmployees(
        conn_, employees, progress,
        [&]() -> EmployeeStep {
            if (Path == CalcPath::Fast)
                part = std::make_unique<FastMonthPart>(conn_, settings_, year, month);
            else
                part = std::make_unique<RecordMonthPart>(conn_, settings_, year, month);
            const QDate day1(year, month, 1);
            days = std::make_unique<DailyCheck>(conn_, settings_, Path, day1.toJulianDay(),
                                                day1.addMonths(1).toJulianDay() - 1, employees,
                                                std::make_pair(int(year), int(month)));
            return [&](const EmpInfo& emp) {
                if (progress.OnStep) progress.OnStep(emp, QString());
                // An employee the daily run leaves out has no days of his own to sum: his month would
                // count them all as 其他. He is left out here too, with the same reason.
                const bool storedDaysFine = part->Read(emp);
                days->Employee(emp, storedDaysFine);
                part->Write(emp, part->Figures(emp));
                return 1;
            };
        },
        listVersion);
}
