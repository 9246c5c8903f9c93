// Challenge answer and account ciphers against fixed vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "game/AsymmetricCryptographic.h"
#include "game/HttpMsg.h"
#include "support/LogCapture.h"

using Bytes = std::vector<std::uint8_t>;

namespace {
// Sixteen bytes, the length the ciphers accept here; the eight-byte secrets used further down are
// refused.
const Bytes c_secret = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
}

TEST(AsymmetricCryptographic, ChallengeAnswerIsHmacOfTheLittleEndianChallenge) {
    AsymmetricCryptographic ac;
    ac.Secret = c_secret;
    // As a 64-bit little-endian value, 42 is the byte 2A followed by seven zero bytes. Another
    // byte order would change the whole answer.
    ac.Challenge = 42;
    ac.EncryptChallenge();
    EXPECT_EQ(ac.ClientChallenge,
              "AD-45-E6-D1-C2-01-CB-EF-46-EC-66-60-C7-DF-39-78-55-84-A0-BE-58-9A-1C-9B-C6-CB-7C-B8-16-D2-7E-64");
}

TEST(AsymmetricCryptographic, ExchangeWithTheServerKeyComputesSecretAndAnswer) {
    AsymmetricCryptographic ac;
    // Replaces the generated private key with a fixed one, so that the secret and the answer can
    // be compared with constants.
    ac.mClientPrivate = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
    HttpMsg reply;
    reply.action = 4;
    // Negative and too large for 32 bits, so a lost sign or a narrowed value would show in the
    // answer.
    reply.challenge = -1234567890123;
    reply.key = AsymmetricCryptographic::ConvertToBase64(std::string(
        "\x9D\x59\x75\x58\x78\x93\xC7\xE2\x67\xE7\x82\x5E\x3D\xF9\xB5\x40", 16));
    ASSERT_TRUE(ac.Exchange(reply));
    EXPECT_EQ(ac.Challenge, -1234567890123);
    EXPECT_EQ(ac.Secret, (Bytes{0x94, 0xE1, 0x1A, 0xE7, 0x03, 0xE6, 0xB0, 0x82, 0xCF, 0x6C, 0xB9, 0xB3, 0x2F, 0x3A, 0xF7, 0xD1}));
    EXPECT_EQ(ac.ClientChallenge,
              "7B-2D-37-45-7A-BA-36-97-F9-72-81-BF-DE-C8-33-E3-F9-1F-DE-E8-23-FC-F2-0C-9E-30-6C-8B-DB-44-6F-E3");
    // Thirty-one pairs with a hyphen and one without make 32 bytes, in upper-case hex.
    EXPECT_TRUE(std::regex_match(ac.ClientChallenge, std::regex("([0-9A-F]{2}-){31}[0-9A-F]{2}")));
}

TEST(AsymmetricCryptographic, RefusedServerKeyLeavesNoSecret) {
    testsupport::LogCapture log;
    AsymmetricCryptographic ac;
    ac.Secret = c_secret;  // from an earlier prelogin
    HttpMsg reply;
    for (const std::string& key : {std::string(16, '\0'), std::string("\x01") + std::string(15, '\0'), std::string(15, '\x05')}) {
        reply.key = AsymmetricCryptographic::ConvertToBase64(key);
        // The secret is set only once, before the loop: the first refusal must drop it and the
        // later ones must leave it unset. A refusal returns false and logs one error.
        EXPECT_FALSE(ac.Exchange(reply));
        EXPECT_EQ(ac.Secret, std::nullopt);
    }
    EXPECT_EQ(log.Errors().size(), 3u);
}

