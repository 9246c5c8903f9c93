/*
 * Searches the registered types by base class, finds them by name and creates instances. The
 * cached path goes from FastGetChildTypes to FindFastGetChildTypes over a type list taken once, so
 * classes registered after that first use show up only through GetChildTypes, which lists the
 * registry afresh. Collect does the matching for both.
 */
#include "netlib/ReflectionTool.h"

#include <map>
#include <mutex>

#include "engine/GuardedCall.h"
#include "netlib/NetDebug.h"

namespace SimpleNetCore {

namespace {
std::mutex s_cacheLock;
std::map<std::pair<const engine::TypeInfo*, bool>, std::unique_ptr<ReflectionTool::TypeList>>& Cache() {
    static std::map<std::pair<const engine::TypeInfo*, bool>, std::unique_ptr<ReflectionTool::TypeList>> s_cache;
    return s_cache;
}

// Each level scans the whole list for types whose base is parent. With B and C under A, and D
// under B, a deep search from A over the list A, B, C, D gives B, D, C.
void Collect(const ReflectionTool::TypeList& all, const engine::TypeInfo* parent, bool deep,
             ReflectionTool::TypeList& out, int depth) {
    // Bounds the recursion, so a chain of bases that loops back still ends; levels below the 65th
    // are left out.
    if (depth > 64) return;
    for (const engine::TypeInfo* t : all) {
        if (t->Base() != parent) continue;
        out.push_back(t);
        if (deep) Collect(all, t, deep, out, depth + 1);
    }
}
}  // namespace

const ReflectionTool::TypeList& ReflectionTool::GetAllTypeFromCurrentDomain() {
    static const TypeList s_all = engine::TypeRegistry::All();
    return s_all;
}

ReflectionTool::TypeList ReflectionTool::FindFastGetChildTypes(const engine::TypeInfo* parentType,
                                                               bool isContainsAllChild) {
    TypeList out;
    if (parentType) Collect(GetAllTypeFromCurrentDomain(), parentType, isContainsAllChild, out, 0);
    return out;
}

const ReflectionTool::TypeList& ReflectionTool::FastGetChildTypes(const engine::TypeInfo* parentType,
                                                                  bool isContainsAllChild) {
    std::lock_guard lock(s_cacheLock);
    auto& slot = Cache()[{parentType, isContainsAllChild}];
    // An empty result is stored as a non-null empty list, so a type without children is searched
    // only once. The lock stays held during the search.
    if (!slot) slot = std::make_unique<TypeList>(FindFastGetChildTypes(parentType, isContainsAllChild));
    return *slot;
}

ReflectionTool::TypeList ReflectionTool::GetChildTypes(const engine::TypeInfo* parentType, bool isContainsAllChild) {
    TypeList out;
    if (parentType) Collect(engine::TypeRegistry::All(), parentType, isContainsAllChild, out, 0);
    return out;
}

const engine::TypeInfo* ReflectionTool::GetTypeByTypeFullName(std::string_view name, bool isShowErrorLog) {
    if (name.empty()) return nullptr;
    const engine::TypeInfo* t = engine::TypeRegistry::Find(name);
    if (!t && isShowErrorLog) NetDebug::LogError("无法找到类型：" + std::string(name));
    return t;
}

engine::ObjectPtr ReflectionTool::CreateDefultInstance(const engine::TypeInfo* type) {
    if (!type) {
        NetDebug::LogError("Type不可为：null");
        return {};
    }
    engine::ObjectPtr obj;
    // A factory that throws creates nothing; the line below reports it.
    engine::CaughtBy([&] { obj = engine::TypeRegistry::Create(type); });
    if (!obj) NetDebug::LogError("创建默认实例失败！Type:" + type->fullName);
    return obj;
}

std::optional<int64_t> ReflectionTool::DefaultEnumValue(const engine::EnumInfo& info) {
    std::optional<int64_t> best;
    // Negative values sort last: of -1, 0 and 3 the result is 0, since -1 becomes the largest
    // unsigned 64-bit number.
    for (const auto& [name, value] : info.values)
        if (!best || uint64_t(value) < uint64_t(*best)) best = value;
    return best;
}

}  // namespace SimpleNetCore
