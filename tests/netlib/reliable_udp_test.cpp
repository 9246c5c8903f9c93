/*
 * Runs a server and a client ReliableUdpTransport over loopback in one process, first on their own
 * and then beneath the network managers. Received events reach the tests only through the step
 * given to nettest::WaitFor, which drains both transports or updates both managers. The first two
 * tests gather events in Events and check them by index and count, so arrival order is part of
 * what they assert. The last sends numbered messages through the dispatchers and checks the
 * echoes.
 */
#include <gtest/gtest.h>

#include "NetTestUtil.h"
#include "netlib/ReliableUdpTransport.h"

using namespace SimpleNetCore;

namespace {

struct Events {
    std::vector<TransportEventData> server, client;
};

// Empties both transports, since Receive hands out one event per call and returns false when none
// is left. Events accumulate over the whole test, so an index keeps its meaning across several
// waits.
void PollBoth(ReliableUdpTransport& s, ReliableUdpTransport& c, Events& ev) {
    TransportEventData e;
    while (s.Receive(e)) ev.server.push_back(e);
    while (c.Receive(e)) ev.client.push_back(e);
}

TEST(ReliableUdpTransport, ConnectsWithTheKeyCarriesDataAndDisconnects) {
    ReliableUdpTransport server(true), client(false);
    ASSERT_TRUE(server.Start(0));
    ASSERT_TRUE(client.Start(0));
    TransportEventData e;
    // The preset id shows that an empty Receive also resets the event: 3 must become 0.
    e.connectionId = 3;
    EXPECT_FALSE(client.Receive(e));
    EXPECT_EQ(e.connectionId, 0);
    Events ev;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
    ASSERT_TRUE(nettest::WaitFor([&] { return !ev.server.empty() && !ev.client.empty(); },
                                 [&] { PollBoth(server, client, ev); }));
    EXPECT_EQ(ev.server[0].type, ENetworkEvent::ConnectEvent);
    EXPECT_EQ(ev.client[0].type, ENetworkEvent::ConnectEvent);
    // Each end has its own id for the connection, so client calls use cid and server calls use
    // sid.
    int64_t sid = ev.server[0].connectionId, cid = ev.client[0].connectionId;
    std::vector<uint8_t> msg = {0, 0, 0, 0, 0, 7};
    ASSERT_TRUE(client.Send(cid, msg));
    ASSERT_TRUE(nettest::WaitFor([&] { return ev.server.size() == 2; }, [&] { PollBoth(server, client, ev); }));
    EXPECT_EQ(ev.server[1].type, ENetworkEvent::DataEvent);
    EXPECT_EQ(ev.server[1].data, msg);
    ASSERT_TRUE(client.Disconnect(cid, EDisconnectReason::DisconnectPeerCalled));
    // Counts run from the start of the test: the server holds connect, data and disconnect, while
    // the client, which was sent no data, holds two events.
    ASSERT_TRUE(nettest::WaitFor([&] { return ev.server.size() == 3 && ev.client.size() == 2; },
                                 [&] { PollBoth(server, client, ev); }));
    EXPECT_EQ(ev.server[2].type, ENetworkEvent::DisconnectEvent);
    EXPECT_EQ(ev.client[1].disconnectInfo.Reason, EDisconnectReason::DisconnectPeerCalled);
    EXPECT_FALSE(server.Send(sid, msg));
    EXPECT_FALSE(client.Send(cid, msg));
}

TEST(ReliableUdpTransport, AnotherConnectKeyNeverConnectsOnTheServer) {
    ReliableUdpTransport server(true), client(false);
    client.SetConnectKey("OtherKy");
    ASSERT_TRUE(server.Start(0));
    ASSERT_TRUE(client.Start(0));
    Events ev;
    // Connect returns true even with the wrong key, because it reports only that the attempt
    // began.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
    // Bounded: the refusal shows as the client's disconnect; the server never connects.
    nettest::WaitFor([&] {
        for (const auto& c : ev.client)
            if (c.type == ENetworkEvent::DisconnectEvent) return true;
        return false;
    }, [&] { PollBoth(server, client, ev); }, 3);
    EXPECT_TRUE(ev.server.empty());
}

}  // namespace

namespace {

TEST(ReliableUdpTransport, CarriesTheEndpointStackWithGzipAndRc4) {
    auto sd = std::make_shared<SimpleNetManager::MessageDispatcher>(false);
    auto scfg = ServerConfiguration::NewDefaultConfiguration(std::make_shared<ReliableUdpTransport>(true),
                                                             std::make_shared<NetCustomSerializer>(), sd);
    scfg->SetMsgCompress("gzip").EnableEncryption();
    NetworkServerManager server(scfg);
    server.Start(0);
    auto cd = std::make_shared<SimpleNetManager::MessageDispatcher>(false);
    auto ccfg = ClientConfiguration::NewDefaultConfiguration(std::make_shared<ReliableUdpTransport>(false),
                                                             std::make_shared<NetCustomSerializer>(), cd);
    ccfg->SetMsgCompress("gzip");
    ccfg->SetIsEncryption(true);
    NetworkClientManager client(ccfg);
    client.Start();
    std::vector<int32_t> echoes;
    sd->RegisterMsgEvent<nettest::ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(&server, [&](const NetMessageData& d) {
        auto m = d.GetMessage<nettest::ChatMsg>();
        // Adding one distinguishes a reply from the message sent: 30 comes back as 31.
        m.number += 1;
        server.Send(d.session, m);
    }));
    cd->RegisterMsgEvent<nettest::ChatMsg>(SimpleNetManager::MessageHandlerDelegate::Bind(
        &echoes, [&](const NetMessageData& d) { echoes.push_back(d.GetMessage<nettest::ChatMsg>().number); }));
    // Both managers must be updated, because an echo needs the server's handler to run before the
    // client's can.
    auto pump = [&] {
        server.Update(0.016f);
        client.Update(0.016f);
    };
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Transport()->LocalPort()));
    ASSERT_TRUE(nettest::WaitFor([&] { return client.IsConnected(); }, pump));
    for (int i = 0; i < 10; ++i) {
        nettest::ChatMsg m;
        m.text = std::string(300, 'x');
        m.number = i * 10;
        ASSERT_TRUE(client.Send(m));
    }
    ASSERT_TRUE(nettest::WaitFor([&] { return echoes.size() == 10; }, pump));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(echoes[size_t(i)], i * 10 + 1);
    client.Stop();
    server.Stop();
}

}  // namespace
