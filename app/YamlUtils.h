#pragma once
// Objects to YAML text and back, and JSON text to YAML and back. Objects go
// through their JSON mapping (JsonUtils: registered fields, member name =
// field name), so a class maps to a YAML mapping of the same members.
//
// Writing: block style; a text that a reader would take for something else
// (null, a boolean, a number, the empty text, YAML 1.1 words such as "yes")
// is double-quoted, and so is any text that cannot stand plain.
// Reading: the first document only. Into a type (FromYaml), every scalar is a
// text that the field's type converts (plain "~", "null" and empty values are
// absent); as data (Yaml2Json), plain scalars resolve as YAML 1.2 core schema
// values (null, true/false, integers, floats) and quoted ones stay texts.
// Anchors and aliases are read as copies, up to a cap on the copied values.
//
// Failures (bad YAML, a value that does not map) throw std::runtime_error;
// nothing here catches them. Any thread (nothing is kept between calls).

#include <optional>
#include <string>
#include <string_view>

#include "app/JsonUtils.h"
#include "engine/Json.h"
#include "engine/TypeRegistry.h"

class YamlUtils {
public:
    // The YAML text of the value; absent when the value maps to nothing (a null pointer).
    template <class T>
    static std::optional<std::string> ToYaml(const T& value) {
        return ToYaml(engine::ValueTypeOf<T>(), &value);
    }
    static std::optional<std::string> ToYaml(const engine::ValueType& type, const void* value);

    // A T read from the YAML text; absent or empty text gives T{} without reading.
    template <class T>
    static T FromYaml(std::optional<std::string_view> yaml) {
        T out{};
        if (yaml && !yaml->empty()) FromYaml(engine::ValueTypeOf<T>(), &out, *yaml);
        return out;
    }
    // Fills `out` (of `type`) from non-empty YAML text; an absent document leaves it as it is.
    static void FromYaml(const engine::ValueType& type, void* out, std::string_view yaml);

    static std::string Json2Yaml(std::string_view json);
    // Compact JSON text.
    static std::string Yaml2Json(std::string_view yaml);

    // The model as YAML text.
    static std::string ModelToYaml(const engine::JsonValue& model);
    // The first document as a model; null for a text without documents.
    // `resolveScalars`: core schema values (else texts; plain nulls stay null).
    static engine::JsonValue ParseYaml(std::string_view yaml, bool resolveScalars);

    // Values copied from aliases (with their contents) beyond this are refused.
    static constexpr size_t kMaxAliasValues = 100'000;
};
