#include "app/ParseTool.h"

#include <charconv>
#include <cctype>

#include "app/TextSplit.h"
#include "engine/Log.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Surrounding white space is allowed around numbers and booleans, as the
// platform's own parsers allow it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The length check also keeps b[i] in bounds. The casts to unsigned char are needed because
// std::tolower is undefined for negative char values, which bytes of non-ASCII text can be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}


// Matches these exact spellings without trimming: "nULL" or " null" counts as ordinary array text,
// whereas GetString accepts "null" in any letter case.
bool IsNullArrayWord(std::string_view s) {
    return s.empty() || s == "null" || s == "Null" || s == "NULL" || s == "None";
}

// Being noreturn lets the vector and colour parsers end in a catch block without a return value.
// The cause's text is appended, so the log shows which component failed.
[[noreturn]] void ThrowVectorError(const char* prefix, std::string_view value, const std::exception& cause) {
    throw std::runtime_error(std::string(prefix) + std::string(value) + "\n" + engine::ExceptionFullText(cause));
}

// The first `n` of the ","-separated components; further ones are ignored.
std::vector<float> Components(std::string_view value, size_t n) {
    // Components past the first n are not even parsed: "1,2,x" with n = 2 gives 1 and 2. With too
    // few, the throw comes before any parts[i] is read. GetFloat trims, so "1, 2" works too.
    std::vector<std::string_view> parts = SplitText(value, ',');
    if (parts.size() < n)
        throw std::out_of_range("index out of range: " + std::to_string(parts.size()) + " components, " +
                                std::to_string(n) + " needed");
    std::vector<float> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(ParseTool::GetFloat(parts[i]));
    return out;
}

ArrayItem ZeroItem(ArrayElementType element) {
    switch (element) {
        case ArrayElementType::Int: return ArrayItem{int32_t{0}};
        case ArrayElementType::Float: return ArrayItem{0.0f};
        case ArrayElementType::Bool: return ArrayItem{false};
        case ArrayElementType::Vector2: return ArrayItem{engine::Vector2{}};
        case ArrayElementType::Vector3: return ArrayItem{engine::Vector3{}};
        default: return ArrayItem{};
    }
}

}  // namespace

const std::vector<std::string> ParseTool::c_NullStringArray;

// ---- scalars

std::optional<std::string> ParseTool::GetString(std::optional<std::string_view> value) {
    // Empty text is not absent: it comes back as an empty string. The text is not trimmed, so "
    // null " is kept as it stands.
    if (!value || EqualsIgnoreCase(*value, "null")) return std::nullopt;
    return std::string(*value);
}

// Takes one optional sign, then digits up to the end of the trimmed text. The magnitude is parsed
// unsigned and the sign applied last, because the negative range reaches one further than the
// positive one.
int32_t ParseTool::GetInt(std::string_view value) {
    std::string_view s = Trim(value);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // With the sign already removed, a digit must follow, which refuses "+-5", "--5" and a lone
    // "-".
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front())))
        throw std::invalid_argument("not an integer: ->" + std::string(value) + "<-");
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // "-2147483648" passes because its magnitude equals the negative limit, while "2147483648" is
    // refused. A number too long even for 64 bits arrives here as result_out_of_range.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && magnitude > (negative ? 2147483648ull : 2147483647ull)))
        throw std::invalid_argument("integer out of the 32-bit range: ->" + std::string(value) + "<-");
    // from_chars stops at the first character it can't use, so "12a" parses as 12 with ptr short
    // of the end. This check turns that into an error.
    if (ec != std::errc() || ptr != s.data() + s.size())
        throw std::invalid_argument("not an integer: ->" + std::string(value) + "<-");
    // Negating in 64 bits matters for magnitude 2147483648, which doesn't fit a positive int32_t.
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
}

