#pragma once
// The grammar of table and configuration cell values, both ways: numbers,
// booleans, vectors, colours, "|"-separated arrays and nested arrays whose
// extra separators come from the column's type cell.
//
// Parsers raise std::invalid_argument for malformed numbers and booleans and
// std::runtime_error with the vector and colour messages; only the nested
// array builder and writer log per-element failures and carry on.
// "Absent" text is std::nullopt. Main thread only (the array log lines).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "app/FieldType.h"
#include "engine/Math.h"

// Element type of a nested array; None for column types that are not arrays.
enum class ArrayElementType { None, String, Int, Float, Bool, Vector2, Vector3 };

// "array of" applied `rank` times to `element`.
struct ArrayType {
    ArrayElementType element = ArrayElementType::None;
    int rank = 1;
    bool operator==(const ArrayType&) const = default;
};

struct ArrayItem;

// A nested array: its type and its items (elements at rank 1, sub-arrays
// above). Produced by ParseTool::String2Array.
struct ArrayObject {
    ArrayType type;
    std::vector<ArrayItem> items;

    size_t size() const;  // defined below ArrayItem (clang needs it complete)

    // The array as std::vector<T>; T is std::vector<...> for each level below.
    // Absent elements become T{}; an element of another type raises
    // std::runtime_error.
    template <class T>
    std::vector<T> As() const;
};

// One item: absent, an element value, or a sub-array.
struct ArrayItem {
    std::variant<std::monostate, int32_t, float, bool, std::string, engine::Vector2, engine::Vector3, ArrayObject> value;
};

inline size_t ArrayObject::size() const { return items.size(); }

class ParseTool {
public:
    // The empty list String2StringArray gives for its empty cases.
    static const std::vector<std::string> c_NullStringArray;

    // The text; absent for absent text and "null" in any letter case.
    static std::optional<std::string> GetString(std::optional<std::string_view> value);
    static int32_t GetInt(std::string_view value);
    static float GetFloat(std::string_view value);
    static bool GetBool(std::string_view value);

    static std::vector<std::string> String2StringArray(std::optional<std::string_view> value);
    static std::vector<int32_t> String2IntArray(std::optional<std::string_view> value);
    static std::vector<float> String2FloatArray(std::optional<std::string_view> value);
    static std::vector<bool> String2BoolArray(std::optional<std::string_view> value);

    static engine::Vector2 String2Vector2(std::string_view value);
    static engine::Vector3 String2Vector3(std::string_view value);
    static engine::Color String2Color(std::string_view value);
    static std::vector<engine::Vector2> String2Vector2Array(std::optional<std::string_view> value);
    static std::vector<engine::Vector3> String2Vector3Array(std::optional<std::string_view> value);

    // ---- nested arrays
    // The cell as a nested array of depth 1 + separators.size(): "|" cuts the
    // outer level, then each column separator in turn.
    static ArrayObject String2Array(FieldType type, std::optional<std::string_view> value,
                                    const std::vector<char>& arraySplitFormat);
    static ArrayElementType ConfigFieldValueType2ArrayElementType(FieldType type);
    static ArrayType CreateInterleavedType(ArrayElementType element, int rank) { return ArrayType{element, rank}; }
    // One level (`level`) of a nested array of `depth` levels over `separators`
    // ("|" included).
    static ArrayObject CreateInterleavedArray(std::string_view value, ArrayElementType element, int depth,
                                              const std::vector<char>& separators, int level);
    // One element; unsupported element types log and give an absent item.
    static ArrayItem String2SingleObject(ArrayElementType element, std::string_view value);

    // The cell text of a nested array; "null" for an absent one.
    static std::string ArrayObject2String(const ArrayObject* array, const std::vector<char>& arraySplitFormat);
    static std::string Array2String(const ArrayObject& array, const std::vector<char>& separators, int level);

    // ---- text forms of values
    static std::string SingleData2String(const ArrayItem& item);
    static std::string SingleData2String(engine::Vector2 v);
    static std::string SingleData2String(engine::Vector3 v);
    static std::string SingleData2String(engine::Color c);
    static std::string SingleData2String(bool v) { return v ? "True" : "False"; }
    static std::string SingleData2String(int32_t v) { return std::to_string(v); }
    static std::string SingleData2String(float v) { return FloatToString(v); }
    static std::string SingleData2String(std::string_view v) { return std::string(v); }

    // Decimal text of a float with at most seven significant digits ("0.1",
    // "1E-05", "1.234568E+07").
    static std::string FloatToString(float v);

    // Type names used in log lines ("int", "int[][]").
    static std::string TypeName(ArrayElementType element);
    static std::string TypeName(const ArrayType& type);
};

// ---- ArrayObject::As

namespace parse_detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
    using Element = U;
};
}  // namespace parse_detail

template <class T>
std::vector<T> ArrayObject::As() const {
    std::vector<T> out;
    out.reserve(items.size());
    for (const ArrayItem& item : items) {
        if (std::holds_alternative<std::monostate>(item.value)) {
            out.push_back(T{});
            continue;
        }
        if constexpr (parse_detail::IsVector<T>::value) {
            const auto* sub = std::get_if<ArrayObject>(&item.value);
            if (!sub) throw std::runtime_error("ArrayObject cast error: an element of " + ParseTool::TypeName(type) +
                                               " is not an array");
            out.push_back(sub->template As<typename parse_detail::IsVector<T>::Element>());
        } else {
            const auto* v = std::get_if<T>(&item.value);
            if (!v) throw std::runtime_error("ArrayObject cast error: the elements of " + ParseTool::TypeName(type) +
                                             " are not of the requested type");
            out.push_back(*v);
        }
    }
    return out;
}
