#include "netlib/ServiceBase.h"

#include <exception>
#include <stdexcept>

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
}  // namespace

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
    const engine::TypeInfo* base = engine::TypeRegistry::Of<ServiceBase>();
    for (const engine::TypeInfo* t : SimpleNetCore::ReflectionTool::FastGetChildTypes(base, true))
        if (t->factory) Add(t);
    for (auto& [t, s] : m_allService) Guarded([&s = s] { s->OnInit(); });
}

ServiceBase* ServiceManager::Add(const engine::TypeInfo* type) {
    if (!type) throw std::invalid_argument("service type is not registered");
    auto it = m_index.find(type->type);
    if (it != m_index.end()) {
        SimpleNetCore::NetDebug::Log("Repeat to add service:" + type->fullName);
        return m_allService[it->second].second.get();
    }
    if (!type->factory) throw std::invalid_argument("no parameterless constructor: " + type->fullName);
    engine::ObjectPtr obj = engine::TypeRegistry::Create(type);
    std::shared_ptr<ServiceBase> s = obj.As<ServiceBase>();
    if (!s) throw std::invalid_argument("not a service: " + type->fullName);
    m_index[type->type] = m_allService.size();
    m_allService.emplace_back(type, s);
    s->SetServiceManager(this);
    s->SetMessageManager(m_netManager ? m_netManager->MsgManager() : nullptr);
    s->SetNetworkServerManager(m_netManager);
    return s.get();
}

void ServiceManager::StartAll() {
    for (auto& [t, s] : m_allService)
        Guarded([&s = s] {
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
    m_allService.clear();
    m_index.clear();
    m_isStart = false;
}

void ClientControllerBase::Enable(bool on) {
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
    const engine::TypeInfo* base = engine::TypeRegistry::Of<ClientControllerBase>();
    for (const engine::TypeInfo* t : SimpleNetCore::ReflectionTool::FastGetChildTypes(base, true))
        if (t->factory) Add(t);
    for (auto& [t, c] : m_allService) c->OnInit();
}

ClientControllerBase* ClientControllerManager::Add(const engine::TypeInfo* type) {
    if (!type) throw std::invalid_argument("controller type is not registered");
    auto it = m_index.find(type->type);
    if (it != m_index.end()) {
        SimpleNetCore::NetDebug::Log("Repeat to add service:" + type->fullName);
        return m_allService[it->second].second.get();
    }
    if (!type->factory) throw std::invalid_argument("no parameterless constructor: " + type->fullName);
    engine::ObjectPtr obj = engine::TypeRegistry::Create(type);
    std::shared_ptr<ClientControllerBase> c = obj.As<ClientControllerBase>();
    if (!c) throw std::invalid_argument("not a controller: " + type->fullName);
    m_index[type->type] = m_allService.size();
    m_allService.emplace_back(type, c);
    c->SetMessageManager(m_netManager ? m_netManager->MsgManager() : nullptr);
    c->SetNetworkClientManager(m_netManager);
    c->SetNetControllerManager(this);
    return c.get();
}

void ClientControllerManager::StartAll() {
    for (auto& [t, c] : m_allService) {
        c->OnStart();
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
        c->m_enable = false;
        c->OnDisable();
        c->OnStop();
    }
    m_allService.clear();
    m_index.clear();
}

}  // namespace SimpleNetManager
