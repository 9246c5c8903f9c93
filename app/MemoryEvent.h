#pragma once
// Framework event ids of the memory monitor, raised on the framework event
// bus (GlobalEvent) when caches should be dropped.

enum class MemoryEvent {
    FreeHeapMemory = 0,
    FreeMemory = 1,
};
