#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ado/Connection.h"
#include "core/mdlConst.h"

class QComboBox;
class QLineEdit;
class QWidget;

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
// The application name of the user's own settings store (the company profile).
inline const QString kProfileStoreApp = QStringLiteral("PELKAM");

// Sets gPortCom and gBaudRateIndex from section QUELVIXSET of the configuration file; a missing,
// non-numeric or out-of-range value gives 0. When the file does not exist it shows the message and
// returns false; the caller ends the program.
bool ReadCommSettings();
// The clamping of the two values on their own.
int16_t ClampPortCom(double value);
int16_t ClampBaudRateIndex(double value);

// ---- Item lists and list fillers ----
// The fillers read through the record classes on gConn. A combo box they fill has no entry selected
// afterwards unless said otherwise.
//
// A list a filler could not read (the read given up under another workstation's lock, a failure of the
// file) is never taken for an empty table: the box says so, and the user is told once, when the window has
// filled its lists, naming each list left unread (a read given up under the lock is not tried again by the
// fillers that follow in the same turn of the event loop: they would only ask again). Opening the list (a
// click, F4, Alt+Down) reads it again first; one that still cannot be read does not open. The next fill
// that reads it forgets all this. The item arrays (LoadItemLists) stay quiet: no window lists them.

// Departments into gDeptList, then rotation codes into gRostCodeList.
void LoadItemLists();
// Rebuilds list from the item table: entry 0 empty (ID 0), then the items in name order.
void LoadItemArray(C_ITEM_INDEX table, std::vector<ItemRec>& list);
// Both lists hold no entries afterwards.
void EraseItemLists();
// The id of the first entry whose name equals name, both trimmed of blanks, compared exactly; 0 when none.
int16_t GetItemIDByName(const std::vector<ItemRec>& list, const QString& name);

// gRestName, then every shift's name. A name with blanks at its ends is shown quoted (“白班 ”), so that it
// does not look like the shift named without them; every entry's data holds the name as stored.
void FillShiftCombo(QComboBox* combo);
// The shift code of the entry chosen in a list FillShiftCombo filled: the name as stored.
QString ShiftCodeOf(const QComboBox* combo);
// Chooses the entry of that code (none when no entry has it).
void SelectShiftCode(QComboBox* combo, const QString& code);
// "employee id | name" for every employee.
void FillEmpCombo(QComboBox* combo);
// Selects the first entry whose text before " | " equals code; entries without " | " are skipped;
// nothing selected when none matches.
void SelectComboByCode(QComboBox* combo, const QString& code);
// The text before / after the first " | "; empty when there is none.
QString GetCodePart(const QString& entry);
QString GetNamePart(const QString& entry);
// Every roster plan's name.
void FillPBSetCombo(QComboBox* combo);
// Every item of the table, trimmed, with its id as the entry's data (Qt::UserRole); into a QComboBox or a
// QListWidget, cleared first unless keep. Any other control is left alone.
void FillItemList(QWidget* control, C_ITEM_INDEX table, bool keep);
// Every employee who may approve; cleared first unless keep. Without keep the first entry is selected when
// there is one; with keep the selection stays as it was.
void FillRatifyCombo(QComboBox* combo, bool keep);
// Every terminal's name with its address as stored in the entry's data (for TerminalReach); the first entry
// selected.
void FillKQJCombo(QComboBox* combo);
// The data of the selected entry; 0 when nothing is selected.
int16_t GetComboItemData(QComboBox* combo);

// Before an action takes a value from the lists of window (a save, a run, a command to a terminal): every
// list a filler could not read that the user can reach (enabled, not hidden) is read again first. An entry
// the box showed (a stored value, the rest entry of a shift list) that the list read holds stays chosen;
// an editable list holding typed text is taken as typed. False, with the user told and the list focused,
// when one still cannot be read, or was read only now with nothing chosen from it yet. True at once when
// every list was read, so nothing is ever taken from a list that was never read.
bool ListsRead(QWidget* window);

// The employee number an id box gives. A pick or a look-up keeps the stored number in the name box's
// "Tag": while the id box shows it unchanged it is that number, blanks at its ends and all (so the employee
// picked is the one written, even beside a number that differs only by blanks); otherwise the box was typed
// into and its text is taken trimmed of the blanks a key may not end in (vb::TrimKeyBlanks).
QString EmpIdOfBox(const QLineEdit* idBox, const QWidget* nameBox);
// Makes the user's editing of idBox forget the number kept in nameBox's tag: what is typed is typed, also
// when it reads as the number picked.
void ForgetPickOnEdit(QLineEdit* idBox, QWidget* nameBox);

// The stored employee numbered id, as an entry box looks it up when it is left: found with his texts as
// stored; not stored (found false, no failure); or not read at all (the database held by another
// workstation past the wait, the file), with the reason in failure: then the box keeps what was typed.
struct EmployeeLookUp {
    bool found = false;
    QString failure;
    QString name, dept, card;
};
EmployeeLookUp FindStoredEmployee(const QString& id);
