#include "app/EditorTool.h"

#include <algorithm>

const engine::TypeInfo* EditorTool::GetType(const std::string& typeName) { return engine::TypeRegistry::Find(typeName); }

std::vector<const engine::TypeInfo*> EditorTool::GetTypes() { return engine::TypeRegistry::All(); }

std::vector<std::string> EditorTool::GetAllEnumType() { return engine::TypeRegistry::AllEnumNames(); }

int EditorTool::GetAllEnumTypeIndex(const std::string& typeName) {
    const std::vector<std::string> names = GetAllEnumType();
    auto it = std::find(names.begin(), names.end(), typeName);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
