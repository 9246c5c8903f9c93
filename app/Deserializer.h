#pragma once
// Reads JSON text (the lenient form of the platform reader: a bare word such
// as undefined reads as absent) into registered types.
//
// Objects fill the registered fields of the class, inherited first, from the
// members of the same name; other members are ignored. The class comes from
// the declared type, from a creator registered for it, or from a
// "$dotNetType" member, which may only name a registered class derived from
// the declared one (the same class for a value held by value); anything else
// is refused. Absent members give zero, false or the empty text for plain
// fields and a null pointer for pointer fields; for an enumeration, list, map
// or class with fields they are an error.
//
// Failures (bad JSON, an array where an object belongs and the reverse, a
// refused type hint, a class without a default constructor, a failing
// creator) throw std::runtime_error. Main thread (any thread works: a
// Deserializer keeps only its creators).

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/TypeRegistry.h"

class Deserializer {
public:
    class CustomCreator {
    public:
        virtual ~CustomCreator() = default;
        // A new object for the object map `src` (of TypeToCreate or a class
        // derived from it), or an empty one to make it the usual way.
        virtual engine::ObjectPtr Create(const engine::JsonValue& src, const engine::JsonValue* parentSrc) = 0;
        virtual const engine::TypeInfo* TypeToCreate() = 0;
    };

    explicit Deserializer(bool includePrivateFields = false);

    template <class T>
    T Deserialize(std::string_view json) {
        return Deserialize<T>(Parse(json));
    }
    template <class T>
    T Deserialize(const char* json) {
        return Deserialize<T>(Parse(json));
    }
    template <class T>
    T Deserialize(const std::string& json) {
        return Deserialize<T>(Parse(json));
    }
    template <class T>
    T Deserialize(const engine::JsonValue& parsed) {
        T out{};
        ConvertToType(parsed, engine::ValueTypeOf<T>(), &out, nullptr);
        return out;
    }
    // A new object of the class (or of the class its "$dotNetType" names).
    engine::ObjectPtr Deserialize(const engine::TypeInfo* type, std::string_view json);
    engine::ObjectPtr Deserialize(std::string_view typeName, std::string_view json);

    // Writes `value` converted to `type` into `out`; `src` is the enclosing
    // object map (null at the top).
    void ConvertToType(const engine::JsonValue& value, const engine::ValueType& type, void* out,
                       const engine::JsonValue* src);

    // Stores the creator under its TypeToCreate, replacing an earlier one.
    void RegisterCreator(std::shared_ptr<CustomCreator> creator);

    // The class of a full or plain name; a ", module" suffix is ignored. Null when unknown.
    static const engine::TypeInfo* GetTypeByString(std::string_view name);

    // The lenient reader.
    static engine::JsonValue Parse(std::string_view json);

private:
    // A new object of `declared` or a class derived from it for the map `src`.
    engine::ObjectPtr DeserializeO(const engine::TypeInfo* declared, const engine::JsonValue& src,
                                   const engine::JsonValue* parentSrc, bool exactClass);
    void DeserializeIt(engine::ObjectRef dest, const engine::JsonValue& src);
    const engine::TypeInfo* HintedType(const engine::TypeInfo* declared, const engine::JsonValue& src,
                                       bool exactClass) const;

    std::map<const engine::TypeInfo*, std::shared_ptr<CustomCreator>> m_creators;
    [[maybe_unused]] bool m_includePrivateFields;
    int m_depth = 0;
};
