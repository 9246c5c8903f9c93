#pragma once
// The protected store: text values by key, kept encrypted at rest
// (AES-256-GCM) in "ProtectedStore.dat" of the persistent folder.
//
// The 32-byte key is random, made on first use and kept in
// "ProtectedStore.key" beside the store, created with mode 0600; there is no
// built-in key. Values load on first use (again after the persistent folder
// changes); Set and Delete change memory only until Save, which replaces the
// file atomically. A store file that cannot be read, decrypted or parsed is
// moved aside with an error log and the store starts empty. Main thread only.

#include <optional>
#include <string>

namespace engine {

class ProtectedStore {
public:
    static std::optional<std::string> Get(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void Set(const std::string& key, const std::string& value);
    static bool Has(const std::string& key);
    static void Delete(const std::string& key);
    static void DeleteAll();
    // Encrypts and writes the values; false when the key or the file could
    // not be written (the old file stays).
    static bool Save();
    // Forgets the loaded values; the next call reads the file again.
    static void Reload();

    static std::string FilePath();
    static std::string KeyFilePath();
};

}  // namespace engine
