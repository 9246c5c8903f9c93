#pragma once
// The server side of the framework controllers, on a FwJsonPeer (TCP):
// login and register with relogin states, logout, prepay, purchase
// verification (scripted codes, repeated receipts, delays, drops,
// reordering), real-name state, shop tables and purchases, account merge,
// announcements, redeem codes, SMS and reports. Requests are the envelopes
// {"Content": JSON text, "MT": type}; replies are sent the same way, without
// "MsgCode". Written from the wire description; shares no code with the
// client. Thread-safe; the handlers run on the peer's thread.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/peers/FwJsonPeer.h"

namespace peers {

class FwControllerServer {
public:
    struct Received {
        std::string mt;
        nlohmann::ordered_json content;  // the parsed "Content" (null when it was not JSON)
    };
    struct Account {
        std::string userID;
        std::string loginType;  // the login platform's value name
        std::string typeKey;
    };

    FwControllerServer();
    ~FwControllerServer();
    FwControllerServer(const FwControllerServer&) = delete;
    FwControllerServer& operator=(const FwControllerServer&) = delete;

    std::uint16_t port() const { return m_peer->port(); }
    FwJsonPeer& peer() { return *m_peer; }

    // What arrived, in order (heartbeats left out; a request of the wrong
    // shape as "<malformed>" with the reason); waits are bounded.
    std::vector<Received> Requests() const;
    std::vector<Received> RequestsOf(const std::string& mt) const;
    bool WaitRequests(const std::string& mt, size_t n, std::chrono::milliseconds bound = std::chrono::seconds(5)) const;

    // ---- Scripting (any thread)
    // The next login replies carry this code (0: success) until changed.
    void SetLoginCode(int code);
    // The next `n` login requests get no reply.
    void DropLogins(int n);
    // Successful login replies leave out their "user".
    void SetLoginWithoutUser(bool on);
    void SetPrePayCode(int code);
    // A verification of this receipt answers `code` (else 0; a receipt already
    // accepted answers 20203 with repeatReceipt).
    void SetReceiptCode(const std::string& receipt, int code);
    // Receipts the server knows besides its own merchant order ids.
    void AcceptReceipt(const std::string& receipt);
    // The next `n` verification replies are dropped.
    void DropVerifications(int n);
    // Verification replies go out after this real delay (0: at once).
    void SetVerificationDelay(std::chrono::milliseconds delay);
    // Verification replies are held until `n` are due, then sent newest first.
    void ReorderVerifications(int n);
    void SetRealNameState(const nlohmann::ordered_json& reply);
    void SetShopBuyCode(int code);
    void AddRedeemCode(const std::string& code, const nlohmann::ordered_json& rewards);
    void AddAccount(const Account& account);

    // ---- Pushes
    bool PushShop(const nlohmann::ordered_json& shopInfo);
    // Rows as JSON texts; each travels as Base64.
    bool PushShopTable(const std::string& classType, const std::vector<std::string>& rows);
    bool PushShopTableComplete();
    bool PushAnnouncement(const nlohmann::ordered_json& announcement);
    bool PushLogout();
    bool Send(const std::string& mt, const nlohmann::ordered_json& content);

    // ---- Inspection
    std::optional<Account> AccountOf(const std::string& userID) const;
    std::vector<std::string> MerchantOrders() const;
    int Verifications() const;

    struct Impl;

private:
    // Stopped first at destruction, so no handler runs on a half-gone server.
    std::unique_ptr<FwJsonPeer> m_peer;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace peers
