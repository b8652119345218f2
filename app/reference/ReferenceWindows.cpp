#include "reference/ReferenceWindows.h"

#include "reference/frmHol.h"
#include "shell/modForms.h"

void RegisterReferenceWindows() {
    forms::RegisterWindow(QStringLiteral("frmHol"), [](QWidget* parent) { return new frmHol(parent); });
}
