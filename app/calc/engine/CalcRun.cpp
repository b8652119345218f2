#include "calc/engine/CalcRun.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Recordset.h"
#include "calc/engine/EmployeeBatch.h"
#include "calc/engine/ShiftTable.h"
#include "records/StoredValues.h"
#include "vbrt/Vb.h"

namespace {

QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The employees as stored, with the ids their departments and rotation codes have, read again whenever a
// batch opens its transaction: the transaction holds the database's write lock, so nobody can rename,
// renumber or delete anything until it commits, and what is read here stays true for every row it writes.
// Names are compared trimmed and, as the database compares them, blind to the case of Latin letters. Where
// two items share a name so compared, an employee naming one of them exactly (blanks at the ends and all,
// Latin case aside) is that one's; one naming neither so, or naming items that differ only in Latin case
// (the database cannot tell them apart), is left out with the names that cannot be told apart.
class StoredEmployees {
public:
    // Reads again only what another connection may have changed since the last read (SQLite's data
    // version tells): the list itself stands for the stored employees when nothing was committed since
    // just before it was read.
    void Refresh(ado::Connection& conn, const std::vector<EmpInfo>& listed, int64_t listVersion) {
        const int64_t now = DataVersion(conn);
        if (loaded_ && now == version_) return;
        LoadItems(conn);
        employees_.clear();
        if (!loaded_ && listVersion >= 0 && now == listVersion) {
            for (const EmpInfo& e : listed) Add(e);
        } else {
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT F_EmpID, F_Name, F_Dept, F_Shift, F_IsKQ FROM T_Emp"), conn);
            for (const auto& row : rs.Rows()) {
                EmpInfo e{TextOf(row[0]), TextOf(row[1]), TextOf(row[2]), TextOf(row[3])};
                // Read as the employee class reads it: a value that is no number is told, never taken as 0.
                try {
                    e.IsKQ = !row[4].isNull() && vb::CDbl(row[4]) != 0.0 ? 1 : 0;
                } catch (const vb::TypeMismatch& m) {
                    e.Unreadable = UnreadableEmployeeText(
                        QStringLiteral("%1（F_IsKQ）").arg(QString::fromUtf8(m.what())));
                }
                Add(std::move(e));
            }
        }
        loaded_ = true;
        version_ = now;
    }
    // Null when the number is not stored (any more).
    const EmpInfo* Find(const QString& id) const {
        const auto it = employees_.constFind(JetKey(id));
        return it == employees_.constEnd() ? nullptr : &*it;
    }

private:
    // The items of one kind, by their names as stored (Latin case aside) and by their names trimmed; each
    // list holds every item so named.
    struct Items {
        QString kind;
        QHash<QString, int16_t> ids;          // the stored name: its id
        QHash<QString, QString> unreadable;   // the stored name: why its id cannot be read
        QHash<QString, QStringList> byExact;  // JetKey: the stored names
        QHash<QString, QStringList> byName;   // NameKey: the stored names
    };
    // An employee's name of an item: the one item named so exactly (Latin case aside), else the one item
    // so named trimmed; as stored. Empty when none is; `why` is set when the name cannot be taken
    // (unreadable id, two items).
    static QString Resolve(const Items& items, const QString& name, QString& why) {
        const QStringList exact = items.byExact.value(JetKey(name));
        const QStringList& names = exact.isEmpty() ? items.byName.value(NameKey(name)) : exact;
        if (names.isEmpty()) return QString();
        if (names.size() > 1) {
            if (why.isEmpty())
                why = QStringLiteral("%1“%2”只差首尾空格或英文字母大小写，无法分辨是哪一个")
                          .arg(items.kind, names.join(QStringLiteral("”、“")));
            return QString();
        }
        const QString stored = names.front();
        if (items.unreadable.contains(stored) && why.isEmpty()) why = items.unreadable.value(stored);
        return stored;
    }
    void LoadItems(ado::Connection& conn) {
        depts_ = Read(conn, QStringLiteral("T_Dept"), QStringLiteral("部门"), true);
        codes_ = Read(conn, QStringLiteral("T_RostCode"), QStringLiteral("轮值组合"), true);
        plans_ = Read(conn, QStringLiteral("T_PBSet"), QStringLiteral("排班计划"), false);
    }
    Items Read(ado::Connection& conn, const QString& table, const QString& kind, bool withId) {
        Items items;
        items.kind = kind;
        ado::Recordset rs;
        rs.Open(withId ? QStringLiteral("SELECT F_ID, F_Name FROM %1 ORDER BY F_Name, F_ID").arg(table)
                       : QStringLiteral("SELECT 0, F_Name FROM %1 ORDER BY F_Name").arg(table),
                conn);
        for (const auto& row : rs.Rows()) {
            const QString stored = TextOf(row[1]);
            items.byExact[JetKey(stored)] << stored;
            items.byName[NameKey(stored)] << stored;
            // Two items of one name are told by Resolve; the id is of no use then.
            if (items.ids.contains(stored) || items.unreadable.contains(stored)) continue;
            // An id that is no 16-bit number would find another item's roster (or none): such an item's
            // employees are left out with the reason.
            try {
                // A fraction would be taken rounded: another item's id.
                if (row[0].typeId() == QMetaType::Double &&
                    row[0].toDouble() != std::round(row[0].toDouble()))
                    throw std::runtime_error(
                        QStringLiteral("%1不是整数").arg(vb::Text(row[0])).toUtf8().toStdString());
                items.ids.insert(stored, vb::CInt(row[0]));
            } catch (const std::exception& e) {
                items.unreadable.insert(stored,
                                        QStringLiteral("%1“%2”的编号无法读取（%3）")
                                            .arg(kind, vb::Trim(stored), QString::fromUtf8(e.what())));
            }
        }
        return items;
    }
    void Add(EmpInfo e) {
        // An empty name is no item, even where an item's name is empty.
        QString why;
        const QString dept = NameKey(e.Dept).isEmpty() ? QString() : Resolve(depts_, e.Dept, why);
        e.DeptID = dept.isEmpty() ? 0 : depts_.ids.value(dept, 0);
        // Rotation codes and plans share the employee's one name: an exact name of either kind comes first.
        if (!NameKey(e.Shift).isEmpty()) {
            const QString exact = JetKey(e.Shift);
            const bool exactCode = codes_.byExact.contains(exact);
            const bool exactPlan = plans_.byExact.contains(exact);
            if (exactCode || exactPlan) {
                const QString code = exactCode ? Resolve(codes_, e.Shift, why) : QString();
                e.RostCodeID = code.isEmpty() ? 0 : codes_.ids.value(code, 0);
                e.ShiftIsPlan = exactPlan;
            } else {
                const QStringList both =
                    codes_.byName.value(NameKey(e.Shift)) + plans_.byName.value(NameKey(e.Shift));
                if (both.size() > 1) {
                    if (why.isEmpty())
                        why = QStringLiteral(
                                  "轮值组合或排班计划“%1”只差首尾空格或英文字母大小写，无法分辨是哪一个")
                                  .arg(both.join(QStringLiteral("”、“")));
                } else {
                    const QString code = Resolve(codes_, e.Shift, why);
                    e.RostCodeID = code.isEmpty() ? 0 : codes_.ids.value(code, 0);
                    e.ShiftIsPlan = !Resolve(plans_, e.Shift, why).isEmpty();
                }
            }
        }
        if (e.Unreadable.isEmpty() && !why.isEmpty()) e.Unreadable = why;
        if (const QString fault = EmpIdFault(e.EmpID); e.Unreadable.isEmpty() && !fault.isEmpty())
            e.Unreadable = UnreadableEmployeeText(fault);
        const QString key = JetKey(e.EmpID);
        employees_.insert(key, std::move(e));
    }

