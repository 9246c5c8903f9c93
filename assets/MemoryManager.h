#pragma once
// Watches the device's memory, drives the bundle countdown every late frame
// and offers the one cascade that frees every cache (FreeMemory).
//
// Late frame: refresh the profiler totals (outside the release mode), sample
// the memory file every UpdateMemoryTime seconds, tick the bundle countdown,
// and while the used figure is over the device's limit unload one unused
// entry. The cascade itself runs once when a sample crosses over the limit,
// not again until a sample has been back under it.
// Main thread only.

#include <cstdint>

class IMemoryMonitor;

class MemoryManager {
public:
    static inline bool OpenAutoMemoryClean = true;
    static inline float UpdateMemoryTime = 0.5f;
    static inline float tempTime = 0;
    static inline float freeMemory = 0;
    static inline float allMemory = 0;
    static inline float usedMemory = 0;
    static inline double totalReservedMemory = 0;
    static inline double totalAllocatedMemory = 0;

    // Subscribes the late-frame hook and the low-memory reaction (once).
    static void Init();
    static bool NeedReleaseMemory();
    // Event MemoryEvent::FreeMemory, hidden windows, pool, language data,
    // the table, configuration and record caches, the unused assets.
    static void FreeMemory();
    static void FreeHeapMemory();
    static void OnLowMemoryCallBack();
    static double ByteToM(int64_t bytes);
    // One late frame of the monitor.
    static void LateUpdate();

    // The manager as the status switch's memory monitor (registered at start-up).
    static IMemoryMonitor& Monitor();

    static void ResetForTests();

private:
    static inline bool s_isInit = false;
    static inline bool s_overLimit = false;
};
