#pragma once
// Two scene components for trying the library by hand: a test server with
// the login service, and a test client that discovers a server, connects on
// A, logs in on S and out on D, and shows its state. Both take their fields
// from the scene's values. Main thread.

#include <optional>
#include <string>

#include "engine/Object.h"
#include "netlib/Discovery.h"

namespace SimpleNetManager {

class TestNetworkServer : public engine::Behaviour {
public:
    static constexpr int DefaultPort = 9132;
    int port = DefaultPort;
    // "port" (an integer 0..65535).
    void LoadEditorValues(const nlohmann::json& values) override;
    void Awake() override;
    void Update() override;
    void OnPeerConnected(int64_t) {}
    void OnPeerDisconnected(int64_t, int) {}
    void OnNetworkError(const std::string&, int) {}
};

class TestNetworkClient : public engine::Behaviour {
public:
    static constexpr const char* DefaultTestKey = "100001";
    static constexpr const char* DefaultTestPassword = "123456";
    int port = TestNetworkServer::DefaultPort;
    // The credential S logs in with; scene values "testKey" and "testPassword".
    std::string testKey = DefaultTestKey;
    std::string testPassword = DefaultTestPassword;
    std::optional<RemoteTagetInfo> remoteInfo;

    // "port" (an integer 0..65535), "testKey", "testPassword" (texts).
    void LoadEditorValues(const nlohmann::json& values) override;
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    void OnServerDiscover(const RemoteTagetInfo& info) { remoteInfo = info; }
};

}  // namespace SimpleNetManager
