#include "calc/engine/CalcRun.h"

#include <QHash>
#include <QSet>
#include <exception>
#include <memory>

#include "ado/Error.h"
#include "ado/Recordset.h"
#include "calc/engine/EmployeeBatch.h"
#include "calc/engine/ShiftTable.h"
#include "vbrt/Vb.h"

namespace {

QString TextOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// The employees as stored, with the ids their departments and rotation codes have, read again whenever a
// batch opens its transaction: the transaction holds the database's write lock, so nobody can rename,
// renumber or delete anything until it commits, and what is read here stays true for every row it writes.
// Names are compared trimmed and, as the database compares them, blind to the case of Latin letters; when
// two items share one, the first in name order counts.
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
    void LoadItems(ado::Connection& conn) {
        unreadable_.clear();
        depts_ = Ids(conn, QStringLiteral("T_Dept"), QStringLiteral("部门"));
        codes_ = Ids(conn, QStringLiteral("T_RostCode"), QStringLiteral("轮值组合"));
        plans_.clear();
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT F_Name FROM T_PBSet"), conn);
        for (const auto& row : rs.Rows()) plans_.insert(NameKey(TextOf(row[0])));
    }
    QHash<QString, int16_t> Ids(ado::Connection& conn, const QString& table, const QString& kind) {
        QHash<QString, int16_t> ids;
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT F_ID, F_Name FROM %1 ORDER BY F_Name").arg(table), conn);
        for (const auto& row : rs.Rows()) {
            const QString name = NameKey(TextOf(row[1]));
            if (ids.contains(name) || unreadable_.contains(name)) continue;
            // An id that is no 16-bit number would find another item's roster (or none): such an item's
            // employees are left out with the reason.
            try {
                ids.insert(name, vb::CInt(row[0]));
            } catch (const std::exception& e) {
                unreadable_.insert(name,
                                   QStringLiteral("%1“%2”的编号无法读取（%3）")
                                       .arg(kind, vb::Trim(TextOf(row[1])), QString::fromUtf8(e.what())));
            }
        }
        return ids;
    }
    void Add(EmpInfo e) {
        // An empty name is no item, even where an item's name is empty.
        const QString dept = NameKey(e.Dept), shift = NameKey(e.Shift);
        if (e.Unreadable.isEmpty() && unreadable_.contains(dept)) e.Unreadable = unreadable_.value(dept);
        if (e.Unreadable.isEmpty() && unreadable_.contains(shift)) e.Unreadable = unreadable_.value(shift);
        e.DeptID = dept.isEmpty() ? 0 : depts_.value(dept, 0);
        e.RostCodeID = shift.isEmpty() ? 0 : codes_.value(shift, 0);
        e.ShiftIsPlan = !shift.isEmpty() && plans_.contains(shift);
        const QString key = JetKey(e.EmpID);
        employees_.insert(key, std::move(e));
    }

    static QString NameKey(const QString& name) { return JetKey(vb::Trim(name)); }

    bool loaded_ = false;
    int64_t version_ = -1;
    QHash<QString, int16_t> depts_, codes_;
    QHash<QString, QString> unreadable_;  // item names whose ids cannot be read, and why
    QSet<QString> plans_;
    QHash<QString, EmpInfo> employees_;
};

}  // namespace

QString UnreadableEmployeeText(const QString& why) {
    return QStringLiteral("员工资料中有数据无法读取：%1").arg(why);
}

QString FieldWorkUnreadableText(const QString& date, const QString& why) {
    return QStringLiteral("%1的外勤登记中有数据无法读取：%2").arg(date, why);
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
    try {
        StoredEmployees stored;
        bool refreshed = false;
        const EmployeeStep step = prepare();
        for (const EmpInfo& listed : employees) {
            if (progress.IsCancelled && progress.IsCancelled()) {
                out.Cancelled = true;
                break;
            }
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
    if (out.Ok) return out;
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
    return out;
}
