/*
 * Shared helpers for the calculation dialogs and their editors. CalcFormKeys filters a form's
 * events: it selects a text box's contents on focus, runs a leave check for picker boxes, maps
 * Esc, F2, F9, Ctrl+D and Enter onto controls, and restricts digit boxes. Its sets and callbacks
 * are read at event time, but Attach must run after the form's children exist. The scope functions
 * set up, enable and read the all/department/employee choice and turn it into a where-condition
 * for the list window. The rest format numbers, read year and month boxes, open a list window with
 * a condition, and report an editor's save result.
 */
#include "calc/modCalcForms.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "ado/JetSql.h"
#include "calc/modCalcList.h"
#include "core/KeyReferences.h"
#include "shell/EmployeeBox.h"
#include "shell/frmEmpL.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/KeyButton.h"
#include "ui/MsgBox.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

// Parented to the form, so it is destroyed with it.
CalcFormKeys::CalcFormKeys(QWidget* form) : QObject(form), form_(form) {}

// Only widgets that exist now get the filter; ones created later are not watched.
void CalcFormKeys::Attach() {
    form_->installEventFilter(this);
    for (QWidget* w : form_->findChildren<QWidget*>()) w->installEventFilter(this);
}

void CalcFormKeys::Detach() {
    form_->removeEventFilter(this);
    for (QWidget* w : form_->findChildren<QWidget*>()) w->removeEventFilter(this);
}

bool CalcFormKeys::eventFilter(QObject* watched, QEvent* event) try {
    if (event->type() == QEvent::FocusIn) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && !box->isReadOnly() && !NoSelectBoxes.contains(box))
            QTimer::singleShot(0, box, ui::Guard([box] { SelectAllText(box); }));
        // Focus events are only observed; returning false lets the box handle them too.
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // Another window or a popup taking the focus is no leaving of the box.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (box && PickerBoxes.contains(box) && OnLeave && why != Qt::ActiveWindowFocusReason &&
            why != Qt::PopupFocusReason)
            OnLeave(box);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // The keypad flag is stripped, so keypad Enter and digits count as unmodified keys.
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    const int key = ke->key();
    // Returns false for an unset control, so its key passes on to the widget.
    auto click = [](QObject* control) {
        if (!control) return false;
        ui::ClickByKey(control);
        return true;
    };
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && click(EscButton)) return true;
    if (key == Qt::Key_F2 && mods == Qt::NoModifier && click(F2Button)) return true;
    if (key == Qt::Key_F9 && mods == Qt::NoModifier && click(F9Item)) return true;
    if (key == Qt::Key_D && mods == Qt::ControlModifier && click(CtrlDItem)) return true;

    auto* box = qobject_cast<QLineEdit*>(watched);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Ctrl+Enter in a picker box opens the picker instead of moving on.
    if (enter && box && PickerBoxes.contains(box) && (mods & Qt::ControlModifier)) {
        ui::ClickByKey(PickerButton);
        return true;
    }
    const bool entry = box || qobject_cast<QComboBox*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
                       qobject_cast<QCheckBox*>(watched);
    // Plain Enter in any entry control is turned into a move to the next control, through
    // EnterToTab with the carriage-return code.
    if (enter && mods == Qt::NoModifier && entry) {
        int16_t code = 13;
        EnterToTab(code);
        return true;
    }
    // Every key with a key code counts, arrows and Delete too; a modifier pressed alone does not.
    const bool modifierAlone = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                               key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock ||
                               key == Qt::Key_NumLock;
    // Tab and Backtab pass so the user can still move through a key-opens box.
    if (box && KeyOpensBoxes.contains(box) && !enter && !modifierAlone && key != Qt::Key_Tab &&
        key != Qt::Key_Backtab && (ui::KeyCode(ke) != 0 || ui::KeyAscii(ke) != 0)) {
        if (OnKeyOpens) OnKeyOpens(box);
        return true;
    }
    // A printable non-digit typed without Ctrl is refused with the box's own message when it has
    // one. Otherwise DropsNonDigitKey decides whether the key is swallowed.
    if (box && DigitBoxes.contains(box)) {
        const QString text = ke->text();
        if (const auto refusal = DigitRefusals.constFind(box);
            refusal != DigitRefusals.constEnd() && !(mods & Qt::ControlModifier) && !text.isEmpty() &&
            text.at(0).isPrint() && !text.at(0).isDigit()) {
            ui::MsgBox(*refusal, ui::vbInformation, QStringLiteral("系统提示"));
            box->setFocus();
            return true;
        }
        if (DropsNonDigitKey(ke)) return true;
    }
    return false;
} catch (...) {
    // An exception thrown in the filter is told, and TellUnhandled's result decides whether the
    // event is consumed.
    return ui::TellUnhandled();
}

