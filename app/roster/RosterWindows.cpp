#include "roster/RosterWindows.h"

#include "shell/modForms.h"

void RegisterRosterWindows() {}
