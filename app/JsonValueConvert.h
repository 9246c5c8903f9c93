#pragma once
// The standard conversions between parsed JSON values and plain field values
// (bool, integers, float, double, text, enumerations), shared by JsonUtils
// and Deserializer. Any thread.
//
// Integers are range-checked against the field's width (out of range is an
// error, never a wrap); a fractional number rounds half to even; texts parse
// as numbers or booleans ("true"/"false" in any letter case); booleans count
// as 1 and 0; absent (null) gives zero, false or the empty text.

#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/TypeRegistry.h"

class JsonValueConvert {
public:
    // True for Bool, Int, UInt, Float, Double, String and Enum.
    static bool IsPlain(const engine::ValueType& type);

    // Writes `value` into `out`, a plain field of `type`. Arrays and objects
    // convert only to text, and only with `structuredAsText` (as compact JSON).
    // Throws std::runtime_error naming what failed.
    static void ToPlain(const engine::JsonValue& value, const engine::ValueType& type, void* out,
                        bool structuredAsText);

    // The text form of a value: texts as they are, integers in decimal, other
    // numbers in their round-trip text, booleans "True" or "False", null empty.
    static std::string TextForm(const engine::JsonValue& value, bool structuredAsText);

    // An enumeration value from its name, names joined by "," (or'ed), or a
    // number text. Throws std::runtime_error.
    static int64_t ParseEnum(const engine::ValueType& type, std::string_view text);
    // The value's name, or its number as text when it has none.
    static std::string EnumText(const engine::ValueType& type, int64_t value);
};
