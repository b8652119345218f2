// termsim: attendance terminals on a pseudo-terminal, for trying the program and the library without
// hardware. Runs until Ctrl+C.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "Simulator.h"

namespace {

// Written to standard error; main shows it and returns 2 for any unrecognised argument, any option
// whose value fails its check, or a command line with no --address.
void Usage() {
    std::cerr
        << "usage: termsim [--port COM1..COM4] [--link FOLDER] [--pace] [--quiet]\n"
           "               [--fault KIND [--every N] [--times N] [--code HEX]]\n"
           "               --address A [--records N] [--cards N] [--from YYYY-MM-DD] [--speed 0-3]\n"
           "               [--address B ...]\n"
           "  --link FOLDER  make FOLDER/File/COMn a link to the simulated line (FOLDER: the program "
           "folder)\n"
           "  --pace         deliver replies at the line speed the program configured\n"
           "  --fault KIND   silence, short[:N], checksum, lowercase, address:A, delay:MS, stale[:TEXT],\n"
           "                 lose-request, garble-request (the terminal never hears the request)\n"
           "  --every N      disturb only every N-th exchange (default 1); --times N: only N times (default "
           "all);\n"
           "                 --code HEX: only exchanges of that command (2E: the acknowledgement)\n"
           "  --address A    a terminal with address A (0-255); the options after it describe it\n"
           "  --records N    its stored swipes (default 0), of --cards cards (default 20) from --from on\n"
           "  --speed I      its line speed: 0 9600, 1 19200, 2 38400, 3 57600 (default 0)\n";
}

// Accepts only whole decimal text within lo..hi. Empty text, trailing characters such as "12x", or
// an out-of-range value return false and leave v unchanged; the long from strtol is range-checked
// before it is narrowed to int.
bool ToInt(const char* s, int lo, int hi, int& v) {
    char* end = nullptr;
    const long l = std::strtol(s, &end, 10);
    if (!*s || *end || l < lo || l > hi) return false;
    v = static_cast<int>(l);
    return true;
}

// Settings gathered for one --address while parsing. A year of 0 means no --from was given, and
// the records are generated only after parsing ends.
struct TerminalOptions {
    termsim::TerminalState state;
    int records = 0;
    int cards = 20;
    int year = 0, month = 0, day = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int port = 1;
    std::string linkFolder;
    bool pace = false, quiet = false;
    std::string png = "termsim-name.png";
    termsim::Fault fault;
    bool haveFault = false;
    int every = 1, times = -1, code = -1;
    std::vector<TerminalOptions> terminals;

    // An option that needs a value checks hasValue first. When the value is missing or fails
    // ToInt, the option falls through to the final else and the whole command line is rejected
    // with the usage text.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        int v = 0;
        // Per-terminal options change terminals.back(), so they are only valid once an --address
        // has created an entry; otherwise the process exits with status 2.
        auto needTerminal = [&] {
            if (terminals.empty()) {
                std::cerr << "termsim: " << a << " belongs after --address\n";
                std::exit(2);
            }
        };
        if (a == "--port" && hasValue) {
            const std::string p = argv[++i];
            // Only COM1..COM4 pass; port keeps the digit 1..4, which is used for the link name and
            // the messages.
            if (p.size() != 4 || p.compare(0, 3, "COM") != 0 || p[3] < '1' || p[3] > '4') {
                std::cerr << "termsim: --port takes COM1 to COM4\n";
                return 2;
            }
            port = p[3] - '0';
        } else if (a == "--link" && hasValue) {
            linkFolder = argv[++i];
        } else if (a == "--png" && hasValue) {
            png = argv[++i];
        } else if (a == "--pace") {
            pace = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--fault" && hasValue) {
            if (!termsim::ParseFault(argv[++i], fault)) {
                std::cerr << "termsim: unknown fault " << argv[i] << "\n";
                return 2;
            }
            haveFault = true;
        } else if (a == "--every" && hasValue && ToInt(argv[i + 1], 1, 1000000, v)) {
            every = v;
            ++i;
        } else if (a == "--times" && hasValue && ToInt(argv[i + 1], 1, 1000000, v)) {
            times = v;
            ++i;
        } else if (a == "--code" && hasValue) {
            char* end = nullptr;
            // Parsed in base 16, so "2E" and also "0x2E" are accepted; the empty and
            // trailing-character checks match those of ToInt.
            const long c = std::strtol(argv[++i], &end, 16);
            if (!*argv[i] || *end || c < 0 || c > 255) {
                std::cerr << "termsim: --code takes a command code in hexadecimal, 00 to FF\n";
                return 2;
            }
            code = static_cast<int>(c);
        } else if (a == "--address" && hasValue && ToInt(argv[i + 1], 0, 255, v)) {
            TerminalOptions t;
            t.state.address = static_cast<uint8_t>(v);
            terminals.push_back(t);
            ++i;
        } else if (a == "--records" && hasValue && ToInt(argv[i + 1], 0, 65535, v)) {
            needTerminal();
            terminals.back().records = v;
            ++i;
        } else if (a == "--cards" && hasValue && ToInt(argv[i + 1], 1, 9999, v)) {
            needTerminal();
            terminals.back().cards = v;
            ++i;
        } else if (a == "--speed" && hasValue && ToInt(argv[i + 1], 0, 3, v)) {
            needTerminal();
            terminals.back().state.speedIndex = v;
            ++i;
        } else if (a == "--from" && hasValue) {
            needTerminal();
            TerminalOptions& t = terminals.back();
            // Only the ranges of month 1..12 and day 1..31 are checked, so a date such as
            // 2023-02-30 reaches MakeRecords as given.
            if (std::sscanf(argv[++i], "%d-%d-%d", &t.year, &t.month, &t.day) != 3 || t.month < 1 ||
                t.month > 12 || t.day < 1 || t.day > 31) {
                std::cerr << "termsim: --from takes YYYY-MM-DD\n";
                return 2;
            }
        } else {
            Usage();
            return 2;
        }
    }
    if (terminals.empty()) {
        Usage();
        return 2;
    }

