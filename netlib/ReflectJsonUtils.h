#pragma once
// Maps registered objects to JSON and back by their registered fields: the
// framework's mapper in this library's dialect (an enumeration as its number,
// a float in the shortest text of its double value, read failures logged as
// "Json:" + text + "\n" + error). Main thread (no state is kept).

#include <memory>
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
};

}  // namespace SimpleNetManager
