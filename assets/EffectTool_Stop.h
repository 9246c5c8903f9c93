#pragma once
// Plays a particle effect while its object is enabled and stops it when the
// object is disabled (children included). When `particle` is not set, it takes
// the first particle system on its own object or below it when it wakes.
// Main thread only.
//
// Editor value: "particle", the path of a child object carrying the effect.

#include <string>

#include "engine/Object.h"
#include "engine/ParticleSystem.h"

class EffectTool_Stop : public engine::Behaviour {
public:
    engine::Ref<engine::ParticleSystem> particle;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void StopParticle();

    void LoadEditorValues(const nlohmann::json& values) override;

private:
    std::string m_particlePath;
};
