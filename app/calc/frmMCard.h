#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class CalcFormKeys;
class QMenu;
class QToolBar;

namespace grid {
class FlexGrid;
}

namespace Ui {
class frmMCard;
}

// One employee's month as an attendance card: the clock times of every day and the month's totals from
// his monthly statistics. Reads only.
class frmMCard : public QWidget {
    Q_OBJECT
public:
    explicit frmMCard(QWidget* parent = nullptr);
    ~frmMCard() override;

    // Checks the entry, then fills the day grid and the totals.
    void BuildMonthCard();
    void ClearMonthTotals();
    // Asks for the employee and month in the card dialog and builds the card for them.
    void ChooseAndBuild();
    void ButtonClick(const QString& key);
    void mnuEditPrint_Click();

    grid::FlexGrid* Grid() const;
    QToolBar* ToolBar() const { return tlbMain_; }

private:
    void ArrangeControls();
    void SetupCardGrid();
    // Prints or previews the card with whose and which month it is and the month's totals.
    void PrintCard(bool atOnce);
    // The employee number, year and month the boxes give, as one text.
    QString BoxesKey() const;
    // The year and month the boxes give, as one text (each 0 when its box holds no such number).
    QString BoxesMonth() const;
    // Empties the day grid and the totals: no card is shown.
    void ClearCard();
    // The name, year or month box has changed: once the name box names another employee than the card's
    // (his number looked up or picked), or the year or month box another year or month, the card goes, so
    // that no name or month stands over another's days.
    void CardFollowsBoxes();

    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::frmMCard> ui;
    QToolBar* tlbMain_ = nullptr;
    QMenu* mnuEdit_ = nullptr;
    CalcFormKeys* keys_ = nullptr;
    QStringList cardFor_;  // employee id, name, department and month of the card shown
    QString shownKey_;     // BoxesKey of the card shown; empty before any
    QString shownMonth_;   // BoxesMonth of the card shown
};
