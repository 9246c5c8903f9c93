/*
 * Turns one parsed JSON value into one plain field value, checked against the field's type.
 * ToPlain picks the route by the target kind: integers pass through WholeFrom and a range check,
 * floating kinds through DoubleFrom, booleans through BoolFrom, text through TextForm, and
 * enumerations through ParseEnum or the integer route. The setter runs after the conversion has
 * succeeded, so a conversion error leaves the field as it was. The functions keep no state between
 * calls.
 */
#include "app/JsonValueConvert.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

using engine::JsonValue;
using engine::ValueKind;
using engine::ValueType;

namespace {

using Kind = JsonValue::Kind;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

[[noreturn]] void CannotConvert(const JsonValue& value, const ValueType& type, const std::string& why = {}) {
    std::string msg = "cannot convert a JSON " + std::string(JsonValue::KindName(value.kind())) + " to " + type.Name();
    if (!why.empty()) msg += ": " + why;
    throw std::runtime_error(msg);
}

[[noreturn]] void OutOfRange(const std::string& text, const ValueType& type) {
    throw std::runtime_error("value " + text + " is out of the range of " + type.Name());
}

// A whole number from a JSON value, as a signed or unsigned 64-bit number.
struct Whole {
    // Sign and magnitude are kept apart because no single 64-bit type holds both
    // -9223372036854775808 and 18446744073709551615. `text` is the input as error messages show it
    // and stays empty for null and booleans.
    bool negative = false;
    uint64_t magnitude = 0;
    std::string text;
};

Whole WholeFrom(const JsonValue& value, const ValueType& type) {
    Whole w;
    switch (value.kind()) {
        case Kind::Null: return w;
        case Kind::Bool: w.magnitude = value.AsBool() ? 1 : 0; return w;
        case Kind::Int: {
            int64_t i = value.AsInt();
            w.negative = i < 0;
            // Unsigned subtraction avoids negating the smallest int64_t, which would overflow: -5
            // gives 5, and -9223372036854775808 gives 9223372036854775808.
            w.magnitude = w.negative ? uint64_t(0) - uint64_t(i) : uint64_t(i);
            w.text = std::to_string(i);
            return w;
        }
        case Kind::UInt: w.magnitude = value.AsUInt(); w.text = std::to_string(w.magnitude); return w;
        case Kind::Float:
        case Kind::Double: {
            double d = value.NumberAsDouble();
            w.text = engine::Json::DoubleText(d);
            if (!std::isfinite(d)) OutOfRange(w.text, type);
            // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4, and -0.4 becomes a
            // zero that does not count as negative. The range test has to come before the casts,
            // as converting a double outside the target's range is undefined. Its upper bound, 2
            // to the power 64, is itself refused, while the lower one, minus 2 to the power 63, is
            // accepted.
            double r = std::nearbyint(d);  // half to even
            if (r < -9223372036854775808.0 || r >= 18446744073709551616.0) OutOfRange(w.text, type);
            w.negative = r < 0;
            w.magnitude = w.negative ? uint64_t(-r) : uint64_t(r);
            return w;
        }
        case Kind::String: {
            std::string_view s = Trim(value.AsString());
            w.text = "\"" + value.AsString() + "\"";
            std::string_view digits = s;
            if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
                w.negative = digits.front() == '-';
                digits.remove_prefix(1);
            }
            // from_chars reads no sign into an unsigned number, so the sign was taken off above.
            // The rest must be digits to the end: "12.5" is refused, although the JSON number 12.5
            // rounds to 12.
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), w.magnitude);
            // Digits that overflow are still consumed, so "99999999999999999999" passes this test
            // and is reported below as out of range, not as malformed.
            if (digits.empty() || r.ptr != digits.data() + digits.size()) {
                if (r.ec == std::errc::result_out_of_range) OutOfRange(w.text, type);
                CannotConvert(value, type, "the text " + w.text + " is not a whole number");
            }
            if (r.ec != std::errc()) OutOfRange(w.text, type);
            if (w.magnitude == 0) w.negative = false;
            return w;
        }
        default: CannotConvert(value, type);
    }
}

// Needs min at or below 0 and max at or above 0. With a range of -128 to 127, a negative magnitude
// of 128 passes and comes back as -128, while 129 negative or 128 positive is out of range. The
// unsigned subtraction gives the right limit even when min is the smallest int64_t.
int64_t SignedIn(const Whole& w, int64_t min, int64_t max, const ValueType& type) {
    if (w.negative) {
        if (w.magnitude > uint64_t(0) - uint64_t(min)) OutOfRange(w.text, type);
        return int64_t(uint64_t(0) - w.magnitude);
    }
    if (w.magnitude > uint64_t(max)) OutOfRange(w.text, type);
    return int64_t(w.magnitude);
}

double DoubleFrom(const JsonValue& value, const ValueType& type) {
    switch (value.kind()) {
        case Kind::Null: return 0;
        case Kind::Bool: return value.AsBool() ? 1 : 0;
        case Kind::Int:
        case Kind::UInt:
        case Kind::Float:
        case Kind::Double: return value.NumberAsDouble();
        case Kind::String: {
            std::string_view s = Trim(value.AsString());
            if (s == "NaN") return std::nan("");
            if (s == "Infinity") return INFINITY;
            if (s == "-Infinity") return -INFINITY;
            std::string_view body = s;
            // from_chars does not accept a leading plus sign, so it is dropped first. Text left
            // over after the number is refused, and so is a number too large for a double, such as
            // "1e999".
            if (!body.empty() && body.front() == '+') body.remove_prefix(1);
            double d = 0;
            auto r = std::from_chars(body.data(), body.data() + body.size(), d);
            if (body.empty() || r.ptr != body.data() + body.size() || r.ec != std::errc())
                CannotConvert(value, type, "the text \"" + value.AsString() + "\" is not a number");
            return d;
        }
        default: CannotConvert(value, type);
    }
}

