/*
 * Loads, writes, moves, copies and hashes whole files on top of the engine's file calls. The three
 * loaders share ReadExisting, so a missing file is logged in one place, and each loader turns the
 * empty result into its own kind of answer. Text writes pass through CreateFile, which makes the
 * folder first. MoveFile is a copy followed by DeleteFile, in that order.
 */
#include "app/FileUtils.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/FileCopy.h"
#include "app/MD5Utils.h"
#include "app/PathUtils.h"
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/WWW.h"

namespace fs = std::filesystem;

namespace {

// The error_code overload makes a failed status query answer false instead of throwing; a folder
// also gives false.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> ReadExisting(const std::string& path) {
    if (!IsFile(path)) {
        engine::Debug::Log("path dont exists ! : " + path);
        return std::nullopt;
    }
    return engine::ReadWholeFile(path);
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
void DropUtf8Mark(std::string& text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
}

}  // namespace

std::string FileUtils::LoadTextFileByPath(const std::string& path) {
    auto text = ReadExisting(path);
    if (!text) return std::string();
    DropUtf8Mark(*text);
    return *text;
}

// An existing empty file gives an empty list, which callers can tell apart from the missing-file
// result.
std::optional<std::vector<std::string>> FileUtils::LoadTextFileLineByPath(const std::string& path) {
    auto text = ReadExisting(path);
    if (!text) return std::nullopt;
    DropUtf8Mark(*text);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text->substr(start));
            break;
        }
        lines.push_back(text->substr(start, end - start));
        // Steps over "\r\n" as one break. In "a\r\nb" the break is found at 1 and start becomes 3,
        // giving "a" and "b"; in "a\n\nb" each "\n" counts alone, so an empty line is kept between
        // them. A break at the very end adds no extra empty line.
        start = end + ((*text)[end] == '\r' && end + 1 < text->size() && (*text)[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Unlike the text loaders, this keeps a leading byte-order mark, so the bytes match the file.
std::optional<std::vector<std::uint8_t>> FileUtils::LoadByteFileByPath(const std::string& path) {
    auto data = ReadExisting(path);
    if (!data) return std::nullopt;
    return std::vector<std::uint8_t>(data->begin(), data->end());
}

bool FileUtils::CreateFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    // A failure here does not return yet: the write below decides the result, and ec is kept only
    // to explain it.
    if (!folder.empty()) fs::create_directories(folder, ec);
    // Cleared so that an errno left by an earlier call is not reported as the reason for this
    // write.
    errno = 0;
    if (engine::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return true;
    // Prefers errno, then the folder error, then a fixed text, so the log line always has a
    // reason.
    std::string reason = errno ? std::strerror(errno) : (ec ? ec.message() : "write failed");
    engine::Debug::LogError("File written fail: " + path + "  ---:" + reason);
    return false;
}

bool FileUtils::CreateTextFile(const std::string& path, std::string_view text) {
    return CreateFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool FileUtils::DeleteFile(const std::string& path) {
    std::error_code ec;
    // A missing file leaves ec clear, so deleting it counts as success and is logged like a real
    // deletion.
    if (IsFile(path)) fs::remove(path, ec);
    if (ec) {
        engine::Debug::LogError("File delete fail: " + path + "  ---:" + ec.message());
        return false;
    }
    engine::Debug::Log("File Delete: " + path);
    return true;
}

void FileUtils::MoveFile(const std::string& oldPath, const std::string& newPath, bool overwrite) {
    // Equal paths must stop here, since the delete at the end would remove the only copy. The
    // comparison is of the text, not of the files.
    if (!IsFile(oldPath) || oldPath == newPath) return;
    fs::path folder = fs::path(newPath).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    // Must come before the delete: an exception from the copy leaves the function while the old
    // file is still in place.
    filecopy::Copy(oldPath, newPath, overwrite);
    DeleteFile(oldPath);
}

void FileUtils::CopyDirectory(const std::string& oldFolder, const std::string& newFolder, bool overwrite) {
    // The prefix is compared character by character below, so its separators are brought to "/"
    // first.
    std::string from = oldFolder;
    for (char& c : from)
        if (c == '\\') c = '/';
    for (const auto& file : PathUtils::GetDirectoryFilePath(oldFolder, {}, true)) {
        // Only the leading folder text is replaced, never a later repeat of it.
        std::string target = file;
        if (target.compare(0, from.size(), from) == 0) target.replace(0, from.size(), newFolder);
        fs::path folder = fs::path(target).parent_path();
        if (!folder.empty()) fs::create_directories(folder);
        filecopy::Copy(file, target, overwrite);
    }
}

std::string FileUtils::GetFileMD5(const std::string& path) {
    if (!IsFile(path)) return std::string();
    auto data = engine::ReadWholeFile(path);
    if (!data) {
        std::cout << "GetFileMD5 cannot read " << path << std::endl;
        return std::string();
    }
    return MD5Utils::GetMD5(std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
}

// Both parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the first wait.
engine::Routine FileUtils::LoadTxtFileIEnumerator(std::string path, CallBack<const std::string&> callBack) {
    std::shared_ptr<engine::WWW> www = engine::WWW::Load(path);
    co_await www;
    const std::string text = www->error().empty() ? www->text() : std::string();
    callBack.Invoke(text);
    co_await engine::EndOfFrame{};
}
