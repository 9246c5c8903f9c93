/*
 * Converts between JsonValue models and YAML text, with yaml-cpp as emitter and parser. On the way
 * out, Emit walks the model recursively and quotes a string when ResolvePlain, the function that
 * also types scalars on reading, would not give it back as a text. On the way in, the parser sends
 * events to ModelBuilder, which keeps a stack of open containers and attaches each finished value
 * to its parent. The typed entry points add a JsonUtils step between object and model.
 */
#include "app/YamlUtils.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <yaml-cpp/anchor.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

using engine::JsonValue;

namespace {

using Kind = JsonValue::Kind;

// ---- plain scalar resolution (YAML 1.2 core schema)

bool AllDigits(std::string_view s, int base) {
    // An empty run is no number, which rejects a lone sign and an exponent without digits such as
    // "1e".
    if (s.empty()) return false;
    for (char c : s) {
        bool ok = base == 8    ? (c >= '0' && c <= '7')
                  : base == 16 ? ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                               : (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool IsNullWord(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool IsFloatText(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t intStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    bool intDigits = i > intStart;
    bool fracDigits = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        size_t fracStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        fracDigits = i > fracStart;
    }
    // A digit is needed on at least one side of the point: "5." and ".5" pass, "." and "-.e3" do
    // not.
    if (!intDigits && !fracDigits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // The exponent digits must run to the end of the text: "1e-5" passes, "1e5x" does not.
        if (!AllDigits(s.substr(i), 10)) return false;
        return true;
    }
    return i == s.size();
}

// The value a plain scalar stands for; a text when it is none of the others.
JsonValue ResolvePlain(const std::string& s) {
    if (IsNullWord(s)) return JsonValue();
    if (s == "true" || s == "True" || s == "TRUE") return JsonValue(true);
    if (s == "false" || s == "False" || s == "FALSE") return JsonValue(false);
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    int base = 10;
    // The prefix is looked for in s itself, not after the sign, so "0x1F" gives 31 and "0o17"
    // gives 15, while "-0x1F" stays a text. A bare "0x" is too short and stays a text too.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'x')) {
        base = s[1] == 'o' ? 8 : 16;
        body = std::string_view(s).substr(2);
        negative = false;
    }
    if (AllDigits(body, base)) {
        uint64_t magnitude = 0;
        auto r = std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
        // The digits are already checked, so the conversion can fail only because the number
        // exceeds 64 bits.
        if (r.ec == std::errc()) {
            if (!negative) {
                // The unsigned kind is used only for values above INT64_MAX; smaller ones are
                // signed integers.
                if (magnitude <= uint64_t(INT64_MAX)) return JsonValue(int64_t(magnitude));
                return JsonValue(magnitude);
            }
            // The limit is one above INT64_MAX because the lowest int64 is -9223372036854775808.
            // Subtracting from an unsigned zero wraps without overflow: for "-5" it gives 2^64 -
            // 5, which the cast turns into -5.
            if (magnitude <= uint64_t(INT64_MAX) + 1) return JsonValue(int64_t(uint64_t(0) - magnitude));
        }
        // Reached when the number fits neither integer type. A decimal becomes a double, possibly
        // rounded; an octal or hexadecimal one stays a text.
        if (base == 10) return JsonValue(std::strtod(s.c_str(), nullptr));
        return JsonValue(s);
    }
    if (IsFloatText(s)) return JsonValue(std::strtod(s.c_str(), nullptr));
    if (s == ".inf" || s == ".Inf" || s == ".INF" || s == "+.inf" || s == "+.Inf" || s == "+.INF")
        return JsonValue(INFINITY);
    if (s == "-.inf" || s == "-.Inf" || s == "-.INF") return JsonValue(-INFINITY);
    if (s == ".nan" || s == ".NaN" || s == ".NAN") return JsonValue(std::nan(""));
    return JsonValue(s);
}

// Texts that must be quoted to read back as the same text, here or in a YAML 1.1 reader.
bool NeedsQuotes(const std::string& s) {
    static const char* const k11Words[] = {"y", "Y", "yes", "Yes", "YES", "n", "N", "no", "No", "NO",
                                           "on", "On", "ON", "off", "Off", "OFF"};
    for (const char* w : k11Words)
        if (s == w) return true;
    // A reader turns a carriage return into a line break or drops it.
    if (s.find('\r') != std::string::npos) return true;
    // Asking the reader's own rules keeps both directions in step: "12", "null" and the empty text
    // resolve to something other than a string, so they are quoted. A change to ResolvePlain
    // changes the writer as well.
    return !ResolvePlain(s).IsString();
}

// ---- writing

void EmitText(YAML::Emitter& out, const std::string& s) {
    if (NeedsQuotes(s))
        out << YAML::DoubleQuoted << s;
    else
        out << s;
}

std::string NumberText(const JsonValue& v) {
    switch (v.kind()) {
        case Kind::Int: return std::to_string(v.AsInt());
        case Kind::UInt: return std::to_string(v.AsUInt());
        default: break;
    }
    double d = v.NumberAsDouble();
    // NaN and the infinities are written in the spellings that ResolvePlain reads back.
    if (std::isnan(d)) return ".nan";
    if (std::isinf(d)) return d > 0 ? ".inf" : "-.inf";
    // A float has its own formatter because widening it exposes extra digits: 0.1f as a double is
    // 0.10000000149...
    return v.kind() == Kind::Float ? engine::Json::FloatText(v.AsFloat()) : engine::Json::DoubleText(d);
}

void Emit(YAML::Emitter& out, const JsonValue& v, int depth) {
    // The root has depth 0. The limit bounds the recursion, so an overly deep model throws instead
    // of exhausting the call stack.
    if (depth > engine::Json::kMaxDepth) throw std::runtime_error("YAML writer: nesting too deep");
    switch (v.kind()) {
        case Kind::Null: out << YAML::Null; break;
        // Booleans and numbers bypass EmitText, which would quote them and so make them strings
        // for a reader.
        case Kind::Bool: out << (v.AsBool() ? "true" : "false"); break;
        case Kind::Int:
        case Kind::UInt:
        case Kind::Float:
        case Kind::Double: out << NumberText(v); break;
        case Kind::String: EmitText(out, v.AsString()); break;
        case Kind::Array:
            out << YAML::BeginSeq;
            for (const JsonValue& e : v.AsArray()) Emit(out, e, depth + 1);
            out << YAML::EndSeq;
            break;
        case Kind::Object:
            out << YAML::BeginMap;
            for (const auto& m : v.AsObject()) {
                out << YAML::Key;
                // Keys follow the same quoting rule as values, so a key such as "12" or "no" stays
                // a text.
                EmitText(out, m.key);
                out << YAML::Value;
                Emit(out, m.value, depth + 1);
            }
            out << YAML::EndMap;
            break;
    }
}

// ---- reading: parser events straight into the model

size_t CountValues(const JsonValue& v) {
    // A container counts as one value plus its contents; mapping keys are not counted. {a: 1, b:
    // [2, 3]} gives 1 + 1 + 3 = 5.
    size_t n = 1;
    if (v.IsArray())
        for (const JsonValue& e : v.AsArray()) n += CountValues(e);
    else if (v.IsObject())
        for (const auto& m : v.AsObject()) n += CountValues(m.value);
    return n;
}

// Builds one model from parser events. m_stack holds the containers still open, outermost first.
// Scalars, aliases and closed containers all pass through Add, which attaches them to the top
// frame, or makes them the root when no frame is open.
class ModelBuilder : public YAML::EventHandler {
public:
    explicit ModelBuilder(bool resolve) : m_resolve(resolve) {}

    // Tells a document whose value is null from a text in which no value was found.
    bool done = false;
    JsonValue root;

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { Add(JsonValue(), anchor, mark, ""); }
    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        auto it = m_anchors.find(anchor);
        // An anchor is stored only once its value is complete, so an alias inside its own
        // container, as in "&a [*a]", is refused here and no cycle can arise.
        if (it == m_anchors.end()) Fail(mark, "alias to an unknown or unfinished anchor");
        // The running total is checked before the copy is added. An anchor on [1, 2] counts 3, so
        // three aliases to it add 9. Copies inside an anchored container are part of its count, so
        // nested aliases cannot slip under the cap.
        m_aliasValues += it->second.second;
        if (m_aliasValues > YamlUtils::kMaxAliasValues) Fail(mark, "aliases expand to too many values");
        std::string keyText = it->second.first.IsString() ? it->second.first.AsString() : "";
        // The copy is added without an anchor, since an alias defines none.
        Add(it->second.first, YAML::NullAnchor, mark, keyText);
    }
    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& value) override {
        // "?" marks a plain scalar; "!" a quoted one; others carry an explicit tag.
        bool plain = tag == "?";
        JsonValue v = plain && m_resolve ? ResolvePlain(value) : JsonValue(value);
        // Even with resolving off, a plain null word becomes null; a quoted "null" or "" stays a
        // text.
        if (plain && !m_resolve && IsNullWord(value)) v = JsonValue();
        Add(std::move(v), anchor, mark, value);
    }
    void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        Open(JsonValue(engine::JsonArray{}), anchor, mark);
    }
    void OnSequenceEnd() override { Close(); }
    void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        Open(JsonValue(engine::JsonObject{}), anchor, mark);
    }
    void OnMapEnd() override { Close(); }

