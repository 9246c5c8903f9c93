/*
 * Plays the server end of a JSON message protocol for tests: it answers the client's requests from
 * scripted in-memory state and can push messages unasked. FwJsonPeer hands each incoming envelope
 * to Impl::OnMessage, which records the request, updates the state and sends a reply chosen by the
 * envelope's "MT". The public setters change what later requests are answered with, and the
 * getters return copies of what was recorded. One mutex in Impl guards this state, and it is
 * released before a reply goes to the peer. Delayed replies run on threads of their own, which the
 * destructor joins before it destroys the peer.
 */
#include "support/peers/FwControllerServer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace peers {

namespace {

using ojson = nlohmann::ordered_json;

std::string Base64(const std::string& in) {
    // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a terminating NUL,
    // hence the + 1; the resize to n drops the NUL again. For 4 input bytes the buffer is 4 * 2 +
    // 1 = 9 and n is 8.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Reads a string member without throwing: a non-object, a missing key and a non-string value all
// give "". Callers therefore can't tell an absent field from an empty one. It is a template
// because the envelope is a plain json while the content is an ordered_json.
template <class J>
std::string Str(const J& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].template get<std::string>() : std::string();
}

}  // namespace

struct FwControllerServer::Impl {
    // Owned by FwControllerServer, not by Impl; nothing may send through it once the destructor
    // has reset m_peer.
    FwJsonPeer& peer;
    mutable std::mutex lock;
    // Wakes delayed replies early at shutdown, when stopping becomes true.
    mutable std::condition_variable changed;
    std::vector<Received> received;

    // Accounts by "<loginType>|<typeKey>" and by user id.
    std::map<std::string, Account> accounts;
    int nextUser = 1;
    std::string currentUser;  // the connection's logged-in account

    int loginCode = 0;
    int dropLogins = 0;
    bool loginWithoutUser = false;
    int prepayCode = 0;
    int nextOrder = 1;
    std::vector<std::string> orders;  // merchant order ids handed out
    // Scripted results by receipt; an entry here wins over the known and accepted sets.
    std::map<std::string, int> receiptCodes;
    // Known receipts may be verified; accepted ones have already been answered with code 0, so the
    // next verification counts as a repeat.
    std::set<std::string> knownReceipts, acceptedReceipts;
    int dropVerifications = 0;
    std::chrono::milliseconds verificationDelay{0};
    int reorder = 0;
    // Finished verification envelopes waiting for a reordered batch to fill, oldest first.
    std::vector<ojson> held;
    int verifications = 0;
    // The complete reply to a real-name request; SetRealNameState replaces the whole object, so
    // fields left out there are not filled in from these defaults.
    ojson realName = {{"code", 0}, {"allPlayTime", 0}, {"onlineTime", 0}, {"canPlay", true},
                      {"adult", true}, {"night", false}, {"realNameStatus", "IsRealName"}};
    int shopBuyCode = 0;
    std::map<std::string, ojson> redeemCodes;
    std::set<std::string> usedRedeemCodes;
    std::vector<std::thread> delayed;
    bool stopping = false;

    explicit Impl(FwJsonPeer& p) : peer(p) {}

    // The content travels as JSON text inside the envelope, not as a nested object, so {"code":0}
    // is sent as the string "{\"code\":0}". It touches no guarded state and needs no lock.
    bool Reply(const std::string& mt, const ojson& content) {
        ojson env;
        env["Content"] = content.dump();
        env["MT"] = mt;
        return peer.SendMessage(env);
    }

    // Finds the account for this pair or creates it, telling the caller which through created. The
    // caller must hold lock while it uses the returned reference; later insertions into the map
    // don't move the entry. New accounts are numbered u1, u2 and so on, and one created without a
    // typeKey is given "key-u1" in its record.
    Account& AccountFor(const std::string& loginType, const std::string& typeKey, bool& created) {
        const std::string key = loginType + "|" + typeKey;
        auto it = accounts.find(key);
        created = it == accounts.end();
        if (created) {
            Account a;
            a.userID = "u" + std::to_string(nextUser++);
            a.loginType = loginType;
            a.typeKey = typeKey.empty() ? "key-" + a.userID : typeKey;
            it = accounts.emplace(key, a).first;
        }
        return it->second;
    }

