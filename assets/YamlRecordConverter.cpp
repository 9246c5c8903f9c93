/*
 * Bridges the record converter interface to YamlUtils, turning the two cases without text, empty
 * input and no output, into ordinary results.
 */
#include "assets/YamlRecordConverter.h"

#include "app/YamlUtils.h"

bool YamlRecordConverter::String2Object(const engine::ValueType& type, void* out, std::string_view text) const {
    if (!text.empty()) YamlUtils::FromYaml(type, out, text);
    return true;
}

std::string YamlRecordConverter::Object2String(const engine::ValueType& type, const void* value) const {
    return YamlUtils::ToYaml(type, value).value_or(std::string());
}
