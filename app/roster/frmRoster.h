#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class DayBoard;
class QComboBox;

namespace Ui {
class frmRoster;
}

// The values of a saved roster as the list shows them.
struct RosterSaved {
    QString FsclMonth;
    QString Type;      // "1".."4"
    QString RostCode;  // id as decimal text for type 2, else empty
    QString Dept;      // id as decimal text for type 3, else empty
    QString EmpID;     // type 4, else empty
    int32_t RosterNum = 0;
    QStringList Days;  // 31 entries
    QString RostCodeName;
    QString DeptName;
    QString EmpName;
};

// The monthly roster editor: month, scope (company, rotation code, department or employee) and the day
// board of the month with its weekday and cycle fills.
class frmRoster : public QDialog {
    Q_OBJECT
public:
    explicit frmRoster(QWidget* parent = nullptr);
    ~frmRoster() override;

    bool mIN_ISEDIT = false;
    bool mIN_ISSENDMSG = false;
    int32_t mIN_ROSTERID = 0;
    QString mIN_FSCLMONTH;
    QString mIN_ROSTTYPE;
    QString mIN_DEPTID;
    QString mIN_EMPID;
    QString mIN_ROSTCODE;

    // Fills the form from the members; runs once, when the form is first shown.
    void FormLoad();
    bool SaveRecord();
    void ClearFields();
    bool IsDirty() const { return isDirty_; }
    DayBoard* Board() const { return board_; }
    // The number of days of the month in the month box.
    int MonthDayCount() const;

signals:
    void EForEdit(bool IsEdit, const RosterSaved& values);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkDirty();
    void SetScope(int rostType);
    void LayoutBoard();
    void LoadRosterCells(int cellCount);
    void CellPressed(int index);
    void MonthChanged();
    bool CheckMonthBox();
    void SelectMonth();
    void SelectEmployee();
    void WeekFill();
    void CycleFill();
    void cmdClose_Click();
    void cmdSaveClose_Click();
    void cmdSaveNew_Click();
    void FocusMonthBox();

    std::unique_ptr<Ui::frmRoster> ui;
    DayBoard* board_ = nullptr;
    bool isDirty_ = false;
    bool isLoading_ = false;
    bool loaded_ = false;
    bool openedAsEdit_ = false;
    bool checkingMonth_ = false;
};
