/*
 * Owns the console server's life: a single persistent component starts it, pumps it each frame and
 * stops it on quit. Awake and outside callers both go through ConsoleStart, which makes sure the
 * component exists, refuses Release mode and lets StartServer open the listener, then discovery,
 * then the login handler. The instance, the started flag, the handler and the discovery port are
 * shared state that a failed start must leave reusable.
 */
#include "console/remote/ConsoleServerStarter.h"

#include <stdexcept>

#include "app/ApplicationManager.h"
#include "console/remote/ConsoleBootManager.h"
#include "console/remote/ConsoleSettingData.h"
#include "console/remote/ServerVersionInfo.h"
#include "console/remote/SimplePlayerLoginHandler.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "netlib/Discovery.h"
#include "netlib/Login.h"
#include "netlib/NetFacades.h"
#include "netlib/ReflectJsonUtils.h"
#include "netlib/TcpFrameTransport.h"

MUSEUM_REGISTER_TYPE(RemoteConsole::ConsoleServerStarter, engine::Behaviour);

namespace RemoteConsole {

using SimpleNetManager::NetServer;

namespace {

// Looked up on each call instead of being stored, so the login callbacks below hold no pointer to
// a transport that has since been replaced. Null when there is no manager or the transport is of
// another kind.
SimpleNetCore::TcpFrameTransport* serverTransport() {
    auto* m = NetServer::NetManager();
    return m ? dynamic_cast<SimpleNetCore::TcpFrameTransport*>(m->Transport().get()) : nullptr;
}

}  // namespace

void ConsoleServerStarter::Init() {
    if (!Instance.get()) {
        auto* go = engine::GameObject::Create("[ConsoleServer]");
        auto* starter = go->AddComponent<ConsoleServerStarter>();
        // AddComponent may already have run Awake, which sets Instance itself; assign only if it
        // is still empty.
        if (!Instance.get()) Instance = starter;
    }
    ConsoleServerStarter* s = Instance.get();
    if (s && !s->isInit) {
        s->isInit = true;
        engine::GameObject::DontDestroyOnLoad(s->gameObject());
    }
}

void ConsoleServerStarter::Awake() {
    if (isInit) return;
    // A second starter in the scene removes its whole game object and leaves the first in charge.
    if (Instance.get() && Instance.get() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    // Must precede Init, which would otherwise see no instance and create another object.
    Instance = this;
    Init();
    ConsoleStart();
}

// True only when this very call started the server. False covers a failure as well as a server
// already running, so it does not by itself mean an error.
bool ConsoleServerStarter::ConsoleStart() {
    Init();
    if (isStart) return false;
    if (ApplicationManager::GetAppMode() == AppMode::Release) {
        engine::Debug::LogWarning("Console not started: the console runs only in the Developing and QA modes");
        return false;
    }
    if (!StartServer()) return false;
    // Set only after success, so a failed start can be tried again.
    isStart = true;
    return true;
}

bool ConsoleServerStarter::StartServer() {
    auto info = SimpleNetManager::RemoteDeviceInfo::GetLocalDeviceInfo();
    info.otherData["ServerVersion"] = ServerVersionInfo::Version;
    info.otherData["MinClientVersion"] = ServerVersionInfo::MinClientVersion;
    const auto settings = ConsoleSettingData::GetCofig();
    if (!settings) {
        engine::Debug::LogError("Console not started: " + ConsoleSettingData::LoadError());
        return false;
    }
    SimpleNetManager::LoginService* login = nullptr;
    try {
        const std::string json = SimpleNetManager::ReflectJsonUtils::ToJson(info);
        const bool listening = NetServer::Start(settings->netPort, settings->bindAddress);
        // Discovery announces the port the transport reports, not the configured one, so the
        // listener has to be up first. Port 0 means there is no transport.
        const int port = Port();
        if (!listening || port == 0)
            throw std::runtime_error("cannot listen on " + settings->bindAddress + ":" +
                                     std::to_string(settings->netPort));
        s_discoveryPort = NetServer::DiscoverServer().Start(port, json, settings->bindAddress).LocalPort();
        login = NetServer::GetServiceManager().Get<SimpleNetManager::LoginService>();
        if (!login) throw std::runtime_error("no login service");
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Console start failed: ") + e.what());
        // Undoes whatever part had started, such as a listener whose discovery then failed.
        NetServer::Stop();
        s_discoveryPort = 0;
        return false;
    }
    // Kept in a static as well as in the login service, because Update has to tick it. Without a
    // TCP transport the address is empty and the disconnect does nothing.
    s_loginHandler = std::make_shared<SimplePlayerLoginHandler>(
        [](const SimpleNetCore::Session& s) {
            auto* t = serverTransport();
            return t ? t->GetClientAddress(s.ConnectionId()) : std::string();
        },
        [](const SimpleNetCore::Session& s) {
            if (auto* t = serverTransport())
                t->Disconnect(s.ConnectionId(), SimpleNetCore::EDisconnectReason::DisconnectPeerCalled);
        });
    login->SetPlayerLoginHandler(s_loginHandler);
    engine::Debug::Log("Console NetServer.port:" + std::to_string(Port()));
    return true;
}

int ConsoleServerStarter::Port() {
    auto* m = NetServer::NetManager();
    auto t = m ? m->Transport() : nullptr;
    return t ? t->LocalPort() : 0;
}

void ConsoleServerStarter::Update() {
    NetServer::Update(engine::Time::unscaledDeltaTime);
    // The handler is null until a start has succeeded, while the boot triggers are polled
    // regardless.
    if (s_loginHandler) s_loginHandler->Update();
    ConsoleBootManager::OnUpdate();
}

void ConsoleServerStarter::OnGUI() { ConsoleBootManager::OnGUI(); }

void ConsoleServerStarter::OnApplicationQuit() { NetServer::Stop(); }

// Clearing isStart and Instance lets the next ConsoleStart begin anew, and dropping the settings
// cache makes it load them again. Armed boot triggers are not cleared here.
void ConsoleServerStarter::ResetForTests() {
    NetServer::Stop();
    s_loginHandler.reset();
    s_discoveryPort = 0;
    isStart = false;
    Instance = nullptr;
    ConsoleSettingData::ResetCache();
}

}  // namespace RemoteConsole
