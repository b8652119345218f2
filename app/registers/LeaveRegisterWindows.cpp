/*
 * Registers three register windows with the forms shell under their class names, each paired with
 * a factory that builds that window under the parent it is given.
 */
#include "registers/RegisterWindows.h"
#include "registers/frmJBan.h"
#include "registers/frmJiaQi.h"
#include "registers/frmWQin.h"
#include "shell/modForms.h"

void RegisterLeaveRegisterWindows() {
    forms::RegisterWindow(QStringLiteral("frmJiaQi"), [](QWidget* parent) { return new frmJiaQi(parent); });
    forms::RegisterWindow(QStringLiteral("frmJBan"), [](QWidget* parent) { return new frmJBan(parent); });
    forms::RegisterWindow(QStringLiteral("frmWQin"), [](QWidget* parent) { return new frmWQin(parent); });
}
