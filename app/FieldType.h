#pragma once
// Value types of table columns, configuration values and record cells, and
// the descriptive kind of a table column. Both are registered with the type
// registry under these names; the names are part of the table text format.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

enum class FieldType {
    String = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    Vector2 = 4,
    Vector3 = 5,
    Color = 6,
    Enum = 7,
    StringArray = 8,
    IntArray = 9,
    FloatArray = 10,
    BoolArray = 11,
    Vector2Array = 12,
    Vector3Array = 13,
};

// What a column holds; kept for tools and written back, never acted on.
enum class DataFieldAssetType {
    Data = 0,
    LocalizedLanguage = 1,
    ObjectTemplate = 2,
    TableKey = 3,
    Texture = 4,
};

// The registered name of a value of E (its number when it has none).
std::string EnumValueName(std::type_index type, int64_t value);
template <class E>
std::string EnumValueName(E value) {
    return EnumValueName(std::type_index(typeid(E)), static_cast<int64_t>(value));
}

// The value of the registered enumeration `type` whose name is exactly `name`
// (case-sensitive; numbers are not names). Nothing when there is none.
std::optional<int64_t> EnumValueByName(std::type_index type, std::string_view name);
template <class E>
std::optional<E> EnumValueByName(std::string_view name) {
    auto v = EnumValueByName(std::type_index(typeid(E)), name);
    if (!v) return std::nullopt;
    return static_cast<E>(*v);
}
