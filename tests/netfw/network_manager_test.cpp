#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/LogCapture.h"
#include "engine/TypeRegistry.h"
#include "netfw/NetworkManager.h"
#include "ui/NetworkState.h"

TEST(NetworkManager, SendWithoutConnectionLogsNotConnectedBeforeCheckingType) {
    testsupport::LogCapture log;
    const NetworkManager::MessageData cases[] = {
        {{"MT", "Login"}, {"account", "a"}},
        {{"account", "a"}},  // no "MT": the connection is checked first
        nullptr,
    };
    for (const auto& data : cases) {
        log.Clear();
        NetworkManager::SendMessage(data);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"socket 未连接！"}) << data.dump();
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_FALSE(NetworkManager::IsConnect());
}

TEST(NetworkState, ValuesAndNames) {
    EXPECT_EQ(static_cast<int>(NetworkState::Connected), 0);
    EXPECT_EQ(static_cast<int>(NetworkState::Connecting), 1);
    EXPECT_EQ(static_cast<int>(NetworkState::ConnectBreak), 2);
    EXPECT_EQ(static_cast<int>(NetworkState::FaildToConnect), 3);
    EXPECT_EQ(static_cast<int>(NetworkState::NetworkError), 4);
    EXPECT_EQ(engine::TypeRegistry::EnumName(NetworkState::FaildToConnect), "FaildToConnect");
    EXPECT_EQ(engine::TypeRegistry::EnumParse<NetworkState>("ConnectBreak"), NetworkState::ConnectBreak);
}
