/*
 * Keeps maps of key to value text, one file per map. Saving and getting both resolve the path with
 * GetFilePath and take the map from LoadMap, which reads a file once and serves it from the cache
 * until a delete drops it. A save serialises the whole map again, and BuildFileText puts the
 * digest in front; SplitFileText undoes that on reading. Loading does not compare the digest,
 * CheckSaveFileMD5 does. The cache and m_unparsed use the same CacheKey form and must be changed
 * together.
 */
#include "assets/SaveRecordManager.h"

#include <filesystem>

#include "app/FileTool.h"
#include "app/MD5Utils.h"
#include "app/PathTool.h"
#include "app/ResourceIOTool.h"
#include "assets/JsonRecordConverter.h"
#include "assets/RecordManager.h"
#include "engine/Application.h"
#include "engine/FileIO.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLengthDigits = 4;

std::string Digest(std::string_view payload) {
    return MD5Utils::GetMD5Base64(
        std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
}

// An empty map read from anything but an empty mapping means the text did not read.
bool IsEmptyMappingText(std::string_view text) {
    std::string bare;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') bare += c;
    return bare == "{}";
}

// One cache entry per file, however its path was spelled.
std::string CacheKey(const std::string& path) { return fs::path(path).lexically_normal().string(); }

}  // namespace

SaveRecordManager::SaveRecordManager()
    : converter(std::make_shared<JsonRecordConverter>()), persistentDataPath(engine::Application::persistentDataPath()) {}

SaveRecordManager& SaveRecordManager::standard() {
    static SaveRecordManager instance;
    return instance;
}

SaveRecordManager& SaveRecordManager::SetCustomDirectory(const std::string& dirName) {
    bool safe = dirName.find('\0') == std::string::npos && PathTool::IsSafeRelativePath(dirName);
    if (!safe) {
        engine::Debug::LogError("SaveRecordManager refuses the directory ->" + dirName +
                                "<- : it must stay inside the store's folder");
        return *this;
    }
    customDirectory = dirName;
    return *this;
}

SaveRecordManager& SaveRecordManager::SetRecordConverter(std::shared_ptr<IRecordConverter> recordConverter) {
    if (!recordConverter) {
        engine::Debug::LogError("SaveRecordManager SetRecordConverter: no converter given; the old one stays");
        return *this;
    }
    converter = std::move(recordConverter);
    return *this;
}

std::string SaveRecordManager::GetSaveDirectory() const {
    // Built anew on each call, so a new converter or custom directory sends later calls to other
    // paths, while maps cached for the old paths stay under their own keys.
    std::string dir = persistentDataPath + "/" + converter->GetSaveDirectoryName();
    if (!customDirectory.empty()) dir += "/" + customDirectory;
    return dir;
}

std::string SaveRecordManager::GetFilePath(const std::string& fileName) const {
    if (!RecordManager::IsSafeName(fileName)) {
        engine::Debug::LogError("SaveRecordManager refuses the file name ->" + fileName +
                                "<- : a file name must be a plain file name");
        return std::string();
    }
    return GetSaveDirectory() + "/" + fileName + converter->GetFileExtend();
}

std::string SaveRecordManager::BuildFileText(std::string_view payload) {
    std::string digest = Digest(payload);
    std::string length = std::to_string(digest.size());
    // Pads with zeros on the left to the fixed width: a digest of 24 characters gives the length
    // "24", two zeros in front, and the prefix "0024".
    std::string text(kLengthDigits > length.size() ? kLengthDigits - length.size() : 0, '0');
    text += length;
    text += digest;
    text += payload;
    return text;
}

SaveRecordManager::FileParts SaveRecordManager::SplitFileText(std::string_view text, const std::string& where) {
    FileParts parts;
    // The prefix must be exactly four digits. A bare JSON payload starts with "{" and fails at the
    // first character, so it is taken whole.
    bool ok = text.size() >= kLengthDigits;
    size_t length = 0;
    for (size_t i = 0; ok && i < kLengthDigits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            ok = false;
        else
            length = length * 10 + size_t(text[i] - '0');
    }
    // The subtraction cannot wrap, because ok still means at least four characters. "0024abc"
    // leaves 3 characters where 24 are announced and is refused.
    if (ok && text.size() - kLengthDigits < length) ok = false;
    if (!ok) {
        engine::Debug::LogError("SaveRecordManager: " + where + " has no digest prefix; read whole as payload");
        parts.payload = std::string(text);
        return parts;
    }
    parts.digest = std::string(text.substr(kLengthDigits, length));
    parts.payload = std::string(text.substr(kLengthDigits + length));
    return parts;
}

std::optional<SaveRecordManager::FileParts> SaveRecordManager::ReadParts(const std::string& path, bool& readable) {
    std::error_code ec;
    // Nothing means a missing file, which is no error; a file that exists but cannot be read gives
    // empty parts with readable set to false.
    if (!fs::exists(path, ec)) return std::nullopt;
    std::optional<std::string> text = engine::ReadWholeFile(path);
    if (!text || fs::is_directory(path, ec)) {
        readable = false;
        engine::Debug::LogError("SaveRecordManager: cannot read " + path);
        return FileParts{};
    }
    return SplitFileText(*text, path);
}

