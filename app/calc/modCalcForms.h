#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

#include "calc/engine/CalcRun.h"
#include "core/mdlConst.h"

class QAction;
class QComboBox;
class QKeySequence;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

// What the attendance windows share: the keys every form of them follows, the employee-id box with its
// lookup and picker, and the plain number texts of their boxes and cells.

// Sees the keys of a window before its controls: Esc, F2, F9 and Ctrl+D click the window's buttons or menu
// items bound to them, Ctrl+Enter in a picker box clicks the picker button, each only while its control may
// be clicked (ui::ClickByKey); Enter moves on from an entry control, a text box selects its whole text on
// focus and a digit box takes digits and Backspace only. Installed on the window and every control it holds
// when Attach runs (controls added later are not seen).
class CalcFormKeys : public QObject {
public:
    explicit CalcFormKeys(QWidget* form);
    // Installs the filter; call after the form's controls exist.
    void Attach();
    // Removes it again. A form calls this first thing in its destructor: deleting a shown window moves the
    // focus away, and the handlers must not see that once the form's own members are gone.
    void Detach();

    // The button or menu item each key clicks; a key without one is left to the control that has the focus.
    QObject* EscButton = nullptr;
    QObject* F2Button = nullptr;
    QObject* F9Item = nullptr;
    QObject* CtrlDItem = nullptr;
    QObject* PickerButton = nullptr;              // Ctrl+Enter in a box of PickerBoxes
    std::function<void(QLineEdit*)> OnLeave;      // a box of PickerBoxes lost the focus
    QSet<QLineEdit*> PickerBoxes;
    QSet<QLineEdit*> DigitBoxes;
    // A digit box listed here tells this text for any other printable key (a point, a letter) instead of
    // only beeping.
    QHash<QLineEdit*, QString> DigitRefusals;
    QSet<QLineEdit*> NoSelectBoxes;  // boxes that keep the caret where it is on focus
    // A key pressed in one of these boxes (other than Enter and Tab; arrows and Delete included) runs this
    // instead of acting in the box.
    QSet<QLineEdit*> KeyOpensBoxes;
    std::function<void(QLineEdit*)> OnKeyOpens;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
};

// Shows a key beside a pop-up menu item. The key acts only while the menu is open: the window's own keys
// (F9, Ctrl+D) keep going through CalcFormKeys, and those the windows do not handle (F3, Ctrl+E, F8) stay
// without effect elsewhere.
void ShowShortcut(QAction* item, const QKeySequence& key);

// Makes an up-down beside a box step the box's number within the up-down's range.
void AttachUpDown(QScrollBar* upDown, QLineEdit* box);

// A read-only box in the window grey (&HE0E0E0).
void SetGreyBox(QLineEdit* box);

// The tag of a box (the id whose name a name box shows).
QString BoxTag(const QLineEdit* box);
void SetBoxTag(QLineEdit* box, const QString& tag);

// Shows the employee picker; when an employee was chosen, his id, name (tag too) and department go into
// the boxes. False when nothing was chosen.
bool PickEmployeeInto(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox = nullptr);

// A stored number as a box or cell shows it: empty for 0, else its plain decimal text (7, 1.5).
QString NumOrEmpty(double value);
// The plain decimal text of a number, "0" included.
QString PlainNumber(double value);
// Hours as a clerk reads them: at most two decimals (12.41667 shows 12.42, 2.5 shows 2.5), "0" included;
// HoursOrEmpty is empty for 0. Only the display is rounded.
QString HoursText(double value);
QString HoursOrEmpty(double value);

// A year or month text taken whole (ui::WholeNumber) as a 16-bit number; false when it is none.
bool WholeInt16(const QString& text, int16_t& value);
// The card's year (1..9999) and month (1..12) boxes, read through ui::ReadNumberBox: false when either is
// no such number (told as "请输入正确的统计年份/月份", the box focused and selected).
bool ReadCardYearMonth(QLineEdit* yearBox, QLineEdit* monthBox, int16_t& year, int16_t& month);

// The scope block both calculation dialogs share: all employees, one department, one employee.
struct ScopeControls {
    QRadioButton* optByAll;
    QRadioButton* optByDept;
    QRadioButton* optByEmp;
    QComboBox* cboDept;
    QLineEdit* txtEmpID;
    QPushButton* cmdSel;
    QLineEdit* txtEmpName;
};
// Fills the departments, selects all employees and connects the options, the picker and the lookup (the
// employee box is an EmployeeBox whose run reads a number it could not look up again and tells that).
void SetUpScope(const ScopeControls& c, CalcFormKeys* keys);
// Enables the department list or the employee box and picker; the disabled ones turn grey.
void EnableScope(const ScopeControls& c, bool isAll, bool isEmp);
CalcScope ScopeOf(const ScopeControls& c);
// The narrowing of a list's condition to a scope: " and F_EmpID='…'" or " and F_Dept='…'", or nothing.
QString ScopeCondition(const CalcScope& s);

// Places a list window in the main window's work area, shows it and hands it a condition (its
// DoRefreshWith); false when the window is not available.
bool ShowListWithCondition(const QString& windowName, const QString& where);

// The record editors' save and close. EditorSaved: true for DB_UPDOK; otherwise says why the write was
// refused ("数据有误！", and focusOnError takes the focus) or failed (with err) and returns false.
bool EditorSaved(eDB_RESULT r, const QString& err, QWidget* focusOnError);
// A save that raised: "保存未成功！" with what went wrong, under the editor's title.
void EditorSaveFailed(QWidget* editor, const QString& what);
// The close button: with changes, asks whether to save them first; false when the save was wanted and failed
// (the editor stays open).
bool EditorMayClose(QWidget* editor, bool dirty, const std::function<bool()>& save);
