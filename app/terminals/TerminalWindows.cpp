/*
 * Registers three terminal windows with the form registry under their class names, each with a
 * factory that creates it under the given parent.
 */
#include "terminals/TerminalWindows.h"

#include "shell/modForms.h"
#include "terminals/frmKQJ.h"
#include "terminals/frmSKao.h"
#include "terminals/frmSetRecordCount.h"

void RegisterTerminalWindows() {
    forms::RegisterWindow(QStringLiteral("frmKQJ"), [](QWidget* parent) { return new frmKQJ(parent); });
    forms::RegisterWindow(QStringLiteral("frmSKao"), [](QWidget* parent) { return new frmSKao(parent); });
    forms::RegisterWindow(QStringLiteral("frmSetRecordCount"),
                          [](QWidget* parent) { return new frmSetRecordCount(parent); });
}
