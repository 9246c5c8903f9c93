/*
 * Keeps named tables of key and value records in memory, backed by two files each: the whole table
 * and a journal of entries appended since. GetData loads both on first use. Save and CleanRecord
 * change the cached table and rewrite it through SaveData, while AppendRecord adds one journal
 * line and turns to SaveData when the journal cannot be extended or has grown too long.
 * s_RecordCache, s_unparsed and s_journals describe the same tables and are cleared together.
 * GetData must run before an s_journals entry is used, because loading resets that entry.
 */
#include "assets/RecordManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "engine/FileIO.h"
#include "engine/Hash128.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* c_journalSuffix = ".journal";
constexpr const char* c_journalBaseKey = "journalOf";
// The journal is folded into the table once it outgrows twice the table file
// and this much: appends stay O(1) each, folds amortised.
constexpr uintmax_t c_journalSlack = 64u << 10;

std::string JournalPath(const std::string& path) { return path + c_journalSuffix; }

// One JSON object on the first line ties the journal to the table text it extends; the line break
// marks where the entries begin.
std::string JournalHeader(const std::string& baseHash) {
    return nlohmann::ordered_json{{c_journalBaseKey, baseHash}}.dump() + "\n";
}

std::string RecordFolder() { return PathTool::GetPath(ResLoadLocation::Persistent) + RecordManager::c_directoryName; }

}  // namespace

Deserializer& RecordManager::Des() {
    static Deserializer des(false);
    return des;
}

bool RecordManager::IsSafeName(const std::string& RecordName) {
    if (RecordName == "..") return false;
    // The length of 3 lets the search include the zero character, at which a plain literal would
    // end. "a/b" is refused, "a.b" passes.
    return RecordName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Callers that must answer a refused name with false or a default call this before GetData, which
// would throw.
bool RecordManager::CheckName(const std::string& RecordName) {
    if (IsSafeName(RecordName)) return true;
    engine::Debug::LogError("RecordManager refuses the table name ->" + RecordName +
                            "<- : a table name must be a plain file name");
    return false;
}

std::string RecordManager::GetPath(const std::string& RecordName) {
    if (!CheckName(RecordName)) return std::string();
    return PathTool::GetRelativelyPath(RecordFolder(), RecordName, c_expandName);
}

// Returns the cached table itself: edits through the reference are seen by later calls but reach
// the disk only with a save, and CleanCache or CleanAllRecord ends the reference. A refused name
// throws.
RecordTable& RecordManager::GetData(const std::string& RecordName) {
    if (auto it = s_RecordCache.find(RecordName); it != s_RecordCache.end()) return it->second;
    std::string path = GetPath(RecordName);
    if (path.empty()) throw std::invalid_argument("RecordManager refuses the table name ->" + RecordName + "<-");

    std::string text;
    bool clean = true;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        text = ResourceIOTool::ReadStringByFile(path);
        // A file that exists but gave no text could not be read: keep it for
        // a look rather than write over it.
        if (text.empty() && (fs::is_directory(path, ec) || fs::file_size(path, ec) > 0)) clean = false;
    }
    RecordTable table = text.empty() ? RecordTable() : RecordTable::Analysis(text, &clean);
    if (!clean) {
        engine::Debug::LogError("RecordManager: the file of table ->" + RecordName + "<- at " + path +
                                " does not read; it is moved aside before the next write");
        s_unparsed.insert(RecordName);
    }
    ReadJournal(RecordName, path, text, table);
    return s_RecordCache.emplace(RecordName, std::move(table)).first->second;
}

