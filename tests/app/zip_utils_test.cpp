/*
 * Checks gzip packing of raw bytes and of Base64 text, from round trips through damaged input to
 * the output limit. Byte tests compress a block and unpack it again, or hand broken data to
 * FailureOf, which turns the thrown message into a text to compare. String tests put a Base64
 * layer around the packed bytes and expect a UTF-8 check after unpacking.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/Base64.h"
#include "app/ZipUtils.h"

namespace {

std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

// Catches std::runtime_error only, so an exception outside that type escapes and fails the calling
// test.
std::string FailureOf(const std::vector<std::uint8_t>& data, size_t cap = ZipUtils::kDefaultMaxOutput) {
    try {
        ZipUtils::DecompressBytes(data, cap);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no failure";
}

TEST(ZipUtils, RoundTripsBlocksOfAnyShape) {
    std::vector<std::uint8_t> noisy(100000);
    std::uint32_t x = 12345;
    // A fixed start value makes the noise the same on every run. The top byte is taken because the
    // low bits of such a generator repeat after short periods.
    for (auto& b : noisy) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    const std::vector<std::vector<std::uint8_t>> blocks = {
        {}, B("abc"), noisy, std::vector<std::uint8_t>(1 << 20, 0), std::vector<std::uint8_t>(4096, 'z')};
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.size());
        auto gz = ZipUtils::CompressBytes(block);
        // A gzip member has a 10-byte header and an 8-byte trailer, so even the empty block gives
        // at least 18 bytes. ASSERT stops here before the indexing below could run past the end.
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ(gz[0], 0x1F);
        EXPECT_EQ(gz[1], 0x8B);
        EXPECT_EQ(gz[2], 0x08);
        EXPECT_EQ(ZipUtils::DecompressBytes(gz), block);
    }
}

TEST(ZipUtils, ReadsAGzipMemberWrittenElsewhere) {
    // "hello world" from a standard gzip writer (mtime 0).
    const std::vector<std::uint8_t> gz = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb,
                                          0x48, 0xcd, 0xc9, 0xc9, 0x57, 0x28, 0xcf, 0x2f, 0xca, 0x49, 0x01,
                                          0x00, 0x85, 0x11, 0x4a, 0x0d, 0x0b, 0x00, 0x00, 0x00};
    EXPECT_EQ(ZipUtils::DecompressBytes(gz), B("hello world"));
}

TEST(ZipUtils, NonGzipInputFailsWithTheDecompressorMessage) {
    EXPECT_EQ(FailureOf(B("this is not gzip data")), "incorrect header check");
    EXPECT_EQ(FailureOf({}), "unexpected end of gzip data");
}

TEST(ZipUtils, TruncatedOrCorruptMemberFails) {
    auto gz = ZipUtils::CompressBytes(std::vector<std::uint8_t>(10000, 'q'));
    // Removes 6 of the 8 trailer bytes: the compressed data is complete, but the member still
    // counts as cut off.
    auto truncated = std::vector<std::uint8_t>(gz.begin(), gz.end() - 6);
    EXPECT_EQ(FailureOf(truncated), "unexpected end of gzip data");
    auto corrupt = gz;
    corrupt[corrupt.size() - 5] ^= 0xFF;  // trailer: stored length
    EXPECT_NE(FailureOf(corrupt), "no failure");
}

TEST(ZipUtils, OutputBeyondTheCapFails) {
    std::vector<std::uint8_t> big(1 << 20, 0);
    auto gz = ZipUtils::CompressBytes(big);
    EXPECT_LT(gz.size(), 2000u);
    EXPECT_EQ(FailureOf(gz, 100000), "gzip data expands beyond 100000 bytes");
    // A cap equal to the output size is enough; only going beyond it fails.
    EXPECT_EQ(ZipUtils::DecompressBytes(gz, big.size()), big);
}

TEST(ZipUtils, StringFormsRoundTripThroughBase64) {
    std::string text = "\xE5\x8D\x9A\xE7\x89\xA9\xE9\xA6\x86 museum {\"a\":1}";
    std::string packed = ZipUtils::CompressString(text);
    // Three bytes make exactly four Base64 characters, so this prefix does not depend on what
    // follows.
    EXPECT_EQ(packed.rfind("H4sI", 0), 0u);  // Base64 of 1F 8B 08
    EXPECT_EQ(ZipUtils::DecompressString(packed), text);
}

TEST(ZipUtils, StringFormRejectsBadBase64AndNonUtf8Content) {
    EXPECT_THROW(ZipUtils::DecompressString("not base64!"), std::runtime_error);
    // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte. The Base64 and gzip
    // layers are valid, so only the text check can fail.
    std::string packedBadText = Base64::Encode(ZipUtils::CompressBytes(std::vector<std::uint8_t>{'a', 0xC3}));
    EXPECT_THROW(ZipUtils::DecompressString(packedBadText), std::runtime_error);
}

}  // namespace
