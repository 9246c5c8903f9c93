#pragma once
// Maps registered objects to JSON and back by their registered fields: the
// framework's mapper in this library's dialect (an enumeration as its number,
// a float in the shortest text of its double value, read failures logged as
// "Json:" + text + "\n" + error). Main thread (no state is kept).

#include <map>
#include <memory>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "app/JsonUtils.h"
#include "app/NotJsonSerializedAttribute.h"
#include "engine/TypeRegistry.h"

namespace SimpleNetManager {

// The mark that keeps a field out of the written JSON (still read).
using ::NotJsonSerializedAttribute;

class ReflectJsonUtils {
public:
    static const JsonDialect& Dialect();

    // The JSON text; "" for an absent value or on failure (logged).
    template <class T>
    static std::string ToJson(const T& data) {
        return JsonUtils::ToJson(engine::ValueTypeOf<T>(), &data, Dialect());
    }
    // A new object of the class, or null (logged) on failure.
    static engine::ObjectPtr FromJson(const engine::TypeInfo* type, std::string_view json);
    template <class T>
    static std::shared_ptr<T> FromJson(std::string_view json) {
        engine::ObjectPtr obj = FromJson(engine::TypeRegistry::Of<T>(), json);
        return obj.As<T>();
    }
    // Any registered value kind (lists, maps, plain values); nullopt on failure (logged).
    template <class T>
    static std::optional<T> FromJsonValue(std::string_view json) {
        T out{};
        if (!JsonUtils::TryFromJson(engine::ValueTypeOf<T>(), &out, json, Dialect())) return std::nullopt;
        return out;
    }

    // The finer entry points: one converter each. Empty text gives an empty
    // result; failures are logged as FromJson logs them.
    template <class T>
    static std::vector<T> JsonToList(std::string_view json) {
        if (IsBlank(json)) return {};
        return FromJsonValue<std::vector<T>>(json).value_or(std::vector<T>());
    }
    template <class T>
    static std::vector<T> JsonToArray(std::string_view json) {
        return JsonToList<T>(json);
    }
    template <class K, class V>
    static std::map<K, V> JsonToDictionary(std::string_view json) {
        if (IsBlank(json)) return {};
        return FromJsonValue<std::map<K, V>>(json).value_or(std::map<K, V>());
    }
    template <class T>
    static std::shared_ptr<T> JsonToClassOrStruct(std::string_view json) {
        if (IsBlank(json)) return nullptr;
        return FromJson<T>(json);
    }
    template <class T>
    static std::string ListToJson(const std::vector<T>& datas) {
        return ToJson(datas);
    }
    template <class T>
    static std::string ArrayToJson(const std::vector<T>& datas) {
        return ToJson(datas);
    }
    template <class M>
    static std::string DictionaryToJson(const M& data) {
        return ToJson(data);
    }
    template <class T>
    static std::string ClassOrStructToJson(const T& data) {
        return ToJson(data);
    }

private:
    static bool IsBlank(std::string_view json) {
        return json.find_first_not_of(" \t\r\n") == std::string_view::npos;
    }
};

}  // namespace SimpleNetManager