private:
    struct Frame {
        JsonValue value;
        YAML::anchor_t anchor;
        YAML::Mark mark;
        // Optional rather than an empty string, because the empty text can itself be a key.
        std::optional<std::string> key;  // mappings: the key waiting for its value
    };

    [[noreturn]] static void Fail(const YAML::Mark& mark, const std::string& what) {
        // yaml-cpp marks count lines and columns from 0, while the message counts from 1.
        throw std::runtime_error("YAML error at line " + std::to_string(mark.line + 1) + ", column " +
                                 std::to_string(mark.column + 1) + ": " + what);
    }

    void Open(JsonValue container, YAML::anchor_t anchor, const YAML::Mark& mark) {
        // Refuses a container in key position before any of its contents are read. An alias to a
        // container does not come this way and is caught in Add.
        if (!m_stack.empty() && m_stack.back().value.IsObject() && !m_stack.back().key)
            Fail(mark, "a mapping key must be a scalar");
        if (int(m_stack.size()) >= engine::Json::kMaxDepth) Fail(mark, "nesting too deep");
        m_stack.push_back({std::move(container), anchor, mark, std::nullopt});
    }
    void Close() {
        // The frame must leave the stack before Add runs, so that the container lands in its
        // parent, or becomes the root, rather than being added to itself.
        Frame f = std::move(m_stack.back());
        m_stack.pop_back();
        Add(std::move(f.value), f.anchor, f.mark, "");
    }
    // A finished value: the key or value of the open mapping, an element of
    // the open sequence, or the document.
    void Add(JsonValue v, YAML::anchor_t anchor, const YAML::Mark& mark, const std::string& text) {
        // Must come before v is moved away below. The size is stored with the copy so that aliases
        // need not count it again.
        if (anchor != YAML::NullAnchor) m_anchors[anchor] = {v, CountValues(v)};
        if (m_stack.empty()) {
            root = std::move(v);
            done = true;
            return;
        }
        Frame& top = m_stack.back();
        if (top.value.IsArray()) {
            top.value.AsArray().push_back(std::move(v));
        } else if (!top.key) {
            if (v.IsArray() || v.IsObject()) Fail(mark, "a mapping key must be a scalar");
            top.key = text;
        } else {
            top.value.Set(std::move(*top.key), std::move(v));
            // Moving the text out leaves the optional set, so without this reset the next key
            // would be taken for a value.
            top.key.reset();
        }
    }

    bool m_resolve;
    std::vector<Frame> m_stack;
    std::map<YAML::anchor_t, std::pair<JsonValue, size_t>> m_anchors;
    size_t m_aliasValues = 0;
};

}  // namespace