    static QString NameKey(const QString& name) { return JetKey(vb::TrimKeyBlanks(name)); }

    bool loaded_ = false;
    int64_t version_ = -1;
    Items depts_, codes_, plans_;
    QHash<QString, EmpInfo> employees_;
};

}  // namespace

QString UnreadableEmployeeText(const QString& why) {
    return QStringLiteral("员工资料中有数据无法读取：%1").arg(why);
}

QString EmpIdFault(const QString& empId) {
    if (const QString odd = storedvalues::KeyCharacterFault(empId); !odd.isEmpty())
        return odd + QStringLiteral("（F_EmpID）");
    if (empId.size() > kEmpIdWidth)
        return QStringLiteral("员工编号“%1”超过%2个字符（F_EmpID）").arg(empId).arg(kEmpIdWidth);
    if (vb::HasKeyBlankAtEnd(empId)) return QStringLiteral("员工编号“%1”首尾有空格（F_EmpID）").arg(empId);
    return QString();
}

QString FieldWorkUnreadableText(const QString& date, const QString& why) {
    return QStringLiteral("%1的外勤登记中有数据无法读取：%2").arg(date, why);
}

void ThrowReadFailure(ado::Connection& conn, quint64 errorsBefore, const QString& otherwise) {
    if (conn.ErrorCount() != errorsBefore) throw conn.LastError();
    throw ado::Error(ado::hr::Fail, otherwise);
}

