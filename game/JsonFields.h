#pragma once
// Strict reading of server JSON into record and message fields.
//
// A present key must hold a value of the field's type: int32/int64/uint32/byte
// take integers inside their range, bool takes true or false, text a string,
// a list an array, a record an object. A missing key leaves the field as it
// is. Null is accepted where the field may be absent (std::optional lists and
// records: absent) and for texts (left as they are); elsewhere it is a misfit.
// Keys that match no field are ignored. A misfit throws JsonFieldError naming
// the field path and the JSON type found (never the value: replies are not
// logged). Any thread (nothing is kept).

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class JsonFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace JsonFields {

// A record type: has void ReadJson(const nlohmann::json& object, const std::string& path).
template <class T>
concept Record = requires(T t, const nlohmann::json& j, const std::string& p) { t.ReadJson(j, p); };

[[noreturn]] void Fail(const std::string& path, std::string_view expected, const nlohmann::json& value);

// Integers of any width, range-checked.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void ReadValue(const nlohmann::json& value, T& out, const std::string& path) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) Fail(path, "an integer in range", value);
        out = static_cast<T>(v);
        return;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                Fail(path, "an integer in range", value);
        } else {
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                Fail(path, "an integer in range", value);
        }
        out = static_cast<T>(v);
        return;
    }
    Fail(path, "an integer", value);
}

void ReadValue(const nlohmann::json& value, bool& out, const std::string& path);
// A null text stays as it is.
void ReadValue(const nlohmann::json& value, std::string& out, const std::string& path);

template <Record T>
void ReadValue(const nlohmann::json& value, T& out, const std::string& path) {
    if (!value.is_object()) Fail(path, "an object", value);
    T fresh{};
    fresh.ReadJson(value, path);
    out = std::move(fresh);
}

template <class T>
void ReadValue(const nlohmann::json& value, std::vector<T>& out, const std::string& path) {
    if (!value.is_array()) Fail(path, "an array", value);
    std::vector<T> items;
    items.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        T item{};
        ReadValue(value[i], item, path + "[" + std::to_string(i) + "]");
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

// Null or a value.
template <class T>
void ReadValue(const nlohmann::json& value, std::optional<T>& out, const std::string& path) {
    if (value.is_null()) {
        out.reset();
        return;
    }
    T v{};
    ReadValue(value, v, path);
    out = std::move(v);
}

// An integer or bool that fits `out`, stored without building a path; false
// (and `out` untouched) for anything else.
template <class T>
bool TryReadScalar(const nlohmann::json& value, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) return false;
        out = value.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_unsigned()) {
            const auto v = value.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(v);
            return true;
        }
        if (!value.is_number_integer()) return false;
        const auto v = value.get<int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                return false;
        } else {
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return false;
        }
        out = static_cast<T>(v);
        return true;
    } else {
        return false;
    }
}

// One JSON object's members by key: a parsed object's (any other value has
// none), or the flat list that ParseMembers fills without building the object.
class Members {
public:
    Members() = default;
    // A view of `object`, which must outlive this.
    explicit Members(const nlohmann::json& object) : m_object(&object) {}

    // The value under `key`, or null. A key given twice reads as its last
    // value, as in a parsed object.
    const nlohmann::json* Find(std::string_view key) const {
        if (m_object) {
            if (!m_object->is_object()) return nullptr;
            auto it = m_object->find(key);
            return it == m_object->end() ? nullptr : &*it;
        }
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (it->first == key) return &it->second;
        return nullptr;
    }

    // Empties the list and drops the view; the list keeps its storage.
    void Clear() {
        m_object = nullptr;
        m_items.clear();
    }

private:
    friend class MembersParser;
    const nlohmann::json* m_object = nullptr;
    std::vector<std::pair<std::string, nlohmann::json>> m_items;
};

// Reads the member `key` into `out` when it is present. The field path is
// built only when the value is not a fitting scalar.
template <class T>
void Read(const Members& object, const char* key, T& out, std::string_view path) {
    const nlohmann::json* value = object.Find(key);
    if (!value) return;
    if (TryReadScalar(*value, out)) return;
    ReadValue(*value, out, path.empty() ? std::string(key) : std::string(path) + "." + key);
}

// Reads object[key] into `out` when the key is present, as above.
template <class T>
void Read(const nlohmann::json& object, const char* key, T& out, std::string_view path) {
    Read(Members(object), key, out, path);
}

// Parses a JSON text into `out` (cleared first) when its top level is an
// object: a member's value is kept as it is parsed, objects and arrays inside
// it included, and no object is built for the top level. False, with `out`
// empty, for a text whose top level is another value; a syntax error throws
// JsonFieldError as Parse does.
bool ParseMembers(std::string_view text, Members& out, const std::string& what);

// Parses a JSON text; a syntax error throws JsonFieldError.
nlohmann::json Parse(std::string_view text, const std::string& what);

// A JSON text holding a list of records (the "_json" fields). Empty or blank
// text gives an empty list; anything else that does not fit throws.
template <class T>
std::vector<T> ParseList(std::string_view text, const std::string& what) {
    std::vector<T> out;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return out;
    ReadValue(Parse(text, what), out, what);
    return out;
}

}  // namespace JsonFields
