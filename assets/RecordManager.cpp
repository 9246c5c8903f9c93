#include "assets/RecordManager.h"

#include <filesystem>
#include <stdexcept>

#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

std::string RecordFolder() { return PathTool::GetPath(ResLoadLocation::Persistent) + RecordManager::c_directoryName; }

}  // namespace

Deserializer& RecordManager::Des() {
    static Deserializer des(false);
    return des;
}

bool RecordManager::IsSafeName(const std::string& RecordName) {
    if (RecordName == "..") return false;
    return RecordName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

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
    return s_RecordCache.emplace(RecordName, std::move(table)).first->second;
}

bool RecordManager::SaveData(const std::string& RecordName, const RecordTable& data) {
    std::string path = GetPath(RecordName);
    if (path.empty()) return false;
    // Loading first also finds an unreadable file that this write would replace.
    RecordTable& cached = GetData(RecordName);
    if (&cached != &data) cached = data;

    if (s_unparsed.count(RecordName)) {
        std::error_code ec;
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
        s_unparsed.erase(RecordName);
    }
    if (!ResourceIOTool::WriteStringByFile(path, RecordTable::Serialize(cached))) {
        engine::Debug::LogError("RecordManager SaveData ->" + RecordName + "<- failed; the file keeps its old text");
        return false;
    }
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

std::optional<std::string> RecordManager::GetRecordText(const std::string& RecordName, const std::string& key) {
    if (!CheckName(RecordName)) return std::nullopt;
    const RecordTable& table = GetData(RecordName);
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    return it->second.GetString();
}

bool RecordManager::CleanRecord(const std::string& RecordName) {
    if (!CheckName(RecordName)) return false;
    RecordTable& table = GetData(RecordName);
    table.clear();
    return SaveData(RecordName, table);
}

bool RecordManager::CleanAllRecord() {
    s_RecordCache.clear();
    s_unparsed.clear();
    std::error_code ec;
    fs::remove_all(RecordFolder(), ec);
    if (ec) {
        engine::Debug::LogError("RecordManager CleanAllRecord: " + RecordFolder() + " : " + ec.message());
        return false;
    }
    return true;
}

void RecordManager::CleanCache() {
    s_RecordCache.clear();
    s_unparsed.clear();
}
