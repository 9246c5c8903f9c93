/*
 * Keeps a value as text beside its type and converts it on demand. Constructors turn a typed value
 * into text, getters parse that text on each call, and no parsed result is stored, so a change to
 * the public fields shows at the next read. An enumeration takes two lookups: m_enumType finds the
 * enumeration, then the content finds the value in it. The JSON functions carry the three fields
 * as they are, without checking that the content fits the type.
 */
#include "app/SingleField.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/ParseTool.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

SingleField::SingleField(int32_t value) : m_type(FieldType::Int), m_content(std::to_string(value)) {}

// Uses the same formatter as GetShowString; std::to_string would write a fixed six decimals, such
// as "0.500000" for 0.5.
SingleField::SingleField(float value) : m_type(FieldType::Float), m_content(ParseTool::FloatToString(value)) {}

SingleField::SingleField(bool value) : m_type(FieldType::Bool), m_content(value ? "True" : "False") {}

SingleField::SingleField(engine::Vector2 value)
    : m_type(FieldType::Vector2), m_content(ParseTool::SingleData2String(value)) {}

SingleField::SingleField(engine::Vector3 value)
    : m_type(FieldType::Vector3), m_content(ParseTool::SingleData2String(value)) {}

SingleField::SingleField(engine::Color value)
    : m_type(FieldType::Color), m_content(ParseTool::SingleData2String(value)) {}

// Joins the elements with '|' between them: "a", "b", "c" become "a|b|c". An empty list and a list
// of one empty text both give empty content.
SingleField::SingleField(const std::vector<std::string>& value) : m_type(FieldType::StringArray) {
    for (size_t i = 0; i < value.size(); ++i) {
        if (i) m_content += '|';
        m_content += value[i];
    }
}

SingleField::SingleField(std::type_index enumType, int64_t value)
    : m_type(FieldType::Enum), m_content(engine::TypeRegistry::EnumName(enumType, value)) {
    // An unregistered enumeration leaves m_enumType empty, and without that name GetEnumValue and
    // Reset raise.
    if (const engine::EnumInfo* info = engine::TypeRegistry::FindEnum(enumType)) m_enumType = info->name;
}

// Type and enumeration name are set before the body runs because Reset reads both. Only absent
// content is replaced: Int with nullopt becomes "0", while Int with an empty text stays empty.
SingleField::SingleField(FieldType type, std::optional<std::string> content, std::optional<std::string> enumType)
    : m_type(type), m_enumType(enumType.value_or(std::string())) {
    if (content)
        m_content = std::move(*content);
    else
        Reset();
}

void SingleField::Reset() {
    switch (m_type) {
        case FieldType::Bool: m_content = "False"; break;
        case FieldType::Int: m_content = "0"; break;
        case FieldType::Float: m_content = "0"; break;
        case FieldType::Vector2: m_content = "0,0"; break;
        case FieldType::Vector3: m_content = "0,0,0"; break;
        case FieldType::Color: m_content = "1,1,1,1"; break;
        case FieldType::Enum: {
            // The checks come before the assignment, so a Reset that raises leaves the old content
            // in place.
            if (m_enumType.empty()) throw std::runtime_error("EnumType is Null! ");
            const engine::EnumInfo* info = GetEnumType();
            if (!info || info->values.empty())
                throw std::runtime_error("EnumType is not a known enumeration ->" + m_enumType + "<-");
            // This is the first entry in the registered list, whatever its number.
            m_content = info->values.front().first;
            break;
        }
        default: m_content.clear(); break;
    }
}

// The getters do not look at m_type; the caller picks the one that fits, and the content alone
// decides whether it parses.
bool SingleField::GetBool() const { return ParseTool::GetBool(m_content); }
int32_t SingleField::GetInt() const { return ParseTool::GetInt(m_content); }
float SingleField::GetFloat() const { return ParseTool::GetFloat(m_content); }
engine::Vector2 SingleField::GetVector2() const { return ParseTool::String2Vector2(m_content); }
engine::Vector3 SingleField::GetVector3() const { return ParseTool::String2Vector3(m_content); }
engine::Color SingleField::GetColor() const { return ParseTool::String2Color(m_content); }
std::vector<std::string> SingleField::GetStringArray() const { return ParseTool::String2StringArray(m_content); }

