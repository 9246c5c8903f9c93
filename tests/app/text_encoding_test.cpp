/*
 * Checks the conversions between UTF-8 and UTF-16 and between bytes and Base64 text. Valid input
 * must survive the way there and back unchanged. Malformed input must give no result at all rather
 * than a partial one.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Base64.h"
#include "app/TextEncoding.h"

namespace {

TEST(TextEncoding, Utf8ToUtf16CountsSurrogatePairs) {
    // "A", euro sign, grinning face (outside the basic plane).
    auto units = TextEncoding::Utf8ToUtf16("A\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_TRUE(units);
    // U+1F600 does not fit in one unit. Less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    EXPECT_EQ(*units, (std::u16string{0x41, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(TextEncoding::Utf16ToUtf8(*units), "A\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(TextEncoding, MalformedInputAnswersNothing) {
    // Covers sequences cut short, overlong forms, an encoded surrogate, a value above U+10FFFF, a
    // five-byte form, a lone continuation byte and a byte that UTF-8 does not use.
    for (const char* bad : {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC0\x80", "\xE0\x80\xAF", "\xED\xB0\x80",
                            "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\x80", "a\xFE"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TextEncoding::IsValidUtf8(bad));
        EXPECT_FALSE(TextEncoding::Utf8ToUtf16(bad));
    }
    // A high surrogate at the end, a low one without a high one before it, and a high one followed
    // by an ordinary unit.
    EXPECT_FALSE(TextEncoding::Utf16ToUtf8(std::u16string{0xD83D}));
    EXPECT_FALSE(TextEncoding::Utf16ToUtf8(std::u16string{0xDE00, 0x41}));
    EXPECT_FALSE(TextEncoding::Utf16ToUtf8(std::u16string{0xD83D, 0x41}));
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    // Lengths 0 to 6 reach each remainder by three: one byte left over takes two padding signs,
    // two bytes take one.
    const std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : cases) {
        std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(Base64::Encode(bytes), encoded);
        EXPECT_EQ(Base64::Decode(encoded), bytes);
    }
}

TEST(Base64, RejectsMalformedText) {
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zm=v", "=Zm9"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Base64::Decode(bad));
    }
}

}  // namespace
