#pragma once
// Folders, names and extensions, encodings and recursive file walks. Main
// thread only. Failures of the folder operations throw
// std::filesystem::filesystem_error (a missing folder included) unless said
// otherwise.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Delegate.h"

using FileExecuteHandle = engine::Delegate<void(const std::string& filePath)>;

// Text encodings a file may be sniffed as or converted to. Default is the
// platform's: UTF-8 without a byte-order mark; the others are written with one.
enum class TextFileEncoding { Default, UTF8, Unicode, BigEndianUnicode };

class FileTool {
public:
    // Creates the folder of a file path (all missing levels).
    static void CreatFilePath(const std::string& filePath);
    static void CreatPath(const std::string& path);
    // Deletes every sub-folder with its contents, then every file; the folder stays.
    static void DeleteDirectory(const std::string& path);
    // Empties each sub-folder this way and removes it, then deletes the files.
    static void SafeDeleteDirectory(const std::string& path);
    // Copies a tree; a file copy fails when its target exists.
    static void CopyDirectory(const std::string& sourcePath, const std::string& destinationPath);
    // The same; any failure ends the copy silently.
    static void SafeCopyDirectory(const std::string& sourcePath, const std::string& destinationPath);

    // ".json" of "a.json"; "" without an extension.
    static std::string GetExpandName(const std::string& name);
    // The path without its extension.
    static std::string RemoveExpandName(const std::string& name);
    static std::string GetFileNameByPath(const std::string& path);
    // The last piece after "/".
    static std::string GetFileNameBySring(const std::string& path);
    // The text before the last "/"; "" without one.
    static std::string GetUpperPath(const std::string& path);
    // Moves the file to newPath when it exists.
    static void ChangeFileName(const std::string& path, const std::string& newPath);

    // Rewrites a text file in the target encoding (to destFile, or to the
    // source itself when destFile is empty); the source is read with its
    // sniffed encoding. False (logged) when it cannot be read, decoded or
    // written; a failed write keeps the old file.
    static bool ConvertFileEncoding(const std::string& sourceFile, const std::string& destFile,
                                    TextFileEncoding targetEncoding);
    // Well-formed UTF-8 or a UTF-8 mark: UTF8; FF FE 41: Unicode; FE FF 00:
    // BigEndianUnicode; else Default. The name form throws std::runtime_error
    // when the file cannot be read.
    static TextFileEncoding GetEncodingType(const std::string& fileName);
    static TextFileEncoding GetEncodingType(std::istream& stream);
    // Lenient UTF-8 sniff: lead bytes announce 2 to 6 bytes, continuations are
    // 10xxxxxx; a sequence still open at the end is not UTF-8.
    static bool IsUTF8Bytes(std::span<const std::uint8_t> data);

    // Calls the handler for each file of the folder (with no extension: every
    // file; else those ending "." + extension), then for each sub-folder's.
    // A handler failure logs "RecursionFileExecute Error :" + path +
    // " Exception:" + its text and the walk goes on.
    static void RecursionFileExecute(const std::string& path, const std::optional<std::string>& expandName,
                                     const FileExecuteHandle& handle);
    static std::vector<std::string> GetAllFileNamesByPath(const std::string& path,
                                                          const std::optional<std::vector<std::string>>& expandNames);
    // Appends the folder's files, then its sub-folders' files.
    static void RecursionFind(std::vector<std::string>& list, const std::string& path,
                              const std::optional<std::vector<std::string>>& expandNames);
    // True when name ends with "." + one of the extensions; no list passes
    // every name; an empty list passes only names without a ".".
    static bool ExpandFilter(const std::string& name, const std::optional<std::vector<std::string>>& expandNames);
};
