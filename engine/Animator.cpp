/*
 * Keeps playback records per layer. States are registered with a length, Play or CrossFade picks
 * one, and Update feeds scaled frame time to Advance, which moves the clocks and completes fades.
 * A layer counts as in transition while its next state has a name, so whatever ends a fade must
 * also clear that record. Queries return copies, with an empty state for a layer that does not
 * exist.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

namespace engine {

MUSEUM_REGISTER_TYPE(engine::Animator, engine::Behaviour);

namespace {

// Normalized time counts in state lengths: 0.5 seconds on a 2-second state adds 0.25. The length
// test also prevents a division by zero.
void Step(AnimatorStateInfo& s, float seconds) {
    if (!s.name.empty() && s.length > 0) s.normalizedTime += seconds / s.length;
}

}  // namespace

void Animator::AddState(const std::string& name, float length, int layer) {
    if (layer < 0 || name.empty()) return;
    // Adding to layer 2 of an empty animator also creates layers 0 and 1, which play nothing until
    // they get a state.
    if (static_cast<size_t>(layer) >= m_layers.size()) m_layers.resize(static_cast<size_t>(layer) + 1);
    Layer& l = m_layers[static_cast<size_t>(layer)];
    // Adding a known name again replaces the stored length only; a record already playing keeps
    // the length it started with.
    l.lengths[name] = length;
    if (l.current.name.empty()) l.current = AnimatorStateInfo{name, length, 0};
}

// The pointer holds only until AddState grows the vector.
const Animator::Layer* Animator::LayerAt(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= m_layers.size()) return nullptr;
    return &m_layers[static_cast<size_t>(layer)];
}

void Animator::Play(const std::string& stateName, int layer) {
    const Layer* found = LayerAt(layer);
    if (!found || !found->lengths.count(stateName)) {
        Debug::LogWarning("Animator.Play: State could not be found: " + stateName);
        return;
    }
    Layer& l = m_layers[static_cast<size_t>(layer)];
    l.current = AnimatorStateInfo{stateName, l.lengths.at(stateName), 0};
    l.next = AnimatorStateInfo{};
    l.fadeLeft = 0;
}

void Animator::CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer) {
    const Layer* found = LayerAt(layer);
    if (!found || !found->lengths.count(stateName)) {
        Debug::LogWarning("Animator.CrossFade: State could not be found: " + stateName);
        return;
    }
    Layer& l = m_layers[static_cast<size_t>(layer)];
    l.next = AnimatorStateInfo{stateName, l.lengths.at(stateName), 0};
    // With a 2-second current state, 0.25 gives a fade of 0.5 seconds. A negative duration counts
    // as 0, and a result of 0 switches at once below.
    l.fadeLeft = std::max(0.0f, normalizedTransitionDuration) * l.current.length;
    if (l.fadeLeft <= 0) {
        l.current = l.next;
        l.next = AnimatorStateInfo{};
    }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->current : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const Layer* l = LayerAt(layer);
    return l ? l->next : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const Layer* l = LayerAt(layer);
    return l && !l->next.name.empty();
}

void Animator::Advance(float seconds) {
    if (seconds <= 0) return;
    for (Layer& l : m_layers) {
        Step(l.current, seconds);
        if (l.next.name.empty()) continue;
        // The next state runs during the fade too, so it becomes current partway through instead
        // of restarting at 0.
        Step(l.next, seconds);
        l.fadeLeft -= seconds;
        if (l.fadeLeft <= 0) {
            l.current = l.next;
            l.next = AnimatorStateInfo{};
            l.fadeLeft = 0;
        }
    }
}

void Animator::Update() { Advance(Time::deltaTime * speed); }

}  // namespace engine
