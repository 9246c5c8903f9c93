/*
 * Checks the path between raw network messages and typed events. An incoming message names a
 * registered type and carries its fields as JSON text under Content; the controller builds the
 * object and raises events for it, and outgoing objects use the same envelope. Two smaller groups
 * cover the key/value list conversions and GameDataMonitor. GlobalEvent, InputManager,
 * NetworkManager and the monitor's data are shared statics, so listeners that capture locals must
 * be gone before a test ends.
 */
#include <gtest/gtest.h>

#include "NetfwFixture.h"
#include "app/GlobalEvent.h"
#include "engine/TypeRegistry.h"
#include "netfw/GameDataMonitor.h"
#include "netfw/JsonMessageProcessingController.h"
#include "netfw/JsonNetworkService.h"
#include "netfw/MessageClassInterface.h"
#include "netfw/SharedRecords.h"
#include "netfw/ErrorCodeDefine.h"
#include "support/LogCapture.h"
#include "support/peers/FwJsonPeer.h"

// A reply that carries a code, which raises a second event besides its typed one.
struct Reward2Client : CodeMessage<Reward2Client> {
    std::string item;
};
// The registered names are the ones messages use: the type is looked up by its name, and item is
// filled from the JSON key of that name.
MUSEUM_REGISTER_TYPE(Reward2Client, CodeMessageBase);
MUSEUM_REGISTER_FIELDS(Reward2Client, item);

struct Notice2Client : MessageClass<Notice2Client> {
    std::string text;
};
MUSEUM_REGISTER_TYPE(Notice2Client, MessageClassInterface);
MUSEUM_REGISTER_FIELDS(Notice2Client, text);

namespace {
using JsonMessageProcessingControllerTest = nettest::NetfwFixture;
using KeyValueDataTest = nettest::NetfwFixture;
using GameDataMonitorTest = nettest::NetfwFixture;
}  // namespace

TEST_F(JsonMessageProcessingControllerTest, TypedEventThenErrorCodeEvent) {
    std::vector<std::string> order;
    EventHandleT<Reward2Client> typed = EventHandleT<Reward2Client>::Bind(&order, [&](const Reward2Client& r, const ObjectArray&) {
        order.push_back("typed:" + r.item + ":" + std::to_string(r.code));
    });
    EventHandle coded = EventHandle::Bind(&order, [&](const ObjectArray& args) {
        // any_cast needs the exact stored type, so the sender has to pass a pointer to the base
        // class; one to Reward2Client would throw std::bad_any_cast.
        auto m = std::any_cast<std::shared_ptr<CodeMessageBase>>(args.at(0));
        order.push_back("code:" + std::to_string(m->code));
    });
    GlobalEvent::AddTypeEvent<Reward2Client>(typed);
    GlobalEvent::AddEvent(JsonMessageProcessingController::ErrorCodeMessage, coded);
    // Content is JSON inside a JSON string, so it is parsed separately from the envelope.
    JsonMessageProcessingController::MessageReceiveCallBack(
        "Reward2Client", {{"MT", "Reward2Client"}, {"Content", "{\"code\":30004,\"e\":\"used\",\"item\":\"gem\"}"}});
    EXPECT_EQ(order, (std::vector<std::string>{"typed:gem:30004", "code:30004"}));
    GlobalEvent::RemoveTypeEvent<Reward2Client>(typed);
    GlobalEvent::RemoveEvent(JsonMessageProcessingController::ErrorCodeMessage, coded);
    EXPECT_EQ(ErrorCodeDefine::RedeemCode_CantRepeatUse, 30004);
}

TEST_F(JsonMessageProcessingControllerTest, PlainRepliesHeartBeatsAndUnknownTypes) {
    testsupport::LogCapture log;
    std::string got;
    auto h = EventHandleT<Notice2Client>::Bind(&got, [&](const Notice2Client& n, const ObjectArray&) { got = n.text; });
    GlobalEvent::AddTypeEvent<Notice2Client>(h);
    // A heartbeat is accepted without Content, whereas the last Notice2Client message below throws
    // when it is missing.
    JsonMessageProcessingController::MessageReceiveCallBack("HB", {{"MT", "HB"}});
    // There is no MT field here: the type comes from the first argument.
    JsonMessageProcessingController::MessageReceiveCallBack("Notice2Client", {{"Content", "{\"text\":\"开馆\"}"}});
    EXPECT_EQ(got, "开馆");
    JsonMessageProcessingController::MessageReceiveCallBack("Nothing2Client", {{"Content", "{}"}});
    EXPECT_TRUE(log.Contains("No MessgaeType :Nothing2Client"));
    EXPECT_THROW(JsonMessageProcessingController::MessageReceiveCallBack("Notice2Client", {{"MT", "x"}}),
                 std::runtime_error);
    GlobalEvent::RemoveTypeEvent<Notice2Client>(h);
}

