#pragma once
// One table row: column key -> cell text, holding only the non-empty cells of
// its line. Typed getters parse the cell, or the column default of the owning
// table when the row has no cell, on every call.
//
// A getter raises std::runtime_error: "Don't Exist Value or DefaultValue ..."
// when there is neither cell nor default, "SingleData <getter> Error ..." with
// the parse error's full text when the text does not parse. The row and its
// table stay usable. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "app/FieldType.h"
#include "app/ParseTool.h"
#include "engine/Math.h"

class DataTable;

class SingleData : public std::unordered_map<std::string, std::string> {
public:
    // The owning table (defaults, column types, name); set when the table adds
    // the row. Not owned.
    DataTable* data = nullptr;
    // The row id, used in messages.
    std::string m_SingleDataKey;

    SingleData() = default;
    explicit SingleData(DataTable* table) : data(table) {}

    std::optional<std::string> GetString(const std::string& key) const;
    int32_t GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::vector<std::string> GetStringArray(const std::string& key) const;
    std::vector<int32_t> GetIntArray(const std::string& key) const;
    std::vector<float> GetFloatArray(const std::string& key) const;
    std::vector<bool> GetBoolArray(const std::string& key) const;
    engine::Vector2 GetVector2(const std::string& key) const;
    std::vector<engine::Vector2> GetVector2Array(const std::string& key) const;
    engine::Vector3 GetVector3(const std::string& key) const;
    std::vector<engine::Vector3> GetVector3Array(const std::string& key) const;
    engine::Color GetColor(const std::string& key) const;

    // The value of the registered enumeration E named exactly by the cell.
    template <class E>
    E GetEnum(const std::string& key) const {
        return static_cast<E>(GetEnumValue(std::type_index(typeid(E)), key));
    }
    int64_t GetEnumValue(std::type_index enumType, const std::string& key) const;

    // The cell as a nested array of the column's type and separators.
    ArrayObject GetArray(const std::string& key) const;
    // The same, taken as an array of T (T = std::vector<...> for nested levels).
    template <class T>
    std::vector<T> GetArray(const std::string& key) const {
        return GetArray(key).template As<T>();
    }

    // Absent for "Null", "null", "NULL", "nu11", "none", "nil" and the empty
    // text; the text otherwise.
    static std::optional<std::string> StringFilter(std::optional<std::string_view> value);

private:
    enum class KeyLabel { Arrow, Colon, ColonTight };  // "<- key->", "<- key : ->", "<- key :->"
    struct GetterInfo {
        const char* name;
        KeyLabel label;
        bool showContent;
        bool intWording;  // GetInt and GetIntArray word the missing-value message apart
    };
    // The cell, else the column default; raises the missing-value message.
    const std::string& ValueOrDefault(const std::string& key, const GetterInfo& info) const;
    // Runs `parse` on ValueOrDefault, wrapping a parse failure in the getter's message.
    template <class R>
    R Parse(const std::string& key, const GetterInfo& info, const std::function<R(const std::string&)>& parse) const;
    const std::string& TableName() const;
};
