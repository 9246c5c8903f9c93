#pragma once
// The device's memory figures from the memory information file of the proc
// file system, and the per-device memory limits. Main thread only.

#include <cstdint>
#include <string>

struct MemoryFigures {
    int64_t memtotal = 0;
    int64_t memfree = 0;
    int64_t memused = 0;
    int64_t memavailable = 0;
    int64_t active = 0;
    int64_t inactive = 0;
    int64_t cached = 0;
    int64_t swapcached = 0;
    int64_t swaptotal = 0;
    int64_t swapfree = 0;
};

class MemoryInfo {
public:
    // The file read (tests point it at a file of their own).
    static inline std::string s_path = "/proc/meminfo";
    static inline MemoryFigures minf;

    // Reads the file into minf; false (minf unchanged) when it does not exist.
    // memused is derived as memtotal - memavailable (memfree when the file
    // gives no available figure), since the file has no used line.
    static bool GetMemoryInfo();
    // Megabytes allowed on this device, -1 when no limit applies (every
    // platform but iPhone).
    static float GetMemoryLimit();
    // Asks the phone's Java runtime for a collection (java.lang.System.gc
    // through the Java bridge); the bridge's failures (no such class) reach
    // the caller.
    static void gc_Collect();
    // Applies one line (lower-cased, blanks removed) of the file to `f`.
    static void ParseLine(std::string line, MemoryFigures& f);
};
