#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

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

    // The clock text of the six boxes: yymmddhhnnss, cut or filled with blanks to 12 characters.
    QString ClockTextOfBoxes() const;
    // True when the boxes hold a date and time that exist (year 2000-2099).
    bool BoxesHoldAClock() const;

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