void RecordManager::ReadJournal(const std::string& RecordName, const std::string& path, const std::string& baseText,
                                RecordTable& table) {
    Journal& journal = s_journals[RecordName];
    journal = Journal{};
    // Hashes the text as read, not the parsed table, since a matching journal's header holds the
    // hash of that text. A missing file counts as empty text, so a journal can exist before its
    // table file does.
    journal.baseHash = engine::Hash128::Compute(baseText).ToString();
    journal.baseBytes = baseText.size();
    std::error_code ec;
    const std::string jpath = JournalPath(path);
    if (!fs::exists(jpath, ec)) return;
    std::optional<std::string> bytes = engine::ReadWholeFile(jpath);
    // Unreadable counts as 1 byte, since 0 would mean that there is no journal yet.
    journal.bytes = bytes ? bytes->size() : 1;
    journal.foldFirst = true;  // until the journal proves sound
    if (!bytes) {
        engine::Debug::LogError("RecordManager: the journal of table ->" + RecordName + "<- does not read; ignored");
        return;
    }
    const std::string& all = *bytes;
    size_t end = all.find('\n');
    const std::string header = all.substr(0, end);
    nlohmann::json head = nlohmann::json::parse(header, nullptr, false);
    if (end == std::string::npos || !head.is_object() || !head.contains(c_journalBaseKey) ||
        !head[c_journalBaseKey].is_string() || head[c_journalBaseKey].get<std::string>() != journal.baseHash) {
        // Left by a whole-table write cut off before it removed the journal.
        engine::Debug::LogWarning("RecordManager: the journal of table ->" + RecordName +
                                  "<- belongs to an older table file; ignored");
        return;
    }
    size_t at = end + 1;
    bool torn = false;
    // Applies entries up to the first that lacks its line break, does not parse or is empty: of
    // three lines where the third has no line break, two are applied. This relies on Serialize
    // giving an entry without a raw line break.
    while (at < all.size()) {
        end = all.find('\n', at);
        if (end == std::string::npos) {
            torn = true;
            break;
        }
        bool clean = true;
        RecordTable entries = RecordTable::Analysis(std::string_view(all).substr(at, end - at), &clean);
        if (!clean || entries.empty()) {
            torn = true;
            break;
        }
        // A later entry replaces an earlier one, or the table file's own value, for the same key.
        for (auto& [key, field] : entries) table[key] = field;
        at = end + 1;
    }
    if (torn)
        engine::Debug::LogWarning("RecordManager: the journal of table ->" + RecordName +
                                  "<- ends in a cut-off entry; the entries before it are kept");
    // After a cut-off end the next append must write the whole table: a line added behind the
    // fragment would merge with it and be lost at the next load.
    journal.foldFirst = torn;
}

// Makes `data` the cached table and writes it whole, then drops the journal, whose entries are
// covered by the new text. When an accepted name gives false, the cache holds the new data all the
// same.
bool RecordManager::SaveData(const std::string& RecordName, const RecordTable& data) {
    std::string path = GetPath(RecordName);
    if (path.empty()) return false;
    // Loading first also finds an unreadable file that this write would replace.
    RecordTable& cached = GetData(RecordName);
    if (&cached != &data) cached = data;

    if (s_unparsed.count(RecordName)) {
        std::error_code ec;
        // exists follows links and is false for one whose target is gone, so is_symlink is asked
        // too.
        if (fs::exists(path, ec) || fs::is_symlink(path, ec)) {
            std::string aside = engine::MoveFileAside(path);
            if (aside.empty()) {
                engine::Debug::LogError("RecordManager SaveData ->" + RecordName + "<- : the unreadable file " + path +
                                        " cannot be moved aside; it is not replaced");
                return false;
            }
            engine::Debug::LogError("RecordManager: the unreadable file of table ->" + RecordName +
                                    "<- is kept as " + aside);
        }
        // A failed move returns before this, so the table stays marked and the next save tries the
        // move again.
        s_unparsed.erase(RecordName);
    }
    const std::string text = RecordTable::Serialize(cached);
    Journal& journal = s_journals[RecordName];
    // Example for the match below: the table file holds a=1 and the journal a=2, then a is set
    // back to 1. The text has the old hash again, so a journal left behind would bring 2 back at
    // the next load.
    const std::string hash = engine::Hash128::Compute(text).ToString();
    std::error_code ec;
    const std::string jpath = JournalPath(path);
    // A journal that extends this very text would apply again after a cut-off
    // write: it goes first. Any other is stale once the new text stands.
    if (hash == journal.baseHash) fs::remove(jpath, ec);
    if (!ResourceIOTool::WriteStringByFile(path, text)) {
        engine::Debug::LogError("RecordManager SaveData ->" + RecordName + "<- failed; the file keeps its old text");
        return false;
    }
    fs::remove(jpath, ec);
    journal = Journal{};
    journal.baseHash = hash;
    journal.baseBytes = text.size();
    if (fs::exists(jpath, ec)) journal.foldFirst = true;  // not removed: ignored on load, replaced at the next append
    return true;
}

bool RecordManager::AppendRecord(const std::string& RecordName, const std::string& key, const std::string& value) {
    if (!CheckName(RecordName)) return false;
    RecordTable& table = GetData(RecordName);
    table.SetRecord(key, value);
    Journal& journal = s_journals[RecordName];
    RecordTable entry;
    entry.SetRecord(key, value);
    const std::string line = RecordTable::Serialize(entry) + "\n";
    const std::string header = journal.bytes == 0 ? JournalHeader(journal.baseHash) : std::string();
    // A table file of 10000 bytes allows a journal of 2 * 10000 + 65536 = 85536 bytes, header
    // included; one byte more writes the whole table instead.
    if (s_unparsed.count(RecordName) || journal.foldFirst ||
        journal.bytes + header.size() + line.size() > 2 * journal.baseBytes + c_journalSlack)
        return SaveData(RecordName, table);
    const std::string path = GetPath(RecordName);
    if (!engine::AppendFileSynced(JournalPath(path), header + line)) {
        engine::Debug::LogError("RecordManager AppendRecord ->" + RecordName + "<- failed; the table is written whole");
        journal.foldFirst = true;  // the journal may end in part of this entry
        return SaveData(RecordName, table);
    }
    journal.bytes += header.size() + line.size();
    return true;
}

