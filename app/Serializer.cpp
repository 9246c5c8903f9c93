/*
 * Writes a typed value as JSON text by recursing over its type description. The static Serialize
 * makes one Serializer, runs SerializeValue on the root and hands out the finished text.
 * SerializeValue picks a writer by kind; objects, maps and lists call back into it for their
 * contents, while dynamic JSON values recurse through SerializeAny. The writers append to one
 * shared buffer and share the indent prefix and the depth counter. Block layout relies on the
 * order BeginBlock, Member before each entry, then EndBlock. Unregistered types and unsupported
 * kinds throw, which discards the partial text.
 */
#include "app/Serializer.h"
#include "app/JsonDepthGuard.h"

#include <stdexcept>

using engine::FieldInfo;
using engine::Json;
using engine::JsonValue;
using engine::ObjectRef;
using engine::TypeRegistry;
using engine::ValueKind;
using engine::ValueType;

namespace {

// True for a null pointer or a null dynamic value. Only object fields are filtered this way; the
// same values inside a list or map are written as undefined.
bool IsAbsent(const ValueType& t, const void* v) {
    if (t.kind == ValueKind::Pointer) return t.deref(v).ptr == nullptr;
    if (t.kind == ValueKind::Any) return t.getAny(v).IsNull();
    return false;
}

// Writes one 16-bit unit as four lowercase hex digits, highest first, so 0x1F gives 001f after the
// prefix. Bits above 16 would be lost, so callers must split larger code points beforehand.
void AppendUnit(std::string& out, uint32_t unit) {
    static const char* hex = "0123456789abcdef";
    out += "\\u";
    out += hex[(unit >> 12) & 0xF];
    out += hex[(unit >> 8) & 0xF];
    out += hex[(unit >> 4) & 0xF];
    out += hex[unit & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; an invalid one gives U+FFFD for its first byte.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    uint32_t cp = 0, min = 0;
    // The lead byte gives the length and its payload bits. min is the smallest code point that
    // needs that length, which exposes overlong forms: C0 80 decodes to 0, below 0x80.
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
    // Catches a stray continuation byte, an impossible lead byte and a sequence cut off by the end
    // of the text, before any byte past the end is read.
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        // Skipping just the lead byte lets decoding resume at the next one: E2 82 41 gives two
        // U+FFFD and then the letter A, which is not swallowed.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms, values beyond Unicode's last code point and encoded surrogate
    // halves.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

}  // namespace

Serializer::Serializer(bool includeTypeInfoForDerivedTypes, bool prettyPrint, bool includePrivateFields)
    : m_includeTypeInfoForDerivedTypes(includeTypeInfoForDerivedTypes),
      m_prettyPrint(prettyPrint),
      m_includePrivateFields(includePrivateFields) {}

std::string Serializer::Serialize(const ValueType& type, const void* value, bool includeTypeInfoForDerivedTypes,
                                  bool prettyPrint, bool includePrivateFields) {
    Serializer s(includeTypeInfoForDerivedTypes, prettyPrint, includePrivateFields);
    s.SerializeValue(type, value);
    // A returned member is not moved implicitly; the std::move spares a copy of the whole text.
    return std::move(s.m_builder);
}

void Serializer::SerializeValue(const ValueType& t, const void* v) {
    JsonDepthGuard guard(m_depth);
    switch (t.kind) {
        case ValueKind::List: SerializeArray(t, v); return;
        case ValueKind::Enum:
            if (!t.Enum()) throw std::runtime_error("enumeration " + t.Name() + " is not registered");
            SerializeString(TypeRegistry::EnumName(t.target, t.getInt(v)));
            return;
        case ValueKind::String: SerializeString(t.getString(v)); return;
        case ValueKind::Bool: m_builder += t.getBool(v) ? "true" : "false"; return;
        case ValueKind::Int: Json::AppendInteger(t.getInt(v), m_builder); return;
        case ValueKind::UInt: Json::AppendInteger(t.getUInt(v), m_builder); return;
        // The double getter serves both floating kinds; the cast restores the original float
        // exactly, since widening it lost nothing.
        case ValueKind::Float: Json::AppendFloat(static_cast<float>(t.getDouble(v)), m_builder); return;
        case ValueKind::Double: Json::AppendDouble(t.getDouble(v), m_builder); return;
        case ValueKind::Any: SerializeAny(t.getAny(v)); return;
        case ValueKind::Map: SerializeDictionary(t, v); return;
        case ValueKind::Object: SerializeObject({v, t.Class()}, t); return;
        case ValueKind::Pointer: {
            ObjectRef ref = t.deref(v);
            if (!ref.ptr) {
                m_builder += "undefined";
                return;
            }
            SerializeObject(ref, t);
            return;
        }
    }
    throw std::runtime_error("unsupport type: " + t.Name());
}

void Serializer::SerializeObject(ObjectRef object, const ValueType& declared) {
    // The declared type serves only to name the failure; the fields and the type tag come from the
    // object's own type.
    if (!object.type) throw std::runtime_error(declared.Name() + " is not registered");
    BeginBlock('{');
    bool first = true;
    // The tag precedes the fields. It depends on the object's type having a base, not on that type
    // differing from the declared one.
    if (m_includeTypeInfoForDerivedTypes && object.type->baseType) {
        Member(first);
        m_builder += "\"$dotNetType\":";
        AddSpace();
        SerializeString(object.type->fullName + ", " + std::string(kModuleName));
    }
    TypeRegistry::ForEachField(object.type, object.ptr, [&](const FieldInfo& f, const void* address) {
        // Tested before Member runs, so a skipped field leaves no comma or indent behind and does
        // not use up `first`.
        if (IsAbsent(*f.type, address)) return;
        Member(first);
        SerializeString(f.name);
        m_builder += ':';
        AddSpace();
        SerializeValue(*f.type, address);
    });
    EndBlock('}');
}

void Serializer::SerializeDictionary(const ValueType& t, const void* v) {
    BeginBlock('{');
    bool first = true;
    t.forEachEntry(v, [&](const void* key, const void* value) {
        Member(first);
        if (t.key->kind == ValueKind::String) {
            SerializeString(t.key->getString(key));
        } else {
            // JSON member names are text, so a key that is not a string must be a registered
            // enumeration, written by name.
            if (!t.key->Enum()) throw std::runtime_error("enumeration " + t.key->Name() + " is not registered");
            SerializeString(TypeRegistry::EnumName(t.key->target, t.key->getInt(key)));
        }
        m_builder += ':';
        AddSpace();
        SerializeValue(*t.element, value);
    });
    EndBlock('}');
}

void Serializer::SerializeArray(const ValueType& t, const void* v) {
    BeginBlock('[');
    bool first = true;
    t.forEach(v, [&](const void* element) {
        Member(first);
        SerializeValue(*t.element, element);
    });
    EndBlock(']');
}

void Serializer::SerializeAny(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null: m_builder += "undefined"; return;
        case JsonValue::Kind::Bool: m_builder += v.AsBool() ? "true" : "false"; return;
        case JsonValue::Kind::Int: Json::AppendInteger(v.AsInt(), m_builder); return;
        case JsonValue::Kind::UInt: Json::AppendInteger(v.AsUInt(), m_builder); return;
        case JsonValue::Kind::Float: Json::AppendFloat(v.AsFloat(), m_builder); return;
        case JsonValue::Kind::Double: Json::AppendDouble(v.AsDouble(), m_builder); return;
        case JsonValue::Kind::String: SerializeString(v.AsString()); return;
        case JsonValue::Kind::Array: {
            BeginBlock('[');
            bool first = true;
            for (const auto& e : v.AsArray()) {
                Member(first);
                // SerializeAny calls itself without passing through SerializeValue, so it needs
                // its own guard for each nested element, as for object members below.
                JsonDepthGuard guard(m_depth);
                SerializeAny(e);
            }
            EndBlock(']');
            return;
        }
        case JsonValue::Kind::Object: {
            BeginBlock('{');
            bool first = true;
            for (const auto& m : v.AsObject()) {
                Member(first);
                SerializeString(m.key);
                m_builder += ':';
                AddSpace();
                JsonDepthGuard guard(m_depth);
                SerializeAny(m.value);
            }
            EndBlock('}');
            return;
        }
    }
}

void Serializer::SerializeString(std::string_view s) {
    m_builder += '"';
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        size_t run = i;
        while (run < n) {
            unsigned char c = static_cast<unsigned char>(s[run]);
            // Printable ASCII is copied in whole runs. Control characters, quotes, backslashes and
            // everything from 0x7F up stop the run and are escaped, so the output is pure ASCII.
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') break;
            ++run;
        }
        m_builder.append(s.data() + i, run - i);
        i = run;
        if (i >= n) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': m_builder += "\\\""; break;
                case '\\': m_builder += "\\\\"; break;
                case '\b': m_builder += "\\b"; break;
                case '\t': m_builder += "\\t"; break;
                case '\n': m_builder += "\\n"; break;
                case '\f': m_builder += "\\f"; break;
                case '\r': m_builder += "\\r"; break;
                // Takes the remaining control characters and 0x7F.
                default: AppendUnit(m_builder, c);
            }
            ++i;
            continue;
        }
        // Moves i forward itself, by at least one byte even on invalid input, so the loop ends.
        uint32_t cp = DecodeUtf8(s, i);
        if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            AppendUnit(m_builder, 0xD800 + (cp >> 10));
            AppendUnit(m_builder, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnit(m_builder, cp);
        }
    }
    m_builder += '"';
}

