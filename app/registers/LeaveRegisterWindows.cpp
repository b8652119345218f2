#include "registers/RegisterWindows.h"
#include "registers/frmJiaQi.h"
#include "shell/modForms.h"

void RegisterLeaveRegisterWindows() {
    forms::RegisterWindow(QStringLiteral("frmJiaQi"), [](QWidget* parent) { return new frmJiaQi(parent); });
}
