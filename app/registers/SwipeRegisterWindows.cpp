/*
 * Makes four register list windows openable by name. Each name is tied to a factory that builds
 * its form under the parent it is given.
 */
#include "registers/RegisterWindows.h"
#include "registers/frmLog.h"
#include "registers/frmLost.h"
#include "registers/frmShou.h"
#include "registers/frmShua.h"
#include "shell/modForms.h"

void RegisterSwipeRegisterWindows() {
    forms::RegisterWindow(QStringLiteral("frmShou"), [](QWidget* parent) { return new frmShou(parent); });
    forms::RegisterWindow(QStringLiteral("frmShua"), [](QWidget* parent) { return new frmShua(parent); });
    forms::RegisterWindow(QStringLiteral("frmLost"), [](QWidget* parent) { return new frmLost(parent); });
    forms::RegisterWindow(QStringLiteral("frmLog"), [](QWidget* parent) { return new frmLog(parent); });
}