    static ojson UserJson(const Account& a, const std::string& loginType) {
        return {{"userID", a.userID}, {"nickName", "player " + a.userID}, {"portrait", ""},
                {"loginType", loginType}, {"typeKey", a.typeKey}, {"playTime", 0}, {"totalLoginDays", 1}};
    }

    // Runs for each envelope the peer delivers. The request is recorded first, so a test that has
    // seen a reply also finds the request in Requests(). Each branch then reads and changes state
    // under the lock, builds its reply from copies, unlocks and sends. A field of the wrong type
    // can make content.value throw, which the constructor's callback catches.
    void OnMessage(const nlohmann::json& env) {
        const std::string mt = Str(env, "MT");
        ojson content = ojson::parse(Str(env, "Content"), nullptr, false);
        // Missing or unparsable content becomes null; it is still recorded, but gets no reply
        // because only objects pass the check below.
        if (content.is_discarded()) content = nullptr;
        {
            std::lock_guard<std::mutex> g(lock);
            received.push_back({mt, content});
        }
        changed.notify_all();
        if (!content.is_object()) return;
        std::unique_lock<std::mutex> g(lock);
        if (mt == "UserLogin2Server") {
            // A dropped login is recorded but changes no account and leaves currentUser as it was.
            if (dropLogins > 0) {
                --dropLogins;
                return;
            }
            const std::string loginType = Str(content, "loginType");
            bool created = false;
            Account& a = AccountFor(loginType, Str(content, "typeKey"), created);
            ojson reply = {{"code", loginCode}, {"e", loginCode == 0 ? "" : "login refused"}};
            if (loginCode == 0 && !loginWithoutUser) reply["user"] = UserJson(a, loginType);
            reply["newPlayerState"] = created;
            reply["reloginState"] = content.value("reloginState", false);
            reply["supportCompressMsg"] = false;
            if (loginCode == 0) currentUser = a.userID;
            g.unlock();
            Reply("UserLogin2Client", reply);
        } else if (mt == "UserRegister2Server") {
            const std::string loginType = Str(content, "loginType");
            bool created = false;
            // Only the created flag matters here: a new pair answers 0, one that already exists
            // answers 20000.
            AccountFor(loginType, Str(content, "typeKey"), created);
            g.unlock();
            Reply("UserRegister2Client", {{"code", created ? 0 : 20000}, {"e", ""}, {"loginType", loginType},
                                          {"typeKey", Str(content, "typeKey")}});
        } else if (mt == "UserLogout2Server") {
            currentUser.clear();
            g.unlock();
            Reply("UserLogout2Client", ojson::object());
        } else if (mt == "PrePay2Service") {
            const std::string order = "order-" + std::to_string(nextOrder);
            // Order and prepay ids share one number, so the increment must stay on the second
            // line: the first request gives order-1 and prepay-1. Refused requests use up a number
            // too.
            const std::string prepay = "prepay-" + std::to_string(nextOrder++);
            if (prepayCode == 0) {
                orders.push_back(order);
                // Makes the merchant order id valid as a receipt in a later StoreBuyGoods2Server
                // request.
                knownReceipts.insert(order);
            }
            ojson reply = {{"code", prepayCode}, {"e", prepayCode == 0 ? "" : "prepay refused"},
                           {"storeName", content.value("storeName", nlohmann::json("None"))},
                           {"goodsID", Str(content, "goodsID")},
                           {"prepay_id", prepayCode == 0 ? prepay : ""},
                           {"mch_orderID", prepayCode == 0 ? order : ""}};
            g.unlock();
            Reply("PrePay2Client", reply);
        } else if (mt == "StoreBuyGoods2Server") {
            // Counts dropped verifications as well, so Verifications() tells how often the client
            // tried.
            ++verifications;
            if (dropVerifications > 0) {  // lost on the way: never decided
                --dropVerifications;
                return;
            }
            const std::string receipt = Str(content, "receipt");
            int code = 0;
            bool repeat = false;
            // The order of the checks decides the code. With nothing scripted, order-1 from a
            // prepay answers 0 the first time and 20203 with repeatReceipt the second time, while
            // a receipt never handed out or added answers 20205. A scripted code is used on each
            // verification of its receipt, repeats included.
            if (auto it = receiptCodes.find(receipt); it != receiptCodes.end()) {
                code = it->second;
            } else if (acceptedReceipts.count(receipt)) {
                code = 20203;
                repeat = true;
            } else if (!knownReceipts.count(receipt)) {
                code = 20205;
            }
            // Only a 0 marks the receipt as accepted, so one refused by a scripted code isn't
            // treated as a repeat later.
            if (code == 0) acceptedReceipts.insert(receipt);
            ojson reply = {{"code", code}, {"id", Str(content, "id")}, {"number", content.value("number", 0)},
                           {"repeatReceipt", repeat}, {"receipt", receipt}};
            ojson env2 = {{"Content", reply.dump()}, {"MT", "StoreBuyGoods2Client"}};
            // With reorder at 3, the replies to r1 and r2 are held and the third request sends r3,
            // r2, r1. The mode then switches itself off. Held replies skip the verification delay.
            if (reorder > 0) {
                held.push_back(env2);
                if (static_cast<int>(held.size()) < reorder) return;
                std::vector<ojson> out(held.rbegin(), held.rend());
                held.clear();
                reorder = 0;
                g.unlock();
                for (auto& m : out) peer.SendMessage(m);
                return;
            }
            if (verificationDelay.count() > 0 && !stopping) {
                auto delay = verificationDelay;
                // The envelope and delay are copied, so a later SetVerificationDelay doesn't
                // affect this reply. The thread uses this, which is why the destructor has to join
                // it before Impl goes away.
                delayed.emplace_back([this, env2, delay] {
                    std::unique_lock<std::mutex> w(lock);
                    // The predicate matters because OnMessage notifies the same condition for each
                    // request; without it, any new request would end the delay early. A true
                    // result means shutdown, and the reply is discarded.
                    if (changed.wait_for(w, delay, [this] { return stopping; })) return;
                    w.unlock();
                    peer.SendMessage(env2);
                });
                return;
            }
            g.unlock();
            peer.SendMessage(env2);
        } else if (mt == "RequestRealNameState2Server") {
            ojson reply = realName;
            g.unlock();
            Reply("RequestRealNameState2Client", reply);
        } else if (mt == "GeneralShopBuyGoods2Server") {
            ojson reply = {{"code", shopBuyCode}, {"e", ""}, {"shopType", Str(content, "shopType")},
                           {"goodsID", Str(content, "goodsID")}, {"buyNum", content.value("buyNum", 0)}};
            g.unlock();
            Reply("GeneralShopBuyGoods2Client", reply);
        } else if (mt == "RequsetAreadyBindPlatform2Server") {
            ojson list = ojson::array();
            for (const auto& [k, a] : accounts) {
                if (a.userID != currentUser) continue;
                for (const auto& p : Bound(a)) list.push_back(p);
                // Bound already gathers the platforms from all entries with this user id, so going
                // on to a second entry of the same user would list them twice.
                break;
            }
            g.unlock();
            Reply("RequsetAreadyBindPlatform2Client", {{"areadyBindPlatforms", list}});
        } else if (mt == "AccountMergeInfo2Server") {
            const std::string key = Str(content, "loginType") + "|" + Str(content, "typeKey");
            ojson reply = {{"code", 0}, {"e", ""}};
            auto it = accounts.find(key);
            reply["alreadyExistAccount"] = it != accounts.end();
            // The platform account asked about is the one already logged in, so there is nothing
            // to merge.
            if (it != accounts.end() && it->second.userID == currentUser) reply["code"] = 20100;
            reply["mergeAccount"] = it != accounts.end() ? UserJson(it->second, Str(content, "loginType"))
                                                         : UserJson(Account{}, Str(content, "loginType"));
            // Remembered for ConfirmMergeExistAccount2Server, whose own content isn't read for the
            // platform.
            m_pendingMerge = Str(content, "loginType");
            g.unlock();
            Reply("AccountMergeInfo2Client", reply);
        } else if (mt == "ConfirmMergeExistAccount2Server") {
            const std::string platform = m_pendingMerge;
            if (!currentUser.empty() && !platform.empty()) m_bound[currentUser].push_back(platform);
            g.unlock();
            Reply("ConfirmMergeExistAccount2Client", {{"code", platform.empty() ? 20103 : 0}, {"e", ""},
                                                      {"loginType", platform.empty() ? "AccountLogin" : platform}});
        } else if (mt == "RemeedCodeUse2Server") {
            const std::string code = Str(content, "code");
            ojson reply = {{"code", 0}, {"e", ""}, {"rewardDatas", ojson::array()}};
            // Empty, unknown and used codes are told apart in this order. A code added with
            // AddRedeemCode pays its rewards once for the whole server, whichever user sends it,
            // and answers 30004 from then on.
            if (code.empty()) reply["code"] = 30007;
            else if (!redeemCodes.count(code)) reply["code"] = 30000;
            else if (usedRedeemCodes.count(code)) reply["code"] = 30004;
            else {
                usedRedeemCodes.insert(code);
                reply["rewardDatas"] = redeemCodes[code];
            }
            g.unlock();
            Reply("RemeedCodeUse2Client", reply);
        } else if (mt == "SendSMSData2Server") {
            g.unlock();
            Reply("ReplySendSMS2Client", {{"code", 0}, {"e", ""}});
        }
        // AnnouncementConfirm2Server, ClientReport2Server: recorded only.
    }