TEST_F(JsonMessageProcessingControllerTest, SendsTheEnvelopeContentFirst) {
    peers::FwJsonPeer peer;
    testsupport::LogCapture log;
    NetworkManager::Init<JsonNetworkService>();
    NetworkManager::SetServer("127.0.0.1", peer.port());
    NetworkManager::Connect();
    ASSERT_TRUE(nettest::WaitUntil([] { return NetworkManager::IsConnect(); }));
    ClientReport2Server report;
    report.eventName = "ad_show";
    report.datas = {{"place", "hall"}};
    JsonMessageProcessingController::SendMessage(report);
    ASSERT_TRUE(peer.WaitTexts(1));
    // The whole text is compared, so Content has to come before MT and hold the object as an
    // escaped string, with datas as an array of key/value objects.
    EXPECT_EQ(peer.Texts()[0],
              "{\"Content\":\"{\\\"eventName\\\":\\\"ad_show\\\",\\\"datas\\\":[{\\\"key\\\":\\\"place\\\",\\\"value\\\":\\\"hall\\\"}]}\","
              "\"MT\":\"ClientReport2Server\"}");
    EXPECT_TRUE(log.Contains("SendMessage : MT:ClientReport2Server"));
    // The log names the message type but leaves out its contents.
    EXPECT_FALSE(log.Contains("ad_show"));
    NetworkManager::Dispose();  // before the peer goes
}

TEST_F(KeyValueDataTest, ConversionsBothWays) {
    KeyValueData::Map map;
    map["b"] = "2";
    map["a"] = "1";
    map["c"] = "3";
    // The map keeps insertion order: b comes out first, although a sorted map would start with a.
    // A repeated key throws on the way back instead of overwriting the earlier value.
    auto list = KeyValueData::Dictionary2KeyValueDataList(map);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, "b");
    EXPECT_EQ(KeyValueData::KeyValueDataList2Dictionary(list), map);
    EXPECT_THROW(KeyValueData::KeyValueDataList2Dictionary({{"k", "1"}, {"k", "2"}}), std::invalid_argument);
    EXPECT_TRUE(KeyValueData::Dictionary2KeyValueDataList({}).empty());
}

TEST_F(GameDataMonitorTest, PushReplacesAndRemoveOfUnknownKeyChangesNothing) {
    // GameData is static, so entries left from before would upset the counts.
    GameDataMonitor::GameData.clear();
    GameDataMonitor::PushData("user", std::string("a"), "first");
    // The second push replaces value and description together, and the value may change type, here
    // from string to int.
    GameDataMonitor::PushData("user", 7, "second");
    ASSERT_EQ(GameDataMonitor::GameData.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(GameDataMonitor::GameData["user"].showValue), 7);
    EXPECT_EQ(GameDataMonitor::GameData["user"].description, "second");
    GameDataMonitor::RemoveData("never");
    EXPECT_EQ(GameDataMonitor::GameData.size(), 1u);
    GameDataMonitor::RemoveData("user");
    EXPECT_TRUE(GameDataMonitor::GameData.empty());
}

#include "ui/InputManager.h"
#include "ui/InputNetworkEventProxy.h"
#include "ui/InputNetworkEvents.h"

TEST_F(JsonMessageProcessingControllerTest, ServerRepliesBecomeTypedEventsThroughTheInputBus) {
    peers::FwJsonPeer peer;
    NetworkManager::Init<JsonNetworkService>();
    JsonMessageProcessingController::Init();
    JsonMessageProcessingController::Init();  // still one listener
    std::vector<std::string> order;
    auto onState = InputEventHandle<InputNetworkConnectStatusEvent>::Bind(&order, [&](InputNetworkConnectStatusEvent& e) {
        order.push_back("state:" + std::to_string(int(e.m_status)));
    });
    auto onMessage = InputEventHandle<InputNetworkMessageEvent>::Bind(&peer, [&](InputNetworkMessageEvent& e) {
        order.push_back("msg:" + e.m_MessgaeType);
    });
    // These handles are not removed by hand; the Dispose call at the end unloads the message
    // dispatcher, which the last check confirms.
    InputManager::AddAllEventListener<InputNetworkConnectStatusEvent>(onState);
    InputManager::AddAllEventListener<InputNetworkMessageEvent>(onMessage);
    auto typed = EventHandleT<Notice2Client>::Bind(&order, [&](const Notice2Client& n, const ObjectArray&) {
        order.push_back("typed:" + n.text);
    });
    GlobalEvent::AddTypeEvent<Notice2Client>(typed);

    NetworkManager::SetServer("127.0.0.1", peer.port());
    NetworkManager::Connect();
    ASSERT_TRUE(nettest::WaitUntil([&] { return peer.Connected(); }));
    peer.SendMessage({{"MT", "Notice2Client"}, {"Content", "{\"text\":\"闭馆\"}"}}, 0);
    // The count shows that the message has arrived and is waiting; Update is what hands it to the
    // listeners.
    ASSERT_TRUE(nettest::WaitUntil([] { return NetworkManager::PendingMessages().size() == 1; }));
    EXPECT_TRUE(order.empty());  // nothing before the frame tick
    // The state numbers below are 1 for Connecting and 0 for Connected, reported in that order.
    NetworkManager::Update();
    // The message first (the controller's listener, then the test's), then the states.
    EXPECT_EQ(order, (std::vector<std::string>{"typed:闭馆", "msg:Notice2Client", "state:1", "state:0"}));
    GlobalEvent::RemoveTypeEvent<Notice2Client>(typed);
    NetworkManager::Dispose();
    EXPECT_EQ(InputManager::s_dispatcher.count("InputNetworkMessageEvent"), 0u);  // unloaded
}
