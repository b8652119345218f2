/*
 * Loads the terminal communication library at run time and offers its commands as Quelvix
 * functions, which return a failure code when the library cannot be bound. One process-wide
 * Binding, guarded by a mutex, holds the dlopen handle and the resolved exports; each command
 * wrapper calls Fn, which binds on first use and reuses the binding after that. Ready is the check
 * the dialogs make before opening a port: it refuses while TerminalLink is held and tells why the
 * library could not be bound. The file also names ports and speeds, fills their lists, probes
 * every port and speed for a terminal, checks addresses and stores the link settings.
 */
#include "terminals/modQuelvix.h"

#include <dlfcn.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "ado/Command.h"
#include "ini/Ini.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "terminal/Quelvix.h"
#include "terminals/TerminalLink.h"
#include "ui/MsgBox.h"
#include "vbrt/Vb.h"

namespace {

// The file name is first looked for beside the program, then left to the loader's search.
constexpr const char* kLibraryName = "libquelvix.so";

// The bound exports; all null until every one of them was found.
struct Exports {
    decltype(&::OpenComm) OpenComm = nullptr;
    decltype(&::CloseComm) CloseComm = nullptr;
    decltype(&::SetPosAddress) SetPosAddress = nullptr;
    decltype(&::POS_IsReady) POS_IsReady = nullptr;
    decltype(&::POS_GetTime) POS_GetTime = nullptr;
    decltype(&::POS_SetTime) POS_SetTime = nullptr;
    decltype(&::POS_GetNextFrame) POS_GetNextFrame = nullptr;
    decltype(&::POS_GetFrameAgain) POS_GetFrameAgain = nullptr;
    decltype(&::POS_SetRecordCount) POS_SetRecordCount = nullptr;
    decltype(&::POS_GetDeviceAddress) POS_GetDeviceAddress = nullptr;
    decltype(&::POS_ChangeDeviceAddress) POS_ChangeDeviceAddress = nullptr;
    decltype(&::POS_ChangeCompanyName) POS_ChangeCompanyName = nullptr;
    decltype(&::POS_StartRecordAquire) POS_StartRecordAquire = nullptr;
    decltype(&::POS_StopRecordAquire) POS_StopRecordAquire = nullptr;
    decltype(&::POS_GetCardNo) POS_GetCardNo = nullptr;
    decltype(&::POS_SetBackLightMode) POS_SetBackLightMode = nullptr;
    decltype(&::POS_ChangeCommSpeed) POS_ChangeCommSpeed = nullptr;
    decltype(&::POS_SetFunctionCard) POS_SetFunctionCard = nullptr;
    // Not one of the commands: tells the library where File/COMn and the fonts are. Optional.
    decltype(&::QuelvixSetProgramFolder) QuelvixSetProgramFolder = nullptr;
    // Why the last OpenComm failed: another program holds the port. Optional; without it a port that
    // cannot be opened is told as such.
    decltype(&::CommPortInUse) CommPortInUse = nullptr;
};

// handle and fn change together under the mutex. bound is true only once every required export has
// been resolved.
struct Binding {
    std::mutex mutex;
    void* handle = nullptr;
    bool bound = false;
    Exports fn;
    QString libraryFile;  // empty: the default
    QString folderGiven;  // program folder last handed to the library
};

// As a function-local static, the binding is built on first use, and C++ makes that construction
// thread-safe.
Binding& B() {
    static Binding b;
    return b;
}

template <class F>
bool Resolve(void* handle, const char* name, F& target, QString& missing) {
    // Only the first name that is not found is recorded, so the message names one function even
    // when several are missing.
    target = reinterpret_cast<F>(::dlsym(handle, name));
    if (!target && missing.isEmpty()) missing = QString::fromLatin1(name);
    return target != nullptr;
}

QString DefaultLibraryFile() {
    // The program folder first, as the program's own libraries are found; else the loader's search.
    const QString beside = QDir(AppPath()).filePath(QString::fromLatin1(kLibraryName));
    // A bare name without a path makes dlopen search the system's library paths.
    return QFileInfo::exists(beside) ? beside : QString::fromLatin1(kLibraryName);
}

// Clearing folderGiven makes the next binding hand the program folder to the library again.
void UnloadLocked(Binding& b) {
    if (b.handle) ::dlclose(b.handle);
    b.handle = nullptr;
    b.bound = false;
    b.fn = Exports{};
    b.folderGiven.clear();
}

// Binds everything or nothing; error gets the reason.
bool LoadLocked(Binding& b, QString& error) {
    if (!b.bound) {
        // A path set through SetLibraryFile takes precedence over the default.
        const QString file = b.libraryFile.isEmpty() ? DefaultLibraryFile() : b.libraryFile;
        // RTLD_NOW resolves all of the library's symbols at load time, so a missing dependency
        // fails here instead of at the first command.
        if (!b.handle) b.handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!b.handle) {
            const char* why = ::dlerror();
            error = QStringLiteral("找不到考勤机通讯库 %1，无法与考勤机通讯。")
                        .arg(QString::fromLatin1(kLibraryName));
            // The loader's own reason is appended when dlerror has one.
            if (why) error += QStringLiteral("\r\n\r\n") + QString::fromLocal8Bit(why);
            return false;
        }
        Exports f;
        QString missing;
        void* h = b.handle;
        // All eighteen required exports are looked up, even after one is missing.
        Resolve(h, "OpenComm", f.OpenComm, missing);
        Resolve(h, "CloseComm", f.CloseComm, missing);
        Resolve(h, "SetPosAddress", f.SetPosAddress, missing);
        Resolve(h, "POS_IsReady", f.POS_IsReady, missing);
        Resolve(h, "POS_GetTime", f.POS_GetTime, missing);
        Resolve(h, "POS_SetTime", f.POS_SetTime, missing);
        Resolve(h, "POS_GetNextFrame", f.POS_GetNextFrame, missing);
        Resolve(h, "POS_GetFrameAgain", f.POS_GetFrameAgain, missing);
        Resolve(h, "POS_SetRecordCount", f.POS_SetRecordCount, missing);
        Resolve(h, "POS_GetDeviceAddress", f.POS_GetDeviceAddress, missing);
        Resolve(h, "POS_ChangeDeviceAddress", f.POS_ChangeDeviceAddress, missing);
        Resolve(h, "POS_ChangeCompanyName", f.POS_ChangeCompanyName, missing);
        Resolve(h, "POS_StartRecordAquire", f.POS_StartRecordAquire, missing);
        Resolve(h, "POS_StopRecordAquire", f.POS_StopRecordAquire, missing);
        Resolve(h, "POS_GetCardNo", f.POS_GetCardNo, missing);
        Resolve(h, "POS_SetBackLightMode", f.POS_SetBackLightMode, missing);
        Resolve(h, "POS_ChangeCommSpeed", f.POS_ChangeCommSpeed, missing);
        Resolve(h, "POS_SetFunctionCard", f.POS_SetFunctionCard, missing);
        if (!missing.isEmpty()) {
            error = QStringLiteral("考勤机通讯库 %1 中没有函数 %2，无法与考勤机通讯。")
                        .arg(QString::fromLatin1(kLibraryName), missing);
            // Keeps nothing half bound; a corrected file is tried on the next call.
            UnloadLocked(b);
            return false;
        }
        QString unused;
        // The optional exports are looked up only after the required check, and into a throwaway
        // string, so their absence never fails the binding.
        Resolve(h, "QuelvixSetProgramFolder", f.QuelvixSetProgramFolder, unused);
        Resolve(h, "CommPortInUse", f.CommPortInUse, unused);
        // The exports are copied in one step, so b.fn never holds a partial set.
        b.fn = f;
        b.bound = true;
    }
    // The device links File/COMn live in the program folder, which tests move between runs.
    if (b.fn.QuelvixSetProgramFolder) {
        const QString folder = AppPath();
        // The folder is handed over again only when AppPath differs from the last folder given.
        if (folder != b.folderGiven) {
            b.fn.QuelvixSetProgramFolder(QFile::encodeName(folder).constData());
            b.folderGiven = folder;
        }
    }
    return true;
}

