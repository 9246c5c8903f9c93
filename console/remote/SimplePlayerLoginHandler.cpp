/*
 * Decides each login in LoginLogic: the attempt is first charged to the peer address, then
 * compared with the settings, and ends as a new Player with a random GUID or as a refusal.
 * Refusals are counted per session, and the one that reaches the limit queues the session for
 * closing. Nothing is closed on the spot: Update does that, so it has to be called regularly, and
 * it also trims both counting maps.
 */
#include "console/remote/SimplePlayerLoginHandler.h"

#include <openssl/rand.h>

#include <cstdio>

#include "console/remote/ConsoleSettingData.h"
#include "engine/Log.h"
#include "netlib/Session.h"

namespace RemoteConsole {

namespace {

// A random GUID in its 36-character lowercase hyphenated form.
std::string newGuid() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no random bytes");
    // Marks the bytes as a version 4 UUID: the high nibble of byte 6 becomes 4 and the top two
    // bits of byte 8 become 10, so 0xff turns into 0x4f and 0xbf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

constexpr auto c_closeGrace = std::chrono::milliseconds(200);

}  // namespace

SimplePlayerLoginHandler::SimplePlayerLoginHandler(
    std::function<std::string(const SimpleNetCore::Session&)> addressOf,
    std::function<void(const SimpleNetCore::Session&)> close)
    : m_addressOf(std::move(addressOf)), m_close(std::move(close)) {}

void SimplePlayerLoginHandler::PruneAttempts(std::deque<Clock::time_point>& times, Clock::time_point now) {
    // Times are pushed in order, oldest first, so the scan stops at the first one still inside the
    // window. An attempt exactly 60 seconds old no longer counts.
    const auto window = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(c_windowSeconds));
    while (!times.empty() && now - times.front() >= window) times.pop_front();
}

bool SimplePlayerLoginHandler::RateLimited(const std::string& address, Clock::time_point now) {
    auto& times = m_attempts[address];
    PruneAttempts(times, now);
    // An attempt refused here is not recorded, so it does not prolong the block: with ten times
    // held, the next is admitted once the oldest is 60 seconds old.
    if (static_cast<int>(times.size()) >= c_maxAttemptsPerWindow) return true;
    times.push_back(now);
    return false;
}

uint32_t SimplePlayerLoginHandler::LoginLogic(const SimpleNetManager::Login2Server& msg,
                                              const std::shared_ptr<SimpleNetCore::Session>& session,
                                              std::shared_ptr<SimpleNetManager::Player>& player) {
    player.reset();
    if (!session) return c_refused;
    const auto now = Clock::now();
    const std::string address = m_addressOf ? m_addressOf(*session) : std::string();
    // Comes before the credential check, so a correct login also uses up one of the address's
    // attempts and is refused while the address is at its limit.
    if (RateLimited(address, now)) {
        engine::Debug::LogWarning("Console login refused: too many attempts from " + address);
        return Refuse(session, now);
    }
    const auto settings = ConsoleSettingData::GetCofig();
    // Settings without credentials accept nobody.
    if (settings && !settings->loginKey.empty() && !settings->loginPassword.empty() &&
        msg.key == settings->loginKey && msg.password == settings->loginPassword) {
        player = std::make_shared<SimpleNetManager::Player>(session);
        player->playerID = newGuid();
        m_refusals.erase(session.get());
        return 0;
    }
    return Refuse(session, now);
}

uint32_t SimplePlayerLoginHandler::Refuse(const std::shared_ptr<SimpleNetCore::Session>& session,
                                          Clock::time_point now) {
    auto& entry = m_refusals[session.get()];
    // Another session at a freed address starts its own count.
    if (entry.first.lock() != session) entry = {session, 0};
    if (++entry.second >= c_maxRefusals) {
        engine::Debug::LogWarning("Console login refused " + std::to_string(c_maxRefusals) + " times: closing " +
                                  session->ToString());
        // Leaves `entry` dangling, so nothing after this may use it.
        m_refusals.erase(session.get());
        m_toClose.emplace_back(session, now + c_closeGrace);
    }
    return c_refused;
}

void SimplePlayerLoginHandler::Update() {
    const auto now = Clock::now();
    for (auto it = m_toClose.begin(); it != m_toClose.end();) {
        if (it->second > now) {
            ++it;
            continue;
        }
        // A session that ended during the grace delay fails to lock and is just dropped from the
        // list.
        if (auto s = it->first.lock(); s && m_close) m_close(*s);
        it = m_toClose.erase(it);
    }
    // Counts of sessions that are gone.
    std::erase_if(m_refusals, [](const auto& e) { return e.second.first.expired(); });
    for (auto it = m_attempts.begin(); it != m_attempts.end();) {
        PruneAttempts(it->second, now);
        it = it->second.empty() ? m_attempts.erase(it) : std::next(it);
    }
}

}  // namespace RemoteConsole
