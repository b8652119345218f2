#pragma once

#include <optional>

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "ado/Recordset.h"

namespace grid {
class FlexGrid;
}
namespace Ui {
class frmSql;
}

// The search dialog of the lists that search by record kind. The list makes a new dialog, sets QueryKind,
// shows it modally, and when IsExecuted reads OutConditionSql for its message line and runs ExecSql or
// ExecSqlWithRecord. The dialog offers the fields the kind's record class names as searchable, at most one
// condition per field, all of which must hold.
//
// Everything the user types reaches the statement as a value: texts and names as quoted literals, numbers
// as numbers, dates only as valid dates. Nothing typed can change what the statement does.
class frmSql : public QDialog {
    Q_OBJECT
public:
    explicit frmSql(QWidget* parent = nullptr);
    ~frmSql() override;

    // The eQUERY_KIND; set before the dialog is shown (loading reads it).
    int16_t QueryKind = 0;
    // True when the user left the dialog by executing.
    bool IsExecuted = false;

    // Runs the conditions through SearchToGrid into the caller's grid and count; with no condition, or when
    // the search failed (false; the user was told), the grid and count are left as they are.
    bool ExecSql(grid::FlexGrid* grid, int32_t& count);
    // The recordset SearchToRecordset gives for the conditions (null when there is no condition); no value
    // when the search failed (the user was told).
    std::optional<ado::RecordsetPtr> ExecSqlWithRecord();
    // "查询条件 " and the conditions in readable form, "{[caption]value}" joined by " 并且 ".
    QString OutConditionSql() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // One condition as the condition list holds it.
    struct Condition {
        QString shown;  // 条件值
        QString value1;
        QString value2;
        QString sql;
    };

    void FormLoad();
    void LoadAllEntryTexts();
    void InitFieldGrid();
    void InitConditionGrid();
    void LoadFieldList();
    void FillLookupLists();
    void ShowFieldEditor();
    void RememberFieldRow();
    bool FindCondition(const QString& column, int& row) const;
    void BuildTextCondition();
    void BuildDateCondition();
    void BuildNumberCondition();
    // True when the number editor is shown with an operator and its box holds no number; told (naming the
    // field) when tell.
    bool NumberRefused(bool tell);
    void BuildBoolCondition();
    void BuildDeptCondition();
    void BuildRatifyCondition();
    void BuildRostTypeCondition();
    void BuildRostCodeCondition();
    QString BuildWhere() const;

    // The field row a builder of the given field type works on, or -1 when that row is not such a field.
    int FieldRowOfType(int row, int fieldType) const;
    QString FieldName(int row) const;
    // Adds, overwrites or removes (none = the value means no condition) the condition of a field.
    void StoreCondition(int fieldRow, bool none, const Condition& c);
    void PlaceEditor(QWidget* frame);
    void SetNumOperator(int16_t code);
    void SetBoolChoice(int16_t code);
    void Execute();
    void CloseDialog();
    void ClearConditions();
    void CommitFocusedEditor();

    std::unique_ptr<Ui::frmSql> ui;
    int32_t CurFieldRow = 0;
    int16_t BoolChoice = 0;
    int16_t NumOperator = 0;
    QString allRatify_;
    QString allDept_;
    QString allRostType_;
    QString allRostCode_;
    bool loaded_ = false;
};
