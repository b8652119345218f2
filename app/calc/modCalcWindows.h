#pragma once

// Registers the calculation dialogs and the daily and monthly lists with the main window's table.
void RegisterCalcWindows();
