// The local account server against a scripted client of the test's own: raw
// HTTP, its own 128-bit Diffie-Hellman, HMAC answer, DES and Base64, so that
// the server is checked from the wire and not from its own helpers.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include "support/peers/AccountServer.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using nlohmann::ordered_json;
using peers::AccountScript;
using peers::AccountServer;
using peers::AccountServerOptions;
using namespace std::chrono_literals;
namespace action = peers::account_action;
namespace state = peers::account_state;

using Key = std::array<std::uint8_t, 16>;

// ---- The test's own ciphers

using u128 = unsigned __int128;
// ~u128(0) is 2^128 - 1, so 158 less gives the prime. A residue fits in u128, but the sum of two
// may not, which AddMod has to handle.
constexpr u128 kP = ~u128(0) - 158;  // 2^128 - 159

// Both operands must be below P; the sum is then below 2P and one subtraction is enough. s < a
// detects the carry out of 128 bits. For a = b = P - 1 the sum wraps to 2^128 - 320, and
// subtracting P wraps again to 2^128 - 161, which is P - 2.
u128 AddMod(u128 a, u128 b) {
    u128 s = a + b;
    if (s < a || s >= kP) s -= kP;  // on overflow s - P wraps to s + 159
    return s;
}
// Doubles and adds, because a 256-bit product has no built-in type. a must be below P, while b may
// be any value. For 5 * 6, with 6 = 110 in binary, a runs through 5, 10, 20 and r through 0, 10,
// 30.
u128 MulMod(u128 a, u128 b) {
    u128 r = 0;
    for (; b; b >>= 1, a = AddMod(a, a))
        if (b & 1) r = AddMod(r, a);
    return r;
}
// Squares and multiplies over the bits of e. For 5^13, with 13 = 1101 in binary, r takes in 5, 5^4
// and 5^8. The base is reduced first because MulMod needs it below P; e = 0 gives 1.
u128 PowMod(u128 base, u128 e) {
    base %= kP;
    u128 r = 1;
    for (; e; e >>= 1, base = MulMod(base, base))
        if (e & 1) r = MulMod(r, base);
    return r;
}
// Lowest byte first: 258 becomes 02 01 and fourteen zero bytes.
Key ToBytes(u128 v) {
    Key k{};
    for (int i = 0; i < 16; ++i) k[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return k;
}
// Inverse of ToBytes. It reads s[0] to s[15], so the string must hold at least 16 bytes. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended into the higher bits.
u128 FromBytes(const std::string& s) {
    u128 v = 0;
    for (int i = 15; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(s[i]);
    return v;
}

std::string B64(const std::string& bytes) {
    // Four characters for each started group of three bytes: 16 bytes give 4 * (18 / 3) = 24. The
    // terminating zero that EVP_EncodeBlock adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}
std::string B64(const Key& k) { return B64(std::string(k.begin(), k.end())); }
std::string UnB64(const std::string& text) {
    std::string out(3 * text.size() / 4 + 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return "<not base64>";
    // EVP_DecodeBlock counts padding as zero bytes, so the '=' signs have to be taken off by hand.
    // The 24 characters of a 16-byte key decode to n = 18, and "==" takes it down to 16.
    std::size_t pad = text.size() >= 2 && text[text.size() - 1] == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

// The challenge goes in as eight bytes, lowest first, and the MAC comes out as upper-case hex
// pairs joined by hyphens. 32 bytes make 64 digits and 31 hyphens, 95 characters. The buffer of 4
// just holds a hyphen, two digits and the terminator.
std::string Answer(std::int64_t challenge, const Key& secret) {
    unsigned char msg[8], mac[32];
    for (int i = 0; i < 8; ++i) msg[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(challenge) >> (8 * i));
    unsigned len = 0;
    HMAC(EVP_sha256(), secret.data(), 16, msg, 8, mac, &len);
    std::string out;
    char hex[4];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, i ? "-%02X" : "%02X", mac[i]);
        out += hex;
    }
    return out;
}

std::optional<std::string> Des(const std::string& in, const Key& secret, bool encrypt) {
    // Single DES lives in OpenSSL's legacy provider. A library context of its own keeps that
    // provider out of the process-wide default context. Both statics are made on first use and
    // kept until the process ends.
    static OSSL_LIB_CTX* ctx = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "default");
        OSSL_PROVIDER_load(c, "legacy");
        return c;
    }();
    static EVP_CIPHER* des = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    // Padding adds up to one 8-byte block, so 16 spare bytes leave room for it.
    std::string out(in.size() + 16, '\0');
    int n = 0, tail = 0;
    // The first eight bytes of the secret are the DES key and the last eight the IV. The && chain
    // stops at the first failing call; Final writes behind the n bytes of Update and, when
    // decrypting, fails on bad padding, the usual sign of a wrong key.
    bool ok = EVP_CipherInit_ex2(c, des, secret.data(), secret.data() + 8, encrypt, nullptr) == 1 &&
              EVP_CipherUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &n,
                               reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) == 1 &&
              EVP_CipherFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(c);
    if (!ok) return std::nullopt;
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}
std::string DesEncrypt(const std::string& plain, const Key& secret) { return B64(*Des(plain, secret, true)); }
// Failures come back as readable text, so an EXPECT_EQ prints them instead of the test crashing.
// Text that is not Base64 also ends there: UnB64 then returns 12 characters, which is no whole
// number of 8-byte blocks.
std::string DesDecrypt(const std::string& b64, const Key& secret) {
    return Des(UnB64(b64), secret, false).value_or("<does not decrypt>");
}

