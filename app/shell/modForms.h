#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

// The windows the main window opens, by window-class name ("frmEmp", "frmIList", "frmJiaQi"...). Each
// window class has one instance, created on first use and reused while it is open; closing a window
// unloads it (the next command creates it afresh).
//
// A folder makes its windows available by registering a factory per window name. Its registration
// function is called from RegisterRealWindows() (modForms.cpp), the one place that lists them. Until
// a window is registered, the menu items that open it stay disabled and say so in their tooltip.
//
// Public members that a menu command sets before the show (frmIList.IsEditMode and TableIndex,
// frmJiaQi.LeaveKind, frmChP.ChangeUserID) are written through Qt's property system, so the window class
// declares them as writable properties, e.g. Q_PROPERTY(bool IsEditMode MEMBER IsEditMode).
namespace forms {

// Creates the window with the given parent (the main window, or none before it exists).
using Factory = std::function<QWidget*(QWidget* parent)>;

void RegisterWindow(const QString& name, Factory factory);
// Forgets a registration (tests).
void UnregisterWindow(const QString& name);
bool IsRegistered(const QString& name);

// The open instance of the window, or null.
QWidget* Existing(const QString& name);
// The open instance, or a new one made by its factory; null when the name is not registered.
QWidget* Instance(const QString& name, QWidget* parent);
// True when the window is the loaded instance of a registered window (shown or hidden).
bool IsInstance(const QWidget* window);

// Writes each value to the window's property of that name; false (and a warning) when the window
// lacks one of them.
bool SetMembers(QWidget* window, const QVariantMap& members);

// Shows a window modally and returns when it has closed (QDialog::exec for dialogs, a local event loop
// otherwise).
void ShowModal(QWidget* window);
// Shows a window modeless and brings it to the front.
void ShowModeless(QWidget* window);

// Calls the registration function of every folder that has windows, once per process.
void RegisterAllWindows();
// Registers every folder's windows again, replacing the stand-ins a test put in their place.
void RegisterRealWindows();

}  // namespace forms
