/*
 * Builds the WHERE clause of a search from per-field conditions. The left grid (msfConItem) lists
 * the searchable fields of the record kind in QueryKind, with hidden name and type columns.
 * Selecting a field shows the editor frame for its type, filled from any condition already kept
 * for it. Each Build*Condition turns its editor's value into one row of msfHad (shown text, raw
 * values to refill the editor, SQL fragment), and StoreCondition keeps at most one row per field.
 * Execute commits the focused editor, refuses a number the box does not hold, sets IsExecuted and
 * accepts. The caller then runs ExecSql or ExecSqlWithRecord, which join the fragments with " and
 * ".
 */
#include "shell/frmSql.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <exception>

#include "ado/JetSql.h"
#include "grid/FlexGrid.h"
#include "records/RecordFactory.h"
#include "shell/modKao.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/BoxRule.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "ui/ResString.h"
#include "ui_frmSql.h"
#include "vbrt/Vb.h"

namespace {

// Columns of the condition list.
enum { kColName = 0, kColShown = 1, kColField = 2, kColValue1 = 3, kColValue2 = 4, kColSql = 5 };
// Columns of the field list.
enum { kFieldShow = 0, kFieldName = 1, kFieldType = 2 };

// Every type's editor frame is shown at this twips position; kOutOfSight moves hidden frames far
// off the dialog.
constexpr int kEditorLeft = 2190;  // twips, inside the frame 定义条件
constexpr int kEditorTop = 700;
constexpr int kOutOfSight = -20000;

// An entry's position plus one (1 to 4) becomes its item data, and that code is what the
// roster-type condition stores.
const char* const kRostTypes[4] = {"总体轮值表", "按轮值组合排班", "按部门排班", "按个别员工排班"};

// A date box's text as "yyyy-mm-dd", or empty when it holds anything but one valid date.
QString CanonicalDate(const QString& text) {
    // Any of '-', '/' or '.' may separate the parts, and month and day may have one or two digits;
    // a one-digit part comes back zero-padded.
    static const QRegularExpression whole(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const auto m = whole.match(vb::TrimKeyBlanks(text));
    if (!m.hasMatch()) return QString();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A month of 13, or a day 31 in a 30-day month, matches the pattern but fails here and gives
    // empty.
    if (!d.isValid()) return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The number box's value in its shortest decimal form, an empty box 0; nullopt when the box holds anything
// but one number ("3x" is no 3).
std::optional<QString> NumberText(const QString& text) {
    // An empty or blank box counts as 0, so "=" with an empty box becomes "=0".
    if (vb::TrimKeyBlanks(text).isEmpty()) return QStringLiteral("0");
    const std::optional<double> v = ui::DecimalNumber(text);
    if (!v) return std::nullopt;
    return vb::CStrDouble(*v);
}

}  // namespace

frmSql::frmSql(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmSql>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(size());

    ui::Connect(ui->cmdExecute, &QPushButton::clicked, this, [this] { Execute(); });
    ui::Connect(ui->cmdClear, &QPushButton::clicked, this, [this] { ClearConditions(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { CloseDialog(); });
    // Moving in the field list swaps in that field's editor.
    ui::Connect(ui->msfConItem, &grid::FlexGrid::RowColChange, this, [this] { ShowFieldEditor(); });

    ui::Connect(ui->cmdStartDate, &QPushButton::clicked, this, [this] {
        // The Build functions use CurFieldRow, not the list's current row, so the row is noted
        // first; the condition is built after the calendar closes.
        RememberFieldRow();
        PickDate(ui->txtStartDate, this, ui->fraDate, ui->fraCon);
        BuildDateCondition();
    });
    ui::Connect(ui->cmdEndDate, &QPushButton::clicked, this, [this] {
        RememberFieldRow();
        PickDate(ui->txtEndDate, this, ui->fraDate, ui->fraCon);
        BuildDateCondition();
    });

    const struct {
        QRadioButton* option;
        int16_t code;
    } operators[] = {{ui->optEqual, 1}, {ui->optMoreThan, 2}, {ui->optLessThan, 3}, {ui->optNumAll, 4}};
    for (const auto& o : operators)
        ui::Connect(o.option, &QRadioButton::clicked, this, [this, code = o.code] {
            RememberFieldRow();
            NumOperator = code;
            BuildNumberCondition();
        });
    const struct {
        QRadioButton* option;
        int16_t code;
    } answers[] = {{ui->optBoolYes, 1}, {ui->optBoolNo, 2}, {ui->optBoolAll, 3}};
    for (const auto& a : answers)
        ui::Connect(a.option, &QRadioButton::clicked, this, [this, code = a.code] {
            RememberFieldRow();
            BoolChoice = code;
            BuildBoolCondition();
        });

    // Only the user's choice builds: the dialog's own selections re-show a condition that already exists.
    ui::Connect(ui->cboDept, &QComboBox::activated, this, [this] { BuildDeptCondition(); });
    ui::Connect(ui->cboRatify, &QComboBox::activated, this, [this] { BuildRatifyCondition(); });
    ui::Connect(ui->cboRostType, &QComboBox::activated, this, [this] { BuildRostTypeCondition(); });
    ui::Connect(ui->cboRostCode, &QComboBox::activated, this, [this] { BuildRostCodeCondition(); });

    // The date boxes take no typing: a date is picked from the calendar or cleared with Backspace.
    for (QLineEdit* box : {ui->txtStartDate, ui->txtEndDate}) {
        // With no context menu and no drops there is no paste, so with the key filter a date box
        // changes only through the calendar or Backspace.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAcceptDrops(false);
    }

    // The dialog sees every key before its controls do (F4, F5).
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // The dialog itself is filtered too, so F4 and F5 work when no child has the focus.
    installEventFilter(this);
}

frmSql::~frmSql() = default;

void frmSql::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        FormLoad();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmSql::FormLoad() {
    ui::SetBackColor(this, ui::kLightGrey);
    for (QWidget* frame : {static_cast<QWidget*>(ui->fraCon), static_cast<QWidget*>(ui->fraHad)})
        ui::SetBackColor(frame, ui::kLightGrey);
    InitFieldGrid();
    InitConditionGrid();
    // The lookup lists are filled before the first field's editor is shown, so a list field shows its
    // all-entry from the start.
    LoadAllEntryTexts();
    FillLookupLists();
    // The field list comes last because it shows the first field's editor, which selects entries
    // in the lists filled above.
    LoadFieldList();
}

void frmSql::LoadAllEntryTexts() {
    // Each text is both the first entry of its list and the marker the Build functions compare
    // against to mean "no condition".
    allRatify_ = ui::LoadResString(804);
    allDept_ = ui::LoadResString(805);
    allRostType_ = ui::LoadResString(806);
    allRostCode_ = ui::LoadResString(807);
}

void frmSql::InitFieldGrid() {
    grid::FlexGrid* g = ui->msfConItem;
    // With no fixed rows, row 0 is the first field.
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetRows(0);
    g->SetFormatString(QStringLiteral("<显示名|<字段名|<类型"));
    g->SetCols(3);
    g->SetSelectionMode(grid::flexSelectionByRow);
    // Only the display name is visible; the name and type columns are kept at width 0 for lookups.
    g->SetColWidth(kFieldShow, g->Width() - 280);
    g->SetColWidth(kFieldName, 0);
    g->SetColWidth(kFieldType, 0);
}

void frmSql::InitConditionGrid() {
    grid::FlexGrid* g = ui->msfHad;
    // One fixed header row, so conditions start at row 1; ClearConditions and BuildWhere rely on
    // FixedRows for this.
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    g->SetRows(1);
    g->SetFormatString(QStringLiteral("<条件名  |<条件值    |字段|VALUE1|VALUE2|Sql"));
    g->SetCols(6);
    g->SetSelectionMode(grid::flexSelectionByRow);
    for (int c = kColField; c <= kColSql; ++c) g->SetColWidth(c, 0);
    // The shown-value column takes the width left after the name column.
    g->SetColWidth(kColShown, g->Width() - g->ColWidth(kColName) - 10);
}

void frmSql::LoadFieldList() {
    grid::FlexGrid* g = ui->msfConItem;
    try {
        // A kind with no record class, or no field list, leaves the grid empty and the dialog with
        // no editor.
        std::unique_ptr<clsRecord> record = CreateRecordOfKind(static_cast<eQUERY_KIND>(QueryKind));
        if (!record) return;
        SQLFieldArray fields;
        if (!record->GetSQLField(fields)) return;
        for (const SQLField& f : fields) {
            const int row = g->Rows();
            // The row is added empty and then filled cell by cell, so texts holding tabs stay in
            // their cells.
            g->AddItem(QString());
            g->SetTextMatrix(row, kFieldShow, f.ShowName);
            g->SetTextMatrix(row, kFieldName, f.FieldName);
            g->SetTextMatrix(row, kFieldType, QString::number(f.FieldType));
        }
    } catch (const std::exception&) {
        // The dialog offers the fields listed so far.
    }
    // The first field is selected even when an exception cut the list short.
    if (g->Rows() > 0) {
        g->SetRow(0);
        ShowFieldEditor();
    }
}

void frmSql::FillLookupLists() {
    const auto withAllEntry = [](QComboBox* combo, const QString& all) {
        combo->clear();
        combo->addItem(all);
    };
    // The department list serves the kinds from QK_BJ to QK_MTJ plus rosters, which depends on the
    // order of the eQUERY_KIND values.
    const bool dept = QueryKind >= QK_BJ && QueryKind <= QK_MTJ;
    if (dept || QueryKind == QK_ROSTER) {
        withAllEntry(ui->cboDept, allDept_);
        FillItemList(ui->cboDept, C_ITEM_DEPT, true);
    }
    if (QueryKind >= QK_BJ && QueryKind <= QK_WQ) {
        withAllEntry(ui->cboRatify, allRatify_);
        FillRatifyCombo(ui->cboRatify, true);
    }
    if (QueryKind == QK_ROSTER) {
        withAllEntry(ui->cboRostCode, allRostCode_);
        FillItemList(ui->cboRostCode, C_ITEM_ROSTCODE, true);
        withAllEntry(ui->cboRostType, allRostType_);
        for (int i = 0; i < 4; ++i) ui->cboRostType->addItem(QString::fromUtf8(kRostTypes[i]), i + 1);
    }
}

QString frmSql::FieldName(int row) const {
    return vb::Trim(ui->msfConItem->TextMatrix(row, kFieldName));
}

int frmSql::FieldRowOfType(int row, int fieldType) const {
    const grid::FlexGrid* g = ui->msfConItem;
    if (row < 0 || row >= g->Rows()) return -1;
    // -1 when the row is out of range or holds another type, so a Build call for a field whose
    // editor is not of its type does nothing.
    if (static_cast<int>(vb::Val(g->TextMatrix(row, kFieldType))) != fieldType) return -1;
    return row;
}

void frmSql::PlaceEditor(QWidget* frame) {
    frame->move(ui::TwipsToPixels(kEditorLeft), ui::TwipsToPixels(kEditorTop));
    frame->show();
}

void frmSql::SetNumOperator(int16_t code) {
    NumOperator = code;
    QRadioButton* options[] = {ui->optEqual, ui->optMoreThan, ui->optLessThan, ui->optNumAll};
    // code must be 1 to 4; it picks the radio button at index code - 1, and checking it
    // programmatically builds nothing.
    options[code - 1]->setChecked(true);
}

void frmSql::SetBoolChoice(int16_t code) {
    BoolChoice = code;
    QRadioButton* options[] = {ui->optBoolYes, ui->optBoolNo, ui->optBoolAll};
    options[code - 1]->setChecked(true);
}

void frmSql::ShowFieldEditor() {
    const grid::FlexGrid* g = ui->msfConItem;
    // With an empty field list there is no current row to read.
    if (g->Rows() == 0) return;
    const int row = g->Row();
    const int type = static_cast<int>(vb::Val(g->TextMatrix(row, kFieldType)));
    QWidget* frames[] = {ui->fraChar, ui->fraDate,   ui->fraNumeric,  ui->fraBool,
                         ui->fraDept, ui->fraRatify, ui->fraRostType, ui->fraRostCode};
    // Out of sight and out of the tab order.
    for (QWidget* f : frames) {
        // Every frame is hidden first, so only the frame placed below is visible.
        f->move(ui::TwipsToPixels(kOutOfSight), f->y());
        f->hide();
    }
    const QString shown = vb::Trim(g->TextMatrix(row, kFieldShow));
    ui->lblName->setText(shown);
    // The boxes are named by the field they give a value for: a paste refused names it.
    ui->txtChar->setAccessibleName(shown);
    ui->txtNumeric->setAccessibleName(shown);
    int condRow = 0;
    // A condition already kept for the field refills its editor from value1 and value2.
    const bool found = FindCondition(FieldName(row), condRow);
    const QString v1 = found ? ui->msfHad->TextMatrix(condRow, kColValue1) : QString();
    const QString v2 = found ? ui->msfHad->TextMatrix(condRow, kColValue2) : QString();
    const auto selectFirst = [](QComboBox* combo) {
        if (combo->count() > 0) combo->setCurrentIndex(0);
    };

    switch (type) {
        case FT_CHAR:
            PlaceEditor(ui->fraChar);
            ui->txtChar->setText(v1);
            break;
        case FT_DATE:
            PlaceEditor(ui->fraDate);
            ui->txtStartDate->setText(v1);
            ui->txtEndDate->setText(v2);
            break;
        case FT_NUMERIC:
            PlaceEditor(ui->fraNumeric);
            if (found) {
                // value2 holds the number and value1 the sign; for example, ">" selects option 2
                // and any other sign selects 1.
                ui->txtNumeric->setText(NumberText(v2).value_or(v2));
                SetNumOperator(v1 == QLatin1String(">") ? 2 : v1 == QLatin1String("<") ? 3 : 1);
            } else {
                ui->txtNumeric->clear();
                // With no condition the box is empty and "all" (4) is chosen, so nothing is built
                // until the user picks an operator.
                SetNumOperator(4);
            }
            break;
        case FT_BOOL:
            PlaceEditor(ui->fraBool);
            // No condition gives 3 (either), value1 "1" gives 1, and any other value gives 2.
            SetBoolChoice(!found ? 3 : v1 == QLatin1String("1") ? 1 : 2);
            break;
        case FT_DEPT:
            PlaceEditor(ui->fraDept);
            if (found)
                SelectComboByItemData(ui->cboDept, static_cast<int32_t>(vb::Val(v1)));
            else
                selectFirst(ui->cboDept);
            break;
        case FT_RATIFY:
            PlaceEditor(ui->fraRatify);
            if (found)
                SelectComboByText(ui->cboRatify, v1);
            else
                selectFirst(ui->cboRatify);
            break;
        case FT_ROSTTYPE:
            PlaceEditor(ui->fraRostType);
            if (found)
                SelectComboByItemData(ui->cboRostType, static_cast<int32_t>(vb::Val(v1)));
            else
                selectFirst(ui->cboRostType);
            break;
        case FT_ROSTCODE:
            PlaceEditor(ui->fraRostCode);
            if (found)
                SelectComboByItemData(ui->cboRostCode, static_cast<int32_t>(vb::Val(v1)));
            else
                selectFirst(ui->cboRostCode);
            break;
        default:
            break;
    }
}

void frmSql::RememberFieldRow() {
    // CurFieldRow is left unchanged when the field list is empty.
    if (ui->msfConItem->Rows() > 0) CurFieldRow = ui->msfConItem->Row();
}

bool frmSql::FindCondition(const QString& column, int& row) const {
    const grid::FlexGrid* g = ui->msfHad;
    // The search starts after the header and matches the hidden field-name column; the first match
    // is taken, and StoreCondition keeps only one row per field.
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        if (vb::Trim(g->TextMatrix(r, kColField)) == column) {
            row = r;
            return true;
        }
    }
    // On a miss the row is set to the header row, 0.
    row = 0;
    return false;
}

void frmSql::StoreCondition(int fieldRow, bool none, const Condition& c) {
    grid::FlexGrid* g = ui->msfHad;
    const QString column = FieldName(fieldRow);
    int row = 0;
    if (FindCondition(column, row)) {
        // An empty value for a field that has a condition removes the condition's row, which is
        // first made current for RemoveGridRowLate.
        if (none) {
            g->SetRow(row);
            RemoveGridRowLate(g);
        } else {
            g->SetTextMatrix(row, kColShown, c.shown);
            g->SetTextMatrix(row, kColValue1, c.value1);
            g->SetTextMatrix(row, kColValue2, c.value2);
            g->SetTextMatrix(row, kColSql, c.sql);
        }
        return;
    }
    // An empty value for a field without a condition changes nothing.
    if (none) return;
    // Cell by cell: a tab or line break in what the user typed stays inside its cell.
    row = g->Rows();
    g->AddItem(QString());
    g->SetTextMatrix(row, kColName, vb::Trim(ui->msfConItem->TextMatrix(fieldRow, kFieldShow)));
    g->SetTextMatrix(row, kColShown, c.shown);
    g->SetTextMatrix(row, kColField, column);
    g->SetTextMatrix(row, kColValue1, c.value1);
    g->SetTextMatrix(row, kColValue2, c.value2);
    g->SetTextMatrix(row, kColSql, c.sql);
}

void frmSql::BuildTextCondition() {
    const int row = FieldRowOfType(CurFieldRow, FT_CHAR);
    if (row < 0) return;
    // A value is looked for as the editors store it: without the blanks at its ends, wide ones too.
    const QString text = vb::TrimKeyBlanks(ui->txtChar->text());
    const QString f = FieldName(row);
    StoreCondition(row, text.isEmpty(),
                   {QStringLiteral("类似 ") + text + QStringLiteral("..."), text, QString(),
                    f + QStringLiteral(" Like ") + ado::Quote(QLatin1Char('%') + text + QLatin1Char('%'))});
}

void frmSql::BuildDateCondition() {
    const int row = FieldRowOfType(CurFieldRow, FT_DATE);
    if (row < 0) return;
    const QString start = CanonicalDate(ui->txtStartDate->text());
    QString end = CanonicalDate(ui->txtEndDate->text());
    // With only a start date the range is that single day; an empty start removes the condition
    // even when an end date is set.
    if (end.isEmpty()) end = start;
    const QString f = FieldName(row);
    // Both dates are valid "yyyy-mm-dd" texts here, so either literal form holds nothing but a date.
    const QString sql = QueryKind == QK_KQ
                            ? f + QStringLiteral(">=#") + start + QStringLiteral("# and ") + f +
                                  QStringLiteral("<=#") + end + QLatin1Char('#')
                            : f + QStringLiteral(">=") + ado::Quote(start) + QStringLiteral(" and ") + f +
                                  QStringLiteral("<=") + ado::Quote(end);
    // For field F with dates a and b this shows 从a到b, and the SQL is F>=#a# and F<=#b# for QK_KQ,
    // or the quoted form for other kinds.
    StoreCondition(row, start.isEmpty(),
                   {QStringLiteral("从") + start + QStringLiteral("到") + end, start, end, sql});
}

void frmSql::BuildNumberCondition() {
    // 0 means no operator has been chosen yet.
    if (NumOperator == 0) return;
    const int row = FieldRowOfType(CurFieldRow, FT_NUMERIC);
    if (row < 0) return;
    static const QString signs[] = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
    const bool none = NumOperator == 4;
    // The sign is looked up at NumOperator - 1; for example, operator 2 with box "7" on field F
    // shows ">7" and gives the SQL F>7.
    const QString sign = none ? QString() : signs[NumOperator - 1];
    const std::optional<QString> number = NumberText(ui->txtNumeric->text());
    // A text that is no number makes no condition; the box keeps it, and running or leaving the box tells it.
    if (!none && !number) return;
    const QString n = number.value_or(QString());
    StoreCondition(row, none, {sign + n, sign, n, FieldName(row) + sign + n});
}

bool frmSql::NumberRefused(bool tell) {
    // Refusal applies only while the number editor is shown with a real operator (1 to 3); "all"
    // or another field's editor has nothing to refuse.
    if (!ui->fraNumeric->isVisible() || NumOperator < 1 || NumOperator > 3) return false;
    if (NumberText(ui->txtNumeric->text())) return false;
    if (tell) {
        ui::MsgBox(QStringLiteral("%1的值“%2”不是数字，请重新输入！")
                       .arg(vb::Trim(ui->lblName->text()), ui::BoxText(ui->txtNumeric)),
                   ui::vbInformation | ui::vbOKOnly, ui::LoadResString(12));
        // The box gets the focus back with its text selected, so the user can retype it at once.
        ui::FocusSelected(ui->txtNumeric);
    }
    return true;
}

void frmSql::BuildBoolCondition() {
    // 0 means no choice has been made yet.
    if (BoolChoice == 0) return;
    const int row = FieldRowOfType(CurFieldRow, FT_BOOL);
    if (row < 0) return;
    const bool yes = BoolChoice == 1;
    StoreCondition(row, BoolChoice == 3,
                   {yes ? QStringLiteral("为真") : QStringLiteral("为假"),
                    yes ? QStringLiteral("1") : QStringLiteral("0"), QString(),
                    FieldName(row) + (yes ? QStringLiteral("=1") : QStringLiteral("=0"))});
}

void frmSql::BuildDeptCondition() {
    // Lists build only when the user activates them, which happens while their field is selected,
    // so the list's current row is used instead of CurFieldRow.
    const int row = FieldRowOfType(ui->msfConItem->Row(), FT_DEPT);
    if (row < 0 || ui->msfConItem->Rows() == 0) return;
    QComboBox* combo = ui->cboDept;
    const QString name = vb::Trim(combo->currentText());
    const int id = combo->currentData().toInt();
    const QString f = FieldName(row);
    // Rosters keep the department's id, every other record its name.
    const QString sql = QueryKind == QK_ROSTER ? f + QLatin1Char('=') + QString::number(id)
                                               : f + QLatin1Char('=') + ado::Quote(name);
    // The "all" entry, or no selection, removes the condition; value1 keeps the id so the entry
    // can be selected again.
    StoreCondition(row, combo->currentIndex() < 0 || name == allDept_,
                   {name, QString::number(id), QString(), sql});
}

void frmSql::BuildRatifyCondition() {
    const int row = FieldRowOfType(ui->msfConItem->Row(), FT_RATIFY);
    if (row < 0 || ui->msfConItem->Rows() == 0) return;
    QComboBox* combo = ui->cboRatify;
    const QString name = vb::Trim(combo->currentText());
    // Approver entries carry no id: the name itself is kept to find the entry again.
    StoreCondition(row, combo->currentIndex() < 0 || name == allRatify_,
                   {name, name, QString(), FieldName(row) + QLatin1Char('=') + ado::Quote(name)});
}

void frmSql::BuildRostTypeCondition() {
    const int row = FieldRowOfType(ui->msfConItem->Row(), FT_ROSTTYPE);
    if (row < 0 || ui->msfConItem->Rows() == 0) return;
    QComboBox* combo = ui->cboRostType;
    const QString name = vb::Trim(combo->currentText());
    // The code is stored as text and put into the SQL quoted.
    const QString code = QString::number(combo->currentData().toInt());
    StoreCondition(row, combo->currentIndex() < 0 || name == allRostType_,
                   {name, code, QString(), FieldName(row) + QLatin1Char('=') + ado::Quote(code)});
}

void frmSql::BuildRostCodeCondition() {
    const int row = FieldRowOfType(ui->msfConItem->Row(), FT_ROSTCODE);
    if (row < 0 || ui->msfConItem->Rows() == 0) return;
    QComboBox* combo = ui->cboRostCode;
    const QString name = vb::Trim(combo->currentText());
    const QString id = QString::number(combo->currentData().toInt());
    StoreCondition(row, combo->currentIndex() < 0 || name == allRostCode_,
                   {name, id, QString(), FieldName(row) + QLatin1Char('=') + id});
}

QString frmSql::BuildWhere() const {
    const grid::FlexGrid* g = ui->msfHad;
    QString where;
    // For example, fragments A and B give "A and B"; with no condition rows the result is empty.
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        const QString sql = vb::Trim(g->TextMatrix(r, kColSql));
        where = r == g->FixedRows() ? sql : where + QStringLiteral(" and ") + sql;
    }
    return where;
}

QString frmSql::OutConditionSql() const {
    const grid::FlexGrid* g = ui->msfHad;
    QStringList items;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        items << QStringLiteral("{[") + vb::Trim(g->TextMatrix(r, kColName)) + QLatin1Char(']') +
                     vb::Trim(g->TextMatrix(r, kColShown)) + QLatin1Char('}');
    return QStringLiteral("查询条件 ") + items.join(QStringLiteral(" 并且 "));
}

bool frmSql::ExecSql(grid::FlexGrid* grid, int32_t& count) {
    const QString where = BuildWhere();
    // With no condition nothing is searched: the call returns true and leaves count and the grid
    // unchanged.
    if (where.isEmpty()) return true;
    return SearchToGrid(static_cast<eQUERY_KIND>(QueryKind), where, grid, count);
}

std::optional<ado::RecordsetPtr> frmSql::ExecSqlWithRecord() {
    const QString where = BuildWhere();
    // With no condition the result is an empty pointer, not nullopt.
    if (where.isEmpty()) return ado::RecordsetPtr();
    return SearchToRecordset(static_cast<eQUERY_KIND>(QueryKind), where);
}

// What is typed into the focused editor counts, also when the dialog is left by a key and the editor
// never loses the focus.
void frmSql::CommitFocusedEditor() {
    QWidget* focus = focusWidget();
    // Only the text and number editors need this; the others build at once on click or activation.
    if (focus == ui->txtChar) BuildTextCondition();
    if (focus == ui->txtNumeric) BuildNumberCondition();
}

void frmSql::Execute() {
    CommitFocusedEditor();
    // Nothing runs on a number the box does not hold.
    if (NumberRefused(true)) return;
    // Only this path sets IsExecuted; reject clears it, so closing the dialog any other way leaves
    // it false.
    IsExecuted = true;
    accept();
}

void frmSql::CloseDialog() {
    reject();
}

void frmSql::reject() try {
    IsExecuted = false;
    QDialog::reject();
} catch (...) {
    ui::TellUnhandled();
}

void frmSql::ClearConditions() {
    // Drops every condition row but keeps the header.
    ui->msfHad->SetRows(ui->msfHad->FixedRows());
}

bool frmSql::eventFilter(QObject* watched, QEvent* event) try {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Every child is filtered, so F5 and F4 with no modifier click Execute and Clear
            // wherever the focus is.
            if (k->key() == Qt::Key_F5 && k->modifiers() == Qt::NoModifier) {
                ui::ClickByKey(ui->cmdExecute);
                return true;
            }
            if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
                ui::ClickByKey(ui->cmdClear);
                return true;
            }
            // Enter in the text box builds its condition and is swallowed, so it does not trigger
            // a default button.
            if (watched == ui->txtChar && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                BuildTextCondition();
                return true;
            }
            if (watched == ui->txtStartDate || watched == ui->txtEndDate) {
                // Backspace clears the whole date; the key is then swallowed like any other
                // non-moving key, and the range is rebuilt when the box loses focus.
                if (k->key() == Qt::Key_Backspace) static_cast<QLineEdit*>(watched)->clear();
                // Movement and Tab pass; nothing else reaches the box.
                const bool moves = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                                   k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                                   k->key() == Qt::Key_Home || k->key() == Qt::Key_End;
                return !moves;
            }
            break;
        }
        case QEvent::FocusIn:
            // Entering the field list or an editor notes the row, so a later build goes to the
            // field whose editor is in use.
            if (watched == ui->msfConItem || watched == ui->txtNumeric) {
                RememberFieldRow();
            } else if (watched == ui->txtChar || watched == ui->txtStartDate || watched == ui->txtEndDate) {
                RememberFieldRow();
                SelectAllText(static_cast<QLineEdit*>(watched));
            }
            break;
        case QEvent::FocusOut:
            if (watched == ui->txtChar) BuildTextCondition();
            if (watched == ui->txtStartDate || watched == ui->txtEndDate) BuildDateCondition();
            if (watched == ui->txtNumeric) {
                BuildNumberCondition();
                // Told when the box is left for another editor; 执行 tells it itself, 关闭 runs nothing.
                const QWidget* next = QApplication::focusWidget();
                // A number the box does not hold is reported only when the focus moves to another
                // control inside the dialog.
                if (next && next != ui->cmdExecute && next != ui->cmdClose && isAncestorOf(next))
                    NumberRefused(true);
            }
            break;
        default:
            break;
    }
    // Events not handled above go on to their control.
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
