/*
 * Ties a particle system to the enabled state of its object. LoadEditorValues only stores the
 * child path, so it must run before Awake, which resolves the path once and then forgets it.
 * OnEnable and OnDisable do nothing when no system was found.
 */
#include "assets/EffectTool_Stop.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/TypeRegistry.h"

MUSEUM_REGISTER_TYPE(EffectTool_Stop, engine::Behaviour);

void EffectTool_Stop::LoadEditorValues(const nlohmann::json& values) {
    auto it = values.find("particle");
    if (it == values.end()) return;
    if (!it->is_string()) throw std::runtime_error("particle must be a child path text");
    m_particlePath = it->get<std::string>();
}

void EffectTool_Stop::Awake() {
    if (!m_particlePath.empty()) {
        engine::Transform* child = transform()->Find(m_particlePath);
        engine::ParticleSystem* p = child ? child->GetComponent<engine::ParticleSystem>() : nullptr;
        if (!p)
            engine::Debug::LogWarning("EffectTool_Stop: no particle system at " + m_particlePath + " on " + name());
        particle = engine::Ref<engine::ParticleSystem>(p);
        m_particlePath.clear();
    }
    // Also reached when the path led nowhere, so after the warning the first system found on or
    // below the object is used.
    if (!particle) particle = engine::Ref<engine::ParticleSystem>(gameObject()->GetComponentInChildren<engine::ParticleSystem>());
}

void EffectTool_Stop::OnEnable() {
    if (engine::ParticleSystem* p = particle.get()) p->Play(true);
}

void EffectTool_Stop::OnDisable() { StopParticle(); }

void EffectTool_Stop::StopParticle() {
    if (engine::ParticleSystem* p = particle.get()) p->Stop(true);
}
