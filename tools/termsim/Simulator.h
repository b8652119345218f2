#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Terminal.h"

namespace termsim {

// A disturbance of the line, for trying how the library and the program cope with a bad line.
// Reply faults change only what comes back: the terminal still carried out the command (as when a reply
// is lost on the way), so a repeat request finds the state a real terminal would have. Request faults
// disturb the request on its way: the terminal never hears it (lost) or hears it garbled and ignores it
// (bad checksum); either way it does nothing and does not answer.
struct Fault {
    enum class Kind {
        Silence,            // no reply at all
        ShortReply,         // the last `value` bytes are not sent
        BadChecksum,        // one checksum digit wrong
        LowerCaseChecksum,  // checksum digits in lower case
        OtherAddress,       // the reply carries address `value` (checksum made to match)
        Delay,              // the reply comes `value` ms late
        StaleBytes,         // `bytes` follow the complete reply and stay in the line
        Patch,              // `bytes` overwrite the reply from position `value` (checksum made to match)
        LoseRequest,        // the request never reaches the terminal
        GarbleRequest,      // one byte of the request arrives changed
    };
    Kind kind = Kind::Silence;
    int value = 0;
    std::string bytes;

    static Fault Silence() { return {Kind::Silence, 0, {}}; }
    static Fault ShortReply(int dropped = 1) { return {Kind::ShortReply, dropped, {}}; }
    static Fault BadChecksum() { return {Kind::BadChecksum, 0, {}}; }
    static Fault LowerCaseChecksum() { return {Kind::LowerCaseChecksum, 0, {}}; }
    static Fault OtherAddress(int address) { return {Kind::OtherAddress, address, {}}; }
    static Fault Delay(int ms) { return {Kind::Delay, ms, {}}; }
    static Fault StaleBytes(std::string b = "~") { return {Kind::StaleBytes, 0, std::move(b)}; }
    static Fault Patch(int position, std::string b) { return {Kind::Patch, position, std::move(b)}; }
    static Fault LoseRequest() { return {Kind::LoseRequest, 0, {}}; }
    static Fault GarbleRequest() { return {Kind::GarbleRequest, 0, {}}; }

    bool OnRequest() const { return kind == Kind::LoseRequest || kind == Kind::GarbleRequest; }
};

// Parses a fault as written on the command line: silence, short[:N], checksum, lowercase, address:A,
// delay:MS, stale[:TEXT], lose-request, garble-request. False for anything else.
bool ParseFault(const std::string& text, Fault& fault);

// One request as it arrived and the reply as it was sent (empty when nothing was sent).
struct Exchange {
    std::string request;  // as the terminal heard it (a garbled one garbled)
    std::string reply;
    bool heard = true;  // false: lost or garbled on the way, so the terminal did nothing
};

// Terminals on one line, served on a pseudo-terminal whose slave side the library opens like a serial
// port. Requests with a bad checksum, for an address no terminal has, or at a line speed other than the
// terminal's are not answered; the address query (0x29) is answered by the first terminal whatever
// address it carries.
class Simulator {
public:
    Simulator();  // throws std::runtime_error when no pseudo-terminal can be had
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const std::string& DevicePath() const { return device_; }
    // Makes <folder>/File/COM<number> a symlink to the device (replacing an old one); removed again when
    // the simulator ends. Returns the link's path, empty on failure.
    std::string LinkAs(const std::string& folder, int number);

    std::size_t AddTerminal(const TerminalState& t);
    template <class F>
    auto WithTerminal(std::size_t index, F f) {
        std::lock_guard lock(mutex_);
        return f(terminals_.at(index));
    }
    TerminalState Terminal(std::size_t index) const;

    // The fault disturbs the next `times` exchanges with a terminal (negative: all), only every `every`-th
    // of them; with a command code (0..255), only exchanges of that command count.
    void InjectFault(const Fault& fault, int times = 1, int every = 1, int code = -1);
    void ClearFaults();
    // Sends replies no faster than the line speed the far end configured (10 bits a byte).
    void SetPacing(bool on);
    // Each committed display name is also written to this PNG file (empty: none).
    void SetNamePicture(const std::string& pngPath);
    // Called with a line of text for every exchange (the command-line program prints it).
    void SetMonitor(std::function<void(const std::string&)> monitor);

    std::vector<Exchange> Exchanges() const;
    void ClearExchanges();
    // Waits until at least n exchanges were seen; false after the time-out.
    bool WaitForExchanges(std::size_t n, std::chrono::milliseconds timeout) const;

    // Speed configured on the line by whoever opened the device, in baud (0 when unknown).
    int LineBaud() const;

private:
    struct ScheduledFault {
        Fault fault;
        int remaining;
        int every;
        int code;
        int seen = 0;
    };

    void Run();
    void Consume(std::string& pending);
    void Handle(const std::string& received);
    void Send(std::string bytes, int delayMs);

    int master_ = -1;
    int slave_ = -1;  // held open so the line stays up while no one else has it open
    int wake_ = -1;
    std::string device_;
    std::vector<std::string> links_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<TerminalState> terminals_;
    std::vector<ScheduledFault> faults_;
    std::vector<Exchange> exchanges_;
    bool pacing_ = false;
    std::string namePicture_;
    std::function<void(const std::string&)> monitor_;

    std::thread thread_;
};

}  // namespace termsim