// ---- Layout

void Serializer::BeginBlock(char open) {
    // The opener gets no indent of its own, because it continues the line of its key or the indent
    // that Member wrote.
    m_builder += open;
    AddLine();
    Indent();
}

void Serializer::EndBlock(char close) {
    // Outdent must precede AddIndent so that the closer lines up with the line that opened the
    // block. An empty block still gets both line breaks when pretty printing.
    AddLine();
    Outdent();
    AddIndent();
    m_builder += close;
}

void Serializer::Member(bool& first) {
    // The comma goes before each later entry, so none trails the last. Each block keeps its own
    // flag, since blocks nest.
    if (!first) {
        m_builder += ',';
        AddLine();
    }
    first = false;
    AddIndent();
}

void Serializer::Indent() {
    if (m_prettyPrint) m_prefix += "  ";
}

void Serializer::Outdent() {
    // The prefix holds nothing but spaces, so cutting from the front is as good as from the end.
    if (m_prettyPrint && m_prefix.size() >= 2) m_prefix.erase(0, 2);
}

void Serializer::AddIndent() {
    if (m_prettyPrint) m_builder += m_prefix;
}

void Serializer::AddLine() {
    if (m_prettyPrint) m_builder += '\n';
}

void Serializer::AddSpace() {
    if (m_prettyPrint) m_builder += ' ';
}
