/*
 * Copies, empties and searches folder trees, takes path texts apart and converts text files
 * between encodings. The deletes and searches collect a folder's sub-folders first and enter them
 * after the listing. Conversion goes through UTF-8 in the middle: Sniff judges the bytes, Decode
 * makes UTF-8 text, Encode builds the target form, and the file is written only when all of that
 * has worked. Filesystem errors leave most folder functions as exceptions, whereas
 * ConvertFileEncoding logs its failures and returns false.
 */
#include "app/FileTool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/FileCopy.h"
#include "app/PathUtils.h"
#include "app/TextEncoding.h"
#include "engine/FileIO.h"
#include "engine/GuardedCall.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a tail longer
    // than s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool StartsWith(const std::vector<std::uint8_t>& b, std::initializer_list<std::uint8_t> head) {
    if (b.size() < head.size()) return false;
    size_t i = 0;
    for (auto h : head)
        if (b[i++] != h) return false;
    return true;
}

std::optional<std::string> DecodeUtf16(const std::vector<std::uint8_t>& b, bool bigEndian) {
    // The mark is skipped only when it is there, so text without one loses nothing.
    size_t start = StartsWith(b, bigEndian ? std::initializer_list<std::uint8_t>{0xFE, 0xFF}
                                           : std::initializer_list<std::uint8_t>{0xFF, 0xFE})
                       ? 2
                       : 0;
    // An odd number of bytes cannot be split into 16-bit units.
    if ((b.size() - start) % 2 != 0) return std::nullopt;
    std::u16string units;
    units.reserve((b.size() - start) / 2);
    // The bytes 00 41 in big-endian order and 41 00 in little-endian order both give U+0041.
    for (size_t i = start; i < b.size(); i += 2)
        units.push_back(bigEndian ? char16_t((b[i] << 8) | b[i + 1]) : char16_t(b[i] | (b[i + 1] << 8)));
    return TextEncoding::Utf16ToUtf8(units);
}

