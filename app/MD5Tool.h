#pragma once
// MD5 digests in two text forms: GetMD5 / GetFileMD5 / GetObjectMD5 write each
// byte as lowercase hex without a leading zero; GetMD5FromString writes the
// padded uppercase form (32 digits, used by the payment signature). Main
// thread (logs).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class MD5Tool {
public:
    static std::string GetMD5(std::span<const std::uint8_t> bytes);
    static std::string GetMD5FromString(std::string_view text);
    // "" when the file does not exist (a file vanishing while it is opened is
    // logged as information); other read failures throw std::runtime_error.
    static std::string GetFileMD5(const std::string& path);
    // An absent object logs the error "obj is Null !" and gives "".
    static std::string GetObjectMD5(const std::optional<std::string>& obj);
    static std::int32_t GetHashMD5(std::span<const std::uint8_t> bytes);
    static std::int32_t GetStringToHash(std::string_view text);
    static std::int32_t ToHash(std::string_view text);
};
