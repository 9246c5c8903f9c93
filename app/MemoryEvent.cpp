/*
 * Registers the names and numbers of MemoryEvent, repeating the enum's values by hand.
 */
#include "app/MemoryEvent.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(MemoryEvent, {{"FreeHeapMemory", 0}, {"FreeMemory", 1}});
