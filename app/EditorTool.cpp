/*
 * Passes type lookups on to the registry, adding a filter that drops engine classes and a search
 * for an enumeration's position.
 */
#include "app/EditorTool.h"

#include <algorithm>

const engine::TypeInfo* EditorTool::GetType(const std::string& typeName) { return engine::TypeRegistry::Find(typeName); }

std::vector<const engine::TypeInfo*> EditorTool::GetTypes() {
    std::vector<const engine::TypeInfo*> out;
    // rfind from position 0 tests only the start, so a name with "engine::" further in stays
    // listed.
    for (const engine::TypeInfo* t : engine::TypeRegistry::All())
        if (t->fullName.rfind("engine::", 0) != 0) out.push_back(t);
    return out;
}

std::vector<std::string> EditorTool::GetAllEnumType() { return engine::TypeRegistry::AllEnumNames(); }

int EditorTool::GetAllEnumTypeIndex(const std::string& typeName) {
    const std::vector<std::string> names = GetAllEnumType();
    auto it = std::find(names.begin(), names.end(), typeName);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
