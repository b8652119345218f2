#include "registers/RegisterWindows.h"
#include "registers/frmShou.h"
#include "shell/modForms.h"

void RegisterSwipeRegisterWindows() {
    forms::RegisterWindow(QStringLiteral("frmShou"), [](QWidget* parent) { return new frmShou(parent); });
}
