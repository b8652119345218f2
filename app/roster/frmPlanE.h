#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class DayBoard;

namespace Ui {
class frmPlanE;
}

// The values of a saved roster plan in the list's column order.
struct PlanSaved {
    QString Name;
    QString Type;      // "周" or "月"
    QStringList Week;  // 7 entries, Sunday first
    QStringList Days;  // 31 entries
};

// The roster-plan editor: a named plan by weekday or by day of the month, kept on the day board.
class frmPlanE : public QDialog {
    Q_OBJECT
public:
    explicit frmPlanE(QWidget* parent = nullptr);
    ~frmPlanE() override;

    bool mIN_ISEDIT = false;
    bool mIN_ISSENDMSG = false;
    QString mIN_NAME;
    QString mIN_TYPE;

    void FormLoad();
    bool SaveRecord();
    void ClearFields();
    bool IsDirty() const { return isDirty_; }
    DayBoard* Board() const { return board_; }
    // Cells of a month board: the days of the month in which the editor was opened.
    int MonthDays() const { return monthDays_; }

signals:
    void EForEdit(bool IsEdit, const PlanSaved& values);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkDirty(bool relayout);
    void LayoutBoard();
    void LoadPlanCells(bool isWeek, int cellCount);
    void CellPressed(int index);
    void cmdClose_Click();
    void cmdSaveClose_Click();
    void cmdSaveNew_Click();

    std::unique_ptr<Ui::frmPlanE> ui;
    DayBoard* board_ = nullptr;
    QString weekText_;
    QString monthText_;
    int monthDays_ = 30;
    bool isDirty_ = false;
    bool isLoading_ = false;
    bool loaded_ = false;
};
