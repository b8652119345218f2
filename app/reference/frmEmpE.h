#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "core/clsEmp.h"
#include "reference/EditorForm.h"

namespace Ui {
class frmEmpE;
}
class QComboBox;
class QFileDialog;
class clsGetPy;

// Adds or modifies one employee: id, name and its pinyin initials, department, sex, card number, rotation
// code, attendance and approver flags, personal data and a photo (only the file's path is kept).
class frmEmpE : public RecordEditor<clsEmp> {
    Q_OBJECT
public:
    explicit frmEmpE(QWidget* parent = nullptr);
    ~frmEmpE() override;

    QString mIN_EMPID;  // the stored id: the key of the update even when txtCode changes
    QString mIN_NAME;
    QString mIN_SPELL;
    QString mIN_DEPT;
    QString mIN_SEX;
    QString mIN_CARDID;
    int16_t mIN_ISKQ = 0;
    QString mIN_ROSTCODE;
    QString mIN_WORK;
    QString mIN_DEGREE;
    QString mIN_JOINDATE;
    QString mIN_IDCARD;
    QString mIN_TEL;
    QString mIN_POSTCODE;
    QString mIN_ADDR;
    QString mIN_PHOTO;
    int16_t mIN_ISRATIFIER = 0;
    QString mIN_NOTE;

    // The photo path the record keeps.
    QString PhotoPath() const { return photoPath_; }
    QFileDialog* cdgFile() const { return cdgFile_; }

    void txtName_LostFocus();
    void picPhoto_DblClick();
    void txtJoinDate_DblClick();

protected:
    void FillFields() override;
    void ClearEntries() override;
    std::vector<Required> RequiredFields() override;
    bool ExtraChecks() override;
    Refusal DecidingChecks(ado::Connection& conn) override;
    bool RenumberingAgreed(const QString& id);
    bool Assign(clsEmp& record) override;
    QVariantList SavedValues() override;
    QWidget* FirstField() override;
    QList<QWidget*> Frames() const override;
    bool TakeTyped() override;
    bool ReadsStored() const override { return true; }
    std::vector<StoredText> StoredTexts() override;
    std::vector<stored::Shown::Field> ShownFields() override;
    void StoredKey(clsEmp& record) override;
    void TakeStored(clsEmp& record) override;

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString KeptName(const QComboBox* box, const QString& stored) const;
    void ShowPhoto(const QString& path);
    void SetPhoto(const QPixmap& picture, const QString& path);

    std::unique_ptr<Ui::frmEmpE> ui;
    std::unique_ptr<clsGetPy> getPy_;
    QFileDialog* cdgFile_ = nullptr;
    QString photoPath_;
    bool listsFilled_ = false;
};
