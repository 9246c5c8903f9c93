#pragma once
// MD5 digests of bytes, texts and objects. Text forms:
//   GetMD5        each digest byte as lowercase hex without a leading zero
//                 ("90150983cd24fb0d6963f7d28e17f72" for "abc"; 16 to 32 characters).
//                 The framework login sends the password digest in this form.
//   GetMD5Base64  Base64 of the 16 bytes (24 characters ending "==").
// Objects are texts, serialized first (ByteTool::Object2Bytes). Main thread
// (logs); the pure digests are safe on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MD5Utils {
public:
    static std::string GetMD5(std::span<const std::uint8_t> bytes);
    // An absent object logs the error "obj is Null !" and gives ""; a text that
    // is not valid UTF-8 logs an error and gives "".
    static std::string GetObjectMD5(const std::optional<std::string>& obj);
    static std::optional<std::vector<std::uint8_t>> Object2Bytes(std::string_view text);
    static std::string GetMD5Base64(std::span<const std::uint8_t> bytes);
    // A 32-bit value folded from the digest bytes.
    static std::int32_t GetHashMD5(std::span<const std::uint8_t> bytes);
    // Throws std::invalid_argument when the text is not valid UTF-8.
    static std::int32_t GetObjectMD5Hash(std::string_view text);
    static std::int32_t GetStringToHash(std::string_view text);
};
