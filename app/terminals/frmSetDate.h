#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class frmSetDate;
}

// Reads a terminal's clock into six boxes and sets it from them. Opens with the computer's date and
// time in the boxes, so setting the terminal to the computer's time is one click.
class frmSetDate : public QDialog {
    Q_OBJECT
public:
    explicit frmSetDate(QWidget* parent = nullptr);
    ~frmSetDate() override;

    // Set by the opener before the show.
    int16_t mPosNumber = 0;  // terminal address
    QString mPosName;
    int16_t mComPort = 0;
    int16_t mComSpeed = 0;

    // The clock text of the six boxes, yymmddhhnnss, each box read as a whole number in its range (the year
    // 2000-2099) and the day one of its month; nullopt after telling the user which box holds no such value.
    std::optional<QString> ReadClock();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Command1_Click(int index);
    void txtDate_LostFocus(int index);

    std::unique_ptr<Ui::frmSetDate> ui;
    std::array<QLineEdit*, 6> txtDate{};
    bool loaded_ = false;
};