    // Ctrl+C and kill are taken by sigwait below, not by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // Blocked before the Simulator is constructed, so any thread it starts inherits the mask and
    // these signals can only be taken by sigwait in the main thread.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        termsim::Simulator sim;
        for (TerminalOptions& t : terminals) {
            // The start date is chosen so the swipes end about today. With two swipes per card per
            // day, days = ceil(records / (2 * cards)): 100 records of 20 cards give (100 + 39) /
            // 40 = 3 days, so the start is two days back. With 0 records the start is today.
            if (t.year == 0) {
                // Up to today: two swipes a card a day.
                const int days = (t.records + 2 * t.cards - 1) / (2 * t.cards);
                std::time_t when =
                    std::time(nullptr) - static_cast<std::time_t>(days > 0 ? days - 1 : 0) * 24 * 3600;
                std::tm tm{};
                ::localtime_r(&when, &tm);
                t.year = tm.tm_year + 1900;
                t.month = tm.tm_mon + 1;
                t.day = tm.tm_mday;
            }
            // The records are generated only here, once the start date is known, and must be in
            // state before AddTerminal receives it.
            t.state.records = termsim::MakeRecords(t.records, t.cards, t.year, t.month, t.day);
            sim.AddTerminal(t.state);
            std::cout << "terminal " << int(t.state.address) << ": " << t.records << " swipes, speed index "
                      << t.state.speedIndex << " (" << termsim::BaudOfSpeedIndex(t.state.speedIndex)
                      << " baud)\n";
        }
        sim.SetPacing(pace);
        sim.SetNamePicture(png);
        // --every, --times and --code have no effect without --fault. When --times or --code is
        // absent, its initial -1 is passed on.
        if (haveFault) sim.InjectFault(fault, times, every, code);
        // With --quiet no monitor is set. Otherwise each line is flushed by endl, so it appears at
        // once even when the output is piped.
        if (!quiet) sim.SetMonitor([](const std::string& line) { std::cout << line << std::endl; });

        std::cout << "serving " << sim.DevicePath() << " as COM" << port << "\n";
        if (!linkFolder.empty()) {
            // LinkAs returns the link's path, or an empty string when the link could not be made,
            // which ends the program with status 1.
            const std::string link = sim.LinkAs(linkFolder, port);
            if (link.empty()) {
                std::cerr << "termsim: cannot make " << linkFolder << "/File/COM" << port << "\n";
                return 1;
            }
            std::cout << "linked " << link << " -> " << sim.DevicePath() << "\n";
        }
        std::cout << "Ctrl+C ends." << std::endl;
        int sig = 0;
        // The main thread sleeps here until one of the blocked signals arrives. Leaving the try
        // block then destroys sim, and the program returns 0.
        sigwait(&signals, &sig);
    } catch (const std::exception& e) {
        std::cerr << "termsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
