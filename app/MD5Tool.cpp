/*
 * Offers MD5 under one class, passing most calls on to MD5Utils. GetFileMD5 does its own work,
 * reading the file in 64 KiB blocks so its size does not matter for memory.
 */
#include "app/MD5Tool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/MD5Digest.h"
#include "app/MD5Utils.h"
#include "engine/Log.h"

std::string MD5Tool::GetMD5(std::span<const std::uint8_t> bytes) { return MD5Utils::GetMD5(bytes); }

std::string MD5Tool::GetMD5FromString(std::string_view text) {
    return md5digest::PaddedUpperHex(md5digest::Of(text));
}

std::string MD5Tool::GetFileMD5(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::string();
    // Made before the file is opened, so a throw here leaves no descriptor open.
    md5digest::Hasher hasher;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message may change errno. ENOENT here means the file
        // vanished after the exists check.
        int err = errno;
        std::string message = path + ": " + std::strerror(err);
        if (err == ENOENT) {
            engine::Debug::Log(message);
            return std::string();
        }
        throw std::runtime_error(message);
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before it got data; it is simply repeated.
            if (errno == EINTR) continue;
            // Built before close, which may overwrite errno.
            std::string message = path + ": " + std::strerror(errno);
            ::close(fd);
            throw std::runtime_error(message);
        }
        hasher.Update(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return md5digest::UnpaddedHex(hasher.Final());
}

std::string MD5Tool::GetObjectMD5(const std::optional<std::string>& obj) { return MD5Utils::GetObjectMD5(obj); }

std::int32_t MD5Tool::GetHashMD5(std::span<const std::uint8_t> bytes) { return MD5Utils::GetHashMD5(bytes); }

std::int32_t MD5Tool::GetStringToHash(std::string_view text) { return MD5Utils::GetStringToHash(text); }

std::int32_t MD5Tool::ToHash(std::string_view text) { return MD5Utils::GetStringToHash(text); }
