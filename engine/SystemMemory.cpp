/*
 * Looks up one page count from the proc file system on each call and scales it to bytes, keeping
 * nothing between calls.
 */
#include "engine/SystemMemory.h"

#include <unistd.h>

#include <fstream>

namespace engine {

namespace {

// Field `index` of /proc/self/statm (pages) in bytes.
int64_t StatmBytes(int index) {
    std::ifstream in("/proc/self/statm");
    int64_t value = 0;
    // Index 1 takes two reads, and the second overwrites the first.
    for (int i = 0; i <= index; ++i)
        if (!(in >> value)) return 0;
    return value * static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

int64_t SystemMemory::GetTotalReservedMemoryLong() { return StatmBytes(0); }
int64_t SystemMemory::GetTotalAllocatedMemoryLong() { return StatmBytes(1); }

}  // namespace engine
