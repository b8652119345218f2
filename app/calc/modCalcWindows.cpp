/*
 * Registers the five calculation windows by their window names, each with a factory that builds it
 * under the parent it is given.
 */
#include "calc/modCalcWindows.h"

#include "calc/frmCalLi.h"
#include "calc/frmCalSu.h"
#include "calc/frmKQ.h"
#include "calc/frmMCard.h"
#include "calc/frmMTJ.h"
#include "shell/modForms.h"

void RegisterCalcWindows() {
    forms::RegisterWindow(QStringLiteral("frmCalLi"), [](QWidget* p) { return new frmCalLi(p); });
    forms::RegisterWindow(QStringLiteral("frmKQ"), [](QWidget* p) { return new frmKQ(p); });
    forms::RegisterWindow(QStringLiteral("frmCalSu"), [](QWidget* p) { return new frmCalSu(p); });
    forms::RegisterWindow(QStringLiteral("frmMTJ"), [](QWidget* p) { return new frmMTJ(p); });
    forms::RegisterWindow(QStringLiteral("frmMCard"), [](QWidget* p) { return new frmMCard(p); });
}
