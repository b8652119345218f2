#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;

namespace Ui {
class frmSetWeekly;
}

// Chooses the shifts of a weekday fill: one for Sundays, one for Monday to Friday, one for Saturdays.
class frmSetWeekly : public QDialog {
    Q_OBJECT
public:
    explicit frmSetWeekly(QWidget* parent = nullptr);
    ~frmSetWeekly() override;

    bool mOUT_ISOK = false;
    // The trimmed text of list 0 (Sunday), 1 (Monday to Friday) or 2 (Saturday).
    QString ShiftText(int i) const;
    QComboBox* Shift(int i) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmSetWeekly> ui;
};
