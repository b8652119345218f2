#include "shell/modPrintLayouts.h"

#include <QHash>

namespace {

struct Entry {
    const char* key;
    olvaster::LayoutDefaults layout;
};

// What the columns the lists show can hold, by caption: the defined length of the field behind them,
// or the form of a date or time. The same caption stands for the same kind of field in every list.
QList<olvaster::ColumnHolds> Holds() {
    const QString date = QStringLiteral("0000-00-00");
    const QString time = QStringLiteral("00:00");
    const QString seconds = QStringLiteral("00:00:00");
    return {
        {"员工编号", 10, {}},
        {"姓名", 20, {}},
        {"员工姓名", 20, {}},
        {"部门", 50, {}},
        {"事由", 50, {}},
        {"批准人", 20, {}},
        {"卡号", 10, {}},
        {"班次", 20, {}},
        {"考勤机名称", 20, {}},
        {"操作员", 10, {}},
        {"备注", 50, {}},
        {"错误原因", 20, {}},
        {"假期名称", 50, {}},
        {"名称", 50, {}},
        {"描述", 50, {}},
        {"轮值组合", 20, {}},
        {"职务", 20, {}},
        {"学历", 20, {}},
        {"身份证", 20, {}},
        {"联系电话", 20, {}},
        {"地址", 50, {}},
        {"类型", 20, {}},
        {"考勤类型", 10, {}},
        {"开始日期", 0, date},
        {"结束日期", 0, date},
        {"复核日期", 0, date},
        {"日期", 0, date},
        {"刷卡日期", 0, date},
        {"录用日期", 0, date},
        {"开始时间", 0, time},
        {"结束时间", 0, time},
        {"复核时间", 0, time},
        {"时间起", 0, time},
        {"时间止", 0, time},
        {"刷卡时间", 0, time},
        {"时间", 0, seconds},
        {"提取时间", 0, date + " " + seconds},
        // The monthly statistics' year and month: numbers wider than their one-character captions.
        {"年", 0, QStringLiteral("0000")},
        {"月", 0, QStringLiteral("00")},
    };
}

// Columns too wide for the paper shrink with their font when the layout is written.
olvaster::LayoutDefaults Portrait(const char* title) {
    olvaster::LayoutDefaults d;
    d.Title = QString::fromUtf8(title);
    d.Holds = Holds();
    return d;
}

olvaster::LayoutDefaults Landscape(const char* title) {
    olvaster::LayoutDefaults d = Portrait(title);
    d.Landscape = true;
    return d;
}

// The log's notes are longer than the other lists' ones.
olvaster::LayoutDefaults Log() {
    olvaster::LayoutDefaults d = Landscape("日志管理");
    for (olvaster::ColumnHolds& h : d.Holds)
        if (h.Caption == QStringLiteral("备注")) h.Chars = 100;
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
            {"G_HOLIDAY", Portrait("全年假期管理")},
            {"G_ITEM_BCTYPE", Portrait("班次类型")},
            {"G_ITEM_DEPT", Portrait("部门")},
            {"G_ITEM_ROSTCODE", Portrait("轮值组合编号")},
            {"G_SHIFT", Landscape("班次设置")},
            {"G_EMP", Landscape("员工管理")},
            {"G_PLAN", Landscape("排班管理")},
            {"G_PBSET", Landscape("排班管理")},
            {"G_BJ", Landscape("病假登记表")},
            {"G_CC", Landscape("出差登记表")},
            {"G_XJ", Landscape("休假登记表")},
            {"G_SJ", Landscape("事假登记表")},
            {"G_JB", Landscape("加班登记表")},
            {"G_WQ", Landscape("外勤登记表")},
            {"G_SHUA", Portrait("刷卡记录")},
            {"G_TRANSLOST", Portrait("异常刷卡记录")},
            {"G_LOG", Log()},
            {"G_KAOQIN", Landscape("考勤明细表")},
            {"G_MTJ", Landscape("月统计报表")},
            {"G_MCARD", Card()},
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
