#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/clsRoster.h"
#include "reference/EditorForm.h"
#include "roster/modRoster.h"

class DayBoard;
class QComboBox;

namespace Ui {
class frmRoster;
}

// The monthly roster editor: month, scope (company, rotation code, department or employee) and the day
// board of the month with its weekday and cycle fills. Its caption is its own (no mIN_CAPTION). EForEdit
// carries 40 values: month, type, rotation-code id, department id, employee id, roster number, the 31 day
// entries, rotation-code name, department name, employee name (ids and names empty outside their type).
class frmRoster : public RecordEditor<clsRoster> {
    Q_OBJECT
public:
    explicit frmRoster(QWidget* parent = nullptr);
    ~frmRoster() override;

    int32_t mIN_ROSTERID = 0;
    QString mIN_FSCLMONTH;
    QString mIN_ROSTTYPE;
    QString mIN_DEPTID;
    QString mIN_EMPID;
    QString mIN_ROSTCODE;

    DayBoard* Board() const { return board_; }
    // The number of days of the month the board shows (the month box's once it holds a month).
    int MonthDayCount() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FillFields() override {}
    void Refill() override { FormLoad(); }
    bool ReadsStored() const override { return true; }
    void StoredKey(clsRoster& record) override;
    void TakeStored(clsRoster& record) override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool Assign(clsRoster& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    QWidget* FocusAfterSaveNew() override { return nullptr; }
    bool ExtraChecks() override;
    bool TracksChanges(QWidget*) const override { return false; }
    std::vector<stored::Shown::Field> ShownFields() override;
    bool MayOpen() override;
    void UnexpectedError(const std::exception& e) override;
    // The record checks inside its write that what the save names still exists.
    std::unique_ptr<ClsBase> CreateRecord() override;

private:
    // Why the save may not store what Assign took from the lists: a scope or a shift another workstation
    // renamed or deleted since they were filled; empty when it may.
    QString GoneNames(ado::Connection& conn);
    // After such a refusal: the lists read again, each keeping its choice where it is still there.
    void RefreshLists();
    void FormLoad();
    void SetScope(int rostType);
    void LayoutBoard();
    void LoadRosterCells(int cellCount);
    void CellPressed(int index);
    void MonthChanged();
    bool CheckMonthBox();
    // The month box's six digits when it holds a month (roster::ReadMonthText), else empty.
    QString BoxMonth() const;
    void SelectMonth();
    void SelectEmployee();
    void WeekFill();
    void CycleFill();

    std::unique_ptr<Ui::frmRoster> ui;
    DayBoard* board_ = nullptr;
    roster::Month boardMonth_;  // the month the board is laid out for
    bool formLoaded_ = false;
    bool openedAsEdit_ = false;
    bool checkingMonth_ = false;
    QVariantList saved_;
    // The day cells as loaded from the stored roster (none for a new one): a day left so is not checked.
    QStringList loadedDays_;
    // The stored roster's days as read, and why it cannot be opened (its month, kind or scope cannot be
    // shown); empty when it can.
    QStringList storedDays_;
    QString unopenable_;
    // Whether the board holds no shift on any day of the month; asked before such a roster is stored.
    bool EmptyRosterRefused();
    // What the save about to be written takes from the lists: the scope row (table, key condition, noun,
    // name shown) and the days whose shift was placed in this editor.
    struct Pending {
        QString table, condition, noun, name;
        std::vector<roster::DayShift> days;
    } pending_;
    // For a new roster: the rosters of its month and scope, of which none may be stored when it is added
    // (another workstation may have added one since the editor looked); empty otherwise.
    QString sameScope_, sameScopeMonth_;
    QWidget* refusedAt_ = nullptr;
};