// The bound exports, or null when the library is not usable.
const Exports* Fn() {
    Binding& b = B();
    // The lock is held while binding, so two threads never dlopen the library at once.
    std::lock_guard lock(b.mutex);
    QString unused;
    return LoadLocked(b, unused) ? &b.fn : nullptr;
}

}  // namespace

namespace Quelvix {

bool Load(QString* error) {
    TerminalLink::WaitIdle();
    Binding& b = B();
    std::lock_guard lock(b.mutex);
    QString why;
    const bool ok = LoadLocked(b, why);
    // On success the error is set to an empty string.
    if (error) *error = why;
    return ok;
}

bool Ready() {
    // A held link is refused before the library is loaded at all.
    if (TerminalLink::Held()) {
        ui::MsgBox(TerminalLink::BusyMessage(), ui::vbInformation, QStringLiteral("系统提示"));
        return false;
    }
    QString why;
    if (Load(&why)) return true;
    ui::MsgBox(why, ui::vbExclamation, QStringLiteral("系统提示"));
    return false;
}

void SetLibraryFile(const QString& path) {
    Binding& b = B();
    std::lock_guard lock(b.mutex);
    UnloadLocked(b);
    b.libraryFile = path;
}

QString LibraryFile() {
    Binding& b = B();
    std::lock_guard lock(b.mutex);
    return b.libraryFile.isEmpty() ? DefaultLibraryFile() : b.libraryFile;
}

int16_t OpenComm(int16_t port, uint8_t speed) {
    const Exports* f = Fn();
    // Without the library, OpenComm returns -2, CloseComm returns 0 and the other commands return
    // -1. The dialogs treat any nonzero OpenComm result as failure.
    return f ? f->OpenComm(port, speed) : -2;
}
int16_t CloseComm() {
    const Exports* f = Fn();
    return f ? f->CloseComm() : 0;
}
bool PortInUse() {
    const Exports* f = Fn();
    // This is false when the library is not bound or does not have the optional export, so
    // OpenCommFailure falls back to its usual text.
    return f && f->CommPortInUse && f->CommPortInUse() != 0;
}
int16_t SetPosAddress(uint8_t address) {
    const Exports* f = Fn();
    return f ? f->SetPosAddress(address) : -1;
}
int16_t POS_IsReady() {
    const Exports* f = Fn();
    return f ? f->POS_IsReady() : -1;
}
int16_t POS_GetTime(char* clock12) {
    const Exports* f = Fn();
    return f ? f->POS_GetTime(clock12) : -1;
}
int16_t POS_SetTime(const char* clock12) {
    const Exports* f = Fn();
    return f ? f->POS_SetTime(clock12) : -1;
}
int16_t POS_GetNextFrame(char* record20) {
    const Exports* f = Fn();
    return f ? f->POS_GetNextFrame(record20) : -1;
}
int16_t POS_GetFrameAgain(char* record20) {
    const Exports* f = Fn();
    return f ? f->POS_GetFrameAgain(record20) : -1;
}
int16_t POS_SetRecordCount(int16_t count) {
    const Exports* f = Fn();
    // The count is passed as unsigned 16 bits; the callers shown pass 0-32767.
    return f ? f->POS_SetRecordCount(static_cast<uint16_t>(count)) : -1;
}
int16_t POS_GetDeviceAddress() {
    const Exports* f = Fn();
    return f ? f->POS_GetDeviceAddress() : -1;
}
int16_t POS_ChangeDeviceAddress(uint8_t address) {
    const Exports* f = Fn();
    return f ? f->POS_ChangeDeviceAddress(address) : -1;
}
int16_t POS_ChangeCompanyName(const char* gbkText) {
    const Exports* f = Fn();
    return f ? f->POS_ChangeCompanyName(gbkText) : -1;
}
int16_t POS_StartRecordAquire() {
    const Exports* f = Fn();
    return f ? f->POS_StartRecordAquire() : -1;
}
int16_t POS_StopRecordAquire(uint8_t flag) {
    const Exports* f = Fn();
    return f ? f->POS_StopRecordAquire(flag) : -1;
}
int16_t POS_GetCardNo(char* card4) {
    const Exports* f = Fn();
    return f ? f->POS_GetCardNo(card4) : -1;
}
int16_t POS_SetBackLightMode(uint8_t mode, const char* start4, const char* end4) {
    const Exports* f = Fn();
    return f ? f->POS_SetBackLightMode(mode, start4, end4) : -1;
}
int16_t POS_ChangeCommSpeed(uint8_t speed) {
    const Exports* f = Fn();
    return f ? f->POS_ChangeCommSpeed(speed) : -1;
}
int16_t POS_SetFunctionCard(uint8_t index, int32_t cardNo) {
    // For example, a card number of 70000 is sent as 70000 & 0xFFFF = 4464.
    const Exports* f = Fn();
    // The terminal keeps 16 bits of a function card's number.
    return f ? f->POS_SetFunctionCard(index, static_cast<uint16_t>(cardNo & 0xFFFF)) : -1;
}

}  // namespace Quelvix

