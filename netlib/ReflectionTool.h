#pragma once
// Type searches and default instances over the engine's type registry.
// Searches follow the registry's order; the cached searches keep their first
// result for the life of the process. Any thread (the caches are locked).

#include <memory>
#include <string_view>
#include <vector>

#include "engine/TypeRegistry.h"

namespace SimpleNetCore {

class ReflectionTool {
public:
    using TypeList = std::vector<const engine::TypeInfo*>;

    // Every registered class, taken once on first use.
    static const TypeList& GetAllTypeFromCurrentDomain();
    // Classes whose direct base is `parentType`; with isContainsAllChild each
    // match is followed at once by its own matches (depth first). The same
    // list object is returned for the same type and mode.
    static const TypeList& FastGetChildTypes(const engine::TypeInfo* parentType, bool isContainsAllChild);
    static TypeList FindFastGetChildTypes(const engine::TypeInfo* parentType, bool isContainsAllChild);
    // The same search over a fresh listing of the registry.
    static TypeList GetChildTypes(const engine::TypeInfo* parentType, bool isContainsAllChild);
    // Null for an empty name; "无法找到类型：" + name logged when unknown and isShowErrorLog.
    static const engine::TypeInfo* GetTypeByTypeFullName(std::string_view typeFullName, bool isShowErrorLog = true);
    // "Type不可为：null" for a null type, "创建默认实例失败！Type:" + full name when none can be made.
    static engine::ObjectPtr CreateDefultInstance(const engine::TypeInfo* type);
    // The first value of an enumeration in unsigned order; nullopt without values.
    static std::optional<int64_t> DefaultEnumValue(const engine::EnumInfo& info);
};

}  // namespace SimpleNetCore
