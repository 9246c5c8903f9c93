#include "netlib/TestBehaviours.h"

#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "netlib/Login.h"
#include "netlib/NetFacades.h"

MUSEUM_REGISTER_TYPE(SimpleNetManager::TestNetworkServer, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(SimpleNetManager::TestNetworkServer, port);
MUSEUM_REGISTER_TYPE(SimpleNetManager::TestNetworkClient, engine::Behaviour);
MUSEUM_REGISTER_FIELDS(SimpleNetManager::TestNetworkClient, port);

namespace SimpleNetManager {

void TestNetworkServer::Awake() {
    NetServer::Start(port);
    NetServer::GetServiceManager().Add<LoginService>();
}

void TestNetworkServer::Update() { NetServer::Update(engine::Time::deltaTime); }

void TestNetworkClient::Start() {
    NetClient::Init(port);
    NetClient::ControllerManager().Add<LoginController>();
    NetClient::DiscoveryServerManager().OnServerDiscover.Add(this, &TestNetworkClient::OnServerDiscover);
}

void TestNetworkClient::Update() {
    NetClient::Update(engine::Time::deltaTime);
    if (engine::Input::GetKeyDown("a") && remoteInfo) NetClient::Start(remoteInfo->GetIPAddress());
    if (engine::Input::GetKeyDown("s"))
        if (auto* login = NetClient::ControllerManager().Get<LoginController>()) login->LoginByAccount(testKey, testPassword);
    if (engine::Input::GetKeyDown("d"))
        if (auto* login = NetClient::ControllerManager().Get<LoginController>()) login->Logout();
}

void TestNetworkClient::OnGUI() {
    engine::GUI::Label({10, 10, 600, 30}, "Remote:" + (remoteInfo ? remoteInfo->ToString() : std::string()));
    bool connected = NetClient::NetManager() && NetClient::NetManager()->IsConnected();
    engine::GUI::Label({10, 45, 600, 30}, std::string("Connect:") + (connected ? "True" : "False"));
}

}  // namespace SimpleNetManager