// Numbers count as true when they are not 0, but text has to be one of the two words: "1" is
// refused while the number 1 is true.
bool BoolFrom(const JsonValue& value, const ValueType& type) {
    switch (value.kind()) {
        case Kind::Null: return false;
        case Kind::Bool: return value.AsBool();
        case Kind::Int: return value.AsInt() != 0;
        case Kind::UInt: return value.AsUInt() != 0;
        case Kind::Float:
        case Kind::Double: return value.NumberAsDouble() != 0;
        case Kind::String: {
            std::string_view s = Trim(value.AsString());
            if (EqualsNoCase(s, "true")) return true;
            if (EqualsNoCase(s, "false")) return false;
            CannotConvert(value, type, "the text \"" + value.AsString() + "\" is not true or false");
        }
        default: CannotConvert(value, type);
    }
}

}  // namespace

// JsonUtils::FromModel sends the kinds accepted here to ToPlain, so the two switches must agree: a
// kind added here without a case there would end in std::logic_error.
bool JsonValueConvert::IsPlain(const ValueType& type) {
    switch (type.kind) {
        case ValueKind::Bool:
        case ValueKind::Int:
        case ValueKind::UInt:
        case ValueKind::Float:
        case ValueKind::Double:
        case ValueKind::String:
        case ValueKind::Enum: return true;
        default: return false;
    }
}

std::string JsonValueConvert::TextForm(const JsonValue& value, bool structuredAsText) {
    switch (value.kind()) {
        case Kind::Null: return {};
        case Kind::Bool: return value.AsBool() ? "True" : "False";
        case Kind::Int: return std::to_string(value.AsInt());
        case Kind::UInt: return std::to_string(value.AsUInt());
        case Kind::Float: return engine::Json::FloatText(value.AsFloat());
        case Kind::Double: return engine::Json::DoubleText(value.AsDouble());
        case Kind::String: return value.AsString();
        default:
            if (!structuredAsText) CannotConvert(value, engine::ValueTypeOf<std::string>());
            return engine::Json::Write(value);
    }
}

// Splits at commas and joins the parts with a bitwise or: for names worth 1 and 4, "A, B" gives 5.
// Each part is trimmed and range-checked by itself, and one unknown part fails the whole text.
int64_t JsonValueConvert::ParseEnum(const ValueType& type, std::string_view text) {
    const engine::EnumInfo* info = type.Enum();
    if (!info) throw std::runtime_error("enumeration " + type.Name() + " is not registered");
    text = Trim(text);
    int64_t result = 0;
    bool any = false;
    while (true) {
        size_t comma = text.find(',');
        std::string_view part = Trim(text.substr(0, comma));
        auto v = engine::TypeRegistry::EnumParse(type.target, part);
        // A part is tried as written first; the retry lets "+3" be read like "3".
        if (!v && !part.empty() && part.front() == '+') v = engine::TypeRegistry::EnumParse(type.target, part.substr(1));
        if (!v) throw std::runtime_error("\"" + std::string(part) + "\" is not a value of " + info->name);
        if (*v < type.minInt || *v > type.maxInt) OutOfRange(std::string(part), type);
        result |= *v;
        any = true;
        if (comma == std::string_view::npos) break;
        text = text.substr(comma + 1);
    }
    if (!any) throw std::runtime_error("empty text is not a value of " + info->name);
    return result;
}

std::string JsonValueConvert::EnumText(const ValueType& type, int64_t value) {
    return engine::TypeRegistry::EnumName(type.target, value);
}

// JsonUtils handles null before it calls this, so the zero, false and empty-text results for null
// do not arise on that path.
void JsonValueConvert::ToPlain(const JsonValue& value, const ValueType& type, void* out, bool structuredAsText) {
    switch (type.kind) {
        case ValueKind::Bool: type.setBool(out, BoolFrom(value, type)); return;
        case ValueKind::Int: type.setInt(out, SignedIn(WholeFrom(value, type), type.minInt, type.maxInt, type)); return;
        case ValueKind::UInt: {
            Whole w = WholeFrom(value, type);
            // -1 is refused here, while -0.4 has already rounded to 0 and passes.
            if ((w.negative && w.magnitude != 0) || w.magnitude > type.maxUInt) OutOfRange(w.text, type);
            type.setUInt(out, w.magnitude);
            return;
        }
        case ValueKind::Float:
        case ValueKind::Double: type.setDouble(out, DoubleFrom(value, type)); return;
        case ValueKind::String: type.setString(out, TextForm(value, structuredAsText)); return;
        case ValueKind::Enum: {
            if (value.kind() == Kind::String) {
                type.setInt(out, ParseEnum(type, value.AsString()));
                return;
            }
            if (!type.Enum()) throw std::runtime_error("enumeration " + type.Name() + " is not registered");
            // Null is refused although WholeFrom would read it as 0. A number need not belong to a
            // named value: it has to fit the enumeration's range, and 2.5 is rounded to 2 as for
            // integers.
            if (value.IsNull() || !value.IsNumber()) CannotConvert(value, type);
            type.setInt(out, SignedIn(WholeFrom(value, type), type.minInt, type.maxInt, type));
            return;
        }
        default: throw std::logic_error("JsonValueConvert::ToPlain on " + type.Name());
    }
}
