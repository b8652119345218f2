#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ado/Connection.h"

// Process-wide values of the program: the one database connection, the logged-in user, the company
// profile, the terminal link and the item lists. Read and written on the user-interface thread only.

// One entry of an item list: the item's id and its name as stored.
struct ItemRec {
    int16_t ID = 0;
    QString Name;
};

extern std::shared_ptr<ado::Connection> gConn;  // none until OpenDatabase
extern QString gConnString;
extern QString gDBPath;
extern QString gDBPassword;
extern QString gUserName;
extern int32_t gUserRight;
extern QString gRestName;
extern float gWorkHours;
extern QString gCompanyName;
extern QString gCompanyAddress;
extern QString gDoubleCrLf;  // "\r\n\r\n" once the connection is open
extern int16_t gMonthDays;
extern int16_t gShowAdminUser;
extern int16_t gPortCom;        // 0..3 = COM1..COM4
extern int16_t gBaudRateIndex;  // 0..4
extern std::vector<ItemRec> gDeptList;
extern std::vector<ItemRec> gRostCodeList;

// Every global back to its value before start-up (tests start from here).
void ResetGlobals();

// The program folder (the folder of the program file); tests point it elsewhere.
QString AppPath();
void SetAppPath(const QString& path);
// Program folder + "/File/ZUZA.ini".
QString IniFilePath();

// Sets gPortCom and gBaudRateIndex from section QUELVIXSET of the configuration file; a missing,
// non-numeric or out-of-range value gives 0. When the file does not exist it shows the message and
// returns false; the caller ends the program.
bool ReadCommSettings();
// The clamping of the two values on their own.
int16_t ClampPortCom(double value);
int16_t ClampBaudRateIndex(double value);