    // The platforms bound to an account: its own login kinds plus those bound by merges.
    std::vector<std::string> Bound(const Account& a) {
        std::vector<std::string> out;
        for (const auto& [k, other] : accounts)
            if (other.userID == a.userID) out.push_back(k.substr(0, k.find('|')));
        for (const auto& p : m_bound[a.userID])
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        return out;
    }

    std::string m_pendingMerge;
    // Platforms added by confirmed merges, by user id; it may hold duplicates, which Bound filters
    // out.
    std::map<std::string, std::vector<std::string>> m_bound;
};

// The peer is built first because Impl keeps a reference to it, and the callback is set last
// because it uses m_impl.
FwControllerServer::FwControllerServer()
    : m_peer(std::make_unique<FwJsonPeer>()), m_impl(std::make_unique<Impl>(*m_peer)) {
    m_peer->SetOnMessage([this](const nlohmann::json& j) {
        try {
            m_impl->OnMessage(j);
        } catch (const std::exception& e) {
            // A request of the wrong shape is recorded as such and gets no reply.
            std::lock_guard<std::mutex> g(m_impl->lock);
            // Unwinding has already released the lock taken in OnMessage, so it can be taken again
            // here. The request was recorded before the throw, so it shows up twice: under its own
            // type and then as "<malformed>".
            m_impl->received.push_back({"<malformed>", e.what()});
        }
    });
}

