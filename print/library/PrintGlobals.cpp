/*
 * Defines the process-wide print strings, each starting out empty.
 */
#include "library/PrintGlobals.h"

QString gIniFile;
QString gOurCompany;
QString gOurAddress;
