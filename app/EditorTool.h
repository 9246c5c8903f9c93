#pragma once
// Type lookups for editor tooling: registered classes by name and the
// enumeration names. Nothing calls it while the game runs. Main thread only.

#include <string>
#include <vector>

#include "engine/TypeRegistry.h"

class EditorTool {
public:
    // The registered class of that name (plain or full), or null.
    static const engine::TypeInfo* GetType(const std::string& typeName);
    // Every registered class of the game's code: all but the engine's own
    // (namespace engine), in registration order.
    static std::vector<const engine::TypeInfo*> GetTypes();
    // The names of the registered enumerations, in registration order.
    static std::vector<std::string> GetAllEnumType();
    // Its index in GetAllEnumType, or -1.
    static int GetAllEnumTypeIndex(const std::string& typeName);
};
