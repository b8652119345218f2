#include "shell/modPrintLayouts.h"

#include <QHash>

namespace {

struct Entry {
    const char* key;
    olvaster::LayoutDefaults layout;
};

// Columns too wide for the paper shrink with their font when the layout is written.
olvaster::LayoutDefaults Portrait(const char* title) {
    olvaster::LayoutDefaults d;
    d.Title = QString::fromUtf8(title);
    return d;
}

olvaster::LayoutDefaults Landscape(const char* title) {
    olvaster::LayoutDefaults d = Portrait(title);
    d.Landscape = true;
    return d;
}

// The card prints as a form: a ruled row for every possible day, whose and which month above the
// table, the month's totals below it.
olvaster::LayoutDefaults Card() {
    olvaster::LayoutDefaults d = Portrait("考勤卡形式的个人月报表");
    d.RowsPerPage = 31;
    d.RuleAllRows = true;
    d.FirstRowY = 13;
    const QStringList keys = CardPrintKeys();
    const char* const places[] = {"0,0.5,员工编号", "40,0.5,姓名", "85,0.5,部门",
                                  "135,0.5,月份",   "0,204,合计",  "0,210,"};
    for (int i = 0; i < keys.size(); ++i) d.Custom.append({keys[i], QString::fromUtf8(places[i])});
    return d;
}

const QHash<QString, olvaster::LayoutDefaults>& Table() {
    static const QHash<QString, olvaster::LayoutDefaults> table = [] {
        // The registers lie across the paper: their reasons take up to 50 characters.
        const Entry entries[] = {
            {"G_HOLIDAY", Portrait("全年假期管理")}, {"G_ITEM_BCTYPE", Portrait("班次类型")},
            {"G_ITEM_DEPT", Portrait("部门")},       {"G_ITEM_ROSTCODE", Portrait("轮值组合编号")},
            {"G_SHIFT", Landscape("班次设置")},      {"G_EMP", Landscape("员工管理")},
            {"G_PLAN", Landscape("排班管理")},       {"G_PBSET", Landscape("排班管理")},
            {"G_BJ", Landscape("病假登记表")},       {"G_CC", Landscape("出差登记表")},
            {"G_XJ", Landscape("休假登记表")},       {"G_SJ", Landscape("事假登记表")},
            {"G_JB", Landscape("加班登记表")},       {"G_WQ", Landscape("外勤登记表")},
            {"G_SHUA", Portrait("刷卡记录")},        {"G_TRANSLOST", Portrait("异常刷卡记录")},
            {"G_LOG", Landscape("日志管理")},        {"G_KAOQIN", Landscape("考勤明细表")},
            {"G_MTJ", Landscape("月统计报表")},      {"G_MCARD", Card()},
        };
        QHash<QString, olvaster::LayoutDefaults> t;
        for (const Entry& e : entries) t.insert(QString::fromLatin1(e.key), e.layout);
        return t;
    }();
    return table;
}

}  // namespace

const olvaster::LayoutDefaults* DefaultLayoutOf(const QString& reportKey) {
    const auto& t = Table();
    const auto it = t.constFind(reportKey);
    return it == t.constEnd() ? nullptr : &it.value();
}

QStringList DefaultLayoutKeys() {
    QStringList keys = Table().keys();
    keys.sort();
    return keys;
}

QStringList CardPrintKeys() {
    return {"EmpID", "EmpName", "Dept", "Month", "DayTotals", "HourTotals"};
}
