#pragma once
// The console's login check: the key and the password digest must equal the
// settings' exactly. Each address may try at most c_maxAttemptsPerWindow
// logins per c_windowSeconds. A session refused three times, for any reason
// (the rate limit included), is closed shortly after its last refusal reached
// it. Main thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netlib/Login.h"

namespace RemoteConsole {

class SimplePlayerLoginHandler : public SimpleNetManager::PlayerLoginHandlerBase {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr uint32_t c_refused = 102;
    static constexpr int c_maxRefusals = 3;
    static constexpr int c_maxAttemptsPerWindow = 10;
    static constexpr double c_windowSeconds = 60;

    // `addressOf` gives a session's peer address (for the rate limit);
    // `close` closes a session.
    SimplePlayerLoginHandler(std::function<std::string(const SimpleNetCore::Session&)> addressOf,
                             std::function<void(const SimpleNetCore::Session&)> close);

    uint32_t LoginLogic(const SimpleNetManager::Login2Server& msg,
                        const std::shared_ptr<SimpleNetCore::Session>& session,
                        std::shared_ptr<SimpleNetManager::Player>& player) override;

    // Closes the sessions whose third refusal is older than the grace delay
    // and forgets the counts of sessions that are gone.
    void Update();

private:
    bool RateLimited(const std::string& address, Clock::time_point now);
    static void PruneAttempts(std::deque<Clock::time_point>& times, Clock::time_point now);
    uint32_t Refuse(const std::shared_ptr<SimpleNetCore::Session>& session, Clock::time_point now);

    std::function<std::string(const SimpleNetCore::Session&)> m_addressOf;
    std::function<void(const SimpleNetCore::Session&)> m_close;
    std::map<const SimpleNetCore::Session*, std::pair<std::weak_ptr<SimpleNetCore::Session>, int>> m_refusals;
    std::map<std::string, std::deque<Clock::time_point>> m_attempts;
    std::vector<std::pair<std::weak_ptr<SimpleNetCore::Session>, Clock::time_point>> m_toClose;
};

}  // namespace RemoteConsole
