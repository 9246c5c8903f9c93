/*
 * Sends through NetworkManager while no connection is open and checks that the message data, even
 * null, makes no difference to the one error logged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "NetfwFixture.h"
#include "support/LogCapture.h"
#include "netfw/NetworkManager.h"

namespace {
using NetworkManagerTest = nettest::NetfwFixture;
}  // namespace

TEST_F(NetworkManagerTest, SendWithoutConnectionLogsNotConnectedBeforeCheckingType) {
    testsupport::LogCapture log;
    const NetworkManager::MessageData cases[] = {
        {{"MT", "Login"}, {"account", "a"}},
        {{"account", "a"}},  // no "MT": the connection is checked first
        nullptr,
    };
    for (const auto& data : cases) {
        // Without this the second case would find two errors in the log and fail.
        log.Clear();
        NetworkManager::SendMessage(data);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"socket 未连接！"}) << data.dump();
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_FALSE(NetworkManager::IsConnect());
}
