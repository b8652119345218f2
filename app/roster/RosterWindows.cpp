#include "roster/RosterWindows.h"

#include "roster/frmPDept.h"
#include "shell/modForms.h"

void RegisterRosterWindows() {
    forms::RegisterWindow(QStringLiteral("frmPDept"), [](QWidget* parent) { return new frmPDept(parent); });
}
