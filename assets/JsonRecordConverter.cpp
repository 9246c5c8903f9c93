/*
 * Forwards both record conversions to JsonUtils, passing the value as an untyped pointer that its
 * ValueType describes.
 */
#include "assets/JsonRecordConverter.h"

#include "app/JsonUtils.h"

bool JsonRecordConverter::String2Object(const engine::ValueType& type, void* out, std::string_view text) const {
    return JsonUtils::TryFromJson(type, out, text);
}

std::string JsonRecordConverter::Object2String(const engine::ValueType& type, const void* value) const {
    return JsonUtils::ToJson(type, value);
}
