// The process's memory as the kernel counts it, for benchmarks that report memory beside time.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

// Resident memory now, in KiB (VmRSS of /proc/self/status).
inline long CurrentRssKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The most resident memory so far, in KiB.
inline long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
