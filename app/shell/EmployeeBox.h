#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

// An employee-number box and the boxes that say whose number it holds: the name box, whose "Tag" keeps the
// number last picked or looked up, and the department box where the window has one.
//
// Leaving the box looks the number up. A key, a mnemonic or a menu item that starts an action does not move
// the focus, so the box is never left: every action that uses what the boxes hold (build, print, run,
// save) first takes them through TakeAll, which looks the number up exactly as leaving does and refuses a
// number no employee has. What is built, printed, run or stored then belongs to the number the box holds,
// under the name shown for it.
class EmployeeBox : public QObject {
    Q_OBJECT
public:
    struct Texts {
        // Tells a number no employee has, when an action would use it.
        QString notStored = QStringLiteral("该员工不存在");
        // The title of that message; empty: the window's caption.
        QString title;
        // Where the action reads the employee again itself and tells a failed read under its own heading
        // (a run, a save), a number that could not be read is left to it.
        bool actionTellsUnread = false;
    };

    // Makes idBox an employee box (owned by it) and lets typing into it forget the number picked.
    static EmployeeBox* Attach(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox, const Texts& texts);
    // The employee box of idBox; nullptr when it is none.
    static EmployeeBox* Of(const QLineEdit* idBox);

    // The box was left: a number typed since the last look-up or pick is looked up. Found, his name and
    // department show. A number no employee has stays for the user to correct, the name and department
    // are emptied, nothing is said (an action that would use it tells it). A number that could not be read
    // stays as well, and the failure is told.
    void Leave();
    // An action is about to use the boxes: as Leave, but a number no employee has is told (Texts), and so
    // is one that could not be read unless the action tells that itself; the box then has the focus and
    // the action must not go on (false). An empty box is the action's own check.
    bool Take();
    // Take for every employee box of window that the user can reach (enabled, not hidden); stops at the
    // first refused.
    static bool TakeAll(QWidget* window);

signals:
    // The number typed could not be looked up (the read failed, or was given up under another
    // workstation's lock): the name and department are empty, and nothing tells whose number it is.
    void Unread();

private:
    enum class Found { Yes, Empty, NotStored, NotPlain, Unread };
    EmployeeBox(QLineEdit* idBox, QLineEdit* nameBox, QLineEdit* deptBox, const Texts& texts);
    Found LookUp(bool tellUnread);

    QLineEdit* id_;
    QLineEdit* name_;
    QLineEdit* dept_;
    Texts texts_;
};
