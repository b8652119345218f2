/*
 * Adds the three roster windows to the main window's table under their class names; each entry
 * creates a new window over the given parent.
 */
#include "roster/RosterWindows.h"

#include "roster/frmPDept.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "shell/modForms.h"

void RegisterRosterWindows() {
    forms::RegisterWindow(QStringLiteral("frmRostB"), [](QWidget* parent) { return new frmRostB(parent); });
    forms::RegisterWindow(QStringLiteral("frmPDept"), [](QWidget* parent) { return new frmPDept(parent); });
    forms::RegisterWindow(QStringLiteral("frmPlan"), [](QWidget* parent) { return new frmPlan(parent); });
}
