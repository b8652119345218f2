#pragma once

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace testsupport {

// Runs step with the files this process writes limited to `bytes`: a write beyond fails with EFBIG (the
// signal the limit raises is ignored, as the program ignores it). False when the limit could not be set
// (step not run). The limit and the signal are restored afterwards.
inline bool WithFileSizeLimit(rlim_t bytes, const std::function<void()>& step) {
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limit = saved;
    limit.rlim_cur = bytes;
    const bool set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (set) step();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);
    return set;
}

}  // namespace testsupport
