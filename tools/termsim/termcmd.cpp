// termcmd: sends one command to a terminal through libquelvix, as the program would. For trying the
// library against termsim or a real terminal by hand.

#include <dlfcn.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "Quelvix.h"

namespace {

// Written to standard error for a missing command, a bad --port, or an unknown or incomplete
// command; main returns 2 then.
void Usage() {
    std::cerr << "usage: termcmd [--folder DIR] [--port COM1..COM4] [--speed 0-3] [--address A] COMMAND\n"
                 "  commands: ready | collect [--keep] | time | settime [yymmddhhnnss] | cardno | address\n"
                 "            name TEXT (the display name; TEXT in UTF-8)\n"
                 "  --folder DIR  program folder holding File/COMn (default: the folder of libquelvix.so)\n";
}

// Same rule as termsim's ToInt: whole decimal text within lo..hi only, otherwise false with v
// unchanged.
bool ToInt(const char* s, int lo, int hi, int& v) {
    char* end = nullptr;
    const long l = std::strtol(s, &end, 10);
    if (!*s || *end || l < lo || l > hi) return false;
    v = static_cast<int>(l);
    return true;
}

// dladdr on the address of OpenComm yields the path of the loaded library file, and its directory
// is the default folder. A failure, or a path without a slash, falls back to ".".
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OpenComm), &info) == 0 || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Card number as the program reads it: each pair of hexadecimal digits is one character.
std::string CardOf(const std::string& record) {
    // For example, a record starting "30303031" gives the card "0001". A pair that is not
    // hexadecimal yields character 0.
    std::string card;
    for (int i = 0; i < 4; ++i)
        card += static_cast<char>(std::strtol(record.substr(2 * i, 2).c_str(), nullptr, 16));
    return card;
}