FwControllerServer::~FwControllerServer() {
    {
        // Set under the lock so that a delayed thread can't miss it between testing its predicate
        // and going to sleep.
        std::lock_guard<std::mutex> g(m_impl->lock);
        m_impl->stopping = true;
    }
    m_impl->changed.notify_all();
    // Delayed replies first (they send through the peer), then the peer's own thread.
    std::vector<std::thread> delayed;
    {
        std::lock_guard<std::mutex> g(m_impl->lock);
        // The threads are moved out and joined without the lock, since each needs it to return
        // from its wait; joining while holding it would deadlock.
        delayed.swap(m_impl->delayed);
    }
    for (auto& t : delayed)
        if (t.joinable()) t.join();
    // Done explicitly because members are destroyed in reverse order of declaration: m_impl would
    // otherwise go first while the peer could still call into it.
    m_peer.reset();
    for (auto& t : m_impl->delayed)
        if (t.joinable()) t.join();
}

std::vector<FwControllerServer::Received> FwControllerServer::Requests() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->received;
}

std::vector<FwControllerServer::Received> FwControllerServer::RequestsOf(const std::string& mt) const {
    std::vector<Received> out;
    // Filters a copy, so the lock is held only while Requests() makes it.
    for (auto& r : Requests())
        if (r.mt == mt) out.push_back(r);
    return out;
}

