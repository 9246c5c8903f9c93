/*
 * Checks the MD5 helpers against fixed digests at three levels: raw bytes, the serialized record
 * of a text, and a file on disk. The digest table drives the raw level, where a row must satisfy
 * both classes at once. The object level rests on the record from ByteTool::Object2Bytes, because
 * GetObjectMD5 hashes that record and not the plain text. Failure shows up as empty text, an empty
 * optional or an exception, depending on the call.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/ByteTool.h"
#include "app/FileUtils.h"
#include "app/MD5Tool.h"
#include "app/MD5Utils.h"
#include "engine/Application.h"
#include "support/LogCapture.h"

namespace {

std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

struct DigestCase {
    std::string text;
    // Lowercase hex in which a byte below 0x10 takes one digit: 90 01 50 98 becomes "90" "1" "50"
    // "98". The text for "abc" therefore has 31 digits, and its length varies with the digest.
    std::string unpadded;
    std::string paddedUpper;
    std::string base64;
    // The value is signed; the last row gives a negative one.
    std::int32_t hash;
};

// Digests from the MD5 reference vectors; the text forms written out by hand.
const DigestCase kDigests[] = {
    {"abc", "90150983cd24fb0d6963f7d28e17f72", "900150983CD24FB0D6963F7D28E17F72", "kAFQmDzST7DWlj99KOF/cg==",
     1064627057},
    {"", "d41d8cd98f0b24e980998ecf8427e", "D41D8CD98F00B204E9800998ECF8427E", "1B2M2Y8AsgTpgAmY7PhCfg==",
     1132568913},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "F96B697D7CB7938D525A2F31AAF161D0",
     "+WtpfXy3k41SWi8xqvFh0A==", 785170118},
    {"\xE5\xAF\x86\xE7\xA0\x81", "a810524604ab11e916f3879aae3bb", "A8105204604A0B11E916F3879AAE3B0B",
     "qBBSBGBKCxHpFvOHmq47Cw==", -1291290702},
};

TEST(MD5, TextFormsMatchKnownVectors) {
    for (const auto& c : kDigests) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MD5Utils::GetMD5(B(c.text)), c.unpadded);
        EXPECT_EQ(MD5Tool::GetMD5(B(c.text)), c.unpadded);
        // Same class, other text form: padded and uppercase. Even "message digest", which has no
        // byte below 0x10, differs from GetMD5 in letter case, so the two forms must not be
        // compared with each other.
        EXPECT_EQ(MD5Tool::GetMD5FromString(c.text), c.paddedUpper);
        EXPECT_EQ(MD5Utils::GetMD5Base64(B(c.text)), c.base64);
        EXPECT_EQ(MD5Utils::GetHashMD5(B(c.text)), c.hash);
        EXPECT_EQ(MD5Utils::GetStringToHash(c.text), c.hash);
        EXPECT_EQ(MD5Tool::GetStringToHash(c.text), c.hash);
        EXPECT_EQ(MD5Tool::ToHash(c.text), c.hash);
    }
}

TEST(ByteTool, TextRecordOfAbcIsTheSerializerBytes) {
    // 22 fixed bytes, the length byte 0x03, the three letters and a closing 0x0B make 27 bytes.
    const std::vector<std::uint8_t> expected = {
        0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x03, 'a',  'b',  'c',  0x0B};
    auto bytes = ByteTool::Object2Bytes("abc");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, expected);
    EXPECT_EQ(MD5Utils::Object2Bytes("abc"), expected);
}

TEST(ByteTool, LengthPrefixCountsUtf8BytesInSevenBitGroups) {
    // The length is written low seven bits first, with the high bit set while more bytes follow.
    // For 200 = 1 * 128 + 72, the first byte is 72 + 0x80 = 0xC8 and the second is 0x01.
    struct Case {
        std::string text;
        std::vector<std::uint8_t> prefix;
    };
    const Case cases[] = {
        {"", {0x00}},
        {"\xE5\xAF\x86\xE7\xA0\x81", {0x06}},  // two characters, six bytes
        {std::string(127, 'x'), {0x7F}},
        {std::string(128, 'x'), {0x80, 0x01}},
        {std::string(200, 'x'), {0xC8, 0x01}},
        {std::string(16384, 'x'), {0x80, 0x80, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        auto bytes = ByteTool::Object2Bytes(c.text);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 22 + c.prefix.size() + c.text.size() + 1);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin() + 22, bytes->begin() + 22 + c.prefix.size()), c.prefix);
        EXPECT_EQ(std::string(bytes->begin() + 22 + c.prefix.size(), bytes->end() - 1), c.text);
        EXPECT_EQ(bytes->back(), 0x0B);
    }
}

TEST(ByteTool, InvalidUtf8TextHasNoRecord) {
    // In order: a cut two-byte character, a cut three-byte one, an overlong form, a surrogate, a
    // value above U+10FFFF, a byte UTF-8 never uses, and a stray continuation byte.
    for (const char* bad : {"\xC3", "ab\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "a\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ByteTool::Object2Bytes(bad));
    }
}

TEST(MD5Utils, ObjectDigestHashesTheTextRecord) {
    // MD5 of the 27 record bytes of "abc" and the 30 of the two-character text.
    EXPECT_EQ(MD5Utils::GetObjectMD5(std::string("abc")), "8c77c7de1479e7bdbe34cacf0c2c2e2");
    EXPECT_EQ(MD5Tool::GetObjectMD5(std::string("abc")), "8c77c7de1479e7bdbe34cacf0c2c2e2");
    EXPECT_EQ(MD5Utils::GetObjectMD5(std::string("\xE5\xAF\x86\xE7\xA0\x81")), "7b149c855df08e6629955a134a714125");
    // An empty string still has a record and so a digest, unlike the absent object in the next
    // test.
    EXPECT_EQ(MD5Utils::GetObjectMD5(std::string()), "c6b983bea3ac4dafc9917f0ed32397");
}

TEST(MD5Utils, AbsentOrInvalidObjectLogsAndGivesEmptyText) {
    testsupport::LogCapture log;
    EXPECT_EQ(MD5Utils::GetObjectMD5(std::nullopt), "");
    EXPECT_EQ(MD5Tool::GetObjectMD5(std::nullopt), "");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"obj is Null !", "obj is Null !"}));
    log.Clear();
    EXPECT_EQ(MD5Utils::GetObjectMD5(std::string("\xC3")), "");
    EXPECT_EQ(log.Errors().size(), 1u);
    // The integer form has no value to spare for failure, so it throws where the text form gives
    // "".
    EXPECT_THROW(MD5Utils::GetObjectMD5Hash("\xC3"), std::invalid_argument);
}

TEST(MD5Utils, ObjectHashFoldsTheRecordDigest) {
    auto bytes = ByteTool::Object2Bytes("abc");
    EXPECT_EQ(MD5Utils::GetObjectMD5Hash("abc"), MD5Utils::GetHashMD5(*bytes));
}

TEST(MD5Tool, FileDigestOfContentAndOfMissingFile) {
    std::string path = engine::Application::root() + "/md5/abc.bin";
    ASSERT_TRUE(FileUtils::CreateTextFile(path, "abc"));
    EXPECT_EQ(MD5Tool::GetFileMD5(path), "90150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(FileUtils::GetFileMD5(path), "90150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Tool::GetFileMD5(path + ".missing"), "");
    EXPECT_EQ(FileUtils::GetFileMD5(path + ".missing"), "");
}

TEST(MD5Tool, FileDigestOfAFolderFailsToTheCaller) {
    std::string dir = engine::Application::root() + "/md5dir";
    ASSERT_TRUE(FileUtils::CreateTextFile(dir + "/x", "x"));
    EXPECT_THROW(MD5Tool::GetFileMD5(dir), std::runtime_error);
    // For a folder FileUtils gives empty text, the same answer as for a missing file, while
    // MD5Tool throws.
    EXPECT_EQ(FileUtils::GetFileMD5(dir), "");
}

}  // namespace