// ---- Raw HTTP

struct HttpResult {
    int status = 0;  // 0: no reply
    // Set on any network error other than a timeout, a refused connection included.
    bool closed = false;
    bool timedOut = false;
    std::string body;
    ordered_json json;  // null when the body is not JSON
};

// One connection, kept alive across requests while the server keeps it open.
class HttpClient {
public:
    explicit HttpClient(std::uint16_t port) : m_port(port) {}

    // Runs the asynchronous steps to their end before it returns: connect if needed, write, read.
    // The handlers capture locals by reference, which holds because they run inside m_ioc.run()
    // below.
    HttpResult Send(const std::string& body, std::chrono::milliseconds timeout = 10s,
                    http::verb method = http::verb::post) {
        HttpResult result;
        http::request<http::string_body> req{method, "/", 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/json;charset=utf-8");
        req.body() = body;
        req.prepare_payload();
        http::response<http::string_body> res;
        beast::flat_buffer buffer;
        auto onError = [&](beast::error_code ec) {
            result.timedOut = ec == beast::error::timeout;
            result.closed = !result.timedOut;
            // A stream that failed is dropped, so the next Send connects afresh instead of writing
            // to a broken connection.
            m_stream.reset();
        };
        auto read = [&] {
            http::async_read(*m_stream, buffer, res, [&](beast::error_code ec, std::size_t) {
                if (ec) return onError(ec);
                result.status = static_cast<int>(res.result_int());
                result.body = res.body();
                // With exceptions off, bad JSON gives a discarded value, which is turned into null
                // so that tests can check is_null().
                result.json = ordered_json::parse(result.body, nullptr, false);
                if (result.json.is_discarded()) result.json = nullptr;
                if (!res.keep_alive()) m_stream.reset();
            });
        };
        auto write = [&] {
            // The deadline covers the write and the read together, since the read does not renew
            // it. Connecting has a deadline of its own.
            m_stream->expires_after(timeout);
            http::async_write(*m_stream, req, [&](beast::error_code ec, std::size_t) {
                if (ec) return onError(ec);
                read();
            });
        };
        if (m_stream) {
            write();
        } else {
            m_stream.emplace(m_ioc);
            m_stream->expires_after(timeout);
            m_stream->async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_port),
                                    [&](beast::error_code ec) {
                                        if (ec) return onError(ec);
                                        write();
                                    });
        }
        // run() leaves the context stopped once it is out of work. Without restart() the next Send
        // would return at once with an empty result.
        m_ioc.restart();
        m_ioc.run();
        return result;
    }

private:
    std::uint16_t m_port;
    // Declared before the stream, which uses it and so has to be destroyed first.
    asio::io_context m_ioc;
    std::optional<beast::tcp_stream> m_stream;
};

// ---- The scripted client

