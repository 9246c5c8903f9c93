#include "engine/ParticleSystem.h"

#include "engine/TypeRegistry.h"

namespace engine {

namespace {
const TypeInfo& s_particleSystemType =
    TypeRegistry::Register<ParticleSystem, Component>("ParticleSystem", "engine::ParticleSystem");

void setTree(Transform* t, bool playing) {
    for (Transform* child : t->children()) {
        for (ParticleSystem* p : child->gameObject()->GetComponents<ParticleSystem>())
            playing ? p->Play(false) : p->Stop(false);
        setTree(child, playing);
    }
}
}  // namespace

void ParticleSystem::Play(bool withChildren) { SetPlaying(true, withChildren); }
void ParticleSystem::Stop(bool withChildren) { SetPlaying(false, withChildren); }

void ParticleSystem::SetPlaying(bool playing, bool withChildren) {
    m_isPlaying = playing;
    if (withChildren && gameObject()) setTree(gameObject()->transform(), playing);
}

}  // namespace engine
