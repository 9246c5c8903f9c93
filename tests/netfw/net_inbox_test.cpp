/*
 * Tests NetInbox, which holds network messages and connection states in two bounded lists until
 * Drain passes them to the InputManager listeners. Pushing may happen on a socket thread while the
 * main thread drains. The first tests look at the lists directly; the last one runs both threads
 * at once.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"

#include <string>
#include <thread>
#include <vector>

#include "netfw/NetInbox.h"
#include "support/LogCapture.h"
#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputNetworkEvents.h"

namespace {

// The number goes into both the code and the data, so a listener can tell the messages apart.
NetWorkMessage Message(std::string type, int i = 0) { return NetWorkMessage{std::move(type), i, {{"i", i}}}; }

}  // namespace

namespace {
using NetInboxTest = nettest::NetfwFixture;
}  // namespace

TEST_F(NetInboxTest, MessagesAndStatesAreBoundedAtTheCapAndOnlyADroppedMessageWarns) {
    testsupport::LogCapture log;
    NetInbox inbox("Owner");
    // Pushes one less than the cap into each list, so the next push of each kind fills it exactly
    // and still logs nothing.
    for (std::size_t i = 0; i + 1 < NetInbox::c_maxPending; ++i) {
        inbox.PushMessage(Message("M"));
        inbox.PushState(NetworkState::Connecting);
    }
    inbox.PushMessage(Message("Last"));  // fills the cap
    inbox.PushState(NetworkState::Connected);
    EXPECT_TRUE(log.lines().empty());
    inbox.PushMessage(Message("Over1"));
    inbox.PushMessage(Message("Over2"));
    // A full list refuses new entries and keeps the old ones. This lost state leaves no warning,
    // so the log holds just the two messages.
    inbox.PushState(NetworkState::ConnectBreak);
    EXPECT_EQ(log.Of(engine::LogType::Warning),
              (std::vector<std::string>{"Owner: too many waiting messages, dropped Over1",
                                        "Owner: too many waiting messages, dropped Over2"}));
    const auto messages = inbox.PendingMessages();
    const auto states = inbox.PendingStates();
    ASSERT_EQ(messages.size(), NetInbox::c_maxPending);
    ASSERT_EQ(states.size(), NetInbox::c_maxPending);
    EXPECT_EQ(messages.back().m_MessageType, "Last");  // the first ones stay
    EXPECT_EQ(states.back(), NetworkState::Connected);
    inbox.Clear();
    EXPECT_TRUE(inbox.PendingMessages().empty());
    EXPECT_TRUE(inbox.PendingStates().empty());
}

TEST_F(NetInboxTest, AMessageWithoutATypeIsRefused) {
    testsupport::LogCapture log;
    NetInbox inbox("Owner");
    inbox.PushMessage(Message(""));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"ReceviceMeaasge m_MessageType is null !"});
    EXPECT_TRUE(inbox.PendingMessages().empty());
}

// A socket thread pushes while the main thread drains: every message and
// state arrives once, messages in order.
TEST_F(NetInboxTest, ASocketThreadPushesWhileTheMainThreadDrains) {
    // The drain loop ends when this many of each kind have arrived, so an entry dropped at the cap
    // would keep it running forever.
    constexpr int kCount = 2000;
    InputManager::LoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::LoadDispatcher<InputNetworkMessageEvent>();
    std::vector<int> seen;
    int states = 0;
    // Listeners run inside Drain on the main thread, so seen and states need no lock; the socket
    // thread touches just the inbox.
    auto onMessage = InputEventHandle<InputNetworkMessageEvent>::Bind(&seen, [&](InputNetworkMessageEvent& e) {
        seen.push_back(e.Data()["i"].get<int>());
    });
    auto onState = InputEventHandle<InputNetworkConnectStatusEvent>::Bind(&states, [&](InputNetworkConnectStatusEvent&) {
        ++states;
    });
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(onMessage);
    InputManager::AddAllEventListener<InputNetworkConnectStatusEvent>(onState);
    {
        NetInbox inbox("Owner");
        std::thread socket([&] {
            for (int i = 0; i < kCount; ++i) {
                inbox.PushMessage(Message("M", i));
                inbox.PushState(NetworkState::Connected);
            }
        });
        while (static_cast<int>(seen.size()) < kCount || states < kCount) inbox.Drain();
        // The thread uses inbox by reference, so it must finish before the scope closes. The last
        // Drain then brings out anything queued twice, which the counts would show.
        socket.join();
        inbox.Drain();
    }
    InputManager::RemoveAllEventListener<InputNetworkMessageEvent>(onMessage);
    InputManager::RemoveAllEventListener<InputNetworkConnectStatusEvent>(onState);
    InputManager::UnLoadDispatcher<InputNetworkConnectStatusEvent>();
    InputManager::UnLoadDispatcher<InputNetworkMessageEvent>();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_EQ(states, kCount);
}