// A request as the game client writes it: every field, in the record's order.
ordered_json Msg(int act) {
    // ordered_json keeps the order of insertion, so these lines set the order on the wire. It has
    // to match kFields, which the tests compare with position by position.
    ordered_json j;
    j["action"] = act;
    j["key"] = "";
    j["challenge"] = 0;
    j["strChallenge"] = "";
    j["account"] = "";
    j["server"] = 1;
    j["password"] = "";
    j["nickname"] = "";
    j["state"] = 0;
    j["playerId"] = "";
    j["serverUrl"] = "";
    return j;
}

const std::vector<std::string> kFields = {"action",   "key",      "challenge", "strChallenge", "account",  "server",
                                          "password", "nickname", "state",     "playerId",     "serverUrl"};

std::vector<std::string> Keys(const ordered_json& j) {
    std::vector<std::string> out;
    for (const auto& item : j.items()) out.push_back(item.key());
    return out;
}

// FullLogin hands the same value to each step, and a step ignores what does not concern it.
// Challenge acts on the two answer variants, Login on CredentialsUnderOtherKey, and FullLogin
// itself on SkipChallenge.
enum class Tamper { None, WrongAnswer, LowerCaseAnswer, SkipChallenge, CredentialsUnderOtherKey };

struct Step {
    int action = 0;
    HttpResult result;
    // A protocol refusal also arrives with HTTP status 200, so the state has to be checked as
    // well. is_object() comes first because a null or a text has no member to read.
    bool Ok() const { return result.status == 200 && result.json.is_object() && result.json["state"] == 0; }
};

class ScriptedClient {
public:
    explicit ScriptedClient(std::uint16_t port) : m_http(port) {
        std::random_device rd;
        // Four 32-bit draws fill the 128-bit exponent, the first ending up in the top bits. It
        // stays the same for the life of the client, so a new secret on a later exchange comes
        // from a new server key.
        for (int i = 0; i < 4; ++i) m_private = (m_private << 32) | rd();
        m_public = PowMod(5, m_private);
    }

    Step Post(const ordered_json& body, std::chrono::milliseconds timeout = 10s) {
        return {body["action"].get<int>(), m_http.Send(body.dump(), timeout)};
    }

    // Challenge number and secret change only on success; a refused exchange leaves the earlier
    // ones in place. The secret is the server's key raised to m_private, so it matches the
    // server's only if keyText is this client's own public key.
    Step CKey(const std::string& keyText) {
        auto body = Msg(action::CKey);
        body["key"] = keyText;
        Step s = Post(body);
        if (s.Ok()) {
            m_challenge = s.result.json["challenge"].get<std::int64_t>();
            m_secret = ToBytes(PowMod(FromBytes(UnB64(s.result.json["key"].get<std::string>())), m_private));
        }
        return s;
    }
    Step CKey() { return CKey(B64(ToBytes(m_public))); }

    Step Challenge(Tamper tamper = Tamper::None) {
        auto body = Msg(action::Challenge);
        body["challenge"] = m_challenge;
        std::string answer = Answer(m_challenge, m_secret);
        // Swaps the first hex digit for one that is sure to differ, so the answer keeps its length
        // and form and is wrong in its value alone.
        if (tamper == Tamper::WrongAnswer) answer[0] = answer[0] == 'A' ? 'B' : 'A';
        if (tamper == Tamper::LowerCaseAnswer)
            for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        body["strChallenge"] = answer;
        return Post(body);
    }

    Step Login(const std::string& account, const std::string& password, Tamper tamper = Tamper::None) {
        auto body = Msg(action::Login);
        body["challenge"] = m_challenge;
        Key key = m_secret;
        // Changes a copy, so m_secret still fits the server. Byte 3 lies in the DES key half, and
        // 0x5A leaves the lowest bit alone, the one DES ignores as parity, so the effective key
        // really differs.
        if (tamper == Tamper::CredentialsUnderOtherKey) key[3] ^= 0x5A;
        body["account"] = DesEncrypt(account, key);
        body["password"] = DesEncrypt(password, key);
        return Post(body);
    }

    // Sends no credentials, just the number of the passed challenge; the reply brings an account
    // and a password made by the server.
    Step GuestLogin() {
        auto body = Msg(action::GuestLogin);
        body["challenge"] = m_challenge;
        return Post(body);
    }

