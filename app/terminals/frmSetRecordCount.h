#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

namespace Ui {
class frmSetRecordCount;
}

// Sets the record count of a terminal picked from the register's list. The port is opened with the
// link settings (gPortCom, gBaudRateIndex), not the terminal's own. Command1 opens the collection log.
class frmSetRecordCount : public QDialog {
    Q_OBJECT
public:
    explicit frmSetRecordCount(QWidget* parent = nullptr);
    ~frmSetRecordCount() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmdSetRecordCount_Click();
    void Command1_Click();

    std::unique_ptr<Ui::frmSetRecordCount> ui;
    int16_t lastAddress_ = 0;  // terminal of the last send
};
