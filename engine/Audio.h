#pragma once
// Audio sources and the listener. Nothing is heard; everything is observable:
// which clip a source holds, whether and where it plays, its volume, pitch,
// loop and mute flags, its 3D settings, and when it last stopped.
//
// A playing source advances its play position every frame by the real frame
// time times its pitch (audio ignores the time scale); a delayed play waits
// first. At the clip's end a looping source wraps, another one stops. One-shot
// plays run beside the clip and keep the source playing until they end.
// A source on an inactive object does not advance. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetTypes.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
        float elapsed = 0;
    };

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    void clip(std::shared_ptr<AudioClip> c);
    float volume = 1;  // 0..1 (clamped on play)
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    float spatialBlend = 0;  // 0: 2D, 1: full 3D

    // Position within the clip, seconds.
    float time() const { return m_time; }
    void time(float t) { m_time = t; }
    bool isPlaying() const;
    bool isPaused() const { return m_paused; }

    // Plays the clip from its start (a source without a clip does not play).
    void Play();
    void PlayDelayed(float delay);
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();

    // Plays the clip once at a world position on a new object "One shot audio",
    // destroyed when the clip has played.
    static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume = 1);

    // Observations.
    const std::vector<OneShot>& oneShots() const { return m_oneShots; }
    int playCount() const { return m_playCount; }
    // Unscaled time of the last stop (by Stop or at the clip's end); -1 before any.
    float lastStopTime() const { return m_lastStopTime; }
    float delayLeft() const { return m_delay; }

    // One frame of real time.
    void Advance(float dt);
    void Update() override;

private:
    void Ended();
    std::shared_ptr<AudioClip> m_clip;
    float m_time = 0;
    float m_delay = 0;
    bool m_playing = false;
    bool m_paused = false;
    int m_playCount = 0;
    float m_lastStopTime = -1;
    std::vector<OneShot> m_oneShots;
    bool m_destroyWhenDone = false;
};

class AudioListener : public Behaviour {};

}  // namespace engine
