#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <memory>

#include "reference/frmItem.h"

namespace Ui {
class frmIList;
}
namespace grid {
class FlexGrid;
}

// One code list (shift types, departments or rotation codes) chosen by TableIndex: maintained in edit
// mode, or one item picked in select mode. Items other tables still name cannot be deleted; after changes
// to departments or rotation codes the process-wide item lists are read again when the list closes.
class frmIList : public QDialog {
    Q_OBJECT
    // The main window's commands set these two by name.
    Q_PROPERTY(bool IsEditMode MEMBER mIN_ISEDIT)
    Q_PROPERTY(int TableIndex MEMBER mIN_FORMINDEX)
public:
    explicit frmIList(QWidget* parent = nullptr);
    ~frmIList() override;

    int32_t mIN_FORMINDEX = 0;  // C_ITEM_INDEX
    bool mIN_ISEDIT = true;
    bool mOUT_ISCHNAGE = false;
    int16_t mOUT_SELID = 0;
    bool mOUT_OK = false;

    grid::FlexGrid* Grid() const;
    frmItem* eFRMITEM() const { return eFRMITEM_; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDel_Click();
    void cmdPrint_Click();
    void cmdSel_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void InitGrid();
    void LoadList();
    void EnableListButtons();
    void OpenEditor(bool IsEdit);
    bool DeleteSelectedRows();
    // The item's name exactly as stored (the cell shows a tab or line break as a blank, trimmed).
    QString StoredName(int row) const;
    // Whether the number of the item in row `row` could not be read; the user is told so.
    bool TellsUnreadKey(int row) const;
    // Puts the number of the item in row `row` into item: as stored when it could not be read.
    void SetKey(clsItem& item, int row) const;
    // Row `row` after its deletion was refused as changed or gone: the item as stored now, or the row
    // removed when the item is gone. A failed read keeps the row as it was and sets failure to why.
    bool ShowStoredRow(int row, QString& failure);
    void ReloadItemArrays();
    void eFRMITEM_EForEdit(bool IsEdit, const QVariantList& values);
    QString ReportKey() const;

    std::unique_ptr<Ui::frmIList> ui;
    QString ItemNoun;
    QPointer<frmItem> eFRMITEM_;
    bool loaded_ = false;
    bool closing_ = false;
};
