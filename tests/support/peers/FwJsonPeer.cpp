/*
 * Plays the server end of a JSON protocol with "&" between texts, for tests, over a byte stream or
 * UDP datagrams. Received bytes reach OnBytes, which cuts them into pieces, has Decode undo
 * compression and encryption, records the result, then runs the hook and answers heartbeats.
 * SendMessage goes the other way and hands its bytes to SendRaw. One mutex in Impl guards the
 * records, settings and key; it is not recursive, so Decode, Sign and the hook must run without
 * it.
 */
#include "support/peers/FwJsonPeer.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <utility>

#include <boost/asio.hpp>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/peers/RawStreamPeer.h"

namespace asio = boost::asio;
using asio::ip::udp;

namespace peers {

namespace {

// EVP_EncodeBlock writes 4 characters for each started group of 3 bytes plus a closing NUL: 5
// bytes give 4 * ((5 + 2) / 3) = 8 characters in a buffer of 9. The returned length leaves the NUL
// out, so the resize drops it.
std::string B64(const unsigned char* p, size_t n) {
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p, static_cast<int>(n));
    out.resize(static_cast<size_t>(len));
    return out;
}

// EVP_DecodeBlock counts padding as decoded bytes, so its length is a multiple of 3 and each
// trailing "=" has to come off: "QQ==" gives 3, less 2, which leaves the single byte "A".
std::string UnB64(const std::string& s) {
    std::string out(3 * s.size() / 4 + 3, '\0');
    int len = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                              reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    if (len < 0) throw std::runtime_error("peer: bad base64");
    size_t pad = 0;
    if (!s.empty() && s.back() == '=') ++pad;
    if (s.size() > 1 && s[s.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(len) - pad);
    return out;
}

// The search goes on behind the inserted text, so a replacement is not scanned again. `from` must
// not be empty, or the loop would not end.
void Replace(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

std::string Gunzip(const std::string& in) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("peer: inflate");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buf[16384];
    int rc;
    // Ends only at the end mark of the gzip stream. If the input stops early, inflate makes no
    // progress and returns Z_BUF_ERROR, which throws instead of returning half a text.
    do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            throw std::runtime_error("peer: not gzip");
        }
        out.append(buf, sizeof buf - z.avail_out);
    } while (rc != Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

// The first 8 bytes of `key` serve as both DES key and IV, so it must hold at least 8. OpenSSL 3
// keeps DES in the "legacy" provider; a library context of its own leaves the process-wide one as
// it was. "default" is loaded by name because an explicit load turns off the automatic one.
std::string DesDecryptHex(const std::string& hex, const std::string& key) {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(ctx, "legacy");
    OSSL_PROVIDER* def = OSSL_PROVIDER_load(ctx, "default");
    EVP_CIPHER* des = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    std::string out;
    bool ok = false;
    if (des) {
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        auto* k = reinterpret_cast<const unsigned char*>(key.data());
        out.resize(bytes.size() + 16);
        int a = 0, b = 0;
        // The chain stops at the first step that fails. The final step checks and strips the block
        // padding, and its `b` bytes follow the `a` bytes of the update.
        ok = EVP_DecryptInit_ex2(c, des, k, k, nullptr) == 1 &&
             EVP_DecryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &a,
                               reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) == 1 &&
             EVP_DecryptFinal_ex(c, reinterpret_cast<unsigned char*>(out.data()) + a, &b) == 1;
        out.resize(static_cast<size_t>(a + b));
        EVP_CIPHER_CTX_free(c);
    }
    EVP_CIPHER_free(des);
    if (def) OSSL_PROVIDER_unload(def);
    if (legacy) OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(ctx);
    if (!ok) throw std::runtime_error("peer: DES failed");
    return out;
}

}  // namespace

