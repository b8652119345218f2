/*
 * Reads T_Shift into ShiftRule values, kept in load order behind an index keyed by name with ASCII
 * case folded. Add also tracks the earliest and latest minute any slot's window reaches, for
 * callers that widen a search around a day. Find looks a rule up by name, ignoring ASCII case.
 */
#include "calc/ShiftTable.h"

#include <algorithm>

#include "ado/Recordset.h"
#include "calc/DayCalc.h"

namespace {

const char* const kSlotNames[SLOT_COUNT] = {"In1", "Out1", "In2", "Out2", "In3", "Out3", "ZLIn", "ZLOut"};

// A column the recordset lacks, or a null value, reads as 0.
int16_t Number(const ado::Recordset& rs, const std::vector<QVariant>& row, const QString& column) {
    const int i = rs.FieldIndex(column);
    if (i < 0 || row[i].isNull()) return 0;
    return static_cast<int16_t>(row[i].toInt());
}

}  // namespace

// Folds only ASCII A to Z to lower case; every other character stays as it is.
QString JetKey(const QString& text) {
    QString key = text;
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return key;
}

void ShiftTable::Load(ado::Connection& conn) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T_Shift ORDER BY F_Name"), conn);
    for (const auto& row : rs.Rows()) {
        ShiftRule r;
        const int nameIndex = rs.FieldIndex(QStringLiteral("F_Name"));
        r.Name = row[nameIndex].toString();
        for (int i = 0; i < 4; ++i) {
            r.Use[i] = Number(rs, row, QStringLiteral("F_Use%1").arg(i + 1)) != 0;
            r.IsOver[i] = Number(rs, row, QStringLiteral("F_IsOver%1").arg(i + 1)) != 0;
        }
        r.LimitCD = Number(rs, row, QStringLiteral("F_LimitCD"));
        r.LimitZT = Number(rs, row, QStringLiteral("F_LimitZT"));
        r.OverLimit = Number(rs, row, QStringLiteral("F_OverLimit"));
        for (int s = 0; s < SLOT_COUNT; ++s) {
            const QString slot = QString::fromLatin1(kSlotNames[s]);
            r.Hour[s] = Number(rs, row, QStringLiteral("F_%1_H").arg(slot));
            r.Minute[s] = Number(rs, row, QStringLiteral("F_%1_M").arg(slot));
            r.Up[s] = Number(rs, row, QStringLiteral("F_%1Up").arg(slot));
            r.Down[s] = Number(rs, row, QStringLiteral("F_%1Down").arg(slot));
        }
        Add(r);
    }
}

void ShiftTable::Add(const ShiftRule& rule) {
    const QString key = JetKey(rule.Name);
    // Names equal apart from ASCII case keep only the first loaded, which is the first in F_Name
    // order.
    if (index_.contains(key)) return;
    index_.insert(key, static_cast<int>(rules_.size()));
    rules_.push_back(rule);
    for (int s = 0; s < SLOT_COUNT; ++s) {
        const int limit = daycalc::LimitMinute(rule, s);
        // Each slot's window runs from its limit minus Down to its limit plus Up; earliest_ and
        // latest_ hold the widest bounds across all rules.
        earliest_ = std::min(earliest_, limit - rule.Down[s]);
        latest_ = std::max(latest_, limit + rule.Up[s]);
    }
}

const ShiftRule* ShiftTable::Find(const QString& name) const {
    const auto it = index_.constFind(JetKey(name));
    return it == index_.constEnd() ? nullptr : &rules_[*it];
}
