#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ado/Connection.h"
#include "ado/Recordset.h"

// Clears data in bulk: the work data of a period, or everything but the roster plans, the print-layout
// numbers and one administrator. It opens no transaction: the caller runs it inside one and rolls back when
// it reports failure.
class clsRpt {
public:
    clsRpt();

    void HConnect(ado::Connection* conn) { conn_ = conn; }

    // Deletes the leave, overtime, field-work, daily, monthly and swipe rows of the period (an empty bound is
    // open) and every collected row and log row. True when every deletion ran. A row goes only when its date
    // is written as the tables write one (yyyy-mm-dd, a day that exists; a month row: a whole year and a
    // month 1-12) and lies in the period, a register row's two days in order; the rows left because their
    // date could not be read so are named in Unread(), those whose end lies before their start in
    // Reversed(), unless their days are read whole and lie outside the period.
    bool ClearWorkData(const QString& StartDate = QString(), const QString& EndDate = QString(),
                       QString strErr = QString());
    // Deletes all work data and reference data and every login but SysAdmin's. A SysAdmin that matches no
    // login deletes nothing and returns false, so no clearing can lock everyone out.
    bool ClearAllData(const QString& SysAdmin, QString strErr = QString());

    // The rows the last ClearWorkData of a period left because it could not read their date, one line each
    // ("事假登记：员工“E01”，日期“2026-1-5”").
    const QStringList& Unread() const { return unread_; }
    // The register rows the last ClearWorkData of a period left because their end lies before their start
    // ("事假登记：员工“E01”，日期“2026-03-05”至“2026-01-05”").
    const QStringList& Reversed() const { return reversed_; }

    // Told after each table of a clearing is done: how many of how many.
    void OnTableCleared(std::function<void(int done, int total)> told) { told_ = std::move(told); }

private:
    void Run(const QString& sql, const QStringList& values = {});
    void NoteUnread(const QString& start, const QString& end);

    ado::Connection* conn_ = nullptr;
    std::function<void(int, int)> told_;
    int done_ = 0;
    int total_ = 0;  // 0 while no clearing runs
    ado::RecordsetPtr rs_;
    QStringList unread_;
    QStringList reversed_;
};
