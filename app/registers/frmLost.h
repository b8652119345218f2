#pragma once

#include <QString>
#include <memory>

#include "registers/SwipeList.h"

class QLineEdit;

namespace Ui {
class frmLost;
}

// The swipes the collection rejected (T_TransLost). The user types an employee id into a row, which fills
// the card, name and department from the employee register, and re-files the row as an accepted swipe:
// the insert into T_Trans and the deletion from T_TransLost are one transaction, and only a row with a
// real date and time is filed. The accepted swipe keeps what the terminal sent (F_Sent), so the collection
// knows the record when it comes again; a swipe T_Trans holds already is not filed twice (the rejected row
// is taken off and the clerk told). Rows are also deleted, searched, exported, printed and previewed.
class frmLost : public SwipeList {
    Q_OBJECT
public:
    explicit frmLost(QWidget* parent = nullptr);
    ~frmLost() override;

    // BTN_SAVE: the current row into T_Trans; false when nothing was filed.
    bool RefileCurrentRow();

protected:
    Deleter MakeDeleter() override;
    bool OwnButton(const QString& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Why the row's swipe date or time cannot be filed; empty when both are real.
    QString WhyNotFiled(int row) const;
    void OpenEditBox();
    // False when the typed number could not be looked up (told; the row keeps its employee).
    bool CommitEdit();

    std::unique_ptr<Ui::frmLost> ui;
    QString OldEmpID;
    int mouseRow_ = -1;  // the grid row under the last mouse press
};