    // The whole prelogin; stops at the first step that is not a success.
    std::vector<Step> FullLogin(const std::string& account, const std::string& password,
                                Tamper tamper = Tamper::None) {
        // CKey is in the list from the start, so back() is valid for callers and is the refused
        // step whenever one was refused.
        std::vector<Step> steps{CKey()};
        if (!steps.back().Ok()) return steps;
        if (tamper != Tamper::SkipChallenge) {
            steps.push_back(Challenge(tamper));
            if (!steps.back().Ok()) return steps;
        }
        steps.push_back(Login(account, password, tamper));
        return steps;
    }

    const Key& Secret() const { return m_secret; }
    std::int64_t ChallengeNumber() const { return m_challenge; }
    // Uses the secret of the latest exchange, so a reply has to be decrypted before the next
    // successful CKey.
    std::string Decrypt(const Step& s, const char* field) const {
        return DesDecrypt(s.result.json[field].get<std::string>(), m_secret);
    }

private:
    HttpClient m_http;
    u128 m_private = 0;
    u128 m_public = 0;
    Key m_secret{};
    std::int64_t m_challenge = 0;
};

AccountServerOptions Options() {
    AccountServerOptions o;
    o.gameServerAddress = "127.0.0.1:23456";
    return o;
}

// ---- Tests

TEST(AccountServer, NewPlayerLogsInThroughKeyExchangeChallengeAndDesCredentials) {
    // Declared before the server, whose callback writes into it, so that it outlives the server.
    std::vector<std::pair<std::int64_t, Key>> hooked;
    auto options = Options();
    options.onLogin = [&](std::int64_t id, const peers::AccountSecret& secret) { hooked.emplace_back(id, secret); };
    AccountServer server(options);
    ScriptedClient client(server.Port());

    Step ckey = client.CKey();
    ASSERT_TRUE(ckey.Ok()) << ckey.result.body;
    EXPECT_EQ(Keys(ckey.result.json), kFields);
    EXPECT_EQ(ckey.result.json["action"], action::CKey);
    EXPECT_EQ(ckey.result.json["key"].get<std::string>().size(), 24u);
    EXPECT_EQ(UnB64(ckey.result.json["key"]).size(), 16u);
    EXPECT_GT(client.ChallengeNumber(), 0);

    Step challenge = client.Challenge();
    ASSERT_TRUE(challenge.Ok()) << challenge.result.body;
    EXPECT_EQ(challenge.result.json["action"], action::Challenge);

    Step login = client.Login("platform-user-7", "");
    ASSERT_TRUE(login.Ok()) << login.result.body;
    const auto& reply = login.result.json;
    EXPECT_EQ(Keys(reply), kFields);
    EXPECT_EQ(reply["action"], action::Login);
    // playerId and serverUrl are plain Base64, while account, password and nickname are also
    // encrypted with the shared secret. 10001 is the first number given to a new account.
    EXPECT_EQ(UnB64(reply["playerId"]), "10001");
    EXPECT_EQ(UnB64(reply["serverUrl"]), "127.0.0.1:23456");
    EXPECT_EQ(client.Decrypt(login, "account"), "platform-user-7");
    EXPECT_EQ(client.Decrypt(login, "password"), "");
    EXPECT_EQ(client.Decrypt(login, "nickname"), "player10001");

    // The game server's frame key is the secret both sides computed.
    ASSERT_TRUE(server.SecretOf(10001));
    EXPECT_EQ(*server.SecretOf(10001), client.Secret());
    ASSERT_EQ(hooked.size(), 1u);
    EXPECT_EQ(hooked[0].first, 10001);
    EXPECT_EQ(hooked[0].second, client.Secret());

    auto accounts = server.Accounts();
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].account, "platform-user-7");
    EXPECT_EQ(accounts[0].nick, "player10001");
    auto stats = server.Stats();
    // One request each for the key, the challenge and the login.
    EXPECT_EQ(stats.requests, 3);
    EXPECT_EQ(stats.challengesPassed, 1);
    EXPECT_EQ(stats.logins, 1);
    EXPECT_EQ(stats.accountsCreated, 1);
    EXPECT_EQ(stats.refusals, 0);
    EXPECT_EQ(stats.connections, 1);  // one kept-alive connection for the whole prelogin
}

