#pragma once
// Small text helpers of the SDK layer: value names, strict parses and the
// short fingerprint that log lines show in place of a secret value.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TypeRegistry.h"

namespace sdktext {

inline std::string BoolText(bool b) { return b ? "True" : "False"; }

template <class E>
std::string Name(E value) {
    return engine::TypeRegistry::EnumName(value);
}

// The value of that exact name; throws std::invalid_argument otherwise.
template <class E>
E ParseEnum(std::string_view text) {
    auto v = engine::TypeRegistry::EnumParse<E>(text);
    if (!v) throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found.");
    return *v;
}

// "true" or "false" in any letter case; throws std::invalid_argument otherwise.
bool ParseBool(std::string_view text);
// A decimal number; throws std::invalid_argument otherwise.
float ParseFloat(std::string_view text);
int ParseInt(std::string_view text);

// The shortest round-trip decimal text of a float ("6", "0.999").
std::string FloatText(float value);

// The parts of `text` split at `sep` (empty parts kept).
std::vector<std::string> Split(std::string_view text, char sep);

// A short, stable fingerprint of a secret value for log lines: "#" and eight
// hex digits, or "#-" for the empty text. The value itself is never logged.
std::string Fingerprint(std::string_view secret);

}  // namespace sdktext