SaveRecordManager::RecordMap& SaveRecordManager::LoadMap(const std::string& path) {
    const std::string key = CacheKey(path);
    if (auto it = allRecords.find(key); it != allRecords.end()) return it->second;
    bool readable = true;
    std::optional<FileParts> parts = ReadParts(path, readable);
    RecordMap map;
    // A missing file skips this with readable still true, so it is cached as an empty map and not
    // marked as unparsed.
    if (parts && readable) {
        try {
            // A converter may report success and still leave the map empty, so an empty map counts
            // only when the text is a bare mapping: "{ }" passes, "[]" or an empty payload does
            // not.
            readable = converter->String2Object(engine::ValueTypeOf<RecordMap>(), &map, parts->payload) &&
                       (!map.empty() || IsEmptyMappingText(parts->payload));
        } catch (const std::exception& e) {
            engine::Debug::LogError("SaveRecordManager: " + path + " :\n" + engine::ExceptionFullText(e));
            readable = false;
        }
    }
    if (!readable) {
        engine::Debug::LogError("SaveRecordManager: the payload of " + path +
                                " does not read; it is moved aside before the next write");
        map.clear();
        // Tells SaveRecordText to move the file aside first. Until then lookups find an empty map
        // and callers get their defaults.
        m_unparsed.insert(key);
    }
    // The returned reference stays valid while other files are loaded, since std::map does not
    // move its elements; a delete of this path ends it.
    return allRecords.emplace(key, std::move(map)).first->second;
}

bool SaveRecordManager::SaveRecordText(const std::string& fileName, const std::string& key, std::string valueText) {
    std::string path = GetFilePath(fileName);
    if (path.empty()) return false;
    RecordMap& map = LoadMap(path);
    map[key] = std::move(valueText);

    std::string payload;
    try {
        payload = converter->Object2String(map);
    } catch (const std::exception& e) {
        engine::Debug::LogError("SaveRecordManager: " + path + " :\n" + engine::ExceptionFullText(e));
    }
    // Also the exit after a conversion that threw, as the payload is then still empty. It comes
    // before any step that touches the old file.
    if (payload.empty()) {
        engine::Debug::LogError("SaveRecordManager SaveRecord ->" + fileName + "<- : no text for the map; not written");
        return false;
    }
    if (m_unparsed.count(CacheKey(path))) {
        std::error_code ec;
        // exists follows links and answers false for a link whose target is gone; the second test
        // catches that link so that it is moved aside as well.
        if (fs::exists(path, ec) || fs::is_symlink(path, ec)) {
            std::string aside = engine::MoveFileAside(path);
            if (aside.empty()) {
                engine::Debug::LogError("SaveRecordManager: the unreadable file " + path +
                                        " cannot be moved aside; it is not replaced");
                return false;
            }
            engine::Debug::LogError("SaveRecordManager: the unreadable file " + path + " is kept as " + aside);
        }
        // Reached only when the old file is out of the way or gone. A failed move returns earlier
        // and keeps the mark, so the next save tries again.
        m_unparsed.erase(CacheKey(path));
    }
    if (!ResourceIOTool::WriteStringByFile(path, BuildFileText(payload))) {
        engine::Debug::LogError("SaveRecordManager SaveRecord ->" + fileName + "<- failed; the file keeps its old text");
        return false;
    }
    return true;
}

std::optional<std::string> SaveRecordManager::GetRecordText(const std::string& fileName, const std::string& key) {
    std::string path = GetFilePath(fileName);
    if (path.empty()) return std::nullopt;
    const RecordMap& map = LoadMap(path);
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

bool SaveRecordManager::DeleteRecord(const std::string& fileName) {
    std::string path = GetFilePath(fileName);
    if (path.empty()) return false;
    // Cache and mark go before the file, so even if the removal fails the next access reads from
    // disk again.
    allRecords.erase(CacheKey(path));
    m_unparsed.erase(CacheKey(path));
    std::error_code ec;
    // Removing a file that does not exist sets no error, so deleting an absent record answers
    // true.
    fs::remove(path, ec);
    if (ec) {
        engine::Debug::LogError("SaveRecordManager DeleteRecord: " + path + " : " + ec.message());
        return false;
    }
    return true;
}

bool SaveRecordManager::DeleteAllRecord() {
    allRecords.clear();
    m_unparsed.clear();
    std::error_code ec;
    fs::remove_all(GetSaveDirectory(), ec);
    if (ec) {
        engine::Debug::LogError("SaveRecordManager DeleteAllRecord: " + GetSaveDirectory() + " : " + ec.message());
        return false;
    }
    return true;
}

bool SaveRecordManager::CheckSaveFileMD5() {
    engine::Debug::Log("开始检查保存文件的完整性");
    std::string folder = GetSaveDirectory();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return true;
    std::vector<std::string> files;
    try {
        files = FileTool::GetAllFileNamesByPath(folder, std::nullopt);
    } catch (const std::exception& e) {
        engine::Debug::LogError("SaveRecordManager CheckSaveFileMD5: " + folder + " :\n" + engine::ExceptionFullText(e));
        return false;
    }
    for (const std::string& file : files) {
        LoadMap(file);
        bool readable = true;
        // Reads the disk again even though LoadMap has just run, because LoadMap may have served
        // an older cached map and does not keep the digest.
        std::optional<FileParts> parts = ReadParts(file, readable);
        // The file vanished after the folder was listed; it is skipped, not counted as damaged.
        if (!parts) continue;
        if (!readable) return false;
        if (!parts->digest) {
            if (parts->payload.size() < 3) return false;
            continue;
        }
        std::string computed = Digest(parts->payload);
        if (*parts->digest != computed) {
            engine::Debug::LogError("文件：" + file + " md5不正确:" + *parts->digest + " md5New:" + computed + "\n" +
                                    parts->payload);
            return false;
        }
    }
    return true;
}
