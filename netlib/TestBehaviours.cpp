/*
 * Runs a test server and a test client as scene components. Scene values are checked and copied
 * into fields; the server then starts in Awake and the client initialises in Start, and both
 * Update methods hand the frame's delta time to the network facades. The client's key presses
 * depend on earlier steps: connecting needs a server stored by the discovery handler, and the
 * login keys need the controller that Start added.
 */
#include "netlib/TestBehaviours.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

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

namespace {

// A missing key leaves `out` as it was, so the field's default port survives; a bad value throws
// before `out` is written.
void readPort(const nlohmann::json& values, int& out) {
    auto it = values.find("port");
    if (it == values.end()) return;
    // The type test comes first, so get is not reached for a text, and the range is tested on 64
    // bits before narrowing: 65536 and -1 both throw.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 65535)
        throw std::runtime_error("port must be an integer 0..65535");
    out = int(it->get<int64_t>());
}

void readText(const nlohmann::json& values, const char* key, std::string& out) {
    auto it = values.find(key);
    if (it == values.end()) return;
    if (!it->is_string()) throw std::runtime_error(std::string(key) + " must be a text");
    out = it->get<std::string>();
}

}  // namespace

void TestNetworkServer::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) throw std::runtime_error("the values of TestNetworkServer must be an object");
    readPort(values, port);
}

void TestNetworkClient::LoadEditorValues(const nlohmann::json& values) {
    if (!values.is_object()) throw std::runtime_error("the values of TestNetworkClient must be an object");
    readPort(values, port);
    readText(values, "testKey", testKey);
    readText(values, "testPassword", testPassword);
}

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
    // Each discovery event overwrites remoteInfo, so this connects to the server reported last.
    if (engine::Input::GetKeyDown("a") && remoteInfo) NetClient::Start(remoteInfo->GetIPAddress());
    if (engine::Input::GetKeyDown("s"))
        if (auto* login = NetClient::ControllerManager().Get<LoginController>()) login->LoginByAccount(testKey, testPassword);
    if (engine::Input::GetKeyDown("d"))
        if (auto* login = NetClient::ControllerManager().Get<LoginController>()) login->Logout();
}

void TestNetworkClient::OnGUI() {
    engine::GUI::Label({10, 10, 600, 30}, "Remote:" + (remoteInfo ? remoteInfo->ToString() : std::string()));
    // The manager pointer is tested first because the label is drawn even when there is none.
    bool connected = NetClient::NetManager() && NetClient::NetManager()->IsConnected();
    engine::GUI::Label({10, 45, 600, 30}, std::string("Connect:") + (connected ? "True" : "False"));
}

}  // namespace SimpleNetManager
