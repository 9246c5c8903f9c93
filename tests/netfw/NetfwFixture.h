#pragma once
// The framework networking tests' fixture: before and after each test the
// network facade is disposed, no encryption is configured and heartbeat
// loops start no threads (tests tick them by hand). A test's own fixture
// derives from it and adds only what it needs (a peer, a transport, a clock).

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "NetTestUtil.h"
#include "netfw/EncryptionService.h"
#include "netfw/HeartBeatLoop.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/MsgCompressBase.h"
#include "netfw/NetworkManager.h"
#include "netfw/SocketService.h"
#include "support/peers/FwJsonPeer.h"

namespace nettest {

class NetfwFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HeartBeatLoop::s_startThreads = false;
        EncryptionService::ResetForTests();
        NetworkManager::Dispose();
    }
    void TearDown() override {
        NetworkManager::Dispose();
        EncryptionService::ResetForTests();
        HeartBeatLoop::s_startThreads = true;
    }

    // The facade over TCP with the JSON layer, connected to the peer; both
    // ends have seen the connection.
    static void ConnectJson(const peers::FwJsonPeer& peer, std::shared_ptr<MsgCompressBase> compress = nullptr) {
        NetworkManager::Init<JsonNetworkService, SocketService>(std::move(compress), ProtocolType::Tcp);
        NetworkManager::SetServer("127.0.0.1", peer.port());
        NetworkManager::Connect();
        ASSERT_TRUE(WaitUntil([] { return NetworkManager::IsConnect(); }));
        ASSERT_TRUE(WaitUntil([&] { return peer.Connected(); }));
    }
};

}  // namespace nettest
