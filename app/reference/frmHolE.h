/*
 * Declares the editor of one holiday (its name and its first and last day) as a RecordEditor over
 * clsHoliday. The caller sets mIN_ID and the mIN_ text fields. The overridden hooks fill and clear
 * the boxes, check the entries and assign them into a clsHoliday. Because ReadsStored returns
 * true, the stored holiday is keyed through StoredKey and taken through TakeStored.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "core/clsHoliday.h"
#include "reference/EditorForm.h"

namespace Ui {
class frmHolE;
}

// Adds or modifies one holiday: its name and its first and last day.
class frmHolE : public RecordEditor<clsHoliday> {
    Q_OBJECT
public:
    explicit frmHolE(QWidget* parent = nullptr);
    ~frmHolE() override;

    int16_t mIN_ID = 0;
    QString mIN_NAME;
    QString mIN_DATEFR;
    QString mIN_DATETO;

protected:
    void FillFields() override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool ExtraChecks() override;
    bool Assign(clsHoliday& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    QString CaptionFirstPart() const override;
    QList<QWidget*> Frames() const override;
    bool ReadsStored() const override { return true; }
    std::vector<StoredText> StoredTexts() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void StoredKey(clsHoliday& record) override;
    void TakeStored(clsHoliday& record) override;

private:
    QString Name() const;
    QString DateFr() const;
    QString DateTo() const;

    std::unique_ptr<Ui::frmHolE> ui;
    int16_t savedId_ = 0;
};
