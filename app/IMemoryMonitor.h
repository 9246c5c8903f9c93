#pragma once
// The memory manager as the status switch sees it: after a status exits, the
// switch asks whether memory should be released and, if so, frees it. The
// assets library implements it and registers its instance at start-up
// (RegisterUpward<IMemoryMonitor>); calls go through
// CallUpward<IMemoryMonitor>. Main thread only.

class IMemoryMonitor {
public:
    static constexpr const char* c_serviceName = "IMemoryMonitor";

    virtual ~IMemoryMonitor() = default;

    // MemoryManager.NeedReleaseMemory.
    virtual bool NeedReleaseMemory() = 0;
    // MemoryManager.FreeMemory.
    virtual void FreeMemory() = 0;
};
