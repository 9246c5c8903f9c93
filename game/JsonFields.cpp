#include "game/JsonFields.h"

#include "engine/ScopeGuard.h"

#include <exception>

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

namespace {
[[noreturn]] void FailSyntax(const std::string& what, const nlohmann::json::exception& e) {
    throw JsonFieldError(what + ": not JSON (" + e.what() + ")");
}
}  // namespace

nlohmann::json Parse(std::string_view text, const std::string& what) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        FailSyntax(what, e);
    }
}

// The parser's event handler for ParseMembers. Inside a member's value it
// builds the value as the library's own parse does (a key given twice in an
// object keeps its last value); a top level that is not an object is only
// checked for syntax.
class MembersParser {
public:
    MembersParser(Members& out, const std::string& what) : m_out(out), m_what(what) {}

    bool IsObject() const { return m_isObject; }

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(nlohmann::json::number_integer_t v) { return Value(v); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return Value(v); }
    bool number_float(nlohmann::json::number_float_t v, const std::string&) { return Value(v); }
    bool string(std::string& v) { return Value(v); }
    bool binary(nlohmann::json::binary_t& v) { return Value(v); }

    bool start_object(std::size_t) {
        if (m_depth++ == 0) {
            m_isObject = true;
            return true;
        }
        return Open(nlohmann::json::value_t::object);
    }
    bool key(std::string& k) {
        if (!m_isObject) return true;
        if (m_open.empty()) {
            m_out.m_items.emplace_back(k, nullptr);
            m_slot = &m_out.m_items.back().second;
        } else {
            m_slot = &(*m_open.back())[k];
        }
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) {
        if (m_depth++ == 0) return true;
        return Open(nlohmann::json::value_t::array);
    }
    bool end_array() { return Close(); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        FailSyntax(m_what, e);
    }

private:
    // Where the next value goes: the member or object slot its key named, or
    // the end of the open array.
    nlohmann::json* Place(nlohmann::json&& v) {
        if (!m_open.empty() && m_open.back()->is_array()) return &m_open.back()->emplace_back(std::move(v));
        *m_slot = std::move(v);
        return m_slot;
    }
    template <class V>
    bool Value(V&& v) {
        if (m_isObject && m_depth > 0) Place(nlohmann::json(std::forward<V>(v)));
        return true;
    }
    bool Open(nlohmann::json::value_t type) {
        if (m_isObject) m_open.push_back(Place(nlohmann::json(type)));
        return true;
    }
    bool Close() {
        --m_depth;
        if (m_isObject && !m_open.empty()) m_open.pop_back();
        return true;
    }

    Members& m_out;
    const std::string& m_what;
    int m_depth = 0;
    bool m_isObject = false;
    nlohmann::json* m_slot = nullptr;
    std::vector<nlohmann::json*> m_open;  // the objects and arrays open inside a member's value
};

bool ParseMembers(std::string_view text, Members& out, const std::string& what) {
    out.Clear();
    MembersParser parser(out, what);
    // A parse that throws leaves nothing half-filled.
    engine::ScopeGuard clearOnThrow([&out] { out.Clear(); });
    nlohmann::json::sax_parse(text, &parser);
    clearOnThrow.Dismiss();
    if (!parser.IsObject()) out.Clear();
    return parser.IsObject();
}

}  // namespace JsonFields
