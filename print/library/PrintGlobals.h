#pragma once

#include <QString>

// Library-wide values, one set per process, shared by every clsOut and every window of the library;
// each keeps the last value set.
extern QString gIniFile;     // the print-layout settings file
extern QString gOurCompany;  // company name printed in the reports
extern QString gOurAddress;  // company address printed in the reports
