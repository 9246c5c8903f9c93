/*
 * Reads JSON text into a tree of JsonValue and writes such a tree back as compact text.
 * Json::Parse runs a recursive-descent Parser whose single cursor, m_pos, moves through the text
 * while ParseValue picks a method by the next character; syntax errors leave as a JsonParseError
 * with a position taken from that cursor. Json::Write walks the tree with WriteValue, appending to
 * one string, and AppendShortest lays out the floating-point numbers. Both directions recurse, so
 * both stop at Json::kMaxDepth.
 */
#include "engine/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

// ---- JsonValue

double JsonValue::NumberAsDouble() const {
    // Integers beyond 2^53 in size may be rounded by the conversion. A kind that is not a number
    // throws the exception a wrong std::variant access would.
    switch (kind()) {
        case Kind::Int: return static_cast<double>(AsInt());
        case Kind::UInt: return static_cast<double>(AsUInt());
        case Kind::Float: return static_cast<double>(AsFloat());
        case Kind::Double: return AsDouble();
        default: throw std::bad_variant_access();
    }
}

// Linear search. Null means either a missing key or a value that is not an object. The pointer
// leads into this value and is good only while that member stays in place.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& m : AsObject())
        if (m.key == key) return &m.value;
    return nullptr;
}

// An existing key keeps its position and gets the new value; a new key goes to the end. Write
// emits members in this same order.
void JsonValue::Set(std::string key, JsonValue value) {
    auto& obj = AsObject();
    for (auto& m : obj)
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    obj.push_back({std::move(key), std::move(value)});
}

const char* JsonValue::KindName(Kind kind) {
    switch (kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return "bool";
        case Kind::Int:
        case Kind::UInt: return "integer";
        case Kind::Float:
        case Kind::Double: return "number";
        case Kind::String: return "string";
        case Kind::Array: return "array";
        case Kind::Object: return "object";
    }
    return "?";
}

bool JsonValue::operator==(const JsonValue& o) const { return m_v == o.m_v; }

// ---- Reader

namespace {

// Works on a borrowed view, so the text must outlive the parser. The method for each kind of value
// starts with m_pos on the first character of that value and leaves it just after the last.
class Parser {
public:
    Parser(std::string_view text, bool bareWords) : m_text(text), m_bareWords(bareWords) {}

    JsonValue ParseDocument() {
        // A UTF-8 byte order mark is not JSON space and would otherwise be refused as an
        // unexpected character.
        if (m_text.size() >= 3 && std::memcmp(m_text.data(), "\xEF\xBB\xBF", 3) == 0) m_pos = 3;
        SkipSpace();
        if (m_pos >= m_text.size()) Fail("empty JSON text");
        JsonValue v = ParseValue(0);
        SkipSpace();
        if (m_pos < m_text.size()) Fail("unexpected text after the JSON value");
        return v;
    }

private:
    // Line and column are counted only when an error is raised, by scanning again up to m_pos, so
    // a successful parse pays nothing for them. Columns count bytes, not characters. Some callers
    // move m_pos back first, so that the position names the start of the offending text.
    [[noreturn]] void Fail(const std::string& what) const {
        int line = 1, col = 1;
        for (size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        throw JsonParseError("JSON parse error at line " + std::to_string(line) + " column " + std::to_string(col) +
                             ": " + what);
    }

    void SkipSpace() {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++m_pos;
        }
    }

    // Gives a NUL at the end of the text, so callers can compare without a bounds check. A NUL
    // byte inside the text looks the same, which is why the array and object methods test m_pos
    // before they report an unterminated value.
    char Peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    JsonValue ParseValue(int depth) {
        // The outermost value has depth 0, and a scalar counts as a level too: with a limit of N,
        // a number may sit inside N - 1 arrays. The check bounds the stack that nested text can
        // use.
        if (depth >= Json::kMaxDepth) Fail("nesting deeper than " + std::to_string(Json::kMaxDepth));
        SkipSpace();
        if (m_pos >= m_text.size()) Fail("unexpected end of text, a value was expected");
        char c = m_text[m_pos];
        switch (c) {
            case '{': return ParseObject(depth);
            case '[': return ParseArray(depth);
            case '"': return JsonValue(ParseString());
            default: break;
        }
        // Numbers must be tried before words, because IsWordChar accepts digits as well.
        if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
        if (IsWordChar(c)) return ParseWord();
        Fail(std::string("unexpected character '") + Printable(c) + "'");
    }

