/*
 * Gives tests a real client and server joined over loopback TCP and advanced by hand. EndpointPair
 * configures and starts both managers, Connect opens the link, and WaitFor alternates a work step
 * with a check until a deadline. A wait on a pair needs Pump in its step, since that is where both
 * managers get their Update calls.
 */
#pragma once
// Helpers of the netlib tests: a test message, endpoint pairs on loopback and
// bounded waits on real sockets.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Log.h"
#include "netlib/MessageDispatcher.h"
#include "netlib/NetCustomSerializer.h"
#include "netlib/NetDataReader.h"
#include "netlib/NetDataWriter.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/TcpFrameTransport.h"

namespace nettest {

struct ChatMsg : SimpleNetCore::INetSerializable {
    std::string text;
    int32_t number = 0;
    // Deserialize must read the fields in the order written here, text and then number, as each
    // read starts where the previous one ended.
    void Serialize(SimpleNetCore::NetDataWriter& w) const override {
        w.Put(text);
        w.Put(number);
    }
    void Deserialize(SimpleNetCore::NetDataReader& r) override {
        text = r.GetString();
        number = r.GetInt();
    }
};

// Pumps `step` until `done` holds or `seconds` pass; true when done.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        step();
        engine::Debug::DrainMainThreadQueue();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last round after the deadline catches a condition met during the final sleep. With zero
    // seconds the step still runs once.
    step();
    engine::Debug::DrainMainThreadQueue();
    return done();
}

// Tests fill this by position, so Options{true, true} means gzip and rc4; reordering the fields
// would silently change them.
struct Options {
    bool gzip = false;
    bool rc4 = false;
    bool statistics = false;
    bool multithreading = true;
    bool reconnect = false;
    bool ping = false;
};

// A client and a server endpoint of the default configurations on 127.0.0.1.
struct EndpointPair {
    explicit EndpointPair(Options o = {}) : options(o) {
        serverDispatcher = std::make_shared<SimpleNetManager::MessageDispatcher>(true);
        clientDispatcher = std::make_shared<SimpleNetManager::MessageDispatcher>(false);
        StartServer(0);
        auto cc = SimpleNetCore::ClientConfiguration::NewDefaultConfiguration(
            std::make_shared<SimpleNetCore::TcpFrameTransport>(false),
            std::make_shared<SimpleNetCore::NetCustomSerializer>(), clientDispatcher);
        // Compression and encryption are set on both ends from the same options so that they
        // match. Threading, reconnect and ping apply to the client only.
        if (o.gzip) cc->SetMsgCompress("gzip");
        if (o.rc4) cc->SetIsEncryption(true);
        if (o.statistics) cc->SetUseStatistics(true);
        if (!o.multithreading) cc->DisableMultithreading();
        cc->EnableReconnect(o.reconnect);
        cc->EnablePing(o.ping);
        client = std::make_unique<SimpleNetCore::NetworkClientManager>(cc);
        client->Start();
    }
    ~EndpointPair() {
        // The client stops first, so it does not see the server disappear and try to reconnect.
        if (client) client->Stop();
        if (server) server->Stop();
    }
    // Can be called again to replace the server: the dispatcher is shared, so its registered
    // handlers carry over. Port 0 takes any free port, and the real one is read back into port for
    // Connect.
    void StartServer(int p) {
        auto sc = SimpleNetCore::ServerConfiguration::NewDefaultConfiguration(
            std::make_shared<SimpleNetCore::TcpFrameTransport>(true),
            std::make_shared<SimpleNetCore::NetCustomSerializer>(), serverDispatcher);
        if (options.gzip) sc->SetMsgCompress("gzip");
        if (options.rc4) sc->EnableEncryption();
        if (options.statistics) sc->SetUseStatistics(true);
        server = std::make_unique<SimpleNetCore::NetworkServerManager>(sc);
        server->OnPeerConnected.Add(this, [this](std::shared_ptr<SimpleNetCore::Session> s) { serverSession = s; });
        server->Start(p);
        port = server->Transport()->LocalPort();
    }
    void Pump() {
        // Every pump adds 16 ms of frame time while WaitFor sleeps about 1 ms, so timers driven by
        // Update can run ahead of the clock.
        if (server) server->Update(0.016f);
        if (client) client->Update(0.016f);
    }
    bool Connect() {
        if (!client->Connect("127.0.0.1", port)) return false;
        // Both ends are awaited because the client can be connected before the server has
        // announced its session. serverSession keeps the latest session and is not cleared on a
        // disconnect.
        return WaitFor([&] { return client->IsConnected() && serverSession != nullptr; }, [&] { Pump(); });
    }

    Options options;
    std::shared_ptr<SimpleNetManager::MessageDispatcher> serverDispatcher, clientDispatcher;
    std::unique_ptr<SimpleNetCore::NetworkServerManager> server;
    std::unique_ptr<SimpleNetCore::NetworkClientManager> client;
    std::shared_ptr<SimpleNetCore::Session> serverSession;
    int port = 0;
};

}  // namespace nettest