CalcOutcome ListFailure(const std::exception& e) {
    CalcOutcome out;
    out.Ok = false;
    if (const auto* db = dynamic_cast<const ado::Error*>(&e)) {
        out.Error = db->Description;
        out.ErrorNumber = db->Number;
    } else {
        out.Error = QString::fromUtf8(e.what());
    }
    return out;
}

int64_t DataVersion(ado::Connection& conn) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("PRAGMA data_version"), conn);
    return rs.Rows().empty() ? -1 : rs.Rows().front()[0].toLongLong();
}

CalcOutcome RunEmployees(ado::Connection& conn, const std::vector<EmpInfo>& employees,
                         const CalcProgress& progress, const std::function<EmployeeStep()>& prepare,
                         int64_t listVersion) {
    CalcOutcome out;
    const EmpInfo* current = nullptr;
    // Finished employees not yet committed, and their rows.
    std::vector<const EmpInfo*> pending;
    int pendingRows = 0;
    EmployeeBatch batch(conn);
    // The employees from here on were not reached.
    size_t reached = 0;
    try {
        StoredEmployees stored;
        bool refreshed = false;
        const EmployeeStep step = prepare();
        for (const EmpInfo& listed : employees) {
            if (progress.IsCancelled && progress.IsCancelled()) {
                out.Cancelled = true;
                break;
            }
            ++reached;
            if (!listed.Unreadable.isEmpty()) {
                out.LeftOut.push_back({listed.EmpID, listed.Name, listed.Unreadable});
                continue;
            }
            if (listed.IsKQ == 0) continue;
            current = &listed;
            if (batch.BeginEmployee() || !refreshed) {
                stored.Refresh(conn, employees, listVersion);
                refreshed = true;
            }
            const EmpInfo* found = stored.Find(listed.EmpID);
            if (!found) {
                batch.UndoEmployee();
                out.LeftOut.push_back(
                    {listed.EmpID, listed.Name, QStringLiteral("员工编号已不存在（已被改号或删除）")});
                current = nullptr;
                continue;
            }
            // As stored: a number renumbered meanwhile to other capitals is written as it is spelt now.
            const EmpInfo& emp = *found;
            if (!emp.Unreadable.isEmpty()) {
                batch.UndoEmployee();
                out.LeftOut.push_back({emp.EmpID, emp.Name, emp.Unreadable});
                current = nullptr;
                continue;
            }
            if (emp.IsKQ == 0) {  // taken out of attendance meanwhile
                batch.UndoEmployee();
                current = nullptr;
                continue;
            }
            int rows = 0;
            try {
                rows = step(emp);
            } catch (const EmployeeLeftOut& left) {
                batch.UndoEmployee();
                out.LeftOut.push_back({emp.EmpID, emp.Name, left.Reason});
                current = nullptr;
                continue;
            }
            pending.push_back(&listed);
            pendingRows += rows;
            out.Rows += rows;
            ++out.Employees;
            current = nullptr;
            if (batch.EndEmployee()) {
                pending.clear();
                pendingRows = 0;
            }
        }
        batch.Finish();
        pending.clear();
        pendingRows = 0;
    } catch (const ado::Error& e) {
        out.Ok = false;
        out.Error = e.Description;
        out.ErrorNumber = e.Number;
    } catch (const std::exception& e) {
        out.Ok = false;
        out.Error = QString::fromUtf8(e.what());
    }
    const bool keptFinished = batch.FailEmployee();
    auto notReached = [&] {
        for (size_t i = reached; i < employees.size(); ++i)
            if (employees[i].IsKQ != 0) out.NotReached.push_back(employees[i]);
    };
    if (out.Ok) {
        if (out.Cancelled) notReached();
        return out;
    }
    if (current) {
        out.FailedEmpID = current->EmpID;
        out.FailedEmpName = current->Name;
    }
    if (!keptFinished) {
        for (const EmpInfo* e : pending) out.Undone.push_back(*e);
        out.Employees -= static_cast<int>(pending.size());
        out.Rows -= pendingRows;
    }
    if (current) out.Undone.push_back(*current);
    notReached();
    return out;
}
