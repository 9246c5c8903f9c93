#include "assets/ParticleLODService.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/GlobalEvent.h"
#include "assets/RenderManager.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(ParticleLODService, PoolObject);

namespace {
const char* const kLODKeys[3] = {"m_LOD_1", "m_LOD_2", "m_LOD_3"};
}

// The bus entry is identified by this object and holds only a weak handle, so
// a dispatch never reaches a component that is gone.
EventHandle ParticleLODService::Handler() {
    engine::Ref<ParticleLODService> self(this);
    return EventHandle::Bind(this, [self](const ObjectArray& args) {
        if (ParticleLODService* s = self.get()) s->ReceviceUpdateLOD(args);
    });
}

void ParticleLODService::OnCreate() {
    ResetLOD(RenderManager::LOD());
    GlobalEvent::AddEvent(RenderEventEnum::UpdateLOD, Handler());
    m_listening = true;
}

void ParticleLODService::OnObjectDestroy() { StopListening(); }

void ParticleLODService::ResetLOD(int level) {
    if (engine::Transform* t = m_LOD_3.get()) t->gameObject()->SetActive(level > 2);
    if (engine::Transform* t = m_LOD_2.get()) t->gameObject()->SetActive(level > 1);
}

void ParticleLODService::ReceviceUpdateLOD(const ObjectArray&) { ResetLOD(RenderManager::LOD()); }

void ParticleLODService::LoadEditorValues(const nlohmann::json& values) {
    for (int i = 0; i < 3; ++i) {
        auto it = values.find(kLODKeys[i]);
        if (it == values.end()) continue;
        if (!it->is_string()) throw std::runtime_error(std::string(kLODKeys[i]) + " must be a child path text");
        m_paths[i] = it->get<std::string>();
    }
}

void ParticleLODService::Awake() {
    engine::Ref<engine::Transform>* slots[3] = {&m_LOD_1, &m_LOD_2, &m_LOD_3};
    for (int i = 0; i < 3; ++i) {
        if (m_paths[i].empty()) continue;
        engine::Transform* child = transform()->Find(m_paths[i]);
        if (!child)
            engine::Debug::LogWarning("ParticleLODService: no child " + m_paths[i] + " for " + kLODKeys[i] + " on " +
                                      name());
        *slots[i] = engine::Ref<engine::Transform>(child);
        m_paths[i].clear();
    }
}

// A destroyed object must not stay registered on the bus, also when it was
// destroyed without passing through the pool.
void ParticleLODService::OnDestroy() {
    if (m_listening) StopListening();
}

void ParticleLODService::StopListening() {
    // Entries compare by their token: this object.
    GlobalEvent::RemoveEvent(RenderEventEnum::UpdateLOD,
                             EventHandle::Bind(static_cast<const void*>(this), [](const ObjectArray&) {}));
    m_listening = false;
}