std::string YamlUtils::ModelToYaml(const JsonValue& model) {
    YAML::Emitter out;
    Emit(out, model, 0);
    // The emitter records an error instead of throwing, so its state is checked before the text is
    // used.
    if (!out.good()) throw std::runtime_error("YAML writer: " + out.GetLastError());
    return out.c_str();
}

JsonValue YamlUtils::ParseYaml(std::string_view yaml, bool resolveScalars) {
    std::istringstream in{std::string(yaml)};
    ModelBuilder builder(resolveScalars);
    try {
        YAML::Parser parser(in);
        parser.HandleNextDocument(builder);
    } catch (const YAML::Exception& e) {
        // Only yaml-cpp's own errors are wrapped here; those raised by Fail are plain
        // std::runtime_error and pass through with their position.
        throw std::runtime_error(std::string("YAML parse error: ") + e.what());
    }
    return builder.done ? std::move(builder.root) : JsonValue();
}

std::optional<std::string> YamlUtils::ToYaml(const engine::ValueType& type, const void* value) {
    std::optional<JsonValue> model = JsonUtils::ChangeObjectToJsonObject(type, value);
    if (!model) return std::nullopt;
    return ModelToYaml(*model);
}

void YamlUtils::FromYaml(const engine::ValueType& type, void* out, std::string_view yaml) {
    // Scalars are left unresolved so that the field's type decides: 007 reaches a string field
    // with its zeros, which resolving to the integer 7 would lose.
    JsonUtils::ChangeJsonDataToObjectByType(type, ParseYaml(yaml, false), out);
}

std::string YamlUtils::Json2Yaml(std::string_view json) { return ModelToYaml(engine::Json::Parse(json)); }

std::string YamlUtils::Yaml2Json(std::string_view yaml) { return engine::Json::Write(ParseYaml(yaml, true)); }
