#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

class QLineEdit;

namespace Ui {
class frmSetFCard;
}

// Sets one of a terminal's two function cards: the card chosen in the list, its number typed as four
// hexadecimal digits.
class frmSetFCard : public QDialog {
    Q_OBJECT
public:
    explicit frmSetFCard(QWidget* parent = nullptr);
    ~frmSetFCard() override;

    int16_t mPosNumber = 0;
    QString mPosName;
    int16_t mComPort = 0;
    int16_t mComSpeed = 0;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmdSet_Click();
    static int HexDigitValue(QChar c);

    std::unique_ptr<Ui::frmSetFCard> ui;
    bool loaded_ = false;
};
