/*
 * Maps COM port numbers to device paths under a program folder and drives one serial device. The
 * folder is shared state behind a mutex. A SerialPort is used as Open, then Configure, then Write,
 * Read or Discard, then Close. The descriptor is non-blocking: Write and Read loop over the system
 * calls and wait in poll for the time left before a deadline worked out from the byte count.
 */
#include "comm/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace comm {

namespace {

// Guards programFolder, which setters and PortDevicePath may reach from different threads.
std::mutex folderMutex;
std::string programFolder;

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, so poll never gets a negative timeout.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Rates not listed fall back to 9600: 115200 gives B9600.
speed_t SpeedConstant(int baud) {
    switch (baud) {
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        default:
            return B9600;
    }
}

}  // namespace

void SetProgramFolder(const std::string& folder) {
    std::lock_guard lock(folderMutex);
    programFolder = folder;
}

std::string ProgramFolder() {
    std::lock_guard lock(folderMutex);
    return programFolder;
}

// lstat rather than stat, so a dangling link still counts as present. An empty folder yields the
// relative "File/COMn". COM1 falls back to /dev/ttyS0.
std::string PortDevicePath(int number) {
    const std::string base = ProgramFolder();
    const std::string link =
        (base.empty() ? std::string() : base + "/") + "File/COM" + std::to_string(number);
    struct stat st;
    if (::lstat(link.c_str(), &st) == 0) return link;
    return "/dev/ttyS" + std::to_string(number - 1);
}

SerialPort::~SerialPort() {
    Close();
}

// Closes any previous device first and clears heldElsewhere_, so it reflects only this attempt.
bool SerialPort::Open(const std::string& device) {
    Close();
    heldElsewhere_ = false;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The exclusive mark of whoever has it open (root is let in despite it; the lock below stops root).
        heldElsewhere_ = errno == EBUSY;
        return false;
    }
    // A failed lock closes the new descriptor, so a failed Open leaves fd_ at -1.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere_ = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    if (::isatty(fd)) ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    return true;
}

// Does nothing and returns false before a successful Open.
bool SerialPort::Configure(int baud) {
    if (fd_ < 0) return false;
    termios tio;
    if (::tcgetattr(fd_, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_iflag |= INPCK;
    // VMIN 1: with no data a non-blocking read then reports EAGAIN, so a read of 0 only means hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedConstant(baud);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    // The exclusive mark belongs to the device, not to this descriptor: clear it so the next open works
    // even while some other descriptor keeps the device alive.
    if (::isatty(fd_)) ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

void SerialPort::Discard() {
    if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
}

bool SerialPort::Write(const char* data, std::size_t n) {
    if (fd_ < 0) return false;
    // For n = 100 the limit is 6000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(50 * n + 1000);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd_, data + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return false;
        pollfd p{fd_, POLLOUT, 0};
        const int left = MillisecondsLeft(deadline);
        // Out of time with bytes still unwritten, it still returns true, as the header states.
        if (left == 0) return true;
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) return false;
        // A poll timeout (r == 0) loops back, and the next pass finds no time left.
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    }
    return true;
}

long SerialPort::Read(char* buffer, std::size_t n) {
    if (fd_ < 0) return -1;
    // For n = 10 the limit is 1100 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(10 * n + 1000);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, buffer + got, n - got);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (r == 0) return -1;  // hang-up: the other end is gone
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return -1;
        const int left = MillisecondsLeft(deadline);
        // Time is up: the count read so far is returned, possibly 0.
        if (left == 0) break;
        pollfd p{fd_, POLLIN, 0};
        const int pr = ::poll(&p, 1, left);
        if (pr < 0 && errno != EINTR) return -1;
        // Error flags without POLLIN end the read. When data is also ready, the next read decides.
        if (pr > 0 && !(p.revents & POLLIN) && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return -1;
    }
    return static_cast<long>(got);
}

}  // namespace comm
