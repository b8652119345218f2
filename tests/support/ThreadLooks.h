#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace testsupport {

// The calling thread's id as the system knows it.
inline pid_t SystemThreadId() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Looks, from a thread of its own, at what one thread of this process is waiting on, again and again for as
// long as it lives: nothing (it runs), or the system call it sleeps in (the system's own record of the
// thread, /proc/self/task/<id>/syscall). So a test sees what a thread waits on, whatever the clock says: a
// thread kept waiting on a lock sleeps in futex. A call that works without sleeping is seen as running.
// Header only: the benchmarks look too.
class ThreadLooks {
public:
    using Clock = std::chrono::steady_clock;
    struct Look {
        Clock::time_point at;
        long call = -1;  // the system call it sleeps in; -1 when it runs or was not seen
        long op = 0;     // the call's second argument (a futex's operation)
    };

    explicit ThreadLooks(pid_t thread) : path_(Path(thread)), looker_([this] { Run(); }) {}
    ~ThreadLooks() { Stop(); }
    ThreadLooks(const ThreadLooks&) = delete;
    ThreadLooks& operator=(const ThreadLooks&) = delete;

    // Stops looking; every look taken, in order.
    const std::vector<Look>& Stop() {
        stop_ = true;
        if (looker_.joinable()) looker_.join();
        return looks_;
    }

    // Waiting until another thread lets go of a lock (or wakes it): the futex waits.
    static bool WaitingOnALock(const Look& l) {
        constexpr long kFutex = SYS_futex, kWait = 0, kWaitBitset = 9, kLockPi = 6, kLockPi2 = 13;
        const long op = l.op & 0x7f;
        return l.call == kFutex && (op == kWait || op == kWaitBitset || op == kLockPi || op == kLockPi2);
    }

private:
    static std::vector<char> Path(pid_t thread) {
        std::vector<char> p(64);
        std::snprintf(p.data(), p.size(), "/proc/self/task/%d/syscall", static_cast<int>(thread));
        return p;
    }
    void Run() {
        looks_.reserve(1 << 16);
        char text[256];
        while (!stop_) {
            Look look;
            look.at = Clock::now();
            if (FILE* f = std::fopen(path_.data(), "r")) {
                const size_t n = std::fread(text, 1, sizeof text - 1, f);
                std::fclose(f);
                text[n] = 0;
                // "running", or the call's number and its arguments in hexadecimal.
                char* end = nullptr;
                const long call = std::strtol(text, &end, 10);
                if (end != text && call >= 0) {
                    look.call = call;
                    std::strtoul(end, &end, 16);
                    look.op = static_cast<long>(std::strtoul(end, &end, 16));
                }
            }
            looks_.push_back(look);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::vector<char> path_;
    std::atomic<bool> stop_{false};
    std::vector<Look> looks_;
    std::thread looker_;
};

}  // namespace testsupport