// An empty key leaves the action as it was. The shortcut only fires while the action's own widget
// has the focus.
void ShowShortcut(QAction* item, const QKeySequence& key) {
    if (key.isEmpty()) return;
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetShortcut);
    item->setShortcutVisibleInContextMenu(true);
}

// Each step applies delta to the box's number, kept within the scroll bar's minimum and maximum.
void AttachUpDown(QScrollBar* upDown, QLineEdit* box) {
    ui::MakeUpDown(upDown, [upDown, box](int delta) {
        box->setText(QString::number(
            ui::UpDownStep(BoxTextNumber(box->text()), delta, upDown->minimum(), upDown->maximum())));
    });
}

void SetGreyBox(QLineEdit* box) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, ui::VbColor(ui::kLightGrey));
    box->setPalette(pal);
}

QString BoxTag(const QLineEdit* box) {
    return box->property("Tag").toString();
}

void SetBoxTag(QLineEdit* box, const QString& tag) {
    box->setProperty("Tag", tag);
}

bool PickEmployeeInto(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox) {
    return frmEmpL::PickInto(idBox, nameBox, deptBox);
}

QString PlainNumber(double value) {
    // Values come from single-precision columns; their shortest text is the one the user typed.
    return vb::CStrSingle(static_cast<float>(value));
}

