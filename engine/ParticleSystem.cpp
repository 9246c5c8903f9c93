/*
 * Turns the public playback calls into one mode change that sets two state flags, then optionally
 * walks the transform tree below with an explicit stack.
 */
#include "engine/ParticleSystem.h"

#include <vector>

#include "engine/TypeRegistry.h"

namespace engine {

namespace {
const TypeInfo& s_particleSystemType =
    TypeRegistry::Register<ParticleSystem, Component>("ParticleSystem", "engine::ParticleSystem");

}  // namespace

void ParticleSystem::Play(bool withChildren) { Set(Mode::Play, withChildren); }
void ParticleSystem::Stop(bool withChildren) { Set(Mode::Stop, withChildren); }
void ParticleSystem::Pause(bool withChildren) { Set(Mode::Pause, withChildren); }

void ParticleSystem::Set(Mode mode, bool withChildren) {
    // Stop matches neither test and clears both flags; playing and paused are never true together.
    m_isPlaying = mode == Mode::Play;
    m_isPaused = mode == Mode::Pause;
    if (!withChildren || !gameObject()) return;
    std::vector<Transform*> pending(gameObject()->transform()->children());
    while (!pending.empty()) {
        Transform* t = pending.back();
        pending.pop_back();
        // Passing false avoids repeated subtree walks, as this loop already reaches every
        // descendant.
        for (ParticleSystem* p : t->gameObject()->GetComponents<ParticleSystem>()) p->Set(mode, false);
        pending.insert(pending.end(), t->children().begin(), t->children().end());
    }
}

}  // namespace engine
