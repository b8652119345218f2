/*
 * Serves simulated terminals on a pseudo-terminal: a background thread polls the master side, cuts
 * the byte stream into frames, and answers each frame through Answer with the terminal it
 * addresses. Handle does all matching, fault scheduling and logging under one mutex, together with
 * the public setters, and copies out what it needs. The monitor, PNG writing and the paced write
 * of the reply happen after the lock is released. An eventfd wakes the thread so the destructor
 * can stop and join it before closing any descriptor.
 */
#include "Simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "Frame.h"
#include "NamePicture.h"

namespace termsim {

namespace {

// Other speeds give 0, which makes LineBaud report unknown and Send skip pacing.
int BaudOfSpeed(speed_t s) {
    switch (s) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        default:
            return 0;
    }
}

// Used only for monitor lines: a carriage return shows as \r and any other non-printing byte as \x
// followed by two digits, so byte 0x07 shows as "\x07".
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\x" + Hex(c, 2);
    }
    return out;
}

// Continues after partial writes and interrupted calls; on any other error, or a write of zero
// bytes, the rest of the bytes are dropped.
void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

bool ParseInt(const std::string& s, int& v) {
    // Rejected up front because strtol on an empty string leaves `end` at the terminating null,
    // which the check below would accept.
    if (s.empty()) return false;
    char* end = nullptr;
    const long l = std::strtol(s.c_str(), &end, 10);
    // Trailing characters fail, so "12a" and "-1" are rejected, as is anything over 100000.
    if (*end != '\0' || l < 0 || l > 100000) return false;
    v = static_cast<int>(l);
    return true;
}

}  // namespace

// Only the text before the first colon selects the kind. Kinds that take no argument reject
// "silence:1". "short" alone drops 1 byte, "stale" alone sends "~", and "address:300" fails the
// 0-255 range.
bool ParseFault(const std::string& text, Fault& fault) {
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    // Without a colon, substr(0, npos) above takes the whole text as the kind.
    const std::string arg = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    int n = 0;
    if (kind == "silence" && arg.empty()) {
        fault = Fault::Silence();
    } else if (kind == "short") {
        if (!arg.empty() && !ParseInt(arg, n)) return false;
        fault = Fault::ShortReply(arg.empty() ? 1 : n);
    } else if (kind == "checksum" && arg.empty()) {
        fault = Fault::BadChecksum();
    } else if (kind == "lowercase" && arg.empty()) {
        fault = Fault::LowerCaseChecksum();
    } else if (kind == "address") {
        if (!ParseInt(arg, n) || n > 255) return false;
        fault = Fault::OtherAddress(n);
    } else if (kind == "delay") {
        if (!ParseInt(arg, n)) return false;
        fault = Fault::Delay(n);
    } else if (kind == "stale") {
        fault = Fault::StaleBytes(arg.empty() ? "~" : arg);
    } else if (kind == "lose-request" && arg.empty()) {
        fault = Fault::LoseRequest();
    } else if (kind == "garble-request" && arg.empty()) {
        fault = Fault::GarbleRequest();
    } else {
        return false;
    }
    return true;
}

Simulator::Simulator() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Each failure closes whatever was already opened before throwing, since the destructor does
    // not run for a constructor that throws.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        if (master_ >= 0) ::close(master_);
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("cannot name the pseudo-terminal");
    }
    device_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (slave_ < 0 || wake_ < 0) {
        if (slave_ >= 0) ::close(slave_);
        if (wake_ >= 0) ::close(wake_);
        ::close(master_);
        throw std::runtime_error("cannot open the pseudo-terminal's device");
    }
    // Raw from the start, so nothing is echoed or translated before the far end configures the line.
    termios tio;
    // 9600 matches BaudOfSpeedIndex for speed index 0, so a terminal left at its default hears
    // requests before the far end sets any speed.
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    // Started only after all three descriptors exist, because Run uses master_ and wake_ from its
    // first instruction.
    thread_ = std::thread([this] { Run(); });
}