// Rounds to two places and then trims. For example 7.5 gives "7.50" and then "7.5"; 10 gives
// "10.00", and the loop stops at the point, giving "10". A tiny negative gives "-0.00", which
// trims to "-0" and is shown as "0".
QString HoursText(double value) {
    QString t = QString::number(static_cast<double>(static_cast<float>(value)), 'f', 2);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Zero shows as an empty box.
QString HoursOrEmpty(double value) {
    return value == 0 ? QString() : HoursText(value);
}

QString NumOrEmpty(double value) {
    return value == 0 ? QString() : PlainNumber(value);
}

// On a refusal value is left untouched.
bool WholeInt16(const QString& text, int16_t& value) {
    const std::optional<int> v = ui::WholeNumber(text, -32768, 32767);
    if (!v) return false;
    value = static_cast<int16_t>(*v);
    return true;
}

// The year must lie in 1..9999 and the month in 1..12, each refused with its own message. Neither
// output is written unless both boxes pass.
bool ReadCardYearMonth(QLineEdit* yearBox, QLineEdit* monthBox, int16_t& year, int16_t& month) {
    const std::optional<int> y =
        ui::ReadNumberBox(yearBox, 1, 9999, ResText(1451, QStringLiteral("请输入正确的统计年份")), QString());
    if (!y) return false;
    const std::optional<int> m =
        ui::ReadNumberBox(monthBox, 1, 12, ResText(1452, QStringLiteral("请输入正确的统计月份")), QString());
    if (!m) return false;
    year = static_cast<int16_t>(*y);
    month = static_cast<int16_t>(*m);
    return true;
}

// isAll wins over isEmp. The department combo is active only when neither is set, and each active
// control takes the other background colour.
void EnableScope(const ScopeControls& c, bool isAll, bool isEmp) {
    const bool emp = !isAll && isEmp;
    const bool dept = !isAll && !isEmp;
    c.txtEmpID->setEnabled(emp);
    c.cmdSel->setEnabled(emp);
    c.cboDept->setEnabled(dept);
    QPalette pe = c.txtEmpID->palette();
    pe.setColor(QPalette::Base, emp ? ui::VbColor(0x80000005) : ui::VbColor(ui::kLightGrey));
    c.txtEmpID->setPalette(pe);
    QPalette pd = c.cboDept->palette();
    pd.setColor(QPalette::Base, dept ? ui::VbColor(0x80000005) : ui::VbColor(ui::kLightGrey));
    c.cboDept->setPalette(pd);
}

// Replaces any PickerButton and OnLeave the keys already had, and starts with "all" chosen.
void SetUpScope(const ScopeControls& c, CalcFormKeys* keys) {
    for (QWidget* w : {static_cast<QWidget*>(c.optByAll), static_cast<QWidget*>(c.optByDept),
                       static_cast<QWidget*>(c.optByEmp)})
        ui::SetBackColor(w, ui::kLightGrey);
    SetGreyBox(c.txtEmpName);
    FillItemList(c.cboDept, C_ITEM_DEPT, false);
    ui::Connect(c.optByAll, &QRadioButton::clicked, c.optByAll, [c] { EnableScope(c, true, false); });
    ui::Connect(c.optByDept, &QRadioButton::clicked, c.optByDept, [c] {
        EnableScope(c, false, false);
        c.cboDept->setFocus();
    });
    ui::Connect(c.optByEmp, &QRadioButton::clicked, c.optByEmp, [c] {
        EnableScope(c, false, true);
        c.txtEmpID->setFocus();
    });
    ui::Connect(c.cmdSel, &QPushButton::clicked, c.cmdSel,
                [c] { PickEmployeeInto(c.txtEmpID, c.txtEmpName); });
    keys->PickerBoxes.insert(c.txtEmpID);
    keys->PickerButton = c.cmdSel;
    EmployeeBox::Texts texts;
    texts.actionTellsUnread = true;
    EmployeeBox::Attach(c.txtEmpID, c.txtEmpName, nullptr, texts);
    keys->OnLeave = [](QLineEdit* box) { EmployeeBox::Of(box)->Leave(); };
    c.optByAll->setChecked(true);
    EnableScope(c, true, false);
}

// With neither radio checked s stays default-constructed and its Value is empty.
CalcScope ScopeOf(const ScopeControls& c) {
    CalcScope s;
    if (c.optByDept->isChecked()) {
        s.kind = CalcScope::DEPT;
        s.Value = vb::Trim(c.cboDept->currentText());
    } else if (c.optByEmp->isChecked()) {
        s.kind = CalcScope::EMP;
        s.Value = EmpIdOfBox(c.txtEmpID, c.txtEmpName);
    }
    return s;
}

QString ScopeCondition(const CalcScope& s) {
    // An empty value gives no condition for any kind. An employee is matched by the exact quoted
    // number.
    if (s.Value.isEmpty()) return QString();
    if (s.kind == CalcScope::EMP) return QStringLiteral(" and F_EmpID=") + ado::Quote(s.Value);
    // The run takes a department's employees by the name trimmed; the list shows the rows it wrote.
    if (s.kind == CalcScope::DEPT)
        return QStringLiteral(" and ") + KeyReferences::TrimmedIs(QStringLiteral("F_Dept"), s.Value);
    return QString();
}

bool ShowListWithCondition(const QString& windowName, const QString& where) {
    frmMain* main = MainWindow();
    QWidget* list = forms::Instance(windowName, main);
    if (!list) return false;
    if (main) main->SetAFormSize(list);
    forms::ShowModeless(list);
    // Called directly, not through Qt's meta-object call: what the refresh throws reaches the caller's
    // handler, which tells it, instead of unwinding through Qt's frames.
    auto* calcList = qobject_cast<CalcListWindow*>(list);
    // When the window exists but is no CalcListWindow, it has been shown but not refreshed, and
    // false is returned.
    if (!calcList) return false;
    calcList->DoRefreshWith(where);
    return true;
}

bool EditorSaved(eDB_RESULT r, const QString& err, QWidget* focusOnError) {
    if (r == DB_UPDOK) return true;
    const QString title = ResText(4, QStringLiteral("保存提示"));
    // A SQL error moves the focus to the offending control. Any other failure shows err under the
    // save message.
    if (r == DB_SQLERR) {
        ui::MsgBox(ResText(303, QStringLiteral("数据有误！")), ui::vbInformation, title);
        focusOnError->setFocus();
    } else {
        ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + err, ui::vbExclamation, title);
    }
    return false;
}

void EditorSaveFailed(QWidget* editor, const QString& what) {
    ui::MsgBox(ResText(1, QStringLiteral("保存未成功！")) + gDoubleCrLf + what, ui::vbExclamation,
               editor->windowTitle());
}

bool EditorMayClose(QWidget* editor, bool dirty, const std::function<bool()>& save) {
    if (!dirty) return true;
    const int answer = ui::MsgBox(ResText(3, QStringLiteral("数据有改变，是否保存？")),
                                  ui::vbYesNo | ui::vbQuestion, editor->windowTitle());
    // Not dirty, or answering No, closes without saving. Only a Yes whose save fails keeps the
    // editor open.
    return !(answer == ui::vbYes && !save());
}
