#pragma once
// The platform's memory services: the low-memory notification (raised by
// tests and tools, on the main thread, as the phone's system would) and the
// profiler's reserved and allocated totals of this process (from the proc
// file system; 0 where it cannot be read). Main thread only.

#include <cstdint>

#include "engine/Delegate.h"

namespace engine {

class SystemMemory {
public:
    static inline Delegate<void()> lowMemory;
    static void RaiseLowMemory() {
        if (lowMemory) lowMemory.Invoke();
    }
    // Bytes of address space reserved by the process.
    static int64_t GetTotalReservedMemoryLong();
    // Bytes resident in memory.
    static int64_t GetTotalAllocatedMemoryLong();
};

}  // namespace engine
