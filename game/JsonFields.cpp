#include "game/JsonFields.h"

namespace JsonFields {

void Fail(const std::string& path, std::string_view expected, const nlohmann::json& value) {
    const std::string found = value.type_name();
    throw JsonFieldError("field " + path + ": expected " + std::string(expected) + ", found " + found);
}

void ReadValue(const nlohmann::json& value, bool& out, const std::string& path) {
    if (!value.is_boolean()) Fail(path, "true or false", value);
    out = value.get<bool>();
}

void ReadValue(const nlohmann::json& value, std::string& out, const std::string& path) {
    if (value.is_null()) return;
    if (!value.is_string()) Fail(path, "a string", value);
    out = value.get<std::string>();
}

nlohmann::json Parse(std::string_view text, const std::string& what) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JsonFieldError(what + ": not JSON (" + e.what() + ")");
    }
}

}  // namespace JsonFields
