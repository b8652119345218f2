/*
 * Declares the editor of one code-list item as a RecordEditor over clsItem, with the table chosen
 * by mIN_FORMINDEX. ExtraChecks tells the user at once about an empty or taken name, and
 * DecidingChecks asks again on the save's own connection. When adding, Assign takes a new number
 * from GetMaxID.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "core/clsItem.h"
#include "reference/EditorForm.h"

namespace Ui {
class frmItem;
}

// Adds or modifies one item of a code list (shift types, departments, rotation codes): a name and a note.
class frmItem : public RecordEditor<clsItem> {
    Q_OBJECT
public:
    explicit frmItem(QWidget* parent = nullptr);
    ~frmItem() override;

    int32_t mIN_FORMINDEX = 0;  // C_ITEM_INDEX of the code list
    int16_t mIN_ID = 0;
    QString mIN_NAME;
    QString mIN_NOTE;

protected:
    void FillFields() override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool ExtraChecks() override;
    Refusal DecidingChecks(ado::Connection& conn) override;
    bool Assign(clsItem& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    QString CaptionSeparator() const override { return QStringLiteral("-"); }
    void UnexpectedError(const std::exception& e) override;
    bool ReadsStored() const override { return true; }
    std::vector<StoredText> StoredTexts() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void StoredKey(clsItem& record) override;
    void TakeStored(clsItem& record) override;

private:
    QString Name() const;
    QString Note() const;

    std::unique_ptr<Ui::frmItem> ui;
    // The number Assign put into the record: mIN_ID when modifying, or the GetMaxID result when
    // adding. SavedValues reports it together with the name and note.
    int16_t savedId_ = 0;
};
