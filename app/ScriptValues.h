#pragma once
// Value snapshots through the reflection registry: BaseValue is one named
// value as JSON text with its type name; ClassValue is a snapshot of an
// object's registered public fields, written back into an object of the
// same class. Type names: "Boolean", "Int32", "UInt64", "Single", "Double",
// "String", an enumeration's or class's registered name, "Object"; generic
// kinds are the definition and its arguments joined by "|" ("List|Int32",
// "Dictionary|String|Int32"). Failures are logged; nothing throws.
// Main thread only.

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "app/JsonUtils.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

// The type name of a registered value type, as above.
std::string ValueTypeName(const engine::ValueType& type);

class BaseValue {
public:
    std::string name;
    std::string typeName;
    bool isGeneric = false;
    std::string value;
    std::any cacheObje;

    BaseValue() = default;
    template <class T>
    BaseValue(const std::string& vName, const T& vValue) {
        SetValue(vName, vValue);
    }

    template <class T>
    void SetValue(const std::string& vName, const T& vValue) {
        name = vName;
        SetValue(vValue);
    }
    template <class T>
    void SetValue(const T& vValue) {
        const engine::ValueType& type = engine::ValueTypeOf<T>();
        cacheObje = vValue;
        isGeneric = type.kind == engine::ValueKind::List || type.kind == engine::ValueKind::Map;
        typeName = ValueTypeName(type);
        value = JsonUtils::ToJson(vValue);
    }
    // Sets from a field's type and address (ClassValue).
    void SetValue(const std::string& vName, const engine::ValueType& type, const void* address);

    // The value as a T: none when no type is recorded, or when the JSON is
    // empty and T is not text; the live value when one is kept; else the JSON
    // read as a T, kept as the live value.
    template <class T>
    std::optional<T> GetValue() {
        if (typeName.empty()) return std::nullopt;
        if (value.empty() && !std::is_same_v<T, std::string>) return std::nullopt;
        if (const T* live = std::any_cast<T>(&cacheObje)) return *live;
        T out{};
        if (!ReadInto(engine::ValueTypeOf<T>(), &out)) return std::nullopt;
        cacheObje = out;
        return out;
    }
    // Reads the JSON into a value of `type` at `address`; false (logged) on failure.
    bool ReadInto(const engine::ValueType& type, void* address) const;

    bool EqualTo(const BaseValue* other) const {
        return other && other->typeName == typeName && other->value == value;
    }
};

class ClassValue {
public:
    std::string ScriptName;
    std::vector<BaseValue> fieldValues;
    // C++ classes register fields only; kept for the record's shape.
    std::vector<BaseValue> propertyValues;
    bool isDeclaredOnly = true;

    ClassValue() = default;
    template <class T>
    explicit ClassValue(const T& object, bool declaredOnly = true) : isDeclaredOnly(declaredOnly) {
        SetValue(engine::TypeRegistry::RefOf(object));
    }

    void SetValue(engine::ObjectRef object);
    // Writes the values into `classObj` (or a new object of ScriptName) and returns it.
    engine::ObjectPtr GetValue(engine::ObjectPtr classObj = {}) const;
};
