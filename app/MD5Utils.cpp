/*
 * Connects the digest functions to bytes, raw texts and serialized objects. Object forms go
 * through Object2Bytes first and must handle its refusal of invalid text; the others hash their
 * input as it is.
 */
#include "app/MD5Utils.h"

#include <stdexcept>

#include "app/Base64.h"
#include "app/ByteTool.h"
#include "app/MD5Digest.h"
#include "engine/Log.h"

std::string MD5Utils::GetMD5(std::span<const std::uint8_t> bytes) {
    return md5digest::UnpaddedHex(md5digest::Of(bytes));
}

std::string MD5Utils::GetObjectMD5(const std::optional<std::string>& obj) {
    if (!obj) {
        engine::Debug::LogError("obj is Null !");
        return std::string();
    }
    auto bytes = Object2Bytes(*obj);
    if (!bytes) {
        engine::Debug::LogError("obj is not UTF-8 text !");
        return std::string();
    }
    return GetMD5(*bytes);
}

std::optional<std::vector<std::uint8_t>> MD5Utils::Object2Bytes(std::string_view text) {
    return ByteTool::Object2Bytes(text);
}

std::string MD5Utils::GetMD5Base64(std::span<const std::uint8_t> bytes) {
    auto d = md5digest::Of(bytes);
    return Base64::Encode(d);
}

std::int32_t MD5Utils::GetHashMD5(std::span<const std::uint8_t> bytes) {
    return md5digest::FoldHash(md5digest::Of(bytes));
}

std::int32_t MD5Utils::GetObjectMD5Hash(std::string_view text) {
    auto bytes = Object2Bytes(text);
    // Any 32-bit value can be a real hash, so failure is thrown instead of returned as a number.
    if (!bytes) throw std::invalid_argument("obj is not UTF-8 text !");
    return GetHashMD5(*bytes);
}

// Hashes the text's own bytes without Object2Bytes, so it has no UTF-8 check and should not be
// assumed to match GetObjectMD5Hash.
std::int32_t MD5Utils::GetStringToHash(std::string_view text) {
    return md5digest::FoldHash(md5digest::Of(text));
}
