#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class CalcFormKeys;
class QLineEdit;

namespace Ui {
class frmMake;
}

// Asks for the employee and the month of an attendance card and hands them back in its members; either
// button hides it. The card window offers it as its "choose the employee" button.
class frmMake : public QDialog {
    Q_OBJECT
public:
    explicit frmMake(QWidget* parent = nullptr);
    ~frmMake() override;

    QString RetEmpID;
    int16_t RetYear = 0;
    int16_t RetMonth = 0;
    QString RetEmpName;
    QString RetEmpDept;
    bool IsOK = false;  // the other members belong to this use only when true

    void cmdSaveClose_Click();
    void cmdClose_Click();
    // Opens the calendar under the year box; the picked date's year goes into the box.
    void PickYear();
    QLineEdit* txtEmpIDBox() const;

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::frmMake> ui;
    CalcFormKeys* keys_ = nullptr;
};
