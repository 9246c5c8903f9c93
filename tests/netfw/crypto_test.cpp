/*
 * Checks the compression, DES, RSA and envelope code by sending text out and back, or by setting
 * it against a peer that plays the other end, and then feeds it damaged input to pin how it fails.
 * The peer signs with its private key; the code under test gets the public key as XML. The
 * envelope tests share static state of EncryptionService, so the configuration test resets it,
 * together with ConfigManager, before each of its cases.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include "app/ConfigManager.h"
#include "support/UpwardFakes.h"
#include "netfw/DESservice.h"
#include "netfw/EncryptionService.h"
#include "netfw/MsgCompressBase.h"
#include "netfw/RSAService.h"
#include "support/ErrorOf.h"
#include "support/LogCapture.h"
#include "support/peers/FwJsonPeer.h"

namespace {
using MsgCompress = nettest::NetfwFixture;
using DESserviceTest = nettest::NetfwFixture;
using RSAServiceTest = nettest::NetfwFixture;
using EncryptionServiceTest = nettest::NetfwFixture;
}  // namespace

TEST_F(MsgCompress, RoundTripAndPassThrough) {
    MsgCompressGzip gz;
    std::string big(6000, 'q');
    std::string packed = gz.CompressString(big);
    EXPECT_EQ(packed.substr(0, 6), "04gzip");
    EXPECT_EQ(gz.DecompressString(packed), big);
    // The peer's own gzip form reads too.
    EXPECT_EQ(gz.DecompressString(peers::FwJsonPeer::GzipText(big)), big);
    for (const std::string text : {"{\"MT\":\"A\"}", "", "7", "12abc"}) EXPECT_EQ(gz.DecompressString(text), text);
}

TEST_F(MsgCompress, DigitsWithoutBase64BodyFail) {
    MsgCompressGzip gz;
    // Once the prefix is there, a bad body raises an error instead of passing through. The second
    // text gets past the Base64 step, since AAAA is valid there and gives three zero bytes, and
    // then fails as gzip data.
    EXPECT_FALSE(testsupport::ErrorOf([&] { gz.DecompressString("04gzip!!!not base64"); }).empty());
    EXPECT_FALSE(testsupport::ErrorOf([&] { gz.DecompressString("04gzipAAAA"); }).empty());  // not gzip
}

TEST_F(DESserviceTest, RoundTripHexAndFailures) {
    const std::string key = "12345678";
    for (const std::string text : {"", "a", "{\"MT\":\"Pay2Server\"}", "文物博物馆 & more"}) {
        std::string hex = DESservice::Encode(text, key);
        EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
        EXPECT_EQ(hex.size() % 16, 0u);
        EXPECT_EQ(DESservice::Decode(hex, key), text);
    }
    // A key of seven characters is one short of what DES needs; the answer is a text that is not
    // hex, with no exception.
    EXPECT_EQ(DESservice::Encode("x", "1234567"), "xxxx");
    EXPECT_EQ(DESservice::Decode("ZZ", "12345678"), "");
    // A wrong key shows up as broken padding, which is answered with an empty string. Padding can
    // hold by chance under another wrong key, so a change of these values may change the result.
    EXPECT_EQ(DESservice::Decode(DESservice::Encode("abc", key), "87654321"), "");
    // An odd last digit is ignored.
    EXPECT_EQ(DESservice::Decode(DESservice::Encode("abc", key) + "F", key), "abc");
}

TEST_F(DESserviceTest, KnownVector) {
    // DES-CBC, key = IV = "12345678", PKCS#7 (as the openssl tool gives them).
    EXPECT_EQ(DESservice::Encode("", "12345678"), "4431CC0267954866");
    // Only the first 8 characters of the key count. The 3 bytes of text get 5 bytes of padding, so
    // they fill one block, which is 16 hex digits.
    EXPECT_EQ(DESservice::Encode("abc", "12345678ignored"), "F5847A64F759B9F3");
}

TEST_F(RSAServiceTest, EncryptVerifyAndBadKeys) {
    peers::FwJsonPeer peer;
    std::string xml = peer.PublicKeyXml();
    std::string a = RSAService::encriptByPublicKey("12345678", xml);
    std::string b = RSAService::encriptByPublicKey("12345678", xml);
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);  // PKCS#1 v1.5 padding is random
    EXPECT_EQ(RSAService::encriptByPublicKey("x", ""), "");
    EXPECT_TRUE(RSAService::VerifySignedHash("hello", peer.Sign("hello"), xml));
    EXPECT_FALSE(RSAService::VerifySignedHash("hellO", peer.Sign("hello"), xml));
    {
        // A key failure goes to the log as an error, never to standard output, and not the key.
        testsupport::LogCapture log;
        // Without an exponent no key can be built from this XML. Its modulus text is what the log
        // is searched for below.
        const std::string badKey = "<RSAKeyValue><Modulus>c2VjcmV0LWtleQ==</Modulus></RSAKeyValue>";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RSAService::VerifySignedHash("hello", peer.Sign("hello"), badKey));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("VerifySignedHash"), std::string::npos);
        EXPECT_EQ(log.Errors()[0].find("c2VjcmV0LWtleQ"), std::string::npos);
    }
    // A signature that is not Base64 throws, while a bad key or a signature of another text gives
    // false, so a caller has to handle both.
    EXPECT_THROW(RSAService::VerifySignedHash("hello", "***", xml), std::runtime_error);
    EXPECT_EQ(RSAService::byteToHexStr({0x0a, 0xff}), "0AFF");
    EXPECT_EQ(RSAService::byteToHexStr({}), "");
}

TEST_F(EncryptionServiceTest, EnvelopeIsFreshEachTimeAndDecryptPassesUnsignedText) {
    peers::FwJsonPeer peer;
    EncryptionService::SetPublicKey(peer.PublicKeyXml());
    std::string one = EncryptionService::Encrypt("{\"MT\":\"A\"}");
    std::string two = EncryptionService::Encrypt("{\"MT\":\"A\"}");
    EXPECT_NE(one, two);
    EXPECT_EQ(one.rfind("{\"securityKey\":", 0), 0u);
    EncryptionService::IsSecret(true);
    EXPECT_EQ(EncryptionService::Decrypt("{\"MT\":\"A\"}"), "{\"MT\":\"A\"}");
    EXPECT_THROW(EncryptionService::Decrypt("[1]"), std::exception);
    std::string signedText = "{\"sign\":\"" + peer.Sign("inner") + "\",\"msg\":\"inner\"}";
    EXPECT_EQ(EncryptionService::Decrypt(signedText), "inner");
    std::string err = testsupport::ErrorOf([&] {
        EncryptionService::Decrypt("{\"sign\":\"" + peer.Sign("other") + "\",\"msg\":\"inner\"}");
    });
    EXPECT_EQ(err.rfind("签名验证失败 ", 0), 0u);
    EXPECT_EQ(err.find("inner"), std::string::npos);  // the text stays out of the message
    // The signature fits the text 5, but the message is a JSON number where a string is needed.
    EXPECT_THROW(EncryptionService::Decrypt("{\"sign\":\"" + peer.Sign("5") + "\",\"msg\":5}"), std::runtime_error);
}

TEST_F(EncryptionServiceTest, WithoutConfigurationEncryptionIsOffAndAnEarlyWriteIsReplaced) {
    EncryptionService::IsSecret(true);
    // This first read loads the configuration, finds none and replaces the earlier write with off.
    // The second write comes after the load and stays.
    EXPECT_FALSE(EncryptionService::IsSecret());
    EncryptionService::IsSecret(true);
    EXPECT_TRUE(EncryptionService::IsSecret());
}

namespace {
// The configuration's two-layer JSON form: each member a JSON string holding
// the field's own object.
std::string Field(int type, const std::string& content) {
    // dump() turns the object into text, so the outer document holds it as an escaped string. The
    // cases below use type 1 for the switches and 0 for the key.
    nlohmann::json f = {{"m_type", type}, {"m_content", content}, {"m_enumType", ""}};
    return f.dump();
}
}  // namespace

TEST_F(EncryptionServiceTest, ReadsItsConfigurationOnce) {
    peers::FwJsonPeer peer;
    const std::string key = peer.PublicKeyXml();
    struct Case {
        nlohmann::json config;
        bool secret;
        bool requireSign;
    };
    const Case cases[] = {
        {{{"isSecret", Field(1, "true")}, {"publickey", Field(0, key)}}, true, false},
        {{{"isSecret", Field(1, "True")}, {"publickey", Field(0, key)}, {"requireSign", Field(1, "true")}}, true, true},
        {{{"isSecret", Field(1, "false")}, {"publickey", Field(0, key)}}, false, false},
        {{{"isSecret", Field(1, "true")}}, false, false},  // both keys are needed
    };
    for (const auto& c : cases) {
        ConfigManager::ResetForTests();
        EncryptionService::ResetForTests();
        const std::string text = c.config.dump();
        testsupport::FakeResourceProvider resources;
        // The lambda holds text by reference; text is declared before the fake and so outlives it.
        resources.LoadTextFn = [&](const std::string& name) -> std::optional<std::string> {
            if (name == "EncryptionConfig") return text;
            return std::nullopt;
        };
        resources.GetIsExitResFn = [](const std::string& name) { return name == "EncryptionConfig"; };
        testsupport::LogCapture log;
        EXPECT_EQ(EncryptionService::IsSecret(), c.secret) << text;
        EXPECT_EQ(EncryptionService::RequireSigned(), c.requireSign) << text;
        if (c.secret) {
            EXPECT_EQ(EncryptionService::PublicKey(), key);
        }
        // The opposite value is written after the first read. Were Init to read again, it would
        // put back the configured one.
        EncryptionService::IsSecret(!c.secret);
        EncryptionService::Init();  // read once: the write stays
        EXPECT_EQ(EncryptionService::IsSecret(), !c.secret);
    }
    ConfigManager::ResetForTests();
}
