#pragma once

#include <QString>
#include <QVariant>

#include "grid/FlexGrid.h"

// Prints the grid (printAtOnce) or shows it in the report window, from which the user prints, with the
// layout stored for the report key ("G_" + an upper-case name; its layout number is created on first use)
// and the print settings of iniFile (the program's File/ZUZA.ini). The other arguments go to the print
// library as they are. Every failure ends in a message or is skipped; nothing escapes to the caller.
void PrintGrid(const QString& reportKey, const QString& iniFile, grid::FlexGrid* grid, bool printAtOnce,
               bool checkGrid = false, bool customOnly = false, const QVariant& customKey = QVariant(),
               const QVariant& customValue = QVariant());

// Sends the print library's own message boxes through the program's (ui::MsgBox), so they look alike and
// tests can answer them. PrintGrid does this on first use.
void RoutePrintMessages();