TEST(AccountServer, RecordsRequestFieldsButWithholdsThePassword) {
    AccountServer server(Options());
    ScriptedClient client(server.Port());
    ASSERT_TRUE(client.FullLogin("acc", "hunter2").back().Ok());

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.fields, kFields);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.contentType, "application/json;charset=utf-8");
        EXPECT_EQ(r.state, 0);
    }
    const auto& login = requests.back();
    EXPECT_EQ(login.action, action::Login);
    EXPECT_EQ(login.account, "acc");
    const std::string withheld = login.body["password"];
    // Compares with a string of stars of the same length. An empty text would pass this as well,
    // so the length is checked too: "hunter2" is 7 bytes, padded to 8, which Base64 turns into 12
    // characters.
    EXPECT_EQ(withheld, std::string(withheld.size(), '*'));
    EXPECT_EQ(withheld.size(), 12u);  // one DES block in Base64
}

TEST(AccountServer, ReturningPlayerKeepsPlayerIdAndNick) {
    auto options = Options();
    // Account, password, nick and player id, in that order.
    options.accounts = {{"alice", "pw", "Alice", 42}};
    AccountServer server(options);

    ScriptedClient first(server.Port());
    Step alice = first.FullLogin("alice", "pw").back();
    ASSERT_TRUE(alice.Ok()) << alice.result.body;
    EXPECT_EQ(UnB64(alice.result.json["playerId"]), "42");
    EXPECT_EQ(first.Decrypt(alice, "nickname"), "Alice");

    ScriptedClient second(server.Port());
    Step bob = second.FullLogin("bob", "").back();
    ASSERT_TRUE(bob.Ok());
    // A seeded id of 42 does not move the counter for new players, which still starts at 10001.
    EXPECT_EQ(UnB64(bob.result.json["playerId"]), "10001");

    // A new key exchange gives a new secret; the server keeps the latest one.
    ScriptedClient again(server.Port());
    Step alice2 = again.FullLogin("alice", "pw").back();
    ASSERT_TRUE(alice2.Ok());
    EXPECT_EQ(UnB64(alice2.result.json["playerId"]), "42");
    EXPECT_NE(again.Secret(), first.Secret());
    EXPECT_EQ(*server.SecretOf(42), again.Secret());
    // Alice and bob: the second login of alice added no account.
    EXPECT_EQ(server.Accounts().size(), 2u);
}

TEST(AccountServer, GuestLoginCreatesAnAccountItsCredentialsLogInto) {
    AccountServer server(Options());
    ScriptedClient guest(server.Port());
    ASSERT_TRUE(guest.CKey().Ok());
    ASSERT_TRUE(guest.Challenge().Ok());
    Step reply = guest.GuestLogin();
    ASSERT_TRUE(reply.Ok()) << reply.result.body;
    EXPECT_EQ(reply.result.json["action"], action::GuestLogin);
    std::string account = guest.Decrypt(reply, "account");
    std::string password = guest.Decrypt(reply, "password");
    EXPECT_EQ(account.rfind("guest-", 0), 0u);
    EXPECT_EQ(password.size(), 32u);
    auto info = server.FindAccount(account);
    // A fatal check, because info is dereferenced on the next line.
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->guest);

    ScriptedClient back(server.Port());
    Step login = back.FullLogin(account, password).back();
    ASSERT_TRUE(login.Ok());
    // The ids can be compared in their Base64 form, since they are not encrypted and so do not
    // depend on the two sessions' secrets.
    EXPECT_EQ(login.result.json["playerId"], reply.result.json["playerId"]);
}