// The eventfd write ends Run's poll, and the join comes before any close so the thread never
// touches a closed descriptor.
Simulator::~Simulator() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    for (const std::string& link : links_) {
        char target[256];
        // readlink does not terminate the text, so the target is built from the returned length. A
        // link that no longer points at this device is left alone.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == device_) ::unlink(link.c_str());
    }
    ::close(wake_);
    ::close(slave_);
    ::close(master_);
}

// The mkdir result is ignored, so an existing folder is fine. A path that exists and is no
// symlink, or a failed symlink call, gives an empty result and is not recorded for removal.
std::string Simulator::LinkAs(const std::string& folder, int number) {
    const std::string dir = folder + "/File";
    ::mkdir(dir.c_str(), 0755);
    const std::string link = dir + "/COM" + std::to_string(number);
    struct stat st;
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return {};  // never replace a real file
        ::unlink(link.c_str());
    }
    if (::symlink(device_.c_str(), link.c_str()) != 0) return {};
    std::lock_guard lock(mutex_);
    links_.push_back(link);
    return link;
}

// Terminals are only ever appended, so the returned index stays valid for Terminal and
// WithTerminal.
std::size_t Simulator::AddTerminal(const TerminalState& t) {
    std::lock_guard lock(mutex_);
    terminals_.push_back(t);
    return terminals_.size() - 1;
}

TerminalState Simulator::Terminal(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // at throws std::out_of_range for an index no AddTerminal returned.
    return terminals_.at(index);
}

void Simulator::InjectFault(const Fault& fault, int times, int every, int code) {
    std::lock_guard lock(mutex_);
    // `every` is clamped to 1 so Handle's `seen % every` never divides by zero. A `times` of 0 is
    // stored but never fires.
    faults_.push_back({fault, times, every < 1 ? 1 : every, code});
}

void Simulator::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void Simulator::SetPacing(bool on) {
    std::lock_guard lock(mutex_);
    pacing_ = on;
}

void Simulator::SetNamePicture(const std::string& pngPath) {
    std::lock_guard lock(mutex_);
    namePicture_ = pngPath;
}

void Simulator::SetMonitor(std::function<void(const std::string&)> monitor) {
    std::lock_guard lock(mutex_);
    monitor_ = std::move(monitor);
}

std::vector<Exchange> Simulator::Exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

void Simulator::ClearExchanges() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
}

// The predicate is checked before waiting, so it returns true at once when enough exchanges were
// already logged. Handle notifies after each exchange, and ClearExchanges starts the count over.
bool Simulator::WaitForExchanges(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return exchanges_.size() >= n; });
}

// Reads the slave side's settings, which reflect whatever the process that opened the device
// configured with tcsetattr.
int Simulator::LineBaud() const {
    termios tio;
    if (::tcgetattr(slave_, &tio) != 0) return 0;
    return BaudOfSpeed(::cfgetospeed(&tio));
}

// `pending` keeps partial frames between reads, so a frame split across several reads is still
// handled whole.
void Simulator::Run() {
    std::string pending;
    char buf[512];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // A frame that stops half-way is dropped after a pause, so the next request is read cleanly.
        const int r = ::poll(fds, 2, pending.empty() ? -1 : 500);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the data, so a stop request wins even while bytes are waiting.
        if (fds[1].revents) return;
        // A time-out is only possible with a partial frame pending, since the wait is unbounded
        // when it is empty.
        if (r == 0) {
            pending.clear();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                pending.append(buf, static_cast<std::size_t>(n));
                Consume(pending);
            }
        } else if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            return;
        }
    }
}

