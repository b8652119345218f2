#pragma once

#include <cstddef>
#include <string>

namespace comm {

// Folder under which File/COMn device links are looked up; empty means the current directory
// (the program makes its own folder current at start).
void SetProgramFolder(const std::string& folder);
std::string ProgramFolder();

// Device for COMn (n = 1..4): <program folder>/File/COMn when that entry exists (normally a symlink the
// administrator made; a dangling one is still used, so an unplugged adapter fails instead of silently
// falling back), else /dev/ttyS{n-1}.
std::string PortDevicePath(int number);

// One serial device opened exclusively, raw 8N1, with time-bounded writes and reads.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, not shared: TIOCEXCL keeps other openers out, and flock
    // does the same for root, which TIOCEXCL does not stop. False when missing or held elsewhere.
    bool Open(const std::string& device);
    // After an Open that failed: whether the system refused it because another opener holds the device
    // (its exclusive open, or its lock), rather than for a missing or unusable device.
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Raw 8N1 at `baud` (9600, 19200, 38400 or 57600), no flow control, parity checking on.
    // False when the settings cannot be read or written (e.g. not a terminal device).
    bool Configure(int baud);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Drops whatever waits in the input and output queues.
    void Discard();
    // Writes n bytes, waiting at most 50·n + 1000 ms; a write that does not finish in time is left as it
    // is (true). False only on a device error.
    bool Write(const char* data, std::size_t n);
    // Reads up to exactly n bytes, waiting at most 10·n + 1000 ms in all. Returns the number read (fewer
    // than n after the time-out) or -1 on a device error or hang-up.
    long Read(char* buffer, std::size_t n);

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace comm
