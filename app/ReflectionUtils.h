#pragma once
// Reflection helpers over the engine's type registry: class lookup by name,
// default instances, subclasses, field access by name and source-form type
// names. Failures are logged as errors and give an empty result. Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

class ReflectionUtils {
public:
    // The class of that full (or plain) name; null for an empty name, and
    // logged as "无法找到类型：" + name when unknown and isShowErrorLog.
    static const engine::TypeInfo* GetTypeByTypeFullName(std::string_view fullName, bool isShowErrorLog = true);

    // A new default instance; logs "Type不可为：null" for a null type and
    // "创建默认实例失败！Type:" + full name when the class has no default
    // constructor (or is abstract).
    static engine::ObjectPtr CreateDefultInstance(const engine::TypeInfo* type);

    // Classes whose direct base is `parent`, in registration order; with
    // isContainsAllChild each is followed by its own children (depth first).
    static std::vector<const engine::TypeInfo*> GetChildTypes(const engine::TypeInfo* parent, bool isContainsAllChild);

    // The value of a field of an instance of `type` (or a class derived from
    // it, given as `type`). A missing instance, field or field of another C++
    // type logs "获取失败：type:" + type + "  fieldName: " + name.
    template <class V>
    static std::optional<V> GetFieldInfo(const engine::TypeInfo* type, const void* instance, std::string_view fieldName) {
        const V* p = static_cast<const V*>(FieldAddress(type, const_cast<void*>(instance), fieldName, typeid(V)));
        if (!p) return std::nullopt;
        return *p;
    }
    template <class V>
    static bool SetFieldInfo(const engine::TypeInfo* type, void* instance, std::string_view fieldName, V value) {
        V* p = static_cast<V*>(FieldAddress(type, instance, fieldName, typeid(V)));
        if (!p) return false;
        *p = std::move(value);
        return true;
    }

    // "int32", "string", "list<Reward>", "map<string,int64>", "shared_ptr<Reward>".
    static std::string GetTypeName4CodeFormat(const engine::ValueType& type);

private:
    static void* FieldAddress(const engine::TypeInfo* type, void* instance, std::string_view name,
                              const std::type_info& want);
};