TEST(AccountServer, RefusesClientKeysOutsideTheGroup) {
    AccountServer server(Options());
    const u128 p = kP;
    struct KeyCase {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Accepted keys run from 2 to P - 2. The values 0, 1 and P - 1 would pin the secret to 0, to
    // 1, or to one of 1 and P - 1, whatever the exponent. P and 2^128 - 1 fit in 16 bytes but are
    // no residues, and the odd lengths are refused although their Base64 is sound.
    const KeyCase cases[] = {
        {"zero", B64(ToBytes(0)), false},
        {"one", B64(ToBytes(1)), false},
        {"P-1", B64(ToBytes(p - 1)), false},
        {"P", B64(ToBytes(p)), false},
        {"2^128-1", B64(ToBytes(~u128(0))), false},
        {"15 bytes", B64(std::string(15, '\x07')), false},
        {"17 bytes", B64(std::string(17, '\x07')), false},
        {"not Base64", "this is not base64!!", false},
        {"empty", "", false},
        {"two", B64(ToBytes(2)), true},
        {"P-2", B64(ToBytes(p - 2)), true},
    };
    for (const auto& c : cases) {
        ScriptedClient client(server.Port());
        // The client's own exponent does not belong to these keys, so only the reply is checked
        // and no login follows.
        Step s = client.CKey(c.text);
        EXPECT_EQ(s.result.status, 200) << c.name;
        EXPECT_EQ(s.result.json["state"], c.accepted ? state::Success : state::ErrorChallenge) << c.name;
        EXPECT_EQ(s.result.json["action"], action::CKey) << c.name;
    }
}

struct RefusalCase {
    const char* name;
    std::function<void(AccountServerOptions&)> setUp;
    Tamper tamper;
    std::string account;
    std::string password;
    int failsAt;     // action of the refused step
    int httpStatus;  // 0: closed without a reply
    int state;       // -1: no protocol JSON
};

TEST(AccountServer, RefusalsEndThePreloginAtTheirStep) {
    auto seedAlice = [](AccountServerOptions& o) { o.accounts = {{"alice", "pw", "Alice", 0}}; };
    // Builds a setUp that queues one scripted fault. The fault is captured by value because the
    // function runs later, in the loop.
    auto script = [](AccountScript s) {
        return [s](AccountServerOptions& o) { o.script.push_back(s); };
    };
    // Unknown accounts are created by default, so "u" with an empty password would normally get
    // in, and the refusal comes from what the row changes. For the empty account the credentials
    // still decrypt, as an empty text is encrypted to one block of padding.
    const RefusalCase cases[] = {
        {"wrong challenge answer", {}, Tamper::WrongAnswer, "u", "", action::Challenge, 200, state::ErrorChallenge},
        {"lower-case challenge answer", {}, Tamper::LowerCaseAnswer, "u", "", action::Challenge, 200,
         state::ErrorChallenge},
        {"login before the challenge", {}, Tamper::SkipChallenge, "u", "", action::Login, 200, state::ErrorChallenge},
        {"credentials under another key", {}, Tamper::CredentialsUnderOtherKey, "u", "", action::Login, 200,
         state::ErrorAccountOrPassword},
        {"empty account", {}, Tamper::None, "", "", action::Login, 200, state::ErrorAccountOrPassword},
        {"wrong password", seedAlice, Tamper::None, "alice", "nope", action::Login, 200,
         state::ErrorAccountOrPassword},
        {"unknown account when creation is off", [](AccountServerOptions& o) { o.createUnknownAccounts = false; },
         Tamper::None, "stranger", "", action::Login, 200, state::ErrorAccountOrPassword},
        {"scripted bad challenge", script(AccountScript::BadChallenge()), Tamper::None, "u", "", action::Challenge, 200,
         state::ErrorChallenge},
        {"scripted wrong password", script(AccountScript::WrongPassword()), Tamper::None, "u", "", action::Login, 200,
         state::ErrorAccountOrPassword},
        {"scripted unknown account", script(AccountScript::UnknownAccount()), Tamper::None, "u", "", action::Login,
         200, state::ErrorAccountOrPassword},
        {"scripted key refusal", script(AccountScript::Refuse(action::CKey, 4)), Tamper::None, "u", "", action::CKey,
         200, 4},
        {"server busy", script(AccountScript::Busy()), Tamper::None, "u", "", action::CKey, 503, -1},
        {"busy at login", script(AccountScript::Busy(action::Login)), Tamper::None, "u", "", action::Login, 503, -1},
        {"connection closed at the challenge", script(AccountScript::Close(action::Challenge)), Tamper::None, "u", "",
         action::Challenge, 0, -1},
        {"reply that is not JSON", script(AccountScript::NotJson(action::Login)), Tamper::None, "u", "",
         action::Login, 200, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row keeps the counters exact: no login and one refusal below.
        auto options = Options();
        if (c.setUp) c.setUp(options);
        AccountServer server(options);
        ScriptedClient client(server.Port());
        auto steps = client.FullLogin(c.account, c.password, c.tamper);
        const Step& last = steps.back();
        // The action is the one that was sent, not one read from the reply, so this also holds for
        // a closed connection or a 503.
        EXPECT_EQ(last.action, c.failsAt);
        EXPECT_EQ(last.result.status, c.httpStatus);
        EXPECT_EQ(last.result.closed, c.httpStatus == 0);
        if (c.state >= 0) {
            ASSERT_TRUE(last.result.json.is_object()) << last.result.body;
            EXPECT_EQ(last.result.json["state"], c.state);
            EXPECT_EQ(last.result.json["action"], c.failsAt);  // the client picks its error text by this
        } else {
            // Covers three outcomes with no protocol JSON: a busy server, a closed connection and
            // a reply in some other format.
            EXPECT_TRUE(last.result.json.is_null()) << last.result.body;
        }
        EXPECT_EQ(server.Stats().logins, 0);
        EXPECT_EQ(server.Stats().refusals, 1);
        EXPECT_FALSE(server.LastRequest()->note.empty());
    }
}

TEST(AccountServer, ChallengeIsSpentByAWrongAnswerAndByALogin) {
    AccountServer server(Options());
    ScriptedClient client(server.Port());
    ASSERT_TRUE(client.CKey().Ok());
    // The wrong answer uses the number up, so the correct answer to the same number is refused as
    // well.
    EXPECT_EQ(client.Challenge(Tamper::WrongAnswer).result.json["state"], state::ErrorChallenge);
    EXPECT_EQ(client.Challenge().result.json["state"], state::ErrorChallenge);

    ASSERT_TRUE(client.CKey().Ok());
    ASSERT_TRUE(client.Challenge().Ok());
    ASSERT_TRUE(client.Login("u", "").Ok());
    // The credentials are the ones that just worked; what is missing is an unspent challenge. A
    // guest login is bound by the same rule.
    EXPECT_EQ(client.Login("u", "").result.json["state"], state::ErrorChallenge);
    EXPECT_EQ(client.GuestLogin().result.json["state"], state::ErrorChallenge);
}

TEST(AccountServer, ScriptedFaultAppliesToItsCountOnly) {
    AccountServer server(Options());
    // The second argument is the count: two requests meet the fault and the third is served.
    server.Script(AccountScript::Busy(0, 2));
    ScriptedClient client(server.Port());
    EXPECT_EQ(client.CKey().result.status, 503);
    EXPECT_EQ(client.CKey().result.status, 503);
    EXPECT_TRUE(client.CKey().Ok());

    // A count of -1 has no end, so the fault stays until ClearScript. It is tied to the challenge
    // step, which is why each CKey in the loop still succeeds.
    server.Script(AccountScript::BadChallenge(-1));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.CKey().Ok());
        EXPECT_EQ(client.Challenge().result.json["state"], state::ErrorChallenge);
    }
    server.ClearScript();
    EXPECT_TRUE(client.FullLogin("u", "").back().Ok());
}