// Resynchronises on '~' and discards any bytes in front of it. Five characters ('~', address,
// code) are needed before the length is known; frames are then cut one after another, so several
// frames from one read are each handled.
void Simulator::Consume(std::string& pending) {
    for (;;) {
        const auto start = pending.find('~');
        if (start == std::string::npos) {
            pending.clear();
            return;
        }
        pending.erase(0, start);
        if (pending.size() < 5) return;
        uint32_t code = 0;
        // Non-hex code digits also give length 0 and fall to the carriage-return rule below.
        std::size_t length = ParseHex(std::string_view(pending).substr(3, 2), code) ? RequestLength(code) : 0;
        if (length == 0) {
            // Unknown command: the frame ends at the carriage return.
            const auto cr = pending.find('\r');
            if (cr == std::string::npos) {
                // Without a carriage return after 64 bytes, the leading '~' is dropped so the next
                // search starts from a later one.
                if (pending.size() > 64) pending.erase(0, 1);
                return;
            }
            length = cr + 1;
        }
        // Example: "~0120" has code 0x20, length 10, so nothing is cut until ten bytes are
        // present.
        if (pending.size() < length) return;
        const std::string frame = pending.substr(0, length);
        pending.erase(0, length);
        Handle(frame);
    }
}

// Works on a copy because a garble fault alters the frame, and the altered frame is what gets
// logged.
void Simulator::Handle(const std::string& received) {
    std::string frame = received;
    std::string reply;
    bool heard = true;
    int delayMs = 0;
    std::function<void(const std::string&)> monitor;
    std::optional<NameBitmap> committed;
    std::string picture;
    {
        std::lock_guard lock(mutex_);
        monitor = monitor_;
        const std::size_t n = frame.size();
        uint32_t address = 0, code = 0;
        // The checksum covers address, code and data, everything between '~' and the four checksum
        // digits. Example: "~0120FF3D\r" is ten characters and its digits equal
        // ChecksumDigits("0120").
        const bool wellFormed =
            n >= 10 && frame.back() == '\r' &&
            frame.compare(n - 5, 4, ChecksumDigits(std::string_view(frame).substr(1, n - 6))) == 0 &&
            ParseHex(std::string_view(frame).substr(1, 2), address) &&
            ParseHex(std::string_view(frame).substr(3, 2), code);
        TerminalState* target = nullptr;
        if (wellFormed) {
            for (TerminalState& t : terminals_) {
                // With duplicate addresses the first terminal added wins; code 0x29 always takes
                // the first terminal.
                if (code == 0x29 || t.address == address) {
                    target = &t;
                    break;
                }
            }
        }
        // A terminal listening at another speed hears only noise.
        if (target && BaudOfSpeedIndex(target->speedIndex) != LineBaud()) target = nullptr;
        // The faults due at this exchange with a terminal.
        std::vector<const Fault*> active;
        // Faults are counted only for exchanges that reached a terminal. With every=3 a fault
        // fires on the 3rd, 6th and 9th matching exchange. A negative `remaining` is never
        // decremented, so it fires without end.
        if (target) {
            for (ScheduledFault& f : faults_) {
                if (f.remaining == 0 || (f.code >= 0 && static_cast<uint32_t>(f.code) != code)) continue;
                if (++f.seen % f.every != 0) continue;
                if (f.remaining > 0) --f.remaining;
                active.push_back(&f.fault);
            }
        }
        for (const Fault* f : active) {
            if (f->kind == Fault::Kind::LoseRequest) {
                heard = false;
            } else if (f->kind == Fault::Kind::GarbleRequest && !frame.empty()) {
                // One data bit flipped in the checksum: the terminal ignores what it cannot trust.
                frame[frame.size() - 2] = static_cast<char>(frame[frame.size() - 2] ^ 0x01);
                heard = false;
            }
        }
        // Answer returns nothing for a code it does not know, which leaves the request unanswered
        // like a lost one.
        std::optional<std::string> body;
        if (target && heard)
            body = Answer(*target, static_cast<uint8_t>(code), std::string_view(frame).substr(5, n - 10));
        // The committed bitmap is copied while locked so the PNG can be written after the lock is
        // released.
        if (body && code == 0x2C) {
            committed = target->committedName;
            picture = namePicture_;
        }
        if (body) {
            bool silent = false;
            std::string stale;
            int dropped = 0;
            bool badChecksum = false, lowerCase = false;
            // Several active faults add up: dropped counts and delays are summed and stale bytes
            // are concatenated. Address and patch changes are made to the body before the checksum
            // is computed, so the checksum matches them.
            for (const Fault* f : active) {
                switch (f->kind) {
                    case Fault::Kind::Silence:
                        silent = true;
                        break;
                    case Fault::Kind::ShortReply:
                        dropped += f->value;
                        break;
                    case Fault::Kind::BadChecksum:
                        badChecksum = true;
                        break;
                    case Fault::Kind::LowerCaseChecksum:
                        lowerCase = true;
                        break;
                    case Fault::Kind::OtherAddress:
                        body->replace(1, 2, Hex(static_cast<uint32_t>(f->value), 2));
                        break;
                    case Fault::Kind::Delay:
                        delayMs += f->value;
                        break;
                    case Fault::Kind::StaleBytes:
                        stale += f->bytes;
                        break;
                    case Fault::Kind::Patch:
                        if (static_cast<std::size_t>(f->value) < body->size())
                            body->replace(static_cast<std::size_t>(f->value), f->bytes.size(), f->bytes);
                        break;
                    case Fault::Kind::LoseRequest:
                    case Fault::Kind::GarbleRequest:
                        break;
                }
            }
            // Substring from 1 leaves out the '~', as on the receiving side.
            std::string digits = ChecksumDigits(std::string_view(*body).substr(1));
            // A '0' becomes '1' and anything else becomes '0', so the digit always differs.
            if (badChecksum) digits[3] = digits[3] == '0' ? '1' : '0';
            if (lowerCase)
                for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply = *body + digits + '\r';
            // Clamped so that dropping more bytes than the reply holds leaves it empty instead of
            // underflowing.
            reply.resize(reply.size() -
                         std::min<std::size_t>(reply.size(), static_cast<std::size_t>(dropped)));
            reply += stale;
            // Silence also suppresses stale bytes, since nothing at all is sent.
            if (silent) reply.clear();
        }
        // Logged before the reply goes out: a caller that got its reply finds its request here.
        exchanges_.push_back({frame, reply, heard});
        changed_.notify_all();
    }
    // Called without the lock, because a monitor that calls back into the simulator would
    // otherwise block on the non-recursive mutex.
    if (monitor)
        monitor("-> " + Printable(frame) + (heard ? "" : "   (lost on the way)") +
                (reply.empty() ? "   (no reply)" : "   <- " + Printable(reply)));
    // The picture is in place before the commit is acknowledged, so whoever got the reply can look at it.
    const bool written = committed && !picture.empty() && WriteNamePng(*committed, picture);
    if (committed && monitor)
        monitor("display name:\n" + NameAsText(*committed) +
                (written ? "written to " + picture : std::string()));
    if (!reply.empty()) Send(std::move(reply), delayMs);
}

// The delay is taken before pacing is read, so a SetPacing during the delay still applies.
// Example: 9600 baud gives 10,000,000/9600 = 1041 microseconds per byte.
void Simulator::Send(std::string bytes, int delayMs) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    bool pacing;
    {
        std::lock_guard lock(mutex_);
        pacing = pacing_;
    }
    const int baud = LineBaud();
    if (!pacing || baud == 0) {
        WriteAll(master_, bytes.data(), bytes.size());
        return;
    }
    // One start bit, eight data bits, one stop bit.
    const auto perByte = std::chrono::microseconds(10'000'000 / baud);
    auto next = std::chrono::steady_clock::now();
    for (char c : bytes) {
        next += perByte;
        // Sleeping until an absolute time keeps small oversleeps from adding up over a long reply.
        std::this_thread::sleep_until(next);
        WriteAll(master_, &c, 1);
    }
}

}  // namespace termsim