struct FwJsonPeer::Impl {
    bool udp = false;
    std::unique_ptr<RawStreamPeer> stream;
    // UDP side.
    asio::io_context io;
    // Built on `io`, so it has to stay declared after it.
    udp::socket socket{io};
    udp::endpoint lastSender;
    bool haveSender = false;
    std::thread thread;
    // No UDP payload is larger than this, so a datagram is not cut short.
    std::array<char, 65536> dbuf{};

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    // Bytes after the last "&", kept until a later chunk completes the text.
    std::string pending;
    // Filled together: raw[i] is the piece that texts[i] was decoded from.
    std::vector<std::string> texts, raw;
    HeartBeat hb = HeartBeat::Echo;
    int lateMs = 0;
    bool gzip = false, sign = false;
    EVP_PKEY* key = nullptr;
    std::vector<std::thread> late;
    std::function<void(const nlohmann::json&)> onMessage;

    ~Impl() {
        for (auto& t : late)
            if (t.joinable()) t.join();
        EVP_PKEY_free(key);
    }

    // Makes the pair on first use, under the lock so that two threads cannot each make one. The
    // pointer stays valid until ~Impl because the key is never replaced.
    EVP_PKEY* Key() {
        std::lock_guard<std::mutex> g(lock);
        if (!key) key = EVP_RSA_gen(2048);
        return key;
    }

    // Undoes the layers from the outside in: compression, envelope, then the "&" escape. A failing
    // layer throws, and OnBytes records the error.
    std::string Decode(std::string piece) {
        if (piece.size() >= 2 && isdigit(static_cast<unsigned char>(piece[0])) &&
            isdigit(static_cast<unsigned char>(piece[1]))) {
            // The two digits give the length of the tag behind them: for "04gzip" 2 + 4 = 6
            // characters are skipped and the rest is Base64. A JSON object does not get here, as
            // it starts with "{".
            size_t n = static_cast<size_t>(std::stoi(piece.substr(0, 2)));
            piece = Gunzip(UnB64(piece.substr(2 + n)));
        }
        auto j = nlohmann::json::parse(piece, nullptr, false);
        if (j.is_object() && j.contains("securityKey") && j.contains("securityData")) {
            std::string wrapped = UnB64(j["securityKey"].get<std::string>());
            EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(Key(), nullptr);
            EVP_PKEY_decrypt_init(c);
            EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_PADDING);
            size_t len = 0;
            // The first call asks only for the room needed, 256 bytes with a 2048-bit key. The
            // second sets `len` to the real length, and desKey is cut to it.
            EVP_PKEY_decrypt(c, nullptr, &len, reinterpret_cast<const unsigned char*>(wrapped.data()), wrapped.size());
            std::string desKey(len, '\0');
            int rc = EVP_PKEY_decrypt(c, reinterpret_cast<unsigned char*>(desKey.data()), &len,
                                      reinterpret_cast<const unsigned char*>(wrapped.data()), wrapped.size());
            EVP_PKEY_CTX_free(c);
            if (rc != 1) throw std::runtime_error("peer: RSA failed");
            desKey.resize(len);
            piece = DesDecryptHex(j["securityData"].get<std::string>(), desKey);
        }
        Replace(piece, "<FCP:AND>", "&");
        return piece;
    }

    void OnBytes(const std::string& chunk, FwJsonPeer& owner) {
        std::vector<std::string> pieces;
        {
            std::lock_guard<std::mutex> g(lock);
            pending += chunk;
            size_t at;
            // A chunk may end anywhere: {"a":1}&{"b" yields the piece {"a":1} and leaves {"b"
            // pending.
            while ((at = pending.find('&')) != std::string::npos) {
                pieces.push_back(pending.substr(0, at));
                pending.erase(0, at + 1);
            }
        }
        for (auto& p : pieces) {
            if (p.empty()) continue;
            std::string text;
            try {
                text = Decode(p);
            } catch (const std::exception& e) {
                // A bad piece still gets an entry, so the count that WaitTexts watches goes up for
                // it too.
                text = std::string("<undecodable: ") + e.what() + ">";
            }
            HeartBeat policy;
            int delay;
            std::function<void(const nlohmann::json&)> hook;
            {
                std::lock_guard<std::mutex> g(lock);
                raw.push_back(p);
                texts.push_back(text);
                // Copied along with the record, so the rest of this piece uses one consistent set
                // of settings without the lock.
                policy = hb;
                delay = lateMs;
                hook = onMessage;
            }
            // Waiters wake before the hook has run and before a heartbeat is answered.
            changed.notify_all();
            auto j = nlohmann::json::parse(text, nullptr, false);
            const bool heartBeat = j.is_object() && j.contains("MT") && j["MT"] == "HB";
            if (hook && j.is_object() && !heartBeat) hook(j);
            if (j.is_object() && j.value("MT", std::string()) == "HB") {
                if (policy == HeartBeat::Echo) owner.SendRaw("{\"MT\":\"HB\"}&");
                else if (policy == HeartBeat::Late) {
                    std::lock_guard<std::mutex> g(lock);
                    // Sleeping on a separate thread keeps the receiving thread free. `owner` stays
                    // valid because the peer's destructor joins these threads.
                    late.emplace_back([&owner, delay] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                        owner.SendRaw("{\"MT\":\"HB\"}&");
                    });
                }
            }
        }
    }

    void ReceiveDatagram(FwJsonPeer& owner) {
        socket.async_receive_from(asio::buffer(dbuf), lastSender, [this, &owner](const boost::system::error_code& ec, size_t n) {
            if (ec) return;
            {
                std::lock_guard<std::mutex> g(lock);
                haveSender = true;
            }
            OnBytes(std::string(dbuf.data(), n), owner);
            // Started only after OnBytes returns, so `dbuf` is not overwritten while in use, and a
            // hook that answers still reaches the sender of this datagram.
            ReceiveDatagram(owner);
        });
    }
};

