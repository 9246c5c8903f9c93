/*
 * Looks up classes, instances, subclasses and fields through the engine's type registry, and logs
 * an error where a lookup fails. The field templates in the header both rely on FieldAddress,
 * which hands out a raw address only after the C++ type has been matched.
 */
#include "app/ReflectionUtils.h"

using engine::Debug;
using engine::TypeInfo;
using engine::TypeRegistry;

const TypeInfo* ReflectionUtils::GetTypeByTypeFullName(std::string_view fullName, bool isShowErrorLog) {
    if (fullName.empty()) return nullptr;
    const TypeInfo* t = TypeRegistry::Find(fullName);
    if (!t && isShowErrorLog) Debug::LogError("无法找到类型：" + std::string(fullName));
    return t;
}

engine::ObjectPtr ReflectionUtils::CreateDefultInstance(const TypeInfo* type) {
    if (!type) {
        Debug::LogError("Type不可为：null");
        return {};
    }
    engine::ObjectPtr obj = TypeRegistry::Create(type);
    if (!obj) Debug::LogError("创建默认实例失败！Type:" + type->fullName);
    return obj;
}

namespace {

// Scans the whole list for classes whose direct base is the parent. Pushing a class before
// descending into it puts its own subclasses right behind it.
void AddChildren(const std::vector<const TypeInfo*>& all, const TypeInfo* parent, bool deep,
                 std::vector<const TypeInfo*>& out, int depth) {
    // Bounds the recursion, so even a base chain that loops comes to an end.
    if (depth > 64) return;
    for (const TypeInfo* t : all)
        if (t->Base() == parent) {
            out.push_back(t);
            if (deep) AddChildren(all, t, deep, out, depth + 1);
        }
}

}  // namespace

std::vector<const TypeInfo*> ReflectionUtils::GetChildTypes(const TypeInfo* parent, bool isContainsAllChild) {
    std::vector<const TypeInfo*> out;
    // Without this return, a null parent would match the classes whose Base() is null.
    if (!parent) return out;
    AddChildren(TypeRegistry::All(), parent, isContainsAllChild, out, 0);
    return out;
}

std::string ReflectionUtils::GetTypeName4CodeFormat(const engine::ValueType& type) { return type.Name(); }

void* ReflectionUtils::FieldAddress(const TypeInfo* type, void* instance, std::string_view name,
                                    const std::type_info& want) {
    void* address = nullptr;
    const engine::FieldInfo* f = nullptr;
    // A null type or instance skips the lookup and leaves f null, so it ends in the same error as
    // an unknown field.
    if (type && instance) f = TypeRegistry::FindField(type, instance, name, &address);
    // The match is exact, with no conversion: asking for a 64-bit integer on an int field fails.
    // The casts from void* in GetFieldInfo and SetFieldInfo depend on it.
    if (!f || f->type->type != std::type_index(want) || !address) {
        Debug::LogError("获取失败：type:" + (type ? type->fullName : std::string("null")) + "  fieldName: " +
                        std::string(name));
        return nullptr;
    }
    return address;
}