// Same steps as GetInt, with an exponent allowed: "1e-5" is accepted. The sign is taken off by
// hand because from_chars doesn't accept a leading "+".
float ParseTool::GetFloat(std::string_view value) {
    std::string_view s = Trim(value);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Decimal forms only: no "inf", "nan" or hexadecimal.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.'))
        throw std::invalid_argument("not a float: ->" + std::string(value) + "<-");
    float v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        throw std::invalid_argument("float out of range: ->" + std::string(value) + "<-");
    // Catches a lone ".", which passes the first-character check, and trailing text: "0x10" stops
    // after the 0 and is refused.
    if (ec != std::errc() || ptr != s.data() + s.size())
        throw std::invalid_argument("not a float: ->" + std::string(value) + "<-");
    return negative ? -v : v;
}

// Only the two words count, in any letter case; "1", "0" and empty text throw.
bool ParseTool::GetBool(std::string_view value) {
    std::string_view s = Trim(value);
    if (EqualsIgnoreCase(s, "true")) return true;
    if (EqualsIgnoreCase(s, "false")) return false;
    throw std::invalid_argument("not a boolean: ->" + std::string(value) + "<-");
}

// ---- fixed arrays

std::vector<std::string> ParseTool::String2StringArray(std::optional<std::string_view> value) {
    // The caller gets its own copy of the shared empty list and may change it freely.
    if (!value || IsNullArrayWord(*value)) return c_NullStringArray;
    std::vector<std::string> out;
    for (std::string_view piece : SplitText(*value, '|')) out.emplace_back(piece);
    return out;
}

std::vector<int32_t> ParseTool::String2IntArray(std::optional<std::string_view> value) {
    std::vector<int32_t> out;
    // Only absent or empty text gives an empty list here. "null" goes on to GetInt and throws,
    // unlike in the float, bool and vector arrays, which go through String2StringArray.
    if (!value || value->empty()) return out;
    for (std::string_view piece : SplitText(*value, '|')) out.push_back(GetInt(piece));
    return out;
}

std::vector<float> ParseTool::String2FloatArray(std::optional<std::string_view> value) {
    std::vector<float> out;
    for (const std::string& piece : String2StringArray(value)) out.push_back(GetFloat(piece));
    return out;
}

std::vector<bool> ParseTool::String2BoolArray(std::optional<std::string_view> value) {
    std::vector<bool> out;
    for (const std::string& piece : String2StringArray(value)) out.push_back(GetBool(piece));
    return out;
}

// Every failure below, whether too few components or a bad number, leaves as a std::runtime_error
// that quotes the whole value.
engine::Vector2 ParseTool::String2Vector2(std::string_view value) {
    try {
        auto c = Components(value, 2);
        return {c[0], c[1]};
    } catch (const std::exception& e) {
        ThrowVectorError("ParseVector2: Don't convert value to Vector2 value:", value, e);
    }
}

engine::Vector3 ParseTool::String2Vector3(std::string_view value) {
    try {
        auto c = Components(value, 3);
        return {c[0], c[1], c[2]};
    } catch (const std::exception& e) {
        ThrowVectorError("ParseVector3: Don't convert value to Vector3 value:", value, e);
    }
}

engine::Color ParseTool::String2Color(std::string_view value) {
    try {
        // The count decides whether alpha is read: "1,0,0" becomes opaque with alpha 1,
        // "1,0,0,0.5" keeps 0.5. Fewer than three still asks for three, so that Components throws.
        size_t count = SplitText(value, ',').size();
        auto c = Components(value, count >= 4 ? 4 : 3);
        return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
    } catch (const std::exception& e) {
        ThrowVectorError("ParseColor: Don't convert value to Color value:", value, e);
    }
}

// The two separators nest: "1,2|3,4" is cut at "|" into "1,2" and "3,4", and each piece is then
// cut at ",".
std::vector<engine::Vector2> ParseTool::String2Vector2Array(std::optional<std::string_view> value) {
    std::vector<engine::Vector2> out;
    for (const std::string& piece : String2StringArray(value)) out.push_back(String2Vector2(piece));
    return out;
}

std::vector<engine::Vector3> ParseTool::String2Vector3Array(std::optional<std::string_view> value) {
    std::vector<engine::Vector3> out;
    for (const std::string& piece : String2StringArray(value)) out.push_back(String2Vector3(piece));
    return out;
}

