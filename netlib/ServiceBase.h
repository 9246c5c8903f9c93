/*
 * Declares the lifecycle hooks for both sides and the managers that own the instances.
 * RegisteredInstances holds the list and its type index, which the managers fill through Add and
 * callers read through Get. A new instance receives its endpoint pointers after construction and
 * before OnInit, so a constructor finds them null. The usual order is OnInit, OnStart, OnEnable,
 * repeated OnUpdate, OnDisable, OnStop, with empty defaults so that a subclass overrides just what
 * it needs.
 */
#pragma once
// Server services and client controllers: every concrete registered subclass
// of ServiceBase (ClientControllerBase) is created once by its manager when an
// endpoint starts, and driven through init, start, update and stop. Main
// thread only. Register a subclass with
// MUSEUM_REGISTER_TYPE(MyService, SimpleNetManager::ServiceBase).

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/TypeRegistry.h"
#include "netlib/IMessageHandler.h"

namespace SimpleNetCore {
class NetworkServerManager;
class NetworkClientManager;
}  // namespace SimpleNetCore

namespace SimpleNetManager {

class ServiceManager;
class ClientControllerManager;
// A forward declaration is enough for the returned pointer; the dynamic_cast behind Dispatcher
// needs the full type and so sits in the .cpp.
class MessageDispatcher;

class ServiceBase {
public:
    virtual ~ServiceBase() = default;
    virtual void OnInit() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStop() {}
    virtual void OnUpdate(float /*deltaTime*/) {}

    bool Enable() const { return m_enable; }
    void Enable(bool on);
    void SetNetworkServerManager(SimpleNetCore::NetworkServerManager* m) { m_netManager = m; }
    void SetMessageManager(SimpleNetCore::IMessageHandler* m) { m_msgManager = m; }
    void SetServiceManager(ServiceManager* m) { m_serviceManager = m; }

protected:
    // The endpoint's dispatcher (null when its handler is another kind).
    MessageDispatcher* Dispatcher() const;

    bool m_enable = false;
    // These pointers are borrowed: the manager owns the service, not the reverse. The next two are
    // null when the manager was initialised without an endpoint.
    ServiceManager* m_serviceManager = nullptr;
    SimpleNetCore::IMessageHandler* m_msgManager = nullptr;
    SimpleNetCore::NetworkServerManager* m_netManager = nullptr;
};

// The one instance of each added subclass of B, in the order added.
template <class B>
class RegisteredInstances {
public:
    // The lookup uses the exact class: if only a class derived from T was added, the index has no
    // entry for T and the result is null.
    template <class T>
    T* Get() const {
        auto it = m_index.find(std::type_index(typeid(T)));
        return it == m_index.end() ? nullptr : dynamic_cast<T*>(m_allService[it->second].second.get());
    }
    size_t Count() const { return m_allService.size(); }

protected:
    // Values in m_index are positions in this vector, so the two must be filled and cleared
    // together.
    std::vector<std::pair<const engine::TypeInfo*, std::shared_ptr<B>>> m_allService;
    std::map<std::type_index, size_t> m_index;
};

class ServiceManager : public RegisteredInstances<ServiceBase> {
public:
    void Init(SimpleNetCore::NetworkServerManager* netManager);
    ServiceBase* Add(const engine::TypeInfo* type);
    // A null type from the registry ends in std::invalid_argument, not in a null result.
    template <class T>
    T* Add() {
        return dynamic_cast<T*>(Add(engine::TypeRegistry::Of<T>()));
    }
    void StartAll();
    void Update(float deltaTime);
    void StopAll();
    bool IsStart() const { return m_isStart; }

private:
    SimpleNetCore::NetworkServerManager* m_netManager = nullptr;
    // Set at the end of StartAll and cleared at the end of StopAll; Update does nothing while it
    // is false.
    bool m_isStart = false;
};

class ClientControllerBase {
public:
    virtual ~ClientControllerBase() = default;
    virtual void OnInit() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStop() {}
    virtual void OnUpdate(float /*deltaTime*/) {}

    bool Enable() const { return m_enable; }
    void Enable(bool on);
    void SetMessageManager(SimpleNetCore::IMessageHandler* m) { m_msgManager = m; }
    void SetNetworkClientManager(SimpleNetCore::NetworkClientManager* m) { m_netManager = m; }
    void SetNetControllerManager(ClientControllerManager* m) { m_controllerManager = m; }

protected:
    MessageDispatcher* Dispatcher() const;

    bool m_enable = false;
    SimpleNetCore::IMessageHandler* m_msgManager = nullptr;
    SimpleNetCore::NetworkClientManager* m_netManager = nullptr;
    ClientControllerManager* m_controllerManager = nullptr;

    // StartAll and StopAll write m_enable directly instead of going through Enable.
    friend class ClientControllerManager;
};

class ClientControllerManager : public RegisteredInstances<ClientControllerBase> {
public:
    void Init(SimpleNetCore::NetworkClientManager* netManager);
    ClientControllerBase* Add(const engine::TypeInfo* type);
    template <class T>
    T* Add() {
        return dynamic_cast<T*>(Add(engine::TypeRegistry::Of<T>()));
    }
    void StartAll();
    void Update(float deltaTime);
    void StopAll();

private:
    SimpleNetCore::NetworkClientManager* m_netManager = nullptr;
};

}  // namespace SimpleNetManager