// Polls about every millisecond until n requests of this type have arrived. The count runs from
// the server's start, not from this call, so requests that came earlier satisfy it at once. The
// count is tested before the clock, so even a zero bound checks once.
bool FwControllerServer::WaitRequests(const std::string& mt, size_t n, std::chrono::milliseconds bound) const {
    auto end = std::chrono::steady_clock::now() + bound;
    while (RequestsOf(mt).size() < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs one statement under the lock, so a change takes effect between requests and never halfway
// through one. The argument can't contain a comma outside parentheses, as the preprocessor would
// split it.
#define MUSEUM_PEER_SET(stmt)                          \
    do {                                               \
        std::lock_guard<std::mutex> g(m_impl->lock);   \
        stmt;                                          \
    } while (0)

void FwControllerServer::SetLoginCode(int code) { MUSEUM_PEER_SET(m_impl->loginCode = code); }
void FwControllerServer::DropLogins(int n) { MUSEUM_PEER_SET(m_impl->dropLogins = n); }
void FwControllerServer::SetLoginWithoutUser(bool on) { MUSEUM_PEER_SET(m_impl->loginWithoutUser = on); }
void FwControllerServer::SetPrePayCode(int code) { MUSEUM_PEER_SET(m_impl->prepayCode = code); }
void FwControllerServer::SetReceiptCode(const std::string& receipt, int code) {
    MUSEUM_PEER_SET(m_impl->receiptCodes[receipt] = code);
}
// Makes the receipt known, not accepted: its first verification still answers 0 and only the next
// one is a repeat.
void FwControllerServer::AcceptReceipt(const std::string& receipt) { MUSEUM_PEER_SET(m_impl->knownReceipts.insert(receipt)); }
void FwControllerServer::DropVerifications(int n) { MUSEUM_PEER_SET(m_impl->dropVerifications = n); }
void FwControllerServer::SetVerificationDelay(std::chrono::milliseconds d) { MUSEUM_PEER_SET(m_impl->verificationDelay = d); }
void FwControllerServer::ReorderVerifications(int n) { MUSEUM_PEER_SET(m_impl->reorder = n); }
void FwControllerServer::SetRealNameState(const nlohmann::ordered_json& reply) { MUSEUM_PEER_SET(m_impl->realName = reply); }
void FwControllerServer::SetShopBuyCode(int code) { MUSEUM_PEER_SET(m_impl->shopBuyCode = code); }
void FwControllerServer::AddRedeemCode(const std::string& code, const nlohmann::ordered_json& rewards) {
    MUSEUM_PEER_SET(m_impl->redeemCodes[code] = rewards);
}
// Replaces an account with the same loginType and typeKey. A login with that pair then finds it
// and reports newPlayerState false. The caller picks the userID and nextUser doesn't advance, so
// ids of the form u1 can coincide with generated ones.
void FwControllerServer::AddAccount(const Account& account) {
    MUSEUM_PEER_SET(m_impl->accounts[account.loginType + "|" + account.typeKey] = account);
}

#undef MUSEUM_PEER_SET

// Sends at once from the calling thread, past the scripted drops, delays and reordering.
bool FwControllerServer::Send(const std::string& mt, const nlohmann::ordered_json& content) {
    return m_impl->Reply(mt, content);
}

bool FwControllerServer::PushShop(const nlohmann::ordered_json& shopInfo) {
    return Send("UpdateGeneralShopInfo2Client", {{"shopInfo", shopInfo}});
}

bool FwControllerServer::PushShopTable(const std::string& classType, const std::vector<std::string>& rows) {
    nlohmann::ordered_json content = nlohmann::ordered_json::array();
    // Each row is encoded separately and keeps its place, so the array has one Base64 string per
    // row.
    for (const auto& r : rows) content.push_back(Base64(r));
    return Send("GeneralShopTableData2Client", {{"classType", classType}, {"content", content}});
}

bool FwControllerServer::PushShopTableComplete() { return Send("GeneralShopTableDataComplete2Client", nlohmann::ordered_json::object()); }
bool FwControllerServer::PushAnnouncement(const nlohmann::ordered_json& a) { return Send("AnnouncementContent2Client", a); }
bool FwControllerServer::PushLogout() { return Send("UserLogout2Client", nlohmann::ordered_json::object()); }

// Several entries may share a user id; the first in key order is returned, as a copy.
std::optional<FwControllerServer::Account> FwControllerServer::AccountOf(const std::string& userID) const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    for (const auto& [k, a] : m_impl->accounts)
        if (a.userID == userID) return a;
    return std::nullopt;
}

std::vector<std::string> FwControllerServer::MerchantOrders() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->orders;
}

int FwControllerServer::Verifications() const {
    std::lock_guard<std::mutex> g(m_impl->lock);
    return m_impl->verifications;
}

}  // namespace peers
