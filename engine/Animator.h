#pragma once
// The animation state player, as records: each layer plays one state (a
// name and a length in seconds) whose normalized time grows with scaled
// time (1 per length, past 1 for a state that keeps looping), and during a
// cross-fade also the next state, which becomes the current one when the
// fade ends. Nothing is animated. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;  // empty: no state
    float length = 0;
    float normalizedTime = 0;
    bool IsName(const std::string& n) const { return !name.empty() && name == n; }
};

class Animator : public Behaviour {
public:
    // Adds a state to a layer (layers are made as needed; the first state
    // of a layer is what it plays at first).
    void AddState(const std::string& name, float length, int layer = 0);
    int layerCount() const { return static_cast<int>(m_layers.size()); }
    float speed = 1;

    // Plays the state from its start at once, ending any cross-fade.
    void Play(const std::string& stateName, int layer = 0);
    // Fades to the state over `normalizedTransitionDuration` times the
    // current state's length; an unknown state or layer logs a warning and
    // changes nothing.
    void CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state faded to, or one with an empty name when there is none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Moves every layer on by `seconds` of scaled time.
    void Advance(float seconds);
    void Update() override;

private:
    struct Layer {
        std::map<std::string, float> lengths;
        AnimatorStateInfo current, next;
        float fadeLeft = 0;  // seconds of the cross-fade still to run
    };
    const Layer* LayerAt(int layer) const;
    std::vector<Layer> m_layers;
};

}  // namespace engine
