#pragma once
// Text and byte files. Main thread only (logs). Writes are atomic: a failed
// write keeps the old file and answers false.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/CallBack.h"
#include "engine/Routine.h"

class FileUtils {
public:
    // The whole file as text (a UTF-8 byte-order mark is dropped). A missing
    // file logs "path dont exists ! : " + path (information) and gives "".
    static std::string LoadTextFileByPath(const std::string& path);
    // The lines (split at "\n", "\r\n" or "\r"); a missing file logs the same
    // and gives nothing.
    static std::optional<std::vector<std::string>> LoadTextFileLineByPath(const std::string& path);
    static std::optional<std::vector<std::uint8_t>> LoadByteFileByPath(const std::string& path);

    // Writes the bytes as the file's whole new content, creating the folder.
    // False for an empty path, and after logging "File written fail: " + path
    // + "  ---:" + the reason.
    static bool CreateFile(const std::string& path, std::span<const std::uint8_t> bytes);
    static bool CreateTextFile(const std::string& path, std::string_view text);
    // Deletes the file when it exists and logs "File Delete: " + path; false
    // after logging "File delete fail: " + path + "  ---:" + the reason.
    static bool DeleteFile(const std::string& path);
    // When the old file exists and the paths differ: copies it (replacing the
    // target only with overwrite), then deletes the old one. Throws
    // std::filesystem::filesystem_error when the copy fails; the old file then stays.
    static void MoveFile(const std::string& oldPath, const std::string& newPath, bool overwrite);
    // Copies every file under oldFolder to the same place under newFolder,
    // replacing existing files only with overwrite (throws as MoveFile).
    static void CopyDirectory(const std::string& oldFolder, const std::string& newFolder, bool overwrite);
    // MD5Utils::GetMD5 of the file's bytes; "" when it does not exist or
    // cannot be read (the failure is written to standard output).
    static std::string GetFileMD5(const std::string& path);
    // A routine (start it on a behaviour): loads the path or URL with the
    // legacy web load, calls `callBack` with its text ("" after an error),
    // then ends at the end of that frame.
    static engine::Routine LoadTxtFileIEnumerator(std::string path, CallBack<const std::string&> callBack);
};
