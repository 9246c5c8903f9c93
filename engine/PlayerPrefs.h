#pragma once
// The preferences store: int, float and string values by key, kept in
// "PlayerPrefs.json" of the persistent folder. Loaded on first use; written
// by Save (and at quit) through an atomic replace. Main thread only.

#include <string>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // False when the file could not be written (the old file stays).
    static bool Save();
    // Forgets the loaded values; the next call reads the file again.
    static void Reload();
    static std::string FilePath();
};

}  // namespace engine
