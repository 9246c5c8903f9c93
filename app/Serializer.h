#pragma once
// A JSON writer of its own that walks registered objects directly. Peers and
// stored files read its output, so the form is exact:
//
// - an absent value (null pointer, null JsonValue) as the bare word undefined;
//   a field holding one is left out, a list element or map value is not;
// - texts with the escapes \" \\ \b \t \n \f \r, printable ASCII as is and
//   every other UTF-16 unit as \u and four lowercase hex digits;
// - integers in decimal, float and double in their shortest round-trip text,
//   enumerations as their quoted name, booleans true and false;
// - objects: the registered fields of the object's own class, inherited first;
//   maps as objects of their entries; lists as arrays;
// - with includeTypeInfoForDerivedTypes, an object whose class has a
//   registered base starts with "$dotNetType": full name + ", museum";
// - with prettyPrint, members and elements on their own lines, two spaces of
//   indentation per level and a space after each ":".
//
// includePrivateFields is accepted for its callers; only public fields are
// registered. One instance per Serialize call; failures throw
// std::runtime_error. Any thread.

#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/TypeRegistry.h"

class Serializer {
public:
    // The identity of our code module in type hints.
    static constexpr std::string_view kModuleName = "museum";

    template <class T>
    static std::string Serialize(const T& value, bool includeTypeInfoForDerivedTypes = false, bool prettyPrint = false,
                                 bool includePrivateFields = false) {
        return Serialize(engine::ValueTypeOf<T>(), &value, includeTypeInfoForDerivedTypes, prettyPrint,
                         includePrivateFields);
    }
    static std::string Serialize(const engine::ValueType& type, const void* value, bool includeTypeInfoForDerivedTypes,
                                 bool prettyPrint, bool includePrivateFields);

    Serializer(bool includeTypeInfoForDerivedTypes, bool prettyPrint, bool includePrivateFields);

    void SerializeValue(const engine::ValueType& type, const void* value);
    void SerializeString(std::string_view text);
    // The text built so far.
    const std::string& GetJson() const { return m_builder; }

private:
    void SerializeObject(engine::ObjectRef object, const engine::ValueType& declared);
    void SerializeArray(const engine::ValueType& type, const void* value);
    void SerializeDictionary(const engine::ValueType& type, const void* value);
    void SerializeAny(const engine::JsonValue& value);
    void BeginBlock(char open);
    void EndBlock(char close);
    void Member(bool& first);

    void Indent();
    void Outdent();
    void AddIndent();
    void AddLine();
    void AddSpace();

    std::string m_builder;
    bool m_includeTypeInfoForDerivedTypes;
    bool m_prettyPrint;
    [[maybe_unused]] bool m_includePrivateFields;
    std::string m_prefix;
    int m_depth = 0;
};
