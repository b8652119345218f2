#include "calc/modCalcWindows.h"

#include "shell/modForms.h"

void RegisterCalcWindows() {}
