#pragma once
// A particle effect on a scene object. Headless: nothing is emitted, only the
// playing state is kept so that code and tests can observe it. Main thread only.

#include "engine/Object.h"

namespace engine {

class ParticleSystem : public Component {
public:
    // Starts this effect, and with `withChildren` every effect on the objects below it.
    void Play(bool withChildren = true);
    // Stops this effect, and with `withChildren` every effect on the objects below it.
    void Stop(bool withChildren = true);
    bool isPlaying() const { return m_isPlaying; }

private:
    void SetPlaying(bool playing, bool withChildren);
    bool m_isPlaying = false;
};

}  // namespace engine