// A byte-order mark decides first, as the platform's text reader does; the
// sniffed encoding serves for text without one.
std::optional<std::string> Decode(const std::vector<std::uint8_t>& b, TextFileEncoding enc) {
    // Needed besides Sniff, which wants a certain third byte: a file starting FF FE 42 arrives
    // here as Default and is still read as UTF-16.
    if (StartsWith(b, {0xFF, 0xFE}))
        enc = TextFileEncoding::Unicode;
    else if (StartsWith(b, {0xFE, 0xFF}))
        enc = TextFileEncoding::BigEndianUnicode;
    else if (StartsWith(b, {0xEF, 0xBB, 0xBF}))
        enc = TextFileEncoding::UTF8;
    switch (enc) {
        case TextFileEncoding::Unicode: return DecodeUtf16(b, false);
        case TextFileEncoding::BigEndianUnicode: return DecodeUtf16(b, true);
        // Default shares the UTF-8 path, so bytes in another encoding without a mark fail the
        // validity test below and give nothing.
        default: break;
    }
    size_t start = StartsWith(b, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    std::string text(b.begin() + static_cast<std::ptrdiff_t>(start), b.end());
    if (!TextEncoding::IsValidUtf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> Encode(const std::string& text, TextFileEncoding enc) {
    switch (enc) {
        case TextFileEncoding::Default: return text;
        // UTF8 writes a byte-order mark and Default writes none; the text itself is the same.
        case TextFileEncoding::UTF8: return "\xEF\xBB\xBF" + text;
        case TextFileEncoding::Unicode:
        case TextFileEncoding::BigEndianUnicode: {
            auto units = TextEncoding::Utf8ToUtf16(text);
            if (!units) return std::nullopt;
            bool be = enc == TextFileEncoding::BigEndianUnicode;
            std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
            // A character beyond U+FFFF comes as two units, each written in the chosen byte order.
            for (char16_t u : *units) {
                char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
                out.push_back(be ? hi : lo);
                out.push_back(be ? lo : hi);
            }
            return out;
        }
    }
    return std::nullopt;
}

TextFileEncoding Sniff(const std::vector<std::uint8_t>& b) {
    // Plain ASCII and an empty file count as UTF-8. The mark test adds files that begin with the
    // mark but fail the byte check later on.
    if (FileTool::IsUTF8Bytes(b) || StartsWith(b, {0xEF, 0xBB, 0xBF})) return TextFileEncoding::UTF8;
    if (StartsWith(b, {0xFF, 0xFE, 0x41})) return TextFileEncoding::Unicode;
    if (StartsWith(b, {0xFE, 0xFF, 0x00})) return TextFileEncoding::BigEndianUnicode;
    return TextFileEncoding::Default;
}

// A real sub-folder: a link to a folder is removed as a link, never walked.
bool IsOwnFolder(const fs::directory_entry& e) { return e.is_directory() && !e.is_symlink(); }

void CopyTree(const std::string& source, const std::string& destination) {
    fs::create_directories(destination);
    for (const auto& e : fs::directory_iterator(source)) {
        std::string target = (fs::path(destination) / e.path().filename()).string();
        // is_directory follows links, so a linked folder is copied as a real folder with its
        // contents.
        if (e.is_directory())
            CopyTree(e.path().string(), target);
        else
            filecopy::Copy(e.path().string(), target, false);
    }
}

}  // namespace

void FileTool::CreatFilePath(const std::string& filePath) {
    fs::path folder = fs::path(filePath).parent_path();
    // A bare file name has an empty parent path and needs no folder.
    if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
}

void FileTool::CreatPath(const std::string& path) {
    if (!path.empty() && !fs::exists(path)) fs::create_directories(path);
}

void FileTool::DeleteDirectory(const std::string& path) {
    // Empties the folder but keeps the folder itself. Paths are collected first, since it is
    // unspecified whether a running directory_iterator still reports entries removed meanwhile.
    std::vector<fs::path> folders, files;
    for (const auto& e : fs::directory_iterator(path)) (IsOwnFolder(e) ? folders : files).push_back(e.path());
    for (const auto& f : folders) fs::remove_all(f);
    for (const auto& f : files) fs::remove(f);
}

void FileTool::SafeDeleteDirectory(const std::string& path) {
    std::vector<fs::path> folders, files;
    for (const auto& e : fs::directory_iterator(path)) (IsOwnFolder(e) ? folders : files).push_back(e.path());
    for (const auto& f : folders) {
        // fs::remove takes only an empty folder, so the contents have to go first.
        SafeDeleteDirectory(f.string());
        fs::remove(f);
    }
    for (const auto& f : files) fs::remove(f);
}

void FileTool::CopyDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    CopyTree(sourcePath, destinationPath);
}

void FileTool::SafeCopyDirectory(const std::string& sourcePath, const std::string& destinationPath) {
    try {
        CopyTree(sourcePath, destinationPath);
    } catch (const std::exception&) {
        // Best effort by contract: the copy ends at the first failure.
    }
}

std::string FileTool::GetExpandName(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // The result keeps its dot: "a/b.txt" gives ".txt". A dot in a folder name, as in
    // "v1.2/readme", or at the very end gives the empty text.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == name.size())
        return std::string();
    return name.substr(dot);
}

std::string FileTool::RemoveExpandName(const std::string& name) { return PathUtils::RemoveExtension(name); }

std::string FileTool::GetFileNameByPath(const std::string& path) { return PathUtils::GetFileName(path); }

std::string FileTool::GetFileNameBySring(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileTool::GetUpperPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "a/b/c.txt" gives "a/b"; "/c.txt" gives the empty text, just like a name without a slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void FileTool::ChangeFileName(const std::string& path, const std::string& newPath) {
    // A missing source or a folder is left alone without an error.
    if (!fs::is_regular_file(path)) return;
    std::error_code ec;
    fs::rename(path, newPath, ec);
    if (!ec) return;
    // rename cannot cross filesystems; that one error falls back to copy and remove, and others
    // are thrown. Copy throws on failure, so the source is removed only once the target is
    // complete.
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("move", path, newPath, ec);
    filecopy::Copy(path, newPath, true);
    fs::remove(path);
}

bool FileTool::ConvertFileEncoding(const std::string& sourceFile, const std::string& destFile,
                                   TextFileEncoding targetEncoding) {
    // An empty destFile converts in place, which works because the source is read whole before
    // anything is written.
    const std::string& dest = destFile.empty() ? sourceFile : destFile;
    auto raw = engine::ReadWholeFile(sourceFile);
    if (!raw) {
        engine::Debug::LogError("ConvertFileEncoding cannot read ->" + sourceFile + "<-");
        return false;
    }
    std::vector<std::uint8_t> bytes(raw->begin(), raw->end());
    auto text = Decode(bytes, Sniff(bytes));
    if (!text) {
        engine::Debug::LogError("ConvertFileEncoding cannot decode ->" + sourceFile + "<-");
        return false;
    }
    auto out = Encode(*text, targetEncoding);
    if (!out) {
        engine::Debug::LogError("ConvertFileEncoding cannot encode ->" + sourceFile + "<-");
        return false;
    }
    if (!engine::WriteFileAtomic(dest, *out)) {
        engine::Debug::LogError("ConvertFileEncoding cannot write ->" + dest + "<- " + std::strerror(errno));
        return false;
    }
    return true;
}

TextFileEncoding FileTool::GetEncodingType(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open ->" + fileName + "<-");
    return GetEncodingType(in);
}

TextFileEncoding FileTool::GetEncodingType(std::istream& stream) {
    // Reads from the stream's current position to its end and leaves it there.
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return Sniff(b);
}

// Checks the bit pattern of sequences only. For E2 82 AC the lead byte has three leading ones, so
// count becomes 3, then 2 and 1 with the two bytes that follow, and the data passes.
bool FileTool::IsUTF8Bytes(std::span<const std::uint8_t> data) {
    int count = 1;  // bytes the current sequence still expects, counting this one
    for (std::uint8_t b : data) {
        if (count == 1) {
            if (b >= 0x80) {
                int ones = 0;
                while (ones < 8 && (b & (0x80 >> ones))) ++ones;
                // A single leading one marks a continuation byte without a lead. More than six
                // rules out FE and FF, so a UTF-16 mark never passes as UTF-8.
                if (ones == 1 || ones > 6) return false;
                count = ones;
            }
        } else {
            if ((b & 0xC0) != 0x80) return false;
            --count;
        }
    }
    // Data cut off inside a sequence leaves count above 1 and fails.
    return count == 1;
}

void FileTool::RecursionFileExecute(const std::string& path, const std::optional<std::string>& expandName,
                                    const FileExecuteHandle& handle) {
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(path)) {
        std::string file = e.path().string();
        if (e.is_directory()) {
            folders.push_back(file);
            continue;
        }
        // expandName comes without its dot: "txt" matches "a.txt" but not "atxt". Without a value
        // every file is handled.
        if (expandName && !EndsWith(file, "." + *expandName)) continue;
        engine::GuardedCall([&] { handle.Invoke(file); }, "RecursionFileExecute Error :" + file + " Exception:");
    }
    // Sub-folders are entered only after the files of this folder have been handled.
    for (const auto& f : folders) RecursionFileExecute(f, expandName, handle);
}

std::vector<std::string> FileTool::GetAllFileNamesByPath(const std::string& path,
                                                         const std::optional<std::vector<std::string>>& expandNames) {
    std::vector<std::string> list;
    RecursionFind(list, path, expandNames);
    return list;
}

void FileTool::RecursionFind(std::vector<std::string>& list, const std::string& path,
                             const std::optional<std::vector<std::string>>& expandNames) {
    std::vector<std::string> folders;
    for (const auto& e : fs::directory_iterator(path)) {
        if (e.is_directory()) {
            folders.push_back(e.path().string());
            continue;
        }
        // Only the file name is tested, so a dot in a folder's name cannot affect the filter.
        if (ExpandFilter(e.path().filename().string(), expandNames)) list.push_back(e.path().string());
    }
    for (const auto& f : folders) RecursionFind(list, f, expandNames);
}

bool FileTool::ExpandFilter(const std::string& name, const std::optional<std::vector<std::string>>& expandNames) {
    // No list accepts every file, an empty list only names without a dot, and a filled list any
    // name ending in one of its extensions, so "gz" and "tar.gz" both match "a.tar.gz". Case
    // counts.
    if (!expandNames) return true;
    if (expandNames->empty()) return name.find('.') == std::string::npos;
    for (const auto& ext : *expandNames)
        if (EndsWith(name, "." + ext)) return true;
    return false;
}
