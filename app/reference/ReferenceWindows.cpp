/*
 * Registers the four reference windows with forms::RegisterWindow, each under its own class name
 * and with a factory that builds that window on the parent it is given.
 */
#include "reference/ReferenceWindows.h"

#include "reference/frmEmp.h"
#include "reference/frmHol.h"
#include "reference/frmIList.h"
#include "reference/frmShf.h"
#include "shell/modForms.h"

void RegisterReferenceWindows() {
    forms::RegisterWindow(QStringLiteral("frmHol"), [](QWidget* parent) { return new frmHol(parent); });
    forms::RegisterWindow(QStringLiteral("frmShf"), [](QWidget* parent) { return new frmShf(parent); });
    forms::RegisterWindow(QStringLiteral("frmIList"), [](QWidget* parent) { return new frmIList(parent); });
    forms::RegisterWindow(QStringLiteral("frmEmp"), [](QWidget* parent) { return new frmEmp(parent); });
}
