#pragma once
// A framework JSON server written from the wire description: messages are
// JSON texts each ended by "&" ("&" inside travels as "<FCP:AND>"), texts
// of 5120 bytes or more may be "04gzip" + Base64 of gzip, client texts may
// be the envelope {"securityKey": RSA(key), "securityData": DES-CBC hex},
// and server texts may be signed {"sign": MD5-RSA, "msg": text}. The RSA
// key pair is made per peer. TCP by default, or UDP datagrams. Thread-safe.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace peers {

class FwJsonPeer {
public:
    enum class HeartBeat { Echo, Silent, Late };

    explicit FwJsonPeer(bool udp = false);
    ~FwJsonPeer();
    FwJsonPeer(const FwJsonPeer&) = delete;
    FwJsonPeer& operator=(const FwJsonPeer&) = delete;

    std::uint16_t port() const;

    // The decoded texts received (heartbeats included), in order, and the
    // raw pieces as they arrived between "&".
    std::vector<std::string> Texts() const;
    std::vector<std::string> RawPieces() const;
    std::vector<nlohmann::json> Messages() const;  // Texts() parsed (non-JSON skipped)
    bool WaitTexts(size_t n, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
    int Accepted() const;
    bool Connected() const;

    // Called on the peer's thread with every decoded JSON message but
    // heartbeats, after it is recorded.
    void SetOnMessage(std::function<void(const nlohmann::json&)> hook);

    void SetHeartBeat(HeartBeat policy, int lateMs = 0);
    void SetGzip(bool on);
    void SetSign(bool on);
    // The public key in the XML key-value form.
    std::string PublicKeyXml();

    // Encodes and sends one message; `msgCode` adds "MsgCode".
    bool SendMessage(nlohmann::ordered_json message, std::optional<long long> msgCode = std::nullopt);
    // Bytes as they are, whole or cut into separate writes.
    bool SendRaw(const std::string& bytes, const std::vector<size_t>& cuts = {});
    void DropClient();

    // The peer's own codec, for tests that build bytes by hand.
    static std::string GzipText(const std::string& text);
    std::string Sign(const std::string& text);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
