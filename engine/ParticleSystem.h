#pragma once
// A particle effect on a scene object. Headless: nothing is emitted; the
// playing state and the main module's start values are kept so that code and
// tests can observe them. Main thread only.

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// A value drawn per particle between two bounds (equal bounds: a constant).
struct MinMaxCurve {
    float min = 0, max = 0;
    MinMaxCurve() = default;
    MinMaxCurve(float constant) : min(constant), max(constant) {}
    MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
    bool operator==(const MinMaxCurve&) const = default;
};

// A colour drawn per particle between two colours (equal: a constant).
struct MinMaxGradient {
    Color min = Color::white(), max = Color::white();
    MinMaxGradient() = default;
    MinMaxGradient(Color constant) : min(constant), max(constant) {}
    MinMaxGradient(Color a, Color b) : min(a), max(b) {}
    bool operator==(const MinMaxGradient&) const = default;
};

class ParticleSystem : public Component {
public:
    // The start values of every particle emitted from now on.
    struct MainModule {
        MinMaxGradient startColor;
        MinMaxCurve startLifetime{5};
        MinMaxCurve startSpeed{5};
    };

    // Starts this effect, and with `withChildren` every effect on the objects below it.
    void Play(bool withChildren = true);
    // Stops this effect, and with `withChildren` every effect on the objects below it.
    void Stop(bool withChildren = true);
    // Pauses this effect (Play resumes it), and with `withChildren` every
    // effect on the objects below it.
    void Pause(bool withChildren = true);
    bool isPlaying() const { return m_isPlaying; }
    bool isPaused() const { return m_isPaused; }

    MainModule& main() { return m_main; }
    const MainModule& main() const { return m_main; }

private:
    enum class Mode { Play, Stop, Pause };
    void Set(Mode mode, bool withChildren);
    bool m_isPlaying = false;
    bool m_isPaused = false;
    MainModule m_main;
};

}  // namespace engine
