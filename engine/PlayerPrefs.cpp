/*
 * Keeps typed preferences in one process-wide map that the first access fills from a JSON file.
 * Each entry is stored with a type tag, so an int and a float stay distinct across a save. Setters
 * and deletes change only memory and mark it dirty; Save writes the whole map back.
 */
#include "engine/PlayerPrefs.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "engine/Application.h"
#include "engine/FileIO.h"
#include "engine/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};

Store& raw() {
    static Store s;
    return s;
}

Store& store() {
    Store& s = raw();
    if (!s.loaded) {
        // Set before reading, so a missing or bad file gives an empty store once instead of a new
        // attempt on each access.
        s.loaded = true;
        s.values.clear();
        const std::string path = PlayerPrefs::FilePath();
        if (auto text = ReadWholeFile(path)) {
            // With exceptions off, a syntax error yields a discarded value, which the object test
            // below also catches.
            nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
            if (!j.is_object()) {
                std::string aside = MoveFileAside(path);
                Debug::LogError("PlayerPrefs: " + path + " is not valid; moved aside to " + aside);
            } else {
                for (auto& [k, v] : j.items()) {
                    // A malformed entry is skipped alone and the rest still load; it is gone from
                    // the file after the next write.
                    if (!v.is_object() || !v.contains("t") || !v.contains("v")) continue;
                    std::string t = v["t"].is_string() ? v["t"].get<std::string>() : "";
                    if (t == "int" && v["v"].is_number_integer()) s.values[k] = v["v"].get<int>();
                    else if (t == "float" && v["v"].is_number()) s.values[k] = v["v"].get<float>();
                    else if (t == "string" && v["v"].is_string()) s.values[k] = v["v"].get<std::string>();
                }
            }
        }
    }
    return s;
}

template <class T>
T get(const std::string& key, T def) {
    auto& v = store().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    // The stored type must match exactly: after SetInt("a", 3), GetFloat("a", 1) returns 1, not 3.
    if (const T* p = std::get_if<T>(&it->second)) return *p;
    return def;
}

}  // namespace

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/PlayerPrefs.json"; }

int PlayerPrefs::GetInt(const std::string& key, int d) { return get<int>(key, d); }
float PlayerPrefs::GetFloat(const std::string& key, float d) { return get<float>(key, d); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& d) { return get<std::string>(key, d); }

void PlayerPrefs::SetInt(const std::string& key, int value) {
    store().values[key] = value;
    store().dirty = true;
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    store().values[key] = value;
    store().dirty = true;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    store().values[key] = value;
    store().dirty = true;
}
bool PlayerPrefs::HasKey(const std::string& key) { return store().values.count(key) != 0; }
void PlayerPrefs::DeleteKey(const std::string& key) {
    store().values.erase(key);
    store().dirty = true;
}
void PlayerPrefs::DeleteAll() {
    // The file keeps its old entries until Save replaces it with an empty object.
    store().values.clear();
    store().dirty = true;
}

bool PlayerPrefs::Save() {
    Store& s = store();
    if (!s.dirty) return true;
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : s.values) {
        if (const int* i = std::get_if<int>(&v)) j[k] = {{"t", "int"}, {"v", *i}};
        else if (const float* f = std::get_if<float>(&v)) j[k] = {{"t", "float"}, {"v", *f}};
        else j[k] = {{"t", "string"}, {"v", std::get<std::string>(v)}};
    }
    if (!WriteFileAtomic(FilePath(), j.dump(1))) {
        Debug::LogError("PlayerPrefs: cannot write " + FilePath());
        return false;
    }
    // Cleared only after a successful write, so a failed Save can be retried.
    s.dirty = false;
    return true;
}

void PlayerPrefs::Reload() {
    // Goes through raw() because store() would load the file first. Unsaved changes are lost; the
    // old map is cleared on the next access.
    raw().loaded = false;
    raw().dirty = false;
}

}  // namespace engine
