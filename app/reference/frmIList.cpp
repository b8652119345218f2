#include "reference/frmIList.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <exception>

#include "core/clsItem.h"
#include "core/clsRecord.h"
#include "core/mdlConst.h"
#include "grid/FlexGrid.h"
#include "reference/StoredRecord.h"
#include "reference/frmItem.h"
#include "registers/RowDeletion.h"
#include "shell/modPrint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "ui_frmIList.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 3;
constexpr int kNameWidth = 1500;

int16_t IdOfCell(const QString& text) {
    try {
        return vb::CInt(vb::Val(vb::Trim(text)));
    } catch (const std::exception&) {
        return 0;
    }
}

// The row data of an item whose number could not be read: its name, its number as stored and why.
bool IsUnreadKeyData(const QVariant& data) {
    return data.typeId() == QMetaType::QVariantList && data.toList().size() == 3;
}

int NounId(int32_t index) {
    switch (index) {
        case C_ITEM_BCTYPE:
            return 208;
        case C_ITEM_DEPT:
            return 209;
        case C_ITEM_ROSTCODE:
            return 214;
        default:
            return 0;
    }
}

}  // namespace

frmIList::frmIList(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmIList>()) {
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui::Connect(ui->cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    ui::Connect(ui->cmdModify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    ui::Connect(ui->cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    ui::Connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    ui::Connect(ui->cmdSel, &QPushButton::clicked, this, [this] { cmdSel_Click(); });
    ui::Connect(ui->cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // A double click on a row is the click of 修改 or 选择, while that button may be clicked.
    ui::Connect(ui->msfGrid, &grid::FlexGrid::DblClick, this,
                [this] { ui::ClickByKey(mIN_ISEDIT ? ui->cmdModify : ui->cmdSel); });
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

frmIList::~frmIList() = default;

grid::FlexGrid* frmIList::Grid() const {
    return ui->msfGrid;
}

void frmIList::showEvent(QShowEvent* e) try {
    if (!loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
} catch (...) {
    ui::TellUnhandled();
}

void frmIList::Form_Load() {
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->fraList, ui::kLightGrey);
    InitGrid();
    ItemNoun = ui::LoadResString(NounId(mIN_FORMINDEX));
    setWindowTitle(ItemNoun + QStringLiteral("-") + ui::LoadResString(mIN_ISEDIT ? 210 : 211));
    ui->cmdSel->setEnabled(false);
    LoadList();
    EnableListButtons();
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmIList::InitGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetGridStyle(g, false);
    SetGridSelColors(g);
    g->SetRows(g->FixedRows());
    g->SetCols(kCols);
    g->SetRowHeightMin(300);
    g->SetFormatString(ui::LoadResString(213));
    g->SetColWidth(0, kNameWidth);
    g->SetColWidth(1, std::max(0, g->Width() - kNameWidth - 10));
    g->SetColWidth(2, 0);
}

void frmIList::LoadList() {
    grid::FlexGrid* g = ui->msfGrid;
    clsItem item;
    int32_t count = 0;
    QString text;
    QVariantList names;
    // A row that cannot be read whole is listed with what could be read and named afterwards; any other
    // failed load is told and the list keeps what it showed.
    QStringList unread;
    int named = 0;
    const QString failure = FailedRead(&named, [&] {
        item.TableIndex(mIN_FORMINDEX);
        ClsBase& base = item;
        base.HConnect(gConn.get());
        QString err;
        if (!item.RowFound(base.DoSearch(err, -1))) return false;
        while (!base.ISEOF()) {
            if (!item.RowRead()) {
                ++named;
                unread << vb::Trim(item.FName()) + QStringLiteral("：") + item.RowError();
            }
            ++count;
            QString id = QString::number(item.FItemID());
            // A number the item could not hold is shown and kept as stored, never as the 0 it was emptied to.
            if (!item.RowRead() && item.RowUnread().contains(QStringLiteral("F_ID"))) {
                const QVariant stored = base.HRecordset()->Field(QStringLiteral("F_ID"));
                id = vb::Text(stored);
                names << QVariant(QVariantList{item.FName(), stored, item.RowError()});
            } else {
                names << item.FName();
            }
            text += QStringList{RowCell(item.FName()), RowCell(item.FNote()), RowCell(id)}.join(
                        QLatin1Char('\t')) +
                    QLatin1Char('\r');
            base.MoveNext();
        }
        return true;
    });
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        return;
    }
    g->SetRows(g->FixedRows());
    if (!text.isEmpty()) {
        int32_t rows = count + g->FixedRows();
        int16_t cols = kCols;
        FillGridFromClip(g, text, rows, cols);
        // The name as stored: its cell shows a tab or line break as a blank.
        for (int i = 0; i < names.size() && g->FixedRows() + i < g->Rows(); ++i)
            g->SetRowData(g->FixedRows() + i, names[i]);
    }
    TellUnreadRows(unread);
}

QString frmIList::StoredName(int row) const {
    const QVariant name = ui->msfGrid->RowData(row);
    if (IsUnreadKeyData(name)) return name.toList().first().toString();
    return name.isValid() ? name.toString() : vb::Trim(ui->msfGrid->TextMatrix(row, 0));
}

bool frmIList::TellsUnreadKey(int row) const {
    const QVariant data = ui->msfGrid->RowData(row);
    if (!IsUnreadKeyData(data)) return false;
    stored::TellUnreadKey(QStringLiteral("编号"), vb::Text(data.toList().value(1)),
                          data.toList().value(2).toString(), windowTitle());
    return true;
}

void frmIList::SetKey(clsItem& item, int row) const {
    const QVariant data = ui->msfGrid->RowData(row);
    if (IsUnreadKeyData(data))
        item.KeyAsStored(QStringLiteral("F_ID"), data.toList().value(1));
    else
        item.FItemID(IdOfCell(ui->msfGrid->TextMatrix(row, 2)));
}

bool frmIList::ShowStoredRow(int row, QString& failure) {
    grid::FlexGrid* g = ui->msfGrid;
    clsItem item;
    bool read = false, gone = false;
    failure = FailedRead([&] {
        item.TableIndex(mIN_FORMINDEX);
        static_cast<ClsBase&>(item).HConnect(gConn.get());
        SetKey(item, row);
        QString err;
        const eDB_RESULT r = item.ReadStored(err);
        // An item whose number cannot be read is still shown by its name and note.
        if (r != DB_SELOK && r != DB_SELEMPTY && item.RowError().isEmpty()) return false;
        gone = r == DB_SELEMPTY;
        read = true;
        return true;
    });
    if (!read || !failure.isEmpty() || row < g->FixedRows() || row >= g->Rows()) return true;
    if (gone) return false;
    g->SetTextMatrix(row, 0, RowCell(item.FName()));
    g->SetTextMatrix(row, 1, RowCell(item.FNote()));
    QVariant data = g->RowData(row);
    if (IsUnreadKeyData(data)) {
        QVariantList kept = data.toList();
        kept[0] = item.FName();
        g->SetRowData(row, kept);
    } else {
        g->SetRowData(row, item.FName());
    }
    return true;
}

void frmIList::EnableListButtons() {
    const bool rows = ui->msfGrid->Rows() > ui->msfGrid->FixedRows();
    ui->cmdDel->setEnabled(rows);
    ui->cmdModify->setEnabled(rows);
    ui->cmdPrint->setEnabled(rows);
    ui->cmdSel->setEnabled(rows && !mIN_ISEDIT);
}

QString frmIList::ReportKey() const {
    switch (mIN_FORMINDEX) {
        case C_ITEM_BCTYPE:
            return QStringLiteral("G_ITEM_BCTYPE");
        case C_ITEM_DEPT:
            return QStringLiteral("G_ITEM_DEPT");
        case C_ITEM_ROSTCODE:
            return QStringLiteral("G_ITEM_ROSTCODE");
        default:
            return QString();
    }
}

void frmIList::cmdAdd_Click() {
    OpenEditor(false);
}

void frmIList::cmdModify_Click() {
    grid::FlexGrid* g = ui->msfGrid;
    if (g->Rows() <= g->FixedRows() || g->Row() < g->FixedRows()) return;
    // An item whose number cannot be read is never opened as the item its emptied number would name.
    if (TellsUnreadKey(g->Row())) return;
    OpenEditor(true);
}

void frmIList::cmdPrint_Click() {
    PrintGrid(ReportKey(), IniFilePath(), ui->msfGrid, true);
}

void frmIList::cmdSel_Click() {
    grid::FlexGrid* g = ui->msfGrid;
    if (g->Row() < g->FixedRows()) return;
    if (TellsUnreadKey(g->Row())) return;
    mOUT_SELID = IdOfCell(g->TextMatrix(g->Row(), 2));
    mOUT_OK = true;
    hide();
}

void frmIList::cmdClose_Click() {
    mOUT_OK = false;
    if (mOUT_ISCHNAGE) ReloadItemArrays();
    closing_ = true;
    if (mIN_ISEDIT)
        close();
    else
        hide();
    closing_ = false;
}

// The close box reads the item lists again too, so that they follow every change.
void frmIList::closeEvent(QCloseEvent* e) try {
    if (!closing_) {
        mOUT_OK = false;
        if (mOUT_ISCHNAGE) ReloadItemArrays();
    }
    e->accept();
} catch (...) {
    ui::TellUnhandled();
}

// Esc closes as the close button does.
void frmIList::reject() try { cmdClose_Click(); } catch (...) {
    ui::TellUnhandled();
}

void frmIList::ReloadItemArrays() {
    try {
        if (mIN_FORMINDEX == C_ITEM_DEPT)
            LoadItemArray(C_ITEM_DEPT, gDeptList);
        else if (mIN_FORMINDEX == C_ITEM_ROSTCODE)
            LoadItemArray(C_ITEM_ROSTCODE, gRostCodeList);
    } catch (const std::exception&) {
        // The lists keep what they could read.
    }
}

void frmIList::OpenEditor(bool IsEdit) {
    grid::FlexGrid* g = ui->msfGrid;
    auto* editor = new frmItem(this);
    eFRMITEM_ = editor;
    editor->mIN_ISSENDMSG = true;
    editor->mIN_CAPTION = ItemNoun;
    editor->mIN_FORMINDEX = mIN_FORMINDEX;
    editor->mIN_ISEDIT = IsEdit;
    if (IsEdit) {
        const int row = g->Row();
        editor->mIN_ID = IdOfCell(g->TextMatrix(row, 2));
        editor->mIN_NAME = StoredName(row);
        editor->mIN_NOTE = vb::Trim(g->TextMatrix(row, 1));
        if (!editor->ReadStored()) {
            eFRMITEM_ = nullptr;
            delete editor;
            return;
        }
    }
    ui::Connect(editor, &EditorForm::EForEdit, this,
                [this](bool isEdit, const QVariantList& values) { eFRMITEM_EForEdit(isEdit, values); });
    editor->exec();
    eFRMITEM_ = nullptr;
    delete editor;
}

void frmIList::eFRMITEM_EForEdit(bool IsEdit, const QVariantList& values) {
    if (values.size() < 3) return;
    grid::FlexGrid* g = ui->msfGrid;
    const QString id = QString::number(values[0].toInt());
    const QString name = values[1].toString();
    const QString note = values[2].toString();
    if (IsEdit) {
        const int row = g->Row();
        if (row >= g->FixedRows() && row < g->Rows()) {
            g->SetTextMatrix(row, 0, RowCell(name));
            g->SetTextMatrix(row, 1, RowCell(note));
            g->SetRowData(row, name);
        }
    } else {
        g->AddItem(QStringList{RowCell(name), RowCell(note), id}.join(QLatin1Char('\t')));
        g->SetRowData(g->Rows() - 1, name);
        // The first item of an empty list becomes the current row, so that it can be modified at once.
        if (g->Row() < g->FixedRows()) g->SetRow(g->Rows() - 1);
    }
    mOUT_ISCHNAGE = true;
    if (g->Rows() == g->FixedRows() + 1) EnableListButtons();
}

void frmIList::cmdDel_Click() {
    if (!ui->cmdDel->isEnabled()) return;
    if (ui->msfGrid->Rows() <= ui->msfGrid->FixedRows()) return;
    // After a deletion no row is chosen until the user picks one.
    if (std::max(ui->msfGrid->Row(), ui->msfGrid->RowSel()) < ui->msfGrid->FixedRows()) return;
    if (ui::MsgBox(ui::LoadResString(31), ui::vbYesNo | ui::vbQuestion, ui::LoadResString(32)) == ui::vbNo)
        return;
    if (DeleteSelectedRows()) mOUT_ISCHNAGE = true;
    // The rows that moved up into the deleted ones' place were not chosen.
    ui->msfGrid->SelectNone();
    EnableListButtons();
}

bool frmIList::DeleteSelectedRows() {
    grid::FlexGrid* g = ui->msfGrid;
    // A selection dragged upwards covers the same rows as one dragged downwards.
    const int first = std::min(g->Row(), g->RowSel());
    const int last = std::max(g->Row(), g->RowSel());
    // An item in use stays, and the deletion ends there (the record class checks, inside the deletion's
    // own piece of work).
    auto remove = [this, g](int32_t row, int64_t, QString& err) {
        try {
            clsItem item;
            item.TableIndex(mIN_FORMINDEX);
            ClsBase& base = item;
            base.HConnect(gConn.get());
            SetKey(item, row);
            // Only the item the list shows: not one renamed since, nor another that took its number.
            item.ExpectShown({QStringLiteral("F_Name")}, {StoredName(row)});
            return base.Delete(err, 0);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
            return DB_DELERR;
        }
    };
    const regrows::Outcome out = regrows::DeleteGridRows(
        g, first, last, 2, remove, false, true,
        [this](int32_t row, int64_t, QString& failure) { return ShowStoredRow(row, failure); },
        [this](int32_t row) { return StoredName(row); }, true);
    return out.removed > 0;
}

bool frmIList::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // Each key clicks its button, only while that may be clicked (选择 and 打印 are greyed with no rows,
        // 选择 also when the list was opened for maintenance).
        switch (ui::KeyCode(static_cast<QKeyEvent*>(event))) {
            case 114:
                ui::ClickByKey(ui->cmdAdd);
                return true;
            case 119:
                ui::ClickByKey(ui->cmdSel);
                return true;
            case 120:
                ui::ClickByKey(ui->cmdPrint);
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
