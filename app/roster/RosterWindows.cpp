#include "roster/RosterWindows.h"

#include "roster/frmPDept.h"
#include "roster/frmPlan.h"
#include "roster/frmRostB.h"
#include "shell/modForms.h"

void RegisterRosterWindows() {
    forms::RegisterWindow(QStringLiteral("frmRostB"), [](QWidget* parent) { return new frmRostB(parent); });
    forms::RegisterWindow(QStringLiteral("frmPDept"), [](QWidget* parent) { return new frmPDept(parent); });
    // No menu item opens the plan list yet; it is registered for the one that will.
    forms::RegisterWindow(QStringLiteral("frmPlan"), [](QWidget* parent) { return new frmPlan(parent); });
}