// ---- nested arrays

ArrayElementType ParseTool::ConfigFieldValueType2ArrayElementType(FieldType type) {
    switch (type) {
        case FieldType::StringArray: return ArrayElementType::String;
        case FieldType::IntArray: return ArrayElementType::Int;
        case FieldType::FloatArray: return ArrayElementType::Float;
        case FieldType::BoolArray: return ArrayElementType::Bool;
        case FieldType::Vector2Array: return ArrayElementType::Vector2;
        case FieldType::Vector3Array: return ArrayElementType::Vector3;
        default: return ArrayElementType::None;
    }
}

ArrayObject ParseTool::String2Array(FieldType type, std::optional<std::string_view> value,
                                    const std::vector<char>& arraySplitFormat) {
    std::string_view text;
    // Absent text and "null" leave text empty, which yields an array with its type set and no
    // items.
    if (value && !EqualsIgnoreCase(*value, "null")) text = *value;
    std::vector<char> separators;
    separators.reserve(arraySplitFormat.size() + 1);
    // "|" must come first, because the level number is used directly as the index into this list.
    // With ';' as the one extra separator the depth is 2, so "1;2|3" of an IntArray becomes
    // [[1,2],[3]].
    separators.push_back('|');
    separators.insert(separators.end(), arraySplitFormat.begin(), arraySplitFormat.end());
    return CreateInterleavedArray(text, ConfigFieldValueType2ArrayElementType(type),
                                  static_cast<int>(separators.size()), separators, 0);
}

// Builds one level and calls itself for the next. The rank falls as the level rises: at depth 2,
// level 0 makes rank 2 and level 1 makes rank 1. An empty piece above the last level becomes an
// empty sub-array.
ArrayObject ParseTool::CreateInterleavedArray(std::string_view value, ArrayElementType element, int depth,
                                              const std::vector<char>& separators, int level) {
    ArrayObject array;
    array.type = CreateInterleavedType(element, depth - level);
    if (value.empty()) return array;
    // at() throws if depth exceeds the number of separators. String2Array passes the list's size
    // as depth, so its calls stay in range.
    std::vector<std::string_view> pieces = SplitText(value, separators.at(static_cast<size_t>(level)));
    array.items.reserve(pieces.size());
    bool last = level >= depth - 1;
    for (std::string_view piece : pieces) {
        if (!last) {
            array.items.push_back(ArrayItem{CreateInterleavedArray(piece, element, depth, separators, level + 1)});
            continue;
        }
        // The try covers one element at a time, so "1|x|3" of ints logs once and gives 1, 0, 3.
        try {
            array.items.push_back(String2SingleObject(element, piece));
        } catch (const std::exception& e) {
            engine::Debug::LogError(TypeName(array.type) + " instance.Length:" + std::to_string(pieces.size()) +
                                    " childValue.GetType():" + TypeName(element) + "\n" +
                                    engine::ExceptionFullText(e));
            array.items.push_back(ZeroItem(element));
        }
    }
    return array;
}

// Malformed numbers, booleans and vectors throw from here, and the caller decides what replaces
// them. A string element reading "null" becomes an absent item.
ArrayItem ParseTool::String2SingleObject(ArrayElementType element, std::string_view value) {
    switch (element) {
        case ArrayElementType::Int: return ArrayItem{GetInt(value)};
        case ArrayElementType::Float: return ArrayItem{GetFloat(value)};
        case ArrayElementType::Bool: return ArrayItem{GetBool(value)};
        case ArrayElementType::String: {
            auto s = GetString(value);
            return s ? ArrayItem{std::move(*s)} : ArrayItem{};
        }
        case ArrayElementType::Vector2: return ArrayItem{String2Vector2(value)};
        case ArrayElementType::Vector3: return ArrayItem{String2Vector3(value)};
        default:
            engine::Debug::LogError("不支持的数据类型：" + TypeName(element) + " value:" + std::string(value));
            return ArrayItem{};
    }
}

