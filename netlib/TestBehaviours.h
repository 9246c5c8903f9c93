#pragma once
// Two scene components for trying the library by hand: a test server with
// the login service, and a test client that discovers a server, connects on
// A, logs in on S and out on D, and shows its state. Main thread.

#include <optional>
#include <string>

#include "engine/Object.h"
#include "netlib/Discovery.h"

namespace SimpleNetManager {

class TestNetworkServer : public engine::Behaviour {
public:
    int port = 9132;
    void Awake() override;
    void Update() override;
    void OnPeerConnected(int64_t) {}
    void OnPeerDisconnected(int64_t, int) {}
    void OnNetworkError(const std::string&, int) {}
};

class TestNetworkClient : public engine::Behaviour {
public:
    int port = 9132;
    // The test credential: six decimal digits each.
    std::string testKey = "100001";
    std::string testPassword = "123456";
    std::optional<RemoteTagetInfo> remoteInfo;

    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    void OnServerDiscover(const RemoteTagetInfo& info) { remoteInfo = info; }
};

}  // namespace SimpleNetManager