TEST(AccountServer, PatchReplacesReplyMembersOfARealLogin) {
    AccountServer server(Options());
    // "%%%" is not Base64 and reaches the client as it stands. The rest of the reply is that of a
    // real login: the account still decrypts, and the patched members keep their places in the
    // order.
    server.Script(AccountScript::Patch(action::Login, {{"playerId", "%%%"}, {"serverUrl", B64("elsewhere:1")}}));
    ScriptedClient client(server.Port());
    Step login = client.FullLogin("u", "").back();
    ASSERT_TRUE(login.Ok());
    EXPECT_EQ(login.result.json["playerId"], "%%%");
    EXPECT_EQ(UnB64(login.result.json["serverUrl"]), "elsewhere:1");
    EXPECT_EQ(client.Decrypt(login, "account"), "u");
    EXPECT_EQ(Keys(login.result.json), kFields);
}

TEST(AccountServer, DelayedReplyOutlastsAShortClientTimeoutAndArrivesForAPatientOne) {
    AccountServer server(Options());
    server.Script(AccountScript::Delay(action::CKey, 60s));
    ScriptedClient impatient(server.Port());
    // Built by hand because CKey() takes no timeout. The key 2 is one the server accepts, so the
    // delay is the sole reason for the missing reply.
    auto body = Msg(action::CKey);
    body["key"] = B64(ToBytes(2));
    Step gaveUp = impatient.Post(body, 50ms);
    EXPECT_TRUE(gaveUp.result.timedOut);
    EXPECT_EQ(gaveUp.result.status, 0);

    // The first delay was used up by the impatient request; this one is far below the default
    // timeout of 10 seconds.
    server.Script(AccountScript::Delay(action::CKey, 20ms));
    ScriptedClient patient(server.Port());
    Step late = patient.CKey();
    EXPECT_TRUE(late.Ok()) << late.result.body;
    // The destructor must not wait for the minute-long delayed reply.
}

