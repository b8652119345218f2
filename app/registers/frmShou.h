#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
class QScrollBar;

namespace Ui {
class frmShou;
}

// Manual swipe entry: one swipe for one employee, or the same swipe for every employee of a department
// (all of them or none, in one transaction). Each swipe is a T_Trans row marked as typed in by hand
// (terminal address "0", terminal name "手工输入").
class frmShou : public QDialog {
    Q_OBJECT
public:
    explicit frmShou(QWidget* parent = nullptr);
    ~frmShou() override;

    // Esc and the window's close button run the close command, which may keep the form open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void SetEntryMode(bool byEmp);
    void MarkChanged();
    void ClearChanged();
    void LookUpEmployee();
    void SelectEmployee();
    bool SaveSwipes();
    void cmdSaveNew_Click();
    void cmdSaveClose_Click();
    void cmdClose_Click();
    void Unload();
    // Keeps an hour or minute box and its up-down control in step.
    void BindUpDown(QLineEdit* box, QScrollBar* updown, int max);

    std::unique_ptr<Ui::frmShou> ui;
    bool IsChanged = false;
    bool IsLoading = false;
    bool unloading_ = false;
};