TEST(AsymmetricCryptographic, ServerKeyThatIsNotBase64IsLoggedAndRaised) {
    testsupport::LogCapture log;
    AsymmetricCryptographic ac;
    HttpMsg reply;
    reply.key = "not base64!";
    // Text that can't be decoded throws, whereas a decoded but unacceptable key only returns
    // false.
    EXPECT_THROW(ac.Exchange(reply), std::runtime_error);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(AsymmetricCryptographic, ClientPublicIsTwentyFourCharacters) {
    AsymmetricCryptographic ac;
    const std::string pub = ac.ClientPublic();
    EXPECT_EQ(pub.size(), 24u);
    // Sixteen bytes are five groups of three, giving 20 characters, and one last byte, giving two
    // characters and "==".
    EXPECT_EQ(pub.substr(22), "==");
    EXPECT_EQ(AsymmetricCryptographic().ClientPublic().size(), 24u);
    // Each object generates its own private key, so two of them differ.
    EXPECT_NE(AsymmetricCryptographic().mClientPrivate, ac.mClientPrivate);
}

TEST(AsymmetricCryptographic, DesVectors) {
    struct Case {
        std::string plain, cipher;
    };
    // Padding always adds at least one byte to fill 8-byte blocks: 18 bytes become 24, or 32
    // base64 characters, and the 6 UTF-8 bytes of the last case become 8, or 12 characters.
    for (const Case& c : {Case{"", "4bJG5afHTLw="}, Case{"player-one@example", "NMHB6fhoZNqLupMIcEhmNgne+dBpMSW8"},
                          Case{"玩家", "7GSQkDHeW7M="}}) {
        EXPECT_EQ(AsymmetricCryptographic::DESEncrypt(c.plain, c_secret), c.cipher) << c.plain;
        EXPECT_EQ(AsymmetricCryptographic::DESDecrypt(c.cipher, c_secret), c.plain) << c.plain;
    }
    EXPECT_EQ(AsymmetricCryptographic::DESEncrypt("", c_secret).size(), 12u);
}

TEST(AsymmetricCryptographic, DesDecryptFailuresLogWithoutTheTextAndGiveEmpty) {
    testsupport::LogCapture log;
    Bytes otherKey = c_secret;
    // DES ignores the lowest bit of each key byte, so flipping that bit alone would leave the key
    // the same; 0x55 flips others too.
    otherKey[0] ^= 0x55;
    const std::string cases[] = {"not base64!", "NMHB6fhoZNqLupMIcEhmNgne+dBpMSW8", "AAAA"};
    EXPECT_EQ(AsymmetricCryptographic::DESDecrypt(cases[0], c_secret), "");
    EXPECT_EQ(AsymmetricCryptographic::DESDecrypt(cases[1], otherKey), "");  // padding check fails
    // "AAAA" is valid base64 but decodes to three bytes, while DES works on blocks of eight.
    EXPECT_EQ(AsymmetricCryptographic::DESDecrypt(cases[2], c_secret), "");  // not a whole block
    EXPECT_EQ(AsymmetricCryptographic::DESDecrypt(cases[1], Bytes(8, 1)), "");  // secret too short
    EXPECT_EQ(log.Errors().size(), 4u);
    // Input text must stay out of the log, even when it is the cause of the error.
    for (const auto& c : cases) EXPECT_FALSE(log.Contains(c));
    // Encryption throws on a short secret, where decryption logs and returns an empty text.
    EXPECT_THROW(AsymmetricCryptographic::DESEncrypt("x", Bytes(8, 1)), std::runtime_error);
}

TEST(AsymmetricCryptographic, Base64TextForms) {
    // A number is encoded as its decimal digits, not as its raw bytes: this is the base64 of the
    // text "10001".
    EXPECT_EQ(AsymmetricCryptographic::ConvertToBase64(std::int64_t{10001}), "MTAwMDE=");
    EXPECT_EQ(AsymmetricCryptographic::CovertToUTF8FromBase64("MTAwMDE="), "10001");
    EXPECT_EQ(AsymmetricCryptographic::CovertToUTF8FromBase64(AsymmetricCryptographic::ConvertToBase64("127.0.0.1:9")),
              "127.0.0.1:9");
    EXPECT_THROW(AsymmetricCryptographic::CovertToUTF8FromBase64("%%"), std::runtime_error);
}
