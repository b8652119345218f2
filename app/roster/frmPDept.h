#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmPDept;
}

// Gives one roster plan to every employee of a department (their F_Shift).
class frmPDept : public QDialog {
    Q_OBJECT
public:
    explicit frmPDept(QWidget* parent = nullptr);
    ~frmPDept() override;

    // Checks the choices and writes the plan; true on success.
    bool SaveRecord();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmPDept> ui;
};
