#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;

namespace Ui {
class frmSetPreodic;
}

// Chooses a cycle of one to ten shifts that a cycle fill repeats from the first day of the month.
class frmSetPreodic : public QDialog {
    Q_OBJECT
public:
    explicit frmSetPreodic(QWidget* parent = nullptr);
    ~frmSetPreodic() override;

    static constexpr int kMaxDays = 10;

    bool mOUT_ISOK = false;
    // Lists 0..count-1 can be chosen, the others not.
    void EnableShifts(int count);
    // The trimmed cycle length text, and the whole part of its number.
    QString DaysText() const;
    int CycleLength() const;
    QString ShiftText(int i) const;
    QComboBox* Shift(int i) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DaysChanged();
    std::unique_ptr<Ui::frmSetPreodic> ui;
};