QString GetComName(int16_t index) {
    static const char* const names[] = {"Com1", "Com2", "Com3", "Com4"};
    // An index outside 0-3, such as -1 or 7, gives the first name.
    return QString::fromLatin1(names[index >= 0 && index <= 3 ? index : 0]);
}

QString GetRateName(int16_t index) {
    static const char* const names[] = {"9600bps", "19200bps", "38400bps", "57600bps"};
    return QString::fromLatin1(names[index >= 0 && index <= 3 ? index : 0]);
}

void FillComCombo(QComboBox* combo) {
    if (!combo) return;
    combo->clear();
    for (int16_t i = 0; i < 4; ++i) combo->addItem(GetComName(i), i);
    // Nothing is selected after filling; the caller chooses an entry by its item data.
    combo->setCurrentIndex(-1);
}

void FillRateCombo(QComboBox* combo) {
    if (!combo) return;
    combo->clear();
    for (int16_t i = 0; i < 4; ++i) combo->addItem(GetRateName(i), i);
    combo->setCurrentIndex(-1);
}

bool TestPosReady(uint8_t address, bool& opened, int16_t& port, int16_t& speed, TerminalLink::Job* job) {
    // Ports are tried from 0 to 3, and on each port the speed index goes from 3 down to 0. That is
    // at most sixteen tries, and the first pair the terminal answers on is returned.
    for (int16_t p = 0; p <= 3; ++p) {
        for (int16_t s = 3; s >= 0; --s) {
            // Before each try, job records the pair about to be tried and the loop stops if the
            // job was cancelled.
            if (job) {
                if (job->Cancelled()) return false;
                job->port.store(p);
                job->speed.store(s);
            }
            // A port that cannot be opened makes the probe below fail at once.
            Quelvix::OpenComm(p, static_cast<uint8_t>(s));
            // opened is set whether or not OpenComm succeeded.
            opened = true;
            Quelvix::SetPosAddress(address);
            // Any non-negative result from POS_IsReady counts as an answer.
            if (Quelvix::POS_IsReady() >= 0) {
                port = p;
                speed = s;
                return true;
            }
        }
    }
    return false;
}

