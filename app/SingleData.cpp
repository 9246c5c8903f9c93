#include "app/SingleData.h"

#include <stdexcept>

#include "app/DataTable.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

const char* LabelText(int label) {
    switch (label) {
        case 1: return "<- key : ->";
        case 2: return "<- key :->";
        default: return "<- key->";
    }
}

}  // namespace

const std::string& SingleData::TableName() const { return data ? data->m_tableName : EmptyText(); }

const std::string& SingleData::ValueOrDefault(const std::string& key, const GetterInfo& info) const {
    if (auto it = find(key); it != end()) return it->second;
    if (data) {
        if (auto d = data->m_defaultValue.find(key); d != data->m_defaultValue.end()) return d->second;
    }
    if (info.intWording)
        throw std::runtime_error("Don't Exist Value or DefaultValue TableName is :->" + TableName() + "<- key : ->" +
                                 key + "<-  singleDataName : ->" + m_SingleDataKey + "<-");
    throw std::runtime_error("Don't Exist Value or DefaultValue by ->" + key + "<- TableName is : ->" + TableName() +
                             "<- singleDataName : ->" + m_SingleDataKey + "<-");
}

template <class R>
R SingleData::Parse(const std::string& key, const GetterInfo& info,
                    const std::function<R(const std::string&)>& parse) const {
    const std::string& text = ValueOrDefault(key, info);
    try {
        return parse(text);
    } catch (const std::exception& e) {
        std::string message = std::string("SingleData ") + info.name + " Error TableName is :->" + TableName() +
                              LabelText(static_cast<int>(info.label)) + key + "<-  singleDataName : ->" +
                              m_SingleDataKey;
        if (info.showContent) message += "<- content: ->" + text;
        message += "<- \n" + engine::ExceptionFullText(e);
        throw std::runtime_error(message);
    }
}

std::optional<std::string> SingleData::GetString(const std::string& key) const {
    return Parse<std::optional<std::string>>(key, {"GetString", KeyLabel::Arrow, false, false},
                                             [](const std::string& s) { return ParseTool::GetString(s); });
}

int32_t SingleData::GetInt(const std::string& key) const {
    return Parse<int32_t>(key, {"GetInt", KeyLabel::Colon, true, true},
                          [](const std::string& s) { return ParseTool::GetInt(s); });
}

float SingleData::GetFloat(const std::string& key) const {
    return Parse<float>(key, {"GetFloat", KeyLabel::ColonTight, false, false},
                        [](const std::string& s) { return ParseTool::GetFloat(s); });
}

bool SingleData::GetBool(const std::string& key) const {
    return Parse<bool>(key, {"GetBool", KeyLabel::Arrow, true, false},
                       [](const std::string& s) { return ParseTool::GetBool(s); });
}

std::vector<std::string> SingleData::GetStringArray(const std::string& key) const {
    return Parse<std::vector<std::string>>(key, {"GetStringArray", KeyLabel::Arrow, false, false},
                                           [](const std::string& s) { return ParseTool::String2StringArray(s); });
}

std::vector<int32_t> SingleData::GetIntArray(const std::string& key) const {
    return Parse<std::vector<int32_t>>(key, {"GetIntArray", KeyLabel::Colon, true, true},
                                       [](const std::string& s) { return ParseTool::String2IntArray(s); });
}

std::vector<float> SingleData::GetFloatArray(const std::string& key) const {
    return Parse<std::vector<float>>(key, {"GetFloatArray", KeyLabel::ColonTight, false, false},
                                     [](const std::string& s) { return ParseTool::String2FloatArray(s); });
}

std::vector<bool> SingleData::GetBoolArray(const std::string& key) const {
    return Parse<std::vector<bool>>(key, {"GetBoolArray", KeyLabel::ColonTight, false, false},
                                    [](const std::string& s) { return ParseTool::String2BoolArray(s); });
}

engine::Vector2 SingleData::GetVector2(const std::string& key) const {
    return Parse<engine::Vector2>(key, {"GetVector2", KeyLabel::Arrow, false, false},
                                  [](const std::string& s) { return ParseTool::String2Vector2(s); });
}

std::vector<engine::Vector2> SingleData::GetVector2Array(const std::string& key) const {
    return Parse<std::vector<engine::Vector2>>(key, {"GetVector2Array", KeyLabel::Arrow, false, false},
                                               [](const std::string& s) { return ParseTool::String2Vector2Array(s); });
}

engine::Vector3 SingleData::GetVector3(const std::string& key) const {
    return Parse<engine::Vector3>(key, {"GetVector3", KeyLabel::Arrow, false, false},
                                  [](const std::string& s) { return ParseTool::String2Vector3(s); });
}

std::vector<engine::Vector3> SingleData::GetVector3Array(const std::string& key) const {
    return Parse<std::vector<engine::Vector3>>(key, {"GetVector3Array", KeyLabel::Arrow, false, false},
                                               [](const std::string& s) { return ParseTool::String2Vector3Array(s); });
}

engine::Color SingleData::GetColor(const std::string& key) const {
    return Parse<engine::Color>(key, {"GetColor", KeyLabel::Arrow, false, false},
                                [](const std::string& s) { return ParseTool::String2Color(s); });
}

int64_t SingleData::GetEnumValue(std::type_index enumType, const std::string& key) const {
    return Parse<int64_t>(key, {"GetEnum", KeyLabel::Arrow, false, false}, [enumType](const std::string& s) {
        const engine::EnumInfo* info = engine::TypeRegistry::FindEnum(enumType);
        if (!info) throw std::invalid_argument("the enumeration type is not registered");
        auto v = EnumValueByName(enumType, s);
        if (!v) throw std::invalid_argument("->" + s + "<- is not a value of " + info->name);
        return *v;
    });
}

ArrayObject SingleData::GetArray(const std::string& key) const {
    return Parse<ArrayObject>(key, {"GetStringArray2", KeyLabel::Arrow, false, false}, [this, &key](const std::string& s) {
        FieldType type = data ? data->GetFieldType(key) : FieldType::String;
        std::vector<char> separators = data ? data->GetArraySplitFormat(key) : std::vector<char>();
        return ParseTool::String2Array(type, s, separators);
    });
}

std::optional<std::string> SingleData::StringFilter(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view s = *value;
    if (s.empty() || s == "Null" || s == "null" || s == "NULL" || s == "nu11" || s == "none" || s == "nil")
        return std::nullopt;
    return std::string(s);
}
