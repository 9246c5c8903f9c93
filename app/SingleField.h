#pragma once
// One typed configuration value: its FieldType, its text form and, for
// enumeration values, the plain name of the enumeration type. The cell of
// keyed JSON configurations and of record tables.
//
// JSON form (stored in files): {"m_type":<FieldType number>,"m_content":"...",
// "m_enumType":"..."}, members in that order; an absent enumeration name is
// written as "". Getters raise the parse errors of ParseTool. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/FieldType.h"
#include "engine/Math.h"

namespace engine {
struct EnumInfo;
}

class SingleField {
public:
    FieldType m_type = FieldType::String;
    std::string m_content;
    // Empty when absent.
    std::string m_enumType;

    SingleField() = default;
    explicit SingleField(std::string content) : m_content(std::move(content)) {}
    explicit SingleField(const char* content) : m_content(content ? content : "") {}
    explicit SingleField(int32_t value);
    explicit SingleField(float value);
    explicit SingleField(bool value);
    explicit SingleField(engine::Vector2 value);
    explicit SingleField(engine::Vector3 value);
    explicit SingleField(engine::Color value);
    explicit SingleField(const std::vector<std::string>& value);
    // An enumeration value of a registered enumeration: its name, and the
    // type's plain name as m_enumType.
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    explicit SingleField(E value) : SingleField(std::type_index(typeid(E)), static_cast<int64_t>(value)) {}
    // As given; absent content gets its type's neutral text (Reset).
    SingleField(FieldType type, std::optional<std::string> content, std::optional<std::string> enumType = std::nullopt);

    // The type's neutral text: "False", "0", "0", 0,0 / 0,0,0, white
    // 1,1,1,1, the enumeration's first value; empty for the other types.
    // Raises "EnumType is Null! " for Enum without an enumeration name.
    void Reset();

    const std::string& GetString() const { return m_content; }
    bool GetBool() const;
    int32_t GetInt() const;
    float GetFloat() const;
    engine::Vector2 GetVector2() const;
    engine::Vector3 GetVector3() const;
    engine::Color GetColor() const;
    std::vector<std::string> GetStringArray() const;

    // The registered enumeration whose plain name is m_enumType, or null.
    const engine::EnumInfo* GetEnumType() const;
    // The enumeration value named by the content (exact letter case).
    int64_t GetEnumValue() const;
    template <class E>
    E GetEnum() const {
        return static_cast<E>(GetEnumValue());
    }

    // Display text; nothing parses it.
    std::string GetShowString() const;

    bool operator==(const SingleField&) const = default;

private:
    SingleField(std::type_index enumType, int64_t value);
};

// The JSON object form (engine JSON mapping: field names as members). Only
// for ordered_json, which keeps the member order of the format.
void to_json(nlohmann::ordered_json& j, const SingleField& f);
void from_json(const nlohmann::ordered_json& j, SingleField& f);
