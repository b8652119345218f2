#pragma once

#include <QtGlobal>
#include <ctime>

namespace testsupport {

// Milliseconds of processor time the threads of this process have used so far: how much work the program
// has done. Other programs sharing the machine stretch the wall clock, not this one, so a test that bounds
// how long the program worked while something stood still bounds it on this clock.
inline qint64 WorkMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A build for the sanitizers checks every access the program makes and does several times the work for the
// same task: a bound on the program's work scales with it.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kWorkScale = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kWorkScale = 5;
#else
inline constexpr int kWorkScale = 1;
#endif

}  // namespace testsupport
