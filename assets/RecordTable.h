#pragma once
// One record table: keys (exact, case-sensitive) to typed values, in
// insertion order, which is the order of members in the table's file.
//
// File text (stored on devices; JsonTool's two-layer form): one JSON object,
// each member a key whose value is a JSON string holding the SingleField's
// own JSON object:
//   {"MusicVolume":"{\"m_type\":3,\"m_content\":\"0.5\",\"m_enumType\":\"\"}"}
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/FieldType.h"
#include "app/JsonTool.h"
#include "app/SingleField.h"
#include "engine/Math.h"

class RecordTable : public JsonDictionary<SingleField> {
public:
    RecordTable() = default;
    RecordTable(const RecordTable&) = default;
    RecordTable(RecordTable&&) = default;
    RecordTable& operator=(RecordTable&&) = default;
    // Entries hold const keys, so a copy rebuilds them.
    RecordTable& operator=(const RecordTable& other) {
        if (this != &other) {
            clear();
            for (const auto& entry : other) emplace_back(entry);
        }
        return *this;
    }

    // A table from a record file's text. Empty text, text that is not a JSON
    // object, and members that are no field record give no entries; each of
    // those that is not plain empty text is logged as an error and clears
    // `*clean` (when given), so that the file is kept aside before a write
    // replaces it.
    static RecordTable Analysis(std::string_view text, bool* clean = nullptr);
    // The record file's text.
    static std::string Serialize(const RecordTable& table);

    // Replaces or adds the key with a new field built from the value.
    void SetRecord(const std::string& key, const std::string& value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, const char* value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, int32_t value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, bool value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, float value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, engine::Vector2 value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, engine::Vector3 value) { Put(key, SingleField(value)); }
    void SetRecord(const std::string& key, engine::Color value) { Put(key, SingleField(value)); }
    // A text field holding the value's registered name.
    template <class E, class = std::enable_if_t<std::is_enum_v<E>>>
    void SetEnumRecord(const std::string& key, E value) {
        SetRecord(key, EnumValueName(value));
    }

    // The key's value converted by the field's getter of the type; the default
    // when the key is absent, or when its text does not convert (logged).
    std::string GetRecord(const std::string& key, const std::string& defaultValue) const;
    std::string GetRecord(const std::string& key, const char* defaultValue) const;
    int32_t GetRecord(const std::string& key, int32_t defaultValue) const;
    bool GetRecord(const std::string& key, bool defaultValue) const;
    float GetRecord(const std::string& key, float defaultValue) const;
    engine::Vector2 GetRecord(const std::string& key, engine::Vector2 defaultValue) const;
    engine::Vector3 GetRecord(const std::string& key, engine::Vector3 defaultValue) const;
    engine::Color GetRecord(const std::string& key, engine::Color defaultValue) const;
    // The field itself; throws std::out_of_range "RecordTable Not Find " + key when absent.
    const SingleField& GetRecord(const std::string& key) const;

private:
    void Put(const std::string& key, SingleField field) { (*this)[key] = std::move(field); }
};