    static std::string Printable(char c) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            return buf;
        }
        return std::string(1, c);
    }

    static bool IsWordChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    }

    // Takes the whole run of word characters before comparing, so "nullable" is not read as null
    // with text left over. With m_bareWords an unknown word, such as NaN, becomes a null value
    // instead of an error.
    JsonValue ParseWord() {
        size_t start = m_pos;
        while (m_pos < m_text.size() && IsWordChar(m_text[m_pos])) ++m_pos;
        std::string_view w = m_text.substr(start, m_pos - start);
        if (w == "true") return JsonValue(true);
        if (w == "false") return JsonValue(false);
        if (w == "null") return JsonValue();
        if (m_bareWords) return JsonValue();
        m_pos = start;
        Fail("unexpected word '" + std::string(w.substr(0, 32)) + "'");
    }

    // Checks the grammar by hand and converts afterwards, since from_chars would accept leading
    // zeros. After a first 0 no further digit is taken, so "012" reads as 0 and leaves "12" for
    // the caller to refuse.
    JsonValue ParseNumber() {
        size_t start = m_pos;
        bool isFloat = false;
        if (Peek() == '-') ++m_pos;
        if (Peek() == '0') {
            ++m_pos;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        } else {
            Fail("a digit was expected");
        }
        if (Peek() == '.') {
            isFloat = true;
            ++m_pos;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a digit was expected after '.'");
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            isFloat = true;
            ++m_pos;
            if (Peek() == '+' || Peek() == '-') ++m_pos;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a digit was expected in the exponent");
            while (Peek() >= '0' && Peek() <= '9') ++m_pos;
        }
        const char* b = m_text.data() + start;
        const char* e = m_text.data() + m_pos;
        // Whole numbers keep full precision where they fit: 9223372036854775807 is read as
        // int64_t, 9223372036854775808 as uint64_t, and 18446744073709551616 fits neither and goes
        // on to double.
        if (!isFloat) {
            int64_t i = 0;
            auto r = std::from_chars(b, e, i);
            if (r.ec == std::errc() && r.ptr == e) return JsonValue(i);
            uint64_t u = 0;
            r = std::from_chars(b, e, u);
            if (r.ec == std::errc() && r.ptr == e) return JsonValue(u);
        }
        double d = 0;
        auto r = std::from_chars(b, e, d);
        // Numbers that a double cannot hold, such as 1e400, are refused rather than turned into
        // infinity.
        if (r.ec != std::errc() || r.ptr != e) {
            m_pos = start;
            Fail("number out of range");
        }
        return JsonValue(d);
    }

    // Expects m_pos on the first digit, just after the "u", and consumes exactly four; "00e9"
    // gives 0xE9.
    unsigned ParseHex4() {
        if (m_pos + 4 > m_text.size()) Fail("incomplete \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else {
                // Steps back so that the error points at the bad digit.
                --m_pos;
                Fail("bad hexadecimal digit in \\u escape");
            }
        }
        return v;
    }

    // Each continuation byte carries six bits of the code point: 0xE9 becomes 0xC3 0xA9. A
    // surrogate must not be passed in; ParseString has joined or replaced them before the call.
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string ParseString() {
        ++m_pos;  // opening quote
        std::string out;
        for (;;) {
            // Ordinary bytes are copied in whole runs, up to the next quote, backslash or control
            // character. With m_bareWords, control characters count as ordinary. Bytes of 0x80 and
            // above are copied as they are.
            size_t run = m_pos;
            while (run < m_text.size()) {
                unsigned char c = static_cast<unsigned char>(m_text[run]);
                if (c == '"' || c == '\\' || (c < 0x20 && !m_bareWords)) break;
                ++run;
            }
            out.append(m_text.data() + m_pos, run - m_pos);
            m_pos = run;
            if (m_pos >= m_text.size()) Fail("unterminated text");
            char c = m_text[m_pos];
            if (c == '"') {
                ++m_pos;
                return out;
            }
            // The run stops at three kinds of byte only, so what is neither quote nor backslash
            // here is a control character.
            if (c != '\\') Fail("control character in text");
            ++m_pos;
            if (m_pos >= m_text.size()) Fail("unterminated text");
            char esc = m_text[m_pos++];
            switch (esc) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = ParseHex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // A high surrogate needs its low half; a lone half becomes U+FFFD.
                        if (m_pos + 6 <= m_text.size() && m_text[m_pos] == '\\' && m_text[m_pos + 1] == 'u') {
                            size_t save = m_pos;
                            m_pos += 2;
                            unsigned lo = ParseHex4();
                            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                            } else {
                                // The second escape stands for a character of its own, so the
                                // cursor returns to its backslash and the loop decodes it again.
                                m_pos = save;
                                cp = 0xFFFD;
                            }
                        } else {
                            cp = 0xFFFD;
                        }
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        cp = 0xFFFD;
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    --m_pos;
                    Fail(std::string("bad escape '\\") + Printable(esc) + "'");
            }
        }
    }

    // The empty array is handled before the loop. After a comma ParseValue demands a value, so
    // "[1,]" fails at the bracket.
    JsonValue ParseArray(int depth) {
        ++m_pos;
        JsonArray arr;
        SkipSpace();
        if (Peek() == ']') {
            ++m_pos;
            return JsonValue(std::move(arr));
        }
        for (;;) {
            arr.push_back(ParseValue(depth + 1));
            SkipSpace();
            char c = Peek();
            if (c == ',') {
                ++m_pos;
                continue;
            }
            if (c == ']') {
                ++m_pos;
                return JsonValue(std::move(arr));
            }
            if (m_pos >= m_text.size()) Fail("unterminated array");
            Fail("',' or ']' was expected");
        }
    }

    // Members keep the order in which their names first appear, and a repeated name overwrites the
    // earlier value in place: {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
    JsonValue ParseObject(int depth) {
        ++m_pos;
        JsonValue result{JsonObject{}};
        JsonObject& obj = result.AsObject();
        std::unordered_map<std::string, size_t> index;
        SkipSpace();
        if (Peek() == '}') {
            ++m_pos;
            return result;
        }
        for (;;) {
            SkipSpace();
            // This also refuses a comma before the closing brace, as the empty object has already
            // returned above.
            if (Peek() != '"') {
                if (m_pos >= m_text.size()) Fail("unterminated object");
                Fail("a quoted member name was expected");
            }
            std::string key = ParseString();
            SkipSpace();
            if (Peek() != ':') Fail("':' was expected after a member name");
            ++m_pos;
            JsonValue v = ParseValue(depth + 1);
            // Small objects are searched in place; large ones through an index,
            // so that many members cost linear time.
            size_t at = obj.size();
            if (index.empty()) {
                for (size_t i = 0; i < obj.size(); ++i)
                    if (obj[i].key == key) {
                        at = i;
                        break;
                    }
                // An empty index means that the direct search is still in use. It is built when a
                // new name arrives while 32 members are present, that is, for the 33rd, which the
                // code below then adds to it.
                if (at == obj.size() && obj.size() >= kIndexFrom)
                    for (size_t i = 0; i < obj.size(); ++i) index.emplace(obj[i].key, i);
            } else if (auto it = index.find(key); it != index.end()) {
                at = it->second;
            }
            if (at < obj.size()) {
                obj[at].value = std::move(v);
            } else {
                // Must come before push_back: the key is moved away there, and obj.size() is still
                // the position the new member will take.
                if (!index.empty()) index.emplace(key, obj.size());
                obj.push_back({std::move(key), std::move(v)});
            }
            SkipSpace();
            char c = Peek();
            if (c == ',') {
                ++m_pos;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                return result;
            }
            if (m_pos >= m_text.size()) Fail("unterminated object");
            Fail("',' or '}' was expected");
        }
    }

    static constexpr size_t kIndexFrom = 32;

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_bareWords;
};

