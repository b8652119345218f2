#pragma once

#include <QString>
#include <QStringList>

#include "library/DefaultLayout.h"

// The first print layout of every report the program prints, by report key: its title (the window's
// caption) and what its columns need (orientation, table font, rows). PrintGrid writes a report's layout
// from it into the print settings file where the file has none yet.
const olvaster::LayoutDefaults* DefaultLayoutOf(const QString& reportKey);
// Every report key that has a default layout.
QStringList DefaultLayoutKeys();

// The custom items the attendance card hands to its printout, in this order: employee id, name,
// department, month, the day totals, the hour and count totals.
QStringList CardPrintKeys();
