#pragma once

#include <QString>
#include <cstdint>

class QComboBox;

namespace TerminalLink {
struct Job;
}

// The program's side of the terminal library libquelvix.so: its exports bound by name, the names of
// ports and speeds, the search for a terminal that does not answer where it is registered, and the link
// settings of the INI file.

// The library's exports as the program calls them. The library is loaded on the first call and stays
// loaded. While it cannot be loaded, or lacks an export, every call fails in its own way (a negative
// result; CloseComm 0) without sending anything; Ready() says why.
namespace Quelvix {

// Loads the library and binds all its exports the program uses (again after a failed attempt).
// False when the file or one of the exports is missing, with the reason in error. Waits first for a
// cancelled exchange that is still finishing (TerminalLink).
bool Load(QString* error = nullptr);
// Load(); on failure a message box with the reason. For the start of every terminal operation of a
// window; also refuses, with a message, while another operation (a collection run) holds the link.
bool Ready();
// The library file to load instead of libquelvix.so in the program folder or on the loader's search
// path; empty restores that default. Unloads a library loaded before (tests).
void SetLibraryFile(const QString& path);
// The file name the loader is given.
QString LibraryFile();

int16_t OpenComm(int16_t port, uint8_t speed);
int16_t CloseComm();
// Whether the last OpenComm failed because another program (another workstation's collection on this
// computer, a terminal program) holds the port, as the system says.
bool PortInUse();
int16_t SetPosAddress(uint8_t address);
int16_t POS_IsReady();
int16_t POS_GetTime(char* clock12);
int16_t POS_SetTime(const char* clock12);
int16_t POS_GetNextFrame(char* record20);
int16_t POS_GetFrameAgain(char* record20);
int16_t POS_SetRecordCount(int16_t count);
int16_t POS_GetDeviceAddress();
int16_t POS_ChangeDeviceAddress(uint8_t address);
int16_t POS_ChangeCompanyName(const char* gbkText);
int16_t POS_StartRecordAquire();
int16_t POS_StopRecordAquire(uint8_t flag);
int16_t POS_GetCardNo(char* card4);
int16_t POS_SetBackLightMode(uint8_t mode, const char* start4, const char* end4);
int16_t POS_ChangeCommSpeed(uint8_t speed);
int16_t POS_SetFunctionCard(uint8_t index, int32_t cardNo);

}  // namespace Quelvix

// "Com1".."Com4" for the port indexes 0..3; "Com1" for any other.
QString GetComName(int16_t index);
// "9600bps", "19200bps", "38400bps", "57600bps" for the speed indexes 0..3; "9600bps" for any other.
QString GetRateName(int16_t index);
// Empties the box and adds the four port (speed) names, each with its index as item data; no selection.
void FillComCombo(QComboBox* combo);
void FillRateCombo(QComboBox* combo);

// Looks for the terminal on COM1..COM4, at each port from the fastest speed down. True when it answered:
// port and speed then hold where, and the port stays open at that speed. False after all sixteen probes,
// port and speed unchanged. opened becomes true as soon as a port was tried, telling the caller to
// CloseComm. With a job, each probe's port and speed are posted to it, and a cancelled job ends the search
// (false) before the next probe.
bool TestPosReady(uint8_t address, bool& opened, int16_t& port, int16_t& speed,
                  TerminalLink::Job* job = nullptr);

// "串口COM2正被其他程序使用": a port (index 0..3) that another program holds.
QString PortInUseText(int16_t port);
// What to tell when OpenComm(port, …) just failed: the port in use when the system said so (PortInUse),
// else `usual`, the command's own words for a port that cannot be opened.
QString OpenCommFailure(int16_t port, const QString& usual);

// "Com2，19200bps": the port and speed a search is trying, for the waiting windows.
QString ProbeText(int port, int speed);

// The address of a terminal as a byte: its register keeps 1..255. False (and the editor's message
// "考勤机地址码应在1到255之间！" with the title given, unless title is null) for anything else, so that an
// address such as 300 never reaches terminal 44.
bool TerminalAddress(double value, uint8_t& address, const QString* title = nullptr);

// Section QUELVIXSET of File/ZUZA.ini. PORTCOM and BAUDRATEINDEX are read at start-up by ReadCommSettings
// (modPublic.h).
extern const QString kQuelvixSection;
// The lit period of the display backlight as four digits hhmm; "1730" and "0130" when missing or blank.
QString ReadBacklightStartTime();
QString ReadBacklightEndTime();
// Writes PORTCOM and BAUDRATEINDEX together; false when the file cannot be written (ini::LastError says
// why; the file is then as it was).
bool WriteCommSettings(int16_t port, int16_t speed);
// The port and speed at which the terminal of this stored address now answers, kept for every later use:
// its register row (T_KQJ on gConn), PORTCOM and BAUDRATEINDEX, gPortCom and gBaudRateIndex. Throws when
// no database is open or the update fails. Returns what to tell the user when the settings file could not
// keep them (empty when it did).
QString KeepTerminalLink(const QString& address, int16_t port, int16_t speed);
