/*
 * Registers the names and numbers of two enumerations and looks them up in both directions through
 * the registry. The pairs repeat the values in the header, so both lists have to change together.
 */
#include "app/FieldType.h"

#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_ENUM(FieldType, {{"String", 0},
                                 {"Bool", 1},
                                 {"Int", 2},
                                 {"Float", 3},
                                 {"Vector2", 4},
                                 {"Vector3", 5},
                                 {"Color", 6},
                                 {"Enum", 7},
                                 {"StringArray", 8},
                                 {"IntArray", 9},
                                 {"FloatArray", 10},
                                 {"BoolArray", 11},
                                 {"Vector2Array", 12},
                                 {"Vector3Array", 13}});

MUSEUM_REGISTER_ENUM(DataFieldAssetType,
                     {{"Data", 0}, {"LocalizedLanguage", 1}, {"ObjectTemplate", 2}, {"TableKey", 3}, {"Texture", 4}});

std::string EnumValueName(std::type_index type, int64_t value) {
    return engine::TypeRegistry::EnumName(type, value);
}

std::optional<int64_t> EnumValueByName(std::type_index type, std::string_view name) {
    const engine::EnumInfo* info = engine::TypeRegistry::FindEnum(type);
    // An unregistered enumeration gives the same empty result as an unknown name.
    if (!info) return std::nullopt;
    // Compares whole texts: for FieldType "Int" gives 2, while "int" and "2" give nothing.
    for (const auto& [n, v] : info->values)
        if (n == name) return v;
    return std::nullopt;
}
