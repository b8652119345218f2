#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmClear;
}

// The clear-data dialog: initialises the database (everything but the administrator, the roster plans and
// the layout numbers) or deletes the work data of a period, each run in one transaction on gConn.
class frmClear : public QDialog {
    Q_OBJECT
public:
    explicit frmClear(QWidget* parent = nullptr);
    ~frmClear() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ClearAllUserData();
    bool ClearPeriodData();

    std::unique_ptr<Ui::frmClear> ui;
};
