#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

// The resident memory of this process in MB, as the system counts it; -1 when it cannot be read.
// Header only: the benchmarks read it too.
inline double ResidentMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb < 0 ? -1 : kb / 1024;
}

}  // namespace testsupport
