#pragma once
// The platform's JSON object model, reader and writer.
//
// JsonValue holds absent (null), a boolean, a number, a text, a list or an
// object whose members keep their insertion (document) order. The reader gives
// numbers without '.', 'e' or 'E' as 64-bit integers (unsigned when they only
// fit that way) and all others as doubles. The writer is compact and writes
// 32-bit floats and doubles in their shortest round-trip text.
//
// Any thread; values are plain data.
//
// Which JSON model serves what: nlohmann-json reads and writes every JSON text
// that has no exact form to keep (settings, server replies, tests, the
// engine's own files). This model exists only for the reflection mappers
// (app/JsonUtils, Serializer, Deserializer, YamlUtils and the registry's Any
// fields), whose text forms nlohmann cannot give: a float written apart from
// a double, the number and escape forms those mappers fix, and member order
// kept as read.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::vector<JsonMember>;

class JsonValue {
public:
    // The order matches the storage alternatives.
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, Double, String, Array, Object };

    JsonValue() = default;
    // Defined below JsonMember: a constructor needs the variant's destructor,
    // which needs the member type complete.
    JsonValue(std::nullptr_t);
    JsonValue(bool v);
    template <class I>
        requires(std::is_integral_v<I> && std::is_signed_v<I>)
    JsonValue(I v);
    template <class U>
        requires(std::is_integral_v<U> && std::is_unsigned_v<U> && !std::is_same_v<U, bool>)
    JsonValue(U v);
    JsonValue(float v);
    JsonValue(double v);
    JsonValue(std::string v);
    JsonValue(std::string_view v);
    JsonValue(const char* v);
    JsonValue(JsonArray v);
    JsonValue(JsonObject v);

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsObject() const { return kind() == Kind::Object; }
    bool IsInteger() const { return kind() == Kind::Int || kind() == Kind::UInt; }
    bool IsNumber() const { return kind() >= Kind::Int && kind() <= Kind::Double; }

    // Typed access; the kind must match (std::bad_variant_access otherwise).
    bool AsBool() const { return std::get<bool>(m_v); }
    int64_t AsInt() const { return std::get<int64_t>(m_v); }
    uint64_t AsUInt() const { return std::get<uint64_t>(m_v); }
    float AsFloat() const { return std::get<float>(m_v); }
    double AsDouble() const { return std::get<double>(m_v); }
    // Any number as a double.
    double NumberAsDouble() const;
    const std::string& AsString() const { return std::get<std::string>(m_v); }
    std::string& AsString() { return std::get<std::string>(m_v); }
    const JsonArray& AsArray() const { return std::get<JsonArray>(m_v); }
    JsonArray& AsArray() { return std::get<JsonArray>(m_v); }
    const JsonObject& AsObject() const { return std::get<JsonObject>(m_v); }
    JsonObject& AsObject() { return std::get<JsonObject>(m_v); }

    // The member of an object; null when this is no object or has no such key.
    const JsonValue* Find(std::string_view key) const;
    // Sets a member of an object (replacing an existing one in place).
    void Set(std::string key, JsonValue value);

    // A short name of the kind for messages: "null", "bool", "integer", ...
    static const char* KindName(Kind kind);

    bool operator==(const JsonValue& o) const;

private:
    std::variant<std::monostate, bool, int64_t, uint64_t, float, double, std::string, JsonArray, JsonObject> m_v;
};

struct JsonMember {
    std::string key;
    JsonValue value;
    bool operator==(const JsonMember& o) const { return key == o.key && value == o.value; }
};

template <class I>
    requires(std::is_integral_v<I> && std::is_signed_v<I>)
JsonValue::JsonValue(I v) : m_v(static_cast<int64_t>(v)) {}
template <class U>
    requires(std::is_integral_v<U> && std::is_unsigned_v<U> && !std::is_same_v<U, bool>)
JsonValue::JsonValue(U v) : m_v(static_cast<uint64_t>(v)) {}
inline JsonValue::JsonValue(std::nullptr_t) {}
inline JsonValue::JsonValue(bool v) : m_v(v) {}
inline JsonValue::JsonValue(float v) : m_v(v) {}
inline JsonValue::JsonValue(double v) : m_v(v) {}
inline JsonValue::JsonValue(std::string v) : m_v(std::move(v)) {}
inline JsonValue::JsonValue(std::string_view v) : m_v(std::string(v)) {}
inline JsonValue::JsonValue(const char* v) : m_v(std::string(v)) {}
inline JsonValue::JsonValue(JsonArray v) : m_v(std::move(v)) {}
inline JsonValue::JsonValue(JsonObject v) : m_v(std::move(v)) {}

class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Json {
public:
    // Nesting deeper than this is refused by the reader and the writers.
    static constexpr int kMaxDepth = 512;

    // Standard JSON. A repeated key keeps its first place and its last value.
    // With `bareWordsAsAbsent` (the lenient form) any bare word other than
    // true, false and null (such as undefined) reads as null, and raw control
    // characters inside texts are kept. Throws JsonParseError with the line and
    // column of the fault.
    static JsonValue Parse(std::string_view text, bool bareWordsAsAbsent = false);

    // Compact text: no whitespace; negative zero as "-0.0"; text escapes \" \\ \b \f \n \r \t, other
    // control characters as \u00xx, everything else (non-ASCII included) as is.
    static std::string Write(const JsonValue& value);
    static void Write(const JsonValue& value, std::string& out);
    // A quoted text with the escapes above.
    static void WriteString(std::string_view text, std::string& out);

    // Decimal text.
    static void AppendInteger(int64_t v, std::string& out);
    static void AppendInteger(uint64_t v, std::string& out);
    // Shortest round-trip text in the invariant form: fixed notation unless the
    // decimal exponent reaches max(digits, 15) (7 for floats) or falls below -4,
    // then "d.dddE+XX"; "NaN", "Infinity", "-Infinity".
    static void AppendDouble(double v, std::string& out);
    static void AppendFloat(float v, std::string& out);
    static std::string DoubleText(double v);
    static std::string FloatText(float v);
};

}  // namespace engine
