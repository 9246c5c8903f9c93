/*
 * Turns a record file's text into a table of fields and back, and reads single fields with a
 * fallback. Analysis parses in two layers, the outer object first and then each member's own JSON,
 * and carries on past members it cannot read. The getters that take a default share Converted,
 * which tells an absent key (default, silent) from stored text that does not convert (default,
 * logged). The getter without a default throws instead.
 */
#include "assets/RecordTable.h"

#include <stdexcept>

#include "engine/Log.h"

namespace {

// The getter's value, or the default (logged) when the stored text does not convert.
template <class V, class Get>
V Converted(const RecordTable& table, const std::string& key, V defaultValue, Get get) {
    auto it = table.find(key);
    if (it == table.end()) return defaultValue;
    try {
        return get(it->second);
    } catch (const std::exception& e) {
        engine::Debug::LogError("RecordTable GetRecord ->" + key + "<- does not convert:\n" +
                                engine::ExceptionFullText(e));
        return defaultValue;
    }
}

}  // namespace

RecordTable RecordTable::Analysis(std::string_view text, bool* clean) {
    RecordTable table;
    if (clean) *clean = true;
    // Returns before the parser, which rejects empty input; an empty file therefore counts as a
    // clean, empty table.
    if (text.empty()) return table;
    // Only records the failure; the caller decides whether to return or go on. Nothing sets the
    // flag back to true, so one bad member among many good ones leaves it false.
    auto fail = [&](const std::string& why) {
        engine::Debug::LogError("RecordTable Analysis: " + why);
        if (clean) *clean = false;
    };
    nlohmann::ordered_json outer;
    try {
        outer = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        fail(std::string("not JSON: ") + e.what());
        return table;
    }
    if (!outer.is_object()) {
        fail("not a JSON object");
        return table;
    }
    for (const auto& [key, value] : outer.items()) {
        try {
            // Members are JSON strings holding the field's JSON; a bare object is read as well.
            std::string member = value.is_string() ? value.get<std::string>() : value.dump();
            // The right side is evaluated before table[key], so a member that throws leaves no
            // blank entry behind.
            table[key] = JsonTool::Json2Object<SingleField>(member);
        } catch (const std::exception& e) {
            fail("member ->" + key + "<- is no field record, left out:\n" + engine::ExceptionFullText(e));
        }
    }
    return table;
}

std::string RecordTable::Serialize(const RecordTable& table) { return JsonTool::Dictionary2Json(table); }

std::string RecordTable::GetRecord(const std::string& key, const std::string& defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetString(); });
}
// Without this overload a string literal would pick the bool getter, since pointer to bool beats a
// conversion to std::string. A null default becomes empty text.
std::string RecordTable::GetRecord(const std::string& key, const char* defaultValue) const {
    return GetRecord(key, std::string(defaultValue ? defaultValue : ""));
}
int32_t RecordTable::GetRecord(const std::string& key, int32_t defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetInt(); });
}
bool RecordTable::GetRecord(const std::string& key, bool defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetBool(); });
}
float RecordTable::GetRecord(const std::string& key, float defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetFloat(); });
}
engine::Vector2 RecordTable::GetRecord(const std::string& key, engine::Vector2 defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetVector2(); });
}
engine::Vector3 RecordTable::GetRecord(const std::string& key, engine::Vector3 defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetVector3(); });
}
engine::Color RecordTable::GetRecord(const std::string& key, engine::Color defaultValue) const {
    return Converted(*this, key, defaultValue, [](const SingleField& f) { return f.GetColor(); });
}

const SingleField& RecordTable::GetRecord(const std::string& key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("RecordTable Not Find " + key);
    // The reference points into the table's own entry, so it must not outlive the table.
    return it->second;
}
