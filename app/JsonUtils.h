#pragma once
// Maps registered objects to and from standard compact JSON through the
// platform's JSON model (engine::JsonValue). Main thread (any thread works:
// nothing is kept between calls).
//
// Writing: the registered fields of the object's own class, inherited first,
// member name = field name; fields marked NotJsonSerializedAttribute and absent
// values (null pointers) are left out, and so are absent list elements and map
// entries with an absent value. Enumerations are written as their value name.
// Reading: each member in document order sets the field of that name
// (converted to its type); unknown members are ignored; a pointer field gets a
// new object of the declared class (type hints are not read here); an absent
// member resets the field; a member that is not an array gives an empty list
// and one that is not an object an empty map.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

// What differs between the JSON texts of the mappers that share this one: the
// default is this utility's own form.
struct JsonDialect {
    bool enumAsNumber = false;       // an enumeration as its number, not its name
    bool floatAsDouble = false;      // a float in the shortest text of its double value
    const char* readErrorPrefix = "json:";  // read failures: prefix + json + "\n" + error
};

class JsonUtils {
public:
    // The JSON text of the value; the empty text when it maps to nothing (a
    // null pointer) or on failure, which is logged as an error.
    template <class T>
    static std::string ToJson(const T& value) {
        return ToJson(engine::ValueTypeOf<T>(), &value);
    }
    static std::string ToJson(const engine::ValueType& type, const void* value);
    static std::string ToJson(const engine::ValueType& type, const void* value, const JsonDialect& dialect);

    // A T read from the JSON text; T{} on failure, logged as "json:" + json +
    // "\n" + the error.
    template <class T>
    static T FromJson(std::string_view json) {
        T out{};
        if (!TryFromJson(out, json)) return T{};
        return out;
    }
    // Reads into `out` and returns true; on failure logs as FromJson does,
    // leaves `out` unchanged and returns false.
    template <class T>
    static bool TryFromJson(T& out, std::string_view json) {
        T tmp{};
        if (!TryFromJson(engine::ValueTypeOf<T>(), &tmp, json)) return false;
        out = std::move(tmp);
        return true;
    }
    static bool TryFromJson(const engine::ValueType& type, void* out, std::string_view json);
    static bool TryFromJson(const engine::ValueType& type, void* out, std::string_view json,
                            const JsonDialect& dialect);
    // A new object of the class; empty on failure (logged as above) or for "null".
    static engine::ObjectPtr FromJson(const engine::TypeInfo* type, std::string_view json);
    static engine::ObjectPtr FromJson(const engine::TypeInfo* type, std::string_view json,
                                      const JsonDialect& dialect);

    // Empty or blank text gives an empty list; other failures throw.
    template <class T>
    static std::vector<T> JsonToList(std::string_view json) {
        std::vector<T> out;
        if (!IsBlank(json)) ChangeJsonDataToObjectByType(engine::ValueTypeOf<std::vector<T>>(), Parse(json), &out);
        return out;
    }
    // Empty or blank text (or "null") gives null; other failures throw.
    template <class T>
    static std::shared_ptr<T> JsonToClassOrStruct(std::string_view json) {
        std::shared_ptr<T> out;
        if (!IsBlank(json)) ChangeJsonDataToObjectByType(engine::ValueTypeOf<std::shared_ptr<T>>(), Parse(json), &out);
        return out;
    }

    // The model of a value; nullopt when it maps to nothing. Throws on failure.
    template <class T>
    static std::optional<engine::JsonValue> ChangeObjectToJsonObject(const T& value) {
        return ChangeObjectToJsonObject(engine::ValueTypeOf<T>(), &value);
    }
    static std::optional<engine::JsonValue> ChangeObjectToJsonObject(const engine::ValueType& type, const void* value);
    static std::optional<engine::JsonValue> ChangeObjectToJsonObject(const engine::ValueType& type, const void* value,
                                                                     const JsonDialect& dialect);

    // Fills `out` (of `type`) from the model. Returns false when the result is
    // absent (null data, or an object that could not be created), leaving `out`
    // as it was. Throws on failure with the conversion's message.
    static bool ChangeJsonDataToObjectByType(const engine::ValueType& type, const engine::JsonValue& data, void* out);
    template <class T>
    static T ChangeJsonDataToObjectByType(const engine::JsonValue& data) {
        T out{};
        ChangeJsonDataToObjectByType(engine::ValueTypeOf<T>(), data, &out);
        return out;
    }

    // Plain value types stay as they are in the model.
    static bool IsSupportBaseValueParseJson(const engine::ValueType& type);
    static bool CheckHaveNotJsonSerializedAttribute(const engine::FieldInfo& field);

    // The platform reader (standard JSON); throws engine::JsonParseError.
    static engine::JsonValue Parse(std::string_view json);

private:
    static bool IsBlank(std::string_view json);
};
