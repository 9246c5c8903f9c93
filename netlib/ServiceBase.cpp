/*
 * Creates, wires and drives the services of a server endpoint and the controllers of a client
 * endpoint. Init drops earlier instances, adds the registered subclasses that have a factory, then
 * runs OnInit; the later phases walk the same list in the order added. Server hooks run inside
 * Guarded, which logs a std::exception and lets the next service run, while client hooks are
 * called bare and an exception reaches the caller. A hook must not add instances or stop the
 * manager during such a walk.
 */
#include "netlib/ServiceBase.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "netlib/MessageDispatcher.h"
#include "netlib/NetDebug.h"
#include "netlib/NetworkClientManager.h"
#include "netlib/ReflectionTool.h"

MUSEUM_REGISTER_TYPE(SimpleNetManager::ServiceBase, void);
MUSEUM_REGISTER_TYPE(SimpleNetManager::ClientControllerBase, void);

namespace SimpleNetManager {

namespace {
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        SimpleNetCore::NetDebug::LogError(e.what());
    }
}

// The registered instance of type in list, else a new one appended to it (the
// caller wires a new one). kind names the base in error texts.
template <class B>
std::shared_ptr<B> FindOrCreate(const engine::TypeInfo* type, const char* kind,
                                std::vector<std::pair<const engine::TypeInfo*, std::shared_ptr<B>>>& list,
                                std::map<std::type_index, size_t>& index, bool& created) {
    created = false;
    if (!type) throw std::invalid_argument(std::string(kind) + " type is not registered");
    auto it = index.find(type->type);
    if (it != index.end()) {
        SimpleNetCore::NetDebug::Log("Repeat to add service:" + type->fullName);
        return list[it->second].second;
    }
    if (!type->factory) throw std::invalid_argument("no parameterless constructor: " + type->fullName);
    engine::ObjectPtr obj = engine::TypeRegistry::Create(type);
    std::shared_ptr<B> b = obj.As<B>();
    if (!b) throw std::invalid_argument(std::string("not a ") + kind + ": " + type->fullName);
    // The first instance is indexed as 0, the next as 1, so single entries cannot be erased
    // without shifting the rest. Recording waits until creation and the cast succeed, so a failed
    // check above leaves both containers unchanged.
    index[type->type] = list.size();
    list.emplace_back(type, b);
    created = true;
    return b;
}

// Adds every concrete registered subclass of B to manager.
template <class B, class M>
void AddAllRegistered(M& manager) {
    const engine::TypeInfo* base = engine::TypeRegistry::Of<B>();
    for (const engine::TypeInfo* t : SimpleNetCore::ReflectionTool::FastGetChildTypes(base, true))
        if (t->factory) manager.Add(t);
}
}  // namespace

// The flag changes before the hook runs, so the hook already sees the new state; setting the same
// state again calls nothing.
void ServiceBase::Enable(bool on) {
    if (m_enable == on) return;
    m_enable = on;
    if (on) OnEnable();
    else OnDisable();
}

MessageDispatcher* ServiceBase::Dispatcher() const { return dynamic_cast<MessageDispatcher*>(m_msgManager); }

void ServiceManager::Init(SimpleNetCore::NetworkServerManager* netManager) {
    m_netManager = netManager;
    m_allService.clear();
    m_index.clear();
    AddAllRegistered<ServiceBase>(*this);
    // OnInit waits until the whole set exists, so a service can look up another one through Get.
    for (auto& [t, s] : m_allService) Guarded([&s = s] { s->OnInit(); });
}

ServiceBase* ServiceManager::Add(const engine::TypeInfo* type) {
    bool created = false;
    std::shared_ptr<ServiceBase> s = FindOrCreate(type, "service", m_allService, m_index, created);
    if (!created) return s.get();
    s->SetServiceManager(this);
    s->SetMessageManager(m_netManager ? m_netManager->MsgManager() : nullptr);
    s->SetNetworkServerManager(m_netManager);
    return s.get();
}

void ServiceManager::StartAll() {
    for (auto& [t, s] : m_allService)
        Guarded([&s = s] {
            // If OnStart throws, Enable is skipped for that service, yet Update still calls its
            // OnUpdate, which does not depend on m_enable.
            s->OnStart();
            s->Enable(true);
        });
    m_isStart = true;
}

void ServiceManager::Update(float deltaTime) {
    if (!m_isStart) return;
    for (auto& [t, s] : m_allService) Guarded([&s = s, deltaTime] { s->OnUpdate(deltaTime); });
}

void ServiceManager::StopAll() {
    for (auto& [t, s] : m_allService)
        Guarded([&s = s] {
            s->Enable(false);
            s->OnStop();
        });
    // Gives up the manager's ownership, so raw pointers from Get or Add must not be used past this
    // call.
    m_allService.clear();
    m_index.clear();
    m_isStart = false;
}

void ClientControllerBase::Enable(bool on) {
    // Only switching on is filtered: Enable(false) runs OnDisable even when the controller is
    // already off.
    if (on && m_enable) return;
    m_enable = on;
    if (on) OnEnable();
    else OnDisable();
}

MessageDispatcher* ClientControllerBase::Dispatcher() const { return dynamic_cast<MessageDispatcher*>(m_msgManager); }

void ClientControllerManager::Init(SimpleNetCore::NetworkClientManager* netManager) {
    m_netManager = netManager;
    m_allService.clear();
    m_index.clear();
    AddAllRegistered<ClientControllerBase>(*this);
    for (auto& [t, c] : m_allService) c->OnInit();
}

ClientControllerBase* ClientControllerManager::Add(const engine::TypeInfo* type) {
    bool created = false;
    std::shared_ptr<ClientControllerBase> c = FindOrCreate(type, "controller", m_allService, m_index, created);
    if (!created) return c.get();
    c->SetMessageManager(m_netManager ? m_netManager->MsgManager() : nullptr);
    c->SetNetworkClientManager(m_netManager);
    c->SetNetControllerManager(this);
    return c.get();
}

void ClientControllerManager::StartAll() {
    for (auto& [t, c] : m_allService) {
        c->OnStart();
        // OnStart may already have switched the controller on; the test avoids a second OnEnable.
        if (!c->m_enable) {
            c->m_enable = true;
            c->OnEnable();
        }
    }
}

void ClientControllerManager::Update(float deltaTime) {
    for (auto& [t, c] : m_allService) c->OnUpdate(deltaTime);
}

void ClientControllerManager::StopAll() {
    for (auto& [t, c] : m_allService) {
        // OnDisable runs here whatever the flag was, so an override must cope with a controller
        // that was not enabled.
        c->m_enable = false;
        c->OnDisable();
        c->OnStop();
    }
    m_allService.clear();
    m_index.clear();
}

}  // namespace SimpleNetManager