FwJsonPeer::FwJsonPeer(bool udp) : m_impl(std::make_unique<Impl>()) {
    m_impl->udp = udp;
    if (!udp) {
        m_impl->stream = std::make_unique<RawStreamPeer>();
        m_impl->stream->SetOnBytes([this](const std::string& chunk) { m_impl->OnBytes(chunk, *this); });
    } else {
        m_impl->socket.open(udp::v4());
        // Port 0 lets the system pick a free port, which port() reads back.
        m_impl->socket.bind(udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        // Must come before the thread starts: io.run() returns at once when there is no work.
        m_impl->ReceiveDatagram(*this);
        m_impl->thread = std::thread([this] { m_impl->io.run(); });
    }
}

FwJsonPeer::~FwJsonPeer() {
    if (m_impl->stream) m_impl->stream->Stop();
    // Delayed heartbeats still send through the stream, so they are joined before it is reset.
    for (auto& t : m_impl->late)
        if (t.joinable()) t.join();
    m_impl->stream.reset();
    m_impl->io.stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

std::uint16_t FwJsonPeer::port() const {
    return m_impl->udp ? m_impl->socket.local_endpoint().port() : m_impl->stream->port();
}

std::vector<std::string> FwJsonPeer::Texts() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->texts;
}

std::vector<std::string> FwJsonPeer::RawPieces() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->raw;
}

// Undecodable pieces are not JSON and drop out here, so positions may differ from Texts().
std::vector<nlohmann::json> FwJsonPeer::Messages() const {
    std::vector<nlohmann::json> out;
    for (const auto& t : Texts()) {
        auto j = nlohmann::json::parse(t, nullptr, false);
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

// `n` counts from the peer's start, not from this call. The clock is checked only while texts are
// short, so a zero bound still succeeds if they are already there.
bool FwJsonPeer::WaitTexts(size_t n, std::chrono::milliseconds bound) const {
    auto end = std::chrono::steady_clock::now() + bound;
    std::unique_lock<std::mutex> g(m_impl->lock);
    while (m_impl->texts.size() < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        m_impl->changed.wait_for(g, std::chrono::milliseconds(5));
    }
    return true;
}

int FwJsonPeer::Accepted() const { return m_impl->stream ? m_impl->stream->Accepted() : 0; }
// Over UDP this turns true with the first datagram and stays true.
bool FwJsonPeer::Connected() const { return m_impl->stream ? m_impl->stream->Connected() : m_impl->haveSender; }

void FwJsonPeer::SetHeartBeat(HeartBeat policy, int lateMs) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->hb = policy;
    m_impl->lateMs = lateMs;
}

void FwJsonPeer::SetOnMessage(std::function<void(const nlohmann::json&)> hook) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->onMessage = std::move(hook);
}

