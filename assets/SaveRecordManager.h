#pragma once
// A second record store: one file per file name, holding a map from key to
// the converter's text of the value, behind a digest prefix:
//
//   <persistent>/<converter folder>[/<custom directory>]/<file name><extension>
//   text = digest length as 4 decimal digits ("0024") + digest + payload
//
// where the payload is the converter's text of the whole key -> value-text map
// and the digest is MD5Utils::GetMD5Base64 of the payload's UTF-8 bytes.
// Stored files rely on this form.
//
// Writes go through a temporary file renamed over the old one; a failed write
// keeps the old file, logs an error and answers false (the cached map keeps
// the new value). A file whose payload does not read is moved aside
// ("<file>.bad-<n>") before a write replaces it. A file name holding "/",
// "\" or a NUL, or equal to "..", and a custom directory that would leave the
// store's folder, are refused with an error log.
//
// Maps are cached per file path. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/JsonTool.h"
#include "assets/IRecordConverter.h"
#include "engine/Log.h"

class SaveRecordManager {
public:
    using RecordMap = JsonDictionary<std::string>;

    // The JSON converter; the persistent data folder as it is now.
    SaveRecordManager();

    // The shared instance, created on first use.
    static SaveRecordManager& standard();

    // File path (normalised) to its key -> value-text map, once read or written.
    std::map<std::string, RecordMap> allRecords;
    std::shared_ptr<IRecordConverter> converter;
    std::string customDirectory;
    std::string persistentDataPath;

    // Empty text: no sub-folder. A refused name keeps the old one.
    SaveRecordManager& SetCustomDirectory(const std::string& dirName);
    // Null is ignored (logged).
    SaveRecordManager& SetRecordConverter(std::shared_ptr<IRecordConverter> recordConverter);

    // Sets the key to the converter's text of the value and writes the file.
    template <class T>
    bool SaveRecord(const std::string& fileName, const std::string& key, const T& value) {
        std::string text;
        try {
            text = converter->Object2String(value);
        } catch (const std::exception& e) {
            engine::Debug::LogError("SaveRecordManager SaveRecord ->" + fileName + "." + key +
                                    "<- does not convert:\n" + engine::ExceptionFullText(e));
            return false;
        }
        return SaveRecordText(fileName, key, std::move(text));
    }
    bool SaveRecord(const std::string& fileName, const std::string& key, const char* value) {
        return SaveRecord(fileName, key, std::string(value ? value : ""));
    }
    // The key's value read by the converter; the default when the key is
    // absent or on any failure (logged).
    template <class T>
    T GetRecord(const std::string& fileName, const std::string& key, T defaultValue) {
        try {
            std::optional<std::string> text = GetRecordText(fileName, key);
            if (!text) return defaultValue;
            T out{};
            if (!converter->String2Object(engine::ValueTypeOf<T>(), &out, *text)) return defaultValue;
            return out;
        } catch (const std::exception& e) {
            engine::Debug::LogError("SaveRecordManager GetRecord ->" + fileName + "." + key + "<- :\n" +
                                    engine::ExceptionFullText(e));
            return defaultValue;
        }
    }
    // Drops the cached map and deletes the file.
    bool DeleteRecord(const std::string& fileName);
    // Drops every cached map and deletes the store's folder with all it holds.
    bool DeleteAllRecord();
    // Logs "开始检查保存文件的完整性", then reads every file of the store's
    // folder (recursively) into the cache and compares each stored digest with
    // its payload's. False at the first file that fails (a wrong digest, or no
    // digest and a payload shorter than 3 characters); a missing folder passes.
    bool CheckSaveFileMD5();

    // The store's folder: persistent / converter folder [/ custom directory].
    std::string GetSaveDirectory() const;
    // "" for a refused name (logged).
    std::string GetFilePath(const std::string& fileName) const;

    // The file text for a payload.
    static std::string BuildFileText(std::string_view payload);
    struct FileParts {
        std::optional<std::string> digest;
        std::string payload;
    };
    // Splits a file text; a text that cannot be split is logged and taken
    // whole as payload, without digest. `where` names the file in the log.
    static FileParts SplitFileText(std::string_view text, const std::string& where);

private:
    bool SaveRecordText(const std::string& fileName, const std::string& key, std::string valueText);
    std::optional<std::string> GetRecordText(const std::string& fileName, const std::string& key);
    // The cached map of the file, read when not yet cached.
    RecordMap& LoadMap(const std::string& path);
    // The file's parts; nothing for a missing file. `readable` turns false
    // when the file exists but cannot be read.
    static std::optional<FileParts> ReadParts(const std::string& path, bool& readable);

    // Paths whose file does not read and has not been moved aside yet.
    std::set<std::string> m_unparsed;
};
