#include "terminals/TerminalWindows.h"

#include "shell/modForms.h"
#include "terminals/frmSKao.h"

void RegisterTerminalWindows() {
    forms::RegisterWindow(QStringLiteral("frmSKao"), [](QWidget* parent) { return new frmSKao(parent); });
}