template <class V>
bool RecordManager::Save(const std::string& RecordName, const std::string& key, const V& value) {
    if (!CheckName(RecordName)) return false;
    RecordTable& table = GetData(RecordName);
    table.SetRecord(key, value);
    return SaveData(RecordName, table);
}

bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, const std::string& value) {
    return Save(RecordName, key, value);
}
// Without this overload a string literal would pick the bool one, as pointer to bool is a built-in
// conversion and pointer to std::string is not. Null is stored as an empty text.
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, const char* value) {
    return Save(RecordName, key, std::string(value ? value : ""));
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, int32_t value) {
    return Save(RecordName, key, value);
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, bool value) {
    return Save(RecordName, key, value);
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, float value) {
    return Save(RecordName, key, value);
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, engine::Vector2 value) {
    return Save(RecordName, key, value);
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, engine::Vector3 value) {
    return Save(RecordName, key, value);
}
bool RecordManager::SaveRecord(const std::string& RecordName, const std::string& key, engine::Color value) {
    return Save(RecordName, key, value);
}

template <class V>
V RecordManager::Get(const std::string& RecordName, const std::string& key, V defaultValue) {
    if (!CheckName(RecordName)) return defaultValue;
    return GetData(RecordName).GetRecord(key, defaultValue);
}

std::string RecordManager::GetStringRecord(const std::string& RecordName, const std::string& key,
                                           const std::string& defaultValue) {
    return Get(RecordName, key, defaultValue);
}
int32_t RecordManager::GetIntRecord(const std::string& RecordName, const std::string& key, int32_t defaultValue) {
    return Get(RecordName, key, defaultValue);
}
bool RecordManager::GetBoolRecord(const std::string& RecordName, const std::string& key, bool defaultValue) {
    return Get(RecordName, key, defaultValue);
}
float RecordManager::GetFloatRecord(const std::string& RecordName, const std::string& key, float defaultValue) {
    return Get(RecordName, key, defaultValue);
}
engine::Vector2 RecordManager::GetVector2Record(const std::string& RecordName, const std::string& key,
                                                engine::Vector2 defaultValue) {
    return Get(RecordName, key, defaultValue);
}
engine::Vector3 RecordManager::GetVector3Record(const std::string& RecordName, const std::string& key,
                                                engine::Vector3 defaultValue) {
    return Get(RecordName, key, defaultValue);
}
engine::Color RecordManager::GetColorRecord(const std::string& RecordName, const std::string& key,
                                            engine::Color defaultValue) {
    return Get(RecordName, key, defaultValue);
}

// Unlike the getters with a default, this lets the caller tell a missing key (nullopt) from a
// stored empty text.
std::optional<std::string> RecordManager::GetRecordText(const std::string& RecordName, const std::string& key) {
    if (!CheckName(RecordName)) return std::nullopt;
    const RecordTable& table = GetData(RecordName);
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second.GetString();
}

// Writes an empty table instead of deleting the file; going through SaveData also drops the
// journal and moves an unreadable file aside.
bool RecordManager::CleanRecord(const std::string& RecordName) {
    if (!CheckName(RecordName)) return false;
    RecordTable& table = GetData(RecordName);
    table.clear();
    return SaveData(RecordName, table);
}

bool RecordManager::CleanAllRecord() {
    // Memory goes first, so that no cached table outlives its file; if the removal fails, later
    // reads load what is left on disk. A missing folder is no error for remove_all.
    s_RecordCache.clear();
    s_unparsed.clear();
    s_journals.clear();
    std::error_code ec;
    fs::remove_all(RecordFolder(), ec);
    if (ec) {
        engine::Debug::LogError("RecordManager CleanAllRecord: " + RecordFolder() + " : " + ec.message());
        return false;
    }
    return true;
}

// Drops memory only. Records already written load again on next use, but an edit made through
// GetData's reference and not saved is lost. An unreadable file is noticed again at that load.
void RecordManager::CleanCache() {
    s_RecordCache.clear();
    s_unparsed.clear();
    s_journals.clear();
}