QString PortInUseText(int16_t port) {
    // The port index counts from 0 but is shown counting from 1: 0 gives "COM1".
    return QStringLiteral("串口COM%1正被其他程序使用").arg(port + 1);
}

QString OpenCommFailure(int16_t port, const QString& usual) {
    return Quelvix::PortInUse() ? PortInUseText(port) + QStringLiteral("，请稍后再试！") : usual;
}

QString ProbeText(int port, int speed) {
    return GetComName(static_cast<int16_t>(port)) + QStringLiteral("，") +
           GetRateName(static_cast<int16_t>(speed));
}

bool TerminalAddress(double value, uint8_t& address, const QString* title) {
    // The value must be a whole number from 1 to 255. For example, 3.0 gives address 3, while 3.5,
    // 0 and 256 are refused. With a null title the refusal shows no message.
    if (value >= 1 && value <= 255 && value == std::floor(value)) {
        address = static_cast<uint8_t>(value);
        return true;
    }
    if (title) ui::MsgBox(QStringLiteral("考勤机地址码应在1到255之间！"), ui::vbInformation, *title);
    return false;
}

// The same section holds the backlight times and the link settings.
const QString kQuelvixSection = QStringLiteral("QUELVIXSET");

namespace {
QString BacklightTime(const QString& key, const QString& fallback) {
    // The value is trimmed, and a missing or blank key gives the fallback.
    const QString v = vb::Trim(ReadIniString(kQuelvixSection, key, IniFilePath()));
    return v.isEmpty() ? fallback : v;
}
}  // namespace

QString ReadBacklightStartTime() {
    return BacklightTime(QStringLiteral("BACKLIGHT_STARTTIME"), QStringLiteral("1730"));
}

QString ReadBacklightEndTime() {
    return BacklightTime(QStringLiteral("BACKLIGHT_ENDTIME"), QStringLiteral("0130"));
}

bool WriteCommSettings(int16_t port, int16_t speed) {
    // Both or neither: a port kept with the old port's speed would find no terminal.
    ini::Changes changes;
    // Both keys go into one change set that is saved together.
    changes.Write(kQuelvixSection, QStringLiteral("PORTCOM"), QString::number(port));
    changes.Write(kQuelvixSection, QStringLiteral("BAUDRATEINDEX"), QString::number(speed));
    return ini::Save(IniFilePath(), changes);
}

QString KeepTerminalLink(const QString& address, int16_t port, int16_t speed) {
    // Without a database connection this throws before changing anything.
    if (!gConn) throw std::runtime_error("数据库未打开");
    ado::Command update(*gConn,
                        QStringLiteral("update T_KQJ  set F_Comm=?,  F_CommSpeed=? where F_Address=?"));
    // Port and speed are bound as text; the row is chosen by the address string.
    update.Bind(1, QString::number(port)).Bind(2, QString::number(speed)).Bind(3, address).Execute();
    // The terminal talks at this speed now, whether or not the settings file keeps it.
    gPortCom = port;
    gBaudRateIndex = speed;
    // An empty string means the save succeeded; otherwise ini::LastError's text is returned.
    return WriteCommSettings(port, speed) ? QString() : ini::LastError();
}