TEST(AccountServer, MalformedRequestsGetAnHttpErrorAndTheServerCarriesOn) {
    AccountServer server(Options());
    // Each body breaks one rule of form or range. 18446744073709551615 is 2^64 - 1, and 4294967297
    // is 2^32 + 1, which would pass for action 1 if it were cut to 32 bits. In the last body C3
    // opens a two-byte character that 28 cannot complete.
    const std::pair<const char*, std::string> bodies[] = {
        {"not JSON", "action=4"},
        {"JSON array", "[4]"},
        {"action as text", R"({"action":"4"})"},
        {"key as number", R"({"action":4,"key":5})"},
        {"fractional challenge", R"({"action":5,"challenge":1.5})"},
        {"challenge beyond int64", R"({"action":5,"challenge":18446744073709551615})"},
        {"action beyond int32", R"({"action":4294967297})"},
        {"unknown action", R"({"action":99})"},
        {"account creation is not served", R"({"action":2})"},
        {"invalid UTF-8", std::string("{\"action\":4,\"key\":\"\xC3\x28\"}")},
    };
    for (const auto& [name, body] : bodies) {
        // A connection for each body, so that no case depends on what the server did with the
        // previous connection.
        HttpClient http(server.Port());
        HttpResult r = http.Send(body);
        EXPECT_EQ(r.status, 400) << name;
    }
    // The variable hides the namespace of the same name, yet http::verb below still works, because
    // a name before :: is not looked up among variables.
    HttpClient http(server.Port());
    EXPECT_EQ(http.Send(Msg(action::CKey).dump(), 10s, http::verb::get).status, 405);
    // 102400 bytes exceed the accepted body size, so the refusal is about length and not about the
    // blanks being no JSON.
    EXPECT_EQ(HttpClient(server.Port()).Send(std::string(100 * 1024, ' ')).status, 413);

    ScriptedClient client(server.Port());
    EXPECT_TRUE(client.FullLogin("u", "").back().Ok());
}

TEST(AccountServer, MissingFieldsTakeTheirDefaults) {
    AccountServer server(Options());
    HttpClient http(server.Port());
    // Only the members a step needs: the server reads the rest as defaults.
    ordered_json body{{"action", action::CKey}, {"key", B64(ToBytes(5))}};
    HttpResult r = http.Send(body.dump());
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json["state"], state::Success);
    // The record lists the members as they were sent; defaults are not filled in there.
    EXPECT_EQ(server.LastRequest()->fields, (std::vector<std::string>{"action", "key"}));
}

TEST(AccountServer, ListensOnTheGivenPort) {
    std::uint16_t port;
    {
        // The probe finds a port that can be bound and gives it back at the end of the block,
        // before the real server asks for it.
        AccountServer probe(Options());
        port = probe.Port();
    }
    auto options = Options();
    options.port = port;
    AccountServer server(options);
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(port) + "/");
    // The port is still held by the server above, so the constructor has to throw. The braces
    // matter: AccountServer(options) as a statement would declare a variable called options.
    EXPECT_THROW(AccountServer{options}, std::runtime_error);
}

}  // namespace
