#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class frmSetRate;
}

// Changes one terminal's line speed and records which port of the computer it hangs on: once the
// terminal confirmed the new speed, the register row, the INI link settings and the link globals follow.
// The opener reads mComPort and mComSpeed back after the dialog closed.
class frmSetRate : public QDialog {
    Q_OBJECT
public:
    explicit frmSetRate(QWidget* parent = nullptr);
    ~frmSetRate() override;

    int16_t mPosNumber = 0;
    QString mPosName;
    int16_t mComPort = 0;   // the port the terminal is reached on; after a change the new one
    int16_t mComSpeed = 0;  // its speed index; after a change the new one

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void cmdSet_Click();

    std::unique_ptr<Ui::frmSetRate> ui;
    bool loaded_ = false;
};