// The terminals take GBK; false when the text has characters GBK lacks.
bool ToGbk(const std::string& utf8, std::string& gbk) {
    // A converter is opened for each call. If iconv offers no UTF-8 to GBK conversion, the result
    // is false, the same as for unconvertible text.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    // A GBK character never takes more bytes than its UTF-8 form, so twice the input size leaves
    // ample room.
    std::string out(in.size() * 2 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
    iconv_close(cd);
    // ol holds the unused room, so this trims out to the bytes written. On failure, out keeps what
    // was converted before the bad character; callers use gbk only when the result is true.
    out.resize(out.size() - ol);
    gbk = out;
    return ok;
}

// The start of the upload reports the number of stored swipes, or a negative code when the
// terminal refuses.
int Collect(bool keep) {
    const int n = POS_StartRecordAquire();
    if (n < 0) {
        std::cout << "the terminal refused the upload (" << n << ")\n";
        return 1;
    }
    std::cout << n << " stored swipes\n";
    bool repeated = false;
    int count = 0;
    // At most n + 1 reads are made, so the end reply (1) can arrive after the last swipe while a
    // terminal that never sends it cannot keep the loop running.
    for (int k = 0; k < n + 1; ++k) {
        // Zeroed on every round, so a short reply leaves no characters from the previous record.
        char buf[21] = {};
        int r = POS_GetNextFrame(buf);
        if (r == 1) break;
        // A failed read is asked for again up to three times. If every attempt fails, that swipe
        // is skipped but repeated stays set.
        if (r != 0) {
            std::cout << "record " << k + 1 << ": read failed (" << r << "), asking again\n";
            repeated = true;
            r = -1;
            for (int attempt = 0; attempt < 3 && r < 0; ++attempt) r = POS_GetFrameAgain(buf);
            if (r < 0) continue;
        }
        const std::string rec(buf, 20);
        // Layout as SwipeRecord builds it: eight hexadecimal digits for the card, then yymmdd from
        // position 8 and hhmm from position 14. The year is printed with a fixed "20" in front.
        std::printf("%5d  %s  card %s  20%s-%s-%s %s:%s\n", ++count, rec.c_str(), CardOf(rec).c_str(),
                    rec.substr(8, 2).c_str(), rec.substr(10, 2).c_str(), rec.substr(12, 2).c_str(),
                    rec.substr(14, 2).c_str(), rec.substr(16, 2).c_str());
    }
    // Flag 0 tells the terminal the delivered swipes were taken over, and termsim then removes
    // them. --keep or any failed read sends 1 instead, so swipes that may not have been printed
    // stay stored.
    const int flag = keep || repeated ? 1 : 0;
    POS_StopRecordAquire(static_cast<uint8_t>(flag));
    std::cout << count << " swipes read; told the terminal they were "
              << (flag == 0 ? "taken over" : "not taken over") << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    int port = 0, speed = 0, address = 1;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int v = 0;
        if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (a == "--port" && i + 1 < argc) {
            const std::string p = argv[++i];
            if (p.size() != 4 || p.compare(0, 3, "COM") != 0 || p[3] < '1' || p[3] > '4') {
                Usage();
                return 2;
            }
            // Zero-based here (COM1 becomes 0), as OpenComm takes it; the messages add 1 back,
            // while the /dev/ttyS name uses the zero-based index.
            port = p[3] - '1';
        } else if (a == "--speed" && i + 1 < argc && ToInt(argv[i + 1], 0, 3, v)) {
            speed = v;
            ++i;
        } else if (a == "--address" && i + 1 < argc && ToInt(argv[i + 1], 0, 255, v)) {
            address = v;
            ++i;
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) {
        Usage();
        return 2;
    }
    if (folder.empty()) folder = LibraryFolder();
    // Set before OpenComm; if OpenComm fails, the message names File/COMn under this folder or
    // /dev/ttySn.
    QuelvixSetProgramFolder(folder.c_str());

    if (OpenComm(static_cast<int16_t>(port), static_cast<uint8_t>(speed)) != 0) {
        std::cout << "cannot open COM" << port + 1 << " (" << folder << "/File/COM" << port + 1
                  << " or /dev/ttyS" << port << ")"
                  << (CommPortInUse() ? ": another program holds it" : "") << "\n";
        return 1;
    }
    SetPosAddress(static_cast<uint8_t>(address));
    const std::string& cmd = args[0];
    int rc = 0;
    if (cmd == "ready") {
        const int r = POS_IsReady();
        std::cout << (r >= 0 ? "ready: " : "no answer: ") << r << "\n";
        rc = r >= 0 ? 0 : 1;
    } else if (cmd == "collect") {
        rc = Collect(args.size() > 1 && args[1] == "--keep");
    } else if (cmd == "time") {
        // Twelve clock digits plus a terminator.
        char clock[13] = {};
        const int r = POS_GetTime(clock);
        std::cout << (r == 0 ? std::string("clock: ") + clock : "no answer: " + std::to_string(r)) << "\n";
        rc = r == 0 ? 0 : 1;
    } else if (cmd == "settime") {
        // Without text, the host's local time is sent in the same yymmddhhnnss form. Given text is
        // checked only for its length, not for digits.
        std::string text = args.size() > 1 ? args[1] : std::string();
        if (text.empty()) {
            char b[16];
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            ::localtime_r(&now, &tm);
            std::strftime(b, sizeof b, "%y%m%d%H%M%S", &tm);
            text = b;
        }
        if (text.size() != 12) {
            std::cout << "the clock text has 12 digits: yymmddhhnnss\n";
            rc = 2;
        } else {
            const int r = POS_SetTime(text.c_str());
            std::cout << (r == 0 ? "clock set to " + text : "no answer: " + std::to_string(r)) << "\n";
            rc = r == 0 ? 0 : 1;
        }
    } else if (cmd == "cardno") {
        // Four card characters plus a terminator.
        char card[5] = {};
        const int r = POS_GetCardNo(card);
        std::cout << (r == 0 ? std::string("last card: ") + card : "no answer: " + std::to_string(r)) << "\n";
        rc = r == 0 ? 0 : 1;
    } else if (cmd == "name" && args.size() > 1) {
        std::string gbk;
        if (!ToGbk(args[1], gbk)) {
            std::cout << "the name has characters the terminal cannot show\n";
            rc = 2;
        } else {
            const int r = POS_ChangeCompanyName(gbk.c_str());
            std::cout << (r == 0 ? "display name sent" : "failed: " + std::to_string(r)) << "\n";
            rc = r == 0 ? 0 : 1;
        }
    } else if (cmd == "address") {
        const int r = POS_GetDeviceAddress();
        std::cout << (r >= 0 ? "address: " : "no answer: ") << r << "\n";
        rc = r >= 0 ? 0 : 1;
    } else {
        Usage();
        rc = 2;
    }
    // Reached for every command once the port is open, including the usage case.
    CloseComm();
    return rc;
}