// ---- Numbers

template <class F>
void AppendShortest(F v, int threshold, std::string& out) {
    // NaN and the infinities have no form in JSON; Parse refuses these words in its default mode.
    if (std::isnan(v)) {
        out += "NaN";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Without a precision, to_chars gives the fewest digits that read back as the same value, in a
    // form like 1.2345e+02. The code below takes that apart into digits and exponent and lays it
    // out anew. The sign is written first, so the rest deals with the magnitude only.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, size_t(r.ptr - buf));
    if (s.front() == '-') {
        out += '-';
        s.remove_prefix(1);
    }
    size_t e = s.find('e');
    char digits[40];
    int nd = 0;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits[nd++] = s[i];
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    int exp = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
    // The number of digits before the decimal point in plain notation: 1.2345e+02 has scale 3 and
    // becomes 123.45. Zero or less counts the zeros after the point: 1.5e-03 has scale -2 and
    // becomes 0.0015.
    int scale = exp + 1;
    // Chooses between plain and exponent form; a value with more digits than the threshold widens
    // the plain range. With threshold 15, 1e14 has scale 15 and is written out in full, while 1e15
    // has scale 16 and becomes 1E+15. At the small end 0.0001 has scale -3 and stays plain, and
    // 0.00001 becomes 1E-05.
    int nmax = nd > threshold ? nd : threshold;
    if (scale > nmax || scale < -3) {
        out += digits[0];
        if (nd > 1) {
            out += '.';
            out.append(digits + 1, size_t(nd - 1));
        }
        out += 'E';
        out += exp < 0 ? '-' : '+';
        int a = exp < 0 ? -exp : exp;
        if (a < 10) out += '0';
        out += std::to_string(a);
    } else if (scale <= 0) {
        out += "0.";
        out.append(size_t(-scale), '0');
        out.append(digits, size_t(nd));
    } else if (scale >= nd) {
        // Whole values get no decimal point, so the double 3.0 is written as 3 and is read back as
        // an integer.
        out.append(digits, size_t(nd));
        out.append(size_t(scale - nd), '0');
    } else {
        out.append(digits, size_t(scale));
        out += '.';
        out.append(digits + scale, size_t(nd - scale));
    }
}

// ---- Writer

void WriteValue(const JsonValue& v, std::string& out, int depth) {
    // Depth is counted as in the parser, so nesting alone does not make Parse refuse what was
    // written. When this throws, out keeps the text appended so far.
    if (depth >= Json::kMaxDepth) throw std::runtime_error("JSON nesting deeper than " + std::to_string(Json::kMaxDepth));
    switch (v.kind()) {
        case JsonValue::Kind::Null: out += "null"; break;
        case JsonValue::Kind::Bool: out += v.AsBool() ? "true" : "false"; break;
        case JsonValue::Kind::Int: Json::AppendInteger(v.AsInt(), out); break;
        case JsonValue::Kind::UInt: Json::AppendInteger(v.AsUInt(), out); break;
        // Negative zero keeps a point: "-0" would read back as the integer 0.
        case JsonValue::Kind::Float:
            if (v.AsFloat() == 0 && std::signbit(v.AsFloat()))
                out += "-0.0";
            else
                Json::AppendFloat(v.AsFloat(), out);
            break;
        case JsonValue::Kind::Double:
            if (v.AsDouble() == 0 && std::signbit(v.AsDouble()))
                out += "-0.0";
            else
                Json::AppendDouble(v.AsDouble(), out);
            break;
        case JsonValue::Kind::String: Json::WriteString(v.AsString(), out); break;
        case JsonValue::Kind::Array: {
            out += '[';
            bool first = true;
            for (const auto& e : v.AsArray()) {
                if (!first) out += ',';
                first = false;
                WriteValue(e, out, depth + 1);
            }
            out += ']';
            break;
        }
        case JsonValue::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& m : v.AsObject()) {
                if (!first) out += ',';
                first = false;
                Json::WriteString(m.key, out);
                out += ':';
                WriteValue(m.value, out, depth + 1);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

JsonValue Json::Parse(std::string_view text, bool bareWordsAsAbsent) {
    return Parser(text, bareWordsAsAbsent).ParseDocument();
}

std::string Json::Write(const JsonValue& value) {
    std::string out;
    Write(value, out);
    return out;
}

// Appends to out without clearing it, so a value can be added after text already there.
void Json::Write(const JsonValue& value, std::string& out) { WriteValue(value, out, 0); }

// Escapes only quotes, backslashes and bytes below 0x20, so UTF-8 text passes unchanged. Here run
// marks the first byte not yet copied.
void Json::WriteString(std::string_view text, std::string& out) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    // Copies what follows the last escape, which is the whole text when nothing needed one.
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

void Json::AppendInteger(int64_t v, std::string& out) {
    // The longest results, the smallest int64_t with its sign and the largest uint64_t in the
    // overload below, take 20 characters, so to_chars cannot run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(r.ptr - buf));
}

void Json::AppendInteger(uint64_t v, std::string& out) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(r.ptr - buf));
}

// The threshold decides when the exponent form starts and does not cut digits: 0.30000000000000004
// keeps all 17.
void Json::AppendDouble(double v, std::string& out) { AppendShortest(v, 15, out); }
// A float of 16777216 has 8 digits and stays plain, while 10000000 has one significant digit and
// becomes 1E+07.
void Json::AppendFloat(float v, std::string& out) { AppendShortest(v, 7, out); }

std::string Json::DoubleText(double v) {
    std::string s;
    AppendDouble(v, s);
    return s;
}

std::string Json::FloatText(float v) {
    std::string s;
    AppendFloat(v, s);
    return s;
}

}  // namespace engine
