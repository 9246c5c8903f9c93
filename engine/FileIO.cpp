/*
 * Reads, replaces, appends to and sets aside files, reporting I/O failure through the return
 * value. Writes use a raw descriptor so that fsync can run on it before success is reported.
 * WriteFileAtomic swaps in a whole new file, while AppendFileSynced extends the one in place and
 * can leave part of its data behind.
 */
#include "engine/FileIO.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>
#include <unistd.h>
#include <fcntl.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Writes all of `data` to `fd`; false at the first failed write.
bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        // A write may accept fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    // An empty file gives an empty string, not nullopt.
    return ss.str();
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    static int counter = 0;
    // Kept beside the target because rename cannot cross file systems. In process 412 the first
    // call, for "a.txt", writes "a.txt.tmp-412-1".
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (!WriteAll(fd, data)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // The data must be flushed before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

Hash128 SealedHashOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Hash128{};
    Hash128::SealedStream sealed;
    std::vector<char> buffer(1u << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // A short last read ends the loop, yet its bytes still count: 100000 bytes arrive as 65536
        // and then 34464.
        if (in.gcount() > 0) sealed.Update(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    }
    if (in.bad()) return Hash128{};
    return sealed.Sealed();
}

bool AppendFileSynced(const std::string& path, std::string_view data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (!WriteAll(fd, data)) {
        ::close(fd);
        return false;
    }
    // The result is kept so that the file is closed even when the flush failed.
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

std::string MoveFileAside(const std::string& path) {
    // The numbers of the files already aside, read from the folder.
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".bad-";
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    std::vector<std::uint64_t> held;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // At most 18 digits are accepted, so stoull cannot overflow.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        held.push_back(std::stoull(digits));
    }
    std::sort(held.begin(), held.end());
    // With 3 to 7 held, the new file becomes 8 and the loop below removes 3, leaving five. A
    // failed rename returns before that, so no held copy is lost.
    const std::uint64_t next = held.empty() ? 1 : held.back() + 1;
    const std::string aside = path + ".bad-" + std::to_string(next);
    fs::rename(path, aside, ec);
    if (ec) return std::string();
    // The newest few stay; older ones go, so a file that keeps failing does
    // not fill the folder.
    for (std::size_t i = 0; i + kKeptAside <= held.size(); ++i) fs::remove(path + ".bad-" + std::to_string(held[i]), ec);
    return aside;
}

}  // namespace engine
