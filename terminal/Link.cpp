/*
 * Keeps one process-wide serial link (port, open flag, device address, in-use flag) and the hex
 * and checksum coding that both command families use to frame requests and check replies. OpenComm
 * must succeed before any exchange, since Transact answers Closed until then. SetPosAddress sets
 * the address that CurrentAddress and every built frame carry, and CloseComm resets it to 0.
 * FontFolder reads the program folder under a mutex that QuelvixSetProgramFolder writes under.
 */
#include "Link.h"

#include <unistd.h>

#include <mutex>
#include <vector>

#include "Quelvix.h"
#include "comm/SerialPort.h"

namespace quelvix {

namespace {

// LinkState: one per process. Its destructor closes the port when the library is unloaded.
struct LinkState {
    comm::SerialPort port;
    bool open = false;
    uint8_t address = 0;
    bool inUse = false;  // the last OpenComm was refused: another program holds the port
};

// A function-local static, so the state is built on first call and not at static-initialisation
// time.
LinkState& Link() {
    static LinkState link;
    return link;
}

std::mutex folderMutex;
std::string programFolder;  // empty: the defaults

// Index 1-3 picks a faster rate; 0 and every other value fall back to 9600.
int BaudForIndex(uint8_t index) {
    switch (index) {
        case 1:
            return 19200;
        case 2:
            return 38400;
        case 3:
            return 57600;
        default:
            return 9600;
    }
}

std::string ExecutableFolder() {
    std::vector<char> buf(4096);
    // readlink does not terminate the string, so only the returned length `n` is used; a failure
    // gives ".".
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    // "/opt/app/run" gives "/opt/app"; "/run" has its slash at 0 and gives "/" rather than an
    // empty string.
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

char NibbleToHex(int value) {
    // Masking means a caller may pass an unmasked value: AppendHexByte(0x3C) yields '3' then 'C'.
    return "0123456789ABCDEF"[value & 0x0F];
}

int HexToNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Never fails, so HexValue turns stray characters into zero digits instead of reporting them.
    return 0;
}

void AppendHexByte(std::string& out, uint8_t value) {
    out += NibbleToHex(value >> 4);
    out += NibbleToHex(value);
}

void AppendHex16(std::string& out, uint16_t value) {
    AppendHexByte(out, static_cast<uint8_t>(value >> 8));
    AppendHexByte(out, static_cast<uint8_t>(value));
}

void AppendHex32(std::string& out, uint32_t value) {
    AppendHex16(out, static_cast<uint16_t>(value >> 16));
    AppendHex16(out, static_cast<uint16_t>(value));
}

uint32_t HexValue(const char* p, std::size_t count) {
    uint32_t v = 0;
    // Each character shifts in four bits, so "2359" gives 0x2359; past eight characters the high
    // digits drop out.
    for (std::size_t i = 0; i < count; ++i) v = (v << 4) | static_cast<uint32_t>(HexToNibble(p[i]));
    return v;
}

uint16_t Checksum(const char* data, std::size_t n) {
    uint16_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum = static_cast<uint16_t>(sum + static_cast<unsigned char>(data[i]));
    // The sum wraps mod 65536. A sum of 0xC3 gives 0xFF3D, and a sum of 0 gives 0x10000, which
    // casts to 0.
    return static_cast<uint16_t>(0x10000 - sum);
}

std::string BuildFrame(uint8_t address, uint8_t code, std::string_view data) {
    std::string frame = "~";
    AppendHexByte(frame, address);
    AppendHexByte(frame, code);
    frame.append(data);
    // Computed before the '\r' and without the '~'. Address 1, code 0x20, no data: sum of "0120"
    // is 0xC3, so the frame is "~0120FF3D\r".
    AppendHex16(frame, Checksum(frame.data() + 1, frame.size() - 1));
    frame += '\r';
    return frame;
}

uint8_t CurrentAddress() {
    return Link().address;
}

Exchange Transact(const std::string& request, char* reply, std::size_t replyLength, std::size_t& got) {
    got = 0;
    LinkState& link = Link();
    if (!link.open) return Exchange::Closed;
    // A late reply to an earlier request must never be taken for this one's.
    link.port.Discard();
    if (!link.port.Write(request.data(), request.size())) return Exchange::WriteError;
    // A time-out still returns Ok here with fewer bytes in `got`; callers judge the length.
    const long n = link.port.Read(reply, replyLength);
    if (n < 0) return Exchange::ReadError;
    got = static_cast<std::size_t>(n);
    return Exchange::Ok;
}

bool PosReplyOk(const char* reply, std::size_t got, std::size_t length) {
    if (got < length) return false;
    std::string digits;
    // Only length and checksum digits are compared; the '~', the '\r' and the address are not
    // looked at.
    AppendHex16(digits, Checksum(reply + 1, length - 6));
    return std::string_view(reply + length - 5, 4) == digits;
}

bool PosExchange(uint8_t address, uint8_t code, std::string_view data, char* reply, std::size_t replyLength) {
    std::size_t got = 0;
    if (Transact(BuildFrame(address, code, data), reply, replyLength, got) != Exchange::Ok) return false;
    return PosReplyOk(reply, got, replyLength);
}

int16_t ReaderExchange(uint8_t code, std::string_view data, char* reply, std::size_t replyLength) {
    std::size_t got = 0;
    // Every transport failure, a closed port included, collapses to -2.
    if (Transact(BuildFrame(Link().address, code, data), reply, replyLength, got) != Exchange::Ok) return -2;
    if (got != replyLength) return -1;
    if (reply[0] != '~' || reply[replyLength - 1] != '\r') return -4;
    if (HexValue(reply + 1, 2) != Link().address) return -8;
    // Compared as values, so a reader that writes lower-case digits passes.
    if (HexValue(reply + replyLength - 5, 4) != Checksum(reply + 1, replyLength - 6)) return -16;
    // The status is two hex digits, so "00" gives 0 and "1F" gives 31.
    return static_cast<int16_t>(HexValue(reply + 3, 2));
}

std::string FontFolder() {
    {
        std::lock_guard lock(folderMutex);
        // The lock is released before the executable's folder is looked up.
        if (!programFolder.empty()) return programFolder + "/File";
    }
    return ExecutableFolder() + "/File";
}

}  // namespace quelvix

using namespace quelvix;

extern "C" {

int16_t OpenComm(int16_t port, uint8_t speed) {
    LinkState& link = Link();
    // Reopening also clears the address, so SetPosAddress is needed again afterwards.
    if (link.open) CloseComm();
    link.inUse = false;
    // Port 0-3 maps to device number 1-4.
    if (port < 0 || port > 3) return -2;
    if (!link.port.Open(comm::PortDevicePath(port + 1))) {
        // Cleared at the top of every call, so it only reports on the latest attempt.
        link.inUse = link.port.HeldElsewhere();
        return -2;
    }
    // From here the port counts as open even when configuring it fails.
    link.open = true;
    return link.port.Configure(BaudForIndex(speed)) ? 0 : -2;
}

int16_t CloseComm(void) {
    LinkState& link = Link();
    if (link.open) {
        link.port.Close();
        link.open = false;
        link.address = 0;
    }
    return 0;
}

int16_t CommPortInUse(void) {
    return Link().inUse ? 1 : 0;
}

int16_t SetPosAddress(uint8_t address) {
    Link().address = address;
    return 0;
}

void QuelvixSetProgramFolder(const char* folder) {
    const std::string f = folder ? folder : "";
    {
        std::lock_guard lock(folderMutex);
        programFolder = f;
    }
    // The comm layer is given the same folder, outside the lock.
    comm::SetProgramFolder(f);
}

}  // extern "C"
