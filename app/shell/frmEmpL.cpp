/*
 * A single-instance employee picker. Instance creates the dialog on first use, holds it in a
 * QPointer, and registers once a routine that deletes it before the application object goes. Pick
 * shows it modally and returns the static IsSelected; PickInto then copies the static results into
 * a window's boxes. SearchEmployees runs a clsEmp search on gConn, fills the grid, and stores each
 * row's employee number as stored in the row's data, which Accept reads back into the results. Esc
 * and Cancel only hide the dialog; the close box deletes it.
 */
#include "shell/frmEmpL.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "core/clsEmp.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui_frmEmpL.h"
#include "vbrt/Vb.h"

namespace {

QPointer<frmEmpL>& TheInstance() {
    // The QPointer turns null by itself when the dialog is deleted, whether by Unload, by the
    // close box's deleteLater or by the exit routine.
    static QPointer<frmEmpL> instance;
    return instance;
}

// A hidden top-level window must go before the application object does.
void DeleteAtExit() {
    // Deleting a null pointer does nothing, so an instance already gone by exit causes no harm.
    delete TheInstance().data();
}

}  // namespace

frmEmpL* frmEmpL::Instance() {
    QPointer<frmEmpL>& instance = TheInstance();
    if (!instance) {
        // The routine is registered once per process, even when the instance is created again
        // after an unload.
        static bool routineAdded = false;
        if (!routineAdded) {
            qAddPostRoutine(DeleteAtExit);
            routineAdded = true;
        }
        instance = new frmEmpL();
    }
    return instance;
}

bool frmEmpL::Pick() {
    frmEmpL* dialog = Instance();
    dialog->exec();
    // The results are static, so they can still be read when the close box has scheduled the
    // instance for deletion.
    return IsSelected;
}

bool frmEmpL::PickInto(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox) {
    if (!Pick()) return false;
    // Example: a 12-character number with an idBox maxLength of 10 is told, and the boxes are left
    // untouched.
    if (RetEmpID.size() > idBox->maxLength()) {
        QWidget* window = idBox->window();
        ui::MsgBox(QStringLiteral("%1的员工编号“%2”有%3个字符，编号框只能容纳%4个字符，不能选用。")
                       .arg(RetEmpName, RetEmpID)
                       .arg(RetEmpID.size())
                       .arg(idBox->maxLength()),
                   ui::vbInformation, window ? window->windowTitle() : QString());
        idBox->setFocus();
        return false;
    }
    idBox->setText(RetEmpID);
    // The name box's Tag keeps the employee number as picked.
    nameBox->setProperty("Tag", RetEmpID);
    nameBox->setText(RetEmpName);
    if (deptBox) deptBox->setText(RetEmpDept);
    return true;
}

void frmEmpL::Unload() {
    frmEmpL* dialog = TheInstance().data();
    // The slot is cleared before the delete, so the next Instance builds a fresh dialog; the
    // static results stay.
    TheInstance() = nullptr;
    delete dialog;
}

frmEmpL::frmEmpL(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmEmpL>()) {
    ui->setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    ui::SetBackColor(this, ui::kLightGrey);
    ui::SetBackColor(ui->chkEdit, ui::kLightGrey);
    InitGrid();
    // Every child present after setup reports to this filter, so F2, Esc and Enter work from any
    // of them.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    ui::Connect(ui->Command1_0, &QPushButton::clicked, this, [this] { Accept(); });
    ui::Connect(ui->Command1_1, &QPushButton::clicked, this, [this] { Leave(); });
    ui::Connect(ui->msfGrid, &grid::FlexGrid::DblClick, this, [this] { Accept(); });
}

frmEmpL::~frmEmpL() = default;

void frmEmpL::InitGrid() {
    grid::FlexGrid* g = ui->msfGrid;
    SetGridStyle(g, false);
    // Strips the grid down to its header rows before the column format is applied.
    g->SetRows(g->FixedRows());
    g->SetFormatString(QStringLiteral("^员工编号|<姓名      |<部门     |"));
    const int used = g->ColWidth(0) + g->ColWidth(1) + g->ColWidth(2);
    // The fourth column takes the width left over, less 10. Example: a width of 500 with columns
    // of 100, 80 and 90 gives it 220.
    if (used < g->Width() - 10) g->SetColWidth(3, g->Width() - 10 - used);
}

