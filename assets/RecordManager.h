#pragma once
// Named key/value record tables kept on the device, one file per table:
// <persistent data folder>/Record/<table name>.json (RecordTable's text).
//
// Reads go through a cache of whole tables, loaded on first use. Every write
// changes the cached table and rewrites the table's whole file at once,
// through a temporary file renamed over the old one: a failed write keeps the
// old file, logs an error and answers false (the cached table keeps the new
// value). A file that fails to parse reads as what could be read of it and
// is moved aside ("<file>.bad-<n>") before the next write replaces it.
//
// A table that takes many single writes in a row (one per downloaded bundle)
// may be written with AppendRecord instead: the entry goes to the table's
// journal, "<file>.journal", flushed before the call answers, so a run of n
// writes costs O(n) bytes. The journal's first line names the hash of the
// table file it extends; each further line is a one-member table text. On
// load the journal's lines are applied over the table file; a journal that
// extends another text (the table file was rewritten since) is ignored, and
// a torn last line (a write cut off) is dropped with what follows it, so
// what was recorded before stays. Any whole-table write folds the journal
// into the table file and removes it; the table file keeps its format.
//
// A table name becomes a file name: a name holding "/", "\" or a NUL, or
// equal to "..", is refused with an error log (reads give their default,
// writes answer false, GetData throws std::invalid_argument).
// Main thread only; the cache is not locked.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>

#include "app/Deserializer.h"
#include "app/Serializer.h"
#include "assets/RecordTable.h"
#include "engine/Log.h"
#include "engine/Math.h"

namespace record_detail {
// The value types with their own SaveRecord; everything else goes through the serializer.
template <class T>
concept FieldValue = std::is_arithmetic_v<std::remove_cvref_t<T>> ||
                     std::is_convertible_v<const T&, std::string> ||
                     std::is_same_v<std::remove_cvref_t<T>, engine::Vector2> ||
                     std::is_same_v<std::remove_cvref_t<T>, engine::Vector3> ||
                     std::is_same_v<std::remove_cvref_t<T>, engine::Color>;
}  // namespace record_detail

class RecordManager {
public:
    static constexpr const char* c_directoryName = "Record";
    static constexpr const char* c_expandName = "json";

    // Table name to table; empty at start.
    static inline std::map<std::string, RecordTable> s_RecordCache;

    // The cached table (the same object every time), else the table read from
    // its file (missing file or empty text: an empty table), now cached.
    static RecordTable& GetData(const std::string& RecordName);
    // Writes the table as the whole text of its file, and makes it the cached table.
    static bool SaveData(const std::string& RecordName, const RecordTable& data);

    // Sets the key in the cached table, then writes the table.
    static bool SaveRecord(const std::string& RecordName, const std::string& key, const std::string& value);
    // Sets the key in the cached table, then appends it to the table's
    // journal (a whole-table write when the journal cannot take it).
    static bool AppendRecord(const std::string& RecordName, const std::string& key, const std::string& value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, const char* value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, int32_t value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, bool value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, float value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, engine::Vector2 value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, engine::Vector3 value);
    static bool SaveRecord(const std::string& RecordName, const std::string& key, engine::Color value);
    // Any other registered value: its compact serializer JSON as a text value.
    // A value that does not serialize is logged and answers false.
    template <class T>
        requires(!record_detail::FieldValue<T>)
    static bool SaveRecord(const std::string& RecordName, const std::string& key, const T& value) {
        std::string text;
        try {
            text = Serializer::Serialize(value, false, false, false);
        } catch (const std::exception& e) {
            engine::Debug::LogError("RecordManager SaveRecord ->" + RecordName + "." + key +
                                    "<- does not serialize:\n" + engine::ExceptionFullText(e));
            return false;
        }
        return SaveRecord(RecordName, key, text);
    }

    // The key's value by the field's getter of the type; the default when the
    // key is absent (or its text does not convert, logged). Nothing is written.
    static std::string GetStringRecord(const std::string& RecordName, const std::string& key,
                                       const std::string& defaultValue);
    static int32_t GetIntRecord(const std::string& RecordName, const std::string& key, int32_t defaultValue);
    static bool GetBoolRecord(const std::string& RecordName, const std::string& key, bool defaultValue);
    static float GetFloatRecord(const std::string& RecordName, const std::string& key, float defaultValue);
    static engine::Vector2 GetVector2Record(const std::string& RecordName, const std::string& key,
                                            engine::Vector2 defaultValue);
    static engine::Vector3 GetVector3Record(const std::string& RecordName, const std::string& key,
                                            engine::Vector3 defaultValue);
    static engine::Color GetColorRecord(const std::string& RecordName, const std::string& key,
                                        engine::Color defaultValue);

    // The key's text read into T by `des`; the default when the key is absent
    // or its text does not read as a T (logged).
    template <class T>
    static T GetTRecord(const std::string& RecordName, const std::string& key, T defaultValue) {
        std::optional<std::string> text = GetRecordText(RecordName, key);
        if (!text) return defaultValue;
        try {
            return Des().Deserialize<T>(*text);
        } catch (const std::exception& e) {
            engine::Debug::LogError("RecordManager GetTRecord ->" + RecordName + "." + key +
                                    "<- does not read:\n" + engine::ExceptionFullText(e));
            return defaultValue;
        }
    }

    // Empties the table and writes it (its file then holds "{}").
    static bool CleanRecord(const std::string& RecordName);
    // Deletes the whole "Record" folder and clears the cache.
    static bool CleanAllRecord();
    // Clears the cache only; tables reload from their files on next use (the
    // memory monitor's heap release; tests).
    static void CleanCache();

    // <persistent>/Record/<name>.json; "" for a refused name (logged).
    static std::string GetPath(const std::string& RecordName);
    // True when the name stays a plain file name inside "Record".
    static bool IsSafeName(const std::string& RecordName);

private:
    static Deserializer& Des();
    static bool CheckName(const std::string& RecordName);
    static std::optional<std::string> GetRecordText(const std::string& RecordName, const std::string& key);
    template <class V>
    static bool Save(const std::string& RecordName, const std::string& key, const V& value);
    template <class V>
    static V Get(const std::string& RecordName, const std::string& key, V defaultValue);

    // Tables whose file failed to parse and still stands where a write would replace it.
    static inline std::set<std::string> s_unparsed;

    // What is known of a loaded table's journal.
    struct Journal {
        std::string baseHash;   // of the table file's text as last read or written
        uintmax_t bytes = 0;    // of the journal file; 0: none
        uintmax_t baseBytes = 0;
        bool foldFirst = false;  // stale or torn: the next write rewrites the table
    };
    static inline std::map<std::string, Journal> s_journals;
    static void ReadJournal(const std::string& RecordName, const std::string& path, const std::string& baseText,
                            RecordTable& table);
};
