/*
 * Connects a client and a server in one process, once for each set of stack options. The client
 * sends twenty numbered messages, the server's handler records each one and answers with a
 * prefixed copy, and the client's handler records the answers. Both lists then have to match the
 * sending order, non-ASCII text included.
 */
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "NetTestUtil.h"
#include "netlib/NetDebug.h"

using namespace SimpleNetCore;
using nettest::ChatMsg;
using nettest::EndpointPair;

namespace {

// Declared first in the test, so it is destroyed last and the pair still logs through the engine
// while it is torn down, even when an ASSERT returns early.
struct EngineLog {
    EngineLog() { NetDebug::UseEngineLog(); }
    ~EngineLog() { NetDebug::UseDefaults(); }
};

class EndpointTest : public ::testing::TestWithParam<nettest::Options> {};

TEST_P(EndpointTest, MessagesTravelBothWaysInOrder) {
    EngineLog log;
    EndpointPair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    std::vector<std::string> atServer, atClient;
    pair.serverDispatcher->Players()->AddPlayer([&] {
        auto p = std::make_shared<SimpleNetManager::Player>(pair.serverSession);
        p->playerID = "p1";
        return p;
    }());
    pair.serverDispatcher->RegisterMsgEvent<ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &atServer, [&](const NetMessageData& d) {
            auto m = d.GetMessage<ChatMsg>();
            atServer.push_back(m.text + std::to_string(m.number));
            ChatMsg echo;
            echo.text = "re:" + m.text;
            echo.number = m.number;
            pair.server->Send(d.session, echo);
        }));
    pair.clientDispatcher->RegisterMsgEvent<ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &atClient, [&](const NetMessageData& d) {
            auto m = d.GetMessage<ChatMsg>();
            atClient.push_back(m.text + std::to_string(m.number));
        }));
    for (int i = 0; i < 20; ++i) {
        ChatMsg m;
        m.text = "hello 博物馆 ";
        m.number = i;
        ASSERT_TRUE(pair.client->Send(m));
    }
    // The server records a message before it echoes it, so twenty answers at the client mean
    // atServer holds twenty entries too and the indexing below stays in range.
    ASSERT_TRUE(nettest::WaitFor([&] { return atClient.size() == 20; }, [&] { pair.Pump(); }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(atServer[size_t(i)], "hello 博物馆 " + std::to_string(i));
        EXPECT_EQ(atClient[size_t(i)], "re:hello 博物馆 " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, EndpointTest,
                         ::testing::Values(nettest::Options{}, nettest::Options{true, false},
                                           nettest::Options{true, true}, nettest::Options{false, true, true},
                                           nettest::Options{true, true, false, false}));

}  // namespace