void FwJsonPeer::SetGzip(bool on) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->gzip = on;
}

void FwJsonPeer::SetSign(bool on) {
    std::lock_guard<std::mutex> g(m_impl->lock);
    m_impl->sign = on;
}

std::string FwJsonPeer::PublicKeyXml() {
    EVP_PKEY* key = m_impl->Key();
    // Must start as null: OpenSSL then allocates the numbers, which are freed below.
    BIGNUM *n = nullptr, *e = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
    auto b64 = [](BIGNUM* b) {
        // Big-endian without leading zeros: the exponent 65537 becomes the bytes 01 00 01, or
        // "AQAB".
        std::string bytes(static_cast<size_t>(BN_num_bytes(b)), '\0');
        BN_bn2bin(b, reinterpret_cast<unsigned char*>(bytes.data()));
        return B64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    std::string xml = "<RSAKeyValue><Modulus>" + b64(n) + "</Modulus><Exponent>" + b64(e) + "</Exponent></RSAKeyValue>";
    BN_free(n);
    BN_free(e);
    return xml;
}

std::string FwJsonPeer::Sign(const std::string& text) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // Owned by `md` and released with it, so it is not freed separately.
    EVP_PKEY_CTX* pctx = nullptr;
    EVP_DigestSignInit(md, &pctx, EVP_md5(), nullptr, m_impl->Key());
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING);
    size_t len = 0;
    EVP_DigestSign(md, nullptr, &len, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string sig(len, '\0');
    EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_MD_CTX_free(md);
    sig.resize(len);
    return B64(reinterpret_cast<const unsigned char*>(sig.data()), sig.size());
}

std::string FwJsonPeer::GzipText(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // With deflateBound as the buffer size, a single Z_FINISH call can write the whole stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return "04gzip" + B64(reinterpret_cast<const unsigned char*>(out.data()), out.size());
}

bool FwJsonPeer::SendMessage(nlohmann::ordered_json message, std::optional<long long> msgCode) {
    if (msgCode) message["MsgCode"] = *msgCode;
    std::string text = message.dump();
    bool sign, gzip;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        sign = m_impl->sign;
        gzip = m_impl->gzip;
    }
    if (sign) {
        nlohmann::ordered_json env;
        // The signature covers the text before escaping, so a client has to turn "<FCP:AND>" back
        // into "&" before it verifies.
        env["sign"] = Sign(text);
        env["msg"] = text;
        text = env.dump();
    }
    Replace(text, "&", "<FCP:AND>");
    // Size is measured after signing and escaping: 5119 bytes go out plain, 5120 compressed.
    if (gzip && text.size() >= 5120) text = GzipText(text);
    return SendRaw(text + "&");
}

// Over UDP, `cuts` is ignored and the bytes go as one datagram to the last sender; before a client
// has sent something there is no address, and the result is false.
bool FwJsonPeer::SendRaw(const std::string& bytes, const std::vector<size_t>& cuts) {
    if (!m_impl->udp) return m_impl->stream->SendCut(bytes, cuts);
    udp::endpoint to;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        if (!m_impl->haveSender) return false;
        to = m_impl->lastSender;
    }
    boost::system::error_code ec;
    m_impl->socket.send_to(asio::buffer(bytes), to, 0, ec);
    return !ec;
}

void FwJsonPeer::DropClient() {
    if (m_impl->stream) m_impl->stream->DropClient();
}

}  // namespace peers