void frmEmpL::SearchEmployees() {
    const QString text = vb::TrimKeyBlanks(ui->txtEdit->text());
    // An empty search text after trimming leaves the grid and the OK button as they were.
    if (text.isEmpty()) return;
    grid::FlexGrid* g = ui->msfGrid;
    clsEmp emp;
    int32_t count = 0;
    QString rows;
    QStringList keys;
    // A failed search is told, not shown as nobody found; rows of an earlier search are not offered for
    // the new text.
    const QString failure = FailedRead([&] {
        emp.HConnect(gConn.get());
        // The search reopens this recordset, so its rows give each employee's number as stored: a cell
        // shows a tab as a blank and loses the blanks at its ends.
        emp.HRecordset(std::make_shared<ado::Recordset>());
        rows = emp.ExeSearch(text, ui->chkEdit->isChecked(), count);
        if (!rows.isEmpty())
            for (const auto& row : emp.HRecordset()->Rows())
                keys << vb::Text(row.empty() ? QVariant() : row[0]);
        return !rows.isEmpty();
    });
    // The grid is emptied whatever the outcome, so rows from an earlier search never remain.
    g->SetRows(g->FixedRows());
    if (!failure.isEmpty()) {
        ShowReadFailure(failure);
        // After a failure nothing is filled in, so the grid stays empty and OK is greyed.
        rows.clear();
    }
    if (!rows.isEmpty()) {
        // The grid needs the found count plus the header rows, and four columns, matching the
        // format string.
        int32_t total = count + g->FixedRows();
        int16_t cols = 4;
        FillGridFromClip(g, rows, total, cols);
        // Keys are paired with grid rows by position, bounded by the grid's row count.
        for (int i = 0; i < keys.size() && g->FixedRows() + i < g->Rows(); ++i)
            g->SetRowData(g->FixedRows() + i, keys[i]);
    }
    const bool found = g->Rows() > g->FixedRows();
    if (found) g->setFocus();
    ui->Command1_0->setEnabled(found);
}

void frmEmpL::Accept() {
    grid::FlexGrid* g = ui->msfGrid;
    // The header row is no employee: with no row chosen nothing is picked.
    if (g->Rows() <= g->FixedRows() || g->Row() < g->FixedRows()) return;
    const int r = g->Row();
    const QVariant key = g->RowData(r);
    // The stored number from the row data is preferred; a row without one falls back to the
    // trimmed cell text.
    RetEmpID = key.isValid() ? key.toString() : vb::Trim(g->TextMatrix(r, 0));
    RetEmpName = vb::Trim(g->TextMatrix(r, 1));
    RetEmpDept = vb::Trim(g->TextMatrix(r, 2));
    IsSelected = true;
    // done only hides the dialog; the instance and its search stay for the next Pick.
    QDialog::done(QDialog::Accepted);
}

void frmEmpL::Leave() {
    IsSelected = false;
    QDialog::done(QDialog::Rejected);
}

// Esc through the dialog's own reject handling goes the same way as Cancel.
void frmEmpL::reject() try { Leave(); } catch (...) {
    ui::TellUnhandled();
}

void frmEmpL::closeEvent(QCloseEvent* e) try {
    // The close box unloads the picker; the next opening starts afresh.
    IsSelected = false;
    // The slot is cleared only while it still points here, so a newer instance is not dropped.
    if (TheInstance() == this) TheInstance() = nullptr;
    QDialog::done(QDialog::Rejected);
    e->accept();
    // The delete is deferred so that exec, still running below this event, returns before the
    // object goes.
    deleteLater();
} catch (...) {
    ui::TellUnhandled();
}

bool frmEmpL::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::KeyPress) {
        const int16_t code = ui::KeyCode(static_cast<QKeyEvent*>(event));
        if (code == 113) {  // F2
            ui->txtEdit->setFocus();
            return true;
        }
        // Esc (code 27) clicks Cancel from any child.
        if (code == 27) {
            ui::ClickByKey(ui->Command1_1);
            return true;
        }
        if (code == 13 && watched == ui->txtEdit) {
            // Enter in the search box runs the search and is consumed here, so the dialog does not
            // act on it as well.
            SearchEmployees();
            return true;
        }
        // Enter in the list is 确定's, greyed while the search found nobody.
        if (code == 13 && watched == ui->msfGrid) {
            ui::ClickByKey(ui->Command1_0);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == ui->txtEdit) {
        QTimer::singleShot(0, ui->txtEdit, ui::Guard([box = ui->txtEdit] { SelectAllText(box); }));
    }
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}