std::string ParseTool::ArrayObject2String(const ArrayObject* array, const std::vector<char>& arraySplitFormat) {
    if (!array) return "null";
    std::vector<char> separators;
    // Must build the same list as String2Array, with "|" at index 0, or text written here would
    // not read back with the same nesting.
    separators.reserve(arraySplitFormat.size() + 1);
    separators.push_back('|');
    separators.insert(separators.end(), arraySplitFormat.begin(), arraySplitFormat.end());
    return Array2String(*array, separators, 0);
}

// Writes one level and recurses for sub-arrays. If the nesting is deeper than the separator list,
// at() throws before anything is written, so that sub-array logs and becomes empty text while the
// outer levels carry on.
std::string ParseTool::Array2String(const ArrayObject& array, const std::vector<char>& separators, int level) {
    std::string out;
    try {
        char sep = separators.at(static_cast<size_t>(level));
        bool first = true;
        for (const ArrayItem& item : array.items) {
            // An absent item takes no place in the text: 1, absent, 3 is written as "1|3".
            if (std::holds_alternative<std::monostate>(item.value)) continue;
            // A flag is used instead of testing whether out is empty, since the first item may
            // itself be empty text: "" and "a" must give "|a".
            if (!first) out += sep;
            first = false;
            if (const auto* sub = std::get_if<ArrayObject>(&item.value))
                out += Array2String(*sub, separators, level + 1);
            else
                out += SingleData2String(item);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError("charTagIndex:" + std::to_string(level) + " arraySplitFormat:" +
                                std::to_string(separators.size()) + " value:" + TypeName(array.type) + "\n" +
                                engine::ExceptionFullText(e));
    }
    return out;
}

// ---- text forms

std::string ParseTool::SingleData2String(const ArrayItem& item) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return std::string();
            } else if constexpr (std::is_same_v<V, ArrayObject>) {
                // A sub-array yields its type name, not its contents; Array2String handles
                // sub-arrays itself before it calls this function.
                return TypeName(v.type);
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else {
                // The remaining types each match an overload exactly, so this doesn't call itself
                // again.
                return SingleData2String(v);
            }
        },
        item.value);
}

std::string ParseTool::SingleData2String(engine::Vector2 v) { return FloatToString(v.x) + "," + FloatToString(v.y); }

std::string ParseTool::SingleData2String(engine::Vector3 v) {
    return FloatToString(v.x) + "," + FloatToString(v.y) + "," + FloatToString(v.z);
}

std::string ParseTool::SingleData2String(engine::Color c) {
    return FloatToString(c.r) + "," + FloatToString(c.g) + "," + FloatToString(c.b) + "," + FloatToString(c.a);
}

std::string ParseTool::FloatToString(float v) {
    char buf[32];
    // Seven digits keep 0.1f as "0.1", but don't always restore the same float: 16777216 is
    // written as "1.677722E+07", which reads back as 16777220. The longest result fits well within
    // the 32 bytes.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    if (ec != std::errc()) return "0";
    std::string out(buf, ptr);
    for (char& c : out)
        if (c == 'e') c = 'E';
    // These words are output only; GetFloat refuses them because they don't start with a digit or
    // a dot.
    if (out == "inf") return "Infinity";
    if (out == "-inf") return "-Infinity";
    if (out == "nan" || out == "-nan") return "NaN";
    return out;
}

std::string ParseTool::TypeName(ArrayElementType element) {
    switch (element) {
        case ArrayElementType::String: return "string";
        case ArrayElementType::Int: return "int";
        case ArrayElementType::Float: return "float";
        case ArrayElementType::Bool: return "bool";
        case ArrayElementType::Vector2: return "Vector2";
        case ArrayElementType::Vector3: return "Vector3";
        default: return "null";
    }
}

// Rank 2 over Int gives "int[][]".
std::string ParseTool::TypeName(const ArrayType& type) {
    std::string out = TypeName(type.element);
    for (int i = 0; i < type.rank; ++i) out += "[]";
    return out;
}
