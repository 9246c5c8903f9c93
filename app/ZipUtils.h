#pragma once
// gzip (RFC 1952) compression of byte blocks, for message compression.
// Failures (corrupt or non-gzip input, output over the cap) throw
// std::runtime_error carrying only the decompressor's message. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZipUtils {
public:
    // Output cap of DecompressBytes unless the caller gives its own.
    static constexpr size_t kDefaultMaxOutput = 64u << 20;

    static std::vector<std::uint8_t> CompressBytes(std::span<const std::uint8_t> bytes);
    // Reads one gzip member; bytes after its end are ignored.
    static std::vector<std::uint8_t> DecompressBytes(std::span<const std::uint8_t> gzip,
                                                     size_t maxOutput = kDefaultMaxOutput);
    // Base64 of CompressBytes of the text's UTF-8 bytes.
    static std::string CompressString(std::string_view text);
    // The text of DecompressBytes of the Base64-decoded input; also throws
    // when the input is not Base64 or the result is not UTF-8.
    static std::string DecompressString(std::string_view base64, size_t maxOutput = kDefaultMaxOutput);
};
