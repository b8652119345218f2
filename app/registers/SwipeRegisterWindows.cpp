#include "registers/RegisterWindows.h"

#include "shell/modForms.h"

void RegisterSwipeRegisterWindows() {}
