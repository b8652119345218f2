#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <memory>

#include "core/clsShift.h"
#include "reference/EditorForm.h"

namespace Ui {
class frmShfE;
}

class QCheckBox;
class QFrame;
class QLineEdit;
class UpDown;

// Adds or modifies one shift: its code and description, three duty periods and one overtime period with
// their swipe windows, the overtime switches and the limits. Hours run from 0 to 47; 24 and above are the
// next day, so a night shift is typed as it is worked (22:00 to 30:00).
class frmShfE : public RecordEditor<clsShift> {
    Q_OBJECT
public:
    explicit frmShfE(QWidget* parent = nullptr);
    ~frmShfE() override;

    // The code of the shift to modify.
    QString mIN_NAME;

    // Switches the boxes of group g (0..2 the duty periods, 3 the overtime period) on or off; the texts and
    // the use box stay as they are.
    void SetPeriodEnabled(int g, bool enabled);

    // The whole number a box's text begins with, rounded half to even; throws vb::Overflow outside 16 bits.
    static int16_t WholeValue(const QString& text);
    static QString IntToText(int16_t value);

protected:
    void FillFields() override;
    bool ReadsStored() const override { return true; }
    std::vector<StoredText> StoredTexts() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void StoredKey(clsShift& record) override;
    void TakeStored(clsShift& record) override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool ExtraChecks() override;
    Refusal DecidingChecks(ado::Connection& conn) override;
    bool Assign(clsShift& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    // The next shift's name goes into the emptied name box, not into the box the last one ended in.
    QWidget* FocusAfterSaveNew() override;
    QList<QWidget*> Frames() const override;
    void UnexpectedError(const std::exception& e) override;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the shift the frame read (every column it could read; the others are told and kept).
    void ShowRead();
    // The digit boxes (times, scan windows, limits) with what each holds, for the message of a refusal.
    std::vector<std::pair<QLineEdit*, QString>> DigitBoxes() const;
    // A digit box in use that holds something other than digits (pasted, or kept from the stored shift):
    // told, and the box takes the focus; true then.
    bool NotDigitsRefused();
    void chkUse_Click(int index);
    int16_t TextToInt(QLineEdit* box, bool used) const;
    static int16_t BoxTime(QLineEdit* box, bool used, int last);

    std::unique_ptr<Ui::frmShfE> ui;
    QString storedType_;  // the type as read for a modify
    std::unique_ptr<clsShift> read_;  // the shift as read for a modify
    QHash<QLineEdit*, QString> shownTexts_;  // the digit boxes' texts as the stored shift filled them
    std::array<QFrame*, 6> fraUse{};
    std::array<QCheckBox*, 4> chkUse{};
    std::array<QCheckBox*, 4> chkIsOver{};
    std::array<QLineEdit*, 8> txtHour{};
    std::array<QLineEdit*, 8> txtMinute{};
    std::array<UpDown*, 8> updHour{};
    std::array<UpDown*, 8> updMinute{};
    std::array<QLineEdit*, 16> txtUD{};
    std::array<QLineEdit*, 5> txtLimit{};
    bool started_ = false;
    QVariantList saved_;
};