const engine::EnumInfo* SingleField::GetEnumType() const {
    if (m_enumType.empty()) return nullptr;
    // The string_view selects the lookup by plain name rather than the one by type_index.
    return engine::TypeRegistry::FindEnum(std::string_view(m_enumType));
}

int64_t SingleField::GetEnumValue() const {
    if (m_content.empty()) throw std::runtime_error("GetEnum Fail Content is null !");
    const engine::EnumInfo* info = GetEnumType();
    if (!info) throw std::runtime_error("GetEnum Fail GetEnumType() is null !\u3000->" + m_enumType + "<-");
    auto v = EnumValueByName(info->type, m_content);
    if (!v) {
        // Needed only for the message: the full name comes from a separate type lookup, and the
        // plain name stands in when that finds nothing.
        const engine::TypeInfo* t = engine::TypeRegistry::Find(info->type);
        std::string fullName = t ? t->fullName : info->name;
        throw std::runtime_error("Enum Parse Fail! EnumType is ->" + m_enumType + "<-  GetEnumType() is ->" + fullName +
                                 "<- Content is ->" + m_content + "<-\n" + "->" + m_content +
                                 "<- is not a value of " + info->name);
    }
    return *v;
}

// Typed content is parsed and formatted again rather than returned as stored, so content that does
// not parse raises here too.
std::string SingleField::GetShowString() const {
    switch (m_type) {
        case FieldType::Bool: return GetBool() ? "True" : "False";
        case FieldType::Int: return std::to_string(GetInt());
        case FieldType::Float: return ParseTool::FloatToString(GetFloat());
        case FieldType::Vector2: return GetVector2().ToString();
        case FieldType::Vector3: return GetVector3().ToString();
        case FieldType::Color: return GetColor().ToString();
        case FieldType::Enum: {
            const engine::EnumInfo* info = GetEnumType();
            // Must run before info is used: it raises when the enumeration is unknown, so info is
            // not null in the next line.
            int64_t v = GetEnumValue();
            return engine::TypeRegistry::EnumName(info->type, v);
        }
        default: return m_content;
    }
}

// ---- JSON form

namespace {

template <class Json>
void WriteField(Json& j, const SingleField& f) {
    // Starting from a new object drops whatever j held, and the order of the assignments below
    // becomes the member order in the output.
    j = Json::object();
    j["m_type"] = static_cast<int>(f.m_type);
    j["m_content"] = f.m_content;
    j["m_enumType"] = f.m_enumType;
}

// Members are read by name; missing ones keep their defaults, null reads as
// empty text. A member of the wrong kind raises.
template <class Json>
void ReadField(const Json& j, SingleField& f) {
    if (!j.is_object()) throw std::invalid_argument("SingleField JSON is not an object: " + j.dump());
    // Clears values from an earlier use of f, so missing members read as defaults. An error raised
    // further down leaves f partly read.
    f = SingleField();
    if (auto it = j.find("m_type"); it != j.end()) {
        // A null m_type raises here, unlike a null text member, and so does a number written as
        // 3.0.
        if (!it->is_number_integer())
            throw std::invalid_argument("SingleField JSON m_type is not an integer: " + it->dump());
        f.m_type = static_cast<FieldType>(it->template get<int>());
    }
    auto text = [&](const char* name, std::string& out) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return;
        if (!it->is_string())
            throw std::invalid_argument(std::string("SingleField JSON ") + name + " is not a string: " + it->dump());
        out = it->template get<std::string>();
    };
    // Reset is not called for missing content, so an Int field without m_content reads as empty
    // text, not "0".
    text("m_content", f.m_content);
    text("m_enumType", f.m_enumType);
}

}  // namespace

// The JSON library finds this pair by argument-dependent lookup, so both must stay in the
// namespace of SingleField and outside the unnamed one.
void to_json(nlohmann::ordered_json& j, const SingleField& f) { WriteField(j, f); }
void from_json(const nlohmann::ordered_json& j, SingleField& f) { ReadField(j, f); }
